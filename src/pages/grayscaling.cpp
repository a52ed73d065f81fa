// SPDX-License-Identifier: GPL-3.0-or-later
#include "grayscaling.h"

#include <QColorSpace>

#include <array>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The arithmetic follows Qt's smooth scale (qSmoothScaleImage in qtbase's qimagescale.cpp, Qt 6,
// when it reduces both ways) step for step, on one channel: Qt computes each of R, G and B alike,
// so where they are equal each gives this channel's value, and the pixels are the same. Only the
// order of the sums differs, and integer sums do not depend on it.

namespace {

// Along one side, for each pixel of the result, the source pixels it averages: the first, at
// `firstWeight`; `wholeCount` pixels after it at `whole` each; the one after those at
// `lastWeight`. Weights are 16384ths of a pixel of the result and add up to 16384.
struct Spans
{
    std::vector<int> first;
    std::vector<int> firstWeight;
    std::vector<int> wholeCount;
    std::vector<int> lastWeight;
    int whole = 0;
    int widest = 0; // the most source pixels one pixel of the result takes
};

// The spans of a side of `from` pixels reduced to `to`, as Qt's qimageCalcXPoints() and
// qimageCalcApoints() work them out; false where Qt's would reach past the side or overflow, so
// that the side is left to Qt (neither happens for any side of up to 40000 pixels).
bool spansOf(int from, int to, Spans &spans)
{
    if (to <= 0 || to >= from || to >= (1 << 17))
        return false;
    const qint64 step = (qint64(from) << 16) / to;
    spans.whole = ((to << 14) + from - 1) / from;
    spans.first.resize(to);
    spans.firstWeight.resize(to);
    spans.wholeCount.resize(to);
    spans.lastWeight.resize(to);
    qint64 position = 0;
    for (int i = 0; i < to; ++i, position += step) {
        const int first = int(position >> 16);
        const int firstWeight = int(((0x10000 - (position & 0xffff)) * spans.whole) >> 16);
        const int rest = (1 << 14) - firstWeight;
        const int count = rest > spans.whole ? (rest - 1) / spans.whole : 0;
        if (first + count + 1 >= from)
            return false;
        spans.first[i] = first;
        spans.firstWeight[i] = firstWeight;
        spans.wholeCount[i] = count;
        spans.lastWeight[i] = rest - count * spans.whole;
        spans.widest = qMax(spans.widest, count + 2);
    }
    return true;
}

// Qt's way, for what is not done here.
QImage through32Bits(const QImage &image, const QSize &size)
{
    return image.convertToFormat(QImage::Format_RGB32)
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(image.format());
}

// What the conversions through 32 bits do to each gray level in a colour space: up to RGB32 a
// level must become R = G = B = level for the channel here to be the one Qt scales (`kept`);
// back to gray, Qt's conversion goes through the colour space's luminance, and `back` is the
// level it gives for each R = G = B.
struct GrayLevels
{
    bool kept = false;
    bool same = false; // `back` gives every level itself
    std::array<uchar, 256> back {};
};

GrayLevels levelsIn(const QColorSpace &space)
{
    QImage levels(256, 1, QImage::Format_Grayscale8);
    for (int level = 0; level < 256; ++level)
        levels.scanLine(0)[level] = uchar(level);
    levels.setColorSpace(space);
    const QImage up = levels.convertToFormat(QImage::Format_RGB32);
    GrayLevels result;
    result.kept = !up.isNull();
    for (int level = 0; level < 256 && result.kept; ++level)
        result.kept = reinterpret_cast<const QRgb *>(up.constScanLine(0))[level]
            == qRgb(level, level, level);
    if (!result.kept)
        return result;
    const QImage back = up.convertToFormat(QImage::Format_Grayscale8);
    result.same = true;
    for (int level = 0; level < 256; ++level) {
        result.back[level] = back.constScanLine(0)[level];
        result.same = result.same && result.back[level] == level;
    }
    return result;
}

// One source row reduced across: for each pixel of the result, Qt's weighted sum of the row's
// pixels it takes, shifted down by 4 bits as Qt shifts it before weighing the rows.
void reduceRow(const uchar *row, const Spans &across, quint32 *out)
{
    const int width = int(across.first.size());
    const quint32 whole = quint32(across.whole);
    for (int x = 0; x < width; ++x) {
        const uchar *pixel = row + across.first[x];
        const int count = across.wholeCount[x];
        quint32 inner = 0;
        for (int k = 1; k <= count; ++k)
            inner += pixel[k];
        out[x] = (pixel[0] * quint32(across.firstWeight[x]) + inner * whole
                     + pixel[count + 1] * quint32(across.lastWeight[x]))
            >> 4;
    }
}

#if defined(__SSE2__)
// Rows a band of source rows is reduced across at once, one in each byte of a vector.
constexpr int bandRows = 16;

// The 16 x 16 bytes of `block` (16 rows) turned so that each vector holds a column.
void transposeBlock(__m128i block[16])
{
    __m128i pairs[16]; // rows 2i and 2i + 1; columns 8h to 8h + 7, as 16-bit elements
    for (int i = 0; i < 8; ++i) {
        pairs[2 * i] = _mm_unpacklo_epi8(block[2 * i], block[2 * i + 1]);
        pairs[2 * i + 1] = _mm_unpackhi_epi8(block[2 * i], block[2 * i + 1]);
    }
    __m128i quads[16]; // [4j + q]: rows 4j to 4j + 3, columns 4q to 4q + 3
    for (int j = 0; j < 4; ++j) {
        for (int h = 0; h < 2; ++h) {
            quads[4 * j + 2 * h] = _mm_unpacklo_epi16(pairs[4 * j + h], pairs[4 * j + 2 + h]);
            quads[4 * j + 2 * h + 1] = _mm_unpackhi_epi16(pairs[4 * j + h], pairs[4 * j + 2 + h]);
        }
    }
    __m128i eights[16]; // [8g + 2q + s]: rows 8g to 8g + 7, columns 4q + 2s and 4q + 2s + 1
    for (int g = 0; g < 2; ++g) {
        for (int q = 0; q < 4; ++q) {
            eights[8 * g + 2 * q] = _mm_unpacklo_epi32(quads[8 * g + q], quads[8 * g + 4 + q]);
            eights[8 * g + 2 * q + 1] = _mm_unpackhi_epi32(quads[8 * g + q], quads[8 * g + 4 + q]);
        }
    }
    for (int k = 0; k < 8; ++k) {
        block[2 * k] = _mm_unpacklo_epi64(eights[k], eights[8 + k]);
        block[2 * k + 1] = _mm_unpackhi_epi64(eights[k], eights[8 + k]);
    }
}

// Column x of the 16 rows as one vector each, for x below `width`.
void bandColumns(const uchar *const rows[bandRows], int width, __m128i *columns)
{
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        __m128i block[16];
        for (int i = 0; i < 16; ++i)
            block[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[i] + x));
        transposeBlock(block);
        for (int i = 0; i < 16; ++i)
            _mm_store_si128(columns + x + i, block[i]);
    }
    for (; x < width; ++x) {
        alignas(16) uchar column[bandRows];
        for (int i = 0; i < bandRows; ++i)
            column[i] = rows[i][x];
        columns[x] = _mm_load_si128(reinterpret_cast<const __m128i *>(column));
    }
}

// reduceRow() for 16 rows at once, the rows' pixels of column x in `columns[x]`: the same sums,
// each of 16-bit products added in pairs (no pixel times weight, nor the sum of up to 128
// pixels, needs more). `out[i]` is row i's result.
void reduceBand(const __m128i *columns, const Spans &across, quint32 *const out[bandRows])
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i whole = _mm_set1_epi32(across.whole);
    const int width = int(across.first.size());
    for (int x = 0; x < width; ++x) {
        const __m128i *column = columns + across.first[x];
        const int count = across.wholeCount[x];
        const __m128i first = column[0];
        const __m128i last = column[count + 1];
        const __m128i weights
            = _mm_set1_epi32(across.firstWeight[x] | (across.lastWeight[x] << 16));
        const __m128i firstLow = _mm_unpacklo_epi8(first, zero);
        const __m128i firstHigh = _mm_unpackhi_epi8(first, zero);
        const __m128i lastLow = _mm_unpacklo_epi8(last, zero);
        const __m128i lastHigh = _mm_unpackhi_epi8(last, zero);
        __m128i sums[4] = { _mm_madd_epi16(_mm_unpacklo_epi16(firstLow, lastLow), weights),
            _mm_madd_epi16(_mm_unpackhi_epi16(firstLow, lastLow), weights),
            _mm_madd_epi16(_mm_unpacklo_epi16(firstHigh, lastHigh), weights),
            _mm_madd_epi16(_mm_unpackhi_epi16(firstHigh, lastHigh), weights) };
        if (count > 0) {
            __m128i innerLow = zero;
            __m128i innerHigh = zero;
            for (int k = 1; k <= count; ++k) {
                innerLow = _mm_add_epi16(innerLow, _mm_unpacklo_epi8(column[k], zero));
                innerHigh = _mm_add_epi16(innerHigh, _mm_unpackhi_epi8(column[k], zero));
            }
            sums[0]
                = _mm_add_epi32(sums[0], _mm_madd_epi16(_mm_unpacklo_epi16(innerLow, zero), whole));
            sums[1]
                = _mm_add_epi32(sums[1], _mm_madd_epi16(_mm_unpackhi_epi16(innerLow, zero), whole));
            sums[2] = _mm_add_epi32(
                sums[2], _mm_madd_epi16(_mm_unpacklo_epi16(innerHigh, zero), whole));
            sums[3] = _mm_add_epi32(
                sums[3], _mm_madd_epi16(_mm_unpackhi_epi16(innerHigh, zero), whole));
        }
        alignas(16) quint32 lanes[bandRows];
        for (int i = 0; i < 4; ++i)
            _mm_store_si128(reinterpret_cast<__m128i *>(lanes) + i, _mm_srli_epi32(sums[i], 4));
        for (int i = 0; i < bandRows; ++i)
            out[i][x] = lanes[i];
    }
}
#endif

// `row` added to `sums`.
void addRow(const quint32 *row, int width, quint32 *sums)
{
    for (int x = 0; x < width; ++x)
        sums[x] += row[x];
}

#if defined(__SSE2__)
// The low 32 bits of each lane of `values` times `weight`.
inline __m128i timesWeight(__m128i values, __m128i weight)
{
    const __m128i even = _mm_mul_epu32(values, weight);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(values, 32), weight);
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
        _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}
#endif

// A row of the result from the rows it takes, reduced across: Qt's weighted sum of the first,
// the ones between (summed in `inner`, none when it is null) and the last, shifted down to the
// 8 bits of a gray level. No sum needs more than 32 bits.
void combineRows(const quint32 *top, quint32 topWeight, const quint32 *inner, quint32 innerWeight,
    const quint32 *bottom, quint32 bottomWeight, int width, uchar *out)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i topWeights = _mm_set1_epi32(int(topWeight));
    const __m128i innerWeights = _mm_set1_epi32(int(innerWeight));
    const __m128i bottomWeights = _mm_set1_epi32(int(bottomWeight));
    auto sum = [&](int at) {
        auto load = [at](const quint32 *row) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + at));
        };
        __m128i total = _mm_add_epi32(
            timesWeight(load(top), topWeights), timesWeight(load(bottom), bottomWeights));
        if (inner)
            total = _mm_add_epi32(total, timesWeight(load(inner), innerWeights));
        return _mm_srli_epi32(total, 24);
    };
    for (; x + 8 <= width; x += 8) {
        const __m128i levels = _mm_packs_epi32(sum(x), sum(x + 4));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + x), _mm_packus_epi16(levels, levels));
    }
#endif
    for (; x < width; ++x)
        out[x] = uchar(
            (top[x] * topWeight + (inner ? inner[x] * innerWeight : 0) + bottom[x] * bottomWeight)
            >> 24);
}

} // namespace

QImage smoothScaledGray(const QImage &gray, const QSize &size)
{
    if (gray.format() != QImage::Format_Grayscale8 || size.width() >= gray.width()
        || size.height() >= gray.height() || size.isEmpty())
        return through32Bits(gray, size);
    Spans across;
    Spans down;
    if (!spansOf(gray.width(), size.width(), across)
        || !spansOf(gray.height(), size.height(), down))
        return through32Bits(gray, size);
    // Most pictures carry no colour space; their levels are worked out once.
    static const GrayLevels plain = levelsIn(QColorSpace());
    const GrayLevels levels = gray.colorSpace().isValid() ? levelsIn(gray.colorSpace()) : plain;
    if (!levels.kept)
        return through32Bits(gray, size);

    QImage result(size, QImage::Format_Grayscale8);
    if (result.isNull())
        return result;
    result.setDotsPerMeterX(gray.dotsPerMeterX());
    result.setDotsPerMeterY(gray.dotsPerMeterY());
    result.setDevicePixelRatio(gray.devicePixelRatio());
    const QStringList keys = gray.textKeys();
    for (const QString &key : keys)
        result.setText(key, gray.text(key));
    result.setColorSpace(gray.colorSpace());

    // The source rows reduced across, in order, kept while a row of the result may still take
    // them: each row of the result takes rows at or after the first row of the one before it,
    // and a band of rows is reduced at once.
    const int width = size.width();
#if defined(__SSE2__)
    // Sums of up to 128 pixels fit the 16-bit lanes.
    const int band = across.widest <= 130 ? bandRows : 1;
    struct Column
    {
        __m128i bytes;
    };
    const std::unique_ptr<Column[]> band16(band > 1 ? new Column[gray.width()] : nullptr);
    __m128i *columns = reinterpret_cast<__m128i *>(band16.get());
#else
    const int band = 1;
#endif
    const int kept = down.widest + band;
    std::vector<quint32> rows(size_t(kept) * width);
    std::vector<quint32> unused(band > 1 ? width : 0);
    auto rowAt = [&](int y) { return rows.data() + size_t(y % kept) * width; };
    int reduced = 0; // the rows above this one are reduced across
    auto reducedRow = [&](int y) {
        for (; reduced <= y; reduced += band) {
#if defined(__SSE2__)
            if (band > 1) {
                const uchar *in[bandRows];
                quint32 *out[bandRows];
                for (int i = 0; i < bandRows; ++i) {
                    // Rows past the last repeat it; their sums go nowhere.
                    const int row = qMin(reduced + i, gray.height() - 1);
                    in[i] = gray.constScanLine(row);
                    out[i] = reduced + i < gray.height() ? rowAt(reduced + i) : unused.data();
                }
                bandColumns(in, gray.width(), columns);
                reduceBand(columns, across, out);
                continue;
            }
#endif
            reduceRow(gray.constScanLine(reduced), across, rowAt(reduced));
        }
        return static_cast<const quint32 *>(rowAt(y));
    };
    std::vector<quint32> inner(width);
    const quint32 whole = quint32(down.whole);
    for (int y = 0; y < size.height(); ++y) {
        const int first = down.first[y];
        const int count = down.wholeCount[y];
        const quint32 firstWeight = quint32(down.firstWeight[y]);
        const quint32 lastWeight = quint32(down.lastWeight[y]);
        const quint32 *bottom = reducedRow(first + count + 1);
        const quint32 *top = reducedRow(first);
        if (count > 0) {
            std::fill(inner.begin(), inner.end(), 0);
            for (int k = 1; k <= count; ++k)
                addRow(reducedRow(first + k), width, inner.data());
        }
        uchar *out = result.scanLine(y);
        combineRows(top, firstWeight, count > 0 ? inner.data() : nullptr, whole, bottom, lastWeight,
            width, out);
        if (!levels.same)
            for (int x = 0; x < width; ++x)
                out[x] = levels.back[out[x]];
    }
    return result;
}
