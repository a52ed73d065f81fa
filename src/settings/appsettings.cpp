// SPDX-License-Identifier: GPL-3.0-or-later
#include "appsettings.h"

#include "settings/settingsfile.h"

#include <QSettings>

#include <cmath>

namespace {

// Keys beyond the first six are written only when they differ from their defaults, so that a
// user who changes nothing keeps a file of the six keys.
template <typename T>
void setUnlessDefault(QSettings &ini, const char *key, const T &value, const T &defaultValue)
{
    if (value != defaultValue)
        ini.setValue(QLatin1String(key), value);
}

// No widget is wider than this (Qt's QWIDGETSIZE_MAX); a width beyond it was written by hand,
// and such widths added up would overflow.
constexpr int widestWidget = (1 << 24) - 1;
// The largest size limit Configure offers (100,000 MB); a larger one limits nothing.
constexpr qint64 largestSizeLimit = qint64(100000) * 1000 * 1000;

// A list of widths, kept as "300, 100, 30"; empty when any of them is no number from 1 to
// widestWidget.
QList<int> numbersOf(const QVariant &value)
{
    QList<int> numbers;
    for (const QString &text : value.toStringList()) {
        bool ok = false;
        const int number = text.trimmed().toInt(&ok);
        if (!ok || number <= 0 || number > widestWidget)
            return {};
        numbers.append(number);
    }
    return numbers;
}

QStringList textsOf(const QList<int> &numbers)
{
    QStringList texts;
    for (const int number : numbers)
        texts.append(QString::number(number));
    return texts;
}

// The keys read as numbers whose text is no number at all ("tall", "157,52"), as found.
QList<NotANumber> valuesThatAreNoNumbers(const QSettings &ini)
{
    QList<NotANumber> found;
    for (const char *key :
        { "DisplayDpi", "DisplayHeight", "DisplayWidth", "JpegQuality", "Gamma" }) {
        const QString name = QLatin1String(key);
        if (!ini.contains(name))
            continue;
        const QVariant value = ini.value(name);
        // A comma makes the INI format read a list.
        const QString text = value.typeId() == QMetaType::QStringList
            ? value.toStringList().join(QLatin1Char(','))
            : value.toString();
        bool isNumber = false;
        const double number = text.trimmed().toDouble(&isNumber);
        // "nan" and "inf" are read as numbers, but measure nothing.
        if (!isNumber || !std::isfinite(number))
            found.append({ name, text });
    }
    return found;
}

} // namespace

bool isGammaInRange(double gamma)
{
    // Written so that "nan", which fails every comparison, is out of range too.
    return gamma >= minimumGamma && gamma <= maximumGamma;
}

DisplayGeometry displayGeometry(const AppSettings &settings)
{
    DisplayGeometry display;
    display.dpi = settings.displayDpi;
    display.width = settings.displayWidth;
    display.height = settings.displayHeight;
    return display;
}

QString previewShowsToText(PreviewShows shows)
{
    return shows == PreviewShows::Page ? QStringLiteral("page") : QStringLiteral("picture");
}

PreviewShows previewShowsFromText(const QString &text)
{
    return text == QLatin1String("page") ? PreviewShows::Page : PreviewShows::Picture;
}

QString autoSelectToText(AutoSelectMode mode)
{
    switch (mode) {
    case RotateRight:
        return QStringLiteral("RR");
    case RotateLeft:
        return QStringLiteral("RL");
    default:
        return QStringLiteral("NONE");
    }
}

AutoSelectMode autoSelectFromText(const QString &text)
{
    if (text == QLatin1String("RR"))
        return RotateRight;
    if (text == QLatin1String("RL"))
        return RotateLeft;
    return NoRotation;
}

AppSettings loadSettings(const QString &iniPath, QList<NotANumber> *notNumbers)
{
    AppSettings settings;
    if (iniPath.isEmpty() || settingsFileKind(iniPath) == SettingsFileKind::Other)
        return settings;
    const QSettings ini(iniPath, QSettings::IniFormat);
    if (notNumbers)
        *notNumbers = valuesThatAreNoNumbers(ini);

    settings.lastDirectory = ini.value(QStringLiteral("LastDirectory")).toString();
    if (settings.lastDirectory.isEmpty())
        settings.lastDirectory = QDir::homePath();
    settings.autoSelect = autoSelectFromText(
        ini.value(QStringLiteral("AutoSelect"), QStringLiteral("NONE")).toString());
    settings.fastPreview = ini.value(QStringLiteral("FastPreview"), false).toBool();
    settings.displayDpi = ini.value(QStringLiteral("DisplayDpi"), 157.52).toDouble();
    settings.displayHeight = ini.value(QStringLiteral("DisplayHeight"), 935).toInt();
    settings.displayWidth = ini.value(QStringLiteral("DisplayWidth"), 768).toInt();
    settings.windowGeometry = ini.value(QStringLiteral("WindowGeometry")).toByteArray();
    const PageOptions pageDefaults;
    settings.pageOptions.encoding = pageEncodingFromText(
        ini.value(QStringLiteral("PageEncoding"), pageEncodingToText(pageDefaults.encoding))
            .toString());
    settings.pageOptions.dither = ini.value(QStringLiteral("Dither"), pageDefaults.dither).toBool();
    settings.pageOptions.jpegQuality
        = ini.value(QStringLiteral("JpegQuality"), pageDefaults.jpegQuality).toInt();
    // An order this version does not know falls back to the default, like a missing key.
    settings.pageOrder = pageOrderFromText(ini.value(QStringLiteral("PageOrder")).toString())
                             .value_or(PageOrder::Name);

    PageTreatments &pages = settings.pageOptions.treatments;
    pages.splitSpreads
        = spreadSplitFromText(ini.value(QStringLiteral("SplitSpreads"), "off").toString());
    pages.trimMargins = ini.value(QStringLiteral("TrimMargins"), false).toBool();
    pages.autoContrast = ini.value(QStringLiteral("AutoContrast"), false).toBool();
    // Outside its range (or no number at all, "nan" included) the gamma is the default: the
    // window has no word for the page otherwise made black.
    pages.gamma = ini.value(QStringLiteral("Gamma"), 1.0).toDouble();
    if (!isGammaInRange(pages.gamma))
        pages.gamma = PageTreatments().gamma;
    pages.colour = ini.value(QStringLiteral("Colour"), false).toBool();
    pages.rightToLeft = ini.value(QStringLiteral("RightToLeft"), false).toBool();
    pages.enlarge = ini.value(QStringLiteral("Enlarge"), true).toBool();
    pages.border = pageBorderFromText(ini.value(QStringLiteral("PageBorder"), "white").toString());
    pages.longStrips = ini.value(QStringLiteral("LongStrips"), false).toBool();
    settings.author = ini.value(QStringLiteral("Author")).toString();
    settings.maxFileSize = ini.value(QStringLiteral("MaxFileSize"), 0).toLongLong();
    if (settings.maxFileSize < 0 || settings.maxFileSize > largestSizeLimit)
        settings.maxFileSize = AppSettings().maxFileSize;
    settings.sourceBookmarks = ini.value(QStringLiteral("SourceBookmarks"), false).toBool();
    settings.comicMetadata = ini.value(QStringLiteral("ComicMetadata"), false).toBool();
    settings.previewShows
        = previewShowsFromText(ini.value(QStringLiteral("PreviewShows")).toString());
    settings.columnWidths = numbersOf(ini.value(QStringLiteral("ColumnWidths")));
    settings.listPreviewSplit = numbersOf(ini.value(QStringLiteral("ListPreviewSplit")));
    if (settings.listPreviewSplit.size() != 2)
        settings.listPreviewSplit.clear();
    return settings;
}

bool saveSettings(const AppSettings &settings, const QString &iniPath, QString *error)
{
    if (settingsFileKind(iniPath) == SettingsFileKind::Other) {
        if (error)
            *error = QStringLiteral("not a regular file");
        return false;
    }
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.clear();
    ini.setValue(QStringLiteral("LastDirectory"), settings.lastDirectory);
    ini.setValue(QStringLiteral("AutoSelect"), autoSelectToText(settings.autoSelect));
    ini.setValue(QStringLiteral("FastPreview"), settings.fastPreview);
    ini.setValue(QStringLiteral("DisplayDpi"), settings.displayDpi);
    ini.setValue(QStringLiteral("DisplayHeight"), settings.displayHeight);
    ini.setValue(QStringLiteral("DisplayWidth"), settings.displayWidth);
    const AppSettings defaults;
    setUnlessDefault(ini, "WindowGeometry", settings.windowGeometry, defaults.windowGeometry);
    setUnlessDefault(ini, "PageEncoding", pageEncodingToText(settings.pageOptions.encoding),
        pageEncodingToText(defaults.pageOptions.encoding));
    setUnlessDefault(ini, "Dither", settings.pageOptions.dither, defaults.pageOptions.dither);
    setUnlessDefault(
        ini, "JpegQuality", settings.pageOptions.jpegQuality, defaults.pageOptions.jpegQuality);
    setUnlessDefault(
        ini, "PageOrder", pageOrderToText(settings.pageOrder), pageOrderToText(defaults.pageOrder));

    const PageTreatments &pages = settings.pageOptions.treatments;
    const PageTreatments &defaultPages = defaults.pageOptions.treatments;
    setUnlessDefault(ini, "SplitSpreads", spreadSplitToText(pages.splitSpreads),
        spreadSplitToText(defaultPages.splitSpreads));
    setUnlessDefault(ini, "TrimMargins", pages.trimMargins, defaultPages.trimMargins);
    setUnlessDefault(ini, "AutoContrast", pages.autoContrast, defaultPages.autoContrast);
    setUnlessDefault(ini, "Gamma", pages.gamma, defaultPages.gamma);
    setUnlessDefault(ini, "Colour", pages.colour, defaultPages.colour);
    setUnlessDefault(ini, "RightToLeft", pages.rightToLeft, defaultPages.rightToLeft);
    setUnlessDefault(ini, "Enlarge", pages.enlarge, defaultPages.enlarge);
    setUnlessDefault(
        ini, "PageBorder", pageBorderToText(pages.border), pageBorderToText(defaultPages.border));
    setUnlessDefault(ini, "LongStrips", pages.longStrips, defaultPages.longStrips);
    setUnlessDefault(ini, "Author", settings.author, defaults.author);
    setUnlessDefault(ini, "MaxFileSize", settings.maxFileSize, defaults.maxFileSize);
    setUnlessDefault(ini, "SourceBookmarks", settings.sourceBookmarks, defaults.sourceBookmarks);
    setUnlessDefault(ini, "ComicMetadata", settings.comicMetadata, defaults.comicMetadata);
    setUnlessDefault(ini, "PreviewShows", previewShowsToText(settings.previewShows),
        previewShowsToText(defaults.previewShows));
    setUnlessDefault(ini, "ColumnWidths", textsOf(settings.columnWidths), QStringList());
    setUnlessDefault(ini, "ListPreviewSplit", textsOf(settings.listPreviewSplit), QStringList());
    ini.sync();

    if (ini.status() == QSettings::NoError)
        return true;
    if (error)
        *error = ini.status() == QSettings::AccessError ? QStringLiteral("access denied")
                                                        : QStringLiteral("format error");
    return false;
}
