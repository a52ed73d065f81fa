#include "cli/picturecollection.h"

#include "core/folderwalk.h"
#include "core/nameorder.h"
#include "core/rotation.h"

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

QList<PageSource> pageSources(const FoundPictures &pictures, AutoSelectMode landscapeRule)
{
    QList<PageSource> pages;
    pages.reserve(pictures.paths.size());
    for (qsizetype i = 0; i < pictures.paths.size(); ++i) {
        const RotationFlags flags = automaticRotationFlags(pictures.sizes.value(i), landscapeRule);
        pages.append({ pictures.paths.at(i), turnFromFlags(flags.rotateLeft, flags.rotateRight) });
    }
    return pages;
}
