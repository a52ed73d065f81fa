#include "presets.h"

#include <QCoreApplication>

#include <cmath>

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
