// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/clioptions.h"

#include "cli/clihelp.h"
#include "cli/clioptiontable.h"
#include "cli/clisettingsfile.h"
#include "settings/presets.h"

#include <QCommandLineParser>
#include <QDir>

#include <limits>

namespace {

const QString fromSettingsFile = QStringLiteral("the settings file");

// One option as given on the command line, in the order given.
struct GivenOption
{
    const CliOption *option;
    bool negative; // its --no- form
    QString value;
};

// Builds the parser from the option table: every option under its names, and the --no- form of
// each switch and of the values that have one.
void addTableOptions(QCommandLineParser &parser)
{
    for (const CliOption &option : cliOptionTable()) {
        QStringList names;
        if (!option.shortName.isNull())
            names << QString(option.shortName);
        names << option.name;
        QCommandLineOption parsed(names);
        if (option.kind == CliOption::Kind::Value)
            parsed.setValueName(option.valueName);
        parser.addOption(parsed);
        if (option.hasNegativeForm())
            parser.addOption(QCommandLineOption(QStringLiteral("no-") + option.name));
    }
}

// The options found by the parser, in the order given, with their values.
QList<GivenOption> givenOptions(const QCommandLineParser &parser)
{
    QList<GivenOption> given;
    QHash<const CliOption *, int> valuesTaken;
    for (const QString &name : parser.optionNames()) {
        const bool negative = name.startsWith(QLatin1String("no-")) && !findCliOption(name);
        const CliOption *option = findCliOption(negative ? name.mid(3) : name);
        if (!option)
            continue;
        QString value;
        if (option->kind == CliOption::Kind::Value && !negative)
            value = parser.values(name).value(valuesTaken[option]++);
        given.append({ option, negative, value });
    }
    return given;
}

// Applies one option given; false with `error` set when its value is no good.
bool applyGiven(CliOptions &options, const GivenOption &given, QString *error)
{
    const CliOption &option = *given.option;
    const QString form = given.negative ? option.negativeForm() : option.longForm();
    switch (option.kind) {
    case CliOption::Kind::Action:
        option.setSwitch(options, true);
        return true;
    case CliOption::Kind::Switch:
        option.setSwitch(options, !given.negative);
        break;
    case CliOption::Kind::Value:
        if (given.negative) {
            option.clearValue(options);
            break;
        }
        // A word is taken as written, as --help and the completion show it.
        if (!option.words.isEmpty()
            && !option.words.contains(
                given.value, option.wordsInAnyCase ? Qt::CaseInsensitive : Qt::CaseSensitive)) {
            QStringList words = option.words;
            const QString last = words.takeLast();
            *error = QStringLiteral("%1 takes %2 or %3, not \"%4\".")
                         .arg(form, words.join(QStringLiteral(", ")), last, given.value);
            return false;
        }
        if (!option.setValue(options, given.value, error))
            return false;
        break;
    }
    if (!option.settingsKey.isEmpty())
        options.origins.insert(option.settingsKey, form);
    return true;
}

// The settings file's values, where no option changes them yet.
void takeSettings(CliOptions &options, const AppSettings &settings, const SettingsFileRead &read)
{
    options.display = displayGeometry(settings);
    options.landscapeRule = settings.autoSelect;
    options.pageOptions = settings.pageOptions;
    options.order = settings.pageOrder;
    options.maxFileSize = settings.maxFileSize;
    options.author = settings.author;
    options.sourceBookmarks = settings.sourceBookmarks;
    options.comicMetadata = settings.comicMetadata;
    options.settingsFileRead = read.path;
    for (const QString &key : read.keys)
        options.origins.insert(key, fromSettingsFile);
}

// The reading direction asked for on the command line takes the split of the settings along.
void splitFollowsDirection(CliOptions &options)
{
    const QString direction = options.origins.value(QStringLiteral("RightToLeft"));
    if (!direction.startsWith(QLatin1String("--"))
        || options.origins.value(QStringLiteral("SplitSpreads")).startsWith(QLatin1String("--")))
        return;
    PageTreatments &pages = options.pageOptions.treatments;
    // A turned spread and its halves with it follow the direction by themselves.
    if (pages.splitSpreads != SpreadSplit::LeftToRight
        && pages.splitSpreads != SpreadSplit::RightToLeft)
        return;
    const SpreadSplit followed
        = pages.rightToLeft ? SpreadSplit::RightToLeft : SpreadSplit::LeftToRight;
    if (followed != pages.splitSpreads) {
        pages.splitSpreads = followed;
        options.origins.insert(QStringLiteral("SplitSpreads"),
            QStringLiteral("the settings file, following %1").arg(direction));
    }
}

// Only the 16 grays have rounding to spread: --dither with another encoding would do nothing,
// silently.
void noteIgnoredDither(CliOptions &options)
{
    if (options.pageOptions.dither && options.pageOptions.encoding != PageEncoding::Gray16
        && options.origins.value(QStringLiteral("Dither")).startsWith(QLatin1String("--")))
        options.warnings.append(
            QStringLiteral("--dither is ignored: pages are stored as %1, and only gray16 pages "
                           "are dithered.")
                .arg(pageEncodingToText(options.pageOptions.encoding)));
}

// Where an impossible display value came from, and the option that gives another for this run.
QString displayAdvice(const CliOptions &options, DisplayProblem::Value value)
{
    const char *key = nullptr;
    const char *option = nullptr;
    switch (value) {
    case DisplayProblem::Value::Dpi:
        key = "DisplayDpi";
        option = "--dpi";
        break;
    case DisplayProblem::Value::Width:
        key = "DisplayWidth";
        option = "--width";
        break;
    case DisplayProblem::Value::Height:
        key = "DisplayHeight";
        option = "--height";
        break;
    case DisplayProblem::Value::Size:
    case DisplayProblem::Value::None:
        return QStringLiteral("Give other values with --width, --height and --dpi, or a "
                              "--preset.");
    }
    if (options.origins.value(QLatin1String(key)) == fromSettingsFile)
        return QStringLiteral("%1 in the settings file \"%2\" gives it; %3 sets another for "
                              "this run.")
            .arg(QLatin1String(key), QDir::toNativeSeparators(options.settingsFileRead),
                QLatin1String(option));
    return QStringLiteral("Give another with %1.").arg(QLatin1String(option));
}

// What holds for the run as a whole once every option is in.
bool checkRun(CliOptions &options, QString *error)
{
    const int quality = options.pageOptions.jpegQuality;
    if (quality < 1 || quality > 100) {
        *error = QStringLiteral("JpegQuality in the settings file \"%1\" is %2, but it must be "
                                "from 1 to 100; --jpeg-quality sets another for this run.")
                     .arg(QDir::toNativeSeparators(options.settingsFileRead))
                     .arg(quality);
        return false;
    }
    const DisplayProblem problem = displayProblem(options.display);
    if (!problem.text.isEmpty()) {
        *error = problem.text + QLatin1Char(' ') + displayAdvice(options, problem.value);
        return false;
    }
    if (options.skipExisting && !options.each) {
        *error = QStringLiteral("--skip-existing goes with --each.");
        return false;
    }
    if (options.nameFromMetadata && (!options.each || !options.comicMetadata)) {
        *error = QStringLiteral("--name-from-metadata goes with --each and --comic-metadata.");
        return false;
    }
    if (options.each && !options.title.isEmpty()) {
        *error = QStringLiteral("--title names one document; with --each each takes the name "
                                "of its folder or archive.");
        return false;
    }
    if (options.output.isEmpty()) {
        *error = options.each ? QStringLiteral("No output folder: give one with -o FOLDER.")
                              : QStringLiteral("No output file: give one with -o OUTPUT.pdf.");
        return false;
    }
    if (options.inputs.isEmpty()) {
        *error = QStringLiteral("No input pictures: name picture files or folders after the "
                                "options.");
        return false;
    }
    return true;
}

} // namespace

std::optional<qint64> byteCountFromText(const QString &text)
{
    QString digits = text.trimmed();
    qint64 unit = 1;
    if (!digits.isEmpty()) {
        switch (digits.back().toUpper().unicode()) {
        case 'K':
            unit = 1000;
            break;
        case 'M':
            unit = 1000 * 1000;
            break;
        case 'G':
            unit = 1000 * 1000 * 1000;
            break;
        default:
            break;
        }
        if (unit > 1)
            digits.chop(1);
    }
    bool ok = false;
    const qint64 count = digits.toLongLong(&ok);
    if (!ok || count <= 0 || count > std::numeric_limits<qint64>::max() / unit)
        return std::nullopt;
    return count * unit;
}

PdfWriter::ComicMetadataUse comicMetadataUse(const CliOptions &options)
{
    auto given = [&options](const char *key) {
        return options.origins.value(QLatin1String(key)).startsWith(QLatin1String("--"));
    };
    PdfWriter::ComicMetadataUse use;
    use.enabled = options.comicMetadata;
    use.title = options.title.isEmpty();
    use.author = !given("Author");
    use.direction = !given("RightToLeft") && !given("SplitSpreads");
    return use;
}

QString presetListing()
{
    QString listing;
    const QMap<QString, Preset> presets = builtInPresets();
    for (auto it = presets.cbegin(); it != presets.cend(); ++it)
        listing += QStringLiteral("%1\t%2 x %3 px, %4 dpi%5\n")
                       .arg(it.key())
                       .arg(it->displayWidth)
                       .arg(it->displayHeight)
                       .arg(it->displayDpi)
                       .arg(it->colour ? QStringLiteral(", colour") : QString());
    return listing;
}

bool applyPreset(CliOptions &options, const QString &name, QString *error)
{
    const PresetLookup lookup = lookUpPreset(name);
    QStringList quoted;
    for (const QString &candidate : lookup.candidates)
        quoted << QLatin1Char('"') + candidate + QLatin1Char('"');
    switch (lookup.outcome) {
    case PresetLookup::Outcome::Ambiguous:
        *error = QStringLiteral("The preset \"%1\" could be any of %2; give more of the name.")
                     .arg(name, quoted.join(QStringLiteral(", ")));
        return false;
    case PresetLookup::Outcome::NotFound:
        *error = QStringLiteral("Unknown preset \"%1\"; the nearest are %2 (--list-presets "
                                "shows them all).")
                     .arg(name, quoted.join(QStringLiteral(", ")));
        return false;
    case PresetLookup::Outcome::Found:
        break;
    }
    const Preset preset = builtInPresets().value(lookup.name);
    options.display = { preset.displayDpi, preset.displayWidth, preset.displayHeight };
    options.pageOptions.treatments.colour = preset.colour;
    const QString origin = QStringLiteral("--preset \"%1\"").arg(lookup.name);
    for (const char *key : { "DisplayDpi", "DisplayWidth", "DisplayHeight", "Colour" })
        options.origins.insert(QLatin1String(key), origin);
    return true;
}

std::optional<CliOptions> parseCommandLine(
    const QStringList &arguments, QString *error, QString *helpText)
{
    CliOptions options;
    QCommandLineParser parser;
    addTableOptions(parser);
    const bool parsed = parser.parse(arguments);
    const QList<GivenOption> given = parsed ? givenOptions(parser) : QList<GivenOption>();
    // The settings file is chosen first: --help names it.
    for (const GivenOption &option : given) {
        if (option.option->stage == CliOption::Stage::ChoosesSettings)
            applyGiven(options, option, error);
    }
    *helpText = cliHelpText(options);
    if (!parsed) {
        *error = parser.errorText() + QStringLiteral(" paginor-cli --help lists the options.");
        return std::nullopt;
    }
    if (arguments.size() <= 1) {
        options.action = CliOptions::Action::Usage;
        return options;
    }
    // --help over --version over --list-presets, whatever else is given.
    QList<CliOptions::Action> asked;
    for (const GivenOption &option : given) {
        if (option.option->kind == CliOption::Kind::Action) {
            CliOptions probe;
            option.option->setSwitch(probe, true);
            asked.append(probe.action);
        }
    }
    for (const CliOptions::Action action : { CliOptions::Action::Help, CliOptions::Action::Version,
             CliOptions::Action::ListPresets }) {
        if (asked.contains(action)) {
            options.action = action;
            return options;
        }
    }

    if (!options.noConfig) {
        AppSettings settings;
        SettingsFileRead read;
        if (!readSettingsFile(options.configFile, &settings, &options.warnings, error, &read))
            return std::nullopt;
        takeSettings(options, settings, read);
    }
    // A preset first, so that --width and the like change one value of it in any order.
    for (const CliOption::Stage stage : { CliOption::Stage::Preset, CliOption::Stage::Normal }) {
        for (const GivenOption &option : given) {
            if (option.option->stage == stage && !applyGiven(options, option, error))
                return std::nullopt;
        }
    }
    splitFollowsDirection(options);
    noteIgnoredDither(options);
    options.inputs = parser.positionalArguments();
    if (!checkRun(options, error))
        return std::nullopt;
    return options;
}
