// SPDX-License-Identifier: GPL-3.0-or-later
#include "longstrips.h"

#include <QtMath>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// Taller for its width than this many times the display is a strip: a tall page of a comic
// (1.4 to 1.6 times as tall as wide on a display of 1.2) stays one page.
constexpr double stripProportion = 1.5;

// A gutter's pixels lie this close to the row's median; JPEG's ringing and a scan's noise stay
// within it, the line art of a panel does not.
constexpr int gutterTolerance = 24;
// A row with no more than this share of other pixels is a gutter's: a speck of dust or the
// tip of a speech balloon's tail does not end it.
constexpr double gutterSlack = 0.01;

int shortestPage(int pageHeight)
{
    return qMax(1, pageHeight - pageHeight / 5);
}

} // namespace

bool isLongStrip(const QSize &size, Turn turn, const QSize &display)
{
    if (turn != Turn::None || size.isEmpty() || display.isEmpty())
        return false;
    // In floating point: sizes from a header may be near INT_MAX.
    return double(size.height()) * display.width()
        > stripProportion * double(display.height()) * size.width();
}

int stripPageWidth(int stripWidth, const QSize &display, bool enlarge)
{
    if (!enlarge && stripWidth < display.width())
        return qMax(1, stripWidth);
    return display.width();
}

int stripPageHeight(int pageWidth, const QSize &display)
{
    if (pageWidth == display.width())
        return display.height();
    return qMax(1, int(double(pageWidth) * display.height() / display.width()));
}

int stripRows(const QSize &size, int pageWidth)
{
    if (size.isEmpty())
        return 1;
    return qMax(1, qRound(double(size.height()) * pageWidth / size.width()));
}

int stripPageCount(int rows, int pageHeight)
{
    if (rows <= 0 || pageHeight <= 0)
        return 1;
    return int((qint64(rows) + pageHeight - 1) / pageHeight);
}

CutWindow stripCutWindow(int top, int rows, int pageHeight)
{
    CutWindow window;
    // In 64 bits: a page's height past the end of rows near INT_MAX.
    const qint64 first = qint64(top) + 1;
    window.high = int(
        std::clamp<qint64>(qint64(top) + pageHeight, first, qMax<qint64>(first, qint64(rows) - 1)));
    window.low
        = int(std::clamp<qint64>(qint64(top) + shortestPage(pageHeight), first, window.high));
    return window;
}

std::vector<int> rowUnevenness(const QImage &image)
{
    std::vector<int> unevenness;
    if (image.isNull())
        return unevenness;
    // Gray by qGray's weights over white, as the page's pixels are made (pdf/pageencoder).
    // RGB32's alpha is 255: over white, it is itself.
    const bool gray = image.format() == QImage::Format_Grayscale8;
    const bool asItIs = gray || image.format() == QImage::Format_RGB32
        || image.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage source
        = asItIs ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = source.width();
    unevenness.resize(size_t(source.height()));
    std::vector<uchar> levels(static_cast<size_t>(width));
    std::array<int, 256> counts;
    for (int y = 0; y < source.height(); ++y) {
        const uchar *line = source.constScanLine(y);
        if (!gray) {
            const auto *pixels = reinterpret_cast<const QRgb *>(line);
            for (int x = 0; x < width; ++x) {
                const QRgb pixel = pixels[x];
                const int white = 255 - qAlpha(pixel);
                levels[size_t(x)] = uchar(
                    qGray(qRed(pixel) + white, qGreen(pixel) + white, qBlue(pixel) + white));
            }
            line = levels.data();
        }
        counts.fill(0);
        for (int x = 0; x < width; ++x)
            ++counts[line[x]];
        int median = 0;
        for (int seen = 0; median < 255; ++median) {
            seen += counts[median];
            if (2 * seen >= width)
                break;
        }
        int within = 0;
        for (int level = qMax(0, median - gutterTolerance);
             level <= qMin(255, median + gutterTolerance); ++level)
            within += counts[level];
        unevenness[size_t(y)] = width - within;
    }
    return unevenness;
}

bool isGutterRow(int unevenness, int width)
{
    return unevenness <= gutterSlack * width;
}

int stripCut(const std::vector<int> &unevenness, int offset, int width, const CutWindow &window)
{
    // The cut at row c puts rows before c on this page: the rows from low - 1 to high - 1 are
    // the ones a cut in the window can end the page with or start the next one with.
    int bestStart = -1;
    int bestLength = 0;
    int runStart = -1;
    const auto endRun = [&](int end) {
        if (runStart >= 0 && end - runStart >= bestLength) {
            bestStart = runStart;
            bestLength = end - runStart;
        }
        runStart = -1;
    };
    for (int row = window.low - 1; row <= window.high; ++row) {
        const qsizetype index = qsizetype(row) - offset;
        const bool gutter = index >= 0 && index < qsizetype(unevenness.size())
            && isGutterRow(unevenness[size_t(index)], width);
        if (gutter && runStart < 0)
            runStart = row;
        else if (!gutter)
            endRun(row);
    }
    endRun(window.high + 1);
    if (bestStart < 0)
        return window.high;
    // The middle of the band: each page keeps half of the gutter.
    return std::clamp(bestStart + (bestLength + 1) / 2, window.low, window.high);
}

QList<int> stripCuts(const QImage &strip, const QSize &display)
{
    QList<int> cuts;
    if (strip.isNull())
        return cuts;
    const int rows = strip.height();
    const int pageHeight = stripPageHeight(strip.width(), display);
    const std::vector<int> unevenness = rowUnevenness(strip);
    int top = 0;
    while (rows - top > pageHeight) {
        top = stripCut(unevenness, 0, strip.width(), stripCutWindow(top, rows, pageHeight));
        cuts.append(top);
    }
    return cuts;
}
