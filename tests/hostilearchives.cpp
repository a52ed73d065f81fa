// SPDX-License-Identifier: GPL-3.0-or-later
// The archives of the hostile corpus: damaged, encrypted, bombs and archives made to mislead.
#include "archivefixtures.h"
#include "hostilecorpus.h"
#include "testutils.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtEndian>

namespace HostileCorpus {

namespace {

using ArchiveFixtures::Entry;
using ArchiveFixtures::Kind;

// Noise compresses badly, so that cutting the archive cuts into its pictures.
QByteArray noise(int size)
{
    QRandomGenerator random(12);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

QString write(const QString &dir, const QString &name, Kind kind, const QList<Entry> &entries)
{
    const QString path = QDir(dir).filePath(name);
    return ArchiveFixtures::writeArchive(path, kind, entries) ? path : QString();
}

// Sets the size that the headers of a ZIP (the entry's own and the central directory's) claim
// for `member`, leaving the data as it is.
void claimSize(QByteArray &zip, const QByteArray &member, quint32 size)
{
    struct Header
    {
        const char *signature;
        int sizeAt;
        int nameLengthAt;
        int nameAt;
    };
    for (const Header &header :
        { Header { "PK\x03\x04", 22, 26, 30 }, Header { "PK\x01\x02", 24, 28, 46 } }) {
        for (qsizetype at = zip.indexOf(header.signature); at >= 0;
             at = zip.indexOf(header.signature, at + 4)) {
            const quint16 nameLength
                = qFromLittleEndian<quint16>(zip.constData() + at + header.nameLengthAt);
            if (zip.mid(at + header.nameAt, nameLength) == member)
                qToLittleEndian<quint32>(size, zip.data() + at + header.sizeAt);
        }
    }
}

} // namespace

QList<HostileArchive> writeHostileArchives(const QString &dir)
{
    // A small PNG that decodes: the picture an archive made to do harm hides beside its trap.
    const QByteArray picture = ArchiveFixtures::grayPicture("good.png", 40).data;
    QList<HostileArchive> archives;

    const QString whole = write(dir, QStringLiteral("truncated.cbz"), Kind::Zip,
        { { "1.png", picture }, { "2.bmp", noise(200000) }, { "3.png", picture } });
    QByteArray bytes = ArchiveFixtures::readAll(whole);
    bytes.truncate(bytes.size() / 2);
    archives.append(
        { "truncated", TestUtils::writeFile(dir, QStringLiteral("truncated.cbz"), bytes),
            ArchiveProblem::Damaged, 0, 0 });

    archives.append(
        { "not an archive", TestUtils::writeFile(dir, QStringLiteral("garbage.cbr"), noise(5000)),
            ArchiveProblem::Damaged, 0, 0 });

    archives.append({ "encrypted",
        write(dir, QStringLiteral("encrypted.cbz"), Kind::ZipEncrypted,
            { { "1.png", picture }, { "2.png", picture } }),
        ArchiveProblem::Encrypted, 0, 0 });

    const QString claims = write(dir, QStringLiteral("claims-gigabytes.cbz"), Kind::ZipStored,
        { { "1.png", picture }, { "huge.png", picture } });
    bytes = ArchiveFixtures::readAll(claims);
    claimSize(bytes, "huge.png", 3u * 1024 * 1024 * 1024);
    archives.append({ "member claiming gigabytes",
        TestUtils::writeFile(dir, QStringLiteral("claims-gigabytes.cbz"), bytes),
        ArchiveProblem::TooLarge, 1, 1 });

    // Deflate packs zeros about a thousand to one.
    archives.append({ "compression bomb",
        write(dir, QStringLiteral("bomb.cbz"), Kind::Zip,
            { { "bomb.bmp", QByteArray(16 * 1024 * 1024, '\0') }, { "2.png", picture } }),
        ArchiveProblem::CompressionBomb, 1, 1 });

    QList<Entry> tiny;
    tiny.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        tiny.append({ QByteArray::number(i).rightJustified(6, '0') + ".png", picture });
    archives.append(
        { "100,000 tiny members", write(dir, QStringLiteral("many.cbz"), Kind::ZipStored, tiny),
            ArchiveProblem::TooManyEntries, 0, 0 });

    archives.append({ "names leading out",
        write(dir, QStringLiteral("climbing.cbt"), Kind::Tar,
            { { "../../evil.png", picture }, { "/etc/abs.png", picture },
                { "pages/../../up.png", picture }, { "ok.png", picture } }),
        ArchiveProblem::UnsafeName, 1, 3 });

    const QString inner
        = write(dir, QStringLiteral("inner.cbz"), Kind::Zip, { { "in.png", picture } });
    const QByteArray innerBytes = ArchiveFixtures::readAll(inner);
    QFile::remove(inner);
    archives.append({ "nested archives",
        write(dir, QStringLiteral("nested.cbz"), Kind::Zip,
            { { "inner.cbz", innerBytes }, { "more/inner.ZIP", innerBytes },
                { "page.png", picture } }),
        ArchiveProblem::NestedArchive, 1, 2 });

    archives.append({ "non-picture members",
        write(dir, QStringLiteral("extras.cb7"), Kind::SevenZip,
            { { "ComicInfo.xml", "<ComicInfo/>" }, { "notes.txt", "notes" },
                { "Thumbs.db", noise(100) }, { "folder/", {}, true }, { "p.png", picture } }),
        ArchiveProblem::None, 1, 0 });
    return archives;
}

} // namespace HostileCorpus
