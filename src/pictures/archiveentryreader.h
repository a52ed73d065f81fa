// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ARCHIVEENTRYREADER_H
#define ARCHIVEENTRYREADER_H

#include "pictures/archivereading.h"

#include <QByteArray>

// Reads the data of an archive's current entry, held to the limits of archivereading.h: the bytes
// it gives are counted as they come, with the archive's bytes read for them, whatever the headers
// claim. An entry that expands more than maxCompressionRatio past ratioCheckedAbove is read on
// only as far as the picture its first bytes announce can take.
class EntryReader
{
public:
    // Enough for the header of every picture format; a JPEG whose header sits behind a larger
    // block of metadata is read in full.
    static constexpr qint64 headerBytes = 64 * 1024;
    static constexpr qint64 chunkBytes = 64 * 1024;

    explicit EntryReader(archive *a);

    // Appends to `bytes` until it holds `upTo` bytes or the entry ends (`ended`).
    ArchiveProblem readUpTo(QByteArray &bytes, qint64 upTo, bool *ended);

    // Reads the rest of the entry without keeping it, held to the same limits; `head` is what
    // was kept of its start. Where passing an entry costs its decompression (7z, RAR, a
    // compressed tar), this is how it is passed.
    ArchiveProblem passRest(const QByteArray &head);

private:
    qint64 readChunk(char *into, qint64 wanted);
    ArchiveProblem check(const QByteArray &head);

    archive *a;
    qint64 rawAt;
    qint64 raw = 0;
    qint64 produced = 0;
    double bound = -1;
    bool provisional = false;
    qsizetype boundFrom = 0;
};

#endif
