// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef COMICINFO_H
#define COMICINFO_H

#include <QByteArray>
#include <QString>
#include <QStringList>

// What a comic archive's ComicInfo.xml says of its book, as far as a PDF can carry it.
struct ComicInfo
{
    QString series;
    QString number;
    QString title;
    QString writer;
    // Manga=YesAndRightToLeft: the book is read right to left.
    bool rightToLeft = false;

    // "Series 12 – Title", "Series 12", "Series – Title", "Title": what is given of the three;
    // empty when none is.
    QString bookTitle() const;
};

// The most of a ComicInfo.xml that is read: such files hold a few kilobytes of text.
constexpr qint64 maxComicInfoBytes = 1024 * 1024;

// The fields of the XML text `xml` (root element ComicInfo); a text that is no such XML, or is
// broken, gives what was read before the fault (nothing when the root is not ComicInfo).
// Surrounding white space is dropped from every value.
ComicInfo parseComicInfo(const QByteArray &xml);

// The ComicInfo.xml of the comic archive at `archivePath`, held to maxComicInfoBytes; empty when
// it has none.
ComicInfo comicInfoOf(const QString &archivePath);

// The metadata of a book whose pages are `pagePaths` (files and references): that of the
// archive its first page comes from. Its title (series, number, title) is kept only when every
// page comes from that archive, since it names one book and not a collection of them; author
// and direction stay. Empty when the first page is no archive's member.
ComicInfo bookComicInfo(const QStringList &pagePaths);

#endif
