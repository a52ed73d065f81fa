// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/picturecollection.h"

#include "pages/rotation.h"
#include "pictures/folderwalk.h"
#include "pictures/nameorder.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Pictures with what they sort by.
struct SortablePictures
{
    QStringList paths;
    QList<PageKey> keys;

    void add(const QString &path, const QString &root)
    {
        paths.append(path);
        keys.append(pageKeyOfListedName(listedName(path, root, PageOrder::Folders)));
    }
    void append(const SortablePictures &other)
    {
        paths += other.paths;
        keys += other.keys;
    }
    void sort(PageOrder order)
    {
        const QList<qsizetype> sorted = pageOrderPermutation(keys, order);
        SortablePictures result;
        for (const qsizetype index : sorted) {
            result.paths.append(paths.at(index));
            result.keys.append(keys.at(index));
        }
        *this = result;
    }
};

} // namespace

QStringList collectPictures(const QStringList &inputs, bool keepOrder, PageOrder order,
    QStringList *missing, QStringList *unreadableFolders, QStringList *unlistable)
{
    const QStringList patterns = imageFilterPatterns().split(QLatin1Char(' '));
    SortablePictures pictures;
    for (const QString &input : inputs) {
        const QFileInfo info(input);
        if (!info.exists()) {
            missing->append(input);
        } else if (info.isDir()) {
            const QString root = info.absoluteFilePath();
            SortablePictures found;
            for (const QString &path :
                walkFolder(root, patterns, {}, unreadableFolders, unlistable))
                found.add(path, root);
            if (keepOrder)
                found.sort(order);
            pictures.append(found);
        } else {
            pictures.add(info.absoluteFilePath(), QString());
        }
    }
    if (!keepOrder)
        pictures.sort(order);
    return pictures.paths;
}

namespace {

QString quotedNames(const QStringList &paths)
{
    QStringList quoted;
    for (const QString &path : paths)
        quoted << QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
    return quoted.join(QStringLiteral(", "));
}

} // namespace

QString passedOverReport(const QStringList &unreadableFolders, const QStringList &unlistable)
{
    QString report;
    // Named, and the run goes on: a folder closed to this user (lost+found on a disk) often
    // holds no pictures at all.
    if (!unreadableFolders.isEmpty())
        report += QStringLiteral("paginor-cli: %1 could not be read (no permission): %2\n")
                      .arg(unreadableFolders.size() == 1
                              ? QStringLiteral("1 folder")
                              : QStringLiteral("%1 folders").arg(unreadableFolders.size()),
                          quotedNames(unreadableFolders));
    for (const QString &skipped : unlistable)
        report += QStringLiteral("paginor-cli: passed over \"%1\": its name is not valid UTF-8.\n")
                      .arg(QDir::toNativeSeparators(skipped));
    return report;
}

QString noPicturesReport(const QStringList &inputs)
{
    return QStringLiteral("paginor-cli: no pictures found in %1.\n").arg(quotedNames(inputs));
}

QList<PageSource> pageSources(const FoundPictures &pictures, AutoSelectMode landscapeRule)
{
    QList<PageSource> pages;
    pages.reserve(pictures.paths.size());
    for (qsizetype i = 0; i < pictures.paths.size(); ++i) {
        const QSize size = pictures.sizes.value(i);
        const RotationFlags flags = automaticRotationFlags(size, landscapeRule);
        pages.append(
            { pictures.paths.at(i), turnFromFlags(flags.rotateLeft, flags.rotateRight), size });
    }
    return pages;
}

QString unreadableReport(const QStringList &paths, const QList<PictureFault> &faults)
{
    QString report;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const PictureFault fault = faults.value(i, PictureFault::DamagedPixels);
        const QString path = picturePathForDisplay(paths.at(i));
        report += isPartlyReadable(fault)
            ? QStringLiteral("paginor-cli: could not read all of \"%1\" (%2); its page shows "
                             "what could be read.\n")
                  .arg(path, pictureFaultText(fault))
            : QStringLiteral("paginor-cli: could not read \"%1\" (%2); its page is blank.\n")
                  .arg(path, pictureFaultText(fault));
    }
    return report;
}
