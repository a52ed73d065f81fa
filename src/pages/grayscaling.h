// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef GRAYSCALING_H
#define GRAYSCALING_H

#include <QImage>
#include <QSize>

// `gray` (Format_Grayscale8) smoothly reduced to `size`: the pixels, colour space, resolution and
// text that Qt's own smooth scale gives when it scales the picture through 32 bits (converted to
// RGB32, QImage::scaled() with Qt::SmoothTransformation, converted back), as Qt 6 does for a
// picture of a megapixel or more and for a reduction to less than half. Here the one gray channel
// is scaled by itself, in a fraction of the time and without the 32-bit copies. A size that is not
// smaller both ways, or another format, is scaled through 32 bits by Qt. Thread-safe.
QImage smoothScaledGray(const QImage &gray, const QSize &size);

#endif // GRAYSCALING_H
