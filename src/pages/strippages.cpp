// SPDX-License-Identifier: GPL-3.0-or-later
#include "strippages.h"

#include "pages/longstrips.h"
#include "pages/pagetreatments.h"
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

// The picture at `source` as `width` x `rows` pixels: gray (transparent parts over white) unless
// colours are kept. White when it cannot be read.
QImage sliceOf(const PageSource &source, int width, int rows, const PageTreatments &treatments,
    StripPicture &read)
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
    const QImage::Format format
        = treatments.colour ? QImage::Format_ARGB32 : QImage::Format_Grayscale8;
    if (scaled.isNull()) {
        QImage white(width, rows, format);
        if (!white.isNull())
            white.fill(Qt::white);
        return white;
    }
    read.readable = true;
    read.cutShort = cutShort;
    return treatments.colour ? scaled.convertToFormat(format) : grayForMeasuring(scaled);
}

// Rows `from` to before `to` of the slices, which hold them, as one image.
QImage rowsOf(const std::deque<Slice> &slices, int from, int to)
{
    const Slice &first = slices.front();
    QImage page(first.rows.width(), to - from, first.rows.format());
    if (page.isNull())
        return page;
    const qsizetype lineBytes = qsizetype(page.bytesPerLine());
    for (const Slice &slice : slices) {
        const int start = qMax(from, slice.top);
        const int end = qMin(to, slice.top + slice.rows.height());
        for (int row = start; row < end; ++row)
            std::memcpy(page.scanLine(row - from), slice.rows.constScanLine(row - slice.top),
                size_t(qMin<qsizetype>(lineBytes, slice.rows.bytesPerLine())));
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
        QImage slice = sliceOf(sources.at(run.first + index), width, heights[size_t(index)],
            treatments, pictures[index]);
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
