// SPDX-License-Identifier: GPL-3.0-or-later
#include "outline.h"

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

// An entry reaches from its page to the next one's at its level, or as far as its parent. It
// belongs to the part when it begins there, reaches into it from before, or holds an entry that
// does (pages of folders may interleave when sorted by name).
void collectParts(
    const QList<OutlineEntry> &entries, int end, int first, int last, QList<OutlineEntry> *result)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const OutlineEntry &entry = entries.at(i);
        const int reach = i + 1 < entries.size() ? std::min(end, entries.at(i + 1).page) : end;
        OutlineEntry part;
        part.title = entry.title;
        part.page = std::max(entry.page, first) - first;
        collectParts(entry.children, reach, first, last, &part.children);
        const bool begins = entry.page >= first && entry.page < last;
        const bool carried = entry.page < first && reach > first;
        if (begins || carried || !part.children.isEmpty())
            result->append(part);
    }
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
    QString archive;
    if (parseMemberReference(picture, &archive))
        return QFileInfo(archive).absoluteFilePath();
    return QFileInfo(picture).absolutePath();
}

QList<OutlineEntry> holderOutline(const QStringList &pictures)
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
        isArchive.insert(holder, parseMemberReference(picture));
        chains.append(pathChain(holder));
    }
    if (isArchive.size() < 2)
        return {};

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
    QHash<QString, QList<qsizetype>> made;
    for (qsizetype picture = 0; picture < chains.size(); ++picture) {
        const QStringList &chain = chains.at(picture);
        QList<qsizetype> route;
        QList<OutlineEntry> *level = &outline;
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
            level = &(*level)[route.constLast()].children;
        }
    }
    return outline;
}

QList<OutlineEntry> outlineOnPages(const QList<OutlineEntry> &outline, const QList<int> &firstPages)
{
    QList<OutlineEntry> result = outline;
    for (OutlineEntry &entry : result) {
        entry.page = entry.page < firstPages.size() ? firstPages.at(entry.page) : INT_MAX;
        entry.children = outlineOnPages(entry.children, firstPages);
    }
    return result;
}

QList<OutlineEntry> outlinePart(const QList<OutlineEntry> &outline, int first, int end)
{
    QList<OutlineEntry> result;
    collectParts(outline, INT_MAX, first, end, &result);
    return result;
}

QList<int> outlineStarts(const QList<OutlineEntry> &outline)
{
    QList<int> starts;
    collectStarts(outline, &starts);
    return starts;
}
