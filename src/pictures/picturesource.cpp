// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturesource.h"

#include "pictures/imageloading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Absolute paths start with "/" or a drive letter and a colon, never with this.
const QLatin1String referencePrefix("paginor-archive:");
// Percent-encoding leaves this separator nowhere else in a reference.
constexpr char separator = '!';
// Folder separators stay readable; every other byte outside the unreserved set is encoded.
const QByteArray keptAsIs("/");

const QString memberMark = pictureMemberMark();

QString memberText(const QByteArray &member)
{
    return QString::fromUtf8(member);
}

// True when `path` is a regular file, or a link to one. Anything else is no picture to open: a
// FIFO would keep the reader waiting until someone writes to it, a device may never end.
bool isRegularFile(const QString &path)
{
    return QFileInfo(path).isFile();
}

} // namespace

QString memberReference(const QString &archivePath, const QByteArray &member)
{
    return referencePrefix
        + QString::fromLatin1(archivePath.toUtf8().toPercentEncoding(keptAsIs) + separator
            + member.toPercentEncoding(keptAsIs));
}

bool parseMemberReference(const QString &source, QString *archivePath, QByteArray *member)
{
    if (!source.startsWith(referencePrefix))
        return false;
    const QByteArray rest = source.mid(referencePrefix.size()).toLatin1();
    const qsizetype split = rest.indexOf(separator);
    if (split <= 0 || rest.indexOf(separator, split + 1) >= 0)
        return false;
    const QByteArray name = QByteArray::fromPercentEncoding(rest.mid(split + 1));
    if (name.isEmpty())
        return false;
    if (archivePath)
        *archivePath = QString::fromUtf8(QByteArray::fromPercentEncoding(rest.left(split)));
    if (member)
        *member = name;
    return true;
}

QString pictureName(const QString &source)
{
    QString archivePath;
    QByteArray member;
    if (parseMemberReference(source, &archivePath, &member))
        return QFileInfo(archivePath).fileName() + memberMark + memberText(member);
    return QFileInfo(source).fileName();
}

QString listedPictureName(const QString &source, const QString &root, PageOrder order)
{
    QString archivePath;
    QByteArray member;
    if (parseMemberReference(source, &archivePath, &member))
        return listedName(archivePath, root, order) + memberMark + memberText(member);
    return listedName(source, root, order);
}

QString picturePathForDisplay(const QString &source)
{
    QString archivePath;
    QByteArray member;
    if (parseMemberReference(source, &archivePath, &member))
        return QDir::toNativeSeparators(archivePath) + memberMark + memberText(member);
    return QDir::toNativeSeparators(source);
}

QString pictureFile(const QString &source)
{
    QString archivePath;
    return parseMemberReference(source, &archivePath) ? archivePath : source;
}

PictureReader::PictureReader(const QString &source)
{
    QString archivePath;
    QByteArray member;
    if (!parseMemberReference(source, &archivePath, &member)) {
        if (isRegularFile(source))
            imageReader.setFileName(source);
        return;
    }
    bytes = readArchiveMember(archivePath, member);
    buffer.setBuffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    imageReader.setDevice(&buffer);
}

QByteArray PictureReader::encodedBytes() const
{
    if (imageReader.device() == &buffer)
        return bytes;
    QFile file(imageReader.fileName());
    return isRegularFile(file.fileName()) && file.open(QIODevice::ReadOnly) ? file.readAll()
                                                                            : QByteArray();
}

FoundPictures measurePictures(const QStringList &paths, const std::function<bool()> &keepGoing)
{
    FoundPictures found;
    for (const QString &path : paths) {
        if (keepGoing && !keepGoing())
            break;
        const QFileInfo file(path);
        if (!isArchiveFileName(file.fileName()) || !file.isFile()) {
            const PictureCheck check = checkPicture(path);
            found.paths.append(path);
            found.sizes.append(check.size);
            found.faults.append(check.fault);
            continue;
        }
        const QString archivePath = file.absoluteFilePath();
        const ArchiveListing listing = listArchive(archivePath, keepGoing);
        if (listing.problem != ArchiveProblem::None) {
            found.refused.append(
                QStringLiteral("%1: %2").arg(file.fileName(), archiveProblemText(listing.problem)));
            continue;
        }
        for (const ArchiveMember &member : listing.members) {
            found.paths.append(memberReference(archivePath, member.name));
            found.sizes.append(member.size);
            found.faults.append(PictureFault::None);
        }
        for (const RefusedMember &member : listing.refused) {
            found.refused.append(
                QStringLiteral("%1: %2").arg(pictureName(memberReference(archivePath, member.name)),
                    archiveProblemText(member.problem)));
        }
    }
    return found;
}
