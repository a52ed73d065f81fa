// SPDX-License-Identifier: GPL-3.0-or-later
#include "archivefixtures.h"

#include "testutils.h"

#include <QColor>
#include <QFile>
#include <QImage>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace ArchiveFixtures {

namespace {

struct WriterFree
{
    void operator()(archive *handle) const
    {
        archive_write_free(handle);
    }
};

bool setFormat(archive *a, Kind kind)
{
    switch (kind) {
    case Kind::Zip:
        return archive_write_set_format_zip(a) == ARCHIVE_OK;
    case Kind::ZipStored:
        return archive_write_set_format_zip(a) == ARCHIVE_OK
            && archive_write_set_options(a, "zip:compression=store") == ARCHIVE_OK;
    case Kind::SevenZip:
        return archive_write_set_format_7zip(a) == ARCHIVE_OK;
    case Kind::Tar:
        return archive_write_set_format_pax_restricted(a) == ARCHIVE_OK;
    case Kind::TarGzip:
        return archive_write_set_format_pax_restricted(a) == ARCHIVE_OK
            && archive_write_add_filter_gzip(a) == ARCHIVE_OK;
    case Kind::ZipEncrypted:
        return archive_write_set_format_zip(a) == ARCHIVE_OK
            && archive_write_set_options(a, "zip:encryption=zipcrypt") == ARCHIVE_OK
            && archive_write_set_passphrase(a, "secret") == ARCHIVE_OK;
    }
    return false;
}

} // namespace

bool writeArchive(const QString &path, Kind kind, const QList<Entry> &entries)
{
    std::unique_ptr<archive, WriterFree> handle(archive_write_new());
    archive *a = handle.get();
    if (!setFormat(a, kind)
        || archive_write_open_filename(a, QFile::encodeName(path).constData()) != ARCHIVE_OK)
        return false;
    for (const Entry &item : entries) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, item.name.constData());
        archive_entry_set_filetype(entry, item.isFolder ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry, item.isFolder ? 0755 : 0644);
        archive_entry_set_size(entry, item.isFolder ? 0 : item.data.size());
        archive_entry_set_mtime(entry, 1700000000, 0);
        bool written = archive_write_header(a, entry) == ARCHIVE_OK;
        if (written && !item.isFolder && !item.data.isEmpty())
            written = archive_write_data(a, item.data.constData(), size_t(item.data.size()))
                == item.data.size();
        archive_entry_free(entry);
        if (!written)
            return false;
    }
    return archive_write_close(a) == ARCHIVE_OK;
}

Entry grayPicture(const QByteArray &name, int gray, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(gray, gray, gray));
    return { name, TestUtils::pngBytes(image) };
}

QString suffixOf(Kind kind)
{
    switch (kind) {
    case Kind::SevenZip:
        return QStringLiteral("cb7");
    case Kind::Tar:
    case Kind::TarGzip:
        return QStringLiteral("cbt");
    default:
        return QStringLiteral("cbz");
    }
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace ArchiveFixtures
