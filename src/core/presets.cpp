#include "presets.h"

QMap<QString, Preset> builtInPresets()
{
    QMap<QString, Preset> presets;
    presets.insert(QStringLiteral("iRex iLiad 8\""), { 157.52, 935, 768 });
    presets.insert(QStringLiteral("iRex iLiad 8\" Fullscreen"), { 157.52, 1024, 768 });
    return presets;
}
