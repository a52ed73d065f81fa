#include "pdfwriter.h"

#include "core/archivesession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QPainter>
#include <QPrinter>
#include <QRandomGenerator>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <cerrno>
#include <deque>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// The file the document is written into until it is complete. It sits beside the target so that
// putting it in place is a rename within one file system; it is removed unless it was put in place.
class PartFile
{
public:
    explicit PartFile(const QString &target) : target(target) { }
    ~PartFile()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    // Creates an empty file of a name no one else uses, with the permissions a new file gets.
    bool create(QString *reason)
    {
        const QFileInfo info(target);
        for (int attempt = 0; attempt < 16; ++attempt) {
            // Short, so that whatever name the target has leaves room for it.
            const QString name
                = QStringLiteral(".paginor-%1.part")
                      .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
            QFile file(info.absoluteDir().filePath(name));
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                path = file.fileName();
                return true;
            }
            if (!file.exists()) {
                *reason = file.errorString();
                return false;
            }
        }
        *reason = QCoreApplication::translate("PdfWriter", "no temporary file could be created");
        return false;
    }

    // A complete PDF ends with its end-of-file marker; a short write (a full disk) loses it.
    bool isComplete() const
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() < 16)
            return false;
        file.seek(file.size() - 16);
        return file.read(16).trimmed().endsWith("%%EOF");
    }

    // Makes sure the bytes are on the disk before the old file is given up.
    bool flushToDisk(QString *reason) const
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite)) {
            *reason = file.errorString();
            return false;
        }
#ifdef Q_OS_WIN
        const bool synced = ::_commit(file.handle()) == 0;
#else
        const bool synced = ::fsync(file.handle()) == 0;
#endif
        if (!synced) {
            *reason = qt_error_string(errno);
            return false;
        }
        return true;
    }

    // Replaces the target in one step: readers see either the old file or the new one.
    bool moveOverTarget(QString *reason)
    {
        if (QFile::exists(target))
            QFile::setPermissions(path, QFile::permissions(target));
#ifdef Q_OS_WIN
        const bool moved = ::MoveFileExW(
            reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
            reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(target).utf16()),
            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (!moved) {
            *reason = qt_error_string(int(::GetLastError()));
            return false;
        }
#else
        if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData())
            != 0) {
            *reason = qt_error_string(errno);
            return false;
        }
        // The rename itself is durable only once the folder is written.
        const int folder
            = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
#endif
        path.clear();
        return true;
    }

    QString fileName() const
    {
        return path;
    }

private:
    const QString target;
    QString path;
};

// A link is followed, so that the file it names is replaced and the link stays.
QString resolvedTarget(const QString &targetPath)
{
    const QFileInfo info(targetPath);
    if (info.isSymLink() && info.exists())
        return info.symLinkTarget();
    return info.absoluteFilePath();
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

PdfWriter::Result PdfWriter::write(
    const QList<PageSource> &pages, const DisplayGeometry &display, const QString &targetPath)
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

    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(part.fileName());
    printer.setPageSize(pageSizeFor(display));
    printer.setResolution(int(display.dpi));
    printer.setFullPage(true);
    printer.setColorMode(QPrinter::GrayScale);
    printer.setCreator(QCoreApplication::applicationName());

    QPainter painter;
    if (!painter.begin(&printer))
        return cannotWrite(tr("the document could not be started"));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // The page is a whole number of points, so it is not exactly the display's size in device
    // units; stretching the display's pixel grid over the page keeps full-size pictures whole.
    const QSizeF paper
        = printer.pageLayout().fullRect(QPageLayout::Point).size() * (printer.resolution() / 72.0);
    const QTransform displayToPage
        = QTransform::fromScale(paper.width() / display.width, paper.height() / display.height);
    const QSize displaySize(display.width, display.height);

    std::atomic_bool abandoned { false };
    QThreadPool pool;
    const int workers = threadCount > 0 ? threadCount : QThread::idealThreadCount();
    // One thread means this one: each page is prepared right before it is written.
    const bool serial = workers <= 1;
    pool.setMaxThreadCount(qMax(1, workers));
    // Enough prepared pages to keep every worker busy while the writer catches up, and no more:
    // memory stays the same however long the list is.
    const qsizetype maxInFlight = serial ? 1 : 2 * workers;
    std::deque<QFuture<PreparedPage>> inFlight;
    qsizetype nextToPrepare = 0;
    auto prepareMore = [&] {
        while (nextToPrepare < pages.size() && qsizetype(inFlight.size()) < maxInFlight) {
            const PageSource source = pages.at(nextToPrepare++);
            if (serial) {
                inFlight.push_back(QtFuture::makeReadyFuture(preparePage(source, displaySize)));
                continue;
            }
            inFlight.push_back(QtConcurrent::run(&pool, [this, &abandoned, source, displaySize] {
                if (cancelRequested || abandoned)
                    return PreparedPage();
                return preparePage(source, displaySize);
            }));
        }
    };

    const int total = int(pages.size());
    Result result = Result::Written;
    prepareMore();
    for (int index = 0; index < total; ++index) {
        if (cancelRequested) {
            result = Result::Cancelled;
            break;
        }
        const PreparedPage page = inFlight.front().result();
        inFlight.pop_front();
        prepareMore();
        if (cancelRequested) {
            result = Result::Cancelled;
            break;
        }
        if (index > 0 && !printer.newPage()) {
            result = Result::Failed;
            break;
        }
        if (!page.readable)
            unreadable.append(pages.at(index).path);
        if (!page.image.isNull()) {
            painter.setWorldTransform(displayToPage);
            painter.drawImage(QPointF(page.position), page.image);
        }
        emit pageWritten(index + 1, total);
    }
    abandoned = true;
    pool.waitForDone();

    const bool ended = painter.end();
    if (result == Result::Cancelled)
        return result;
    if (result == Result::Failed || !ended || !part.isComplete())
        return cannotWrite(tr("the file could not be written completely; the disk may be full"));
    if (!part.flushToDisk(&reason) || !part.moveOverTarget(&reason))
        return cannotWrite(reason);
    return Result::Written;
}
