#ifndef FOLDERWALK_H
#define FOLDERWALK_H

#include <QStringList>

#include <functional>

// The name patterns of the pictures the application takes, space-separated.
QString imageFilterPatterns();

// Breadth-first walk of a folder tree, collecting the files whose names match `namePatterns`
// (case-insensitive), and the comic book archives (comicArchivePatterns()). Hidden entries are
// skipped, links are followed under their own path, and a folder whose real location was walked
// already is not walked again, so link loops end. `keepGoing` is asked between folders; when it
// returns false the walk stops and returns an empty list.
QStringList walkFolder(const QString &root, const QStringList &namePatterns,
    const std::function<bool()> &keepGoing = {});

// walkFolder(), which also gives in `unlistable` the pictures and folders it had to pass over
// because their names are bytes that the system's encoding (UTF-8) cannot show: no path a
// QString holds would reach them. Shown with a replacement character where a byte could not be
// read.
QStringList walkFolderNamingSkipped(const QString &root, const QStringList &namePatterns,
    const std::function<bool()> &keepGoing, QStringList *unlistable);

#endif
