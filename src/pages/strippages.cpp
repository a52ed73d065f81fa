// SPDX-License-Identifier: GPL-3.0-or-later
#include "strippages.h"

#include "pages/longstrips.h"
#include "pages/pagerenderer.h"
#include "pictures/imageloading.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

QSize listedSize(const PageSource &source)
{
    return source.size.isValid() ? source.size : imageSize(source.path);
}

// One picture of the run as decoded, and the rows of the strip (at the pages' width) it gives.
// Null pixels: it could not be read, and its rows are white.
struct Slice
{
    QImage pixels;
    PixelBudget::Claim decoding;
    int top = 0;
    int rows = 0;
    qsizetype picture = -1;
};

// The slice's rows `from` to before `to` (of the strip) at `width`: its decoded rows that cover
// them, scaled at once, so that a page has no seam but where two pictures meet.
QImage scaledRows(const Slice &slice, int width, int from, int to)
{
    const int count = to - from;
    if (slice.pixels.isNull()) {
        QImage white(width, count, QImage::Format_Grayscale8);
        if (!white.isNull())
            white.fill(255);
        return white;
    }
    // Decoded rows per row of the strip, and the decoded rows that hold these.
    const double ratio = double(slice.pixels.height()) / slice.rows;
    const int first
        = qBound(0, int(std::floor((from - slice.top) * ratio)), slice.pixels.height() - 1);
    const int end
        = qBound(first + 1, int(std::ceil((to - slice.top) * ratio)), slice.pixels.height());
    const int scaledHeight = qMax(count, qRound((end - first) / ratio));
    const QImage scaled = smoothlyScaled(
        slice.pixels.copy(0, first, slice.pixels.width(), end - first), QSize(width, scaledHeight));
    const int offset = qBound(0, qRound((from - slice.top) - first / ratio), scaledHeight - count);
    return scaled.copy(0, offset, width, count);
}

// Parts of a page, top to bottom, as one image: in their format when they share one, else in
// RGB32 or (with transparency) premultiplied ARGB32.
QImage stacked(const QList<QImage> &parts)
{
    if (parts.size() == 1)
        return parts.constFirst();
    QImage::Format format = parts.constFirst().format();
    bool alpha = false;
    int height = 0;
    for (const QImage &part : parts) {
        if (part.format() != format)
            format = QImage::Format_Invalid;
        alpha = alpha || part.hasAlphaChannel();
        height += part.height();
    }
    if (format == QImage::Format_Invalid)
        format = alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    QImage page(parts.constFirst().width(), height, format);
    if (page.isNull())
        return page;
    int row = 0;
    for (const QImage &given : parts) {
        const QImage part = given.format() == format ? given : given.convertToFormat(format);
        for (int y = 0; y < part.height(); ++y)
            std::memcpy(page.scanLine(row + y), part.constScanLine(y), size_t(page.bytesPerLine()));
        row += part.height();
    }
    return page;
}

} // namespace

QList<StripPicture> prepareStripPages(const QList<PageSource> &sources, const PageRun &run,
    const QSize &display, const PageTreatments &treatments,
    const std::function<bool(const StripPage &)> &take)
{
    QList<StripPicture> pictures(run.count);
    if (run.count <= 0)
        return pictures;
    const QSize firstSize = listedSize(sources.at(run.first));
    const int width = stripPageWidth(firstSize.width(), display, treatments.enlarge);
    const int pageHeight = stripPageHeight(width, display);
    std::vector<int> heights;
    int rows = 0;
    for (qsizetype index = 0; index < run.count; ++index) {
        heights.push_back(stripRows(listedSize(sources.at(run.first + index)), width));
        rows += heights.back();
    }

    // How uneven each row of the strip is, as many pixels at the pages' width.
    std::vector<int> unevenness;
    unevenness.reserve(size_t(rows));
    // The picture being cut, and the rows of earlier ones not on a page yet, already scaled:
    // a picture is let go before the next is decoded, so that a worker holds one decode at once.
    Slice slice;
    QList<QImage> carried;
    qsizetype carriedFrom = -1;
    int top = 0;
    const auto cutPage = [&](int end) {
        StripPage made;
        QList<QImage> parts;
        int from = top;
        made.firstPicture = carriedFrom >= 0 ? carriedFrom : slice.picture;
        for (const QImage &part : std::as_const(carried)) {
            const int rowsTaken = qMin(part.height(), end - from);
            parts.append(rowsTaken == part.height() ? part : part.copy(0, 0, width, rowsTaken));
            from += rowsTaken;
        }
        made.lastPicture = carriedFrom >= 0 && from >= end ? carriedFrom : slice.picture;
        if (from < end)
            parts.append(scaledRows(slice, width, from, end));
        // What is left of the carried rows waits for the next page.
        QList<QImage> left;
        int row = top;
        for (const QImage &part : std::as_const(carried)) {
            if (row + part.height() > end)
                left.append(
                    part.copy(0, qMax(0, end - row), width, row + part.height() - qMax(row, end)));
            row += part.height();
        }
        carried = left;
        if (carried.isEmpty())
            carriedFrom = -1;
        made.page.image = stacked(parts);
        if (made.page.image.isNull())
            throw std::bad_alloc();
        made.page.readable = true;
        made.page.position = pagePlacement(display, made.page.image.size());
        top = end;
        return take(made);
    };

    for (qsizetype index = 0; index < run.count; ++index) {
        if (slice.picture >= 0 && top < slice.top + slice.rows) {
            // The previous picture's last rows go on the next page with this one's first.
            carried.append(scaledRows(slice, width, qMax(top, slice.top), slice.top + slice.rows));
            if (carried.constLast().isNull())
                throw std::bad_alloc();
            if (carriedFrom < 0)
                carriedFrom = slice.picture;
        }
        const int sliceTop = slice.picture >= 0 ? slice.top + slice.rows : 0;
        slice = Slice();
        slice.top = sliceTop;
        slice.rows = heights[size_t(index)];
        slice.picture = index;
        bool cutShort = false;
        QSize fullSize;
        slice.pixels = loadPageImage(sources.at(run.first + index).path, QSize(width, slice.rows),
            &fullSize, &slice.decoding, &cutShort);
        pictures[index].readable = !slice.pixels.isNull();
        pictures[index].cutShort = cutShort;

        // Measured on the decoded rows: each row of the strip takes the most uneven of those it
        // is made from.
        const std::vector<int> measured = rowUnevenness(slice.pixels);
        const double ratio
            = slice.pixels.isNull() ? 1.0 : double(slice.pixels.height()) / slice.rows;
        const double toPageWidth
            = slice.pixels.isNull() ? 1.0 : double(width) / slice.pixels.width();
        for (int row = 0; row < slice.rows; ++row) {
            int most = 0;
            if (!measured.empty()) {
                const int first = qBound(0, int(row * ratio), int(measured.size()) - 1);
                const int end = qBound(first + 1, int((row + 1) * ratio), int(measured.size()));
                for (int decoded = first; decoded < end; ++decoded)
                    most = qMax(most, measured[size_t(decoded)]);
            }
            unevenness.push_back(int(std::ceil(most * toPageWidth)));
        }

        const int known = slice.top + slice.rows;
        const bool last = index + 1 == run.count;
        while (rows - top > pageHeight) {
            const CutWindow window = stripCutWindow(top, rows, pageHeight);
            // The cut is chosen once every row it may fall on is read.
            if (!last && window.high >= known)
                break;
            if (!cutPage(stripCut(unevenness, 0, width, window)))
                return pictures;
        }
    }
    cutPage(rows);
    return pictures;
}
