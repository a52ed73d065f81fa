// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LONGSTRIPS_H
#define LONGSTRIPS_H

#include "pages/rotation.h"

#include <QImage>
#include <QList>
#include <QSize>

#include <vector>

// Long strips (webtoons, manhwa): a picture much taller than the display is cut into pages of the
// display's proportions at the display's width, each cut in a gutter between panels where there
// is one. Everything here works in rows of the strip at the pages' width.
//
// Each cut lies in the last fifth of its page: every page but the last is P - P / 5 to P rows
// tall, P at the display's proportions. Where the cuts fall depends on the pictures, and so does
// the number of pages: stripPageCount() gives the least, that of a strip without gutters (cut at
// page height); cuts in gutters may add to it.

// A picture of `size` (upright) is a long strip on a display of `display` when it is more than
// 1.5 times as tall for its width as the display is, and not turned: a turned row is read
// sideways, as the user asked.
bool isLongStrip(const QSize &size, Turn turn, const QSize &display);

// The width of a strip's pages: the display's, or the strip's own when it is narrower and small
// pictures are not enlarged.
int stripPageWidth(int stripWidth, const QSize &display, bool enlarge);

// The rows of a page at `pageWidth`: the display's height at the display's width, else the
// display's proportions.
int stripPageHeight(int pageWidth, const QSize &display);

// The rows a picture of `size` has at `pageWidth`, at least one.
int stripRows(const QSize &size, int pageWidth);

// The pages a strip of `rows` rows makes with pages of `pageHeight` rows when it is cut at page
// height: the least it can make, and what it makes without gutters.
int stripPageCount(int rows, int pageHeight);

// Where the cut at the bottom of the page starting at row `top` may fall, on a strip of `rows`
// rows that is too tall for the rest to be one page: a row from `low` to `high`, the first row of
// the next page.
struct CutWindow
{
    int low = 0;
    int high = 0;
};
CutWindow stripCutWindow(int top, int rows, int pageHeight);

// How uneven each row of `image` is: the pixels more than a few gray levels from the row's
// median, transparent parts as white. A gutter's rows have (almost) none, whatever their colour.
std::vector<int> rowUnevenness(const QImage &image);

// True when a row with `unevenness` at `width` pixels belongs to a gutter.
bool isGutterRow(int unevenness, int width);

// The cut within `window`: the middle of the tallest band of gutter rows there (the later one
// of bands as tall), so that the page keeps as much as it can; `window.high`, the page's full
// height, when no row there belongs to a gutter. `unevenness` holds
// the strip's rows from row `offset` on and reaches past `window.high`.
int stripCut(const std::vector<int> &unevenness, int offset, int width, const CutWindow &window);

// The first rows of pages 2 to N of a strip held whole (at its pages' width), for a display of
// `display`; what a run of pictures joined into one strip is cut into, for tests and benchmarks.
QList<int> stripCuts(const QImage &strip, const QSize &display);

#endif
