// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the application's icons. Run it from the source tree to redraw them:
//   cmake --build build --target paginor-drawicons && build/tools/paginor-drawicons .
// It writes src/images/*.png (8-bit RGBA), src/app/paginor.ico (64 x 64, 32-bit) and the
// desktop icon at the hicolor theme's sizes under data/icons/.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

using Draw = std::function<void(QPainter &)>;

// Every motif is drawn on a 48 x 48 canvas and scaled to the icon's size.
QImage render(int size, const Draw &draw)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 48.0, size / 48.0);
    draw(painter);
    return image;
}

void sheet(QPainter &p, const QRectF &r)
{
    QPainterPath path;
    const qreal fold = 10;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setPen(QPen(QColor(90, 90, 100), 1.5));
    p.setBrush(Qt::white);
    p.drawPath(path);
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    p.setBrush(QColor(215, 215, 222));
    p.drawPath(corner);
}

void landscape(QPainter &p, const QRectF &r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 190, 240));
    p.drawRect(r);
    p.setBrush(QColor(255, 210, 40));
    p.drawEllipse(QPointF(r.left() + r.width() * 0.72, r.top() + r.height() * 0.3),
        r.width() * 0.12, r.width() * 0.12);
    QPainterPath hills;
    hills.moveTo(r.bottomLeft());
    hills.lineTo(r.left() + r.width() * 0.35, r.top() + r.height() * 0.4);
    hills.lineTo(r.left() + r.width() * 0.6, r.top() + r.height() * 0.7);
    hills.lineTo(r.left() + r.width() * 0.8, r.top() + r.height() * 0.55);
    hills.lineTo(r.bottomRight());
    hills.closeSubpath();
    p.setBrush(QColor(60, 150, 70));
    p.drawPath(hills);
}

void book(QPainter &p)
{
    const QRectF cover(9, 5, 30, 38);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(245, 242, 230)); // page edges
    p.drawRoundedRect(cover.translated(3, 2), 2, 2);
    p.setPen(QPen(QColor(20, 90, 40), 1.2));
    p.setBrush(QColor(45, 150, 70));
    p.drawRoundedRect(cover, 2.5, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 110, 50)); // spine
    p.drawRect(QRectF(cover.left() + 1, cover.top() + 1, 5, cover.height() - 2));
    p.setBrush(QColor(230, 240, 220)); // title label
    p.drawRoundedRect(QRectF(cover.left() + 11, cover.top() + 8, 14, 7), 1, 1);
}

void newSheet(QPainter &p)
{
    sheet(p, QRectF(10, 4, 28, 40));
}

void openImage(QPainter &p)
{
    sheet(p, QRectF(10, 4, 28, 40));
    landscape(p, QRectF(14, 18, 20, 16));
}

void openFolder(QPainter &p)
{
    p.setPen(QPen(QColor(150, 110, 20), 1.2));
    p.setBrush(QColor(230, 180, 60));
    QPainterPath back;
    back.moveTo(4, 12);
    back.lineTo(16, 12);
    back.lineTo(19, 15);
    back.lineTo(40, 15);
    back.lineTo(40, 40);
    back.lineTo(4, 40);
    back.closeSubpath();
    p.drawPath(back);
    p.setPen(QPen(QColor(90, 90, 100), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(11, 8, 24, 20));
    landscape(p, QRectF(13, 10, 20, 16));
    p.setPen(QPen(QColor(150, 110, 20), 1.2));
    p.setBrush(QColor(250, 205, 90));
    QPainterPath front;
    front.moveTo(9, 22);
    front.lineTo(45, 22);
    front.lineTo(40, 40);
    front.lineTo(4, 40);
    front.closeSubpath();
    p.drawPath(front);
}

void removeCross(QPainter &p)
{
    p.setPen(QPen(QColor(150, 20, 20), 1.5));
    p.setBrush(QColor(215, 40, 40));
    p.drawEllipse(QPointF(24, 24), 20, 20);
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 16), QPointF(32, 32));
    p.drawLine(QPointF(32, 16), QPointF(16, 32));
}

// The filled blue of every arrow.
void drawBlueArrow(QPainter &p, const QPainterPath &arrow)
{
    p.setPen(QPen(QColor(20, 60, 150), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(50, 110, 220));
    p.drawPath(arrow);
}

void arrowUp(QPainter &p)
{
    QPainterPath arrow;
    arrow.moveTo(24, 4);
    arrow.lineTo(44, 24);
    arrow.lineTo(32, 24);
    arrow.lineTo(32, 44);
    arrow.lineTo(16, 44);
    arrow.lineTo(16, 24);
    arrow.lineTo(4, 24);
    arrow.closeSubpath();
    drawBlueArrow(p, arrow);
}

void arrowDown(QPainter &p)
{
    p.translate(0, 48);
    p.scale(1, -1);
    arrowUp(p);
}

void lightning(QPainter &p)
{
    QPainterPath bolt;
    bolt.moveTo(28, 2);
    bolt.lineTo(10, 27);
    bolt.lineTo(22, 27);
    bolt.lineTo(17, 46);
    bolt.lineTo(38, 18);
    bolt.lineTo(26, 18);
    bolt.closeSubpath();
    p.setPen(QPen(QColor(170, 120, 0), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 215, 0));
    p.drawPath(bolt);
}

void wrench(QPainter &p)
{
    p.translate(24, 24);
    p.rotate(-45);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(-4, -4, 8, 26), 3, 3); // handle
    shape.addEllipse(QPointF(0, -12), 10, 10); // head
    QPainterPath jaw;
    jaw.addRect(QRectF(-4, -24, 8, 12)); // the jaw's opening
    p.setPen(QPen(QColor(70, 75, 85), 1.5));
    p.setBrush(QColor(160, 168, 180));
    p.drawPath(shape.simplified().subtracted(jaw));
}

// A curved arrow that turns back to the left: Undo. Redo is its mirror image.
void curvedArrowBack(QPainter &p)
{
    QPainterPath arc;
    arc.moveTo(30, 42);
    arc.cubicTo(46, 38, 46, 14, 20, 16);
    p.setPen(QPen(QColor(20, 60, 150), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    QPainterPath head;
    head.moveTo(4, 16);
    head.lineTo(22, 4);
    head.lineTo(22, 28);
    head.closeSubpath();
    drawBlueArrow(p, head);
}

void curvedArrowForward(QPainter &p)
{
    p.translate(48, 0);
    p.scale(-1, 1);
    curvedArrowBack(p);
}

// A list sheet coming back: Restore the last list.
void restoreList(QPainter &p)
{
    sheet(p, QRectF(14, 4, 28, 36));
    p.setPen(QPen(QColor(120, 120, 130), 2.5, Qt::SolidLine, Qt::RoundCap));
    for (int line = 0; line < 4; ++line)
        p.drawLine(QPointF(19, 16 + 6 * line), QPointF(36, 16 + 6 * line));
    p.scale(0.6, 0.6);
    p.translate(0, 32);
    curvedArrowBack(p);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QDir root(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    const QDir source(root.filePath(QStringLiteral("src")));

    const struct
    {
        const char *name;
        int size;
        Draw draw;
    } icons[] = {
        { "book", 128, book },
        { "new", 48, newSheet },
        { "open_image", 48, openImage },
        { "open_folder", 48, openFolder },
        { "remove", 48, removeCross },
        { "up", 48, arrowUp },
        { "down", 48, arrowDown },
        { "start", 48, lightning },
        { "configure", 48, wrench },
        { "undo", 48, curvedArrowBack },
        { "redo", 48, curvedArrowForward },
        { "restore", 48, restoreList },
    };
    bool ok = true;
    for (const auto &icon : icons) {
        const QString path
            = source.filePath(QStringLiteral("images/%1.png").arg(QLatin1String(icon.name)));
        ok = render(icon.size, icon.draw).save(path, "PNG") && ok;
    }
    ok = render(64, book).save(source.filePath(QStringLiteral("app/paginor.ico")), "ICO") && ok;
    for (const int size : { 48, 64, 128, 256 }) {
        const QString folder
            = root.filePath(QStringLiteral("data/icons/hicolor/%1x%1/apps").arg(size));
        ok = QDir().mkpath(folder) && ok;
        ok = render(size, book).save(folder + QStringLiteral("/com.orlventa.Paginor.png"), "PNG")
            && ok;
    }
    return ok ? 0 : 1;
}
