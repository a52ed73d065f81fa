// SPDX-License-Identifier: GPL-3.0-or-later
#include "outline.h"

#include "pictures/pdfreading.h"
#include "pictures/picturesource.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <climits>

namespace {

// The holder's path split into the folders above it, each as the path that leads to it, the
// holder last: "/s/a/b" gives "/s", "/s/a", "/s/a/b".
QStringList pathChain(const QString &holder)
{
    QStringList chain;
    const QString path = QDir::cleanPath(QDir::fromNativeSeparators(holder));
    for (qsizetype i = 1; i < path.size(); ++i) {
        if (path.at(i) == QLatin1Char('/'))
            chain.append(path.left(i));
    }
    chain.append(path);
    return chain;
}

QString entryTitle(const QString &chainLink, bool archive)
{
    const QFileInfo info(chainLink);
    const QString name = archive ? info.completeBaseName() : info.fileName();
    return name.isEmpty() ? QDir::toNativeSeparators(chainLink) : name;
}

// `entry` in the part of the pages from `first` to before `end`, counted from `first`; false when
// none of its pages, nor of those below it, lies there. Folders may interleave when sorted by
// name, so an entry's pages need not follow one another.
bool entryInPart(
    const OutlineEntry &entry, const QList<int> &firstPages, int first, int end, OutlineEntry *part)
{
    int firstPage = INT_MAX;
    // The pictures' pages rise with the pictures: the first one that ends after `first`.
    const auto endsAfterFirst
        = std::partition_point(entry.pictures.cbegin(), entry.pictures.cend(), [&](int picture) {
              return picture < firstPages.size() && picture + 1 < firstPages.size()
                  && firstPages.at(picture + 1) <= first;
          });
    if (endsAfterFirst != entry.pictures.cend() && *endsAfterFirst < firstPages.size())
        firstPage = std::max(firstPages.at(*endsAfterFirst), first);
    if (firstPage >= end)
        firstPage = INT_MAX;

    part->title = entry.title;
    part->children.clear();
    for (const OutlineEntry &child : entry.children) {
        OutlineEntry childPart;
        if (entryInPart(child, firstPages, first, end, &childPart)) {
            firstPage = std::min(firstPage, first + childPart.page);
            part->children.append(childPart);
        }
    }
    std::stable_sort(part->children.begin(), part->children.end(),
        [](const OutlineEntry &a, const OutlineEntry &b) { return a.page < b.page; });
    part->page = firstPage == INT_MAX ? 0 : firstPage - first;
    return firstPage != INT_MAX;
}

void collectStarts(const QList<OutlineEntry> &entries, QList<int> *starts)
{
    for (const OutlineEntry &entry : entries) {
        starts->append(entry.page);
        collectStarts(entry.children, starts);
    }
}

} // namespace

QString pictureHolder(const QString &picture)
{
    if (isPictureReference(picture))
        return QFileInfo(pictureFile(picture)).absoluteFilePath();
    return QFileInfo(picture).absolutePath();
}

namespace {

// Where each holder's entry stands: the indexes at each level, by the holder's path.
using Routes = QHash<QString, QList<qsizetype>>;

QList<OutlineEntry> holderOutline(const QStringList &pictures, Routes *routes)
{
    QList<QStringList> chains;
    // Whether each holder is an archive; its keys are the holders.
    QHash<QString, bool> isArchive;
    QString lastHolder;
    for (const QString &picture : pictures) {
        const QString holder = pictureHolder(picture);
        // Pictures of one holder mostly come one after another: its chain is made once.
        if (!chains.isEmpty() && holder == lastHolder) {
            chains.append(chains.constLast());
            continue;
        }
        lastHolder = holder;
        isArchive.insert(holder, isPictureReference(picture));
        chains.append(pathChain(holder));
    }
    if (isArchive.size() < 2) {
        routes->clear();
        return {};
    }

    // Leave out the folders every picture lies below, but keep the one that holds pictures.
    qsizetype shared = chains.constFirst().size() - 1;
    for (const QStringList &chain : std::as_const(chains)) {
        shared = std::min(shared, chain.size() - 1);
        qsizetype same = 0;
        while (same < shared && chain.at(same) == chains.constFirst().at(same))
            ++same;
        shared = same;
    }

    // Entries are made in picture order, so each sits at its first picture and siblings are in
    // the order of their first pictures.
    QList<OutlineEntry> outline;
    // The path from the top to an entry: the indexes at each level.
    Routes &made = *routes;
    for (qsizetype picture = 0; picture < chains.size(); ++picture) {
        const QStringList &chain = chains.at(picture);
        QList<qsizetype> route;
        QList<OutlineEntry> *level = &outline;
        OutlineEntry *holder = nullptr;
        for (qsizetype link = shared; link < chain.size(); ++link) {
            const QString &path = chain.at(link);
            auto found = made.constFind(path);
            if (found == made.constEnd()) {
                OutlineEntry entry;
                entry.title = entryTitle(path, isArchive.value(path));
                entry.page = int(picture);
                level->append(entry);
                route.append(level->size() - 1);
                made.insert(path, route);
            } else {
                route = *found;
            }
            holder = &(*level)[route.constLast()];
            level = &holder->children;
        }
        holder->pictures.append(int(picture));
    }
    return outline;
}

// A PDF's bookmarks on the pictures of its pages, `pictureOfPage[page - 1]` (-1 where the page
// is not among the pictures).
QList<OutlineEntry> onPictures(const QList<PdfBookmark> &bookmarks, const QList<int> &pictureOfPage)
{
    QList<OutlineEntry> entries;
    for (const PdfBookmark &bookmark : bookmarks) {
        QList<OutlineEntry> children = onPictures(bookmark.children, pictureOfPage);
        int picture = -1;
        for (qsizetype page = qMax(1, bookmark.page);
             bookmark.page > 0 && picture < 0 && page <= pictureOfPage.size(); ++page)
            picture = pictureOfPage.at(page - 1);
        if (picture < 0 && !children.isEmpty())
            picture = children.constFirst().page;
        if (picture < 0) {
            entries += children;
            continue;
        }
        entries.append({ bookmark.title, picture, children, { picture } });
    }
    return entries;
}

} // namespace

QList<OutlineEntry> holderOutline(const QStringList &pictures)
{
    Routes routes;
    return holderOutline(pictures, &routes);
}

QList<OutlineEntry> bookOutline(const QStringList &pictures, bool sourceBookmarks)
{
    Routes routes;
    QList<OutlineEntry> outline = holderOutline(pictures, &routes);
    if (!sourceBookmarks)
        return outline;
    // Each PDF's pages, in the order the PDFs first come.
    QStringList pdfs;
    QHash<QString, QList<int>> pictureOfPage;
    for (qsizetype index = 0; index < pictures.size(); ++index) {
        const PictureSource source = parsePictureSource(pictures.at(index));
        if (source.kind != PictureKind::PdfPage)
            continue;
        QList<int> &pages = pictureOfPage[source.file];
        if (pages.isEmpty())
            pdfs.append(source.file);
        if (pages.size() < source.page)
            pages.resize(source.page, -1);
        if (pages.at(source.page - 1) < 0)
            pages[source.page - 1] = int(index);
    }
    for (const QString &pdf : std::as_const(pdfs)) {
        const QList<OutlineEntry> marks
            = onPictures(readPdfBookmarks(pdf), pictureOfPage.value(pdf));
        const auto route = routes.constFind(pictureHolder(pdfPageReference(pdf, 1)));
        if (route == routes.constEnd()) {
            outline += marks;
            continue;
        }
        QList<OutlineEntry> *level = &outline;
        OutlineEntry *entry = nullptr;
        for (const qsizetype step : *route) {
            entry = &(*level)[step];
            level = &entry->children;
        }
        entry->children += marks;
    }
    return outline;
}

QList<OutlineEntry> outlinePart(
    const QList<OutlineEntry> &outline, const QList<int> &firstPages, int first, int end)
{
    OutlineEntry top;
    top.children = outline;
    OutlineEntry part;
    entryInPart(top, firstPages, first, end, &part);
    return part.children;
}

QList<OutlineEntry> outlineBefore(const QList<OutlineEntry> &outline, int end)
{
    QList<OutlineEntry> result;
    for (const OutlineEntry &entry : outline) {
        OutlineEntry kept = entry;
        kept.children = outlineBefore(entry.children, end);
        if (kept.page >= end && !kept.children.isEmpty())
            kept.page = kept.children.constFirst().page;
        if (kept.page < end)
            result.append(kept);
    }
    return result;
}

QList<int> outlineStarts(const QList<OutlineEntry> &outline)
{
    QList<int> starts;
    collectStarts(outline, &starts);
    return starts;
}
