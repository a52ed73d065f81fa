// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ARCHIVESESSION_H
#define ARCHIVESESSION_H

// While an object of this class lives, readArchiveMember() keeps each archive open between
// reads and reads on from where the last read ended, keeping the last few pictures it had to
// decompress on the way. The PDF job asks for the pictures of an archive in its order, a few
// threads at a time, so the archive is read once through: a solid 7z or RAR archive, whose entries
// can only be reached by decompressing all before them, is decompressed once instead of once per
// page. Without a session every read opens the archive afresh and closes it again. Sessions may
// overlap and be made on any thread; the archives close when the last one ends, and only the
// few read most recently are kept open meanwhile.
class ArchiveReadingSession
{
public:
    ArchiveReadingSession();
    ~ArchiveReadingSession();
    ArchiveReadingSession(const ArchiveReadingSession &) = delete;
    ArchiveReadingSession &operator=(const ArchiveReadingSession &) = delete;
};

#endif
