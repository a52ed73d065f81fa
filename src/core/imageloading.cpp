#include "imageloading.h"

#include "core/jpegcodec.h"
#include "core/picturesource.h"

#include <QBuffer>
#include <QImageReader>
#include <QTransform>

#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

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

// Turns and mirrors decoded pixels as the EXIF orientation says, in the order Qt's own readers
// apply it: mirror or flip first, then a quarter turn clockwise.
QImage orientedAsTagged(QImage image, QImageIOHandler::Transformations orientation)
{
    if (orientation == QImageIOHandler::TransformationNone)
        return image;
    if (orientation == QImageIOHandler::TransformationRotate270)
        return image.transformed(QTransform().rotate(270));
    image = std::move(image).mirrored(orientation.testFlag(QImageIOHandler::TransformationMirror),
        orientation.testFlag(QImageIOHandler::TransformationFlip));
    if (orientation.testFlag(QImageIOHandler::TransformationRotate90))
        image = image.transformed(QTransform().rotate(90));
    return image;
}

// The size as the picture is shown, upright; QSize(0, 0) when the readers cannot read it.
QSize measuredSize(QImageReader &reader)
{
    const QSize size = reader.canRead() ? headerSize(reader) : QSize();
    if (!size.isValid() || size.isEmpty())
        return QSize(0, 0);
    return turnedByTag(reader) ? size.transposed() : size;
}

} // namespace

void setUpImageReading()
{
#ifdef __GLIBC__
    // Every page takes and frees buffers of megabytes. glibc hands such buffers back to the
    // system at once, and a fresh page of memory costs microseconds to fault in: keep them.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
#endif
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
    return readImage(picture.reader(), atLeast, fullSize, reduction);
}

QImage readImage(
    QImageReader &reader, const QSize &atLeast, QSize *fullSize, Qt::TransformationMode reduction)
{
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

QSize fittedSize(const QSize &full, const QSize &box)
{
    // A sliver (1 x 20000) would fit to zero pixels across.
    return full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage loadPageImage(const QString &path, const QSize &box, QSize *fullSize)
{
    PictureReader picture(path);
    QImageReader &reader = picture.reader();
    const QSize full = headerSize(reader);
    if (exceedsAllocationLimit(full))
        return QImage();
    if (reader.format() == "jpeg" && full.isValid() && !full.isEmpty()) {
        // A fifth more than the fitted size keeps the smooth scale that follows a real
        // reduction, which evens out the coarser filtering of the reduced inverse DCTs.
        // The reduction applies to the stored pixels, before the EXIF orientation turns them.
        const QSize storedBox = turnedByTag(reader) ? box.transposed() : box;
        const QSize fitted = fittedSize(full, storedBox) * 1.2;
        int reduction = 8;
        auto reduced = [&full](int by) {
            return QSize((full.width() + by - 1) / by, (full.height() + by - 1) / by);
        };
        while (reduction > 1
            && (reduced(reduction).width() < fitted.width()
                || reduced(reduction).height() < fitted.height()))
            reduction /= 2;
        const QImage image = orientedAsTagged(
            decodeJpeg(picture.encodedBytes(), reduction), reader.transformation());
        if (!image.isNull()) {
            *fullSize = turnedByTag(reader) ? full.transposed() : full;
            return image;
        }
    }
    // Anything the JPEG decoder above does not take goes through Qt's readers, in full; the
    // reader is used again, so that an archive member is not read a second time.
    QImage image = readImage(reader);
    *fullSize = image.size();
    return image;
}
