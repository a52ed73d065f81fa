#include "pagerenderer.h"

#include "core/imageloading.h"

#include <QTransform>

namespace {

QSize turned(const QSize &size, Turn turn)
{
    return turn == Turn::None ? size : size.transposed();
}

} // namespace

PreparedPage preparePage(const PageSource &source, const QSize &display)
{
    PreparedPage page;
    // Twice the fitted size keeps the smooth reduction from a reduced decode as sharp as from a
    // full one, at a fraction of the decoding time.
    const QSize box = turned(display, source.turn);
    // The fitted size comes from the full size, so it does not depend on how the picture was
    // decoded.
    QSize fullSize;
    QImage image = loadImage(source.path, box * 2, &fullSize);
    if (image.isNull())
        return page;
    // A sliver thinner than a pixel on the display is drawn one pixel wide, not left out.
    const QSize fitted = turned(fullSize, source.turn)
                             .scaled(display, Qt::KeepAspectRatio)
                             .expandedTo(QSize(1, 1));

    if (source.turn != Turn::None) {
        const qreal degrees = source.turn == Turn::Left ? -90.0 : 90.0;
        image = image.transformed(QTransform().rotate(degrees), Qt::SmoothTransformation);
    }
    page.readable = true;
    page.image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    page.position = pagePlacement(display, page.image.size());
    return page;
}

QPoint pagePlacement(const QSize &display, const QSize &image)
{
    return QPoint((display.width() - image.width()) / 2, (display.height() - image.height()) / 2);
}
