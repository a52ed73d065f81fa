// SPDX-License-Identifier: GPL-3.0-or-later
#include "strippages.h"

#include "pages/longstrips.h"
#include "pictures/imageloading.h"

#include <cstring>
#include <deque>
#include <vector>

namespace {

// The rows of one picture of the run at the pages' width.
struct Slice
{
    int top = 0;
    QImage rows;
    qsizetype picture = 0;
};

// The picture at `source` as `width` x `rows` pixels, in gray, RGB32 or (with transparency)
// premultiplied ARGB32, so that rows of pictures in the same format are copied as they are. White
// when it cannot be read.
QImage sliceOf(const PageSource &source, int width, int rows, StripPicture &read)
{
    QSize fullSize;
    bool cutShort = false;
    QImage scaled;
    {
        // Held until the picture is scaled: only its rows at the pages' width stay.
        PixelBudget::Claim decoding;
        const QImage image
            = loadPageImage(source.path, QSize(width, rows), &fullSize, &decoding, &cutShort);
        if (!image.isNull())
            scaled = image.scaled(width, rows, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (scaled.isNull()) {
        QImage white(width, rows, QImage::Format_Grayscale8);
        if (!white.isNull())
            white.fill(255);
        return white;
    }
    read.readable = true;
    read.cutShort = cutShort;
    if (scaled.format() == QImage::Format_Grayscale8)
        return scaled;
    return scaled.convertToFormat(
        scaled.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

// Rows `from` to before `to` of the slices, which hold them, as one image: in their format when
// they share one, else in the one that holds them all.
QImage rowsOf(const std::deque<Slice> &slices, int from, int to)
{
    QImage::Format format = QImage::Format_Invalid;
    bool alpha = false;
    bool mixed = false;
    for (const Slice &slice : slices) {
        if (slice.top >= to || slice.top + slice.rows.height() <= from)
            continue;
        mixed = mixed || (format != QImage::Format_Invalid && slice.rows.format() != format);
        format = slice.rows.format();
        alpha = alpha || slice.rows.hasAlphaChannel();
    }
    if (mixed)
        format = alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    QImage page(slices.front().rows.width(), to - from, format);
    if (page.isNull())
        return page;
    const size_t lineBytes = size_t(page.bytesPerLine());
    for (const Slice &slice : slices) {
        const int start = qMax(from, slice.top);
        const int end = qMin(to, slice.top + slice.rows.height());
        if (start >= end)
            continue;
        const QImage part = slice.rows.format() == format
            ? slice.rows
            : slice.rows.copy(0, start - slice.top, slice.rows.width(), end - start)
                  .convertToFormat(format);
        const int first = slice.rows.format() == format ? start - slice.top : 0;
        for (int row = start; row < end; ++row)
            std::memcpy(
                page.scanLine(row - from), part.constScanLine(first + row - start), lineBytes);
    }
    return page;
}

QSize listedSize(const PageSource &source)
{
    return source.size.isValid() ? source.size : imageSize(source.path);
}

qsizetype pictureAt(const std::deque<Slice> &slices, int row)
{
    for (const Slice &slice : slices) {
        if (row < slice.top + slice.rows.height())
            return slice.picture;
    }
    return slices.back().picture;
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

    std::deque<Slice> slices;
    std::vector<int> unevenness;
    unevenness.reserve(size_t(rows));
    int known = 0;
    int top = 0;
    const auto cutPage = [&](int end) {
        StripPage made;
        made.firstPicture = pictureAt(slices, top);
        made.lastPicture = pictureAt(slices, end - 1);
        made.page.image = rowsOf(slices, top, end);
        made.page.readable = !made.page.image.isNull();
        made.page.position = pagePlacement(display, made.page.image.size());
        top = end;
        // The rows above the next page are done with.
        while (!slices.empty() && slices.front().top + slices.front().rows.height() <= top)
            slices.pop_front();
        return take(made);
    };

    for (qsizetype index = 0; index < run.count; ++index) {
        QImage slice = sliceOf(
            sources.at(run.first + index), width, heights[size_t(index)], pictures[index]);
        if (slice.isNull())
            throw std::bad_alloc();
        const std::vector<int> measured = rowUnevenness(slice);
        unevenness.insert(unevenness.end(), measured.begin(), measured.end());
        slices.push_back({ known, std::move(slice), index });
        known += heights[size_t(index)];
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
