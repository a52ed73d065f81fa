// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SETTINGSFILE_H
#define SETTINGSFILE_H

#include <QString>
#include <QStringList>

// The folder that holds the application file, always ending in a separator.
QString appDirPath();

// Where config.ini lives. A portable copy keeps it beside the application; an installed copy
// (whose folder the user cannot write, such as /usr/bin) keeps it in the user's configuration
// folder instead, so that changed settings are not lost without a word.
QString configFilePath();

// The rule behind configFilePath(), for any application folder and whether it can be written.
QString configFilePathFor(const QString &applicationDir, bool applicationDirWritable);

// config.ini in the user's configuration folder.
QString userConfigFilePath();

// The most a state file (config.ini, the list of the last session) may hold: a few keys, or a
// list of some thousand rows, take far less. Both are read whole, so a larger file could fill
// the memory; it is none of ours, and is left alone.
constexpr qint64 maxStateFileBytes = 64 * 1024 * 1024;

// What stands at a settings path. Only a regular file of at most maxStateFileBytes, or a link to
// one, is ever opened: a named pipe would keep the reader waiting for ever, and saving through a
// link to a device or a folder would replace what it points to.
enum class SettingsFileKind { Missing, Regular, Other };
SettingsFileKind settingsFileKind(const QString &path);
// Whether a path of kind Other is refused for its size alone: a regular file larger than
// maxStateFileBytes, rather than no regular file at all.
bool isOversizedStateFile(const QString &path);

// One candidate settings file as found on disk.
struct SettingsFileState
{
    QString path;
    SettingsFileKind kind = SettingsFileKind::Missing;
    // The file (or, while it is missing, its folder) can be replaced by this user.
    bool writable = false;
};
SettingsFileState settingsFileState(const QString &path);

// Where the settings are read from and saved to.
struct SettingsLocation
{
    QString readPath; // empty: the defaults
    QString savePath; // empty: changes cannot be kept
    QStringList refused; // settings files left alone because they are not regular files
    // A settings file that cannot be written, or (while missing) made: the preferred one, else
    // the user's copy when changes cannot be kept at all.
    QString unwritable;
};

// The order: the preferred file (configFilePath()) when it is a regular file that can be
// written, or is missing from a folder that can be written. Otherwise the copy in the user's
// folder is saved instead and, once it exists, read instead: it holds the later changes. Until
// then a preferred file that cannot be written is still read. A path that is not a regular file
// is neither read nor written.
SettingsLocation chooseSettingsLocation(
    const SettingsFileState &preferred, const SettingsFileState &userCopy);

// chooseSettingsLocation() for the files as they are now.
SettingsLocation settingsLocationFor(const QString &preferred, const QString &userCopy);

#endif
