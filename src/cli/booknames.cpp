// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/booknames.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

QString withoutLeadingDots(const QString &name)
{
    qsizetype start = 0;
    while (start < name.size() && name.at(start) == QLatin1Char('.'))
        ++start;
    return name.mid(start);
}

// The key under which names clash: what looks the same is the same.
QString clashKey(const QString &name)
{
    return name.normalized(QString::NormalizationForm_C).toCaseFolded();
}

bool breaksLine(QChar c)
{
    return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
        || c.category() == QChar::Separator_Paragraph;
}

} // namespace

QString visibleBookName(const QString &name, const QString &fileName)
{
    const QString visible = withoutLeadingDots(name);
    if (!visible.isEmpty())
        return visible;
    const QString fromFile = withoutLeadingDots(fileName);
    return fromFile.isEmpty() ? QStringLiteral("unnamed") : fromFile;
}

void settleBookNames(QStringList *names, bool inParts)
{
    QSet<QString> taken;
    for (QString &name : *names) {
        const QString wanted = name;
        for (int n = 2; taken.contains(clashKey(name)); ++n)
            name = QStringLiteral("%1 (%2)").arg(wanted).arg(n);
        taken.insert(clashKey(name));
    }
    if (!inParts)
        return;
    // A part's name, as BookOutput::partName() makes it: "Name (k of n)", 1 <= k <= n.
    static const QRegularExpression partPattern(
        QStringLiteral("^(.*) \\(([1-9][0-9]*) of ([1-9][0-9]*)\\)$"));
    const QSet<QString> books = taken;
    const auto isPartOfAnother = [&](const QString &name) {
        const QRegularExpressionMatch match = partPattern.match(name);
        return match.hasMatch() && match.captured(2).toLongLong() <= match.captured(3).toLongLong()
            && books.contains(clashKey(match.captured(1)));
    };
    for (QString &name : *names) {
        const QString wanted = name;
        for (int n = 2; isPartOfAnother(name) || (name != wanted && taken.contains(clashKey(name)));
             ++n)
            name = QStringLiteral("%1 (%2)").arg(wanted).arg(n);
        taken.insert(clashKey(name));
    }
}

QString lineSafeName(const QString &name)
{
    if (std::none_of(name.cbegin(), name.cend(), breaksLine))
        return name;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : name) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\') + c;
        else if (c == QLatin1Char('\n'))
            quoted += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            quoted += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            quoted += QStringLiteral("\\t");
        else if (breaksLine(c))
            quoted += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            quoted += c;
    }
    return quoted + QLatin1Char('"');
}
