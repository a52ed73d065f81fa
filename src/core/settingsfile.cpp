#include "settingsfile.h"

#include <QCoreApplication>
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
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/config.ini");
}

QString configFilePath()
{
    const QString dir = appDirPath();
    return configFilePathFor(dir, QFileInfo(dir).isWritable());
}
