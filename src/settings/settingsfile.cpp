// SPDX-License-Identifier: GPL-3.0-or-later
#include "settingsfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString appDirPath()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\')))
        return dir;
    return dir + QLatin1Char('/');
}

QString configFilePathFor(const QString &applicationDir, bool applicationDirWritable)
{
    QString dir = applicationDir;
    if (!dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');
    const QString portable = dir + QStringLiteral("config.ini");
    if (QFileInfo::exists(portable) || applicationDirWritable)
        return portable;
    return userConfigFilePath();
}

QString configFilePath()
{
    const QString dir = appDirPath();
    return configFilePathFor(dir, QFileInfo(dir).isWritable());
}

QString userConfigFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/config.ini");
}

SettingsFileKind settingsFileKind(const QString &path)
{
    // isFile() follows links: a link to a regular file counts as one, a dangling link (which
    // would be created wherever it points) does not.
    const QFileInfo info(path);
    if (info.isFile())
        return info.size() <= maxStateFileBytes ? SettingsFileKind::Regular
                                                : SettingsFileKind::Other;
    return info.exists() || info.isSymLink() ? SettingsFileKind::Other : SettingsFileKind::Missing;
}

bool isOversizedStateFile(const QString &path)
{
    // Of the paths refused, only an oversized one is a regular file.
    return QFileInfo(path).isFile();
}

SettingsFileState settingsFileState(const QString &path)
{
    SettingsFileState state { path, settingsFileKind(path), false };
    switch (state.kind) {
    case SettingsFileKind::Regular: {
        // The file is replaced whole (a new file renamed over it), so its folder must be
        // writable too; a link is followed to the file it names.
        const QFileInfo file(QFileInfo(path).canonicalFilePath());
        state.writable = file.isWritable() && QFileInfo(file.absolutePath()).isWritable();
        break;
    }
    case SettingsFileKind::Missing: {
        // A folder that does not exist yet is made when the file is first saved: what counts is
        // the nearest one that exists.
        QString folder = QFileInfo(path).absolutePath();
        while (!QFileInfo::exists(folder)) {
            const QString parent = QFileInfo(folder).absolutePath();
            if (parent == folder)
                break;
            folder = parent;
        }
        const QFileInfo info(folder);
        state.writable = info.isDir() && info.isWritable();
        break;
    }
    case SettingsFileKind::Other:
        break;
    }
    return state;
}

SettingsLocation chooseSettingsLocation(
    const SettingsFileState &preferred, const SettingsFileState &userCopy)
{
    SettingsLocation location;
    const bool preferredIsFile = preferred.kind == SettingsFileKind::Regular;
    if (preferred.kind == SettingsFileKind::Other)
        location.refused.append(preferred.path);
    else if (preferred.writable) {
        location.readPath = preferredIsFile ? preferred.path : QString();
        location.savePath = preferred.path;
        return location;
    }
    if (preferredIsFile)
        location.unwritable = preferred.path;
    const QString readPreferred = preferredIsFile ? preferred.path : QString();
    if (userCopy.path == preferred.path) {
        location.readPath = readPreferred;
        // An installed copy whose user folder cannot be written keeps nothing: said, not kept
        // quiet.
        if (preferred.kind == SettingsFileKind::Missing)
            location.unwritable = preferred.path;
        return location;
    }
    switch (userCopy.kind) {
    case SettingsFileKind::Regular:
        location.readPath = userCopy.path;
        break;
    case SettingsFileKind::Missing:
        location.readPath = readPreferred;
        break;
    case SettingsFileKind::Other:
        location.refused.append(userCopy.path);
        location.readPath = readPreferred;
        return location;
    }
    if (userCopy.writable)
        location.savePath = userCopy.path;
    else if (location.unwritable.isEmpty())
        location.unwritable = userCopy.path;
    return location;
}

SettingsLocation settingsLocationFor(const QString &preferred, const QString &userCopy)
{
    return chooseSettingsLocation(settingsFileState(preferred), settingsFileState(userCopy));
}
