#include "pdfwriter.h"

#include "pdf/bookoutput.h"
#include "pdf/outline.h"
#include "pdf/pageencoder.h"
#include "pdf/partfile.h"
#include "pdf/pdfstream.h"
#include "pictures/archivesession.h"
#include "pictures/imageloading.h"
#include "pictures/jpegcodec.h"
#include "pictures/picturesource.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QImageReader>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <deque>

namespace {

// What the workers make of one picture: its pages, encoded (a picture that cannot be read gives
// one blank page).
struct PictureResult
{
    QList<EncodedPage> pages;
    bool readable = false;
};

// A gray JPEG that already has its fitted size and is not turned goes into the document as it
// is: decoding and encoding it again would only cost time and quality. Null otherwise.
EncodedPage untouchedJpeg(const PageSource &source, const QSize &display)
{
    // A member of an archive would have to be read out here and again for the page when it does
    // not qualify; in a solid archive that second read starts over from its first entry.
    if (source.turn != Turn::None || parseMemberReference(source.path))
        return EncodedPage();
    PictureReader picture(source.path);
    QImageReader &reader = picture.reader();
    const QSize size = reader.size();
    // A picture turned by its EXIF orientation would stand sideways: PDF readers ignore the tag.
    if (reader.format() != "jpeg" || reader.imageFormat() != QImage::Format_Grayscale8
        || reader.transformation() != QImageIOHandler::TransformationNone || size.isEmpty()
        || fittedSize(size, display) != size)
        return EncodedPage();
    EncodedPage page;
    page.data = picture.encodedBytes();
    const JpegHeader header = readJpegHeader(page.data);
    if (header.components != 1 || header.size != size)
        return EncodedPage();
    page.filter = EncodedPage::Filter::Dct;
    page.pixels = size;
    page.position = pagePlacement(display, size);
    return page;
}

// True when the treatments may change a picture's pixels or split it.
bool changesPixels(const PageTreatments &treatments)
{
    return treatments.splitSpreads != SpreadSplit::Off || treatments.trimMargins
        || treatments.autoContrast || treatments.gamma != 1.0 || !treatments.enlarge;
}

// The page's pixels as stored: gray unless colour is kept, then the tone curve of its own levels.
QImage finishedPixels(const QImage &image, const PageTreatments &treatments)
{
    QImage pixels = treatments.colour ? flattenedRgb(image) : flattenedGray(image);
    if (treatments.autoContrast || treatments.gamma != 1.0)
        applyToneCurve(
            pixels, toneCurve(grayHistogram(pixels), treatments.autoContrast, treatments.gamma));
    return pixels;
}

PictureResult preparedPictureResult(
    const PageSource &source, const QSize &display, const PageOptions &options)
{
    PictureResult result;
    if (options.encoding == PageEncoding::Jpeg && !changesPixels(options.treatments)) {
        const EncodedPage asItIs = untouchedJpeg(source, display);
        if (!asItIs.isBlank()) {
            result.readable = true;
            result.pages.append(asItIs);
            return result;
        }
    }
    const QList<PreparedPage> prepared = preparePages(source, display, options.treatments);
    result.readable = prepared.constFirst().readable;
    for (const PreparedPage &page : prepared) {
        // A picture operation that finds no memory gives a null image.
        const QImage pixels
            = page.image.isNull() ? QImage() : finishedPixels(page.image, options.treatments);
        if (pixels.isNull()) {
            result.readable = false;
            result.pages.append(EncodedPage());
        } else {
            result.pages.append(encodePage(pixels, page.position, options));
        }
    }
    return result;
}

// The picture's pages, or one blank page for a picture that could not be read or whose pages
// found no memory: it is named as unreadable, and the run goes on with the next.
PictureResult makePages(const PageSource &source, const QSize &display, const PageOptions &options)
{
    try {
        return preparedPictureResult(source, display, options);
    } catch (const std::bad_alloc &) {
        PictureResult unreadable;
        unreadable.pages.append(EncodedPage());
        return unreadable;
    }
}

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

void PdfWriter::setMaxFileSize(qint64 bytes)
{
    maxFileSize = bytes;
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
    error.clear();
    const QList<BookReport> written
        = writeBooks({ { pages, targetPath, documentTitle } }, display, options);
    if (written.isEmpty())
        return Result::Failed;
    unreadable = written.constFirst().unreadable;
    error = written.constFirst().error;
    return written.constFirst().result;
}

QList<PdfWriter::BookReport> PdfWriter::writeBooks(
    const QList<PdfBook> &books, const DisplayGeometry &display, const PageOptions &options)
{
    reports.clear();
    error.clear();
    // Archives are read on from page to page, not opened afresh for each; declared first, so
    // that it outlives the threads that read.
    const ArchiveReadingSession archives;

    const QString problem = displayGeometryProblem(display);
    if (!problem.isEmpty()) {
        fail(problem);
        return reports;
    }
    const QSize displaySize(display.width, display.height);

    // One pool and one queue of pictures for all books: the workers go on to the next book's
    // pictures while the last pages of one are written and its file is put in place.
    struct Picture
    {
        qsizetype book;
        qsizetype index;
    };
    QList<Picture> queue;
    for (qsizetype book = 0; book < books.size(); ++book) {
        for (qsizetype index = 0; index < books.at(book).pages.size(); ++index)
            queue.append({ book, index });
    }

    std::atomic_bool abandoned { false };
    QThreadPool pool;
    const int workers = threadCount > 0 ? threadCount : QThread::idealThreadCount();
    // One thread means this one: each picture is made into pages right before they are written.
    const bool serial = workers <= 1;
    pool.setMaxThreadCount(qMax(1, workers));
    // Enough pictures in hand to keep every worker busy while the writer catches up, and no more:
    // memory stays the same however long the list is, and however many workers there are.
    constexpr qsizetype mostInFlight = 32;
    const qsizetype maxInFlight = serial ? 1 : qMin<qsizetype>(2 * workers, mostInFlight);
    std::deque<QFuture<PictureResult>> inFlight;
    qsizetype nextToPrepare = 0;
    // Pictures of a book that cannot be written are not prepared.
    QList<bool> skipBook(books.size(), false);
    auto prepareMore = [&] {
        while (nextToPrepare < queue.size() && qsizetype(inFlight.size()) < maxInFlight) {
            const Picture picture = queue.at(nextToPrepare++);
            if (skipBook.at(picture.book)) {
                inFlight.push_back(QtFuture::makeReadyFuture(PictureResult()));
                continue;
            }
            const PageSource source = books.at(picture.book).pages.at(picture.index);
            if (serial) {
                inFlight.push_back(
                    QtFuture::makeReadyFuture(makePages(source, displaySize, options)));
                continue;
            }
            inFlight.push_back(
                QtConcurrent::run(&pool, [this, &abandoned, source, displaySize, options] {
                    if (cancelRequested || abandoned)
                        return PictureResult();
                    return makePages(source, displaySize, options);
                }));
        }
    };

    // Viewers that honour it turn the pages of a right-to-left book (manga) the other way.
    const QByteArray catalogEntries = options.treatments.rightToLeft
        ? QByteArrayLiteral("/ViewerPreferences << /Direction /R2L >>")
        : QByteArray();
    // A picture may give more pages than one; the total grows as they are found.
    int total = int(queue.size());
    int done = 0;
    bool cancelled = false;
    // Memory the writer cannot get ends the run; the workers' own shortage only costs a page.
    bool outOfMemory = false;
    qsizetype bookIndex = 0;
    try {
        prepareMore();
        for (; bookIndex < books.size(); ++bookIndex) {
            const PdfBook &book = books.at(bookIndex);
            BookReport report;
            auto cannotWrite = [&](const QString &reason) {
                report.result = Result::Failed;
                report.error = tr("Could not write \"%1\": %2.")
                                   .arg(QDir::toNativeSeparators(book.target), reason);
                emit failed(report.error);
            };

            QString reason;
            // Links are followed to the file they lead to, which is replaced; the links stay.
            const QString target = writeTargetOf(book.target, &reason);
            const QFileInfo targetInfo(target);
            if (target.isEmpty())
                cannotWrite(reason);
            else if (targetInfo.isDir())
                cannotWrite(tr("it is a folder"));
            else if (targetInfo.exists() && !targetInfo.isFile())
                cannotWrite(tr("it is not a regular file"));
            // Replacing goes by the folder's permissions; a file made read-only is kept, as
            // QSaveFile keeps it.
            else if (targetInfo.exists() && !targetInfo.isWritable())
                cannotWrite(tr("it is read-only"));

            BookOutput output(target, displaySize, display.dpi,
                documentInfo(book.target, book.title, documentAuthor), catalogEntries,
                holderOutline(pathsOf(book.pages)), maxFileSize);
            if (report.result == Result::Written && !output.begin())
                cannotWrite(output.errorString());
            if (report.result == Result::Failed) {
                skipBook[bookIndex] = true;
                total -= int(book.pages.size());
            }

            for (qsizetype index = 0; index < book.pages.size(); ++index) {
                if (cancelRequested) {
                    cancelled = true;
                    break;
                }
                const PictureResult picture = inFlight.front().result();
                inFlight.pop_front();
                prepareMore();
                if (report.result == Result::Failed)
                    continue;
                if (cancelRequested) {
                    cancelled = true;
                    break;
                }
                if (!picture.readable)
                    report.unreadable.append(book.pages.at(index).path);
                total += int(picture.pages.size()) - 1;
                if (!output.appendPicture(picture.pages)) {
                    cannotWrite(output.errorString());
                    skipBook[bookIndex] = true;
                    continue;
                }
                for (qsizetype page = 0; page < picture.pages.size(); ++page)
                    emit pageWritten(++done, total);
            }
            if (cancelled)
                break;
            if (report.result == Result::Written) {
                if (output.finish()) {
                    report.files = output.fileNames();
                    report.pages = output.pageCount();
                    report.oversizedPages = output.oversizedPages();
                } else {
                    cannotWrite(output.errorString());
                }
            }
            reports.append(report);
            emit bookFinished(int(bookIndex));
        }
    } catch (const std::bad_alloc &) {
        outOfMemory = true;
    }
    abandoned = true;
    pool.waitForDone();

    if (outOfMemory) {
        // The book being written and those after it are not written; their part files are gone
        // with the book's output.
        for (qsizetype book = reports.size(); book < books.size(); ++book) {
            BookReport report;
            report.result = Result::Failed;
            report.error = tr("Could not write \"%1\": %2.")
                               .arg(QDir::toNativeSeparators(books.at(book).target),
                                   tr("there is not enough memory"));
            if (book == bookIndex)
                emit failed(report.error);
            reports.append(report);
            emit bookFinished(int(book));
        }
    } else if (cancelled) {
        BookReport report;
        report.result = Result::Cancelled;
        while (reports.size() < books.size())
            reports.append(report);
    }
    return reports;
}
