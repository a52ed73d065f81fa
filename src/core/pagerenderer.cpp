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
    const QSize box = turned(display, source.turn);
    QSize fullSize;
    const QImage image = loadPageImage(source.path, box, &fullSize);
    if (image.isNull())
        return page;
    // Fitted from the full size, so that the page does not depend on how it was decoded.
    const QSize fitted = fittedSize(fullSize, box);
    page.readable = true;
    // One smooth scale; the quarter turn after it is an exact copy of fewer pixels.
    page.image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (source.turn != Turn::None) {
        const qreal degrees = source.turn == Turn::Left ? -90.0 : 90.0;
        page.image = page.image.transformed(QTransform().rotate(degrees));
    }
    page.position = pagePlacement(display, page.image.size());
    return page;
}

QPoint pagePlacement(const QSize &display, const QSize &image)
{
    return QPoint((display.width() - image.width()) / 2, (display.height() - image.height()) / 2);
}
