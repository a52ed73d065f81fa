// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CLISETTINGSFILE_H
#define CLISETTINGSFILE_H

#include "settings/appsettings.h"

#include <QString>
#include <QStringList>

#include <optional>

// What was read from a settings file: its path (empty when none was read) and the keys it held.
struct SettingsFileRead
{
    QString path;
    QStringList keys;
};

// The settings of --config FILE, or of the window's settings file. A file named by --config
// must be a readable regular file whose numbers are numbers; the window's file is read as the
// window reads it, and one that is not a regular file is left alone with a warning.
// `given` is the file of --config, when given. On an error returns false and sets `error` to a
// message for standard error; `warnings` gets what is said before the run.
bool readSettingsFile(const std::optional<QString> &given, AppSettings *settings,
    QStringList *warnings, QString *error, SettingsFileRead *read = nullptr);

// The window's settings file as paginor-cli would read it now: empty when there is none to
// read. `saved`, when given, gets where the window saves its settings.
QString windowSettingsFile(QString *saved = nullptr);

#endif
