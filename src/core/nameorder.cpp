#include "nameorder.h"

#include <QFileInfo>

#include <algorithm>

bool fileNameLessThan(const QString &a, const QString &b)
{
    return a.toUpper() < b.toUpper();
}

void sortPathsByFileName(QStringList &paths)
{
    std::stable_sort(paths.begin(), paths.end(), [](const QString &a, const QString &b) {
        return fileNameLessThan(QFileInfo(a).fileName(), QFileInfo(b).fileName());
    });
}
