#include "cli/clioptions.h"

#include "cli/clisettingsfile.h"
#include "pictures/archivereading.h"
#include "pictures/folderwalk.h"
#include "settings/presets.h"
#include "settings/settingsfile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>

namespace {

const char *const exitStatusHelp
    = "\nExit status:\n"
      "  0  every page was written\n"
      "  1  the output could not be written (an existing file is left as it was)\n"
      "  2  usage or settings error, no pictures found, or an output that is one of\n"
      "     the inputs or no PDF (nothing was written)\n"
      "  3  the document was written, but some pictures could not be read\n"
      "     (their pages are blank) or were passed over for names that are not\n"
      "     UTF-8; each is named on standard error\n"
      "With --each, the worst of the books' statuses (1 over 3 over 0).\n";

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

// The page treatments given on the command line, over those of the settings.
bool readTreatments(const QCommandLineParser &parser, PageTreatments *treatments, QString *error)
{
    if (parser.isSet(QStringLiteral("split-spreads"))) {
        bool known = false;
        const QString text = parser.value(QStringLiteral("split-spreads"));
        treatments->splitSpreads = spreadSplitFromText(text, &known);
        if (!known) {
            *error = QStringLiteral("--split-spreads takes off, ltr or rtl, not \"%1\".").arg(text);
            return false;
        }
    }
    if (parser.isSet(QStringLiteral("gamma"))) {
        bool ok = false;
        const QString text = parser.value(QStringLiteral("gamma"));
        treatments->gamma = text.toDouble(&ok);
        if (!ok || treatments->gamma < minimumGamma || treatments->gamma > maximumGamma) {
            *error
                = QStringLiteral("--gamma needs a number from 0.5 to 2.0, not \"%1\".").arg(text);
            return false;
        }
    }
    if (parser.isSet(QStringLiteral("right-to-left"))) {
        treatments->rightToLeft = true;
        // Spreads split by the settings follow the reading direction asked for.
        if (!parser.isSet(QStringLiteral("split-spreads"))
            && treatments->splitSpreads == SpreadSplit::LeftToRight)
            treatments->splitSpreads = SpreadSplit::RightToLeft;
    }
    treatments->trimMargins |= parser.isSet(QStringLiteral("trim-margins"));
    treatments->autoContrast |= parser.isSet(QStringLiteral("auto-contrast"));
    treatments->colour |= parser.isSet(QStringLiteral("colour"));
    if (parser.isSet(QStringLiteral("no-enlarge")))
        treatments->enlarge = false;
    return true;
}

// What makes up the documents as a whole: one or one per source, their size, title and author.
bool readBookOptions(const QCommandLineParser &parser, CliOptions *options, QString *error)
{
    options->each = parser.isSet(QStringLiteral("each"));
    options->skipExisting = parser.isSet(QStringLiteral("skip-existing"));
    if (options->skipExisting && !options->each) {
        *error = QStringLiteral("--skip-existing goes with --each.");
        return false;
    }
    if (parser.isSet(QStringLiteral("title"))) {
        if (options->each) {
            *error = QStringLiteral("--title names one document; with --each each takes the name "
                                    "of its folder or archive.");
            return false;
        }
        options->title = parser.value(QStringLiteral("title"));
    }
    if (parser.isSet(QStringLiteral("author")))
        options->author = parser.value(QStringLiteral("author"));
    if (parser.isSet(QStringLiteral("max-size"))) {
        const QString text = parser.value(QStringLiteral("max-size"));
        const std::optional<qint64> bytes = byteCountFromText(text);
        if (!bytes) {
            *error = QStringLiteral("--max-size needs a size such as 100M or 50000000, not \"%1\".")
                         .arg(text);
            return false;
        }
        options->maxFileSize = *bytes;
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
            QStringLiteral("Keep the pictures in the order given (each folder's pictures in page "
                           "order at its place) instead of sorting all.") },
        { QStringLiteral("order"),
            QStringLiteral("The page order: name (file names, the window's default), numeric "
                           "(numbers by value, case ignored) or folders (folder by folder, then "
                           "numeric); default: the settings' PageOrder."),
            QStringLiteral("name|numeric|folders") },
        { QStringLiteral("config"),
            QStringLiteral(
                "Read the display, turning and order settings from FILE (config.ini format) "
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
        { QStringLiteral("split-spreads"),
            QStringLiteral("Make each landscape picture that is not turned two pages, its left "
                           "half first (ltr) or its right half first (rtl); off keeps it whole "
                           "(default: the settings' SplitSpreads)."),
            QStringLiteral("off|ltr|rtl") },
        { QStringLiteral("trim-margins"),
            QStringLiteral("Cut uniform white or black margins, at most 10 % a side.") },
        { QStringLiteral("auto-contrast"),
            QStringLiteral("Stretch each page's gray levels to reach black and white.") },
        { QStringLiteral("gamma"),
            QStringLiteral("Gamma from 0.5 to 2.0; below 1 darkens mid-tones."),
            QStringLiteral("G") },
        { QStringLiteral("colour"),
            QStringLiteral("Keep colours, for colour e-ink screens (a colour preset does too).") },
        { QStringLiteral("right-to-left"),
            QStringLiteral("Read right to left: the PDF says so, and split spreads follow.") },
        { QStringLiteral("no-enlarge"),
            QStringLiteral("Centre pictures smaller than the display at their own size.") },
        { { QStringLiteral("j"), QStringLiteral("jobs") },
            QStringLiteral("Threads that prepare pages, 1 to 256 (default: every core)."),
            QStringLiteral("N") },
        { QStringLiteral("encoding"),
            QStringLiteral("How pages are stored: lossless (8-bit gray, exact), gray16 (the 16 "
                           "grays of e-ink screens, smaller) or jpeg (smallest for photos; "
                           "default: the settings' PageEncoding)."),
            QStringLiteral("lossless|gray16|jpeg") },
        { QStringLiteral("dither"),
            QStringLiteral("With gray16, spread the rounding over neighbouring pixels "
                           "(Floyd-Steinberg).") },
        { QStringLiteral("jpeg-quality"),
            QStringLiteral("JPEG quality, 1 to 100 (default: the settings' JpegQuality, 88)."),
            QStringLiteral("N") },
        { QStringLiteral("force"),
            QStringLiteral("Replace OUTPUT.pdf even when it is not a PDF. An output that is one "
                           "of the inputs is never replaced.") },
        { QStringLiteral("each"),
            QStringLiteral("Write one PDF per folder and archive in the input folders (and one "
                           "for the pictures lying directly in an input folder), named after "
                           "it, into the folder given with -o.") },
        { QStringLiteral("skip-existing"),
            QStringLiteral("With --each, leave books whose PDF exists already.") },
        { QStringLiteral("max-size"),
            QStringLiteral("Cut documents larger than SIZE bytes (K, M, G: thousands, millions, "
                           "billions) between pages into parts \"Name (1 of 3).pdf\" and so on "
                           "(default: the settings' MaxFileSize; none)."),
            QStringLiteral("SIZE") },
        { QStringLiteral("title"),
            QStringLiteral("The document's title (default: the file's name)."),
            QStringLiteral("TEXT") },
        { QStringLiteral("author"),
            QStringLiteral("The document's author (default: the settings' Author)."),
            QStringLiteral("TEXT") },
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

    AppSettings settings;
    if (!readSettingsFile(parser.isSet(QStringLiteral("config"))
                ? std::optional<QString>(parser.value(QStringLiteral("config")))
                : std::nullopt,
            &settings, &options.warnings, error))
        return std::nullopt;
    options.display = displayGeometry(settings);
    options.landscapeRule = settings.autoSelect;
    options.pageOptions = settings.pageOptions;
    options.order = settings.pageOrder;
    options.maxFileSize = settings.maxFileSize;
    options.author = settings.author;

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
        options.pageOptions.treatments.colour = preset.colour;
    }
    if (!readOption(
            parser, QStringLiteral("dpi"), "a number", toDouble, &options.display.dpi, error)
        || !readOption(
            parser, QStringLiteral("width"), "a whole number", toInt, &options.display.width, error)
        || !readOption(parser, QStringLiteral("height"), "a whole number", toInt,
            &options.display.height, error)
        || !readOption(
            parser, QStringLiteral("jobs"), "a whole number", toInt, &options.jobs, error)
        || !readOption(parser, QStringLiteral("jpeg-quality"), "a whole number", toInt,
            &options.pageOptions.jpegQuality, error))
        return std::nullopt;
    if (options.pageOptions.jpegQuality < 1 || options.pageOptions.jpegQuality > 100) {
        *error = QStringLiteral("--jpeg-quality needs a number from 1 to 100.");
        return std::nullopt;
    }
    if (parser.isSet(QStringLiteral("encoding"))) {
        bool known = false;
        options.pageOptions.encoding
            = pageEncodingFromText(parser.value(QStringLiteral("encoding")), &known);
        if (!known) {
            *error = QStringLiteral("--encoding takes lossless, gray16 or jpeg, not \"%1\".")
                         .arg(parser.value(QStringLiteral("encoding")));
            return std::nullopt;
        }
    }
    if (parser.isSet(QStringLiteral("dither")))
        options.pageOptions.dither = true;
    // More threads than this only take memory: pages are written one at a time.
    constexpr int mostJobs = 256;
    if (parser.isSet(QStringLiteral("jobs")) && (options.jobs < 1 || options.jobs > mostJobs)) {
        *error = QStringLiteral("--jobs needs a number of threads from 1 to %1, not %2.")
                     .arg(mostJobs)
                     .arg(parser.value(QStringLiteral("jobs")));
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

    if (parser.isSet(QStringLiteral("order"))) {
        const QString word = parser.value(QStringLiteral("order"));
        const std::optional<PageOrder> order = pageOrderFromText(word);
        if (!order) {
            *error
                = QStringLiteral("--order takes name, numeric or folders, not \"%1\".").arg(word);
            return std::nullopt;
        }
        options.order = *order;
    }
    if (!readTreatments(parser, &options.pageOptions.treatments, error))
        return std::nullopt;

    const QString problem = displayGeometryProblem(options.display);
    if (!problem.isEmpty()) {
        *error = problem;
        return std::nullopt;
    }
    // Only the 16 grays have rounding to spread; the other encodings would take the flag silently.
    if (parser.isSet(QStringLiteral("dither"))
        && options.pageOptions.encoding != PageEncoding::Gray16)
        options.warnings.append(
            QStringLiteral("--dither is ignored: pages are stored as %1, and only gray16 pages "
                           "are dithered.")
                .arg(pageEncodingToText(options.pageOptions.encoding)));

    options.output = parser.value(QStringLiteral("output"));
    options.inputs = parser.positionalArguments();
    options.keepOrder = parser.isSet(QStringLiteral("keep-order"));
    options.quiet = parser.isSet(QStringLiteral("quiet"));
    options.force = parser.isSet(QStringLiteral("force"));
    if (!readBookOptions(parser, &options, error))
        return std::nullopt;
    if (options.output.isEmpty()) {
        *error = options.each ? QStringLiteral("No output folder: give one with -o FOLDER.")
                              : QStringLiteral("No output file: give one with -o OUTPUT.pdf.");
        return std::nullopt;
    }
    if (options.inputs.isEmpty()) {
        *error = QStringLiteral("No input pictures: name picture files or folders after the "
                                "options.");
        return std::nullopt;
    }
    return options;
}
