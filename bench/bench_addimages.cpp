// SPDX-License-Identifier: GPL-3.0-or-later
// How long adding N pictures takes to learn their sizes: from the header (what the list does)
// versus decoding every picture in full. Run by hand:
//
//     bench_addimages [repetitions]
//
// Generates the pictures into a temporary folder, then prints the median time of each way for
// N = 100, 1000 and 10000, the ratio between them and how each grows with N.

#include "benchpictures.h"
#include "pictures/imageloading.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

QTextStream out(stdout);

double medianMs(int repetitions, const std::function<void()> &run)
{
    QList<double> times;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer clock;
        clock.start();
        run();
        times << clock.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

struct Result
{
    int count;
    double headerMs;
    double decodeMs;
};

Result measure(const QStringList &paths, int repetitions)
{
    qint64 checksum = 0; // keeps the work from being optimised away, and checks both agree
    const double header = medianMs(repetitions, [&] {
        for (const QString &path : paths)
            checksum += imageSize(path).width();
    });
    const double decode = medianMs(repetitions, [&] {
        for (const QString &path : paths)
            checksum -= QImage(path).size().width();
    });
    if (checksum != 0)
        out << "  sizes differ between the two ways!\n";
    return { int(paths.size()), header, decode };
}

void report(const QString &title, const QList<Result> &results)
{
    out << "\n" << title << "\n";
    out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
               .arg("N", 6)
               .arg("header ms", 11)
               .arg("decode ms", 11)
               .arg("header us/file", 15)
               .arg("decode us/file", 15)
               .arg("ratio", 8);
    for (const Result &r : results) {
        out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                   .arg(r.count, 6)
                   .arg(r.headerMs, 11, 'f', 1)
                   .arg(r.decodeMs, 11, 'f', 1)
                   .arg(1000 * r.headerMs / r.count, 15, 'f', 1)
                   .arg(1000 * r.decodeMs / r.count, 15, 'f', 1)
                   .arg(r.decodeMs / r.headerMs, 8, 'f', 0);
    }
    for (int i = 1; i < results.size(); ++i) {
        const Result &a = results.at(i - 1);
        const Result &b = results.at(i);
        out << QStringLiteral("growth N %1 -> %2 (x%3): header x%4, decode x%5\n")
                   .arg(a.count)
                   .arg(b.count)
                   .arg(double(b.count) / a.count, 0, 'f', 0)
                   .arg(b.headerMs / a.headerMs, 0, 'f', 1)
                   .arg(b.decodeMs / a.decodeMs, 0, 'f', 1);
    }
    out.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    setUpImageReading();
    const int repetitions = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;

    QTemporaryDir folder;
    if (!folder.isValid()) {
        out << "cannot create a temporary folder\n";
        return 1;
    }

    out << "median of " << repetitions << " runs, files warm in the page cache\n";
    QList<Result> small;
    for (int count : { 100, 1000, 10000 }) {
        const QString sub = folder.filePath(QString::number(count));
        QDir().mkpath(sub);
        const QStringList paths = makePictures(sub, count, QSize(640, 480));
        measure(paths.mid(0, 50), 1); // warm-up
        small << measure(paths, repetitions);
        out << "  N = " << count << " done\n";
        out.flush();
    }
    report(QStringLiteral("640 x 480 pictures (9 JPEG : 1 PNG)"), small);

    // Camera-sized photos, where the difference is what users feel.
    const QString photos = folder.filePath(QStringLiteral("photos"));
    QDir().mkpath(photos);
    const QStringList photoPaths = makePictures(photos, 100, QSize(4000, 3000));
    report(QStringLiteral("4000 x 3000 pictures (12 MP, 9 JPEG : 1 PNG)"),
        { measure(photoPaths, repetitions) });
    return 0;
}
