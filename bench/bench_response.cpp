// SPDX-License-Identifier: GPL-3.0-or-later
// How promptly the window answers while it works. A timer asks every 10 ms on the GUI thread;
// how late it comes is how long a click or a key would wait. Measured while Open Folder searches
// a folder and adds its pictures and while Start writes a PDF (from the moment the user's dialog
// closes to the end), and beside each the same work done as the first design did it: on the GUI
// thread, the event loop waiting until the end. Run by hand:
//
//     bench_response [pictures (3000)] [pages (300)]
//
// The folder holds 1024 x 768 photos and scans (9 JPEG : 1 PNG); the pages are 2000 x 3000
// JPEG scans and photos, written for the default display on every core.

#include "benchpictures.h"
#include "mainwindow/mainwindow.h"
#include "pdf/pdfwriter.h"
#include "testutils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

namespace {

QTextStream out(stdout);

constexpr int tickMs = 10;

struct Lateness
{
    int ticks = 0;
    double medianMs = 0;
    double p99Ms = 0;
    double maxMs = 0;
    double seconds = 0;
};

// Runs `work` from the event loop with a 10 ms timer going, and reports how late the timer was
// from the moment `work` calls the function it is given (the user's dialog closed, the work
// begins) to its end. `work` may run event loops of its own (dialogs, progress); the timer
// fires inside them too.
Lateness measure(const std::function<void(const std::function<void()> &begin)> &work)
{
    QList<double> late;
    QElapsedTimer clock;
    qint64 previous = 0;
    qint64 begun = -1;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(tickMs);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (begun >= 0 && now > begun)
            late << std::max(0.0, (now - std::max(previous, begun)) / 1e6 - tickMs);
        previous = now;
    });

    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        work([&] { begun = clock.nsecsElapsed(); });
        // A few more ticks, so that the one held back by the work's end is counted.
        QTimer::singleShot(5 * tickMs, &loop, &QEventLoop::quit);
    });
    clock.start();
    ticker.start();
    loop.exec();
    ticker.stop();

    Lateness result;
    result.seconds = (clock.nsecsElapsed() - std::max<qint64>(begun, 0)) / 1e9;
    std::sort(late.begin(), late.end());
    result.ticks = int(late.size());
    if (!late.isEmpty()) {
        result.medianMs = late.at(late.size() / 2);
        result.p99Ms = late.at(std::min(late.size() - 1, late.size() * 99 / 100));
        result.maxMs = late.last();
    }
    return result;
}

void report(const QString &work, const Lateness &result)
{
    out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
               .arg(work, -58)
               .arg(result.ticks, 7)
               .arg(result.medianMs, 9, 'f', 1)
               .arg(result.p99Ms, 9, 'f', 1)
               .arg(result.maxMs, 9, 'f', 1)
               .arg(result.seconds, 8, 'f', 2);
    out.flush();
}

QImage photoOrScan(const QSize &size, quint32 seed)
{
    return seed % 2 ? lineArt(size, seed) : photoLike(size, seed);
}

} // namespace

int main(int argc, char *argv[])
{
    // Benchmarks show nothing, run on machines without a display and keep away from the user's
    // own settings.
    TestUtils::isolateUserFolders();
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    TestUtils::setUpTestApplication();
    const int pictureCount = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3000;
    const int pageCount = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 300;

    QTemporaryDir work;
    if (!work.isValid()) {
        out << "cannot create a temporary folder\n";
        return 1;
    }
    const QString folder = work.filePath(QStringLiteral("folder"));
    const QString scans = work.filePath(QStringLiteral("scans"));
    QDir().mkpath(folder);
    QDir().mkpath(scans);
    out << "making " << pictureCount << " pictures and " << pageCount << " pages...\n";
    out.flush();
    const QStringList pictures = makePictures(folder, pictureCount, QSize(1024, 768), photoOrScan);
    const QStringList distinctPages = makePictures(scans, 8, QSize(2000, 3000), photoOrScan);
    QStringList pagePaths;
    for (int i = 0; i < pageCount; ++i)
        pagePaths << distinctPages.at(i % distinctPages.size());

    MainWindow window(work.filePath(QStringLiteral("config.ini")));
    window.show();
    const QString target = work.filePath(QStringLiteral("book.pdf"));

    out << QStringLiteral("\ntimer every %1 ms on the GUI thread; lateness in ms\n").arg(tickMs);
    out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
               .arg("work", -58)
               .arg("ticks", 7)
               .arg("median", 9)
               .arg("p99", 9)
               .arg("max", 9)
               .arg("seconds", 8);
    report(QStringLiteral("idle window, 2 s"), measure([](const std::function<void()> &begin) {
        begin();
        QEventLoop idle;
        QTimer::singleShot(2000, &idle, &QEventLoop::quit);
        idle.exec();
    }));

    report(QStringLiteral("Open Folder, %1 pictures (the window)").arg(pictureCount),
        measure([&](const std::function<void()> &begin) {
            TestUtils::onNextModal("QFileDialog", [&](QWidget *dialog) {
                static_cast<QFileDialog *>(dialog)->setDirectory(folder);
                static_cast<QDialog *>(dialog)->accept(); // protected in QFileDialog
                begin();
            });
            window.addFolder();
        }));
    const int rowsAdded
        = window.findChild<QTreeWidget *>(QStringLiteral("treeWidget"))->topLevelItemCount();
    if (rowsAdded != pictureCount)
        out << "  (the window listed " << rowsAdded << " rows)\n";

    report(QStringLiteral("%1 pictures decoded on the GUI thread (first design)").arg(pictureCount),
        measure([&](const std::function<void()> &begin) {
            begin();
            QTreeWidget list;
            for (const QString &path : pictures) {
                const QImage picture(path);
                auto *row = new QTreeWidgetItem(&list);
                row->setText(0, QFileInfo(path).fileName());
                row->setText(1, QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height()));
            }
            list.sortItems(0, Qt::AscendingOrder);
        }));

    window.newProcess();
    window.insertImages(pagePaths);
    report(QStringLiteral("Start, %1 pages (the window, every core)").arg(pageCount),
        measure([&](const std::function<void()> &begin) {
            TestUtils::onNextModal("QFileDialog", [&](QWidget *dialog) {
                TestUtils::acceptSaveDialog(dialog, target);
                begin();
            });
            window.generate();
        }));
    if (!QFileInfo::exists(target))
        out << "  (no PDF was written)\n";
    QFile::remove(target);

    report(QStringLiteral("%1 pages written on the GUI thread (first design)").arg(pageCount),
        measure([&](const std::function<void()> &begin) {
            begin();
            QList<PageSource> pages;
            for (const QString &path : std::as_const(pagePaths))
                pages.append({ path, Turn::None });
            PdfWriter writer;
            writer.setThreadCount(1);
            writer.write(pages, DisplayGeometry(), target);
        }));
    return 0;
}
