// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LASTLIST_H
#define LASTLIST_H

#include <QList>
#include <QString>

// A row of the picture list as it is kept between sessions: its cells as the list shows them,
// and the source of its picture, kept as the text it is (a file path, or whatever else the list
// may hold), never rebuilt from it.
struct SavedRow
{
    QString source;
    QString name;
    QString dimension;
    QString orientation;
    QString rotateLeft;
    QString rotateRight;

    bool operator==(const SavedRow &other) const;
};

// Where the list of the last session is kept: a file in the user's data folder.
QString lastListFilePath();

// Writes the rows, in their order, replacing the file only once it is complete (the folder is
// made when missing). Returns false, with a reason, when it could not be written; a path that
// holds anything but a regular file of a state file's size (settingsFileKind()) is never
// written.
bool saveLastList(const QList<SavedRow> &rows, const QString &path, QString *error = nullptr);

// The rows of a file written by saveLastList. A missing, unreadable or malformed file gives no
// rows, and so does anything but a regular file of a state file's size (settingsFileKind(),
// never opened); an entry without a source is left out.
QList<SavedRow> loadLastList(const QString &path);

#endif
