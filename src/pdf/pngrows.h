// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PNGROWS_H
#define PNGROWS_H

#include <QByteArray>

#include <cstdlib>

// The rows of a page through PNG predictors, for a Flate stream with /Predictor 15.

// Rows of `rowBytes` bytes, each preceded by the PNG filter type whose bytes cost the fewest bits
// by the byte values the rows before it produced. Measured on photos and scans, this gives
// streams about 1 % smaller than the usual heuristic (least sum of the bytes taken as signed),
// which prices a difference by its size and not by how often the page has it. `step` is the
// distance in bytes to the pixel on the left (1 below 8 bits per pixel).
QByteArray pngFiltered(const uchar *rows, qsizetype stride, int height, int rowBytes, int step);

// The Paeth predictor of PNG: of the left, upper and upper-left bytes, the one nearest to
// left + up - upLeft. Coding and decoding must agree on it to the byte.
inline uchar paethPredictor(int left, int up, int upLeft)
{
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft)
        return uchar(left);
    return uchar(toUp <= toUpLeft ? up : upLeft);
}

#endif
