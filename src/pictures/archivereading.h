// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ARCHIVEREADING_H
#define ARCHIVEREADING_H

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>

// Why an archive, or one of its entries, is not read. Entries are never unpacked to disk: a
// picture inside an archive is read into memory, so every limit here is a limit on memory.
enum class ArchiveProblem {
    None,
    // The archive as a whole is refused:
    Damaged, // not an archive libarchive reads, or corrupt or cut short
    Encrypted, // protected by a password
    TooManyEntries, // more entries than any book has pages (maxArchiveEntries)
    NamesTooLong, // its entries' names together take more than maxNameBytesPerArchive
    // One entry is left out, the rest are read:
    UnsafeName, // an absolute name or one that climbs out with ".."
    NestedArchive, // an archive inside the archive: not opened
    TooLarge, // larger than a picture may be (maxMemberBytes), as claimed or as read
    CompressionBomb, // expands far more than pictures do, past what its own picture holds
    Missing, // asked for by name, and not in the archive (any more)
    NameTooLong, // a name longer than any file's (maxNameBytes)
};

// More entries than this refuses the archive: no book has that many pages, and an archive of
// tiny entries would otherwise fill the list with rows.
constexpr int maxArchiveEntries = 10000;
// The most an entry may hold, read into memory; a 100 MP picture stored without compression
// is less.
constexpr qint64 maxMemberBytes = 256 * 1024 * 1024;
// Pictures are compressed already; an entry that expands more than this, once it is larger
// than ratioCheckedAbove, is read on only as far as the picture its first bytes announce can
// take (a blank page stored without compression does expand so); past that, or with no picture
// announced, it is a compression bomb. The ratio is that of the entry's own bytes, counted as
// they come out of the archive, whatever its headers claim.
constexpr int maxCompressionRatio = 200;
constexpr qint64 ratioCheckedAbove = 1024 * 1024;
// Names are kept for the list and its references: one longer than this is no file's name, and
// all names of an archive together (those refused too) may take no more than
// maxNameBytesPerArchive.
constexpr int maxNameBytes = 1024;
constexpr qint64 maxNameBytesPerArchive = 4 * 1024 * 1024;

// The reason, for the user: "it is protected by a password".
QString archiveProblemText(ArchiveProblem problem);

// A picture inside an archive: its name as the archive stores it, and its size from its header.
struct ArchiveMember
{
    QByteArray name;
    QSize size;
    // How many entries of the same name come before it in the archive (0 for most): two
    // entries of one name are two pictures, each read as itself.
    int occurrence = 0;
};

// An entry that was left out, and why.
struct RefusedMember
{
    // Cut to its first maxShownNameBytes bytes, with "…", when it was longer.
    QByteArray name;
    ArchiveProblem problem = ArchiveProblem::None;
};

struct ArchiveListing
{
    // The pictures in the archive's own name order (the list's name order of the whole name).
    QList<ArchiveMember> members;
    QList<RefusedMember> refused;
    // Set when the archive as a whole is refused; `members` is then empty.
    ArchiveProblem problem = ArchiveProblem::None;
};

// The most of a refused name that is kept to name it.
constexpr int maxShownNameBytes = 200;

// Reads the archive's entries in one pass and measures each picture from its header, reading
// only the start of an entry where that is enough and decoding no pixels. Entries that are no
// pictures by name (ComicInfo.xml, folders, links) are passed over silently. An entry whose
// data are damaged is refused alone, the others are read on. In a format where passing an entry
// costs its decompression (7z, RAR, a compressed tar), every entry is held to the limits as it
// is passed, whatever its name, and one found beyond them ends the listing there: the entries
// after it cannot be reached without decompressing it. Stops, with the archive refused as
// damaged, once `keepGoing` (when given) says no.
ArchiveListing listArchive(const QString &archivePath, const std::function<bool()> &keepGoing = {});

// The bytes of entry `member`, read into memory and held to the limits above. Empty, with the
// reason in `problem`, when it cannot be read. While an ArchiveReadingSession (archivesession.h)
// lives, the archive is kept open and read on from where the last read ended. `occurrence`
// picks among entries of the same name (ArchiveMember::occurrence).
QByteArray readArchiveMember(const QString &archivePath, const QByteArray &member,
    ArchiveProblem *problem = nullptr, int occurrence = 0);

// The bytes of the first entry whose file name (in any folder, in any letter case) is
// `fileName`, such as "ComicInfo.xml", read in one pass; empty when there is none, when it holds
// more than `maxBytes`, or when the archive cannot be read. Reaching it in a solid archive costs
// the decompression of the entries before it.
QByteArray readNamedArchiveEntry(
    const QString &archivePath, const QString &fileName, qint64 maxBytes);

struct archive;

// The names of an archive's entries, counted in the order they are stored: the bytes they take
// together, and how many entries of each name came before (ArchiveMember::occurrence). The
// listing and the reads count them alike, so that a reference finds the entry it was made of.
class EntryNames
{
public:
    // Counts `name` and gives its occurrence, -1 for a name longer than maxNameBytes (which is
    // not kept); false once the names together take more than maxNameBytesPerArchive.
    bool count(const QByteArray &name, int *occurrence);

private:
    QHash<QByteArray, int> seen;
    qint64 bytes = 0;
};

// An archive open for reading its entries in the order they are stored.
class ArchiveCursor
{
public:
    explicit ArchiveCursor(const QString &archivePath);
    ~ArchiveCursor();
    ArchiveCursor(const ArchiveCursor &) = delete;
    ArchiveCursor &operator=(const ArchiveCursor &) = delete;

    // Receives the bytes of a picture passed on the way to the one asked for.
    using PassedEntry = std::function<void(const QByteArray &name, QByteArray &&bytes)>;

    // Reads on to the entry `member` and returns its bytes, with ArchiveProblem::None in
    // `problem`. An entry stored before the cursor's place is not seen again: it gives
    // ArchiveProblem::Missing, as a member that is not there does. Where passing an entry costs
    // its decompression all the same (7z, RAR, a compressed tar), pictures passed on the way are
    // read and handed to `passed` when it is given; otherwise they are passed over unread. After
    // any problem the cursor reads nothing more. Entries passed are held to the same limits
    // as the one read. `occurrence` picks among entries of the same name.
    QByteArray readForward(const QByteArray &member, ArchiveProblem *problem,
        const PassedEntry &passed = {}, int occurrence = 0);

    // The occurrence (ArchiveMember::occurrence) of the entry last read or handed to `passed`.
    int lastOccurrence() const
    {
        return last;
    }

private:
    archive *handle = nullptr;
    int entries = 0;
    int last = 0;
    EntryNames names;
};

// Names of archive files: `*.cbz *.cbr *.cb7 *.cbt`, the comic book archives a folder search
// finds, and the same with `*.zip *.rar *.7z *.tar`, which are taken only when picked by name.
QString comicArchivePatterns();
QString archiveFilePatterns();

// True when `fileName` matches archiveFilePatterns().
bool isArchiveFileName(const QString &fileName);

#endif
