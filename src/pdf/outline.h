// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef OUTLINE_H
#define OUTLINE_H

#include <QList>
#include <QString>
#include <QStringList>

// One bookmark of a document's outline: a title, the page it leads to (counted from 0) and the
// bookmarks nested in it. Before the pages are known, `page` counts pictures instead.
struct OutlineEntry
{
    QString title;
    int page = 0;
    QList<OutlineEntry> children;
};

// The folder or archive a picture comes from: the archive's path for a member, else the
// picture's folder.
QString pictureHolder(const QString &picture);

// One bookmark per folder or archive that holds pictures, at its first picture (counted in
// `pictures`), ordered by that picture; a folder's bookmark holds those of the folders and
// archives below it. The folders that all pictures share are left out, unless pictures lie in
// them directly. Empty when the pictures come from one folder or archive only.
QList<OutlineEntry> holderOutline(const QStringList &pictures);

// The outline with each entry's picture replaced by its first page, `firstPages[picture]`;
// entries of pictures not in `firstPages` yet lead past every page (INT_MAX).
QList<OutlineEntry> outlineOnPages(
    const QList<OutlineEntry> &outline, const QList<int> &firstPages);

// The bookmarks that reach into the pages from `first` to before `end`, renumbered from `first`:
// an entry reaches from its page to the next one's at its level or above. An entry that begins
// before `first` leads to the first page, so that a reader of a later part sees where it is.
QList<OutlineEntry> outlinePart(const QList<OutlineEntry> &outline, int first, int end);

// The pages at which some entry begins, counted as the entries count.
QList<int> outlineStarts(const QList<OutlineEntry> &outline);

#endif
