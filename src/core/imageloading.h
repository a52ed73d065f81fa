#ifndef IMAGELOADING_H
#define IMAGELOADING_H

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

// Raises the decoder's allocation limit so that photos up to well beyond 100 megapixels decode,
// while a file that claims gigapixels is still refused before any memory is taken. Call once
// at start-up, before any thread decodes; calling it again does nothing more.
void setUpImageReading();

// The picture's size as its header gives it, without decoding the pixels.
// A file that the image readers cannot read gives QSize(0, 0).
// `path` may be a member reference (core/picturesource.h), as everywhere a picture is read.
QSize imageSize(const QString &path);
// The size of the picture whose file (or its start, up to its header) `bytes` holds.
QSize imageSize(const QByteArray &bytes);

// Decodes the picture at device pixel ratio 1, whatever its file name says (page@2x.png).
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

#endif
