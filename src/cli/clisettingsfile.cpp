// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/clisettingsfile.h"

#include "settings/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace {

// What each number key of the settings is, for a message about a value that is no number.
QString numberKeyMeaning(const QString &key)
{
    if (key == QLatin1String("DisplayDpi"))
        return QStringLiteral("the display's DPI");
    if (key == QLatin1String("DisplayWidth"))
        return QStringLiteral("the display width in pixels");
    if (key == QLatin1String("DisplayHeight"))
        return QStringLiteral("the display height in pixels");
    if (key == QLatin1String("JpegQuality"))
        return QStringLiteral("the JPEG quality");
    return QStringLiteral("the gamma");
}

// Why a settings file that is there is not read: "is not a regular file".
QString refusalOf(const QString &path)
{
    if (isOversizedStateFile(path))
        return QStringLiteral("is larger than %1 MiB").arg(maxStateFileBytes / (1024 * 1024));
    return QStringLiteral("is not a regular file");
}

} // namespace

QString windowSettingsFile(QString *saved)
{
    const SettingsLocation location = settingsLocationFor(configFilePath(), userConfigFilePath());
    if (saved)
        *saved = location.savePath.isEmpty() ? configFilePath() : location.savePath;
    return location.readPath;
}

bool readSettingsFile(const std::optional<QString> &given, AppSettings *settings,
    QStringList *warnings, QString *error, SettingsFileRead *read)
{
    QString path;
    if (given) {
        path = *given;
        const QString shown = QDir::toNativeSeparators(path);
        switch (settingsFileKind(path)) {
        case SettingsFileKind::Missing:
            *error = QStringLiteral("The settings file \"%1\" does not exist.").arg(shown);
            return false;
        case SettingsFileKind::Other:
            *error = QStringLiteral("The settings file \"%1\" %2.").arg(shown, refusalOf(path));
            return false;
        case SettingsFileKind::Regular:
            break;
        }
        if (QFile file(path); !file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("The settings file \"%1\" cannot be read: %2.")
                         .arg(shown, file.errorString());
            return false;
        }
    } else {
        const SettingsLocation location
            = settingsLocationFor(configFilePath(), userConfigFilePath());
        for (const QString &refused : location.refused)
            warnings->append(QStringLiteral("The settings file \"%1\" %2; it is not read.")
                                 .arg(QDir::toNativeSeparators(refused), refusalOf(refused)));
        path = location.readPath;
    }

    QList<NotANumber> notNumbers;
    *settings = loadSettings(path, &notNumbers);
    if (!notNumbers.isEmpty()) {
        const NotANumber &first = notNumbers.first();
        *error = QStringLiteral("In the settings file \"%1\", %2 is \"%3\": %4 needs a number.")
                     .arg(QDir::toNativeSeparators(path), first.key, first.text,
                         numberKeyMeaning(first.key));
        return false;
    }
    if (read && !path.isEmpty()) {
        read->path = path;
        // Checked above to be a regular file: it cannot keep the reader waiting.
        read->keys = QSettings(path, QSettings::IniFormat).allKeys();
    }
    return true;
}
