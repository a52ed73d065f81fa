// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ARCHIVEFIXTURES_H
#define ARCHIVEFIXTURES_H

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

// Archives written with libarchive's own writer, the way comic archives are made.
namespace ArchiveFixtures {

enum class Kind {
    Zip, // deflated, as most CBZ files are
    ZipStored, // stored without compression, as CBZ files of JPEGs often are
    SevenZip, // one solid LZMA block
    Tar,
    ZipEncrypted, // every entry behind the password "secret"
    TarGzip, // a tar compressed as a whole, where passing an entry costs its decompression
};

struct Entry
{
    QByteArray name;
    QByteArray data;
    bool isFolder = false;
};

// Writes the entries, in the order given, into an archive at `path`; false when libarchive
// refuses.
bool writeArchive(const QString &path, Kind kind, const QList<Entry> &entries);

// A PNG of `size` in one gray level, as an entry named `name`: the page it gives tells which
// entry it was.
Entry grayPicture(const QByteArray &name, int gray, const QSize &size = QSize(30, 40));

// The archive's file name suffix for a kind: "cbz", "cb7" or "cbt".
QString suffixOf(Kind kind);

// The whole content of a file.
QByteArray readAll(const QString &path);

} // namespace ArchiveFixtures

#endif
