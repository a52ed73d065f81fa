// SPDX-License-Identifier: GPL-3.0-or-later
#include "listsources.h"

#include "pictures/picturesource.h"

#include <QDir>
#include <QFileInfo>

DroppedSources sortDroppedUrls(const QList<QUrl> &urls, const QStringList &namePatterns)
{
    DroppedSources sources;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile()) {
            sources.skipped.append(url.toDisplayString());
            continue;
        }
        const QFileInfo file(url.toLocalFile());
        if (file.isDir())
            sources.folders.append(file.absoluteFilePath());
        else if (file.isFile() && QDir::match(namePatterns, file.fileName()))
            sources.pictures.append(file.absoluteFilePath());
        else
            sources.skipped.append(file.fileName().isEmpty() ? file.filePath() : file.fileName());
    }
    return sources;
}

QString folderToShow(const QString &source)
{
    if (source.isEmpty())
        return QString();
    const QFileInfo file(pictureFile(source));
    QFileInfo part = file;
    while (!part.exists()) {
        const QString parent = part.absolutePath();
        if (parent == part.absoluteFilePath())
            return QString();
        part = QFileInfo(parent);
    }
    // The picture itself, or the archive that holds it: the folder around it. Otherwise only
    // the folder the source names counts; a folder further up would show the user nothing.
    if (part.isFile())
        return part.absolutePath();
    return part.absoluteFilePath() == file.absolutePath() ? part.absoluteFilePath() : QString();
}
