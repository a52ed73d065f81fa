// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/pagepreviewer.h"

#include "pictures/comicinfo.h"
#include "pictures/picturesource.h"

#include <QtConcurrent>

PagePreviewer::PagePreviewer(QObject *parent) : QObject(parent)
{
    connect(&watcher, &QFutureWatcherBase::finished, this, &PagePreviewer::finished);
}

PagePreviewer::~PagePreviewer()
{
    watcher.waitForFinished();
}

void PagePreviewer::request(const Request &request)
{
    if (busy) {
        waiting = request;
        runningWanted = false;
        return;
    }
    start(request);
}

void PagePreviewer::cancel()
{
    waiting.reset();
    runningWanted = false;
}

void PagePreviewer::start(const Request &request)
{
    running = request;
    runningWanted = true;
    busy = true;
    watcher.setFuture(QtConcurrent::run([this, request] {
        const PageOptions options = readsRightToLeft(request.bookFirstPage)
            ? readingRightToLeft(request.options)
            : request.options;
        if (!request.strip.isEmpty())
            return previewStripPages(
                request.strip, request.stripRun, request.inStrip, request.display, options);
        return previewPages(request.source, request.display, options);
    }));
}

bool PagePreviewer::readsRightToLeft(const QString &firstPage)
{
    QString archive;
    if (firstPage.isEmpty() || !parseMemberReference(firstPage, &archive))
        return false;
    const QMutexLocker locker(&directionsLock);
    const auto known = directions.constFind(archive);
    if (known != directions.cend())
        return *known;
    const bool rightToLeft = comicInfoOf(archive).rightToLeft;
    directions.insert(archive, rightToLeft);
    return rightToLeft;
}

void PagePreviewer::finished()
{
    busy = false;
    if (runningWanted) {
        runningWanted = false;
        emit ready(running, watcher.result());
    }
    if (waiting) {
        const Request next = *waiting;
        waiting.reset();
        start(next);
    }
}
