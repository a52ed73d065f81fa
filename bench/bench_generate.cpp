// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a PDF of generated photos and prints pages per second, peak memory and PDF size.
// Usage: bench_generate <jpg|png> <width>x<height> <pages> <threads, 0 = all cores> [folder]
// The pictures are made once per kind and size in the folder (default: the system's temp folder)
// and listed repeatedly, so the run measures decoding, fitting and writing, not the disk.
#include "pdf/pdfwriter.h"
#include "pictures/imageloading.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>

#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int distinctPictures = 4;

// Shading with fine noise, which compresses about as badly as a real photo.
QImage photo(const QSize &size, int seed)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator noise(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int grain = int(noise.bounded(24));
            line[x] = qRgb((x * 255 / size.width() + grain + seed * 40) % 256,
                (y * 200 / size.height() + grain) % 256, ((x + y) / 7 + grain) % 256);
        }
    }
    return image;
}

QStringList pictures(const QString &folder, const QString &kind, const QSize &size)
{
    QStringList paths;
    for (int i = 0; i < distinctPictures; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("bench-%1x%2-%3.%4")
                                                       .arg(size.width())
                                                       .arg(size.height())
                                                       .arg(i)
                                                       .arg(kind));
        if (!QFileInfo::exists(path))
            photo(size, i).save(path, nullptr, kind == QLatin1String("jpg") ? 90 : -1);
        paths << path;
    }
    return paths;
}

} // namespace

int main(int argc, char *argv[])
{
    // Benchmarks show nothing and run on machines without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Paginor"));
    setUpImageReading();
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(
            stderr, "usage: bench_generate <jpg|png> <W>x<H> <pages> <threads> [folder]\n");
        return 2;
    }
    const QString kind = args.at(1);
    const QStringList dims = args.at(2).split(QLatin1Char('x'));
    const QSize size(dims.value(0).toInt(), dims.value(1).toInt());
    const int pageCount = args.at(3).toInt();
    const int threads = args.at(4).toInt();
    const QString folder = args.size() > 5 ? args.at(5) : QDir::tempPath();

    const QStringList paths = pictures(folder, kind, size);
    QList<PageSource> pages;
    for (int i = 0; i < pageCount; ++i)
        pages.append({ paths.at(i % paths.size()), i % 3 == 1 ? Turn::Left : Turn::None });

    const QString target = QDir(folder).filePath(QStringLiteral("bench-out.pdf"));
    PdfWriter writer;
    writer.setThreadCount(threads);
    QElapsedTimer timer;
    timer.start();
    const PdfWriter::Result result = writer.write(pages, DisplayGeometry(), target);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (result != PdfWriter::Result::Written) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(writer.errorString()));
        return 1;
    }

    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s %dx%d pages=%d threads=%d seconds=%.2f pages/s=%.2f peakRSS=%ldMB "
                "pdfKB/page=%.0f\n",
        qPrintable(kind), size.width(), size.height(), pageCount, threads, seconds,
        pageCount / seconds, usage.ru_maxrss / 1024, QFileInfo(target).size() / 1024.0 / pageCount);
    QFile::remove(target);
    return 0;
}
