// SPDX-License-Identifier: GPL-3.0-or-later
#include "archiveentryreader.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <archive.h>

namespace {

// Room for a picture's metadata (profiles, thumbnails, XMP) beside its pixels.
constexpr qint64 metadataBytes = 16 * 1024 * 1024;

// The most bytes the picture whose file starts with `head` can take: its pixels stored at eight
// bytes each (16-bit RGBA without compression) and its metadata. A TIFF whose directory comes
// after its strips, or a JPEG whose metadata run past `head`, can take as much as the start
// says; `provisional` is then set, for a second look at more bytes. 0 when `head` starts no
// picture.
double pictureBytesBound(const QByteArray &head, bool *provisional)
{
    *provisional = true;
    // A TIFF's directory, which gives its size, may follow its strips: asked for before it is
    // there, the reader only complains.
    const bool tiff
        = head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4));
    const double directory = head.size() < 8 ? 0
        : head.startsWith('I') ? double(qFromLittleEndian<quint32>(head.constData() + 4))
                               : double(qFromBigEndian<quint32>(head.constData() + 4));
    if (tiff && directory + 2 > double(head.size()))
        return directory + metadataBytes;
    *provisional = false;
    QBuffer buffer;
    buffer.setData(head);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.canRead() ? reader.size() : QSize();
    if (size.isValid() && !size.isEmpty())
        return double(size.width()) * qAbs(double(size.height())) * 8 + metadataBytes;
    *provisional = true;
    if (tiff)
        return directory + metadataBytes;
    if (head.startsWith(QByteArray("\xFF\xD8\xFF", 3)))
        return metadataBytes;
    *provisional = false;
    return 0;
}

} // namespace

EntryReader::EntryReader(archive *a) : a(a), rawAt(archive_filter_bytes(a, -1)) { }

ArchiveProblem EntryReader::readUpTo(QByteArray &bytes, qint64 upTo, bool *ended)
{
    *ended = false;
    while (bytes.size() < upTo) {
        const qint64 wanted = qMin(chunkBytes, upTo - bytes.size());
        const qsizetype start = bytes.size();
        bytes.resize(start + wanted);
        const qint64 got = readChunk(bytes.data() + start, wanted);
        if (got < 0) {
            bytes.resize(start);
            return ArchiveProblem::Damaged;
        }
        bytes.resize(start + got);
        if (got == 0) {
            *ended = true;
            break;
        }
        if (const ArchiveProblem problem = check(bytes); problem != ArchiveProblem::None)
            return problem;
    }
    return ArchiveProblem::None;
}

ArchiveProblem EntryReader::passRest(const QByteArray &head)
{
    QByteArray start = head;
    if (start.size() < headerBytes) {
        bool ended = false;
        if (const ArchiveProblem problem = readUpTo(start, headerBytes, &ended);
            problem != ArchiveProblem::None || ended)
            return problem;
    }
    QByteArray scratch(chunkBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 got = readChunk(scratch.data(), scratch.size());
        if (got < 0)
            return ArchiveProblem::Damaged;
        if (got == 0)
            return ArchiveProblem::None;
        if (const ArchiveProblem problem = check(start); problem != ArchiveProblem::None)
            return problem;
    }
}

qint64 EntryReader::readChunk(char *into, qint64 wanted)
{
    const la_ssize_t got = archive_read_data(a, into, size_t(wanted));
    // 7z and RAR seek back from their headers to the packed data: only bytes read forward
    // count.
    const qint64 at = archive_filter_bytes(a, -1);
    raw += qMax<qint64>(0, at - rawAt);
    rawAt = at;
    if (got > 0)
        produced += got;
    return qint64(got);
}

ArchiveProblem EntryReader::check(const QByteArray &head)
{
    if (produced > maxMemberBytes)
        return ArchiveProblem::TooLarge;
    if (produced <= ratioCheckedAbove
        || double(produced) <= double(qMax<qint64>(raw, 1)) * maxCompressionRatio)
        return ArchiveProblem::None;
    // Expanding as no picture's data do: read on only as far as the picture it starts can
    // take. A provisional bound is looked at again with twice the bytes.
    if (bound < 0 || (provisional && produced > bound && head.size() >= 2 * boundFrom)) {
        bound = pictureBytesBound(head, &provisional);
        boundFrom = head.size();
    }
    return double(produced) > bound ? ArchiveProblem::CompressionBomb : ArchiveProblem::None;
}
