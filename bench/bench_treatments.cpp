// SPDX-License-Identifier: GPL-3.0-or-later
// The PDF job with every page treatment on against the same job with all of them off, on the
// same pictures: photos, scanned line art with paper margins, and two-page spreads. The two
// configurations take turns round by round; the medians of wall and CPU time are printed, and
// their ratio is what to read (the machine may be shared). Then long strips against a plain cut
// (longstripbench.h).
//
// Usage: bench_treatments [--rounds N] [--threads N] [--folder DIR] [--long-strips-only]
#include "benchpictures.h"
#include "longstripbench.h"

#include "pages/displaygeometry.h"
#include "pdf/pageoptions.h"
#include "pdf/pdfwriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

const DisplayGeometry display { 300, 1264, 1680 };

// A scanned page with margins: the line art on a larger sheet of the same paper.
QImage scanWithMargins(const QSize &size, quint32 seed)
{
    QImage sheet(size, QImage::Format_RGB32);
    sheet.fill(QColor(238, 236, 230));
    const QRect print(
        size.width() / 8, size.height() / 10, size.width() * 3 / 4, size.height() * 4 / 5);
    QPainter(&sheet).drawImage(print, lineArt(print.size(), seed));
    return sheet;
}

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    const auto option = [&](const QString &name, const QString &fallback) {
        const qsizetype at = arguments.indexOf(name);
        return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : fallback;
    };
    // At least one round: the figures are medians of the rounds.
    const int rounds = qMax(1, option(QStringLiteral("--rounds"), QStringLiteral("5")).toInt());
    const int threads = option(QStringLiteral("--threads"), QStringLiteral("0")).toInt();
    QTemporaryDir temporary;
    const QString folder = option(QStringLiteral("--folder"), temporary.path());

    if (arguments.contains(QStringLiteral("--long-strips-only"))) {
        benchLongStrips(folder, display, rounds, threads);
        return 0;
    }

    QList<PageSource> pages;
    const auto add = [&](const QString &name, int count, const QSize &size,
                         const std::function<QImage(const QSize &, quint32)> &draw) {
        const QString dir = QDir(folder).filePath(name);
        QDir().mkpath(dir);
        const QStringList paths = makePictures(dir, count, size, draw);
        for (const QString &path : paths)
            pages.append({ path, Turn::None });
    };
    add(QStringLiteral("photos"), 8, QSize(2000, 2800), photoLike);
    add(QStringLiteral("scans"), 12, QSize(1700, 2400), scanWithMargins);
    add(QStringLiteral("spreads"), 8, QSize(3400, 2400), lineArt);

    PageOptions off;
    PageOptions on;
    on.treatments.splitSpreads = SpreadSplit::RightToLeft;
    on.treatments.trimMargins = true;
    on.treatments.autoContrast = true;
    on.treatments.gamma = 0.8;
    on.treatments.rightToLeft = true;
    on.treatments.enlarge = false;
    PageOptions onInColour = on;
    onInColour.treatments.colour = true;
    PageOptions split;
    split.treatments.splitSpreads = SpreadSplit::LeftToRight;
    PageOptions trim;
    trim.treatments.trimMargins = true;
    PageOptions tone;
    tone.treatments.autoContrast = true;
    tone.treatments.gamma = 0.8;
    // The spread modes, the automatic border and contrast where there is ink and paper.
    PageOptions comic;
    comic.treatments.splitSpreads = SpreadSplit::Both;
    comic.treatments.border = PageBorder::Auto;
    comic.treatments.autoContrast = true;
    comic.treatments.rightToLeft = true;
    PageOptions rotate;
    rotate.treatments.splitSpreads = SpreadSplit::Rotate;
    PageOptions border;
    border.treatments.border = PageBorder::Auto;
    const struct
    {
        const char *name;
        PageOptions options;
    } configurations[] = { { "all off", off }, { "all on, gray", on },
        { "all on, colour", onInColour }, { "split only", split }, { "trim only", trim },
        { "contrast, gamma", tone }, { "both, auto border", comic }, { "rotate only", rotate },
        { "auto border only", border } };
    constexpr int count = int(std::size(configurations));

    std::vector<double> wall[count];
    std::vector<double> cpu[count];
    int pageCounts[count] = {};
    const QString output = QDir(folder).filePath(QStringLiteral("out.pdf"));
    for (int round = 0; round < rounds; ++round) {
        for (int index = 0; index < count; ++index) {
            PdfWriter writer;
            writer.setThreadCount(threads);
            QObject::connect(&writer, &PdfWriter::pageWritten,
                [&, index](int, int total) { pageCounts[index] = total; });
            QElapsedTimer timer;
            const double cpuBefore = cpuSeconds();
            timer.start();
            if (writer.write(pages, display, output, configurations[index].options)
                != PdfWriter::Result::Written) {
                std::fprintf(stderr, "%s\n", qPrintable(writer.errorString()));
                return 1;
            }
            wall[index].push_back(timer.elapsed() / 1000.0);
            cpu[index].push_back(cpuSeconds() - cpuBefore);
        }
    }

    std::printf("%d pictures, %d x %d display, %d rounds, threads %d\n", int(pages.size()),
        display.width, display.height, rounds, threads);
    // Per page: the ratio of the time per page written to that of all off.
    std::printf("%-18s %6s %9s %7s %9s %7s %10s %9s\n", "configuration", "pages", "wall s", "ratio",
        "CPU s", "ratio", "wall/page", "CPU/page");
    for (int index = 0; index < count; ++index)
        std::printf("%-18s %6d %9.2f %7.2f %9.2f %7.2f %10.2f %9.2f\n", configurations[index].name,
            pageCounts[index], median(wall[index]), median(wall[index]) / median(wall[0]),
            median(cpu[index]), median(cpu[index]) / median(cpu[0]),
            (median(wall[index]) / pageCounts[index]) / (median(wall[0]) / pageCounts[0]),
            (median(cpu[index]) / pageCounts[index]) / (median(cpu[0]) / pageCounts[0]));
    benchLongStrips(folder, display, rounds, threads);
    return 0;
}
