#include "imageloading.h"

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

// True when the picture's EXIF orientation asks for a quarter turn (a phone held upright stores
// landscape pixels): its shown width is the stored height. Read from the header alone.
bool turnedByTag(QImageReader &reader)
{
    return reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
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
    QImageReader reader(path);
    if (!reader.canRead())
        return QSize(0, 0);
    const QSize size = headerSize(reader);
    if (!size.isValid() || size.isEmpty())
        return QSize(0, 0);
    // The size as the picture is shown, upright.
    return turnedByTag(reader) ? size.transposed() : size;
}

QList<QSize> imageSizes(const QStringList &paths, const std::function<bool()> &keepGoing)
{
    QList<QSize> sizes;
    sizes.reserve(paths.size());
    for (const QString &path : paths) {
        if (keepGoing && !keepGoing())
            break;
        sizes.append(imageSize(path));
    }
    return sizes;
}

QImage loadImage(
    const QString &path, const QSize &atLeast, QSize *fullSize, Qt::TransformationMode reduction)
{
    QImageReader reader(path);
    // Pictures are shown upright as their EXIF orientation says; sizes below are as shown, except
    // the reader's scaled size, which applies to the stored pixels before they are turned.
    reader.setAutoTransform(true);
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
            const bool turned = turnedByTag(reader);
            const QSize storedAtLeast = turned ? atLeast.transposed() : atLeast;
            // A sliver (1 x 20000) would fit to zero pixels across, which no reader can decode to.
            const QSize fitted
                = full.scaled(storedAtLeast, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
            if (fitted.width() < full.width() && fitted.height() < full.height()) {
                reader.setScaledSize(fitted);
                reducedFrom = turned ? full.transposed() : full;
            }
        }
    }
    QImage image = reader.read();
    image.setDevicePixelRatio(1.0);
    if (fullSize)
        *fullSize = reducedFrom.isValid() && !image.isNull() ? reducedFrom : image.size();
    return image;
}
