// SPDX-License-Identifier: GPL-3.0-or-later
#include "taggedphoto.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTransform>

namespace TestUtils {

namespace {

// The turn, clockwise, from the shown picture back to the stored pixels: the opposite of what
// the tag asks a viewer to do.
int storedTurn(int tag)
{
    switch (tag) {
    case 3:
        return 180;
    case 6: // shown = stored turned clockwise
        return -90;
    case 8: // shown = stored turned counter-clockwise
        return 90;
    default:
        return 0;
    }
}

// A big-endian TIFF header and one IFD holding only Orientation (0x0112, SHORT).
QByteArray orientationTiff(int tag)
{
    QByteArray tiff("MM\0\x2a\0\0\0\x08", 8);
    tiff += QByteArray("\0\x01", 2); // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);
    tiff += char(0);
    tiff += char(tag);
    tiff += QByteArray(2, '\0'); // value padded to four bytes
    tiff += QByteArray(4, '\0'); // no next IFD
    return tiff;
}

} // namespace

QByteArray withExif(const QByteArray &jpeg, const QByteArray &tiff)
{
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    const quint16 length = quint16(payload.size() + 2);
    segment += char(length >> 8);
    segment += char(length & 0xff);
    QByteArray spliced = jpeg;
    return spliced.insert(2, segment + payload); // right after the start-of-image marker
}

QImage markedPicture(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter(&image).fillRect(0, 0, size.width() / 2, size.height() / 2, Qt::white);
    return image;
}

QString lightQuarter(const QImage &image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const QSize half = gray.size() / 2;
    // A margin keeps the blurred edges of a scaled or compressed picture out of the mean.
    const QRect topLeft = QRect(QPoint(0, 0), half).adjusted(2, 2, -2, -2);
    const QList<std::pair<QString, QPoint>> quarters {
        { QStringLiteral("top-left"), { 0, 0 } },
        { QStringLiteral("top-right"), { half.width(), 0 } },
        { QStringLiteral("bottom-left"), { 0, half.height() } },
        { QStringLiteral("bottom-right"), { half.width(), half.height() } },
    };
    QStringList light;
    for (const auto &[name, corner] : quarters) {
        const QRect area = topLeft.translated(corner);
        qint64 sum = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const uchar *line = gray.constScanLine(y);
            for (int x = area.left(); x <= area.right(); ++x)
                sum += line[x];
        }
        const double mean = area.isEmpty() ? 0 : double(sum) / (area.width() * area.height());
        if (mean > 200)
            light << name;
        else if (mean > 50)
            return {}; // neither light nor dark
    }
    return light.size() == 1 ? light.first() : QString();
}

QString writeTaggedJpeg(const QString &dir, const QString &name, const QImage &shown, int tag)
{
    const QImage stored = shown.transformed(QTransform().rotate(storedTurn(tag)));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    stored.save(&buffer, "JPEG", 95);
    if (tag != 0)
        jpeg = withExif(jpeg, orientationTiff(tag));

    const QString path = QDir(dir).absoluteFilePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
        qWarning("could not write %s", qPrintable(path));
    return path;
}

} // namespace TestUtils
