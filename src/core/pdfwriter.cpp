#include "pdfwriter.h"

#include "core/archivesession.h"
#include "core/imageloading.h"
#include "core/jpegcodec.h"
#include "core/pageencoder.h"
#include "core/partfile.h"
#include "core/pdfstream.h"
#include "core/picturesource.h"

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

// A link is followed, so that the file it names is replaced and the link stays.
QString resolvedTarget(const QString &targetPath)
{
    const QFileInfo info(targetPath);
    if (info.isSymLink() && info.exists())
        return info.symLinkTarget();
    return info.absoluteFilePath();
}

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

DocumentInfo documentInfo(const QString &targetPath)
{
    DocumentInfo info;
    info.title = QFileInfo(targetPath).completeBaseName();
    info.creator = QStringLiteral("Paginor");
    info.producer = QStringLiteral("Paginor " PAGINOR_VERSION);
    info.created = QDateTime::currentDateTime();
    return info;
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

PdfWriter::Result PdfWriter::write(const QList<PageSource> &pages, const DisplayGeometry &display,
    const QString &targetPath, const PageOptions &options)
{
    unreadable.clear();
    error.clear();
    // Archives are read on from page to page, not opened afresh for each; declared first, so
    // that it outlives the threads that read.
    const ArchiveReadingSession archives;

    const QString problem = displayGeometryProblem(display);
    if (!problem.isEmpty())
        return fail(problem);

    const QString target = resolvedTarget(targetPath);
    const QString shownName = QDir::toNativeSeparators(targetPath);
    auto cannotWrite = [&](const QString &reason) {
        return fail(tr("Could not write \"%1\": %2.").arg(shownName, reason));
    };
    const QFileInfo targetInfo(target);
    if (targetInfo.isDir())
        return cannotWrite(tr("it is a folder"));
    if (targetInfo.exists() && !targetInfo.isFile())
        return cannotWrite(tr("it is not a regular file"));
    // Replacing goes by the folder's permissions; a file made read-only is kept, as QSaveFile
    // keeps it.
    if (targetInfo.exists() && !targetInfo.isWritable())
        return cannotWrite(tr("it is read-only"));

    PartFile part(target);
    QString reason;
    if (!part.create(&reason))
        return cannotWrite(reason);
    // Unbuffered: every write reaches the system at once, so a full disk shows at the page that
    // meets it. The pages come in pieces of many kilobytes anyway.
    QFile file(part.fileName());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return cannotWrite(file.errorString());
    const QSize displaySize(display.width, display.height);
    PdfStream pdf(&file, displaySize, display.dpi);
    auto cannotWriteAll = [&] {
        return cannotWrite(
            tr("the file could not be written completely (%1)").arg(pdf.errorString()));
    };
    if (!pdf.begin())
        return cannotWriteAll();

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
    auto prepareMore = [&] {
        while (nextToPrepare < pages.size() && qsizetype(inFlight.size()) < maxInFlight) {
            const PageSource source = pages.at(nextToPrepare++);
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

    // A picture may give more pages than one; the total grows as they are found.
    int total = int(pages.size());
    int done = 0;
    Result result = Result::Written;
    // Memory the writer cannot get ends the run; the workers' own shortage only costs a page.
    bool outOfMemory = false;
    try {
        prepareMore();
        for (qsizetype index = 0; index < pages.size(); ++index) {
            if (cancelRequested) {
                result = Result::Cancelled;
                break;
            }
            const PictureResult picture = inFlight.front().result();
            inFlight.pop_front();
            prepareMore();
            if (cancelRequested) {
                result = Result::Cancelled;
                break;
            }
            if (!picture.readable)
                unreadable.append(pages.at(index).path);
            total += int(picture.pages.size()) - 1;
            for (const EncodedPage &page : picture.pages) {
                if (!pdf.appendPage(page)) {
                    result = Result::Failed;
                    break;
                }
                emit pageWritten(++done, total);
            }
            if (result == Result::Failed)
                break;
        }
    } catch (const std::bad_alloc &) {
        outOfMemory = true;
        result = Result::Failed;
    }
    abandoned = true;
    pool.waitForDone();

    if (result == Result::Cancelled)
        return result;
    // A document always has a page; an empty list gives one blank page.
    if (result == Result::Written && pdf.pageCount() == 0 && !pdf.appendPage(EncodedPage()))
        result = Result::Failed;
    // Viewers that honour it turn the pages of a right-to-left book (manga) the other way.
    const QByteArray catalogEntries = options.treatments.rightToLeft
        ? QByteArrayLiteral("/ViewerPreferences << /Direction /R2L >>")
        : QByteArray();
    if (!outOfMemory && result != Result::Failed) {
        try {
            if (!pdf.finish(documentInfo(targetPath), catalogEntries))
                result = Result::Failed;
        } catch (const std::bad_alloc &) {
            outOfMemory = true;
            result = Result::Failed;
        }
    }
    if (outOfMemory)
        return cannotWrite(tr("there is not enough memory"));
    if (result == Result::Failed)
        return cannotWriteAll();
    file.close();
    if (!part.flushToDisk(&reason) || !part.moveOverTarget(&reason))
        return cannotWrite(reason);
    return Result::Written;
}
