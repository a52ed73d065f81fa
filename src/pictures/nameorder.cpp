// SPDX-License-Identifier: GPL-3.0-or-later
#include "nameorder.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <numeric>

bool fileNameLessThan(const QString &a, const QString &b)
{
    return a.toUpper() < b.toUpper();
}

QString pageOrderToText(PageOrder order)
{
    switch (order) {
    case PageOrder::Numeric:
        return QStringLiteral("numeric");
    case PageOrder::Folders:
        return QStringLiteral("folders");
    case PageOrder::Name:
        break;
    }
    return QStringLiteral("name");
}

std::optional<PageOrder> pageOrderFromText(const QString &text)
{
    for (const PageOrder order : { PageOrder::Name, PageOrder::Numeric, PageOrder::Folders }) {
        if (text == pageOrderToText(order))
            return order;
    }
    return std::nullopt;
}

QString pictureMemberMark()
{
    return QStringLiteral(" \u203A ");
}

PageKey pageKeyOfListedName(const QString &listedName)
{
    // A member's own name (which may hold folders) is left out: the archive's order stands.
    const QString file = listedName.section(pictureMemberMark(), 0, 0);
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return { QString(), file };
    return { file.left(slash), file.mid(slash + 1) };
}

QString listedName(const QString &path, const QString &root, PageOrder order)
{
    if (order != PageOrder::Folders || root.isEmpty())
        return QFileInfo(path).fileName();
    return QDir(root).relativeFilePath(path);
}

namespace {

// Sorting sees thousands of comparisons; a collator is set up once per thread, in the user's
// language, as a file manager sorts.
const QCollator &numericCollator()
{
    thread_local const QCollator collator = [] {
        // The C locale collates by code units alone, numbers and case included; ordering then
        // follows English rules instead.
        const QLocale locale = QLocale().language() == QLocale::C
            ? QLocale(QLocale::English, QLocale::UnitedStates)
            : QLocale();
        QCollator numeric(locale);
        numeric.setNumericMode(true);
        numeric.setCaseSensitivity(Qt::CaseInsensitive);
        return numeric;
    }();
    return collator;
}

// Folder paths compared folder by folder, so that a folder's own pages come before those of
// the folders inside it ("ch01" before "ch01/extra" before "ch02").
int compareFolders(const QString &a, const QString &b)
{
    const QStringList partsA = a.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList partsB = b.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < qMin(partsA.size(), partsB.size()); ++i) {
        if (const int result = numericCollator().compare(partsA.at(i), partsB.at(i)))
            return result;
    }
    return int(partsA.size() - partsB.size());
}

} // namespace

bool pageLessThan(const PageKey &a, const PageKey &b, PageOrder order)
{
    switch (order) {
    case PageOrder::Name:
        return fileNameLessThan(a.fileName, b.fileName);
    case PageOrder::Folders:
        if (const int folders = compareFolders(a.folder, b.folder))
            return folders < 0;
        break;
    case PageOrder::Numeric:
        break;
    }
    return numericCollator().compare(a.fileName, b.fileName) < 0;
}

QList<qsizetype> pageOrderPermutation(const QList<PageKey> &keys, PageOrder order)
{
    QList<qsizetype> indexes(keys.size());
    std::iota(indexes.begin(), indexes.end(), 0);
    std::stable_sort(indexes.begin(), indexes.end(), [&keys, order](qsizetype a, qsizetype b) {
        return pageLessThan(keys.at(a), keys.at(b), order);
    });
    return indexes;
}
