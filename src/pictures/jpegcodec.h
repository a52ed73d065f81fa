// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef JPEGCODEC_H
#define JPEGCODEC_H

#include <QByteArray>
#include <QImage>

class QIODevice;

// JPEG through libjpeg-turbo directly, for what Qt's reader and writer do not offer: decoding at
// exactly 1/2, 1/4 or 1/8 of the size (the reductions with fast, vectorised inverse DCTs; Qt's
// reader picks M/8 factors and resamples on top) and gray output.

// The picture in `file` decoded at 1/`reduction` (1, 2, 4 or 8) of its size, each side rounded
// up: Format_RGB32, or Format_Grayscale8 for a gray JPEG. Null when the file is not a JPEG that
// this decoder takes (CMYK, for one) or is broken beyond what libjpeg mends. An embedded ICC
// profile that Qt can use becomes the image's colour space; the pixels are left as stored.
// A file cut short (its data end before the picture does) gives what could be read, white below
// it, and `cutShort` (when given) true.
QImage decodeJpeg(const QByteArray &file, int reduction, bool *cutShort = nullptr);
// The same, read from `device` as the decoder goes, from its current position: only what the
// decoder needs is read, and nothing after the picture's end (a phone's video behind it).
QImage decodeJpeg(QIODevice *device, int reduction, bool *cutShort = nullptr);

// Header facts of a JPEG file: its size and number of colour components (0 when unreadable).
struct JpegHeader
{
    QSize size;
    int components = 0;
};
JpegHeader readJpegHeader(const QByteArray &file);

// A Format_Grayscale8 or Format_RGB888 picture as a baseline JPEG of `quality` (1-100); empty on
// failure.
QByteArray encodeJpeg(const QImage &pixels, int quality);

#endif
