// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FOLDERWALK_H
#define FOLDERWALK_H

#include <QStringList>

#include <functional>

// The name patterns of the pictures the application takes, space-separated.
QString imageFilterPatterns();

// How many paths one real folder is walked under at most. Links that each lead to the same
// folder tree multiply its paths level by level (two links per level give 2^20 paths at the
// twentieth); the walk stops following new paths to a folder beyond this.
constexpr int maximumPathsPerFolder = 64;

// Breadth-first walk of a folder tree, collecting the files whose names match `namePatterns`
// (case-insensitive), and the comic book archives (comicArchivePatterns()). Hidden entries are
// skipped and links are followed under their own path, also to a folder walked already under
// another path; only a link back to a folder it lies in (a cycle) is not followed, so link loops
// end. Folders that cannot be read are passed over and, when `unreadableFolders` is given,
// appended to it. Pictures and folders whose names are bytes that the system's encoding (UTF-8)
// cannot show are passed over too (no path a QString holds would reach them) and, when
// `unlistable` is given, appended to it, shown with a replacement character for each byte that
// could not be read. `keepGoing` is asked between folders; when it returns false the walk stops
// and returns an empty list.
QStringList walkFolder(const QString &root, const QStringList &namePatterns,
    const std::function<bool()> &keepGoing = {}, QStringList *unreadableFolders = nullptr,
    QStringList *unlistable = nullptr);

#endif
