// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PAGEPREVIEWER_H
#define PAGEPREVIEWER_H

#include "pdf/pageimage.h"

#include <QFutureWatcher>
#include <QHash>
#include <QMutex>
#include <QObject>

#include <optional>

// Makes the page preview of one row at a time on a worker, so that the window never waits for
// it. A request made while another is being made waits, and only the newest waiting request is
// made next; the result of a request that a newer one has replaced is dropped.
class PagePreviewer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        PageSource source;
        QSize display;
        PageOptions options;
        // Where the row's pages stand in the book, from 1, and how many pages the book has.
        int firstPage = 1;
        int bookPages = 1;
        // With ComicMetadata on, the book's first page: a book read right to left by the
        // ComicInfo.xml of its archive is previewed so, as the PDF will be written.
        QString bookFirstPage = {};
        // A row of a strip run: the run's pictures and pages, the row's place among them, and
        // firstPage is where the run's pages stand.
        QList<PageSource> strip = {};
        PageRun stripRun = {};
        qsizetype inStrip = 0;
    };

    explicit PagePreviewer(QObject *parent = nullptr);
    // Waits for the page being made.
    ~PagePreviewer() override;

    void request(const Request &request);
    // Drops the waiting request and the result of the one being made.
    void cancel();

signals:
    void ready(const PagePreviewer::Request &request, const PicturePreview &preview);

private:
    void start(const Request &request);
    void finished();
    // Whether the ComicInfo.xml of the archive of `firstPage` says right to left; each archive
    // is read once (a solid one is decompressed up to the file). Called on the worker.
    bool readsRightToLeft(const QString &firstPage);

    QFutureWatcher<PicturePreview> watcher;
    Request running;
    std::optional<Request> waiting;
    bool runningWanted = false;
    // From start() until finished() has heard of it.
    bool busy = false;
    QMutex directionsLock;
    QHash<QString, bool> directions;
};

#endif
