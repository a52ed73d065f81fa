// SPDX-License-Identifier: GPL-3.0-or-later
#include "imageloading.h"

#include "pictures/jpegcodec.h"
#include "pictures/pdfreading.h"
#include "pictures/picturesource.h"
#include "pictures/picturetags.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLibrary>
#include <QLoggingCategory>
#include <QTransform>
#include <QtEndian>

#include <cstdarg>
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

// True when the header claims more pixels than may be decoded at all. How few bytes hold them
// is no reason: a blank page stored by a fax's coding or as runs takes a few bytes for millions
// of pixels, and the decoding budget bounds what the decode takes.
bool refusedClaim(const QSize &size)
{
    return exceedsAllocationLimit(size);
}

// A reader may report any number as the format of a damaged header.
bool isKnownFormat(QImage::Format format)
{
    return format > QImage::Format_Invalid && format < QImage::NImageFormats;
}

// The memory a decode of `size` pixels in `format` takes until the picture is fitted: the decoded
// pixels, and a 32-bit copy for the smooth scale when they have another depth.
qint64 decodingCost(const QSize &size, QImage::Format format)
{
    const qint64 pixels = qint64(qMax(0, size.width())) * qMax(0, size.height());
    const int depth = isKnownFormat(format) ? QImage::toPixelFormat(format).bitsPerPixel() : 32;
    return pixels * depth / 8 + (depth == 32 ? 0 : pixels * 4);
}

QSize headerSize(QImageReader &reader)
{
    QSize size = reader.size();
    // A top-down BMP stores its height as a negative number.
    if (size.height() < 0)
        size.setHeight(-size.height());
    return size;
}

// True when an uncompressed BMP holds fewer bytes than the rows its header claims. Qt's reader
// stops quietly where the data ends and leaves the rows it never reached as they were; such a
// file is damaged. Compressed (RLE) BMPs are cleared before decoding and need no check.
bool isShortBmp(QImageReader &reader)
{
    QIODevice *device = reader.device();
    if (reader.format() != "bmp" || !device || device->isSequential())
        return false;
    // The picture starts at the start of its file, or of the member read into memory.
    const qint64 at = device->pos();
    device->seek(0);
    const QByteArray header = device->read(54);
    device->seek(at);
    if (header.size() < 54)
        return true;
    const char *bytes = header.constData();
    const quint32 infoSize = qFromLittleEndian<quint32>(bytes + 14);
    const quint32 compression = qFromLittleEndian<quint32>(bytes + 30);
    // Older (OS/2) headers are laid out otherwise; only plain and bit-field rows are checked.
    constexpr quint32 plain = 0, bitFields = 3, alphaBitFields = 6;
    if (infoSize < 40
        || (compression != plain && compression != bitFields && compression != alphaBitFields))
        return false;
    const qint64 offset = qFromLittleEndian<quint32>(bytes + 10);
    const qint64 width = qAbs(qint64(qFromLittleEndian<qint32>(bytes + 18)));
    const qint64 height = qAbs(qint64(qFromLittleEndian<qint32>(bytes + 22)));
    const qint64 bits = qFromLittleEndian<quint16>(bytes + 28);
    // Rows are padded to whole 32-bit words; in floating point, since a header may claim 2^31
    // pixels each way.
    const qint64 rowBytes = (width * bits + 31) / 32 * 4;
    return double(device->size()) < double(offset) + double(rowBytes) * double(height);
}

// A fresh image holds whatever the allocator had before: pixels of another picture. A reader that
// stops early on a damaged file would leave them on the page, so decoding starts from white.
// Null when the reader does not tell what it will make (it then allocates on its own).
QImage whiteTarget(QImageReader &reader)
{
    const QSize size
        = reader.scaledSize().isValid() && reader.supportsOption(QImageIOHandler::ScaledSize)
        ? reader.scaledSize()
        : headerSize(reader);
    const QImage::Format format = reader.imageFormat();
    if (size.isEmpty() || !isKnownFormat(format))
        return QImage();
    QImage image(size, format);
    image.fill(Qt::white);
    return image;
}

// The orientation tag as Qt's readers apply it (JPEG, TIFF), or as the EXIF data of a PNG
// (eXIf chunk) or WebP (EXIF chunk) says, which Qt's readers leave alone.
QImageIOHandler::Transformations orientationOf(QImageReader &reader)
{
    const QImageIOHandler::Transformations known = reader.transformation();
    if (known != QImageIOHandler::TransformationNone)
        return known;
    return exifOrientationOf(reader);
}

// True when the picture's EXIF orientation asks for a quarter turn (a phone held upright stores
// landscape pixels): its shown width is the stored height. Read from the header alone.
bool turnedByTag(QImageReader &reader)
{
    return orientationOf(reader).testFlag(QImageIOHandler::TransformationRotate90);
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

Q_LOGGING_CATEGORY(tiffMessages, "paginor.tiff")

// libtiff prints its warnings and errors straight to standard error, a line for every tag and
// strip it stumbles on: a hundred or more for one damaged file, past Qt's message handling.
// They go through Qt's warnings instead, as the other picture libraries' complaints do.
void tiffMessage(const char *module, const char *format, va_list arguments)
{
    const QString text = QString::vasprintf(format, arguments);
    qCWarning(tiffMessages, "%s: %s", module ? module : "libtiff", qUtf8Printable(text));
}

// The TIFF reader's library is Qt's plugin's, loaded here by name: its handlers are process-wide.
// Where it cannot be found, nothing changes.
void routeTiffMessages()
{
    using Handler = void (*)(const char *, const char *, va_list);
    using SetHandler = Handler (*)(Handler);
    for (const int version : { 6, 5 }) {
        QLibrary tiff(QStringLiteral("tiff"), version);
        const auto setWarning = reinterpret_cast<SetHandler>(tiff.resolve("TIFFSetWarningHandler"));
        const auto setError = reinterpret_cast<SetHandler>(tiff.resolve("TIFFSetErrorHandler"));
        if (setWarning && setError) {
            setWarning(tiffMessage);
            setError(tiffMessage);
            return;
        }
    }
}

// A JPEG decoded by libjpeg: a member from its bytes in memory, a file as the decoder reads it,
// so that nothing after the picture (a phone's video) is read and no copy of the file is held.
QImage decodedJpeg(PictureReader &picture, int reduction, bool *cutShort)
{
    const QString fileName = picture.reader().fileName();
    if (fileName.isEmpty())
        return decodeJpeg(picture.encodedBytes(), reduction, cutShort);
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? decodeJpeg(&file, reduction, cutShort) : QImage();
}

} // namespace

void setUpImageReading()
{
    static const bool routed = (routeTiffMessages(), true);
    Q_UNUSED(routed);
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
    if (const PictureSource parts = parsePictureSource(path); parts.kind == PictureKind::PdfPage)
        return pdfPageSize(parts.file, parts.page);
    PictureReader picture(path);
    return measuredSize(picture.reader());
}

QSize imageSize(QImageReader &reader)
{
    return measuredSize(reader);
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
    if (const PictureSource parts = parsePictureSource(path); parts.kind == PictureKind::PdfPage)
        return renderPdfPage(parts.file, parts.page, atLeast, fullSize);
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
    if (refusedClaim(headerSize(reader)) || isShortBmp(reader))
        return QImage();
    QImage image = whiteTarget(reader);
    // Qt's readers turn what they know of; the tags of PNG and WebP are turned here.
    const QImageIOHandler::Transformations turnedHere
        = reader.transformation() == QImageIOHandler::TransformationNone
        ? exifOrientationOf(reader)
        : QImageIOHandler::TransformationNone;
    if (!reader.read(&image))
        image = QImage();
    image = inStandardColours(orientedAsTagged(std::move(image), turnedHere));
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

QImage loadPageImage(const QString &path, const QSize &box, QSize *fullSize,
    PixelBudget::Claim *claim, bool *cutShort, double drawMargin)
{
    if (cutShort)
        *cutShort = false;
    if (const PictureSource parts = parsePictureSource(path); parts.kind == PictureKind::PdfPage)
        return renderPdfPage(parts.file, parts.page, box * drawMargin, fullSize, claim);
    PictureReader picture(path);
    QImageReader &reader = picture.reader();
    const QSize full = headerSize(reader);
    if (refusedClaim(full))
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
        if (claim)
            *claim = PixelBudget::decoding().claim(
                decodingCost(reduced(reduction), QImage::Format_RGB32));
        bool cut = false;
        const QImage image = inStandardColours(
            orientedAsTagged(decodedJpeg(picture, reduction, &cut), reader.transformation()));
        if (!image.isNull()) {
            *fullSize = turnedByTag(reader) ? full.transposed() : full;
            if (cutShort)
                *cutShort = cut;
            return image;
        }
    }
    // Anything the JPEG decoder above does not take goes through Qt's readers, in full; the
    // reader is used again, so that an archive member is not read a second time.
    if (claim)
        *claim = PixelBudget::decoding().claim(decodingCost(full, reader.imageFormat()));
    QImage image = readImage(reader);
    *fullSize = image.size();
    return image;
}
