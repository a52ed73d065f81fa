#ifndef PRESETS_H
#define PRESETS_H

#include <QMap>
#include <QString>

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

#endif
