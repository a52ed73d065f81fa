// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchpictures.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <algorithm>

QImage photoLike(const QSize &size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor::fromHsv(int(random.bounded(360)), 120, 220));
    gradient.setColorAt(1, QColor::fromHsv(int(random.bounded(360)), 200, 60));
    QPainter painter(&image);
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 60; ++i) {
        painter.setBrush(QColor::fromRgb(random.generate() | 0xff000000u));
        painter.setPen(Qt::NoPen);
        const int w = int(random.bounded(size.width() / 4)) + 4;
        painter.drawEllipse(
            int(random.bounded(size.width())), int(random.bounded(size.height())), w, w * 2 / 3);
    }
    painter.end();
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int noise = int(random.bounded(17)) - 8;
            const QRgb p = line[x];
            line[x] = qRgb(qBound(0, qRed(p) + noise, 255), qBound(0, qGreen(p) + noise, 255),
                qBound(0, qBlue(p) + noise, 255));
        }
    }
    return image;
}

QImage lineArt(const QSize &size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(244, 242, 236));
    QRandomGenerator random(seed);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const int unit = std::max(1, size.width() / 400);
    // Panels with their frames, strokes inside, a few filled shadows.
    for (int panel = 0; panel < 6; ++panel) {
        const QRect frame(int(random.bounded(size.width() / 2)),
            int(random.bounded(size.height() / 2)),
            size.width() / 3 + int(random.bounded(size.width() / 4)),
            size.height() / 4 + int(random.bounded(size.height() / 5)));
        painter.setPen(QPen(Qt::black, 3 * unit));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame);
        painter.setPen(QPen(QColor(20, 20, 20), unit));
        for (int stroke = 0; stroke < 40; ++stroke) {
            QPainterPath path(QPointF(frame.left() + random.bounded(frame.width()),
                frame.top() + random.bounded(frame.height())));
            path.cubicTo(frame.left() + random.bounded(frame.width()),
                frame.top() + random.bounded(frame.height()),
                frame.left() + random.bounded(frame.width()),
                frame.top() + random.bounded(frame.height()),
                frame.left() + random.bounded(frame.width()),
                frame.top() + random.bounded(frame.height()));
            painter.drawPath(path);
        }
        painter.fillRect(QRect(frame.topLeft() + QPoint(10, 10) * unit, frame.size() / 5),
            QBrush(Qt::black, Qt::Dense5Pattern));
    }
    QFont lettering;
    lettering.setPixelSize(12 * unit);
    painter.setFont(lettering);
    painter.setPen(Qt::black);
    for (int line = 0; line < 30; ++line)
        painter.drawText(int(random.bounded(size.width() * 3 / 4)),
            int(random.bounded(size.height())), QStringLiteral("WHAT WAS THAT NOISE?"));
    painter.end();
    for (int y = 0; y < size.height(); ++y) {
        auto *pixels = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int noise = int(random.bounded(13)) - 6;
            const int gray = qBound(0, qGray(pixels[x]) + noise, 255);
            pixels[x] = qRgb(gray, gray, gray);
        }
    }
    return image;
}

QStringList makePictures(const QString &folder, int count, const QSize &size,
    const std::function<QImage(const QSize &, quint32)> &draw)
{
    const int distinct = std::min(count, 20);
    // In a hidden folder, which Open Folder passes over: the folder holds `count` pictures.
    const QDir originalsFolder(QDir(folder).filePath(QStringLiteral(".originals")));
    originalsFolder.mkpath(QStringLiteral("."));
    QStringList originals;
    for (int i = 0; i < distinct; ++i) {
        const bool png = i % 10 == 9;
        const QString path = originalsFolder.filePath(
            QStringLiteral("original%1.%2").arg(i).arg(png ? "png" : "jpg"));
        draw(size, quint32(i + 1)).save(path, nullptr, png ? -1 : 90);
        originals << path;
    }
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString &original = originals.at(i % distinct);
        const QString path = QDir(folder).filePath(QStringLiteral("p%1.%2")
                                                       .arg(i, 5, 10, QLatin1Char('0'))
                                                       .arg(QFileInfo(original).suffix()));
        QFile::copy(original, path);
        paths << path;
    }
    return paths;
}
