// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdfreading.h"

#include "pictures/imageloading.h"
#include "pictures/timelimit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>

#include <poppler-qt6.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

namespace {

Q_LOGGING_CATEGORY(pdfMessages, "paginor.pdf")

std::atomic_int timeLimitMs { 30000 };

// Poppler's complaints about the file, counted for the thread that draws, so that a page drawn
// with errors is known to be damaged.
thread_local int popplerErrors = 0;

void popplerMessage(const QString &message, const QVariant &)
{
    ++popplerErrors;
    qCWarning(pdfMessages, "%s", qUtf8Printable(message));
}

// Poppler prints its messages with qDebug unless told otherwise: once for the process.
void routePopplerMessages()
{
    static std::once_flag routed;
    std::call_once(routed, [] { Poppler::setDebugErrorFunction(popplerMessage, QVariant()); });
}

// Documents kept open between the pages of a session, each used by one thread at a time.
struct DocumentPool
{
    QMutex mutex;
    int sessions = 0;
    std::deque<std::pair<QString, std::unique_ptr<Poppler::Document>>> idle;
};

constexpr std::size_t mostIdleDocuments = 4;

DocumentPool &pool()
{
    static DocumentPool instance;
    return instance;
}

// A file replaced since it was opened is opened afresh.
QString documentKey(const QString &path)
{
    const QFileInfo info(path);
    return QStringLiteral("%1\n%2\n%3")
        .arg(info.absoluteFilePath())
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch());
}

// A document held by one thread; given back to the pool when done with.
class OpenDocument
{
public:
    explicit OpenDocument(const QString &path) : key(documentKey(path))
    {
        {
            DocumentPool &all = pool();
            const QMutexLocker locker(&all.mutex);
            for (auto it = all.idle.begin(); it != all.idle.end(); ++it) {
                if (it->first == key) {
                    document = std::move(it->second);
                    all.idle.erase(it);
                    return;
                }
            }
        }
        // Only regular files: a FIFO would keep poppler waiting for a writer.
        if (QFileInfo(path).isFile())
            document = Poppler::Document::load(path);
        if (document) {
            document->setRenderHint(Poppler::Document::Antialiasing);
            document->setRenderHint(Poppler::Document::TextAntialiasing);
        }
    }
    ~OpenDocument()
    {
        if (!document)
            return;
        DocumentPool &all = pool();
        const QMutexLocker locker(&all.mutex);
        if (all.sessions == 0)
            return;
        all.idle.emplace_back(key, std::move(document));
        while (all.idle.size() > mostIdleDocuments)
            all.idle.pop_front();
    }
    OpenDocument(const OpenDocument &) = delete;
    OpenDocument &operator=(const OpenDocument &) = delete;

    // Null when the file is no PDF poppler reads.
    Poppler::Document *get() const
    {
        return document.get();
    }

private:
    const QString key;
    std::unique_ptr<Poppler::Document> document;
};

PdfProblem documentProblem(const Poppler::Document *document)
{
    if (!document)
        return PdfProblem::Damaged;
    if (document->isLocked())
        return PdfProblem::Encrypted;
    return PdfProblem::None;
}

QSize pictureSize(const QSizeF &points)
{
    const auto pixels = [](double length) {
        return int(qBound(1.0, qRound64(length * pdfPagePixelsPerInch / 72.0) * 1.0, 1e6));
    };
    if (!(points.width() > 0) || !(points.height() > 0))
        return QSize(0, 0);
    return QSize(pixels(points.width()), pixels(points.height()));
}

// Exactly the fitted size: poppler's drawing at the size of the page is as sharp as the page can
// be, and the scale that follows is a copy. (A margin, as the reduced JPEG decode keeps, would
// only add a second resampling, four gray levels off on a scan.) A caller that cuts the page
// (margins trimmed) asks for a larger box.
QSize renderSize(const QSize &full, const QSize &box)
{
    return fittedSize(full, box);
}

// The render stops at poppler's next check once its time is up.
bool shouldAbort(const QVariant &closure)
{
    return static_cast<const TimeLimit::Expiry *>(closure.value<void *>())->expired();
}

// What a run under the time limit shares with its caller; kept alive by whichever ends last.
struct PageRender
{
    QString path;
    int page = 0;
    QSize box;
    QImage image;
    QSize fullSize;
    PdfProblem problem = PdfProblem::Damaged;
    PixelBudget::Claim claim;
};

void drawPage(PageRender &render, const TimeLimit::Expiry &expiry)
{
    popplerErrors = 0;
    const OpenDocument document(render.path);
    render.problem = documentProblem(document.get());
    if (render.problem != PdfProblem::None)
        return;
    render.problem = PdfProblem::Damaged;
    if (render.page < 1 || render.page > document.get()->numPages())
        return;
    const std::unique_ptr<Poppler::Page> page = document.get()->page(render.page - 1);
    if (!page)
        return;
    const QSizeF points = page->pageSizeF();
    render.fullSize = pictureSize(points);
    if (render.fullSize.isEmpty())
        return;
    const QSize target = renderSize(render.fullSize, render.box);
    QImage image = page->renderToImage(72.0 * target.width() / points.width(),
        72.0 * target.height() / points.height(), -1, -1, -1, -1, Poppler::Page::Rotate0, nullptr,
        nullptr, shouldAbort,
        QVariant::fromValue(static_cast<void *>(const_cast<TimeLimit::Expiry *>(&expiry))));
    if (expiry.expired()) {
        render.problem = PdfProblem::TooSlow;
        return;
    }
    if (image.isNull() || popplerErrors > 0)
        return;
    render.image = image.format() == QImage::Format_RGB32
        ? std::move(image)
        : std::move(image).convertToFormat(QImage::Format_RGB32);
    render.problem = render.image.isNull() ? PdfProblem::Damaged : PdfProblem::None;
}

// Runs `work` under the time limit; false (the work left running or refused) when it ran out.
bool withinTimeLimit(const std::function<void(const TimeLimit::Expiry &)> &work)
{
    routePopplerMessages();
    return TimeLimit::run(work, timeLimitMs.load()) == TimeLimit::Outcome::Finished;
}

} // namespace

QString pdfProblemText(PdfProblem problem)
{
    switch (problem) {
    case PdfProblem::None:
        break;
    case PdfProblem::Damaged:
        return QCoreApplication::translate("PdfSource", "it is damaged or incomplete");
    case PdfProblem::Encrypted:
        return QCoreApplication::translate("PdfSource", "it is protected by a password");
    case PdfProblem::TooManyPages:
        return QCoreApplication::translate("PdfSource", "it has more than %1 pages")
            .arg(maxPdfPages);
    case PdfProblem::TooSlow: {
        // The count is named first: lupdate stalls on a call in the count argument.
        const int seconds = qMax(1, timeLimitMs.load() / 1000);
        return QCoreApplication::translate(
            "PdfSource", "it took longer than %n seconds to read", nullptr, seconds);
    }
    }
    return QString();
}

QString pdfFilePatterns()
{
    return QStringLiteral("*.pdf");
}

bool isPdfFileName(const QString &fileName)
{
    return QDir::match(pdfFilePatterns(), fileName);
}

PdfListing listPdf(const QString &path)
{
    const auto listing = std::make_shared<PdfListing>();
    listing->problem = PdfProblem::TooSlow;
    const bool finished = withinTimeLimit([path, listing](const TimeLimit::Expiry &expiry) {
        const OpenDocument document(path);
        PdfListing result;
        result.problem = documentProblem(document.get());
        if (result.problem == PdfProblem::None && document.get()->numPages() > maxPdfPages)
            result.problem = PdfProblem::TooManyPages;
        if (result.problem == PdfProblem::None) {
            const int pages = document.get()->numPages();
            if (pages <= 0)
                result.problem = PdfProblem::Damaged;
            for (int index = 0; index < pages && !expiry.expired(); ++index) {
                const std::unique_ptr<Poppler::Page> page = document.get()->page(index);
                result.pageSizes.append(page ? pictureSize(page->pageSizeF()) : QSize(0, 0));
            }
            if (expiry.expired())
                result.problem = PdfProblem::TooSlow;
        }
        if (result.problem != PdfProblem::None)
            result.pageSizes.clear();
        *listing = result;
    });
    if (!finished)
        return { {}, PdfProblem::TooSlow };
    return *listing;
}

QSize pdfPageSize(const QString &path, int page)
{
    const auto size = std::make_shared<QSize>(0, 0);
    withinTimeLimit([path, page, size](const TimeLimit::Expiry &) {
        const OpenDocument document(path);
        if (documentProblem(document.get()) != PdfProblem::None || page < 1
            || page > document.get()->numPages())
            return;
        if (const std::unique_ptr<Poppler::Page> found = document.get()->page(page - 1))
            *size = pictureSize(found->pageSizeF());
    });
    return *size;
}

QImage renderPdfPage(const QString &path, int page, const QSize &box, QSize *fullSize,
    PixelBudget::Claim *claim, PdfProblem *problem)
{
    const auto render = std::make_shared<PageRender>();
    render->path = path;
    render->page = page;
    render->box = box.isValid() && !box.isEmpty() ? box : QSize(2000, 2000);
    if (claim) {
        // The page's size is not known before the document is open; the render is no larger
        // than the box, and poppler's bitmap is copied once into the image.
        const QSize most = render->box + QSize(1, 1);
        render->claim = PixelBudget::decoding().claim(qint64(most.width()) * most.height() * 4 * 2);
    }
    const bool finished
        = withinTimeLimit([render](const TimeLimit::Expiry &expiry) { drawPage(*render, expiry); });
    if (problem)
        *problem = finished ? render->problem : PdfProblem::TooSlow;
    if (!finished)
        return QImage();
    if (fullSize)
        *fullSize = render->fullSize;
    if (claim)
        *claim = std::move(render->claim);
    return render->problem == PdfProblem::None ? render->image : QImage();
}

QList<PdfBookmark> readPdfBookmarks(const QString &path)
{
    const auto bookmarks = std::make_shared<QList<PdfBookmark>>();
    withinTimeLimit([path, bookmarks](const TimeLimit::Expiry &) {
        const OpenDocument document(path);
        if (documentProblem(document.get()) != PdfProblem::None)
            return;
        const std::function<QList<PdfBookmark>(const QVector<Poppler::OutlineItem> &, int)> convert
            = [&convert](const QVector<Poppler::OutlineItem> &items, int depth) {
                  QList<PdfBookmark> result;
                  // An outline that nests without end (a loop in a damaged file) is cut off.
                  if (depth > 64)
                      return result;
                  for (const Poppler::OutlineItem &item : items) {
                      PdfBookmark bookmark;
                      bookmark.title = item.name();
                      if (const auto destination = item.destination())
                          bookmark.page = destination->pageNumber();
                      bookmark.children = convert(item.children(), depth + 1);
                      result.append(bookmark);
                  }
                  return result;
              };
        *bookmarks = convert(document.get()->outline(), 0);
    });
    return *bookmarks;
}

void setPdfTimeLimit(int milliseconds)
{
    timeLimitMs = milliseconds;
}

int pdfTimeLimit()
{
    return timeLimitMs.load();
}

PdfReadingSession::PdfReadingSession()
{
    DocumentPool &all = pool();
    const QMutexLocker locker(&all.mutex);
    ++all.sessions;
}

PdfReadingSession::~PdfReadingSession()
{
    DocumentPool &all = pool();
    std::deque<std::pair<QString, std::unique_ptr<Poppler::Document>>> closing;
    const QMutexLocker locker(&all.mutex);
    if (--all.sessions == 0)
        closing.swap(all.idle);
}
