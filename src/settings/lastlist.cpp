// SPDX-License-Identifier: GPL-3.0-or-later
#include "lastlist.h"

#include "settings/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// JSON keeps any character a path can hold (tabs, line breaks) without escaping rules of our own.
const QLatin1String formatKey("format");
const QLatin1String formatName("paginor-list-1");
const QLatin1String rowsKey("rows");

QJsonObject toJson(const SavedRow &row)
{
    return QJsonObject { { QLatin1String("source"), row.source },
        { QLatin1String("name"), row.name }, { QLatin1String("dimension"), row.dimension },
        { QLatin1String("orientation"), row.orientation },
        { QLatin1String("rotateLeft"), row.rotateLeft },
        { QLatin1String("rotateRight"), row.rotateRight } };
}

} // namespace

bool SavedRow::operator==(const SavedRow &other) const
{
    return source == other.source && name == other.name && dimension == other.dimension
        && orientation == other.orientation && rotateLeft == other.rotateLeft
        && rotateRight == other.rotateRight;
}

QString lastListFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/last-list.json");
}

bool saveLastList(const QList<SavedRow> &rows, const QString &path, QString *error)
{
    // As with config.ini: saving through a link to a device would replace the device, and a
    // file larger than any list is none of ours.
    if (settingsFileKind(path) == SettingsFileKind::Other) {
        if (error)
            *error = QStringLiteral("not a regular file");
        return false;
    }
    QJsonArray array;
    for (const SavedRow &row : rows)
        array.append(toJson(row));
    const QJsonObject document { { formatKey, formatName }, { rowsKey, array } };

    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(document).toJson(QJsonDocument::Compact));
        if (file.commit())
            return true;
    }
    if (error)
        *error = file.errorString();
    return false;
}

QList<SavedRow> loadLastList(const QString &path)
{
    // Only a regular file of a list's size is read: a named pipe would keep the window from
    // appearing, and a device that never ends would fill the memory.
    if (settingsFileKind(path) != SettingsFileKind::Regular)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Read to the limit only, should the file have grown since.
    const QByteArray bytes = file.read(maxStateFileBytes + 1);
    if (bytes.size() > maxStateFileBytes)
        return {};
    const QJsonObject document = QJsonDocument::fromJson(bytes).object();
    if (document.value(formatKey).toString() != formatName)
        return {};

    QList<SavedRow> rows;
    const QJsonArray array = document.value(rowsKey).toArray();
    rows.reserve(array.size());
    for (const QJsonValue &value : array) {
        const QJsonObject row = value.toObject();
        const QString source = row.value(QLatin1String("source")).toString();
        if (source.isEmpty())
            continue;
        rows.append({ source, row.value(QLatin1String("name")).toString(),
            row.value(QLatin1String("dimension")).toString(),
            row.value(QLatin1String("orientation")).toString(),
            row.value(QLatin1String("rotateLeft")).toString(),
            row.value(QLatin1String("rotateRight")).toString() });
    }
    return rows;
}
