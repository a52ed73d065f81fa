// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturequeue.h"

#include <QThread>
#include <QtConcurrent>

#include <algorithm>

PdfWriter::PictureQueue::PictureQueue(const QList<PdfBook> &books,
    const QList<QList<PageRun>> &runs, const QSize &display, const QList<PageOptions> &options,
    int threadCount, const std::atomic_bool &cancelRequested) :
    books(books),
    runs(runs),
    display(display),
    options(options),
    cancelRequested(cancelRequested),
    skipped(books.size(), false)
{
    for (qsizetype book = 0; book < books.size(); ++book) {
        for (qsizetype index = 0; index < runs.at(book).size(); ++index)
            pictures.append({ book, index });
    }
    const int workers = threadCount > 0 ? threadCount : QThread::idealThreadCount();
    // One thread means this one: each picture is made into pages right before they are
    // written.
    serial = workers <= 1;
    pool.setMaxThreadCount(qMax(1, workers));
    constexpr qsizetype mostInFlight = 32;
    alwaysInFlight = serial ? 1 : qMin<qsizetype>(2 * workers, mostInFlight);
    maxInFlight = serial ? 1 : mostInFlight;
    // Until pages have been made, a run is taken to cost its display's pixels.
    const bool colour = std::any_of(options.cbegin(), options.cend(),
        [](const PageOptions &book) { return book.treatments.colour; });
    bytesPerRun = qint64(display.width()) * display.height() * (colour ? 3 : 1);
}

PdfWriter::PictureQueue::~PictureQueue()
{
    abandoned = true;
    pool.waitForDone();
}

void PdfWriter::PictureQueue::skipBook(qsizetype book)
{
    skipped[book] = true;
}

void PdfWriter::PictureQueue::prepareMore()
{
    while (next < pictures.size() && mayTakeAnother()) {
        const Picture picture = pictures.at(next++);
        const PageRun run = runs.at(picture.book).at(picture.index);
        pagesInFlight += run.pages;
        if (skipped.at(picture.book)) {
            inFlight.push_back(QtFuture::makeReadyFuture(QList<PicturePages>(run.count)));
            continue;
        }
        const QList<PageSource> &sources = books.at(picture.book).pages;
        const PageOptions &bookOptions = options.at(picture.book);
        if (serial) {
            inFlight.push_back(
                QtFuture::makeReadyFuture(makeRunPages(sources, run, display, bookOptions)));
            continue;
        }
        inFlight.push_back(QtConcurrent::run(&pool, [this, &sources, run, bookOptions] {
            if (cancelRequested || abandoned)
                return QList<PicturePages>(run.count);
            return makeRunPages(sources, run, display, bookOptions);
        }));
    }
}

QList<PicturePages> PdfWriter::PictureQueue::take()
{
    const Picture front = pictures.at(next - qsizetype(inFlight.size()));
    pagesInFlight -= runs.at(front.book).at(front.index).pages;
    const QList<PicturePages> run = inFlight.front().result();
    inFlight.pop_front();
    ++runsTaken;
    for (const PicturePages &picture : run) {
        for (const EncodedPage &page : picture.pages)
            bytesTaken += page.data.size();
    }
    if (bytesTaken > 0)
        bytesPerRun = qMax<qint64>(1, bytesTaken / runsTaken);
    prepareMore();
    return run;
}

bool PdfWriter::PictureQueue::mayTakeAnother() const
{
    const auto inHand = qsizetype(inFlight.size());
    if (inHand == 0)
        return true;
    // A strip run holds many pages: runs are handed out while the pages in hand stay within
    // a few for each place, so that encoded strips do not pile up behind a slow run.
    constexpr qsizetype pagesPerPlace = 8;
    if (pagesInFlight >= pagesPerPlace * alwaysInFlight)
        return false;
    if (inHand < alwaysInFlight)
        return true;
    return inHand < maxInFlight && (inHand + 1) * bytesPerRun <= mostBytesWaiting;
}
