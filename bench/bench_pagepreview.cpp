// SPDX-License-Identifier: GPL-3.0-or-later
// How soon the page preview shows a row's pages once the row becomes current, on 12 MP photos and
// on scans of A4 at 300 dpi (JPEG and PNG), with the default settings and with the treatments of
// a comic reader on. Beside it, in the same run and on the same files, the Picture preview of the
// same rows (its reduced decode and one scale, done on the GUI thread) as the reference, and
// the pages made by the library alone. Run by hand:
//
//     bench_pagepreview [pictures of each kind (8)] [rounds (3)]

#include "benchpictures.h"
#include "items/sortableitem.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/previewpane.h"
#include "pdf/pageimage.h"
#include "settings/appsettings.h"
#include "testutils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <ctime>

namespace {

QTextStream out(stdout);

struct Kind
{
    QString name;
    QSize size;
    std::function<QImage(const QSize &, quint32)> draw;
    const char *format;
};

QStringList writePictures(const QString &folder, const Kind &kind, int count)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = QDir(folder).filePath(
            QStringLiteral("%1.%2").arg(i, 3, 10, QLatin1Char('0')).arg(kind.format));
        kind.draw(kind.size, quint32(i + 1)).save(path, nullptr, 90);
        paths << path;
    }
    return paths;
}

// Processor time of the whole process: on a machine shared with other work a page waits for a
// core as long as the other work has it, and what the page itself costs is this.
double processorMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Time
{
    double wallMs = 0;
    double processorMs = 0;
};

struct Figures
{
    double medianMs = 0;
    double worstMs = 0;
    double medianProcessorMs = 0;
    double worstProcessorMs = 0;
};

Figures figuresOf(const QList<Time> &times)
{
    if (times.isEmpty())
        return {};
    QList<double> wall;
    QList<double> processor;
    for (const Time &time : times) {
        wall << time.wallMs;
        processor << time.processorMs;
    }
    std::sort(wall.begin(), wall.end());
    std::sort(processor.begin(), processor.end());
    return { wall.at(wall.size() / 2), wall.last(), processor.at(processor.size() / 2),
        processor.last() };
}

// Times `work` by the clock on the wall and by the processor.
template <typename Work> Time timeOf(Work work)
{
    const double processorBefore = processorMs();
    QElapsedTimer clock;
    clock.start();
    work();
    return { clock.nsecsElapsed() / 1e6, processorMs() - processorBefore };
}

// From the moment a row becomes current to the moment its pages are on the label (the caption
// then names the row's picture in its tool tip).
Time pagesShownAfter(QTreeWidget *tree, QLabel *caption, int row)
{
    const QString wanted = QDir::toNativeSeparators(tree->topLevelItem(row)->text(ColPath));
    return timeOf([&] {
        // Looked at every millisecond from the event loop, which sleeps in between: the worker
        // has the cores to itself.
        QEventLoop waiting;
        QTimer look;
        look.setTimerType(Qt::PreciseTimer);
        QObject::connect(&look, &QTimer::timeout, &waiting, [&] {
            if (caption->toolTip() == wanted)
                waiting.quit();
        });
        QTimer::singleShot(20000, &waiting, &QEventLoop::quit);
        tree->setCurrentItem(tree->topLevelItem(row));
        look.start(1);
        waiting.exec();
    });
}

void choose(PreviewPane *pane, const QString &shows)
{
    for (QToolButton *button : pane->findChildren<QToolButton *>()) {
        if (button->text() == shows)
            button->click();
    }
}

// A click on a row in Picture mode: the picture decoded and fitted before the click returns.
Time pictureShownAfter(MainWindow &window, QTreeWidget *tree, int row)
{
    return timeOf([&] { window.itemClicked(tree->topLevelItem(row), 0); });
}

// The pages of the row made by the library alone, on this thread: what the window adds to it is
// the worker's hand-over and the drawing on the label.
Time pagesMadeAfter(const PageSource &source, const AppSettings &settings)
{
    return timeOf([&] {
        previewPages(
            source, QSize(settings.displayWidth, settings.displayHeight), settings.pageOptions);
    });
}

void report(const QString &what, const Figures &figures)
{
    out << QStringLiteral("%1 %2 %3 %4 %5\n")
               .arg(what, -58)
               .arg(figures.medianMs, 9, 'f', 1)
               .arg(figures.worstMs, 9, 'f', 1)
               .arg(figures.medianProcessorMs, 9, 'f', 1)
               .arg(figures.worstProcessorMs, 9, 'f', 1);
    out.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    TestUtils::isolateUserFolders();
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    TestUtils::setUpTestApplication();
    // Two at least: the preview is measured going from one row to another.
    const int count = argc > 1 ? std::max(2, QString::fromLocal8Bit(argv[1]).toInt()) : 8;
    const int rounds = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 3;

    QTemporaryDir work;
    if (!work.isValid()) {
        out << "cannot create a temporary folder\n";
        return 1;
    }
    const QList<Kind> kinds = { { "12 MP photo, JPEG", QSize(4000, 3000), photoLike, "jpg" },
        { "A4 scan at 300 dpi, JPEG", QSize(2480, 3508), lineArt, "jpg" },
        { "A4 scan at 300 dpi, PNG", QSize(2480, 3508), lineArt, "png" } };
    const QList<std::pair<QString, QVariantMap>> settings = {
        { "defaults", {} },
        { "comic: split, trim, contrast, 16 grays dithered, Kobo Libra",
            { { "SplitSpreads", "ltr" }, { "TrimMargins", true }, { "AutoContrast", true },
                { "PageEncoding", "gray16" }, { "Dither", true }, { "DisplayWidth", 1264 },
                { "DisplayHeight", 1680 }, { "DisplayDpi", 300 } } },
    };

    out << "making " << count << " pictures of each kind...\n";
    out.flush();
    QList<QStringList> pictures;
    for (const Kind &kind : kinds)
        pictures << writePictures(
            work.filePath(kind.name.section(QLatin1Char(','), 0, 0) + kind.format), kind, count);

    out << QStringLiteral("\n%1 %2 %3 %4 %5\n")
               .arg("ms from the row made current: wall, then processor", -58)
               .arg("median", 9)
               .arg("worst", 9)
               .arg("median", 9)
               .arg("worst", 9);
    for (const auto &[settingsName, values] : settings) {
        const QString config = work.filePath(settingsName.left(5) + QStringLiteral(".ini"));
        {
            QSettings ini(config, QSettings::IniFormat);
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                ini.setValue(it.key(), it.value());
        }
        out << "\n" << settingsName << "\n";
        for (int k = 0; k < kinds.size(); ++k) {
            MainWindow window(config);
            window.resize(1200, 800);
            window.show();
            auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
            auto *pane = window.findChild<PreviewPane *>();
            auto *caption = window.findChild<QLabel *>(QStringLiteral("previewCaption"));
            window.insertImages(pictures.at(k));

            // Interleaved, row by row: both see the same files, as warm in the cache.
            QList<Time> pageTimes;
            QList<Time> pictureTimes;
            QList<Time> pipelineTimes;
            const AppSettings read = loadSettings(config);
            const int rows = tree->topLevelItemCount();
            for (int round = 0; round < rounds; ++round) {
                for (int row = 0; row < rows; ++row) {
                    choose(pane, QStringLiteral("Picture"));
                    pictureTimes << pictureShownAfter(window, tree, row);
                    choose(pane, QStringLiteral("Page"));
                    // Another row first, waited for, so that the measured row finds the worker
                    // idle.
                    pagesShownAfter(tree, caption, (row + 1) % rows);
                    pageTimes << pagesShownAfter(tree, caption, row);
                    pipelineTimes << pagesMadeAfter(pageSourceOf(tree->topLevelItem(row)), read);
                }
            }
            report(
                QStringLiteral("  %1: Page preview").arg(kinds.at(k).name), figuresOf(pageTimes));
            report(QStringLiteral("  %1: Picture preview (reference)").arg(kinds.at(k).name),
                figuresOf(pictureTimes));
            report(QStringLiteral("  %1: the pages alone, no window").arg(kinds.at(k).name),
                figuresOf(pipelineTimes));
        }
    }
    return 0;
}
