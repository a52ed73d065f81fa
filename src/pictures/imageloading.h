// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef IMAGELOADING_H
#define IMAGELOADING_H

#include "pictures/pixelbudget.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QImageReader;

// Raises the decoder's allocation limit so that photos up to well beyond 100 megapixels decode,
// while a file that claims gigapixels is still refused before any memory is taken. Call once
// at start-up, before any thread decodes; calling it again does nothing more.
void setUpImageReading();

// The picture's size as its header gives it, without decoding the pixels, and as it is shown:
// turned upright by its EXIF orientation (a photo stored 4000 x 3000 and tagged to be turned a
// quarter is 3000 x 4000).
// A file that the image readers cannot read gives QSize(0, 0).
// `path` may be a member reference (pictures/picturesource.h), as everywhere a picture is read.
QSize imageSize(const QString &path);
// The size of the picture whose file (or its start, up to its header) `bytes` holds.
QSize imageSize(const QByteArray &bytes);
// The size of the picture a reader is opened on, as imageSize() gives it; reads the header only.
QSize imageSize(QImageReader &reader);

// Decodes the picture at device pixel ratio 1, whatever its file name says (page@2x.png), and
// upright as its EXIF orientation says; `atLeast` and `fullSize` are sizes as shown.
// When `atLeast` is valid and the reader can decode at a reduced size (JPEG), the result may be
// smaller than the picture but never smaller than the largest size of its aspect that fits
// within `atLeast`. A file that cannot be decoded gives a null image.
// `fullSize`, when given, receives the size a full decode has (the header's size after a reduced
// decode), so that callers can fit the picture without reading its header again.
// With `reduction` Qt::FastTransformation the reader takes the cheap way: JPEG decodes at a power
// of two with its fast IDCT and drops pixels to reach the size; other formats, whose readers
// know only a smooth reduction, decode in full for the caller to reduce.
QImage loadImage(const QString &path, const QSize &atLeast = QSize(), QSize *fullSize = nullptr,
    Qt::TransformationMode reduction = Qt::SmoothTransformation);

// loadImage() on a reader already made, which may have read the header (size, format) but no
// pixels yet.
QImage readImage(QImageReader &reader, const QSize &atLeast = QSize(), QSize *fullSize = nullptr,
    Qt::TransformationMode reduction = Qt::SmoothTransformation);

// Decodes the picture for a page fitted into `box`, at device pixel ratio 1: a JPEG at the
// largest reduction of 1/2, 1/4 or 1/8 that is still a little larger than the fitted size (those
// the JPEG library decodes fastest), so that one smooth scale to the fitted size follows; every
// other picture in full; a PDF page drawn at the size that fits `box` times `drawMargin`
// (pictures/pdfreading.h), so that a caller who cuts a part of it to fit alone asks for the room
// it needs. `fullSize` receives the picture's own size. A file that cannot be decoded
// gives a null image.
// With `claim`, the decode first waits for PixelBudget::decoding() to grant the memory it takes,
// which `claim` then holds until the caller is done with the pixels.
// Every decode here and in readImage() refuses, as a null image, a header that claims more than
// the readers may allocate (one picture's 1 GiB at 32 bits); how few bytes hold the pixels is no
// reason, the budget bounds what a decode takes. It never gives pixels the file did not hold: a
// decode starts from white, and an uncompressed BMP cut short is refused as damaged. A JPEG file
// is read by the decoder as it goes, never past its end. A JPEG cut short gives what could be
// read and `cutShort` (when given) true.
QImage loadPageImage(const QString &path, const QSize &box, QSize *fullSize,
    PixelBudget::Claim *claim = nullptr, bool *cutShort = nullptr, double drawMargin = 1.0);

// The size of a picture of `full` size fitted into `box`, keeping its aspect; never thinner
// than one pixel.
QSize fittedSize(const QSize &full, const QSize &box);

#endif
