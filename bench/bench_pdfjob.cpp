// SPDX-License-Identifier: GPL-3.0-or-later
// The PDF job side by side, on pictures that look real: the plain one-thread pipeline of old
// (full decode, smooth turn and scale, Qt's printer in gray) as the reference, Paginor's writer in
// each encoding on one thread and on every core, the floor (the same pictures decoded as the job
// decodes them and nothing else, on one thread and on every core) and ImageMagick's convert doing
// the same job when it is installed. The pictures are made here (photos and scanned line art, JPEG
// and PNG, 1 to 24 megapixels) or, with --pictures, read from a folder of photographs that no one
// here made: Debian's mate-backgrounds and ukui-wallpapers put 36 in /usr/share/backgrounds.
// Every run is a process of its own, so that its CPU time and peak memory are its own; the
// configurations take turns round by round and the medians are printed, with CPU s / wall s (how
// many cores were kept busy) and the time against the floor of as many threads.
//
// Usage: bench_pdfjob [--rounds N] [--folder DIR] [--pictures DIR] [--display WxH]
//                     [--only NAMES] [--convert PATH|none]
//        bench_pdfjob --profile DIR x   (one thread's time by stage)
//   --folder: where the pictures are made once and kept (default: a folder in the temp folder)
//   --pictures: a folder of pictures to use instead, read with every folder below it
//   --display: the display in pixels (default 768x935; 1986x2648 for a Kindle Scribe)
//   --only: the configurations to run, of plain,lossless,gray16,jpeg,floor,convert
//           (default: all)
//   --convert: ImageMagick's convert (default: found on PATH; "none" leaves it out)
// On a machine with more cores, `taskset -c 0,1` measures two: "every core" is the cores the
// process may run on.
#include "benchpictures.h"
#include "childruns.h"
#include "jobfloor.h"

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

#include <cstdio>

namespace {

DisplayGeometry display; // the default 768 x 935 at 157.52 dpi, or --display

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

// Every third landscape picture is turned, as users do.
Turn turnFor(const QSize &size, int &landscape)
{
    return size.width() > size.height() && landscape++ % 3 == 0 ? Turn::Left : Turn::None;
}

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
            pages.append({ path, turnFor(group.size, landscape), group.size });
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
        QImage reduced = loadPageImage(page.path, turnedBox, &fullSize);
        ms[QStringLiteral("paginor: reduced decode, ") + QFileInfo(page.path).suffix()]
            += timer.nsecsElapsed() / 1e6;
        timer.restart();
        const QImage scaled = smoothlyScaled(std::move(reduced), fittedSize(fullSize, turnedBox));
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

struct Config
{
    QString label;
    QString program;
    QStringList arguments;
    QList<Measure> runs;
    QString kind; // plain, floor, an encoding or convert
    int threads = 1;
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
    auto setDisplay = [](const QString &text) {
        const QStringList sides = text.split(QLatin1Char('x'));
        if (sides.size() != 2 || sides.at(0).toInt() <= 0 || sides.at(1).toInt() <= 0)
            return false;
        display.width = sides.at(0).toInt();
        display.height = sides.at(1).toInt();
        // A large display is a 300 dpi one, as the Kindle Scribe's.
        display.dpi = display.width * display.height > 1000000 ? 300 : display.dpi;
        return true;
    };
    // Pictures made in FOLDER, or (`listed`) the pictures found in it.
    auto pagesIn = [](const QString &folder, bool listed) {
        int landscape = 0;
        return listed ? listPictures(
                   folder, [&landscape](const QSize &size) { return turnFor(size, landscape); })
                      : makeCollection(folder);
    };

    // A child: bench_pdfjob --run plain|floor|lossless|gray16|jpeg THREADS FOLDER LISTED WxH
    // OUTPUT; the floor's FOLDER is the file of its order, which `order` writes as OUTPUT.
    if (args.size() == 8 && args.at(1) == QLatin1String("--run")) {
        if (!setDisplay(args.at(6)))
            return 2;
        if (args.at(2) == QLatin1String("floor")) {
            setUpImageReading();
            QFile mark(args.at(7)); // nothing is written: a mark that the run ended well
            const int status = runFloor(readFloorOrder(args.at(4)),
                QSize(display.width, display.height), args.at(3).toInt());
            return status == 0 && mark.open(QIODevice::WriteOnly) && mark.write("ok") == 2 ? 0 : 1;
        }
        const QList<PageSource> pages = pagesIn(args.at(4), args.at(5) == QLatin1String("1"));
        if (args.at(2) == QLatin1String("make")) {
            QFile mark(args.at(7));
            return mark.open(QIODevice::WriteOnly) && mark.write("ok") == 2 ? 0 : 1;
        }
        if (args.at(2) == QLatin1String("order")) {
            setUpImageReading();
            return writeFloorOrder(pages, QSize(display.width, display.height), args.at(7)) ? 0 : 1;
        }
        if (args.at(2) == QLatin1String("plain"))
            return runPlain(pages, args.at(7));
        setUpImageReading();
        return runPaginor(pages, args.at(2), args.at(3).toInt(), args.at(7));
    }

    if (args.size() == 4 && args.at(1) == QLatin1String("--profile")) {
        setUpImageReading();
        return profile(makeCollection(args.at(2)));
    }

    int rounds = 3;
    QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("paginor-bench-pdfjob"));
    bool listed = false;
    QStringList only { "plain", "lossless", "gray16", "jpeg", "floor", "convert" };
    QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--rounds"))
            rounds = qMax(1, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--folder"))
            folder = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--pictures"))
            folder = args.at(i + 1), listed = true;
        else if (args.at(i) == QLatin1String("--only"))
            only = args.at(i + 1).split(QLatin1Char(','));
        else if (args.at(i) == QLatin1String("--convert"))
            convert = args.at(i + 1) == QLatin1String("none") ? QString() : args.at(i + 1);
        else if (args.at(i) == QLatin1String("--display") && !setDisplay(args.at(i + 1))) {
            std::fprintf(stderr, "--display takes WIDTHxHEIGHT, as 1986x2648\n");
            return 2;
        }
    }
    QTemporaryDir out;
    const QString displayText = QStringLiteral("%1x%2").arg(display.width).arg(display.height);
    const QString self = QCoreApplication::applicationFilePath();
    // Children are measured from their start, when they share this process's memory, so that
    // the memory of the pictures made or decoded here would count as theirs: they are made and
    // timed for the floor in children too.
    if (!listed
        && !runChild(self, { "--run", "make", "1", folder, "0", displayText, out.filePath("made") },
            out.filePath("made"))
                .ok)
        return 1;
    const QList<PageSource> pages = pagesIn(folder, listed);
    if (pages.isEmpty()) {
        std::fprintf(stderr, "no pictures in %s\n", qPrintable(folder));
        return 2;
    }
    const int cores = QThread::idealThreadCount();
    QList<Config> configs;
    const QString floorOrder = out.filePath(QStringLiteral("floor-order.txt"));
    if (only.contains(QLatin1String("floor"))
        && !runChild(self,
            { "--run", "order", "1", folder, listed ? "1" : "0", displayText, floorOrder },
            floorOrder)
                .ok)
        return 1;
    auto add = [&](const QString &label, const QString &kind, int threads) {
        const bool floor = kind == QLatin1String("floor");
        configs.append({ label, self,
            { "--run", kind, QString::number(threads), floor ? floorOrder : folder,
                listed ? "1" : "0", displayText,
                out.filePath(QStringLiteral("%1-%2.pdf").arg(kind).arg(threads)) },
            {}, kind, threads });
    };
    if (only.contains(QLatin1String("plain")))
        add(QStringLiteral("plain pipeline, 1 thread (reference)"), QStringLiteral("plain"), 1);
    for (const char *kind : { "lossless", "gray16", "jpeg", "floor" }) {
        if (!only.contains(QLatin1String(kind)))
            continue;
        for (int threads : { 1, cores }) {
            const QString name = kind == QByteArray("floor")
                ? QStringLiteral("floor (decoding only)")
                : QStringLiteral("paginor %1").arg(QLatin1String(kind));
            add(QStringLiteral("%1, %2 thread(s)").arg(name).arg(threads), QLatin1String(kind),
                threads);
        }
    }
    if (!convert.isEmpty() && only.contains(QLatin1String("convert"))) {
        configs.append({ QStringLiteral("ImageMagick convert"), convert,
            convertArguments(pages, false, out.filePath("magick.pdf")), {}, "convert", 1 });
        configs.append({ QStringLiteral("ImageMagick convert, JPEG q88"), convert,
            convertArguments(pages, true, out.filePath("magick-jpeg.pdf")), {}, "convert", 1 });
    }

    std::printf("%lld pages from %s, display %dx%d at %.2f dpi, %d cores, %d rounds\n",
        qint64(pages.size()), listed ? qPrintable(folder) : "pictures made here", display.width,
        display.height, display.dpi, cores, rounds);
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
        return config.runs.isEmpty() || config.kind == QLatin1String("floor")
            ? 0.0
            : double(config.runs.last().bytes);
    };
    auto floorWall = [&](int threads) {
        for (const Config &config : std::as_const(configs))
            if (config.kind == QLatin1String("floor") && config.threads == threads)
                return medianOf(config, &Measure::wall);
        return 0.0;
    };
    const Config &reference = configs.first();
    const bool plain = reference.kind == QLatin1String("plain");
    const double plainWall = plain ? medianOf(reference, &Measure::wall) : 0;
    const double plainBytes = plain ? bytesOf(reference) : 0;
    auto ratio = [](double a, double b) {
        return b > 0 && a > 0 ? QString::number(a / b, 'f', 2) + QStringLiteral("x")
                              : QStringLiteral("-");
    };
    std::printf("| | wall s | CPU s | CPU / wall | peak MB | KB / page | speed vs plain | wall vs "
                "floor | size vs plain |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    for (const Config &config : std::as_const(configs)) {
        const double wall = medianOf(config, &Measure::wall);
        const double cpu = medianOf(config, &Measure::cpu);
        const bool paginor = config.program == self && config.kind != QLatin1String("plain")
            && config.kind != QLatin1String("floor");
        std::printf("| %s | %.2f | %.2f | %.2f | %.0f | %s | %s | %s | %s |\n",
            qPrintable(config.label), wall, cpu, wall > 0 ? cpu / wall : 0,
            medianOf(config, &Measure::peakMB),
            bytesOf(config) > 0
                ? qPrintable(QString::number(bytesOf(config) / pages.size() / 1024, 'f', 1))
                : "-",
            qPrintable(ratio(plainWall, wall)),
            qPrintable(paginor ? ratio(wall, floorWall(config.threads)) : QStringLiteral("-")),
            qPrintable(bytesOf(config) > 0 && plainBytes > 0
                    ? QString::number(bytesOf(config) / plainBytes, 'f', 2)
                    : QStringLiteral("-")));
    }
    return 0;
}
