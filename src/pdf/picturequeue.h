// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PICTUREQUEUE_H
#define PICTUREQUEUE_H

#include "pdf/pdfwriter.h"
#include "pdf/picturepages.h"

#include <QFuture>
#include <QList>
#include <QSize>
#include <QThreadPool>

#include <atomic>
#include <deque>

// The pictures of every book in one queue, handed to the workers in order with a bounded number
// in flight, so that memory stays the same however long the list is and however many
// workers there are. Enough are in hand that no worker waits while one picture holds up the writer:
// a large progressive JPEG can take as long as twenty ordinary pictures, and with only two per
// worker in hand the others finished theirs and slept. The finished pages waiting for the writer
// are what the window costs, so beyond two per worker it is bounded by their bytes as well as by
// the count (the decoded pixels are bounded by the PixelBudget whatever the window). The unit
// of work is a run of pictures that make their pages together (pageRuns(): a long strip cut in
// slices), most often one picture.
class PdfWriter::PictureQueue
{
public:
    // `options`: those of each book.
    PictureQueue(const QList<PdfBook> &books, const QList<QList<PageRun>> &runs,
        const QSize &display, const QList<PageOptions> &options, int threadCount,
        const std::atomic_bool &cancelRequested);
    // Workers still running finish their picture without starting another.
    ~PictureQueue();

    // Pictures of a book that cannot be written are not prepared.
    void skipBook(qsizetype book);
    void prepareMore();
    // Waits for the next run's pages (one PicturePages for each of its pictures) and hands out
    // another run.
    QList<PicturePages> take();

private:
    // Encoded pages waiting for the writer, beyond the two per worker always in hand.
    static constexpr qint64 mostBytesWaiting = qint64(64) << 20;

    // Whether another run may be handed out: always one; then while the pages in hand stay within
    // a few per place, two per worker, and up to 32 while their bytes stay within the bound.
    bool mayTakeAnother() const;

    struct Picture
    {
        qsizetype book;
        qsizetype index; // of the book's runs
    };

    const QList<PdfBook> &books;
    const QList<QList<PageRun>> &runs;
    const QSize display;
    const QList<PageOptions> options;
    const std::atomic_bool &cancelRequested;
    std::atomic_bool abandoned { false };
    QList<Picture> pictures;
    QList<bool> skipped;
    bool serial = false;
    qsizetype alwaysInFlight = 1;
    qsizetype maxInFlight = 1;
    // What the runs written so far made, for the bytes a run in hand will hold.
    qint64 runsTaken = 0;
    qint64 bytesTaken = 0;
    qint64 bytesPerRun = 1;
    qsizetype next = 0;
    // The runs in flight are the last of those handed out: pictures[next - inFlight.size()] on.
    std::deque<QFuture<QList<PicturePages>>> inFlight;
    // The pages the runs in flight were counted with.
    qsizetype pagesInFlight = 0;
    QThreadPool pool;
};

#endif
