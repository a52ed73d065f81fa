// SPDX-License-Identifier: GPL-3.0-or-later
// A whole series at once against one run per book. Run by hand:
//
//     bench_series [rounds] [books] [pages] [WIDTHxHEIGHT]
//
// Makes `books` (default 20) chapter folders of `pages` (default 30) scanned comic pages
// (default 1000 x 1400, 9 JPEG : 1 PNG) and writes them with paginor-cli, both ways in every
// round, taking turns at going first so that the machine's other work falls on each alike:
// - `paginor-cli --each -o OUT SERIES`: one process, one set of workers for all books;
// - one `paginor-cli -o OUT/BOOK.pdf SERIES/BOOK` per book, one after another, as a shell loop
//   would run them.
// Prints the median seconds of each and their ratio. Every core is used both ways; the settings
// are the defaults (an empty settings file), never the user's.

#include "benchpictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

#include <sys/resource.h>

namespace {

QTextStream out(stdout);

// Processor seconds of the child processes that have ended so far.
double childrenCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Runs paginor-cli to its end; false when it did not write everything.
bool runCli(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(PAGINOR_CLI_PATH), arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        out << "paginor-cli " << arguments.join(QLatin1Char(' ')) << " failed:\n"
            << process.readAllStandardError();
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int rounds = qMax(1, arguments.value(1, QStringLiteral("3")).toInt());
    const int books = qMax(1, arguments.value(2, QStringLiteral("20")).toInt());
    const int pages = qMax(1, arguments.value(3, QStringLiteral("30")).toInt());
    const QStringList size
        = arguments.value(4, QStringLiteral("1000x1400")).split(QLatin1Char('x'));
    const QSize pictureSize(size.value(0).toInt(), size.value(1).toInt());

    QTemporaryDir folder;
    const QDir series(folder.filePath(QStringLiteral("series")));
    QStringList names;
    for (int book = 1; book <= books; ++book) {
        names << QStringLiteral("Chapter %1").arg(book, 2, 10, QLatin1Char('0'));
        series.mkpath(names.constLast());
        makePictures(series.filePath(names.constLast()), pages, pictureSize, lineArt);
    }
    const QString config = folder.filePath(QStringLiteral("config.ini"));
    QFile(config).open(QIODevice::WriteOnly);
    const QStringList common = { QStringLiteral("--config"), config, QStringLiteral("-q") };
    out << books << " books of " << pages << " pages of " << pictureSize.width() << " x "
        << pictureSize.height() << " line art, median of " << rounds << " rounds\n";
    out.flush();

    QList<double> each;
    QList<double> separate;
    QList<double> eachCpu;
    QList<double> separateCpu;
    auto runEach = [&](const QString &target) {
        const double cpu = childrenCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        if (!runCli(common
                + QStringList {
                    QStringLiteral("--each"), QStringLiteral("-o"), target, series.path() }))
            return false;
        each << clock.nsecsElapsed() / 1e9;
        eachCpu << childrenCpuSeconds() - cpu;
        return true;
    };
    auto runSeparately = [&](const QString &target) {
        QDir().mkpath(target);
        const double cpu = childrenCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        for (const QString &name : std::as_const(names)) {
            if (!runCli(common
                    + QStringList { QStringLiteral("-o"),
                        QDir(target).filePath(name + QStringLiteral(".pdf")),
                        series.filePath(name) }))
                return false;
        }
        separate << clock.nsecsElapsed() / 1e9;
        separateCpu << childrenCpuSeconds() - cpu;
        return true;
    };
    // Round 0 only warms the page cache.
    for (int round = 0; round <= rounds; ++round) {
        const QString eachTarget = folder.filePath(QStringLiteral("each%1").arg(round));
        const QString separateTarget = folder.filePath(QStringLiteral("separate%1").arg(round));
        const bool ok = round % 2 == 0 ? runEach(eachTarget) && runSeparately(separateTarget)
                                       : runSeparately(separateTarget) && runEach(eachTarget);
        if (!ok)
            return 1;
        if (round == 0) {
            each.clear();
            separate.clear();
            eachCpu.clear();
            separateCpu.clear();
        }
        QDir(eachTarget).removeRecursively();
        QDir(separateTarget).removeRecursively();
    }

    auto samples = [](const QList<double> &values) {
        QStringList texts;
        for (const double value : values)
            texts << QString::number(value, 'f', 2);
        return texts.join(QStringLiteral(", "));
    };
    out << "rounds, --each: " << samples(each) << "; one per book: " << samples(separate) << '\n';
    const double eachSeconds = median(each);
    const double separateSeconds = median(separate);
    out << QStringLiteral("--each, one run:        %1 s (%2 pages/s)\n")
               .arg(eachSeconds, 0, 'f', 2)
               .arg(books * pages / eachSeconds, 0, 'f', 1);
    out << QStringLiteral("%1 runs, one per book:  %2 s (%3 pages/s)\n")
               .arg(books)
               .arg(separateSeconds, 0, 'f', 2)
               .arg(books * pages / separateSeconds, 0, 'f', 1);
    out << QStringLiteral("processor time, median: --each %1 s, one per book %2 s\n")
               .arg(median(eachCpu), 0, 'f', 2)
               .arg(median(separateCpu), 0, 'f', 2);
    out << QStringLiteral("ratio (separate / each): %1\n")
               .arg(separateSeconds / eachSeconds, 0, 'f', 2);
    return 0;
}
