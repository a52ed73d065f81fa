// SPDX-License-Identifier: GPL-3.0-or-later
#include "comicinfo.h"

#include "pictures/archivereading.h"
#include "pictures/picturesource.h"

#include <QXmlStreamReader>

QString ComicInfo::bookTitle() const
{
    QString name = series;
    if (!number.isEmpty())
        name = name.isEmpty() ? number : name + QLatin1Char(' ') + number;
    // A title that repeats the series adds nothing.
    if (!title.isEmpty() && title.compare(series, Qt::CaseInsensitive) != 0)
        name = name.isEmpty() ? title : name + QStringLiteral(" – ") + title;
    return name;
}

ComicInfo parseComicInfo(const QByteArray &xml)
{
    ComicInfo info;
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("ComicInfo"))
        return info;
    // Only the direct children are fields; anything nested (pages, credits) is passed over.
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        QString *field = name == QLatin1String("Series") ? &info.series
            : name == QLatin1String("Number")            ? &info.number
            : name == QLatin1String("Title")             ? &info.title
            : name == QLatin1String("Writer")            ? &info.writer
                                                         : nullptr;
        if (field) {
            *field = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (name == QLatin1String("Manga")) {
            info.rightToLeft = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed()
                == QLatin1String("YesAndRightToLeft");
        } else {
            reader.skipCurrentElement();
        }
        if (reader.hasError())
            break;
    }
    return info;
}

ComicInfo comicInfoOf(const QString &archivePath)
{
    return parseComicInfo(
        readNamedArchiveEntry(archivePath, QStringLiteral("ComicInfo.xml"), maxComicInfoBytes));
}

ComicInfo bookComicInfo(const QStringList &pagePaths)
{
    QString archive;
    if (pagePaths.isEmpty() || !parseMemberReference(pagePaths.constFirst(), &archive))
        return ComicInfo();
    ComicInfo info = comicInfoOf(archive);
    for (const QString &page : pagePaths) {
        QString pageArchive;
        if (!parseMemberReference(page, &pageArchive) || pageArchive != archive) {
            info.series.clear();
            info.number.clear();
            info.title.clear();
            break;
        }
    }
    return info;
}
