// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturetags.h"

#include <QColorSpace>
#include <QIODevice>
#include <QImageReader>
#include <QtEndian>

namespace {

// Writers put this gamma beside sRGB pictures (ImageMagick on every PNG it writes) for decoders
// that know no sRGB; taken at its word it would darken every such picture by a few levels.
bool isSrgbByAnotherName(const QColorSpace &space)
{
    return space.transferFunction() == QColorSpace::TransferFunction::Gamma
        && qAbs(space.gamma() - 2.2f) < 0.02f
        && space.withTransferFunction(QColorSpace::TransferFunction::SRgb)
        == QColorSpace(QColorSpace::SRgb);
}

bool meansOtherColours(const QColorSpace &space)
{
    return space.isValid() && space != QColorSpace(QColorSpace::SRgb)
        && !isSrgbByAnotherName(space);
}

// Qt converts pixels of these formats in place; others are made 32-bit first.
bool convertsInPlace(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
    case QImage::Format_Indexed8:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        return true;
    default:
        return false;
    }
}

QImageIOHandler::Transformations fromExifValue(quint16 value)
{
    switch (value) {
    case 2:
        return QImageIOHandler::TransformationMirror;
    case 3:
        return QImageIOHandler::TransformationRotate180;
    case 4:
        return QImageIOHandler::TransformationFlip;
    case 5:
        return QImageIOHandler::TransformationFlipAndRotate90;
    case 6:
        return QImageIOHandler::TransformationRotate90;
    case 7:
        return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8:
        return QImageIOHandler::TransformationRotate270;
    default:
        return QImageIOHandler::TransformationNone;
    }
}

// EXIF data is small; anything larger is not read.
constexpr quint32 mostExifBytes = 1024 * 1024;

// The chunks of a PNG: length, type, data, CRC. eXIf stands before the pixels, or (written
// late) after them.
QByteArray pngExif(QIODevice *device)
{
    if (device->read(8) != QByteArray("\x89PNG\r\n\x1a\n", 8))
        return QByteArray();
    for (int chunks = 0; chunks < 100000; ++chunks) {
        const QByteArray header = device->read(8);
        if (header.size() < 8)
            return QByteArray();
        const quint32 length = qFromBigEndian<quint32>(header.constData());
        const QByteArray type = header.mid(4);
        if (type == "eXIf")
            return length <= mostExifBytes ? device->read(length) : QByteArray();
        if (type == "IEND" || !device->seek(device->pos() + qint64(length) + 4))
            return QByteArray();
    }
    return QByteArray();
}

// RIFF chunks of a WebP: type, little-endian length, data padded to an even length.
QByteArray webpExif(QIODevice *device)
{
    const QByteArray riff = device->read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8) != "WEBP")
        return QByteArray();
    for (int chunks = 0; chunks < 100000; ++chunks) {
        const QByteArray header = device->read(8);
        if (header.size() < 8)
            return QByteArray();
        const quint32 length = qFromLittleEndian<quint32>(header.constData() + 4);
        if (header.startsWith("EXIF"))
            return length <= mostExifBytes ? device->read(length) : QByteArray();
        if (!device->seek(device->pos() + qint64(length) + (length & 1)))
            return QByteArray();
    }
    return QByteArray();
}

} // namespace

QImage inStandardColours(QImage image)
{
    if (image.isNull() || !meansOtherColours(image.colorSpace()))
        return image;
    if (!convertsInPlace(image.format())) {
        const bool gray = image.isGrayscale() && !image.hasAlphaChannel();
        image = std::move(image).convertToFormat(gray ? QImage::Format_Grayscale8
                : image.hasAlphaChannel()             ? QImage::Format_ARGB32
                                                      : QImage::Format_RGB32);
    }
    image.convertToColorSpace(QColorSpace::SRgb);
    return image;
}

QImageIOHandler::Transformations exifOrientationOf(QImageReader &reader)
{
    const QByteArray format = reader.format();
    QIODevice *device = reader.device();
    if ((format != "png" && format != "webp") || !device || device->isSequential())
        return QImageIOHandler::TransformationNone;
    const qint64 at = device->pos();
    if (!device->seek(0))
        return QImageIOHandler::TransformationNone;
    const QByteArray exif = format == "png" ? pngExif(device) : webpExif(device);
    device->seek(at);
    return exifOrientation(exif);
}

QImageIOHandler::Transformations exifOrientation(const QByteArray &exif)
{
    const QByteArray tiff = exif.startsWith(QByteArray("Exif\0\0", 6)) ? exif.mid(6) : exif;
    if (tiff.size() < 8)
        return QImageIOHandler::TransformationNone;
    const bool little = tiff.startsWith("II");
    if (!little && !tiff.startsWith("MM"))
        return QImageIOHandler::TransformationNone;
    const char *bytes = tiff.constData();
    const auto read16 = [&](qint64 at) {
        return little ? qFromLittleEndian<quint16>(bytes + at)
                      : qFromBigEndian<quint16>(bytes + at);
    };
    const auto read32 = [&](qint64 at) {
        return little ? qFromLittleEndian<quint32>(bytes + at)
                      : qFromBigEndian<quint32>(bytes + at);
    };
    const qint64 directory = read32(4);
    if (directory < 8 || directory + 2 > tiff.size())
        return QImageIOHandler::TransformationNone;
    const int entries = read16(directory);
    for (int i = 0; i < entries; ++i) {
        const qint64 entry = directory + 2 + qint64(i) * 12;
        if (entry + 12 > tiff.size())
            break;
        // Orientation, a SHORT held in the entry itself.
        if (read16(entry) == 0x0112 && read16(entry + 2) == 3)
            return fromExifValue(read16(entry + 8));
    }
    return QImageIOHandler::TransformationNone;
}
