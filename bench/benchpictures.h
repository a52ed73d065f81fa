// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef BENCHPICTURES_H
#define BENCHPICTURES_H

#include <QImage>
#include <QSize>
#include <QStringList>

#include <functional>

// Pictures for the benchmarks that cost what real ones cost to read and write.

// A photo's mix of smooth areas and detail, so that JPEG has real work to do.
QImage photoLike(const QSize &size, quint32 seed);

// A scanned page of a comic or of notes: black strokes and lettering on paper that is not quite
// white, with the scanner's noise.
QImage lineArt(const QSize &size, quint32 seed);

// Writes `count` pictures of `size` into `folder`: up to 20 distinct ones drawn by `draw` (kept in
// a hidden subfolder), copied under new names (the content of each copy is read afresh, as
// different files would be). Mostly JPEG, one in ten PNG. Returns their paths in name order.
QStringList makePictures(const QString &folder, int count, const QSize &size,
    const std::function<QImage(const QSize &, quint32)> &draw = photoLike);

#endif
