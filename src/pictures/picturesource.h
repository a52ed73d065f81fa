// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PICTURESOURCE_H
#define PICTURESOURCE_H

#include "pictures/archivereading.h"
#include "pictures/nameorder.h"
#include "pictures/picturefaults.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

// Where a row's picture comes from: the absolute path of a picture file, or a reference to a
// picture inside another file: a member of an archive, a page of a PDF, a page of a multi-page
// TIFF. A reference starts with a prefix that no absolute path starts with, followed by the
// file's path and what names the picture in it (the member's stored name, the page's number),
// percent-encoded, so that any byte comes back unchanged.

// The kinds of picture source. Only the code that opens a source (PictureReader,
// loadPageImage() and the other readers of pictures/imageloading.h) asks which it holds.
enum class PictureKind { File, ArchiveMember, PdfPage, TiffPage };

struct PictureSource
{
    PictureKind kind = PictureKind::File;
    // The file on disk: the picture, or the archive, PDF or TIFF that holds it.
    QString file;
    // ArchiveMember: the member's name as the archive stores it, and which of the entries of that
    // name it is (ArchiveMember::occurrence).
    QByteArray member;
    int occurrence = 0;
    // PdfPage, TiffPage: the page, counted from 1.
    int page = 0;
};

// What `source` names; a text that is no reference is a file's path.
PictureSource parsePictureSource(const QString &source);

// True when `source` is a reference of any kind rather than a file's path.
bool isPictureReference(const QString &source);

// References to page `page` (from 1) of the PDF or multi-page TIFF at `path`.
QString pdfPageReference(const QString &path, int page);
QString tiffPageReference(const QString &path, int page);

// The reference to `member` (its name as the archive stores it) of the archive at `archivePath`;
// `occurrence` names a later entry of the same name (ArchiveMember::occurrence).
QString memberReference(const QString &archivePath, const QByteArray &member, int occurrence = 0);

// True when `source` is a member reference; `archivePath`, `member` and `occurrence` then
// receive its parts.
bool parseMemberReference(const QString &source, QString *archivePath = nullptr,
    QByteArray *member = nullptr, int *occurrence = nullptr);

// The name the list shows: a file's name, "Chapter 01.cbz › 001.jpg" for a member, "Volume
// 3.pdf › page 12" for a page.
QString pictureName(const QString &source);

// The name a row shows under `order` for a picture found in a search of `root` (empty: chosen
// by itself): pictureName(), with the file's path relative to `root` under PageOrder::Folders
// ("ch01/Chapter 01.cbz › 001.jpg").
QString listedPictureName(const QString &source, const QString &root, PageOrder order);

// The full name for messages: the native path, with " › member" for a member, " › page 12" for
// a page.
QString picturePathForDisplay(const QString &source);

// The file on disk that holds the picture: the file itself, or the archive, PDF or TIFF.
QString pictureFile(const QString &source);

// An image reader on a picture source. A member is read into memory first, never unpacked to
// disk; a TIFF page is the reader on its file, at that page. reader() on a member that could not
// be read, a page that is no longer there, a PDF page (which poppler draws: pdfreading.h), or a
// file that is not a regular file (a FIFO, a device), reads nothing and never waits.
class PictureReader
{
public:
    explicit PictureReader(const QString &source);
    PictureReader(const PictureReader &) = delete;
    PictureReader &operator=(const PictureReader &) = delete;

    QImageReader &reader()
    {
        return imageReader;
    }

    // The picture's encoded bytes, for decoders of our own: the member as read, or the file's
    // contents. Empty when they cannot be read.
    QByteArray encodedBytes() const;

private:
    QByteArray bytes;
    QBuffer buffer;
    QImageReader imageReader;
};

// Pictures with the sizes their headers give, as they are added to the list, and the named
// reasons for what was refused ("bad.cbz: it is protected by a password").
struct FoundPictures
{
    QStringList paths;
    QList<QSize> sizes;
    // Why each picture cannot be read (or only in part), as its header tells; None for most.
    QList<PictureFault> faults;
    // The folder searched for each picture; empty (or missing) for pictures chosen by themselves.
    QStringList roots;
    QStringList refused;
    // Folders of a search that could not be read (no permission): their pictures are missing.
    QStringList unreadableFolders;
};

// The pictures of `paths` measured from their headers, each archive (by its name) replaced by
// its pictures as member references, in the archive's name order, each PDF (by its name) by
// its pages and each TIFF of several pages by its pages, in page order. Stops early, with fewer
// pictures, once `keepGoing` (when given) says no.
FoundPictures measurePictures(
    const QStringList &paths, const std::function<bool()> &keepGoing = {});

#endif
