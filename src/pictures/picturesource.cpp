// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturesource.h"

#include "pictures/imageloading.h"
#include "pictures/pdfreading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Absolute paths start with "/" or a drive letter and a colon, never with these.
const QLatin1String referencePrefix("paginor-archive:");
const QLatin1String pdfPagePrefix("paginor-pdf:");
const QLatin1String tiffPagePrefix("paginor-tiff:");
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

QString pageReference(const QLatin1String &prefix, const QString &path, int page)
{
    return prefix
        + QString::fromLatin1(
            path.toUtf8().toPercentEncoding(keptAsIs) + separator + QByteArray::number(page));
}

// The path and page of a page reference with `prefix`; page 0 when `source` is none.
std::pair<QString, int> parsePageReference(const QLatin1String &prefix, const QString &source)
{
    if (!source.startsWith(prefix))
        return { QString(), 0 };
    const QByteArray rest = source.mid(prefix.size()).toLatin1();
    const qsizetype split = rest.lastIndexOf(separator);
    bool ok = false;
    const int page = split > 0 ? rest.mid(split + 1).toInt(&ok) : 0;
    if (!ok || page < 1)
        return { QString(), 0 };
    return { QString::fromUtf8(QByteArray::fromPercentEncoding(rest.left(split))), page };
}

// " › page 12": the page as the list names it. Not translated: the name is the row's sort key.
QString pageText(int page)
{
    return memberMark + QStringLiteral("page %1").arg(page);
}

} // namespace

PictureSource parsePictureSource(const QString &source)
{
    PictureSource parts;
    if (parseMemberReference(source, &parts.file, &parts.member, &parts.occurrence)) {
        parts.kind = PictureKind::ArchiveMember;
        return parts;
    }
    for (const auto &[prefix, kind] : { std::pair(pdfPagePrefix, PictureKind::PdfPage),
             std::pair(tiffPagePrefix, PictureKind::TiffPage) }) {
        const auto [path, page] = parsePageReference(prefix, source);
        if (page > 0) {
            parts.kind = kind;
            parts.file = path;
            parts.page = page;
            return parts;
        }
    }
    parts.file = source;
    return parts;
}

bool isPictureReference(const QString &source)
{
    return parsePictureSource(source).kind != PictureKind::File;
}

QString pdfPageReference(const QString &path, int page)
{
    return pageReference(pdfPagePrefix, path, page);
}

QString tiffPageReference(const QString &path, int page)
{
    return pageReference(tiffPagePrefix, path, page);
}

QString memberReference(const QString &archivePath, const QByteArray &member, int occurrence)
{
    // The first entry of a name is referred to as it always was; a later one by its number.
    const QByteArray later
        = occurrence > 0 ? separator + QByteArray::number(occurrence) : QByteArray();
    return referencePrefix
        + QString::fromLatin1(archivePath.toUtf8().toPercentEncoding(keptAsIs) + separator
            + member.toPercentEncoding(keptAsIs) + later);
}

bool parseMemberReference(
    const QString &source, QString *archivePath, QByteArray *member, int *occurrence)
{
    if (!source.startsWith(referencePrefix))
        return false;
    const QByteArray rest = source.mid(referencePrefix.size()).toLatin1();
    const qsizetype split = rest.indexOf(separator);
    if (split <= 0)
        return false;
    qsizetype end = rest.indexOf(separator, split + 1);
    int later = 0;
    if (end >= 0) {
        bool ok = false;
        later = rest.mid(end + 1).toInt(&ok);
        if (!ok || later < 1 || rest.mid(end + 1) != QByteArray::number(later))
            return false;
    } else {
        end = rest.size();
    }
    const QByteArray name = QByteArray::fromPercentEncoding(rest.mid(split + 1, end - split - 1));
    if (name.isEmpty())
        return false;
    if (archivePath)
        *archivePath = QString::fromUtf8(QByteArray::fromPercentEncoding(rest.left(split)));
    if (member)
        *member = name;
    if (occurrence)
        *occurrence = later;
    return true;
}

namespace {

// What follows the file's name: " › 001.jpg", " › page 12", or nothing for a file.
QString partName(const PictureSource &parts)
{
    switch (parts.kind) {
    case PictureKind::File:
        break;
    case PictureKind::ArchiveMember:
        return memberMark + memberText(parts.member);
    case PictureKind::PdfPage:
    case PictureKind::TiffPage:
        return pageText(parts.page);
    }
    return QString();
}

} // namespace

QString pictureName(const QString &source)
{
    const PictureSource parts = parsePictureSource(source);
    return QFileInfo(parts.file).fileName() + partName(parts);
}

QString listedPictureName(const QString &source, const QString &root, PageOrder order)
{
    const PictureSource parts = parsePictureSource(source);
    return listedName(parts.file, root, order) + partName(parts);
}

QString picturePathForDisplay(const QString &source)
{
    const PictureSource parts = parsePictureSource(source);
    return QDir::toNativeSeparators(parts.file) + partName(parts);
}

QString pictureFile(const QString &source)
{
    return parsePictureSource(source).file;
}

PictureReader::PictureReader(const QString &source)
{
    const PictureSource parts = parsePictureSource(source);
    switch (parts.kind) {
    case PictureKind::File:
        if (isRegularFile(source))
            imageReader.setFileName(source);
        return;
    case PictureKind::ArchiveMember:
        bytes = readArchiveMember(parts.file, parts.member, nullptr, parts.occurrence);
        break;
    case PictureKind::TiffPage:
        if (isRegularFile(parts.file)) {
            imageReader.setFileName(parts.file);
            // A page that is no longer there must not read as the first.
            if (imageReader.jumpToImage(parts.page - 1))
                return;
            imageReader.setFileName(QString());
        }
        break;
    case PictureKind::PdfPage:
        break;
    }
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

namespace {

// The sizes of a TIFF's pages when it has more than one; empty otherwise.
QList<QSize> tiffPageSizes(const QString &path)
{
    if (!QDir::match(QStringList { QStringLiteral("*.tif"), QStringLiteral("*.tiff") },
            QFileInfo(path).fileName())
        || !isRegularFile(path))
        return {};
    QImageReader reader(path);
    const int pages = qMin(reader.imageCount(), maxPdfPages);
    if (pages < 2)
        return {};
    QList<QSize> sizes;
    for (int page = 1; page <= pages; ++page)
        sizes.append(imageSize(tiffPageReference(path, page)));
    return sizes;
}

void addPages(FoundPictures &found, const QString &path, const QList<QSize> &sizes,
    QString (*reference)(const QString &, int))
{
    for (qsizetype index = 0; index < sizes.size(); ++index) {
        found.paths.append(reference(path, int(index + 1)));
        found.sizes.append(sizes.at(index));
    }
}

} // namespace

FoundPictures measurePictures(const QStringList &paths, const std::function<bool()> &keepGoing)
{
    FoundPictures found;
    for (const QString &path : paths) {
        if (keepGoing && !keepGoing())
            break;
        const QFileInfo file(path);
        if (file.isFile() && isPdfFileName(file.fileName())) {
            const PdfListing listing = listPdf(file.absoluteFilePath());
            if (listing.problem != PdfProblem::None)
                found.refused.append(
                    QStringLiteral("%1: %2").arg(file.fileName(), pdfProblemText(listing.problem)));
            addPages(found, file.absoluteFilePath(), listing.pageSizes, pdfPageReference);
            continue;
        }
        if (const QList<QSize> pages = tiffPageSizes(path); !pages.isEmpty()) {
            addPages(found, file.absoluteFilePath(), pages, tiffPageReference);
            continue;
        }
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
            found.paths.append(memberReference(archivePath, member.name, member.occurrence));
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
