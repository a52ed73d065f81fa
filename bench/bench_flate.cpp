// SPDX-License-Identifier: GPL-3.0-or-later
// The rows that the lossless (or gray16) pages of a folder of pictures put through PNG predictors,
// deflated by each coder that was weighed for them: zlib's runs (Z_RLE) and Huffman codes alone,
// and ISA-L's igzip at its levels, with its built-in Huffman tables, with tables built from the
// rows, and with its reach back limited. Each stream is inflated by zlib and compared with the
// rows. Prints, for each coder, the bytes of all pages against Z_RLE's, how many pages came out
// larger than Z_RLE's, and one thread's CPU time (the median of the rounds). Pages that go
// unfiltered (clean drawings, libdeflate's) are left out.
//
// Usage: bench_flate --pictures DIR [--display WxH] [--encoding lossless|gray16] [--rounds N]
//                    [--only REGEX] [--larger REGEX]
//   --pictures: a folder of pictures, as bench_pdfjob reads it (bench_pdfjob --folder DIR makes
//               its pictures there)
//   --only: the coders whose names match, besides Z_RLE
//   --larger: list the pages larger than Z_RLE's for the coders whose names match
#include "jobfloor.h"

#include "pages/pagerenderer.h"
#include "pdf/pageencoder.h"
#include "pdf/pngrows.h"
#include "pictures/imageloading.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>

#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

QByteArray zlibDeflated(const QByteArray &bytes, int strategy)
{
    z_stream stream {};
    if (deflateInit2(&stream, 6, Z_DEFLATED, 15, 9, strategy) != Z_OK)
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

// igzip's Huffman tables: its own (built-in at level 0, built per block above), or, at level 0,
// built from all the rows or from every 8th band of 16 rows.
enum class Tables { Own, FromRows, FromSample };

QByteArray igzipDeflated(
    const QByteArray &bytes, int level, Tables tables, int historyBits, int rowBytes)
{
    auto stream = std::make_unique<isal_zstream>();
    isal_deflate_init(stream.get());
    const size_t levelSize = level == 1 ? ISAL_DEF_LVL1_DEFAULT
        : level == 2                    ? ISAL_DEF_LVL2_DEFAULT
        : level == 3                    ? ISAL_DEF_LVL3_DEFAULT
                                        : 0;
    std::vector<uint8_t> levelBuffer(levelSize);
    stream->level = uint32_t(level);
    stream->level_buf = levelBuffer.empty() ? nullptr : levelBuffer.data();
    stream->level_buf_size = uint32_t(levelBuffer.size());
    stream->gzip_flag = IGZIP_ZLIB;
    stream->hist_bits = uint16_t(historyBits);
    auto *in = reinterpret_cast<uint8_t *>(const_cast<char *>(bytes.constData()));
    auto hufftables = std::make_unique<isal_hufftables>();
    if (tables != Tables::Own) {
        auto histogram = std::make_unique<isal_huff_histogram>();
        if (tables == Tables::FromRows) {
            isal_update_histogram(in, int(bytes.size()), histogram.get());
        } else {
            const qsizetype band = qsizetype(rowBytes + 1) * 16;
            for (qsizetype at = 4 * band; at < bytes.size(); at += 8 * band)
                isal_update_histogram(
                    in + at, int(std::min(band, bytes.size() - at)), histogram.get());
        }
        if (isal_create_hufftables(hufftables.get(), histogram.get()) != 0)
            return QByteArray();
        isal_deflate_set_hufftables(stream.get(), hufftables.get(), IGZIP_HUFFTABLE_CUSTOM);
    }
    stream->next_in = in;
    stream->avail_in = uint32_t(bytes.size());
    stream->end_of_stream = 1;
    // Rows coded with tables that do not suit them can come out larger than they went in.
    QByteArray out(bytes.size() * 2 + 1024, Qt::Uninitialized);
    stream->next_out = reinterpret_cast<uint8_t *>(out.data());
    stream->avail_out = uint32_t(out.size());
    if (isal_deflate(stream.get()) != COMP_OK || stream->internal_state.state != ZSTATE_END)
        return QByteArray();
    out.resize(qsizetype(stream->total_out));
    return out;
}

bool inflatesTo(const QByteArray &stream, const QByteArray &bytes)
{
    QByteArray out(bytes.size() + 1, Qt::Uninitialized);
    uLongf size = uLongf(out.size());
    return uncompress(reinterpret_cast<Bytef *>(out.data()), &size,
               reinterpret_cast<const Bytef *>(stream.constData()), uLong(stream.size()))
        == Z_OK
        && qsizetype(size) == bytes.size() && memcmp(out.constData(), bytes.constData(), size) == 0;
}

Turn turnFor(const QSize &size, int &landscape)
{
    return size.width() > size.height() && landscape++ % 3 == 0 ? Turn::Left : Turn::None;
}

struct Page
{
    QString name;
    QByteArray rows; // through the predictors, as they go to the coder
    int rowBytes = 0;
};

struct Coder
{
    QString name;
    std::function<QByteArray(const Page &)> deflate;
};

QList<Coder> coders()
{
    QList<Coder> list;
    list.append({ "zlib Z_RLE", [](const Page &p) { return zlibDeflated(p.rows, Z_RLE); } });
    list.append({ "zlib Z_HUFFMAN_ONLY",
        [](const Page &p) { return zlibDeflated(p.rows, Z_HUFFMAN_ONLY); } });
    const std::pair<Tables, const char *> levelZeroTables[] = { { Tables::Own, "built-in" },
        { Tables::FromRows, "from the rows" }, { Tables::FromSample, "from a sample" } };
    for (const auto &[tables, name] : levelZeroTables)
        for (int bits : { 0, 1 })
            list.append({ QStringLiteral("igzip L0, tables %1, hist_bits %2").arg(name).arg(bits),
                [tables = tables, bits](const Page &p) {
                    return igzipDeflated(p.rows, 0, tables, bits, p.rowBytes);
                } });
    for (int level = 1; level <= 3; ++level)
        for (int bits : { 0, 1, 2, 4, 8 })
            list.append({ QStringLiteral("igzip L%1, hist_bits %2").arg(level).arg(bits),
                [level, bits](const Page &p) {
                    return igzipDeflated(p.rows, level, Tables::Own, bits, p.rowBytes);
                } });
    // As the page encoder does it.
    list.append({ "igzip L1, hist_bits 1; Z_RLE too under a tenth", [](const Page &p) {
                     const QByteArray fast = igzipDeflated(p.rows, 1, Tables::Own, 1, p.rowBytes);
                     if (fast.size() * 10 >= p.rows.size())
                         return fast;
                     const QByteArray runs = zlibDeflated(p.rows, Z_RLE);
                     return runs.size() < fast.size() ? runs : fast;
                 } });
    return list;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    setUpImageReading();
    const QStringList args = app.arguments();
    QString folder;
    QSize display(768, 935);
    PageEncoding encoding = PageEncoding::Lossless;
    int rounds = 3;
    QRegularExpression only;
    QRegularExpression larger(QStringLiteral("^$"));
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString &value = args.at(i + 1);
        if (args.at(i) == QLatin1String("--pictures"))
            folder = value;
        else if (args.at(i) == QLatin1String("--display"))
            display = QSize(value.section('x', 0, 0).toInt(), value.section('x', 1, 1).toInt());
        else if (args.at(i) == QLatin1String("--encoding"))
            encoding = pageEncodingFromText(value);
        else if (args.at(i) == QLatin1String("--rounds"))
            rounds = qMax(1, value.toInt());
        else if (args.at(i) == QLatin1String("--only"))
            only.setPattern(value);
        else if (args.at(i) == QLatin1String("--larger"))
            larger.setPattern(value);
    }
    if (folder.isEmpty() || display.isEmpty()) {
        std::fprintf(stderr, "usage: bench_flate --pictures DIR [--display WxH] [--encoding "
                             "lossless|gray16] [--rounds N] [--only REGEX] [--larger REGEX]\n");
        return 2;
    }
    int landscape = 0;
    const QList<PageSource> sources
        = listPictures(folder, [&landscape](const QSize &size) { return turnFor(size, landscape); });

    std::vector<Page> pages;
    int unfiltered = 0;
    for (const PageSource &source : sources) {
        for (const PreparedPage &prepared : preparePages(source, display, PageTreatments())) {
            if (prepared.image.isNull())
                continue;
            const QImage pixels = flattenedGray(prepared.image);
            PageOptions options;
            options.encoding = encoding;
            const EncodedPage encoded = encodePage(pixels, prepared.position, options);
            if (!encoded.pngPredictor) {
                ++unfiltered;
                continue;
            }
            Page page;
            page.name = QFileInfo(source.path).fileName();
            // The rows as they went into the coder, taken back out of the page's stream.
            const int samples = pixels.width() * encoded.components;
            page.rowBytes = encoded.bitsPerComponent == 4 ? (samples + 1) / 2 : samples;
            page.rows.resize(qsizetype(pixels.height()) * (page.rowBytes + 1));
            uLongf size = uLongf(page.rows.size());
            if (uncompress(reinterpret_cast<Bytef *>(page.rows.data()), &size,
                    reinterpret_cast<const Bytef *>(encoded.data.constData()),
                    uLong(encoded.data.size()))
                    != Z_OK
                || qsizetype(size) != page.rows.size()) {
                std::fprintf(stderr, "%s: the page's stream does not inflate\n",
                    qPrintable(page.name));
                return 1;
            }
            pages.push_back(page);
        }
    }
    qsizetype rowBytes = 0;
    for (const Page &page : pages)
        rowBytes += page.rows.size();
    std::printf("%s, %lld pictures at %dx%d, %s: %zu pages filtered (%.1f MB of rows), %d "
                "unfiltered and left out\n",
        qPrintable(folder), qint64(sources.size()), display.width(), display.height(),
        qPrintable(pageEncodingToText(encoding)), pages.size(), rowBytes / 1e6, unfiltered);

    std::printf("| coder | KB | vs Z_RLE | pages larger | CPU s | vs Z_RLE |\n"
                "|---|---|---|---|---|---|\n");
    const QList<Coder> list = coders();
    std::vector<qsizetype> runsBytes(pages.size());
    double runsTotal = 0;
    double runsSeconds = 0;
    for (const Coder &coder : list) {
        const bool reference = &coder == &list.first();
        if (!reference && !only.pattern().isEmpty() && !only.match(coder.name).hasMatch())
            continue;
        qsizetype total = 0;
        int largerPages = 0;
        bool sound = true;
        QStringList largerNames;
        std::vector<double> times;
        for (int round = 0; round < rounds && sound; ++round) {
            double seconds = 0;
            total = 0;
            for (size_t i = 0; i < pages.size(); ++i) {
                const double start = threadSeconds();
                const QByteArray stream = coder.deflate(pages[i]);
                seconds += threadSeconds() - start;
                total += stream.size();
                if (round > 0)
                    continue;
                if (stream.isEmpty() || !inflatesTo(stream, pages[i].rows))
                    sound = false;
                if (reference) {
                    runsBytes[i] = stream.size();
                } else if (stream.size() > runsBytes[i]) {
                    ++largerPages;
                    largerNames << QStringLiteral("%1 %2").arg(pages[i].name).arg(
                        double(stream.size()) / runsBytes[i], 0, 'f', 4);
                }
            }
            times.push_back(seconds);
        }
        std::sort(times.begin(), times.end());
        const double seconds = times[times.size() / 2];
        if (reference) {
            runsTotal = double(total);
            runsSeconds = seconds;
        }
        std::printf("| %s | %.0f | %.4f | %d | %.3f | %.2f |%s\n", qPrintable(coder.name),
            total / 1024.0, total / runsTotal, largerPages, seconds, seconds / runsSeconds,
            sound ? "" : " NOT INFLATED TO THE ROWS");
        if (larger.match(coder.name).hasMatch())
            for (const QString &name : std::as_const(largerNames))
                std::printf("    larger: %s\n", qPrintable(name));
        std::fflush(stdout);
    }
    return 0;
}
