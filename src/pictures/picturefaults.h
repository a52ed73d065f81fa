// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PICTUREFAULTS_H
#define PICTUREFAULTS_H

#include <QByteArray>
#include <QSize>
#include <QString>

class QIODevice;

// Why a picture cannot be read, or can be read only in part: one value for the list's rows, the
// page preview, the report after a run and paginor-cli.
enum class PictureFault {
    None,
    NotFound,
    NotRegularFile, // a folder, a named pipe, a device
    NoPermission,
    Empty,
    NotAPicture,
    Unsupported, // a picture in a format no reader here takes (HEIC, JPEG XL, ...)
    DamagedHeader,
    CutShort, // the data ends before the picture does: the part before the cut can be shown
    DamagedPixels, // the header is sound, the pixels cannot be decoded
    NoMemory, // its pages found no memory
};

// "empty file", "not a picture", "damaged: ...", "its format is not supported" and so on.
QString pictureFaultText(PictureFault fault);

// True when the picture's page shows what could be read rather than nothing.
bool isPartlyReadable(PictureFault fault);

// What the header, and for a JPEG the end of its data, tell of a picture.
struct PictureCheck
{
    // As shown, upright by its EXIF orientation; QSize(0, 0) when the header cannot be read.
    QSize size = QSize(0, 0);
    PictureFault fault = PictureFault::None;
};

// Checks the picture at `source` (a file or a member reference) without decoding its pixels:
// a file's header, and whether a JPEG's data reach their end (4 KB read from the file's end,
// the whole file only when data follow the picture).
PictureCheck checkPicture(const QString &source);

// True when the JPEG in `bytes` (a whole file) ends before its end-of-image marker.
bool isCutShortJpeg(const QByteArray &bytes);

// The length of the JPEG that starts at `device`'s current position, up to and including its
// end-of-image marker, read a buffer at a time (whatever follows it is not read); -1 when its
// data end before that marker; 0 when it is no JPEG or its structure makes no sense.
qint64 jpegLength(QIODevice *device);

#endif
