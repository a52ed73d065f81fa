#include "cli/clioptions.h"

#include "core/archivereading.h"
#include "core/folderwalk.h"
#include "core/presets.h"
#include "core/settingsfile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace {

const char *const exitStatusHelp
    = "\nExit status:\n"
      "  0  every page was written\n"
      "  1  the output could not be written (an existing file is left as it was)\n"
      "  2  usage or settings error (nothing was written)\n"
      "  3  the document was written, but some pictures could not be read\n"
      "     (their pages are blank; each is named on standard error)\n";

// Reads an option's value into `value` when the option is given; `kind` says what it needs.
template <typename T, typename Convert>
bool readOption(const QCommandLineParser &parser, const QString &name, const char *kind,
    Convert convert, T *value, QString *error)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const T number = convert(parser.value(name), &ok);
    if (!ok) {
        *error = QStringLiteral("--%1 needs %2, not \"%3\".")
                     .arg(name, QLatin1String(kind), parser.value(name));
        return false;
    }
    *value = number;
    return true;
}

double toDouble(const QString &text, bool *ok)
{
    return text.toDouble(ok);
}

int toInt(const QString &text, bool *ok)
{
    return text.toInt(ok);
}

} // namespace

QString presetListing()
{
    QString listing;
    const QMap<QString, Preset> presets = builtInPresets();
    for (auto it = presets.cbegin(); it != presets.cend(); ++it)
        listing += QStringLiteral("%1\t%2 x %3 px, %4 dpi\n")
                       .arg(it.key())
                       .arg(it->displayWidth)
                       .arg(it->displayHeight)
                       .arg(it->displayDpi);
    return listing;
}

std::optional<CliOptions> parseCommandLine(
    const QStringList &arguments, QString *error, QString *helpText)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Turns pictures into one PDF laid out for an e-book reader's display: "
                       "one picture a page, turned as asked, fitted and centred.\n"
                       "INPUT is any mix of picture files, archives (%1) and folders; a folder "
                       "is searched with all folders below it for %2 %3.")
            .arg(archiveFilePatterns(), imageFilterPatterns(), comicArchivePatterns())
        + QLatin1String(exitStatusHelp));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    parser.addOptions({
        { { QStringLiteral("o"), QStringLiteral("output") },
            QStringLiteral("The PDF to write (replaced only when complete)."),
            QStringLiteral("OUTPUT.pdf") },
        { QStringLiteral("keep-order"),
            QStringLiteral("Keep the pictures in the order given (each folder's pictures in name "
                           "order at its place) instead of sorting all by file name.") },
        { QStringLiteral("config"),
            QStringLiteral("Read the display and turning settings from FILE (config.ini format) "
                           "instead of the window's settings."),
            QStringLiteral("FILE") },
        { QStringLiteral("preset"),
            QStringLiteral("Use the display of a preset (see --list-presets)."),
            QStringLiteral("NAME") },
        { QStringLiteral("list-presets"),
            QStringLiteral("List the presets with their displays and exit.") },
        { QStringLiteral("width"), QStringLiteral("Display width in pixels."),
            QStringLiteral("PIXELS") },
        { QStringLiteral("height"), QStringLiteral("Display height in pixels."),
            QStringLiteral("PIXELS") },
        { QStringLiteral("dpi"), QStringLiteral("Display resolution in dots per inch."),
            QStringLiteral("DPI") },
        { QStringLiteral("rotate-landscape"),
            QStringLiteral("Turn pictures that are at least as wide as tall: none, left or "
                           "right (default: the settings' AutoSelect)."),
            QStringLiteral("none|left|right") },
        { { QStringLiteral("j"), QStringLiteral("jobs") },
            QStringLiteral("Threads that prepare pages (default: every core)."),
            QStringLiteral("N") },
        { { QStringLiteral("q"), QStringLiteral("quiet") },
            QStringLiteral("No progress on standard error.") },
    });
    parser.addPositionalArgument(QStringLiteral("INPUT"),
        QStringLiteral("Picture files, archives and folders."), QStringLiteral("INPUT..."));
    *helpText = parser.helpText();

    CliOptions options;
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    if (parser.isSet(helpOption)) {
        options.action = CliOptions::Action::Help;
        return options;
    }
    if (parser.isSet(versionOption)) {
        options.action = CliOptions::Action::Version;
        return options;
    }
    if (parser.isSet(QStringLiteral("list-presets"))) {
        options.action = CliOptions::Action::ListPresets;
        return options;
    }

    const QString configPath = parser.isSet(QStringLiteral("config"))
        ? parser.value(QStringLiteral("config"))
        : configFilePath();
    if (parser.isSet(QStringLiteral("config")) && !QFileInfo(configPath).isFile()) {
        *error = QStringLiteral("The settings file \"%1\" does not exist.").arg(configPath);
        return std::nullopt;
    }
    const AppSettings settings = loadSettings(configPath);
    options.display = displayGeometry(settings);
    options.landscapeRule = settings.autoSelect;

    if (parser.isSet(QStringLiteral("preset"))) {
        const QString name = parser.value(QStringLiteral("preset"));
        const QMap<QString, Preset> presets = builtInPresets();
        if (!presets.contains(name)) {
            *error = QStringLiteral("Unknown preset \"%1\"; --list-presets shows the presets.")
                         .arg(name);
            return std::nullopt;
        }
        const Preset preset = presets.value(name);
        options.display = { preset.displayDpi, preset.displayWidth, preset.displayHeight };
    }
    if (!readOption(
            parser, QStringLiteral("dpi"), "a number", toDouble, &options.display.dpi, error)
        || !readOption(
            parser, QStringLiteral("width"), "a whole number", toInt, &options.display.width, error)
        || !readOption(parser, QStringLiteral("height"), "a whole number", toInt,
            &options.display.height, error)
        || !readOption(
            parser, QStringLiteral("jobs"), "a whole number", toInt, &options.jobs, error))
        return std::nullopt;
    if (options.jobs < 0) {
        *error = QStringLiteral("--jobs needs a number of threads of at least 1.");
        return std::nullopt;
    }

    if (parser.isSet(QStringLiteral("rotate-landscape"))) {
        const QString rule = parser.value(QStringLiteral("rotate-landscape"));
        if (rule == QLatin1String("none"))
            options.landscapeRule = NoRotation;
        else if (rule == QLatin1String("left"))
            options.landscapeRule = RotateLeft;
        else if (rule == QLatin1String("right"))
            options.landscapeRule = RotateRight;
        else {
            *error = QStringLiteral("--rotate-landscape takes none, left or right, not \"%1\".")
                         .arg(rule);
            return std::nullopt;
        }
    }

    const QString problem = displayGeometryProblem(options.display);
    if (!problem.isEmpty()) {
        *error = problem;
        return std::nullopt;
    }

    options.output = parser.value(QStringLiteral("output"));
    options.inputs = parser.positionalArguments();
    options.keepOrder = parser.isSet(QStringLiteral("keep-order"));
    options.quiet = parser.isSet(QStringLiteral("quiet"));
    if (options.output.isEmpty()) {
        *error = QStringLiteral("No output file: give one with -o OUTPUT.pdf.");
        return std::nullopt;
    }
    if (options.inputs.isEmpty()) {
        *error = QStringLiteral("No input pictures: name picture files or folders after the "
                                "options.");
        return std::nullopt;
    }
    return options;
}
