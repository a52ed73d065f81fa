// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef REPLACERULES_H
#define REPLACERULES_H

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>

// Why the existing file `file` (the file itself: links followed, by writeTargetOf()) cannot be
// replaced by a document: a folder, not a regular file, or made read-only (its write
// permissions all taken away, which stands also for a user whom the system would let write).
// Empty when it can, or when there is no such file.
QString replaceRefusal(const QString &file);

// True when the regular file at `path` starts as every PDF does, or holds nothing at all. A file
// that cannot be read cannot be shown to be a PDF. Opened without blocking: a FIFO put in the
// file's place meanwhile is not waited on.
bool holdsPdfOrNothing(const QString &path);

// Files known by what they are (device and inode), not by their names: the same file by
// whatever path, link or hard link.
class FileIdentities
{
public:
    // `name` is what nameOf() gives for the file; files that do not exist are left out.
    void add(const QString &path, const QString &name = QString());
    // The name the file at `path` was added under; empty when it was not.
    QString nameOf(const QString &path) const;
    bool contains(const QString &path) const;
    bool isEmpty() const;

private:
    QHash<QPair<quint64, quint64>, QString> names;
};

#endif
