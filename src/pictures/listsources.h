// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LISTSOURCES_H
#define LISTSOURCES_H

#include <QList>
#include <QStringList>
#include <QUrl>

// What a drop onto the picture list holds, each kind in the order dropped.
struct DroppedSources
{
    QStringList pictures; // files whose names match the patterns, as absolute paths
    QStringList folders; // folders, to be searched as Open Folder searches them
    QStringList skipped; // everything else (other files, missing paths, web addresses), by name
};

// Sorts dropped URLs as Open Images and Open Folder would take them: a file counts when its
// name matches one of `namePatterns` (wildcards, case-insensitive, like the folder search).
DroppedSources sortDroppedUrls(const QList<QUrl> &urls, const QStringList &namePatterns);

// The folder to open for a source of the list: the folder that holds it. A source that is not
// a plain path on disk gives the folder of the file that holds it (a member inside an archive),
// or the folder it names when only that is left (a picture deleted since); anything else gives
// an empty string.
QString folderToShow(const QString &source);

#endif
