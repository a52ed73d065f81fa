// SPDX-License-Identifier: GPL-3.0-or-later
// How long the list takes to put 10,000 rows in each page order, the way adding pictures sorts
// them: rows of the image list in a shuffled order, sorted by the list itself. Run by hand:
//
//     bench_pageorder [rows] [repetitions]        (defaults: 10000 rows, 5 repetitions)
//
// The names are those of a comic series (ch01/001.jpg ... with a few covers and extras, some in
// upper case). Each order is timed on the same shuffles; "name", the default order, is the
// reference.

#include "items/imagelistwidget.h"
#include "items/sortableitem.h"
#include "pictures/nameorder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>

#include <algorithm>

namespace {

QTextStream out(stdout);

// Row names as Open Folder lists them in the folder-by-folder order, which shows the folder.
QStringList seriesNames(int count)
{
    QStringList names;
    const int pagesPerChapter = 40;
    for (int i = 0; names.size() < count; ++i) {
        const int chapter = i / pagesPerChapter + 1;
        const int page = i % pagesPerChapter + 1;
        const QString folder = QStringLiteral("Chapter %1").arg(chapter);
        if (page == 1)
            names << folder + QStringLiteral("/Cover.JPG");
        names << folder + QStringLiteral("/page%1.jpg").arg(page);
    }
    names.resize(count);
    return names;
}

double sortMs(ImageListWidget &list, const QStringList &names, PageOrder order, quint32 seed)
{
    QStringList shuffled = names;
    std::shuffle(shuffled.begin(), shuffled.end(), QRandomGenerator(seed));
    list.clear();
    QList<QTreeWidgetItem *> rows;
    for (const QString &name : shuffled) {
        auto *row = new SortableItem(nullptr);
        row->setText(ColFilename, name);
        rows << row;
    }
    list.addTopLevelItems(rows);
    list.setPageOrder(order);
    QElapsedTimer clock;
    clock.start();
    list.sortItems(ColFilename, Qt::AscendingOrder);
    return clock.nsecsElapsed() / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rowCount = argc > 1 ? std::max(10, QString::fromLocal8Bit(argv[1]).toInt()) : 10000;
    const int repetitions = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 5;

    const QStringList names = seriesNames(rowCount);
    ImageListWidget list;
    const QList<PageOrder> orders { PageOrder::Name, PageOrder::Numeric, PageOrder::Folders };
    QList<QList<double>> times(orders.size());
    for (int run = 0; run < repetitions; ++run) {
        for (int i = 0; i < orders.size(); ++i)
            times[i] << sortMs(list, names, orders.at(i), quint32(run + 1));
    }

    out << rowCount << " rows, median of " << repetitions << " sorts of a shuffled list (ms)\n";
    const double reference = median(times.at(0));
    for (int i = 0; i < orders.size(); ++i) {
        const double ms = median(times.at(i));
        out << QStringLiteral("%1 %2 %3x\n")
                   .arg(pageOrderToText(orders.at(i)), -10)
                   .arg(ms, 9, 'f', 1)
                   .arg(ms / reference, 6, 'f', 1);
    }
    return 0;
}
