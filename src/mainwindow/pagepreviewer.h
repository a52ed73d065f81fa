// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PAGEPREVIEWER_H
#define PAGEPREVIEWER_H

#include "pdf/pageimage.h"

#include <QFutureWatcher>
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
        // A row of a strip run: the run's pictures and pages, the row's place among them, and
        // firstPage is where the run's pages stand.
        QList<PageSource> strip;
        PageRun stripRun;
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

    QFutureWatcher<PicturePreview> watcher;
    Request running;
    std::optional<Request> waiting;
    bool runningWanted = false;
    // From start() until finished() has heard of it.
    bool busy = false;
};

#endif
