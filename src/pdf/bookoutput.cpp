// SPDX-License-Identifier: GPL-3.0-or-later
#include "bookoutput.h"

#include "pdf/partfile.h"
#include "pdf/partplacement.h"
#include "pdf/replacerules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

struct BookOutput::Part
{
    explicit Part(const QString &target) : part(target) { }

    PartFile part;
    QFile file;
    std::unique_ptr<PdfStream> pdf;
    int pages = 0;
    bool pastLastFifth = false;
};

BookOutput::BookOutput(const QString &target, const QSize &display, double dpi,
    const DocumentInfo &info, const QByteArray &catalogEntries, const QList<OutlineEntry> &outline,
    qint64 maxFileSize) :
    target(target),
    display(display),
    dpi(dpi),
    info(info),
    catalogEntries(catalogEntries),
    outline(outline),
    maxFileSize(maxFileSize),
    bound(maxFileSize > 0 ? outline : QList<OutlineEntry>())
{
    const QList<int> starts = outlineStarts(outline);
    chapterPictures = QSet<int>(starts.cbegin(), starts.cend());
}

// True when the part with `count` held pages would be at most `limit` bytes, measured exactly
// only when the bound cannot tell.
bool BookOutput::sizeAtMost(qsizetype count, qint64 limit)
{
    const int end = parts.back()->pages + int(count);
    if (bound.knownAtMost(end, limit))
        return true;
    int objects = 0;
    const qint64 size = sizeWith(count, &objects);
    bound.measured(end, size, objects);
    return size <= limit;
}

BookOutput::~BookOutput() = default;

QString BookOutput::partName(const QString &target, int part, int count)
{
    const QFileInfo info(target);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return info.dir().filePath(QStringLiteral("%1 (%2 of %3)%4")
                                   .arg(info.completeBaseName())
                                   .arg(part)
                                   .arg(count)
                                   .arg(suffix));
}

QString BookOutput::errorString() const
{
    return error;
}

QStringList BookOutput::fileNames() const
{
    return written;
}

int BookOutput::pageCount() const
{
    return pagesGiven;
}

QList<int> BookOutput::oversizedPages() const
{
    return oversized;
}

QString BookOutput::failedFile() const
{
    return errorFile;
}

void BookOutput::setPartCheck(std::function<QString(const QString &)> check)
{
    partCheck = std::move(check);
}

bool BookOutput::fail(const QString &reason)
{
    if (error.isEmpty())
        error = reason;
    return false;
}

bool BookOutput::failAt(const QString &file, const QString &reason)
{
    if (error.isEmpty())
        errorFile = file;
    return fail(reason);
}

bool BookOutput::begin()
{
    return startPart();
}

bool BookOutput::startPart()
{
    auto part = std::make_unique<Part>(target);
    QString reason;
    if (!part->part.create(&reason))
        return fail(reason);
    // Unbuffered: every write reaches the system at once, so a full disk shows at the page that
    // meets it. The pages come in pieces of many kilobytes anyway.
    part->file.setFileName(part->part.fileName());
    if (!part->file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return fail(part->file.errorString());
    part->pdf = std::make_unique<PdfStream>(&part->file, display, dpi);
    // The pages held back belong to the new part.
    partFirstPage = pagesGiven - int(held.size());
    parts.push_back(std::move(part));
    measureHeld();
    if (!parts.back()->pdf->begin())
        return fail(QCoreApplication::translate(
            "PdfWriter", "the file could not be written completely (%1)")
                        .arg(parts.back()->pdf->errorString()));
    return true;
}

bool BookOutput::endPart()
{
    Part &part = *parts.back();
    const QList<OutlineEntry> bookmarks
        = outlinePart(outline, firstPages, partFirstPage, partFirstPage + part.pages);
    if (!part.pdf->finish(info, catalogEntries, bookmarks))
        return fail(QCoreApplication::translate(
            "PdfWriter", "the file could not be written completely (%1)")
                        .arg(part.pdf->errorString()));
    part.file.close();
    return true;
}

BookOutput::Sums BookOutput::heldSums(qsizetype count) const
{
    if (count == 0)
        return {};
    const Sums &upTo = held[size_t(count - 1)].upTo;
    return { upTo.bytes - taken.bytes, upTo.objects - taken.objects,
        upTo.treeBytes - taken.treeBytes };
}

qint64 BookOutput::sizeWith(qsizetype count, int *objects) const
{
    const Part &part = *parts.back();
    const Sums sums = heldSums(count);
    PdfStream::MorePages more;
    more.count = int(count);
    more.bytes = sums.bytes;
    more.objects = sums.objects;
    more.treeBytes = sums.treeBytes;
    const int nextObject = part.pdf->nextObject();
    // The page object comes last of a page's objects.
    more.pageObject = [&](int index) { return nextObject + heldSums(index + 1).objects - 1; };
    const int end = partFirstPage + part.pages + int(count);
    return part.pdf->finishedSize(
        info, catalogEntries, outlinePart(outline, firstPages, partFirstPage, end), more, objects);
}

// Holds `page` back, its size as it would be written next after the pages held before it: the
// numbers of its objects follow theirs.
void BookOutput::hold(Held page)
{
    const Sums before = held.empty() ? taken : held.back().upTo;
    const PdfStream &pdf = *parts.back()->pdf;
    const int objects = PdfStream::objectCount(page.page);
    const int objectsBefore = before.objects - taken.objects;
    page.size = pdf.pageSize(page.page, objectsBefore);
    const qint64 treeBytes
        = PdfStream::treeEntrySize(pdf.nextObject() + objectsBefore + objects - 1);
    page.upTo
        = { before.bytes + page.size, before.objects + objects, before.treeBytes + treeBytes };
    // Its objects' entries in the cross-reference table are 20 bytes each.
    bound.addPage(page.size + 20 * objects + treeBytes, objects, page.picture, page.firstOfPicture);
    held.push_back(std::move(page));
}

// The held pages' sizes as they would be written next in the current part.
void BookOutput::measureHeld()
{
    std::deque<Held> pages;
    pages.swap(held);
    taken = {};
    bound.startPart(pages.empty() ? int(firstPages.size()) : pages.front().picture);
    for (Held &page : pages)
        hold(std::move(page));
}

bool BookOutput::commit(qsizetype count)
{
    Part &part = *parts.back();
    for (qsizetype i = 0; i < count; ++i) {
        if (!part.pdf->appendPage(held.front().page))
            return fail(QCoreApplication::translate(
                "PdfWriter", "the file could not be written completely (%1)")
                            .arg(part.pdf->errorString()));
        taken = held.front().upTo;
        held.pop_front();
        ++part.pages;
    }
    return true;
}

bool BookOutput::appendPicture(const QList<EncodedPage> &pages)
{
    const bool startsChapter = chapterPictures.contains(int(firstPages.size()));
    firstPages.append(pagesGiven);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        hold({ pages.at(i), 0, startsChapter && i == 0, {}, int(firstPages.size()) - 1, i == 0 });
        ++pagesGiven;
        if (maxFileSize > 0) {
            if (!place(false))
                return false;
        } else if (!commit(1)) {
            return false;
        }
    }
    return true;
}

// Writes the held pages that are sure to belong to the current part and starts new parts as the
// limit requires; with `all`, writes every held page.
bool BookOutput::place(bool all)
{
    const qint64 lastFifth = maxFileSize - maxFileSize / 5;
    while (!held.empty()) {
        Part &part = *parts.back();
        // Once the pages written are past the last fifth, they stay so.
        if (part.pages == 0 || (!part.pastLastFifth && sizeAtMost(0, lastFifth - 1))) {
            // Too early in the part for a cut by choice.
            if (!sizeAtMost(1, maxFileSize)) {
                if (part.pages > 0) {
                    if (!endPart() || !startPart())
                        return false;
                    continue;
                }
                oversized.append(pagesGiven - int(held.size()) + 1);
            }
            if (!commit(1))
                return false;
            continue;
        }
        part.pastLastFifth = true;
        const qsizetype count = qsizetype(held.size());
        if (sizeAtMost(count, maxFileSize)) {
            if (all)
                return commit(count);
            return true;
        }
        // The most pages that fit, then the last chapter start among them.
        qsizetype fitting = 0;
        qsizetype tooMany = count;
        while (tooMany - fitting > 1) {
            const qsizetype middle = (fitting + tooMany) / 2;
            if (sizeWith(middle) <= maxFileSize)
                fitting = middle;
            else
                tooMany = middle;
        }
        qsizetype cut = fitting;
        for (qsizetype i = fitting; i >= 0; --i) {
            if (held[size_t(i)].chapterStart) {
                cut = i;
                break;
            }
        }
        if (!commit(cut) || !endPart() || !startPart())
            return false;
    }
    return true;
}

bool BookOutput::finish()
{
    if (maxFileSize > 0 && !place(true))
        return false;
    // A document always has a page; an empty book gives one blank page.
    if (pagesGiven == 0) {
        hold({ EncodedPage(), 0, false, {}, -1, false });
        ++pagesGiven;
        if (!commit(1))
            return false;
    }
    if (!endPart())
        return false;
    if (parts.size() == 1) {
        QString reason;
        PartFile &part = parts.front()->part;
        if (!part.flushToDisk(&reason) || !part.moveOverTarget(&reason))
            return fail(reason);
        written.append(target);
        return true;
    }
    return placeParts();
}

// Every part's name is checked before any part is put in place; then all are put in place, or
// none.
bool BookOutput::placeParts()
{
    const int count = int(parts.size());
    QStringList names;
    QStringList files;
    QSet<QString> taken;
    for (int i = 0; i < count; ++i) {
        const QString name = partName(target, i + 1, count);
        QString reason;
        const QString file = writeTargetOf(name, &reason);
        if (file.isEmpty())
            return failAt(name, reason);
        reason = replaceRefusal(file);
        if (reason.isEmpty() && partCheck)
            reason = partCheck(file);
        if (reason.isEmpty() && taken.contains(file))
            reason = QCoreApplication::translate(
                "PdfWriter", "its links lead to the file of another part");
        if (!reason.isEmpty())
            return failAt(name, reason);
        taken.insert(file);
        names.append(name);
        files.append(file);
    }
    QString reason;
    for (int i = 0; i < count; ++i) {
        if (!parts[size_t(i)]->part.flushToDisk(&reason))
            return failAt(names.at(i), reason);
    }
    PartPlacement placement;
    for (int i = 0; i < count; ++i) {
        if (!placement.place(parts[size_t(i)]->part, files.at(i), &reason))
            return failAt(names.at(i), reason);
    }
    placement.commit();
    written = names;
    return true;
}
