// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdfwriter.h"

#include "pdf/bookoutput.h"
#include "pdf/outline.h"
#include "pdf/partfile.h"
#include "pdf/pdfstream.h"
#include "pdf/picturepages.h"
#include "pdf/picturequeue.h"
#include "pdf/replacerules.h"
#include "pictures/archivesession.h"
#include "pictures/comicinfo.h"
#include "pictures/pdfreading.h"
#include "pictures/picturesource.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

DocumentInfo documentInfo(const QString &targetPath, const QString &title, const QString &author)
{
    DocumentInfo info;
    info.title = title.isEmpty() ? QFileInfo(targetPath).completeBaseName() : title;
    info.author = author;
    info.creator = QStringLiteral("Paginor");
    info.producer = QStringLiteral("Paginor " PAGINOR_VERSION);
    info.created = QDateTime::currentDateTime();
    return info;
}

QStringList pathsOf(const QList<PageSource> &pages)
{
    QStringList paths;
    paths.reserve(pages.size());
    for (const PageSource &page : pages)
        paths.append(page.path);
    return paths;
}

// The files a book's pages are read from (a PDF re-fitted to the display, which the window
// suggests as the name, an archive, a picture): replacing one would destroy the source with the
// book.
FileIdentities sourcesOf(const QList<PageSource> &pages)
{
    FileIdentities sources;
    QString last;
    for (const PageSource &page : pages) {
        const QString file = pictureFile(page.path);
        if (file == last)
            continue;
        last = file;
        sources.add(file);
    }
    return sources;
}

QString notWrittenMessage(const QString &target, const QString &reason)
{
    return PdfWriter::tr("Could not write \"%1\": %2.")
        .arg(QDir::toNativeSeparators(target), reason);
}

int pagesOfRuns(const QList<PageRun> &runs)
{
    int pages = 0;
    for (const PageRun &run : runs)
        pages += run.pages;
    return pages;
}

// Viewers that honour it turn the pages of a right-to-left book (manga) the other way.
QByteArray catalogEntriesFor(const PageOptions &options)
{
    return options.treatments.rightToLeft
        ? QByteArrayLiteral("/ViewerPreferences << /Direction /R2L >>")
        : QByteArray();
}

} // namespace

PdfWriter::PdfWriter(QObject *parent) : QObject(parent) { }

void PdfWriter::setThreadCount(int threads)
{
    threadCount = threads;
}

void PdfWriter::cancel()
{
    cancelRequested = true;
}

QStringList PdfWriter::unreadableFiles() const
{
    return unreadable;
}

QList<PictureFault> PdfWriter::unreadableFaults() const
{
    return faults;
}

QString PdfWriter::errorString() const
{
    return error;
}

PdfWriter::Result PdfWriter::fail(const QString &message)
{
    error = message;
    emit failed(message);
    return Result::Failed;
}

void PdfWriter::setTitle(const QString &title)
{
    documentTitle = title;
}

void PdfWriter::setAuthor(const QString &author)
{
    documentAuthor = author;
}

void PdfWriter::setReplaceOtherFiles(bool replace)
{
    replaceOtherFiles = replace;
}

void PdfWriter::setInputFiles(const QStringList &files)
{
    inputFiles = files;
}

void PdfWriter::setMaxFileSize(qint64 bytes)
{
    maxFileSize = bytes;
}

void PdfWriter::setSourceBookmarks(bool keep)
{
    sourceBookmarks = keep;
}

void PdfWriter::setComicMetadata(const ComicMetadataUse &use)
{
    comicMetadata = use;
}

QStringList PdfWriter::writtenFiles() const
{
    return reports.isEmpty() ? QStringList() : reports.constFirst().files;
}

QList<int> PdfWriter::oversizedPages() const
{
    return reports.isEmpty() ? QList<int>() : reports.constFirst().oversizedPages;
}

QList<PdfWriter::BookReport> PdfWriter::bookReports() const
{
    return reports;
}

PdfWriter::Result PdfWriter::write(const QList<PageSource> &pages, const DisplayGeometry &display,
    const QString &targetPath, const PageOptions &options)
{
    unreadable.clear();
    faults.clear();
    error.clear();
    const QList<BookReport> written = writeBooks(
        { { pages, targetPath, documentTitle, QString(), inputFiles } }, display, options);
    if (written.isEmpty())
        return Result::Failed;
    unreadable = written.constFirst().unreadable;
    faults = written.constFirst().faults;
    error = written.constFirst().error;
    return written.constFirst().result;
}

QList<PdfWriter::BookReport> PdfWriter::writeBooks(
    const QList<PdfBook> &givenBooks, const DisplayGeometry &display, const PageOptions &options)
{
    reports.clear();
    error.clear();
    // Archives are read on from page to page, not opened afresh for each; declared first, so
    // that it outlives the threads that read.
    const ArchiveReadingSession archives;
    // The pages of a PDF are drawn from one open document, not one opened for each.
    const PdfReadingSession pdfs;

    const QString problem = displayGeometryProblem(display);
    if (!problem.isEmpty()) {
        fail(problem);
        return reports;
    }

    claimFiles(givenBooks);

    // Whether a picture makes two pages follows from its size: the total is known at the start,
    // but for the pages a long strip's cuts in gutters add.
    const QSize displaySize(display.width, display.height);
    QList<PdfBook> books = givenBooks;
    QList<PageOptions> bookOptions;
    QList<QList<PageRun>> runs;
    PageCount count { 0, 0 };
    for (PdfBook &book : books) {
        bookOptions.append(withComicMetadata(book, options));
        const PageTreatments &treatments = bookOptions.constLast().treatments;
        book.pages = withSizesForCounting(book.pages, treatments);
        runs.append(pageRuns(book.pages, displaySize, treatments));
        count.total += pagesOfRuns(runs.constLast());
    }
    // One pool and one queue of pictures for all books: the workers go on to the next book's
    // pictures while the last pages of one are written and its file is put in place.
    PictureQueue pictures(books, runs, displaySize, bookOptions, threadCount, cancelRequested);
    bool cancelled = false;
    // Memory the writer cannot get ends the run; the workers' own shortage only costs a page.
    bool outOfMemory = false;
    qsizetype bookIndex = 0;
    try {
        pictures.prepareMore();
        for (; bookIndex < books.size(); ++bookIndex) {
            BookReport report;
            if (!writeBook(books.at(bookIndex), runs.at(bookIndex), bookIndex, display,
                    bookOptions.at(bookIndex), pictures, count, report)) {
                cancelled = true;
                break;
            }
            reports.append(report);
            emit bookFinished(int(bookIndex));
        }
    } catch (const std::bad_alloc &) {
        outOfMemory = true;
    }

    if (outOfMemory)
        reportNotWrittenFrom(books, bookIndex);
    else if (cancelled)
        reportCancelledFrom(books.size());
    return reports;
}

void PdfWriter::claimFiles(const QList<PdfBook> &books)
{
    // The book of that name rather than one whose name is a link to it, else the first. The
    // others are not written, and no part replaces another book's file.
    claimedFiles.clear();
    for (const bool throughLinks : { false, true }) {
        for (qsizetype book = 0; book < books.size(); ++book) {
            const QString &name = books.at(book).target;
            if (QFileInfo(name).isSymLink() != throughLinks)
                continue;
            QString ignored;
            const QString target = writeTargetOf(name, &ignored);
            if (!target.isEmpty() && !claimedFiles.contains(target))
                claimedFiles.insert(target, book);
        }
    }
}

PageOptions PdfWriter::withComicMetadata(PdfBook &book, const PageOptions &options) const
{
    if (!comicMetadata.enabled)
        return options;
    const ComicInfo info = bookComicInfo(pathsOf(book.pages));
    if (comicMetadata.title && !info.bookTitle().isEmpty())
        book.title = info.bookTitle();
    if (comicMetadata.author && !info.writer.isEmpty())
        book.author = info.writer;
    return comicMetadata.direction && info.rightToLeft ? readingRightToLeft(options) : options;
}

bool PdfWriter::writeBook(const PdfBook &book, const QList<PageRun> &runs, qsizetype bookIndex,
    const DisplayGeometry &display, const PageOptions &options, PictureQueue &pictures,
    PageCount &count, BookReport &report)
{
    // A failure at a part names the part.
    auto cannotWrite = [&](const QString &reason, const QString &file = QString()) {
        report.result = Result::Failed;
        report.error = notWrittenMessage(file.isEmpty() ? book.target : file, reason);
        emit failed(report.error);
    };

    QString reason;
    // Links are followed to the file they lead to, which is replaced; the links stay.
    const QString target = writeTargetOf(book.target, &reason);
    QString refusal = target.isEmpty() ? reason : replaceRefusal(target);
    const FileIdentities sources = sourcesOf(book.pages);
    FileIdentities inputs;
    for (const QString &input : book.inputs)
        inputs.add(input);
    if (refusal.isEmpty() && sources.contains(target))
        refusal = tr("its pages are read from it");
    if (refusal.isEmpty() && claimedFiles.value(target, bookIndex) != bookIndex)
        refusal = tr("another book of this run is written to it");
    if (!refusal.isEmpty())
        cannotWrite(refusal);
    BookOutput output(target, QSize(display.width, display.height), display.dpi,
        documentInfo(book.target, book.title, book.author.isEmpty() ? documentAuthor : book.author),
        catalogEntriesFor(options), bookOutline(pathsOf(book.pages), sourceBookmarks), maxFileSize);
    // The parts' names were asked about by no one, unlike the target's.
    output.setPartCheck([&](const QString &file) {
        if (sources.contains(file))
            return tr("its pages are read from it");
        if (inputs.contains(file))
            return tr("it is one of the inputs");
        if (claimedFiles.value(file, bookIndex) != bookIndex)
            return tr("another book of this run is written to it");
        if (!replaceOtherFiles && QFileInfo::exists(file) && !holdsPdfOrNothing(file))
            return tr("it exists and is not a PDF");
        return QString();
    });
    if (report.result == Result::Written && !output.begin())
        cannotWrite(output.errorString());
    if (report.result == Result::Failed) {
        pictures.skipBook(bookIndex);
        count.total -= pagesOfRuns(runs);
    }

    for (const PageRun &run : runs) {
        if (cancelRequested)
            return false;
        const QList<PicturePages> made = pictures.take();
        if (report.result == Result::Failed)
            continue;
        if (cancelRequested)
            return false;
        // A picture changed since it was listed may make another number of pages, a strip cut in
        // its gutters more.
        int madePages = 0;
        for (const PicturePages &picture : made)
            madePages += int(picture.pages.size());
        count.total += madePages - run.pages;
        for (qsizetype index = 0; index < made.size(); ++index) {
            const PicturePages &picture = made.at(index);
            if (picture.fault != PictureFault::None) {
                report.unreadable.append(book.pages.at(run.first + index).path);
                report.faults.append(picture.fault);
            }
            if (!output.appendPicture(picture.pages)) {
                cannotWrite(output.errorString(), output.failedFile());
                pictures.skipBook(bookIndex);
                break;
            }
            for (qsizetype page = 0; page < picture.pages.size(); ++page)
                emit pageWritten(++count.done, count.total);
        }
    }
    if (report.result == Result::Written) {
        if (output.finish()) {
            report.files = output.fileNames();
            report.pages = output.pageCount();
            report.oversizedPages = output.oversizedPages();
            // The files written are this book's from now on.
            for (const QString &file : std::as_const(report.files)) {
                QString ignored;
                claimedFiles.insert(writeTargetOf(file, &ignored), bookIndex);
            }
        } else {
            cannotWrite(output.errorString(), output.failedFile());
        }
    }
    return true;
}

// The book being written and those after it are not written; their part files are gone with the
// book's output.
void PdfWriter::reportNotWrittenFrom(const QList<PdfBook> &books, qsizetype failedBook)
{
    for (qsizetype book = reports.size(); book < books.size(); ++book) {
        BookReport report;
        report.result = Result::Failed;
        report.error = notWrittenMessage(books.at(book).target, tr("there is not enough memory"));
        if (book == failedBook)
            emit failed(report.error);
        reports.append(report);
        emit bookFinished(int(book));
    }
}

void PdfWriter::reportCancelledFrom(qsizetype bookCount)
{
    BookReport report;
    report.result = Result::Cancelled;
    while (reports.size() < bookCount)
        reports.append(report);
}
