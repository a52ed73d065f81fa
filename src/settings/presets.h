// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PRESETS_H
#define PRESETS_H

#include <QMap>
#include <QString>
#include <QStringList>

// The display of one e-book reader.
struct Preset
{
    double displayDpi = 0;
    int displayHeight = 0;
    int displayWidth = 0;
    bool colour = false; // a colour screen: pages keep their colours
};

// Built-in readers by name, in the map's (code-unit) order.
QMap<QString, Preset> builtInPresets();

// The display a book is made for, as the window names it: the built-in readers whose screen the
// display is ("Kobo Libra 7\" · 1264×1680 · 300 dpi"; a reader whose colour matches `colour` is
// named rather than one whose does not, two alike joined by " / ", of more the first and "and 2
// more"), else "Display 768×935 at 157.52 dpi".
QString displayDescription(int width, int height, double dpi, bool colour);

// What a name typed by a user (`kobo libra 7"`, `Kobo Sage`) finds among the presets' names.
struct PresetLookup
{
    enum class Outcome {
        Found, // `name` is the preset: the whole name or the start of only this one
        Ambiguous, // `candidates` are every name that starts with the text
        NotFound, // `candidates` are the nearest names, nearest first
    };
    Outcome outcome = Outcome::NotFound;
    QString name;
    QStringList candidates;
};

// Matches without regard to case or to runs of spaces: a whole name first, else the one name
// that starts with the text. When several start with it they are all given; when none does,
// the `suggestions` names nearest to it (a typing slip, a word of the name given alone).
PresetLookup lookUpPreset(const QString &text, const QStringList &names, int suggestions = 3);

// lookUpPreset() among the built-in presets.
PresetLookup lookUpPreset(const QString &text);

#endif
