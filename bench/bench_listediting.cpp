// SPDX-License-Identifier: GPL-3.0-or-later
// How long the window takes to answer when the list holds thousands of rows: adding them,
// removing, moving and turning 3,000 selected rows, emptying the list, and taking each back.
// Run by hand:
//
//     bench_listediting [rows] [repetitions]        (defaults: 10000 rows, 5 repetitions)
//
// Each figure is the time from the command to an idle event loop (the view laid out and
// painted), in a shown 800 x 500 window on the offscreen platform: the median wall time, the
// worst, and the median CPU time of the window's thread. Beside it, measured in the same run,
// the same change made the plain way: row by row on a plain QTreeWidget, as the list did it
// before (for insertion: header sizes, rows added at once, one sort).
//
// It drives the window only through its actions and invokable slots, so the same file builds
// against an older window; commands that window lacks are left out.

#include "items/sortableitem.h"
#include "mainwindow/mainwindow.h"
#include "pictures/imageloading.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>

#include <algorithm>
#include <ctime>
#include <functional>

namespace {

QTextStream out(stdout);

// A photo: soft colour fields under fine grain, saved as JPEG.
QImage photo(const QSize &size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor::fromHsv(int(random.bounded(360)), 90, 200));
    for (int i = 0; i < 40; ++i) {
        painter.setBrush(QColor::fromHsv(int(random.bounded(360)), 150, int(random.bounded(256))));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(
            QPoint(int(random.bounded(size.width())), int(random.bounded(size.height()))),
            size.width() / 6, size.height() / 8);
    }
    painter.end();
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int grain = int(random.bounded(13)) - 6;
            line[x] = qRgb(qBound(0, qRed(line[x]) + grain, 255),
                qBound(0, qGreen(line[x]) + grain, 255), qBound(0, qBlue(line[x]) + grain, 255));
        }
    }
    return image;
}

// A scanned page of line art: black strokes on slightly grey paper, saved as grey PNG.
QImage lineArt(const QSize &size, quint32 seed)
{
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(235);
    QRandomGenerator random(seed);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 300; ++i) {
        painter.setPen(QPen(Qt::black, 1 + random.bounded(3.0)));
        const QPoint from(int(random.bounded(size.width())), int(random.bounded(size.height())));
        painter.drawLine(
            from, from + QPoint(int(random.bounded(120)) - 60, int(random.bounded(120)) - 60));
    }
    return image;
}

// `count` picture files, copies of a few distinct ones under names of their own.
QStringList makePictures(const QString &folder, int count)
{
    QStringList originals;
    for (quint32 i = 0; i < 8; ++i) {
        const bool scan = i % 2 == 1;
        const QString path = QDir(folder).filePath(
            QStringLiteral("original%1.%2").arg(i).arg(scan ? "png" : "jpg"));
        if (scan)
            lineArt(QSize(1200, 1700), i).save(path);
        else
            photo(QSize(1600, 1200), i).save(path, nullptr, 88);
        originals << path;
    }
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString &original = originals.at(i % originals.size());
        const QString path = QDir(folder).filePath(QStringLiteral("page%1.%2")
                                                       .arg(i, 5, 10, QLatin1Char('0'))
                                                       .arg(QFileInfo(original).suffix()));
        QFile::copy(original, path);
        paths << path;
    }
    return paths;
}

// How long a change took: wall time, and the CPU time of the window's thread (on a machine
// shared with other work, the wall time also holds the waits for a core).
struct Sample
{
    double wallMs = 0;
    double cpuMs = 0;
};

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// From `run` to an idle event loop.
Sample timed(const std::function<void()> &run)
{
    const double cpuStart = threadCpuMs();
    QElapsedTimer clock;
    clock.start();
    run();
    QApplication::processEvents();
    return { clock.nsecsElapsed() / 1e6, threadCpuMs() - cpuStart };
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// 3,000 rows spread over the whole list, none of them the first.
QList<int> spreadRows(int rowCount)
{
    QList<int> rows;
    const int selected = std::min(3000, rowCount / 2);
    for (int i = 0; i < selected; ++i)
        rows << 1 + int(qint64(i) * (rowCount - 1) / selected);
    return rows;
}

void select(QTreeWidget *tree, const QList<int> &rows)
{
    const int lastColumn = tree->columnCount() - 1;
    QItemSelection selection;
    for (int row : rows)
        selection.select(tree->model()->index(row, 0), tree->model()->index(row, lastColumn));
    tree->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

struct Figure
{
    QString name;
    QList<Sample> times;
    QList<Sample> reference;
};

QList<double> wall(const QList<Sample> &samples)
{
    QList<double> values;
    for (const Sample &sample : samples)
        values << sample.wallMs;
    return values;
}

QList<double> cpu(const QList<Sample> &samples)
{
    QList<double> values;
    for (const Sample &sample : samples)
        values << sample.cpuMs;
    return values;
}

void report(const QList<Figure> &figures, int rows, int repetitions)
{
    out << "\n" << rows << " rows, " << repetitions << " runs (ms)\n";
    out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
               .arg("", -40)
               .arg("wall", 8)
               .arg("worst", 8)
               .arg("CPU", 8)
               .arg("row by row", 11)
               .arg("ratio", 8);
    for (const Figure &figure : figures) {
        const QList<double> walls = wall(figure.times);
        const double ours = median(walls);
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(figure.name, -40)
                   .arg(ours, 8, 'f', 1)
                   .arg(*std::max_element(walls.cbegin(), walls.cend()), 8, 'f', 1)
                   .arg(median(cpu(figure.times)), 8, 'f', 1);
        if (!figure.reference.isEmpty()) {
            const double theirs = median(wall(figure.reference));
            out << QStringLiteral(" %1 %2").arg(theirs, 11, 'f', 1).arg(theirs / ours, 7, 'f', 1)
                << "x";
        }
        out << "\n";
    }
    out << "wall and CPU: medians; row by row: the median wall time of the same change made row "
           "by row on a plain QTreeWidget\n";
    out.flush();
}

// The plain way, on a plain QTreeWidget with the same rows: what each change cost before.
class RowByRow
{
public:
    explicit RowByRow(const QStringList &paths)
    {
        tree.setColumnCount(6);
        tree.setSelectionBehavior(QAbstractItemView::SelectRows);
        tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
        tree.resize(530, 460);
        tree.show();
        this->paths = paths;
    }

    // Header sizes, rows added at once, one sort.
    void insert()
    {
        QList<QTreeWidgetItem *> rows;
        for (const QString &path : std::as_const(paths)) {
            const QSize size = imageSize(path);
            auto *row = new SortableItem(nullptr);
            row->setText(ColFilename, QFileInfo(path).fileName());
            row->setText(
                ColDimension, QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
            row->setText(ColPath, path);
            rows << row;
        }
        tree.addTopLevelItems(rows);
        tree.sortItems(ColFilename, Qt::AscendingOrder);
    }

    void remove()
    {
        const QList<QTreeWidgetItem *> selected = tree.selectedItems();
        for (QTreeWidgetItem *item : selected)
            delete tree.takeTopLevelItem(tree.indexOfTopLevelItem(item));
    }

    // Each selected row moves past the row above it, one model change per row.
    void moveUp()
    {
        QList<int> rows;
        const QList<QTreeWidgetItem *> selected = tree.selectedItems();
        for (QTreeWidgetItem *item : selected)
            rows << tree.indexOfTopLevelItem(item);
        std::sort(rows.begin(), rows.end());
        for (int row : std::as_const(rows)) {
            if (row > 0)
                tree.insertTopLevelItem(row, tree.takeTopLevelItem(row - 1));
        }
    }

    void turnLeft()
    {
        const QList<QTreeWidgetItem *> selected = tree.selectedItems();
        for (QTreeWidgetItem *item : selected) {
            item->setText(ColRotateLeft, QStringLiteral("true"));
            item->setText(ColRotateRight, QStringLiteral("false"));
        }
    }

    QTreeWidget tree;
    QStringList paths;
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Paginor"));
    QCoreApplication::setOrganizationName(QStringLiteral("Orlventa"));
    setUpImageReading();
    const int rowCount = argc > 1 ? std::max(10, QString::fromLocal8Bit(argv[1]).toInt()) : 10000;
    const int repetitions = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 5;

    QTemporaryDir folder;
    if (!folder.isValid()) {
        out << "cannot create a temporary folder\n";
        return 1;
    }
    // The window keeps its list for the next session in the data folder: keep that here too.
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.filePath(QStringLiteral("data"))));
    out << "writing " << rowCount << " pictures (photos and scanned line art)...\n";
    out.flush();
    const QStringList paths = makePictures(folder.path(), rowCount);
    const QList<int> spread = spreadRows(rowCount);

    MainWindow window(folder.filePath(QStringLiteral("config.ini")));
    window.show();
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    auto action
        = [&window](const char *name) { return window.findChild<QAction *>(QLatin1String(name)); };
    QAction *undo = action("actionUndo");
    QAction *redo = action("actionRedo");
    auto trigger = [](QAction *command) { return [command] { command->trigger(); }; };

    Figure insert { QStringLiteral("add the pictures"), {}, {} };
    Figure insertUndo { QStringLiteral("  undo"), {}, {} };
    const QString spreadRowsText = QString::number(spread.size());
    Figure remove { QStringLiteral("Remove %1 spread rows").arg(spreadRowsText), {}, {} };
    Figure removeUndo { QStringLiteral("  undo"), {}, {} };
    Figure removeRedo { QStringLiteral("  redo"), {}, {} };
    Figure removeBlock { QStringLiteral("Remove a block of %1 rows").arg(spreadRowsText), {}, {} };
    Figure removeBlockUndo { QStringLiteral("  undo"), {}, {} };
    Figure moveUp { QStringLiteral("Move Up %1 spread rows").arg(spreadRowsText), {}, {} };
    Figure moveUndo { QStringLiteral("  undo"), {}, {} };
    Figure moveOne { QStringLiteral("Move Up one row in the middle"), {}, {} };
    Figure drag { QStringLiteral("drag %1 spread rows to the top").arg(spreadRowsText), {}, {} };
    Figure dragUndo { QStringLiteral("  undo"), {}, {} };
    Figure turn { QStringLiteral("Turn left %1 spread rows").arg(spreadRowsText), {}, {} };
    Figure turnUndo { QStringLiteral("  undo"), {}, {} };
    Figure clear { QStringLiteral("New"), {}, {} };
    Figure clearUndo { QStringLiteral("  undo"), {}, {} };

    for (int run = 0; run < repetitions; ++run) {
        RowByRow plain(paths);
        insert.reference << timed([&plain] { plain.insert(); });
        insert.times << timed([&window, &paths] { window.insertImages(paths); });
        if (undo) {
            insertUndo.times << timed(trigger(undo));
            timed(trigger(redo));
        }

        select(&plain.tree, spread);
        remove.reference << timed([&plain] { plain.remove(); });
        select(tree, spread);
        remove.times << timed(trigger(action("actionRemove")));
        if (undo) {
            removeUndo.times << timed(trigger(undo));
            removeRedo.times << timed(trigger(redo));
            timed(trigger(undo));
        }

        QList<int> block;
        for (int row = 0; row < spread.size(); ++row)
            block << (rowCount - int(spread.size())) / 2 + row;
        RowByRow plainBlock(paths);
        plainBlock.insert();
        select(&plainBlock.tree, block);
        removeBlock.reference << timed([&plainBlock] { plainBlock.remove(); });
        select(tree, block);
        removeBlock.times << timed(trigger(action("actionRemove")));
        if (undo)
            removeBlockUndo.times << timed(trigger(undo));

        RowByRow plainMoves(paths);
        plainMoves.insert();
        select(&plainMoves.tree, spread);
        moveUp.reference << timed([&plainMoves] { plainMoves.moveUp(); });
        select(tree, spread);
        moveUp.times << timed(trigger(action("actionMove_Up")));
        if (undo)
            moveUndo.times << timed(trigger(undo));

        select(tree, { rowCount / 2 });
        moveOne.times << timed(trigger(action("actionMove_Up")));

        select(tree, spread);
        bool dragged = false;
        const Sample dragTime = timed([&window, &dragged] {
            dragged = QMetaObject::invokeMethod(&window, "moveSelectedRowsTo", Q_ARG(int, 0));
        });
        if (dragged) {
            drag.times << dragTime;
            dragUndo.times << timed(trigger(undo));
        }

        if (QAction *turnLeft = action("actionTurn_Left")) {
            select(&plainMoves.tree, spread);
            turn.reference << timed([&plainMoves] { plainMoves.turnLeft(); });
            select(tree, spread);
            turn.times << timed(trigger(turnLeft));
            turnUndo.times << timed(trigger(undo));
        }

        clear.times << timed(trigger(action("actionNew")));
        if (undo) {
            clearUndo.times << timed(trigger(undo));
            timed(trigger(redo));
        }
        out << "  run " << run + 1 << " of " << repetitions << " done\n";
        out.flush();
    }

    QList<Figure> figures;
    for (const Figure &figure :
        { insert, insertUndo, remove, removeUndo, removeRedo, removeBlock, removeBlockUndo, moveUp,
            moveUndo, moveOne, drag, dragUndo, turn, turnUndo, clear, clearUndo }) {
        if (!figure.times.isEmpty())
            figures << figure;
    }
    report(figures, rowCount, repetitions);
    return 0;
}
