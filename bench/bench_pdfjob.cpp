// SPDX-License-Identifier: GPL-3.0-or-later
// The PDF job side by side, on pictures that look real (photos and scanned line art, JPEG and
// PNG, 1 to 24 megapixels): the plain one-thread pipeline of old (full decode, smooth turn and
// scale, Qt's printer in gray) as the reference, Paginor's writer in each encoding on one thread
// and on every core, and ImageMagick's convert doing the same job when it is installed.
// Every run is a process of its own, so that its CPU time and peak memory are its own; the
// configurations take turns round by round and the medians are printed.
//
// Usage: bench_pdfjob [--rounds N] [--folder DIR] [--convert PATH|none]
//        bench_pdfjob --profile DIR x   (one thread's time by stage)
//   --folder: where the pictures are made once and kept (default: a folder in the temp folder)
//   --convert: ImageMagick's convert (default: found on PATH; "none" leaves it out)
#include "benchpictures.h"

#include "pages/pagerenderer.h"
#include "pdf/pageencoder.h"
#include "pdf/pdfwriter.h"
#include "pictures/imageloading.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QPainter>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace {

const DisplayGeometry display; // the default 768 x 935 at 157.52 dpi

struct Group
{
    const char *name;
    int count;
    QSize size;
    bool lineArt;
    bool png;
};

// 57 pages, as in the collection the job was first measured on.
const Group groups[] = {
    { "photo-1mp", 4, QSize(1000, 1000), false, false },
    { "photo-2mp", 5, QSize(1200, 1800), false, false },
    { "photo-3mp", 10, QSize(2000, 1500), false, false },
    { "photo-8mp", 10, QSize(3264, 2448), false, false },
    { "photo-12mp", 4, QSize(4000, 3000), false, false },
    { "photo-24mp", 2, QSize(6000, 4000), false, false },
    { "photo-png-2mp", 4, QSize(1600, 1200), false, true },
    { "scan-png-9mp", 8, QSize(2480, 3508), true, true },
    { "scan-4mp", 10, QSize(1654, 2339), true, false },
};

// Makes the pictures once (three distinct ones per group, the rest copies read afresh) and lists
// them with their turns: every third landscape picture is turned, as users do.
QList<PageSource> makeCollection(const QString &folder)
{
    QList<PageSource> pages;
    QDir().mkpath(folder);
    int landscape = 0;
    for (const Group &group : groups) {
        const QString suffix = group.png ? QStringLiteral("png") : QStringLiteral("jpg");
        for (int i = 0; i < group.count; ++i) {
            const QString path = QDir(folder).filePath(
                QStringLiteral("%1-%2.%3").arg(QLatin1String(group.name)).arg(i).arg(suffix));
            if (!QFileInfo::exists(path)) {
                const QString original = QDir(folder).filePath(QStringLiteral("%1-%2.%3")
                                                                   .arg(QLatin1String(group.name))
                                                                   .arg(i % 3)
                                                                   .arg(suffix));
                if (i < 3) {
                    const QImage image = group.lineArt ? lineArt(group.size, quint32(i + 1))
                                                       : photoLike(group.size, quint32(i + 1));
                    image.save(path, nullptr, group.png ? -1 : 90);
                } else {
                    QFile::copy(original, path);
                }
            }
            Turn turn = Turn::None;
            if (group.size.width() > group.size.height() && landscape++ % 3 == 0)
                turn = Turn::Left;
            pages.append({ path, turn });
        }
    }
    return pages;
}

// The job as the first version did it: one thread, full decode, smooth turn and scale, drawn on
// Qt's printer in gray.
int runPlain(const QList<PageSource> &pages, const QString &output)
{
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(output);
    printer.setPageSize(QPageSize(QSizeF(display.width / display.dpi, display.height / display.dpi),
        QPageSize::Inch, QString(), QPageSize::ExactMatch));
    printer.setResolution(int(display.dpi));
    printer.setFullPage(true);
    printer.setColorMode(QPrinter::GrayScale);
    QPainter painter(&printer);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize box(display.width, display.height);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        QImage image(pages.at(i).path);
        if (pages.at(i).turn != Turn::None)
            image
                = image.transformed(QTransform().rotate(pages.at(i).turn == Turn::Left ? -90 : 90),
                    Qt::SmoothTransformation);
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(QPointF(pagePlacement(box, image.size())), image);
        if (i + 1 < pages.size())
            printer.newPage();
    }
    return painter.end() ? 0 : 1;
}

int runPaginor(
    const QList<PageSource> &pages, const QString &encoding, int threads, const QString &output)
{
    PageOptions options;
    options.encoding = pageEncodingFromText(encoding);
    PdfWriter writer;
    writer.setThreadCount(threads);
    return writer.write(pages, display, output, options) == PdfWriter::Result::Written ? 0 : 1;
}

// ImageMagick's arguments for the same job: each picture turned, gray, fitted and centred on
// white paper of the display's size, at the display's density.
QStringList convertArguments(const QList<PageSource> &pages, bool jpeg, const QString &output)
{
    const QString box = QStringLiteral("%1x%2").arg(display.width).arg(display.height);
    QStringList arguments;
    for (const PageSource &page : pages) {
        arguments << QStringLiteral("(") << page.path;
        if (page.turn != Turn::None)
            arguments << QStringLiteral("-rotate")
                      << (page.turn == Turn::Left ? QStringLiteral("-90") : QStringLiteral("90"));
        arguments << QStringLiteral("-colorspace") << QStringLiteral("Gray")
                  << QStringLiteral("-resize") << box << QStringLiteral("-background")
                  << QStringLiteral("white") << QStringLiteral("-gravity")
                  << QStringLiteral("center") << QStringLiteral("-extent") << box
                  << QStringLiteral(")");
    }
    arguments << QStringLiteral("-units") << QStringLiteral("PixelsPerInch")
              << QStringLiteral("-density") << QString::number(display.dpi);
    if (jpeg)
        arguments << QStringLiteral("-compress") << QStringLiteral("JPEG")
                  << QStringLiteral("-quality") << QStringLiteral("88");
    // Debian's policy refuses the PDF coder by name, and a private policy file cannot lift a
    // refusal of the system's; PDF/A is written by the same coder under another name.
    arguments << QStringLiteral("PDFA:") + output;
    return arguments;
}

// Where one thread's time goes, stage by stage, over the whole collection.
int profile(const QList<PageSource> &pages)
{
    const QSize box(display.width, display.height);
    QMap<QString, double> ms;
    QMap<QString, double> kilobytes;
    QElapsedTimer timer;
    auto lap = [&](const char *stage) {
        ms[QLatin1String(stage)] += timer.nsecsElapsed() / 1e6;
        timer.restart();
    };
    for (const PageSource &page : pages) {
        const QSize turnedBox = page.turn == Turn::None ? box : box.transposed();
        timer.start();
        const QImage full(page.path);
        ms[QStringLiteral("plain: full decode, ") + QFileInfo(page.path).suffix()]
            += timer.nsecsElapsed() / 1e6;
        timer.restart();
        const QImage plainScaled
            = full.scaled(turnedBox, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        lap("plain: smooth scale");
        QSize fullSize;
        const QImage reduced = loadPageImage(page.path, turnedBox, &fullSize);
        ms[QStringLiteral("paginor: reduced decode, ") + QFileInfo(page.path).suffix()]
            += timer.nsecsElapsed() / 1e6;
        timer.restart();
        const QImage scaled = reduced.scaled(
            fittedSize(fullSize, turnedBox), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        lap("paginor: smooth scale");
        const QImage gray = flattenedGray(scaled);
        lap("paginor: gray");
        for (PageEncoding encoding :
            { PageEncoding::Lossless, PageEncoding::Gray16, PageEncoding::Jpeg }) {
            PageOptions options;
            options.encoding = encoding;
            const qsizetype bytes = encodePage(gray, QPoint(), options).data.size();
            ms[QStringLiteral("paginor: encode ") + pageEncodingToText(encoding)]
                += timer.nsecsElapsed() / 1e6;
            kilobytes[pageEncodingToText(encoding)] += bytes / 1024.0;
            timer.restart();
        }
    }
    for (auto it = ms.cbegin(); it != ms.cend(); ++it)
        std::printf("%-32s %8.0f ms\n", qPrintable(it.key()), it.value());
    for (auto it = kilobytes.cbegin(); it != kilobytes.cend(); ++it)
        std::printf("%-32s %8.0f KB\n", qPrintable(it.key()), it.value());
    return 0;
}

struct Measure
{
    double wall = 0;
    double cpu = 0;
    double peakMB = 0;
    qint64 bytes = 0;
    bool ok = false;
};

Measure runChild(const QString &program, const QStringList &arguments, const QString &output)
{
    Measure measure;
    QFile::remove(output);
    QList<QByteArray> storage { QFile::encodeName(program) };
    for (const QString &argument : arguments)
        storage << argument.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return measure;
    int status = 0;
    rusage usage {};
    if (wait4(child, &status, 0, &usage) != child)
        return measure;
    measure.wall = timer.nsecsElapsed() / 1e9;
    measure.cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec
        + usage.ru_stime.tv_usec / 1e6;
    measure.peakMB = usage.ru_maxrss / 1024.0;
    measure.bytes = QFileInfo(output).size();
    measure.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && measure.bytes > 0;
    return measure;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : (n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2);
}

struct Config
{
    QString label;
    QString program;
    QStringList arguments;
    QList<Measure> runs;
};

} // namespace

int main(int argc, char *argv[])
{
    // Benchmarks show nothing and run on machines without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Paginor"));
    const QStringList args = app.arguments();

    // A child: bench_pdfjob --run plain|lossless|gray16|jpeg THREADS FOLDER OUTPUT
    if (args.size() == 6 && args.at(1) == QLatin1String("--run")) {
        const QList<PageSource> pages = makeCollection(args.at(4));
        if (args.at(2) == QLatin1String("plain"))
            return runPlain(pages, args.at(5));
        setUpImageReading();
        return runPaginor(pages, args.at(2), args.at(3).toInt(), args.at(5));
    }

    if (args.size() == 4 && args.at(1) == QLatin1String("--profile")) {
        setUpImageReading();
        return profile(makeCollection(args.at(2)));
    }

    int rounds = 3;
    QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("paginor-bench-pdfjob"));
    QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--rounds"))
            rounds = qMax(1, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--folder"))
            folder = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--convert"))
            convert = args.at(i + 1) == QLatin1String("none") ? QString() : args.at(i + 1);
    }
    const QList<PageSource> pages = makeCollection(folder);
    const int cores = QThread::idealThreadCount();
    QTemporaryDir out;

    const QString self = QCoreApplication::applicationFilePath();
    QList<Config> configs;
    configs.append({ QStringLiteral("plain pipeline, 1 thread (reference)"), self,
        { "--run", "plain", "1", folder, out.filePath("plain.pdf") }, {} });
    for (const char *encoding : { "lossless", "gray16", "jpeg" })
        for (int threads : { 1, cores })
            configs.append({ QStringLiteral("paginor %1, %2 thread(s)")
                                 .arg(QLatin1String(encoding))
                                 .arg(threads),
                self,
                { "--run", QLatin1String(encoding), QString::number(threads), folder,
                    out.filePath(QStringLiteral("%1-%2.pdf").arg(encoding).arg(threads)) },
                {} });
    if (!convert.isEmpty()) {
        configs.append({ QStringLiteral("ImageMagick convert"), convert,
            convertArguments(pages, false, out.filePath("magick.pdf")), {} });
        configs.append({ QStringLiteral("ImageMagick convert, JPEG q88"), convert,
            convertArguments(pages, true, out.filePath("magick-jpeg.pdf")), {} });
    }

    std::printf("%lld pages, display %dx%d at %.2f dpi, %d cores, %d rounds\n",
        qint64(pages.size()), display.width, display.height, display.dpi, cores, rounds);
    for (int round = 0; round < rounds; ++round) {
        for (Config &config : configs) {
            const Measure measure = runChild(
                config.program, config.arguments, config.arguments.last().section(':', -1));
            if (!measure.ok)
                std::fprintf(stderr, "%s failed\n", qPrintable(config.label));
            config.runs.append(measure);
        }
        std::fprintf(stderr, "round %d of %d done\n", round + 1, rounds);
    }

    auto medianOf = [](const Config &config, double Measure::*field) {
        QList<double> values;
        for (const Measure &measure : config.runs)
            values << measure.*field;
        return median(values);
    };
    auto bytesOf = [&](const Config &config) {
        return config.runs.isEmpty() ? 0.0 : double(config.runs.last().bytes);
    };
    const double plainWall = medianOf(configs.first(), &Measure::wall);
    const double plainBytes = bytesOf(configs.first());
    std::printf("| | wall s | CPU s | peak MB | KB / page | speed vs plain | size vs plain |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const Config &config : std::as_const(configs)) {
        const double wall = medianOf(config, &Measure::wall);
        std::printf("| %s | %.2f | %.2f | %.0f | %.1f | %.2fx | %.2f |\n", qPrintable(config.label),
            wall, medianOf(config, &Measure::cpu), medianOf(config, &Measure::peakMB),
            bytesOf(config) / pages.size() / 1024, plainWall / wall, bytesOf(config) / plainBytes);
    }
    return 0;
}
