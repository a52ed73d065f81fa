#include "cli/picturecollection.h"

#include "core/folderwalk.h"
#include "core/nameorder.h"
#include "core/rotation.h"

#include <QFileInfo>

QStringList collectPictures(const QStringList &inputs, bool keepOrder, QStringList *missing)
{
    const QStringList patterns = imageFilterPatterns().split(QLatin1Char(' '));
    QStringList pictures;
    for (const QString &input : inputs) {
        const QFileInfo info(input);
        if (!info.exists()) {
            missing->append(input);
        } else if (info.isDir()) {
            QStringList found = walkFolder(info.absoluteFilePath(), patterns);
            if (keepOrder)
                sortPathsByFileName(found);
            pictures += found;
        } else {
            pictures += info.absoluteFilePath();
        }
    }
    if (!keepOrder)
        sortPathsByFileName(pictures);
    return pictures;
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
