// SPDX-License-Identifier: GPL-3.0-or-later
#include "longstripbench.h"

#include "benchpictures.h"

#include "pdf/pageencoder.h"
#include "pdf/pageoptions.h"
#include "pdf/pdfstream.h"
#include "pdf/pdfwriter.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A strip of `size`: panels of 500 to 1,400 rows, photos and line art, between white gutters of
// 40 to 90 rows.
QImage webtoonStrip(const QSize &size, quint32 seed)
{
    QImage strip(size, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QRandomGenerator random(seed);
    QPainter painter(&strip);
    int top = int(random.bounded(40, 90));
    for (int panel = 0; top < size.height(); ++panel) {
        const int rows = qMin(int(random.bounded(500, 1400)), size.height() - top);
        const QSize panelSize(size.width(), rows);
        painter.drawImage(top > 0 ? QPoint(0, top) : QPoint(),
            panel % 2 ? photoLike(panelSize, seed + panel) : lineArt(panelSize, seed + panel));
        top += rows + int(random.bounded(40, 90));
    }
    return strip;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The plain cut: every strip decoded whole, scaled to the display's width, cut every page
// height; pages encoded as the job encodes them (lossless gray), written in order.
int plainCut(const QList<PageSource> &strips, const DisplayGeometry &display, const QString &pdf)
{
    QFile file(pdf);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    const QSize size(display.width, display.height);
    PdfStream stream(&file, size, display.dpi);
    stream.begin();
    const PageOptions options;
    for (const PageSource &strip : strips) {
        QImageReader reader(strip.path);
        const QImage whole = reader.read();
        const QImage scaled = whole.scaledToWidth(display.width, Qt::SmoothTransformation);
        for (int top = 0; top < scaled.height(); top += display.height) {
            const QImage piece
                = scaled.copy(0, top, display.width, qMin(display.height, scaled.height() - top));
            stream.appendPage(encodePage(
                flattenedGray(piece), QPoint(0, (display.height - piece.height()) / 2), options));
        }
    }
    stream.finish({ QStringLiteral("plain"), QStringLiteral("bench"), QStringLiteral("bench"),
        QDateTime::currentDateTime() });
    return stream.pageCount();
}

} // namespace

void benchLongStrips(const QString &folder, const DisplayGeometry &display, int rounds, int threads)
{
    // Four chapters held whole, and one cut into ten slices of a folder of its own.
    QList<PageSource> strips;
    const QString dir = QDir(folder).filePath(QStringLiteral("strips"));
    QDir().mkpath(dir);
    for (int chapter = 0; chapter < 4; ++chapter) {
        const QString path = QDir(dir).filePath(QStringLiteral("chapter%1.jpg").arg(chapter));
        webtoonStrip(QSize(800, 12000), 100 + chapter).save(path, "JPEG", 90);
        strips.append({ path, Turn::None, QSize(800, 12000) });
    }
    const QImage sliced = webtoonStrip(QSize(800, 24000), 200);
    const QString slices = QDir(folder).filePath(QStringLiteral("slices"));
    QDir().mkpath(slices);
    for (int slice = 0; slice < 10; ++slice) {
        const QString path
            = QDir(slices).filePath(QStringLiteral("%1.jpg").arg(slice, 3, 10, QLatin1Char('0')));
        sliced.copy(0, slice * 2400, 800, 2400).save(path, "JPEG", 90);
        strips.append({ path, Turn::None, QSize(800, 2400) });
    }

    PageOptions longStrips;
    longStrips.treatments.longStrips = true;
    const QString output = QDir(folder).filePath(QStringLiteral("strips.pdf"));
    std::vector<double> times[3];
    int pages[3] = {};
    const char *names[3] = { "plain cut, 1 thread", "long strips, 1 thread", "long strips" };
    for (int round = 0; round < rounds; ++round) {
        for (int index = 0; index < 3; ++index) {
            QElapsedTimer timer;
            timer.start();
            if (index == 0) {
                pages[index] = plainCut(strips, display, output);
            } else {
                PdfWriter writer;
                writer.setThreadCount(index == 1 ? 1 : threads);
                writer.write(strips, display, output, longStrips);
                pages[index] = writer.bookReports().value(0).pages;
            }
            times[index].push_back(timer.elapsed() / 1000.0);
        }
    }
    std::printf(
        "\nlong strips: 4 strips of 800 x 12000 and 10 slices of 800 x 2400, %d rounds\n", rounds);
    // Joined slices fill their pages: fewer, fuller pages hold the same rows, so the time for
    // the whole set of strips is the other figure to read.
    std::printf("%-24s %6s %9s %9s %7s %11s\n", "configuration", "pages", "wall s", "pages/s",
        "ratio", "time ratio");
    const double plainRate = pages[0] / median(times[0]);
    for (int index = 0; index < 3; ++index) {
        const double rate = pages[index] / median(times[index]);
        std::printf("%-24s %6d %9.2f %9.1f %7.2f %11.2f\n", names[index], pages[index],
            median(times[index]), rate, rate / plainRate, median(times[index]) / median(times[0]));
    }
}
