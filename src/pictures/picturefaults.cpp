// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturefaults.h"

#include "pictures/imageloading.h"
#include "pictures/picturesource.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cstring>

namespace {

// The data a JPEG's end marker is looked for in first; a picture with nothing after it has the
// marker in its last two bytes.
constexpr qint64 tailBytes = 4096;

const QByteArray endOfImage("\xFF\xD9", 2);

// True when `head` (a file's first bytes) starts as a picture of a format that no reader here
// takes: its name may say .jpg, but it is a picture all the same, which a converter can mend.
bool isPictureOfOtherFormat(const QByteArray &head)
{
    const auto startsWith = [&head](qsizetype at, const char *bytes, qsizetype size) {
        return head.size() >= at + size && std::memcmp(head.constData() + at, bytes, size) == 0;
    };
    // HEIF and AVIF (phones), JPEG 2000 and JPEG XL (both kinds of file), WebP, TIFF, Photoshop.
    for (const char *brand : { "ftypheic", "ftypheix", "ftyphevc", "ftypmif1", "ftypmsf1",
             "ftypavif", "ftypavis", "ftypjp2 ", "ftypjxl " }) {
        if (startsWith(4, brand, 8))
            return true;
    }
    return startsWith(0, "\x00\x00\x00\x0CjP  ", 8) || startsWith(0, "\x00\x00\x00\x0CJXL ", 8)
        || startsWith(0, "\xFF\x0A", 2) || (startsWith(0, "RIFF", 4) && startsWith(8, "WEBP", 4))
        || startsWith(0, "II*\0", 4) || startsWith(0, "MM\0*", 4) || startsWith(0, "8BPS", 4);
}

// Faults of the file itself, before any picture in it is looked at.
PictureFault fileFault(const QString &path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return PictureFault::NotFound;
    if (!file.isFile())
        return PictureFault::NotRegularFile;
    if (file.size() == 0)
        return PictureFault::Empty;
    if (!file.isReadable())
        return PictureFault::NoPermission;
    return PictureFault::None;
}

// Whether the JPEG file at `path` is cut short: its last bytes are read, and the picture's
// structure, a buffer at a time, only when the end marker is not among them (a phone's motion
// photo carries its video after it, which is not read).
bool isCutShortJpegFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    if (size > tailBytes) {
        file.seek(size - tailBytes);
        if (file.read(tailBytes).contains(endOfImage))
            return false;
        file.seek(0);
    }
    return jpegLength(&file) < 0;
}

// A device read forward a buffer at a time, with a look at the bytes ahead.
class ByteStream
{
public:
    explicit ByteStream(QIODevice *device) : device(device) { }

    // The byte `ahead` bytes on; -1 past the end.
    int peek(qsizetype ahead = 0)
    {
        while (at + ahead >= buffer.size()) {
            if (!fill())
                return -1;
        }
        return uchar(buffer.at(at + ahead));
    }

    void advance(qint64 count)
    {
        const qint64 inBuffer = buffer.size() - at;
        if (count <= inBuffer) {
            at += qsizetype(count);
            position += count;
            return;
        }
        position += inBuffer;
        buffer.clear();
        at = 0;
        const qint64 skipped = device->skip(count - inBuffer);
        position += qMax<qint64>(0, skipped);
    }

    // Moves on to the next 0xFF byte; false when there is none.
    bool toNextFF()
    {
        for (;;) {
            if (at < buffer.size()) {
                const void *mark
                    = std::memchr(buffer.constData() + at, 0xFF, size_t(buffer.size() - at));
                if (mark) {
                    const qsizetype found = static_cast<const char *>(mark) - buffer.constData();
                    position += found - at;
                    at = found;
                    return true;
                }
                position += buffer.size() - at;
                at = buffer.size();
            }
            if (!fill())
                return false;
        }
    }

    qint64 offset() const
    {
        return position;
    }

private:
    bool fill()
    {
        if (at > 0) {
            buffer.remove(0, at);
            at = 0;
        }
        const QByteArray more = device->read(chunk);
        if (more.isEmpty())
            return false;
        buffer += more;
        return true;
    }

    static constexpr qint64 chunk = 64 * 1024;
    QIODevice *device;
    QByteArray buffer;
    qsizetype at = 0;
    qint64 position = 0;
};

} // namespace

QString pictureFaultText(PictureFault fault)
{
    switch (fault) {
    case PictureFault::None:
        break;
    case PictureFault::NotFound:
        return QCoreApplication::translate("Picture", "not found");
    case PictureFault::NotRegularFile:
        return QCoreApplication::translate("Picture", "not a regular file");
    case PictureFault::NoPermission:
        return QCoreApplication::translate("Picture", "no permission to read it");
    case PictureFault::Empty:
        return QCoreApplication::translate("Picture", "empty file");
    case PictureFault::NotAPicture:
        return QCoreApplication::translate("Picture", "not a picture");
    case PictureFault::Unsupported:
        return QCoreApplication::translate("Picture", "its format is not supported");
    case PictureFault::DamagedHeader:
        return QCoreApplication::translate("Picture", "damaged: its header cannot be read");
    case PictureFault::CutShort:
        return QCoreApplication::translate("Picture", "damaged: the file ends early");
    case PictureFault::DamagedPixels:
        return QCoreApplication::translate("Picture", "damaged: its pixels cannot be decoded");
    case PictureFault::NoMemory:
        return QCoreApplication::translate("Picture", "there was not enough memory for it");
    }
    return QString();
}

bool isPartlyReadable(PictureFault fault)
{
    return fault == PictureFault::CutShort;
}

PictureCheck checkPicture(const QString &source)
{
    PictureCheck check;
    const PictureSource parts = parsePictureSource(source);
    if (parts.kind == PictureKind::PdfPage || parts.kind == PictureKind::TiffPage) {
        // A page of a document: the file is checked, then the page's size as its reader gives it.
        check.fault = fileFault(parts.file);
        if (check.fault != PictureFault::None)
            return check;
        check.size = imageSize(source);
        if (check.size.isEmpty()) {
            check.size = QSize(0, 0);
            check.fault = PictureFault::DamagedHeader;
        }
        return check;
    }
    const bool member = parts.kind == PictureKind::ArchiveMember;
    // A member's archive is checked as a picture file is: a pipe or a device is not opened.
    check.fault = fileFault(parts.file);
    if (check.fault != PictureFault::None)
        return check;

    PictureReader picture(source);
    QImageReader &reader = picture.reader();
    // A member is read into memory, where its bytes are looked at; a file only as far as needed.
    const QByteArray memberBytes = member ? picture.encodedBytes() : QByteArray();
    if (member && memberBytes.isEmpty()) {
        check.fault = PictureFault::Empty;
        return check;
    }
    if (!reader.canRead()) {
        QByteArray head = memberBytes.left(32);
        if (!member) {
            QFile file(source);
            if (file.open(QIODevice::ReadOnly))
                head = file.read(32);
        }
        check.fault
            = isPictureOfOtherFormat(head) ? PictureFault::Unsupported : PictureFault::NotAPicture;
        return check;
    }
    const QByteArray format = reader.format();
    check.size = imageSize(reader);
    if (check.size.isEmpty()) {
        check.size = QSize(0, 0);
        check.fault = PictureFault::DamagedHeader;
        return check;
    }
    if (format == "jpeg" && (member ? isCutShortJpeg(memberBytes) : isCutShortJpegFile(source)))
        check.fault = PictureFault::CutShort;
    return check;
}

bool isCutShortJpeg(const QByteArray &bytes)
{
    if (bytes.endsWith(endOfImage))
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return jpegLength(&buffer) < 0;
}

qint64 jpegLength(QIODevice *device)
{
    // The segments of the header are stepped over by their lengths; the coded data after a
    // start of scan are searched for the next marker (a 0xFF byte that is not followed by a
    // stuffed zero or a restart). A structure that makes no sense is not taken for a cut.
    constexpr qint64 cut = -1, nonsense = 0;
    if (!device)
        return nonsense;
    ByteStream stream(device);
    if (stream.peek(0) != 0xFF || stream.peek(1) != 0xD8)
        return nonsense;
    stream.advance(2);
    bool inScan = false;
    for (;;) {
        if (stream.peek(1) < 0)
            return cut;
        if (inScan) {
            if (!stream.toNextFF() || stream.peek(1) < 0)
                return cut;
            const int next = stream.peek(1);
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                stream.advance(2);
                continue;
            }
            inScan = false;
        }
        if (stream.peek(0) != 0xFF)
            return nonsense;
        const int marker = stream.peek(1);
        if (marker == 0xFF) { // fill byte
            stream.advance(1);
            continue;
        }
        if (marker == 0xD9)
            return stream.offset() + 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            stream.advance(2);
            continue;
        }
        if (stream.peek(3) < 0)
            return cut;
        const qint64 length = (qint64(stream.peek(2)) << 8) | stream.peek(3);
        const qint64 before = stream.offset();
        stream.advance(2 + length);
        // A segment longer than what is left.
        if (stream.offset() < before + 2 + length)
            return cut;
        inScan = marker == 0xDA;
    }
}
