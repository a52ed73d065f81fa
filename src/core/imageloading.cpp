#include "imageloading.h"

#include "core/picturesource.h"

#include <QBuffer>
#include <QImageReader>

#include <cstdlib>

namespace {

// Enough for a 100 MP picture at 64 bits per pixel, with room to spare.
constexpr int allocationLimitMB = 1024;

// True when the picture at full size would take more memory than the readers may allocate.
// A reduced-size decode is held to this too: a file that claims gigapixels is a bomb however
// small it is asked for, and printing would refuse it anyway.
bool exceedsAllocationLimit(const QSize &size)
{
    const qint64 limitMB = QImageReader::allocationLimit();
    // In floating point: a header may claim 2^31 - 1 pixels each way, beyond any 64-bit product.
    return limitMB > 0 && double(size.width()) * size.height() * 4 > double(limitMB) * 1024 * 1024;
}

QSize headerSize(QImageReader &reader)
{
    QSize size = reader.size();
    // A top-down BMP stores its height as a negative number.
    if (size.height() < 0)
        size.setHeight(-size.height());
    return size;
}

QSize measuredSize(QImageReader &reader)
{
    const QSize size = reader.canRead() ? headerSize(reader) : QSize();
    return size.isValid() && !size.isEmpty() ? size : QSize(0, 0);
}

} // namespace

void setUpImageReading()
{
    // An explicit QT_IMAGEIO_MAXALLOC is the user's own choice and wins.
    if (qEnvironmentVariableIsEmpty("QT_IMAGEIO_MAXALLOC"))
        QImageReader::setAllocationLimit(allocationLimitMB);
}

QSize imageSize(const QString &path)
{
    PictureReader picture(path);
    return measuredSize(picture.reader());
}

QSize imageSize(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return measuredSize(reader);
}

QImage loadImage(
    const QString &path, const QSize &atLeast, QSize *fullSize, Qt::TransformationMode reduction)
{
    PictureReader picture(path);
    QImageReader &reader = picture.reader();
    QSize reducedFrom;
    const bool fast = reduction == Qt::FastTransformation;
    // Below this quality the JPEG reader uses its fast IDCT and plain pixel dropping.
    if (fast)
        reader.setQuality(0);
    if (atLeast.isValid() && !atLeast.isEmpty()
        && reader.supportsOption(QImageIOHandler::ScaledSize)
        && (!fast || reader.format() == "jpeg")) {
        const QSize full = headerSize(reader);
        if (exceedsAllocationLimit(full))
            return QImage();
        if (full.isValid() && !full.isEmpty()) {
            // A sliver (1 x 20000) would fit to zero pixels across, which no reader can decode to.
            const QSize fitted = full.scaled(atLeast, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
            if (fitted.width() < full.width() && fitted.height() < full.height()) {
                reader.setScaledSize(fitted);
                reducedFrom = full;
            }
        }
    }
    QImage image = reader.read();
    image.setDevicePixelRatio(1.0);
    if (fullSize)
        *fullSize = reducedFrom.isValid() && !image.isNull() ? reducedFrom : image.size();
    return image;
}
