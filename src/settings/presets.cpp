// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets.h"

#include <QCoreApplication>
#include <QList>

#include <algorithm>
#include <cmath>
#include <tuple>

QMap<QString, Preset> builtInPresets()
{
    // The screens of the readers in common use, each with where its figures come from: the
    // maker's specification where it states pixels and density. Amazon states the density
    // (ppi) and the diagonal of its Kindles but not their pixels; theirs are the pixel counts of
    // the panel of that diagonal at that density, as other makers state them for the same panel.
    // Readers that share a screen share a preset where one name covers them (the entry says
    // which); the status bar joins the names of presets alike.
    static const struct
    {
        const char *name;
        Preset preset;
        const char *source;
    } table[] = {
        { "iRex iLiad 8\"", { 157.52, 935, 768 },
            "the reader the application was first written for: its 768 x 1024 screen less the "
            "toolbar" },
        { "iRex iLiad 8\" Fullscreen", { 157.52, 1024, 768 }, "the same screen, whole" },
        { "Amazon Kindle 6\"", { 300, 1448, 1072 },
            "Amazon: the basic Kindle of 2022 and of 2024, 6\", 300 ppi; pixels of the 6\" "
            "300 ppi panel" },
        { "Amazon Kindle Paperwhite 6.8\"", { 300, 1648, 1236 },
            "Amazon: Paperwhite 5 (2021) and its Signature Edition, 6.8\", 300 ppi; pixels of "
            "the 6.8\" 300 ppi panel" },
        { "Amazon Kindle Paperwhite 7\"", { 300, 1696, 1272 },
            "Amazon: Paperwhite 6 (2024), 7\", 300 ppi; pixels as first entered here, not "
            "stated by Amazon" },
        { "Amazon Kindle Oasis 7\"", { 300, 1680, 1264 },
            "Amazon: Oasis 2 (2017) and Oasis 3 (2019), 7\", 300 ppi; pixels of the 7\" 300 ppi "
            "panel" },
        { "Amazon Kindle Scribe 10.2\"", { 300, 2480, 1860 },
            "Amazon: Kindle Scribe (2022, 2024), 10.2\", 300 ppi; pixels of the 10.2\" 300 ppi "
            "panel" },
        { "Amazon Kindle Scribe (2025) 11\"", { 300, 2648, 1986 },
            "Amazon: Kindle Scribe of 2025, 11\", 300 ppi; pixels as first entered here, not "
            "stated by Amazon" },
        { "Kobo Clara 6\"", { 300, 1448, 1072 },
            "Kobo: Clara HD, Clara 2E and Clara BW, 1072 x 1448, 300 ppi" },
        { "Kobo Libra 7\"", { 300, 1680, 1264 },
            "Kobo: Libra H2O and Libra 2, 1264 x 1680, 300 ppi" },
        { "Kobo Sage 8\"", { 300, 1920, 1440 }, "Kobo: Sage, 1440 x 1920, 300 ppi" },
        { "Kobo Forma 8\"", { 300, 1920, 1440 }, "Kobo: Forma, 1440 x 1920, 300 ppi" },
        { "Kobo Aura One 7.8\"", { 300, 1872, 1404 }, "Kobo: Aura ONE, 1404 x 1872, 300 ppi" },
        { "Kobo Elipsa 10.3\"", { 227, 1872, 1404 },
            "Kobo: Elipsa and Elipsa 2E, 1404 x 1872, 227 ppi" },
        { "PocketBook InkPad 7.8\"", { 300, 1872, 1404 },
            "PocketBook: InkPad 3, InkPad 3 Pro and InkPad 4, 1404 x 1872, 300 ppi" },
        { "PocketBook Verse 6\"", { 212, 1024, 758 }, "PocketBook: Verse, 758 x 1024, 212 ppi" },
        { "PocketBook Verse Pro 6\"", { 300, 1448, 1072 },
            "PocketBook: Verse Pro, 1072 x 1448, 300 ppi" },
        { "PocketBook Era 7\"", { 300, 1680, 1264 }, "PocketBook: Era, 1264 x 1680, 300 ppi" },
        { "reMarkable 1 10.3\"", { 226, 1872, 1404 }, "reMarkable: 1404 x 1872, 226 dpi" },
        { "reMarkable 2 10.3\"", { 226, 1872, 1404 }, "reMarkable: 1404 x 1872, 226 dpi" },
        { "Boox Note Air 10.3\"", { 227, 1872, 1404 },
            "Onyx: Note Air 2 and Note Air 3, 1404 x 1872, 227 ppi" },
        { "Boox Tab Ultra 10.3\"", { 227, 1872, 1404 }, "Onyx: Tab Ultra, 1404 x 1872, 227 ppi" },
        { "Boox Page 7\"", { 300, 1680, 1264 }, "Onyx: Page, 1264 x 1680, 300 ppi" },
        { "Boox Palma 6.13\"", { 300, 1648, 824 }, "Onyx: Palma, 824 x 1648, 300 ppi" },
        { "Tolino Vision 6 7\"", { 300, 1680, 1264 }, "Tolino: Vision 6, 1264 x 1680, 300 ppi" },
        { "Tolino Epos 3 8\"", { 300, 1920, 1440 }, "Tolino: Epos 3, 1440 x 1920, 300 ppi" },
        // Colour e-ink (Kaleido, Gallery): choosing one of these keeps pages in colour. Where a
        // maker states two densities, the first is the black-and-white one, which the pixels
        // have; the colour filter shows colour at half of it.
        { "Amazon Kindle Colorsoft 7\"", { 300, 1696, 1272, true },
            "Amazon: Colorsoft (2024), 7\", 300 ppi; pixels as the Paperwhite 7\", not stated "
            "by Amazon" },
        { "Amazon Kindle Scribe Colorsoft 11\"", { 300, 2648, 1986, true },
            "Amazon: Scribe Colorsoft (2025), 11\", 300 ppi; pixels as the Scribe of 2025" },
        { "Kobo Clara Colour 6\"", { 300, 1448, 1072, true },
            "Kobo: Clara Colour, 1072 x 1448, 300 ppi (colour 150 ppi)" },
        { "Kobo Libra Colour 7\"", { 300, 1680, 1264, true },
            "Kobo: Libra Colour, 1264 x 1680, 300 ppi (colour 150 ppi)" },
        { "PocketBook InkPad Color 3 7.8\"", { 300, 1872, 1404, true },
            "PocketBook: InkPad Color 3, 1404 x 1872, 300 ppi (colour 150 ppi)" },
        { "reMarkable Paper Pro 11.8\"", { 229, 2160, 1620, true },
            "reMarkable: Paper Pro, 1620 x 2160, 229 ppi" },
        { "reMarkable Paper Pro Move 7.3\"", { 264, 1696, 954, true },
            "reMarkable: Paper Pro Move, 954 x 1696, 264 ppi" },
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
    QStringList named = sameColour.isEmpty() ? sameScreen : sameColour;
    // Many readers share the common screens: of more than two, one is named and the rest
    // counted, so that the status bar does not widen the window.
    constexpr qsizetype mostNamed = 2;
    QString more;
    if (named.size() > mostNamed) {
        // The count is named first: lupdate stalls on a call in the count argument.
        const int others = int(named.size() - 1);
        more = QCoreApplication::translate("Presets", " and %n more", nullptr, others);
        named = named.first(1);
    }
    if (named.isEmpty())
        return QCoreApplication::translate("Presets", "Display %1×%2 at %3 dpi")
            .arg(width)
            .arg(height)
            .arg(dpiText);
    return QCoreApplication::translate("Presets", "%1 · %2×%3 · %4 dpi")
        .arg(named.join(QStringLiteral(" / ")) + more)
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
