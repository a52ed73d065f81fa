// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PDFWRITER_H
#define PDFWRITER_H

#include "pages/displaygeometry.h"
#include "pages/pagerenderer.h"
#include "pdf/pageoptions.h"
#include "pictures/picturefaults.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <atomic>

// Writes pages into one PDF of its own making: worker threads decode, fit and encode the
// pictures, one writer appends the encoded pages in order, with a bounded number in flight. The
// target is replaced only when the document is complete; a failed or cancelled run leaves an
// existing file as it was and no partial file behind. Knows nothing of dialogs: problems are
// reported by signal and by errorString().
class PdfWriter : public QObject
{
    Q_OBJECT

public:
    enum class Result { Written, Cancelled, Failed };

    // One document of a run of several.
    struct PdfBook
    {
        QList<PageSource> pages;
        QString target;
        // The document's title; empty: the target's name.
        QString title;
        // The document's author; empty: the writer's (setAuthor()).
        QString author = {};
        // Files the book was made from besides those its pages are read from (pictures refused
        // as unreadable): no part replaces them either.
        QStringList inputs = {};
    };
    // What a comic archive's ComicInfo.xml gives the book whose pages come from it (see
    // bookComicInfo(), pictures/comicinfo.h), each where the caller was given none: its title,
    // its author, and a right-to-left direction, which the PDF's viewer preferences say and a
    // split of spreads follows (ltr becomes rtl; a turned spread and Both follow by themselves).
    struct ComicMetadataUse
    {
        bool enabled = false;
        bool title = true;
        bool author = true;
        bool direction = true;
    };
    struct BookReport
    {
        Result result = Result::Written;
        QString error;
        // Pictures that could not be read, or only in part, and why (one fault for each).
        QStringList unreadable;
        QList<PictureFault> faults;
        // The files written: the target, or its parts.
        QStringList files;
        int pages = 0;
        QList<int> oversizedPages;
    };

    explicit PdfWriter(QObject *parent = nullptr);

    // Worker threads that prepare pages; 0 (the default) uses every core.
    void setThreadCount(int threads);

    // Runs to the end in the calling thread (which may be a worker thread). With no pages the
    // document is one blank page. Pictures that cannot be read give blank pages, those read only
    // in part pages of what could be read; both are listed in unreadableFiles() with their
    // faults in unreadableFaults(), and the run still counts as written.
    // A full disk stops the run at the first write that fails.
    Result write(const QList<PageSource> &pages, const DisplayGeometry &display,
        const QString &targetPath, const PageOptions &options = {});

    // The document's title (empty, the default: the target's name) and author (empty: none).
    void setTitle(const QString &title);
    void setAuthor(const QString &author);
    // Larger documents are written in parts "Name (1 of 3).pdf" and so on, cut between pages,
    // none larger than `bytes` unless a single page is; 0 (the default) means no limit.
    void setMaxFileSize(qint64 bytes);
    // The name of a part is checked as a target is (links followed; never a folder, a read-only
    // file, a file that pages come from or another book's file) and, since no one was asked
    // about it, an existing file of that name that is not a PDF is kept unless `replace`
    // (paginor-cli's --force). Off by default.
    void setReplaceOtherFiles(bool replace);
    // For write(): what PdfBook::inputs is for a book of writeBooks().
    void setInputFiles(const QStringList &files);
    // The bookmarks of PDFs that pages come from become bookmarks of the book; off by default.
    void setSourceBookmarks(bool keep);
    // Books take what their ComicInfo.xml gives; off by default.
    void setComicMetadata(const ComicMetadataUse &use);

    // Writes the books one after another with one set of workers, which go on to the next
    // book's pictures while one book is finished. A book that cannot be written does not stop
    // the others; a cancelled run reports the books not finished as cancelled.
    QList<BookReport> writeBooks(const QList<PdfBook> &books, const DisplayGeometry &display,
        const PageOptions &options = {});

    // May be called from any thread, even before write() starts; the run stops before its next
    // page. A writer once cancelled stays cancelled: use a new one for the next run.
    void cancel();

    QStringList unreadableFiles() const;
    QList<PictureFault> unreadableFaults() const;
    QString errorString() const;
    // Of the last write(): the files written, and pages alone larger than the limit (from 1).
    QStringList writtenFiles() const;
    QList<int> oversizedPages() const;
    // Of the last writeBooks(), so far.
    QList<BookReport> bookReports() const;

signals:
    // Counts pages, which a picture may give more than one of; the total is known from the
    // start (pagesOf(), pageRuns()) and changes only when a picture has changed since it was
    // listed, or when a long strip cut in its gutters makes more pages than cut at page height
    // (as soon as its run is cut).
    void pageWritten(int done, int total);
    void failed(const QString &message);
    // A book of writeBooks() is done with; bookReports() has its report.
    void bookFinished(int book);

private:
    class PictureQueue;
    struct PageCount
    {
        int done;
        int total;
    };

    Result fail(const QString &message);
    // Gives every file the run writes its one owner (claimedFiles).
    void claimFiles(const QList<PdfBook> &books);
    // The book's title, author and direction from its archive's ComicInfo.xml, as far as asked
    // for: the options it is written with.
    PageOptions withComicMetadata(PdfBook &book, const PageOptions &options) const;
    // Writes one book of a run; false when the run was cancelled during it.
    bool writeBook(const PdfBook &book, const QList<PageRun> &runs, qsizetype bookIndex,
        const DisplayGeometry &display, const PageOptions &options, PictureQueue &pictures,
        PageCount &count, BookReport &report);
    void reportNotWrittenFrom(const QList<PdfBook> &books, qsizetype failedBook);
    void reportCancelledFrom(qsizetype bookCount);

    int threadCount = 0;
    QString documentTitle;
    QString documentAuthor;
    qint64 maxFileSize = 0;
    bool replaceOtherFiles = false;
    QStringList inputFiles;
    bool sourceBookmarks = false;
    ComicMetadataUse comicMetadata;
    // The file each book of the run writes (links followed), by book.
    QHash<QString, qsizetype> claimedFiles;
    QList<BookReport> reports;
    std::atomic_bool cancelRequested { false };
    QStringList unreadable;
    QList<PictureFault> faults;
    QString error;
};

#endif
