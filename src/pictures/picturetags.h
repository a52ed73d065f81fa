// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PICTURETAGS_H
#define PICTURETAGS_H

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>

class QImageReader;

// What a picture's tags say of how it is meant to be seen, where Qt's readers read the tag but
// leave the pixels as stored.

// The picture in sRGB: pixels decoded with a colour space other than sRGB's (an embedded ICC
// profile, a PNG's gamma without one) are converted, so that gray and colour pages show the
// colours the picture means. A picture without a colour space, or in sRGB, is returned as it is,
// to the byte; so is a PNG whose only tag is the gamma of 1/2.2 that writers put beside sRGB.
QImage inStandardColours(QImage image);

// The orientation that the EXIF data of a PNG (eXIf chunk) or a WebP (EXIF chunk) gives, read
// from the reader's device without decoding and without moving it; TransformationNone for other
// formats and for pictures without the tag.
QImageIOHandler::Transformations exifOrientationOf(QImageReader &reader);

// The orientation tag of EXIF data (a TIFF structure, "II" or "MM" first, with or without the
// "Exif\0\0" mark before it) as Qt's transformations; TransformationNone when it has none.
QImageIOHandler::Transformations exifOrientation(const QByteArray &exif);

#endif
