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

// The folder or file a picture comes from: the archive, PDF or TIFF for a picture inside one,
// else the picture's folder.
QString pictureHolder(const QString &picture);

// One bookmark per folder or file (archive, PDF, TIFF) that holds pictures, at its first picture
// (counted in `pictures`), ordered by that picture; a folder's bookmark holds those of the folders
// and archives below it. The folders that all pictures share are left out, unless pictures lie in
// them directly. Empty when the pictures come from one folder or archive only.
QList<OutlineEntry> holderOutline(const QStringList &pictures);

// holderOutline(), and with `sourceBookmarks` the bookmarks of the PDFs the pictures come from:
// nested in the PDF's own entry, or at the top when the PDF is the only source. A bookmark
// leads to the first picture of the page it names or, when that page is not among the
// pictures, of the next page of its PDF that is; with none, it is left out and the bookmarks
// nested in it take its place.
QList<OutlineEntry> bookOutline(const QStringList &pictures, bool sourceBookmarks);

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
