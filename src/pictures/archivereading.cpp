// SPDX-License-Identifier: GPL-3.0-or-later
#include "archivereading.h"

#include "pictures/archiveentryreader.h"
#include "pictures/folderwalk.h"
#include "pictures/imageloading.h"
#include "pictures/nameorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>

namespace {

struct ArchiveFree
{
    void operator()(archive *handle) const
    {
        archive_read_free(handle);
    }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

// Only the formats comic archives come in: libarchive's other readers include ones (mtree)
// that read files named inside them from the disk.
ArchivePtr openArchive(const QString &path)
{
    // Only a regular file: a named pipe would keep the reader waiting for a writer, and a device
    // may never end. A list restored from the last session names any path.
    if (!QFileInfo(path).isFile())
        return nullptr;
    ArchivePtr handle(archive_read_new());
    archive *a = handle.get();
    archive_read_support_format_zip(a);
    archive_read_support_format_7zip(a);
    archive_read_support_format_rar(a);
    archive_read_support_format_rar5(a);
    archive_read_support_format_tar(a);
    archive_read_support_filter_gzip(a);
    archive_read_support_filter_bzip2(a);
    archive_read_support_filter_xz(a);
    if (archive_read_open_filename(a, QFile::encodeName(path).constData(), 64 * 1024) != ARCHIVE_OK)
        return nullptr;
    return handle;
}

// The name as UTF-8 where the archive says what its names are; the stored bytes otherwise.
QByteArray entryName(archive_entry *entry)
{
    if (const char *utf8 = archive_entry_pathname_utf8(entry))
        return QByteArray(utf8);
    const char *raw = archive_entry_pathname(entry);
    return raw ? QByteArray(raw) : QByteArray();
}

// Nothing is unpacked, so no name can reach the disk; a name that would climb out all the same
// marks an archive made to do harm, and what it holds is not taken as a page.
bool isUnsafeName(const QByteArray &name)
{
    if (name.startsWith('/') || name.startsWith('\\') || (name.size() > 1 && name.at(1) == ':'))
        return true;
    QByteArray normalized = name;
    normalized.replace('\\', '/');
    const QList<QByteArray> parts = normalized.split('/');
    return std::any_of(
        parts.cbegin(), parts.cend(), [](const QByteArray &part) { return part == ".."; });
}

QString baseName(const QByteArray &name)
{
    QString text = QString::fromUtf8(name);
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
}

// A refused name as it is kept to be shown: its start, cut between characters.
QByteArray shownName(const QByteArray &name)
{
    if (name.size() <= maxNameBytes)
        return name;
    qsizetype cut = maxShownNameBytes;
    // UTF-8 continuation bytes are 10xxxxxx.
    while (cut > 0 && (uchar(name.at(cut)) & 0xC0) == 0x80)
        --cut;
    return name.left(cut) + "\xE2\x80\xA6";
}

// What the header of the current entry says of it, before any data is read.
ArchiveProblem entryProblem(archive_entry *entry, const QByteArray &name)
{
    if (isUnsafeName(name))
        return ArchiveProblem::UnsafeName;
    if (isArchiveFileName(baseName(name)))
        return ArchiveProblem::NestedArchive;
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > maxMemberBytes)
        return ArchiveProblem::TooLarge;
    return ArchiveProblem::None;
}

bool isPictureName(const QString &fileName)
{
    static const QStringList patterns = imageFilterPatterns().split(QLatin1Char(' '));
    return QDir::match(patterns, fileName);
}

// ZIP finds each entry from its directory and plain tar steps over an entry's data, so an entry
// passed over costs nothing to reach again; in a 7z or RAR archive, or a compressed tar, it is
// decompressed all the same.
bool skippingIsCheap(archive *a)
{
    const int format = archive_format(a) & ARCHIVE_FORMAT_BASE_MASK;
    return format == ARCHIVE_FORMAT_ZIP
        || (format == ARCHIVE_FORMAT_TAR && archive_filter_code(a, 0) == ARCHIVE_FILTER_NONE);
}

ArchiveProblem headerFailure(archive *a)
{
    return archive_read_has_encrypted_entries(a) > 0 ? ArchiveProblem::Encrypted
                                                     : ArchiveProblem::Damaged;
}

} // namespace

QString archiveProblemText(ArchiveProblem problem)
{
    switch (problem) {
    case ArchiveProblem::None:
        break;
    case ArchiveProblem::Damaged:
        return QCoreApplication::translate("Archive", "it is damaged or incomplete");
    case ArchiveProblem::Encrypted:
        return QCoreApplication::translate("Archive", "it is protected by a password");
    case ArchiveProblem::TooManyEntries:
        return QCoreApplication::translate("Archive", "it holds more than %1 entries")
            .arg(maxArchiveEntries);
    case ArchiveProblem::NamesTooLong:
        return QCoreApplication::translate("Archive", "its names take more than %1 MB")
            .arg(maxNameBytesPerArchive / (1024 * 1024));
    case ArchiveProblem::NameTooLong:
        return QCoreApplication::translate("Archive", "its name is longer than %1 bytes")
            .arg(maxNameBytes);
    case ArchiveProblem::UnsafeName:
        return QCoreApplication::translate("Archive", "its name leads out of the archive");
    case ArchiveProblem::NestedArchive:
        return QCoreApplication::translate("Archive", "archives inside archives are not opened");
    case ArchiveProblem::TooLarge:
        return QCoreApplication::translate("Archive", "it is larger than %1 MB")
            .arg(maxMemberBytes / (1024 * 1024));
    case ArchiveProblem::Missing:
        return QCoreApplication::translate("Archive", "it is no longer in the archive");
    case ArchiveProblem::CompressionBomb:
        return QCoreApplication::translate("Archive",
            "it expands more than %1 times, beyond what its picture can take, as only a "
            "compression bomb does")
            .arg(maxCompressionRatio);
    }
    return QString();
}

namespace {

// Opens the archive again and reads its headers up to and past entry `index` (counted from 0),
// for reading on after damage that the handle does not recover from. Only where passing costs
// nothing; null where the headers cannot be read so far.
ArchivePtr reopenAfter(const QString &path, int index)
{
    ArchivePtr handle = openArchive(path);
    if (!handle)
        return nullptr;
    archive_entry *entry = nullptr;
    for (int at = 0; at <= index; ++at) {
        // The format is known once the first header is read.
        if (archive_read_next_header(handle.get(), &entry) < ARCHIVE_WARN
            || !skippingIsCheap(handle.get()))
            return nullptr;
    }
    return handle;
}

} // namespace

ArchiveListing listArchive(const QString &archivePath, const std::function<bool()> &keepGoing)
{
    ArchiveListing listing;
    const auto refuse = [&listing](ArchiveProblem problem) {
        listing.members.clear();
        listing.refused.clear();
        listing.problem = problem;
        return listing;
    };
    ArchivePtr handle = openArchive(archivePath);
    if (!handle)
        return refuse(ArchiveProblem::Damaged);

    EntryNames names;
    archive_entry *entry = nullptr;
    for (int entries = 0;; ++entries) {
        if (keepGoing && !keepGoing())
            return refuse(ArchiveProblem::Damaged);
        archive *a = handle.get();
        const int status = archive_read_next_header(a, &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN)
            return refuse(headerFailure(a));
        if (entries >= maxArchiveEntries)
            return refuse(ArchiveProblem::TooManyEntries);
        if (archive_entry_is_encrypted(entry))
            return refuse(ArchiveProblem::Encrypted);
        if (archive_entry_filetype(entry) != AE_IFREG)
            continue;
        const bool cheap = skippingIsCheap(a);
        EntryReader reader(a);
        const QByteArray name = entryName(entry);
        const QString fileName = baseName(name);
        const bool picture
            = !name.isEmpty() && (isPictureName(fileName) || isArchiveFileName(fileName));
        ArchiveProblem problem = ArchiveProblem::None;
        int occurrence = 0;
        if (!names.count(name, &occurrence))
            return refuse(ArchiveProblem::NamesTooLong);
        if (occurrence < 0)
            problem = ArchiveProblem::NameTooLong;
        if (!picture && problem == ArchiveProblem::None) {
            // Passed over silently, but never decompressed past the limits.
            if (cheap)
                continue;
            problem = reader.passRest({});
            if (problem == ArchiveProblem::None)
                continue;
            listing.refused.append({ shownName(name), problem });
            break;
        }
        if (problem == ArchiveProblem::None)
            problem = entryProblem(entry, name);
        QSize size;
        QByteArray bytes;
        bool ended = false;
        bool readProblem = false;
        if (problem == ArchiveProblem::None) {
            // The start of the entry holds the header; the rest is read only when it did not.
            problem = reader.readUpTo(bytes, EntryReader::headerBytes, &ended);
            size = imageSize(bytes);
            if (problem == ArchiveProblem::None && size.isEmpty() && !ended) {
                problem = reader.readUpTo(bytes, maxMemberBytes + 1, &ended);
                size = imageSize(bytes);
            }
            readProblem = problem != ArchiveProblem::None;
        }
        bool stop = false;
        if (problem == ArchiveProblem::Damaged) {
            // Damaged data cost this entry only; a handle that failed is not trusted to read on.
            // Headers that cannot be read after it refuse the archive, as they always do.
            handle = reopenAfter(archivePath, entries);
            stop = !handle;
        } else if (!cheap && !ended) {
            // Where passing costs decompression, the rest is read here, held to the limits; an
            // entry beyond them ends the listing.
            if (readProblem) {
                stop = true;
            } else if (const ArchiveProblem passing = reader.passRest(bytes);
                       passing != ArchiveProblem::None) {
                stop = true;
                if (problem == ArchiveProblem::None)
                    problem = passing;
            }
        }
        if (problem == ArchiveProblem::None)
            listing.members.append({ name, size, occurrence });
        else
            listing.refused.append({ shownName(name), problem });
        if (stop)
            break;
    }
    std::stable_sort(listing.members.begin(), listing.members.end(),
        [](const ArchiveMember &x, const ArchiveMember &y) {
            return fileNameLessThan(QString::fromUtf8(x.name), QString::fromUtf8(y.name));
        });
    return listing;
}

QByteArray readNamedArchiveEntry(
    const QString &archivePath, const QString &fileName, qint64 maxBytes)
{
    const ArchivePtr handle = openArchive(archivePath);
    if (!handle)
        return QByteArray();
    archive *a = handle.get();
    archive_entry *entry = nullptr;
    for (int entries = 0; entries < maxArchiveEntries; ++entries) {
        if (archive_read_next_header(a, &entry) < ARCHIVE_WARN)
            return QByteArray();
        if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_is_encrypted(entry))
            continue;
        const QByteArray name = entryName(entry);
        if (baseName(name).compare(fileName, Qt::CaseInsensitive) != 0 || isUnsafeName(name))
            continue;
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > maxBytes)
            return QByteArray();
        QByteArray bytes;
        bool ended = false;
        // One byte more than allowed tells an entry that is too large from one that fits.
        const ArchiveProblem problem
            = EntryReader(a).readUpTo(bytes, qMin(maxBytes, maxMemberBytes) + 1, &ended);
        if (problem != ArchiveProblem::None || bytes.size() > maxBytes)
            return QByteArray();
        return bytes;
    }
    return QByteArray();
}

bool EntryNames::count(const QByteArray &name, int *occurrence)
{
    // Names refused for their length count too: reading each costs its length.
    bytes += name.size();
    if (bytes > maxNameBytesPerArchive)
        return false;
    *occurrence = name.size() <= maxNameBytes ? seen[name]++ : -1;
    return true;
}

ArchiveCursor::ArchiveCursor(const QString &archivePath) :
    handle(openArchive(archivePath).release())
{ }

ArchiveCursor::~ArchiveCursor()
{
    ArchiveFree()(handle);
}

QByteArray ArchiveCursor::readForward(
    const QByteArray &member, ArchiveProblem *problem, const PassedEntry &passed, int occurrence)
{
    const auto fail = [this, problem](ArchiveProblem reason) {
        // A handle that failed once is not trusted to read on.
        ArchiveFree()(handle);
        handle = nullptr;
        *problem = reason;
        return QByteArray();
    };
    if (!handle)
        return fail(ArchiveProblem::Damaged);

    archive_entry *entry = nullptr;
    while (entries++ < maxArchiveEntries) {
        const int status = archive_read_next_header(handle, &entry);
        if (status == ARCHIVE_EOF)
            return fail(ArchiveProblem::Missing);
        if (status < ARCHIVE_WARN)
            return fail(headerFailure(handle));
        if (archive_entry_filetype(entry) != AE_IFREG)
            continue;
        const bool cheap = skippingIsCheap(handle);
        EntryReader reader(handle);
        const QByteArray name = entryName(entry);
        int found = 0;
        if (!names.count(name, &found))
            return fail(ArchiveProblem::NamesTooLong);
        const bool wanted = found == occurrence && name == member;
        // Where passing an entry costs its decompression, it is read here, held to the limits.
        const auto passOver = [&]() {
            const ArchiveProblem passing = cheap ? ArchiveProblem::None : reader.passRest({});
            if (passing != ArchiveProblem::None)
                fail(passing);
            return passing == ArchiveProblem::None;
        };
        if (!wanted && (!passed || cheap || found < 0 || !isPictureName(baseName(name)))) {
            if (!passOver())
                return QByteArray();
            continue;
        }
        if (archive_entry_is_encrypted(entry))
            return fail(ArchiveProblem::Encrypted);
        const ArchiveProblem refusal = entryProblem(entry, name);
        if (refusal != ArchiveProblem::None) {
            if (wanted)
                return fail(refusal);
            if (!passOver())
                return QByteArray();
            continue;
        }
        QByteArray bytes;
        // What the header claims is room made at first, not a promise.
        if (archive_entry_size_is_set(entry))
            bytes.reserve(qsizetype(qBound(
                qint64(0), qint64(archive_entry_size(entry)), EntryReader::chunkBytes * 128)));
        bool ended = false;
        const ArchiveProblem readProblem = reader.readUpTo(bytes, maxMemberBytes + 1, &ended);
        // An entry left part-read cannot be passed at no cost.
        if (readProblem != ArchiveProblem::None)
            return fail(readProblem);
        last = found;
        if (wanted) {
            *problem = ArchiveProblem::None;
            return bytes;
        }
        passed(name, std::move(bytes));
    }
    return fail(ArchiveProblem::TooManyEntries);
}

QString comicArchivePatterns()
{
    return QStringLiteral("*.cbz *.cbr *.cb7 *.cbt");
}

QString archiveFilePatterns()
{
    return comicArchivePatterns() + QStringLiteral(" *.zip *.rar *.7z *.tar");
}

bool isArchiveFileName(const QString &fileName)
{
    static const QStringList patterns = archiveFilePatterns().split(QLatin1Char(' '));
    return QDir::match(patterns, fileName);
}
