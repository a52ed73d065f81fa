// SPDX-License-Identifier: GPL-3.0-or-later
#include "pageencoder.h"

#include "pictures/jpegcodec.h"

#include <QPainter>

#include <libdeflate.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Rows through PNG predictors are mostly small differences, noise for the most part, with runs
// where the picture is flat. Searching far back for repeated strings, as zlib's default strategy
// does, finds little in them and costs up to 25 times the time; run-length matches alone (Z_RLE)
// take a fraction of it and, measured on photos and scans, give smaller streams than any level
// of the default or filtered strategies. Huffman codes alone are smaller still on grainy pictures
// (by 0.7 %) but spend a bit on every pixel of a flat one, where runs cost next to nothing. With
// Z_RLE the level changes nothing; the largest memory level gives the longest blocks, which
// suits differences that keep one distribution over the page.
constexpr int flateLevel = 6;
constexpr int flateMemoryLevel = 9;

QByteArray deflated(const QByteArray &bytes)
{
    z_stream stream {};
    if (deflateInit2(&stream, flateLevel, Z_DEFLATED, 15, flateMemoryLevel, Z_RLE) != Z_OK)
        return QByteArray();
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return status == Z_STREAM_END ? out : QByteArray();
}

// The pixels as they are, for clean drawings whose repeated strings long matches find. At the
// same work, libdeflate's level 7 searches them better than zlib's default strategy and takes,
// measured on pages of photographs and artwork, 0.8 of its time for streams 1.5 % smaller (its
// level 6 takes half the time but is larger). On filtered rows, which only runs suit, it is
// larger than Z_RLE at every level as fast, so those stay with zlib.
constexpr int plainLevel = 7;

QByteArray plainDeflated(const QByteArray &bytes)
{
    libdeflate_compressor *compressor = libdeflate_alloc_compressor(plainLevel);
    if (!compressor)
        return QByteArray();
    QByteArray out(qsizetype(libdeflate_zlib_compress_bound(compressor, size_t(bytes.size()))),
        Qt::Uninitialized);
    const size_t written = libdeflate_zlib_compress(
        compressor, bytes.constData(), size_t(bytes.size()), out.data(), size_t(out.size()));
    libdeflate_free_compressor(compressor);
    out.resize(qsizetype(written));
    return out;
}

inline uchar paeth(int left, int up, int upLeft)
{
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft)
        return uchar(left);
    return uchar(toUp <= toUpLeft ? up : upLeft);
}

// What coding each byte value costs, in bits, estimated from how often the rows so far produced
// it: the Huffman code that deflate builds for a block gives frequent values short codes.
class ByteCosts
{
public:
    ByteCosts()
    {
        // Before any row: small differences, as predicted pictures give, are the likely ones.
        for (int value = 0; value < 256; ++value) {
            const int difference = int(static_cast<signed char>(value));
            counts[value] = 64.0 / (1 + difference * difference);
            total += counts[value];
        }
        update();
    }

    // In 256ths of a bit, so that a row's cost is a sum of whole numbers.
    int operator[](uchar value) const
    {
        return bits[value];
    }

    void count(const uchar *bytes, int size)
    {
        // Whole numbers in four tallies taken in turn: a run of one value would otherwise wait
        // on its own previous sum at every byte.
        int i = 0;
        for (; i + 4 <= size; i += 4) {
            ++pending[0][bytes[i]];
            ++pending[1][bytes[i + 1]];
            ++pending[2][bytes[i + 2]];
            ++pending[3][bytes[i + 3]];
        }
        for (; i < size; ++i)
            ++pending[0][bytes[i]];
        total += size;
        // The logarithms cost more than the rows they price; every few rows is close enough.
        if (++rowsCounted % 16 == 0)
            update();
    }

private:
    void update()
    {
        for (int value = 0; value < 256; ++value) {
            counts[value] += double(pending[0][value]) + pending[1][value] + pending[2][value]
                + pending[3][value];
            pending[0][value] = pending[1][value] = pending[2][value] = pending[3][value] = 0;
            bits[value] = int(std::lround(256 * std::log2(total / counts[value])));
        }
    }

    quint32 pending[4][256] = {};
    double counts[256];
    int bits[256];
    double total = 0;
    int rowsCounted = 0;
};

// The row through one PNG predictor: one simple pass a type, with no branch taken per byte, so
// that the compiler turns each into vector code (a byte at a time, Paeth's comparisons on noisy
// rows mispredict half the time). The first `step` bytes have no left neighbour.
void subFiltered(const uchar *row, uchar *out, int size, int step)
{
    for (int i = 0; i < step; ++i)
        out[i] = row[i];
    for (int i = step; i < size; ++i)
        out[i] = uchar(row[i] - row[i - step]);
}

void upFiltered(const uchar *row, const uchar *up, uchar *out, int size)
{
    for (int i = 0; i < size; ++i)
        out[i] = uchar(row[i] - up[i]);
}

void averageFiltered(const uchar *row, const uchar *up, uchar *out, int size, int step)
{
    for (int i = 0; i < step; ++i)
        out[i] = uchar(row[i] - (up[i] >> 1));
    for (int i = step; i < size; ++i)
        out[i] = uchar(row[i] - ((row[i - step] + up[i]) >> 1));
}

void paethFiltered(const uchar *row, const uchar *up, uchar *out, int size, int step)
{
    for (int i = 0; i < step; ++i)
        out[i] = uchar(row[i] - paeth(0, up[i], 0));
    for (int i = step; i < size; ++i) {
        // As paeth(), with the distances written out: the estimate less each neighbour.
        const int left = row[i - step];
        const int upper = up[i];
        const int upLeft = up[i - step];
        const int toLeft = std::abs(upper - upLeft);
        const int toUp = std::abs(left - upLeft);
        const int toUpLeft = std::abs(left + upper - 2 * upLeft);
        const int nearer = toUp <= toUpLeft ? upper : upLeft;
        const int predicted = toLeft <= toUp && toLeft <= toUpLeft ? left : nearer;
        out[i] = uchar(row[i] - predicted);
    }
}

// Rows of `rowBytes` bytes, each preceded by the PNG filter type whose bytes cost the fewest bits
// by the byte values the rows before it produced. Measured on photos and scans, this gives
// streams about 1 % smaller than the usual heuristic (least sum of the bytes taken as signed),
// which prices a difference by its size and not by how often the page has it. `step` is the
// distance in bytes to the pixel on the left (1 below 8 bits per pixel).
QByteArray pngFiltered(const uchar *rows, qsizetype stride, int height, int rowBytes, int step)
{
    QByteArray out(qsizetype(height) * (rowBytes + 1), Qt::Uninitialized);
    // The rows through predictors 1 to 4; predictor 0 is the row itself.
    QByteArray candidates(qsizetype(4) * rowBytes, Qt::Uninitialized);
    const QByteArray zeros(rowBytes, '\0');
    ByteCosts costs;
    step = qMin(step, rowBytes);
    for (int y = 0; y < height; ++y) {
        const uchar *row = rows + y * stride;
        const uchar *up
            = y > 0 ? rows + (y - 1) * stride : reinterpret_cast<const uchar *>(zeros.constData());
        auto *candidate = reinterpret_cast<uchar *>(candidates.data());
        subFiltered(row, candidate, rowBytes, step);
        upFiltered(row, up, candidate + rowBytes, rowBytes);
        averageFiltered(row, up, candidate + 2 * rowBytes, rowBytes, step);
        paethFiltered(row, up, candidate + 3 * rowBytes, rowBytes, step);
        const uchar *filtered[5] = { row, candidate, candidate + rowBytes, candidate + 2 * rowBytes,
            candidate + 3 * rowBytes };
        // The five sums in one pass: five lookups a byte that do not wait on each other, where
        // one sum at a time waited on its own previous total (a fifth of the encoding's time).
        long cost[5] = {};
        for (int i = 0; i < rowBytes; ++i) {
            cost[0] += costs[filtered[0][i]];
            cost[1] += costs[filtered[1][i]];
            cost[2] += costs[filtered[2][i]];
            cost[3] += costs[filtered[3][i]];
            cost[4] += costs[filtered[4][i]];
        }
        int best = 0;
        for (int type = 1; type < 5; ++type) {
            if (cost[type] < cost[best])
                best = type;
        }
        costs.count(filtered[best], rowBytes);
        char *target = out.data() + qsizetype(y) * (rowBytes + 1);
        target[0] = char(best);
        memcpy(target + 1, filtered[best], size_t(rowBytes));
    }
    return out;
}

int componentsOf(const QImage &pixels)
{
    return pixels.format() == QImage::Format_RGB888 ? 3 : 1;
}

// Whether most samples repeat the one on their left, as on clean line art, cartoons and
// screenshots: flat paper and solid strokes rather than grain. Photos and grainy scans measured
// 0.1 to 0.45, the same scans with clean paper 0.72 to 0.79.
bool mostlyRepeats(const QImage &pixels, int step)
{
    const int rowBytes = pixels.width() * step;
    qint64 repeats = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar *row = pixels.constScanLine(y);
        for (int i = step; i < rowBytes; ++i)
            repeats += row[i] == row[i - step];
    }
    return repeats * 5 > qint64(pixels.height()) * (rowBytes - step) * 3;
}

// Rows as they are, without the padding that QImage keeps at the end of each.
QByteArray plainRows(const QImage &pixels, int first, int count, int rowBytes)
{
    QByteArray rows(qsizetype(rowBytes) * count, Qt::Uninitialized);
    for (int y = 0; y < count; ++y)
        memcpy(rows.data() + qsizetype(y) * rowBytes, pixels.constScanLine(first + y),
            size_t(rowBytes));
    return rows;
}

// Which coding a clean drawing takes is judged on a sample, every 8th band of 16 rows coded both
// ways, where coding the whole page both ways cost about three times one coding. Measured on
// Debian's wallpapers at 768 x 935 and 1986 x 2648, the unfiltered sample against the filtered
// one came out up to 10 % worse than the whole page's (25 % on a few small pages), as its bands
// start without the rows before them to match, and at most 5 % better; a page whose sample is
// not clearly one way or the other is coded both ways and the smaller kept.
constexpr int sampleRows = 16;
constexpr int sampleEvery = 8;
constexpr double plainSurely = 0.98; // the unfiltered sample against the filtered one
constexpr double filteredSurely = 1.06;

enum class Coding { Filtered, Plain, Both };

Coding sampledCoding(const QImage &pixels, int rowBytes, int step)
{
    const int bands = pixels.height() / sampleRows;
    if (bands < sampleEvery)
        return Coding::Both;
    QByteArray filtered;
    QByteArray plain;
    for (int band = sampleEvery / 2; band < bands; band += sampleEvery) {
        const int first = band * sampleRows;
        // From the row above the band, which the band's first row is predicted from.
        filtered += pngFiltered(
            pixels.constScanLine(first - 1), pixels.bytesPerLine(), sampleRows + 1, rowBytes, step)
                        .sliced(rowBytes + 1);
        plain += plainRows(pixels, first, sampleRows, rowBytes);
    }
    const double filteredSize = double(deflated(filtered).size());
    const double plainSize = double(plainDeflated(plain).size());
    if (filteredSize <= 0 || plainSize <= 0)
        return Coding::Both;
    if (plainSize < filteredSize * plainSurely)
        return Coding::Plain;
    if (plainSize > filteredSize * filteredSurely)
        return Coding::Filtered;
    return Coding::Both;
}

EncodedPage lossless(const QImage &pixels)
{
    EncodedPage page;
    page.components = componentsOf(pixels);
    const int rowBytes = pixels.width() * page.components;
    // On clean drawings the filters turn long repeated strings of pixels into short varied ones,
    // and the pixels as they are, searched for repeats (plainDeflated()), measured 0.86 of the
    // filtered runs; a drawing with grain or shading can still go the other way.
    const Coding coding = mostlyRepeats(pixels, page.components)
        ? sampledCoding(pixels, rowBytes, page.components)
        : Coding::Filtered;
    if (coding == Coding::Plain) {
        page.data = plainDeflated(plainRows(pixels, 0, pixels.height(), rowBytes));
        if (!page.data.isEmpty())
            return page;
    }
    page.data = deflated(pngFiltered(
        pixels.constBits(), pixels.bytesPerLine(), pixels.height(), rowBytes, page.components));
    page.pngPredictor = true;
    if (page.data.isEmpty() || coding != Coding::Both)
        return page;
    const QByteArray plain = plainDeflated(plainRows(pixels, 0, pixels.height(), rowBytes));
    if (!plain.isEmpty() && plain.size() < page.data.size()) {
        page.data = plain;
        page.pngPredictor = false;
    }
    return page;
}

// The nearest of the 16 levels 0, 17, ..., 255, as its index.
inline int level16(int value)
{
    return (value * 15 + 127) / 255;
}

// Every sample reduced to 16 levels and packed two to a byte, the left one in the high half.
// With `dither`, Floyd-Steinberg: what rounding takes from a sample goes to its neighbours to the
// right and below (7, 3, 5, 1 sixteenths), so areas keep their mean gray.
EncodedPage sixteenLevels(const QImage &pixels, bool dither)
{
    EncodedPage page;
    page.components = componentsOf(pixels);
    page.bitsPerComponent = 4;
    const int samples = pixels.width() * page.components;
    const int rowBytes = (samples + 1) / 2;
    const int step = page.components;
    QByteArray packed(qsizetype(rowBytes) * pixels.height(), '\0');
    // Errors for this row and the next, with room for the neighbours beyond each end.
    std::vector<int> errors(size_t(samples + 2 * step), 0);
    std::vector<int> nextErrors(errors.size(), 0);
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar *in = pixels.constScanLine(y);
        auto *out = reinterpret_cast<uchar *>(packed.data()) + qsizetype(y) * rowBytes;
        for (int i = 0; i < samples; ++i) {
            int value = in[i];
            if (dither)
                value = qBound(0, value + errors[size_t(i + step)] / 16, 255);
            const int level = level16(value);
            if (dither) {
                const int error = value - level * 17;
                errors[size_t(i + 2 * step)] += error * 7;
                nextErrors[size_t(i)] += error * 3;
                nextErrors[size_t(i + step)] += error * 5;
                nextErrors[size_t(i + 2 * step)] += error;
            }
            out[i / 2] |= uchar(i % 2 ? level : level << 4);
        }
        if (dither) {
            errors.swap(nextErrors);
            std::fill(nextErrors.begin(), nextErrors.end(), 0);
        }
    }
    // PNG predictors step by whole pixels of at least a byte: two bytes for three samples.
    page.data = deflated(pngFiltered(reinterpret_cast<const uchar *>(packed.constData()), rowBytes,
        pixels.height(), rowBytes, (page.components * page.bitsPerComponent + 7) / 8));
    page.pngPredictor = true;
    return page;
}

EncodedPage jpeg(const QImage &pixels, int quality)
{
    EncodedPage page;
    page.components = componentsOf(pixels);
    page.filter = EncodedPage::Filter::Dct;
    page.data = encodeJpeg(pixels, quality);
    return page;
}

} // namespace

QImage flattenedGray(const QImage &image)
{
    if (image.isNull() || image.format() == QImage::Format_Grayscale8)
        return image;
    // Premultiplied, a channel over white is the channel plus what the picture lets through.
    const QImage source = image.convertToFormat(
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    QImage gray(source.size(), QImage::Format_Grayscale8);
    if (gray.isNull())
        return gray;
    const bool alpha = source.hasAlphaChannel();
    const int width = source.width();
    for (int y = 0; y < source.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        uchar *out = gray.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = in[x];
            const int white = alpha ? 255 - qAlpha(pixel) : 0;
            out[x] = uchar(qGray(qRed(pixel) + white, qGreen(pixel) + white, qBlue(pixel) + white));
        }
    }
    return gray;
}

QImage flattenedRgb(const QImage &image)
{
    if (image.isNull() || image.format() == QImage::Format_RGB888)
        return image;
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB888);
    QImage flat(image.size(), QImage::Format_RGB888);
    if (flat.isNull())
        return flat;
    flat.fill(Qt::white);
    flat.setDevicePixelRatio(image.devicePixelRatio());
    QPainter(&flat).drawImage(0, 0, image);
    return flat;
}

EncodedPage encodePage(const QImage &pixels, const QPoint &position, const PageOptions &options)
{
    EncodedPage page;
    switch (options.encoding) {
    case PageEncoding::Lossless:
        page = lossless(pixels);
        break;
    case PageEncoding::Gray16:
        page = sixteenLevels(pixels, options.dither);
        break;
    case PageEncoding::Jpeg:
        page = jpeg(pixels, options.jpegQuality);
        break;
    }
    page.pixels = pixels.size();
    page.position = position;
    if (page.data.isEmpty())
        page.pixels = QSize();
    return page;
}
