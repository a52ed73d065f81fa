// SPDX-License-Identifier: GPL-3.0-or-later
#include "pageencoder.h"

#include "pdf/pngrows.h"

#include "pictures/jpegcodec.h"

#include <QPainter>

#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstring>
#include <limits>
#include <memory>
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

QByteArray runsDeflated(const QByteArray &bytes)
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

// igzip (ISA-L) at its level 1 with matches no further back than 2 bytes (hist_bits 1): runs and
// Huffman codes as Z_RLE gives them, in a quarter of zlib's time or less. Measured on the
// benchmark's photos and scans and on Debian's wallpapers, at 768 x 935 and 1986 x 2648, lossless
// and in 16 levels, with flat pages coded as below, its streams came to 0.98 to 1.00 of Z_RLE's
// in all (no grainy page 1 % larger). Its built-in or data-built Huffman tables (level 0) were 11
// to 53 % larger, its level 2 gave the same streams, its level 3 took longer for no gain, and a
// longer reach was larger: in noise a short match far back costs more bits than the bytes it
// replaces.
constexpr uint16_t fastHistoryBits = 1;

QByteArray fastDeflated(const QByteArray &bytes)
{
    if (bytes.size() > std::numeric_limits<uint32_t>::max() / 2)
        return QByteArray();
    // Some 80 KB of state and the level's 276 KB of working space: too much for a thread's stack.
    auto stream = std::make_unique<isal_zstream>();
    isal_deflate_init(stream.get());
    const std::unique_ptr<uint8_t[]> levelBuffer(new uint8_t[ISAL_DEF_LVL1_DEFAULT]);
    stream->level = 1;
    stream->level_buf = levelBuffer.get();
    stream->level_buf_size = ISAL_DEF_LVL1_DEFAULT;
    stream->gzip_flag = IGZIP_ZLIB;
    stream->hist_bits = fastHistoryBits;
    stream->end_of_stream = 1;
    stream->flush = NO_FLUSH;
    stream->next_in = reinterpret_cast<uint8_t *>(const_cast<char *>(bytes.constData()));
    stream->avail_in = uint32_t(bytes.size());
    // Differences that do not compress are stored, a few bytes a block over the rows.
    QByteArray out(bytes.size() + bytes.size() / 64 + 1024, Qt::Uninitialized);
    for (;;) {
        stream->next_out = reinterpret_cast<uint8_t *>(out.data()) + stream->total_out;
        stream->avail_out = uint32_t(out.size() - qsizetype(stream->total_out));
        if (isal_deflate(stream.get()) != COMP_OK)
            return QByteArray();
        if (stream->internal_state.state == ZSTATE_END)
            break;
        if (stream->avail_out > 0) // stopped with room left: never seen, and not to loop on
            return QByteArray();
        out.resize(out.size() * 2);
    }
    out.resize(qsizetype(stream->total_out));
    return out;
}

// A page flat enough that its stream is under a tenth of its rows (smooth gradients, flat paper,
// artwork in 16 levels) is where igzip's runs fall behind zlib's, measured up to 5.7 times its
// size; zlib's runs take little time there, and the smaller of the two is kept. Grainy pages stay
// well above it: the benchmark's photos and scans, lossless, come to 0.27 to 0.62 of their rows.
constexpr int flatPageShare = 10;

QByteArray deflated(const QByteArray &bytes)
{
    const QByteArray fast = fastDeflated(bytes);
    if (!fast.isEmpty() && fast.size() * flatPageShare >= bytes.size())
        return fast;
    const QByteArray runs = runsDeflated(bytes);
    return fast.isEmpty() || (!runs.isEmpty() && runs.size() < fast.size()) ? runs : fast;
}

// The pixels as they are, for clean drawings whose repeated strings long matches find. At the
// same work, libdeflate's level 7 searches them better than zlib's default strategy and takes,
// measured on pages of photographs and artwork, 0.8 of its time for streams 1.5 % smaller (its
// level 6 takes half the time but is larger). On filtered rows, which only runs suit, it is
// larger than Z_RLE at every level as fast, so those go to deflated().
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
