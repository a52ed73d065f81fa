// SPDX-License-Identifier: GPL-3.0-or-later
#include "jobfloor.h"

#include "pictures/folderwalk.h"
#include "pictures/imageloading.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPair>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

QList<PageSource> listPictures(
    const QString &folder, const std::function<Turn(const QSize &)> &turnFor)
{
    QStringList paths
        = walkFolder(folder, imageFilterPatterns().split(QLatin1Char(' '), Qt::SkipEmptyParts));
    std::sort(paths.begin(), paths.end());
    QList<PageSource> pages;
    for (const QString &path : std::as_const(paths)) {
        const QSize size = imageSize(path);
        pages.append({ path, turnFor(size), size });
    }
    return pages;
}

// The pictures as the floor decodes them: the longest first, so that the last to finish is a
// short one and the threads end together, as well as any order could make them. Each picture is
// timed once, here; `order` then lists them, a turn and a path a line.
bool writeFloorOrder(const QList<PageSource> &pages, const QSize &box, const QString &order)
{
    QList<QPair<qint64, PageSource>> timed;
    for (const PageSource &page : pages) {
        QElapsedTimer timer;
        timer.start();
        QSize fullSize;
        loadPageImage(page.path, page.turn == Turn::None ? box : box.transposed(), &fullSize);
        timed.append({ timer.nsecsElapsed(), page });
    }
    std::stable_sort(
        timed.begin(), timed.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QFile file(order);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    for (const auto &[nanoseconds, page] : std::as_const(timed))
        out << int(page.turn) << '\t' << page.path << '\n';
    return true;
}

QList<PageSource> readFloorOrder(const QString &order)
{
    QList<PageSource> pages;
    QFile file(order);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return pages;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab > 0)
            pages.append({ line.mid(tab + 1), Turn(line.left(tab).toInt()) });
    }
    return pages;
}

// The least decoding that can make each page: each picture decoded as the job decodes it (a
// JPEG reduced by its library as far as the fitted size allows, the others in full) and thrown
// away, on `threads` threads that each take the next picture when done.
int runFloor(const QList<PageSource> &pages, const QSize &box, int threads)
{
    std::atomic<qsizetype> next { 0 };
    std::atomic_bool allRead { true };
    auto decode = [&] {
        for (qsizetype i = next++; i < pages.size(); i = next++) {
            QSize fullSize;
            const QSize turnedBox = pages.at(i).turn == Turn::None ? box : box.transposed();
            if (loadPageImage(pages.at(i).path, turnedBox, &fullSize).isNull())
                allRead = false;
        }
    };
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t)
        workers.emplace_back(decode);
    decode();
    for (std::thread &worker : workers)
        worker.join();
    return allRead ? 0 : 1;
}
