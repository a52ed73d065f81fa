// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef NAMEORDER_H
#define NAMEORDER_H

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The list's name order: file names compared upper-cased, UTF-16 code unit by code unit
// (not locale-aware, digits not read as numbers), so "10.png" comes before "9.png".
bool fileNameLessThan(const QString &a, const QString &b);

// How the pages of a book are put in order when pictures are added.
enum class PageOrder {
    Name, // by file name alone, as fileNameLessThan compares
    Numeric, // by file name, case-insensitive, digit runs compared by value: 9 before 10
    Folders, // folder by folder (relative to the folder searched), Numeric within each
};

// The words under which the orders are stored and named on the command line: "name",
// "numeric", "folders". Anything else gives nothing.
QString pageOrderToText(PageOrder order);
std::optional<PageOrder> pageOrderFromText(const QString &text);

// What a page sorts by. `folder` is the folder it was found in, relative to the folder that was
// searched ('/'-separated; empty for that folder itself and for pictures chosen one by one);
// `fileName` is the name of the file that holds it. Pages that share a file (the pictures of an
// archive) compare equal, so that a stable sort keeps them together in their own order.
struct PageKey
{
    QString folder;
    QString fileName;
};

// What stands between an archive's name and a member's in a row's name: " › ".
QString pictureMemberMark();

// The key of a row whose name cell reads `listedName` ("001.png", "ch01/001.png", or
// "ch01/Chapter 01.cbz › 001.jpg": the pictures of an archive sort as the archive).
PageKey pageKeyOfListedName(const QString &listedName);

// The name a row shows for the picture at `path` found in a search of `root` (empty: chosen by
// itself): with Folders the path relative to `root`, so that the user sees why the rows stand
// where they stand; otherwise the file name.
QString listedName(const QString &path, const QString &root, PageOrder order);

// True when the page `a` comes before `b`. Not a strict total order on the text: pages that
// differ only in case compare equal under Numeric and Folders, and keep their order when sorted.
bool pageLessThan(const PageKey &a, const PageKey &b, PageOrder order);

// The stable sort of `keys`: the indexes of `keys` in page order, ties in their given order.
QList<qsizetype> pageOrderPermutation(const QList<PageKey> &keys, PageOrder order);

#endif
