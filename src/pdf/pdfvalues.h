// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PDFVALUES_H
#define PDFVALUES_H

#include <QByteArray>

class QDateTime;
class QString;

// The values of a PDF as its bytes: numbers, the page's lengths, text strings and dates.

// A number as PDF writes it: fixed point with at most `decimals` decimals, no exponent,
// trailing zeros dropped.
QByteArray pdfNumber(double value, int decimals = 4);
// The length in points of `pixels` display pixels at `dpi`, written so that a reader who
// multiplies it back by dpi / 72 gets exactly `pixels`, however it reads decimals; then
// readers that round the page's size up, down or to the nearest pixel agree on it. Where no
// decimal comes back exact every way, one that comes back a hair over `pixels`: a reader that
// rounds up shows one more row or column of paper, none loses one of the picture.
QByteArray pdfPageLength(int pixels, double dpi);
// A text string: plain printable ASCII as a literal, the same in PDFDocEncoding; anything
// else in UTF-16BE, as PDF readers take any script.
QByteArray pdfTextString(const QString &text);
// D:YYYYMMDDHHmmSS+HH'mm'
QByteArray pdfDate(const QDateTime &when);

#endif
