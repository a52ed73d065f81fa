// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TAGGEDPHOTO_H
#define TAGGEDPHOTO_H

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace TestUtils {

// A picture as a viewer shows it: black with a white top-left quarter, so that where the quarter
// ends up tells which way it was turned.
QImage markedPicture(const QSize &size);

// Which quarter of a marked picture is the light one: "top-left" (upright), "top-right",
// "bottom-left" or "bottom-right"; empty when not exactly one quarter is light.
QString lightQuarter(const QImage &image);

// `jpeg` with an APP1 Exif segment holding `tiff` (a TIFF header and its IFDs) spliced in after
// the start marker, where cameras put it.
QByteArray withExif(const QByteArray &jpeg, const QByteArray &tiff);

// Writes `shown` as a JPEG `dir`/`name` whose pixels are stored turned so that a reader honouring
// the EXIF orientation `tag` (1, 3, 6 or 8) shows `shown` again; tag 0 writes no EXIF at all, and
// any other tag is written as given over pixels stored as shown.
// Qt writes no orientation tag itself, so the tag is spliced in (see withExif).
QString writeTaggedJpeg(const QString &dir, const QString &name, const QImage &shown, int tag);

} // namespace TestUtils

#endif
