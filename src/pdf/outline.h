// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef OUTLINE_H
#define OUTLINE_H

#include <QList>
#include <QString>
#include <QStringList>

// One bookmark of a document's outline: a title, the page it leads to (counted from 0) and the
// bookmarks nested in it. Before the pages are known, `page` counts pictures instead, and
// `pictures` lists, in order, the pictures that lie in the folder or archive itself (not in one
// below it).
struct OutlineEntry
{
    QString title;
    int page = 0;
    QList<OutlineEntry> children;
    QList<int> pictures = {};
};

// The folder or archive a picture comes from: the archive's path for a member, else the
// picture's folder.
QString pictureHolder(const QString &picture);

// One bookmark per folder or archive that holds pictures, at its first picture (counted in
// `pictures`), ordered by that picture; a folder's bookmark holds those of the folders and
// archives below it. The folders that all pictures share are left out, unless pictures lie in
// them directly. Empty when the pictures come from one folder or archive only.
QList<OutlineEntry> holderOutline(const QStringList &pictures);

// The bookmarks of the pages from `first` to before `end`, renumbered from `first`: of the
// folders and archives of `outline` (which counts pictures, as holderOutline() makes it), those
// that pages among them come from, each at the first of these pages, titled and nested as in
// `outline`, siblings in the order of their pages. Picture p begins at page `firstPages[p]` and
// runs to the next picture's first page; pictures past the end of `firstPages` have no pages.
QList<OutlineEntry> outlinePart(
    const QList<OutlineEntry> &outline, const QList<int> &firstPages, int first, int end);

// The bookmarks that lead to pages before `end`; an entry past it that holds some of them leads
// where the first of them does.
QList<OutlineEntry> outlineBefore(const QList<OutlineEntry> &outline, int end);

// The pages at which some entry begins, counted as the entries count.
QList<int> outlineStarts(const QList<OutlineEntry> &outline);

#endif
