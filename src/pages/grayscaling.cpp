// SPDX-License-Identifier: GPL-3.0-or-later
#include "grayscaling.h"

#include <QColorSpace>

#include <array>
#include <vector>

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

    // The source rows reduced across, kept while a row of the result may still take them: each
    // row of the result takes rows at or after the first row of the one before it.
    const int width = size.width();
    const int kept = down.widest + 1;
    std::vector<quint32> rows(size_t(kept) * width);
    std::vector<int> rowHeld(kept, -1);
    auto reducedRow = [&](int y) {
        quint32 *row = rows.data() + size_t(y % kept) * width;
        if (rowHeld[y % kept] != y) {
            reduceRow(gray.constScanLine(y), across, row);
            rowHeld[y % kept] = y;
        }
        return static_cast<const quint32 *>(row);
    };
    std::vector<quint32> inner(width);
    const quint32 whole = quint32(down.whole);
    for (int y = 0; y < size.height(); ++y) {
        const int first = down.first[y];
        const int count = down.wholeCount[y];
        const quint32 firstWeight = quint32(down.firstWeight[y]);
        const quint32 lastWeight = quint32(down.lastWeight[y]);
        const quint32 *top = reducedRow(first);
        const quint32 *bottom = reducedRow(first + count + 1);
        std::fill(inner.begin(), inner.end(), 0);
        for (int k = 1; k <= count; ++k) {
            const quint32 *row = reducedRow(first + k);
            for (int x = 0; x < width; ++x)
                inner[x] += row[x];
        }
        uchar *out = result.scanLine(y);
        for (int x = 0; x < width; ++x)
            out[x]
                = uchar((top[x] * firstWeight + inner[x] * whole + bottom[x] * lastWeight) >> 24);
        if (!levels.same)
            for (int x = 0; x < width; ++x)
                out[x] = levels.back[out[x]];
    }
    return result;
}
