// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets.h"

#include <QCoreApplication>
#include <QList>

#include <algorithm>
#include <cmath>
#include <tuple>

QMap<QString, Preset> builtInPresets()
{
    // The screens of the readers in common use (makers' published pixel counts and densities),
    // next to the reader the application was first written for.
    static const struct
    {
        const char *name;
        Preset preset;
    } table[] = {
        { "iRex iLiad 8\"", { 157.52, 935, 768 } },
        { "iRex iLiad 8\" Fullscreen", { 157.52, 1024, 768 } },
        { "Amazon Kindle 6\"", { 300, 1448, 1072 } },
        { "Amazon Kindle Paperwhite 6.8\"", { 300, 1648, 1236 } },
        { "Amazon Kindle Paperwhite 7\"", { 300, 1696, 1272 } },
        { "Amazon Kindle Scribe 10.2\"", { 300, 2480, 1860 } },
        { "Amazon Kindle Scribe (2025) 11\"", { 300, 2648, 1986 } },
        { "Kobo Clara 6\"", { 300, 1448, 1072 } },
        { "Kobo Libra 7\"", { 300, 1680, 1264 } },
        { "Kobo Sage 8\"", { 300, 1920, 1440 } },
        { "Kobo Elipsa 10.3\"", { 227, 1872, 1404 } },
        { "PocketBook InkPad 7.8\"", { 300, 1872, 1404 } },
        { "PocketBook Verse 6\"", { 212, 1024, 758 } },
        { "reMarkable 2 10.3\"", { 226, 1872, 1404 } },
        // Colour e-ink (Kaleido, Gallery): choosing one of these keeps pages in colour.
        { "Amazon Kindle Colorsoft 7\"", { 300, 1696, 1272, true } },
        { "Amazon Kindle Scribe Colorsoft 11\"", { 300, 2648, 1986, true } },
        { "Kobo Clara Colour 6\"", { 300, 1448, 1072, true } },
        { "Kobo Libra Colour 7\"", { 300, 1680, 1264, true } },
        { "PocketBook InkPad Color 3 7.8\"", { 300, 1872, 1404, true } },
        { "reMarkable Paper Pro 11.8\"", { 229, 2160, 1620, true } },
        { "reMarkable Paper Pro Move 7.3\"", { 264, 1696, 954, true } },
    };

    QMap<QString, Preset> presets;
    for (const auto &entry : table)
        presets.insert(QString::fromUtf8(entry.name), entry.preset);
    return presets;
}

QString displayDescription(int width, int height, double dpi, bool colour)
{
    const QString dpiText = QString::number(dpi, 'g', 8);
    QStringList sameScreen;
    QStringList sameColour;
    const QMap<QString, Preset> presets = builtInPresets();
    for (auto it = presets.cbegin(); it != presets.cend(); ++it) {
        const Preset &preset = it.value();
        // The DPI field keeps two decimals.
        if (preset.displayWidth != width || preset.displayHeight != height
            || std::abs(preset.displayDpi - dpi) >= 0.005)
            continue;
        sameScreen << it.key();
        if (preset.colour == colour)
            sameColour << it.key();
    }
    const QStringList &named = sameColour.isEmpty() ? sameScreen : sameColour;
    if (named.isEmpty())
        return QCoreApplication::translate("Presets", "Display %1×%2 at %3 dpi")
            .arg(width)
            .arg(height)
            .arg(dpiText);
    return QCoreApplication::translate("Presets", "%1 · %2×%3 · %4 dpi")
        .arg(named.join(QStringLiteral(" / ")))
        .arg(width)
        .arg(height)
        .arg(dpiText);
}

namespace {

// A name as compared: case folded, spaces made single.
QString comparable(const QString &text)
{
    return text.simplified().toCaseFolded();
}

// The fewest single-character edits (insertion, deletion, replacement, swapping two neighbours)
// that make `text` the start of `name`, or with `anywhere` any part of it: a slip in a name typed
// from its start scores as low as one typed from a word in the middle ("libra colour").
int editsToPart(const QString &text, const QString &name, bool anywhere)
{
    const qsizetype m = text.size();
    const qsizetype n = name.size();
    // rows[i][j]: edits to make text[0, i) end at name[j]. Row 0 costs nothing where the match
    // may start anywhere, else the characters of the name passed over.
    QList<QList<int>> rows(m + 1, QList<int>(n + 1, 0));
    for (qsizetype j = 0; j <= n; ++j)
        rows[0][j] = anywhere ? 0 : int(j);
    for (qsizetype i = 1; i <= m; ++i) {
        rows[i][0] = int(i);
        for (qsizetype j = 1; j <= n; ++j) {
            const int replace = rows[i - 1][j - 1] + (text[i - 1] == name[j - 1] ? 0 : 1);
            int best = std::min({ replace, rows[i - 1][j] + 1, rows[i][j - 1] + 1 });
            if (i > 1 && j > 1 && text[i - 1] == name[j - 2] && text[i - 2] == name[j - 1])
                best = std::min(best, rows[i - 2][j - 2] + 1);
            rows[i][j] = best;
        }
    }
    // The match may end anywhere: the rest of the name costs nothing.
    return *std::min_element(rows[m].cbegin(), rows[m].cend());
}

} // namespace

PresetLookup lookUpPreset(const QString &text, const QStringList &names, int suggestions)
{
    PresetLookup lookup;
    const QString wanted = comparable(text);
    QStringList starting;
    for (const QString &name : names) {
        const QString candidate = comparable(name);
        // A whole name wins over the longer names it begins ("iRex iLiad 8"" and its Fullscreen).
        if (candidate == wanted) {
            lookup.outcome = PresetLookup::Outcome::Found;
            lookup.name = name;
            return lookup;
        }
        if (!wanted.isEmpty() && candidate.startsWith(wanted))
            starting.append(name);
    }
    if (starting.size() == 1) {
        lookup.outcome = PresetLookup::Outcome::Found;
        lookup.name = starting.constFirst();
        return lookup;
    }
    if (starting.size() > 1) {
        lookup.outcome = PresetLookup::Outcome::Ambiguous;
        lookup.candidates = starting;
        return lookup;
    }

    // Nearest first: fewest edits anywhere in the name, then fewest from its start, then by
    // name, so that the same text always gets the same suggestions.
    struct Distance
    {
        int anywhere;
        int fromStart;
        QString name;
        bool operator<(const Distance &other) const
        {
            return std::tie(anywhere, fromStart, name)
                < std::tie(other.anywhere, other.fromStart, other.name);
        }
    };
    QList<Distance> distances;
    for (const QString &name : names) {
        const QString candidate = comparable(name);
        distances.append(
            { editsToPart(wanted, candidate, true), editsToPart(wanted, candidate, false), name });
    }
    std::sort(distances.begin(), distances.end());
    for (qsizetype i = 0; i < distances.size() && i < suggestions; ++i)
        lookup.candidates.append(distances.at(i).name);
    return lookup;
}

PresetLookup lookUpPreset(const QString &text)
{
    return lookUpPreset(text, builtInPresets().keys());
}
