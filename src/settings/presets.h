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
// named rather than one whose does not, two alike joined by " / "), else "Display 768×935 at
// 157.52 dpi".
QString displayDescription(int width, int height, double dpi, bool colour);

#endif
