// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/clioptiontable.h"

#include "cli/clioptions.h"
#include "pictures/nameorder.h"

#include <limits>

namespace {

using Kind = CliOption::Kind;

CliOption switchOption(CliSection section, const char *name, const char *settingsKey,
    const char *help, std::function<void(CliOptions &, bool)> set,
    std::function<bool(const CliOptions &)> isOn)
{
    CliOption option;
    option.kind = Kind::Switch;
    option.section = section;
    option.name = QLatin1String(name);
    option.settingsKey = QLatin1String(settingsKey);
    option.help = QString::fromUtf8(help);
    option.setSwitch = std::move(set);
    option.isOn = std::move(isOn);
    return option;
}

CliOption valueOption(CliSection section, const char *name, const char *valueName,
    const char *settingsKey, const char *help,
    std::function<bool(CliOptions &, const QString &, QString *)> set,
    std::function<QString(const CliOptions &)> valueOf = {})
{
    CliOption option;
    option.kind = Kind::Value;
    option.section = section;
    option.name = QLatin1String(name);
    option.valueName = QLatin1String(valueName);
    option.settingsKey = QLatin1String(settingsKey);
    option.help = QString::fromUtf8(help);
    option.setValue = std::move(set);
    option.valueOf = std::move(valueOf);
    return option;
}

// A value that is one of a few words; the parser refuses any other before `set` sees it.
CliOption wordOption(CliSection section, const char *name, const QStringList &words,
    const char *settingsKey, const char *help,
    std::function<void(CliOptions &, const QString &)> set,
    std::function<QString(const CliOptions &)> valueOf)
{
    CliOption option = valueOption(
        section, name, "", settingsKey, help,
        [set = std::move(set)](CliOptions &options, const QString &word, QString *) {
            set(options, word);
            return true;
        },
        std::move(valueOf));
    option.words = words;
    option.valueName = words.join(QLatin1Char('|'));
    option.completion = CliCompletion::Words;
    return option;
}

CliOption actionOption(
    CliSection section, const char *name, const char *help, CliOptions::Action action)
{
    CliOption option;
    option.kind = Kind::Action;
    option.section = section;
    option.name = QLatin1String(name);
    option.help = QString::fromUtf8(help);
    option.setSwitch = [action](CliOptions &options, bool) { options.action = action; };
    return option;
}

// A whole number from `least` to `most` into `value`.
bool readWhole(const QString &name, const QString &text, int least, int most, int *value,
    QString *error, const char *range = nullptr)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < least || number > most) {
        *error = range
            ? QStringLiteral("--%1 needs %2, not \"%3\".").arg(name, QLatin1String(range), text)
            : QStringLiteral("--%1 needs a whole number, not \"%2\".").arg(name, text);
        return false;
    }
    *value = number;
    return true;
}

// Numbers as a user would type them back: "157.52", "0.8", never "1e+06".
QString shownNumber(double value)
{
    return QString::number(value, 'g', 10);
}

QList<CliOption> makeTable()
{
    using S = CliSection;
    QList<CliOption> table;
    constexpr int most = std::numeric_limits<int>::max();
    constexpr int mostJobs = 256; // more threads only take memory: pages are written one by one

    // What is written.
    CliOption output = valueOption(S::Output, "output", "OUTPUT.pdf", "",
        "The PDF to write, replaced only when complete; with --each, the folder to write the "
        "books into.",
        [](CliOptions &options, const QString &value, QString *) {
            options.output = value;
            return true;
        });
    output.shortName = QLatin1Char('o');
    output.completion = CliCompletion::Files;
    table << output;
    table << switchOption(
        S::Output, "force", "",
        "Replace OUTPUT.pdf even when it is not a PDF. An output that is one of the inputs is "
        "never replaced.",
        [](CliOptions &options, bool on) { options.force = on; },
        [](const CliOptions &options) { return options.force; });
    table << valueOption(S::Output, "title", "TEXT", "",
        "The document's title (default: the file's name).",
        [](CliOptions &options, const QString &value, QString *) {
            options.title = value;
            return true;
        });
    CliOption author = valueOption(
        S::Output, "author", "TEXT", "Author",
        "The document's author (default: the settings' Author).",
        [](CliOptions &options, const QString &value, QString *) {
            options.author = value;
            return true;
        },
        [](const CliOptions &options) { return options.author; });
    author.clearValue = [](CliOptions &options) { options.author.clear(); };
    author.clearHelp = QStringLiteral("no author, whatever the settings say.");
    table << author;
    CliOption maxSize = valueOption(
        S::Output, "max-size", "SIZE", "MaxFileSize",
        "Cut documents larger than SIZE bytes (K, M, G: thousands, millions, billions; 50M for "
        "a 50 MB mail limit) between pages into parts \"Name (1 of 3).pdf\" and so on (default: "
        "the settings' MaxFileSize, else no limit).",
        [](CliOptions &options, const QString &value, QString *error) {
            const std::optional<qint64> bytes = byteCountFromText(value);
            if (!bytes) {
                *error = QStringLiteral(
                    "--max-size needs a size such as 100M or 50000000, not \"%1\".")
                             .arg(value);
                return false;
            }
            options.maxFileSize = *bytes;
            return true;
        },
        [](const CliOptions &options) {
            return options.maxFileSize > 0 ? QString::number(options.maxFileSize) : QString();
        });
    maxSize.clearValue = [](CliOptions &options) { options.maxFileSize = 0; };
    maxSize.clearHelp = QStringLiteral("no size limit, whatever the settings say.");
    table << maxSize;

    // The display the pages are made for.
    CliOption preset = valueOption(S::Display, "preset", "NAME", "",
        "Use the display of a reader: NAME is a preset's name, any letter case, or the start of "
        "only one (--list-presets lists them). A colour screen keeps colours. --width, --height "
        "and --dpi change one value of it.",
        [](CliOptions &options, const QString &value, QString *error) {
            return applyPreset(options, value, error);
        });
    preset.stage = CliOption::Stage::Preset;
    preset.completion = CliCompletion::Presets;
    table << preset;
    table << actionOption(S::Display, "list-presets",
        "List the presets with their displays and exit.", CliOptions::Action::ListPresets);
    table << valueOption(
        S::Display, "width", "PIXELS", "DisplayWidth", "Display width in pixels.",
        [](CliOptions &options, const QString &value, QString *error) {
            return readWhole(
                QStringLiteral("width"), value, -most, most, &options.display.width, error);
        },
        [](const CliOptions &options) { return QString::number(options.display.width); });
    table << valueOption(
        S::Display, "height", "PIXELS", "DisplayHeight", "Display height in pixels.",
        [](CliOptions &options, const QString &value, QString *error) {
            return readWhole(
                QStringLiteral("height"), value, -most, most, &options.display.height, error);
        },
        [](const CliOptions &options) { return QString::number(options.display.height); });
    table << valueOption(
        S::Display, "dpi", "DPI", "DisplayDpi", "Display resolution in dots per inch.",
        [](CliOptions &options, const QString &value, QString *error) {
            bool ok = false;
            const double dpi = value.toDouble(&ok);
            if (!ok) {
                *error = QStringLiteral("--dpi needs a number, not \"%1\".").arg(value);
                return false;
            }
            options.display.dpi = dpi;
            return true;
        },
        [](const CliOptions &options) { return shownNumber(options.display.dpi); });

    // How each page is made.
    table << wordOption(
        S::Pages, "rotate-landscape", { "none", "left", "right" }, "AutoSelect",
        "Turn pictures that are at least as wide as tall a quarter turn left or right (default: "
        "the settings' AutoSelect).",
        [](CliOptions &options, const QString &word) {
            options.landscapeRule = word == QLatin1String("left") ? RotateLeft
                : word == QLatin1String("right")                  ? RotateRight
                                                                  : NoRotation;
        },
        [](const CliOptions &options) {
            return options.landscapeRule == RotateLeft ? QStringLiteral("left")
                : options.landscapeRule == RotateRight ? QStringLiteral("right")
                                                       : QStringLiteral("none");
        });
    table << wordOption(
        S::Pages, "split-spreads", { "off", "ltr", "rtl", "rotate", "both" }, "SplitSpreads",
        "Make each landscape picture that is not turned two pages, its left half first (ltr) or "
        "its right half first (rtl); rotate turns it a quarter turn to fill one page, the half "
        "read first on top; both gives the turned page, then the halves in reading order; off "
        "keeps it whole (default: the settings' SplitSpreads, which follows --right-to-left).",
        [](CliOptions &options, const QString &word) {
            options.pageOptions.treatments.splitSpreads = spreadSplitFromText(word);
        },
        [](const CliOptions &options) {
            return spreadSplitToText(options.pageOptions.treatments.splitSpreads);
        });
    table << switchOption(
        S::Pages, "trim-margins", "TrimMargins",
        "Cut uniform white or black margins, at most 10 % a side.",
        [](CliOptions &options, bool on) { options.pageOptions.treatments.trimMargins = on; },
        [](const CliOptions &options) { return options.pageOptions.treatments.trimMargins; });
    table << switchOption(
        S::Pages, "auto-contrast", "AutoContrast",
        "Stretch each page's gray levels to reach black and white.",
        [](CliOptions &options, bool on) { options.pageOptions.treatments.autoContrast = on; },
        [](const CliOptions &options) { return options.pageOptions.treatments.autoContrast; });
    table << valueOption(
        S::Pages, "gamma", "G", "Gamma", "Gamma from 0.5 to 2.0; below 1 darkens mid-tones.",
        [](CliOptions &options, const QString &value, QString *error) {
            bool ok = false;
            const double gamma = value.toDouble(&ok);
            if (!ok || !isGammaInRange(gamma)) {
                *error = QStringLiteral("--gamma needs a number from 0.5 to 2.0, not \"%1\".")
                             .arg(value);
                return false;
            }
            options.pageOptions.treatments.gamma = gamma;
            return true;
        },
        [](const CliOptions &options) {
            return shownNumber(options.pageOptions.treatments.gamma);
        });
    table << switchOption(
        S::Pages, "colour", "Colour",
        "Keep colours, for colour e-ink screens (a colour preset does too).",
        [](CliOptions &options, bool on) { options.pageOptions.treatments.colour = on; },
        [](const CliOptions &options) { return options.pageOptions.treatments.colour; });
    table << switchOption(
        S::Pages, "right-to-left", "RightToLeft",
        "Read right to left: the PDF says so, and spreads split by the settings follow.",
        [](CliOptions &options, bool on) { options.pageOptions.treatments.rightToLeft = on; },
        [](const CliOptions &options) { return options.pageOptions.treatments.rightToLeft; });
    CliOption enlarge = switchOption(
        S::Pages, "enlarge", "Enlarge",
        "Enlarge pictures smaller than the display to fill it; --no-enlarge centres them at "
        "their own size.",
        [](CliOptions &options, bool on) { options.pageOptions.treatments.enlarge = on; },
        [](const CliOptions &options) { return options.pageOptions.treatments.enlarge; });
    enlarge.offFirst = true;
    table << enlarge;
    table << wordOption(
        S::Pages, "border", { "white", "black", "auto" }, "PageBorder",
        "The page around the picture: white, black, or auto (black where the picture's edges "
        "are mostly dark; default: the settings' PageBorder).",
        [](CliOptions &options, const QString &word) {
            options.pageOptions.treatments.border = pageBorderFromText(word);
        },
        [](const CliOptions &options) {
            return pageBorderToText(options.pageOptions.treatments.border);
        });
    table << switchOption(
        S::Pages, "long-strips", "LongStrips",
        "Cut pictures more than 1.5 times as tall as the display (webtoons) into pages of the "
        "display's proportions, in the gutters between panels; slices of one folder or archive "
        "are joined first.",
        [](CliOptions &options, bool on) { options.pageOptions.treatments.longStrips = on; },
        [](const CliOptions &options) { return options.pageOptions.treatments.longStrips; });

    // How pages are stored.
    CliOption encoding = wordOption(
        S::Storage, "encoding", { "lossless", "gray16", "jpeg" }, "PageEncoding",
        "How pages are stored: lossless (8-bit gray, exact), gray16 (the 16 grays of e-ink "
        "screens, smaller) or jpeg (smallest for photos; default: the settings' PageEncoding).",
        [](CliOptions &options, const QString &word) {
            options.pageOptions.encoding = pageEncodingFromText(word);
        },
        [](const CliOptions &options) { return pageEncodingToText(options.pageOptions.encoding); });
    encoding.wordsInAnyCase = true;
    table << encoding;
    table << switchOption(
        S::Storage, "dither", "Dither",
        "With gray16, spread the rounding over neighbouring pixels (Floyd-Steinberg).",
        [](CliOptions &options, bool on) { options.pageOptions.dither = on; },
        [](const CliOptions &options) { return options.pageOptions.dither; });
    table << valueOption(
        S::Storage, "jpeg-quality", "N", "JpegQuality",
        "JPEG quality, 1 to 100 (default: the settings' JpegQuality, else 88).",
        [](CliOptions &options, const QString &value, QString *error) {
            return readWhole(QStringLiteral("jpeg-quality"), value, 1, 100,
                &options.pageOptions.jpegQuality, error, "a number from 1 to 100");
        },
        [](const CliOptions &options) { return QString::number(options.pageOptions.jpegQuality); });

    // The order of the pages.
    table << wordOption(
        S::Order, "order", { "name", "numeric", "folders" }, "PageOrder",
        "The page order: name (file names, the window's default), numeric (numbers by value, "
        "case ignored) or folders (folder by folder, then numeric; default: the settings' "
        "PageOrder).",
        [](CliOptions &options, const QString &word) {
            options.order = pageOrderFromText(word).value_or(PageOrder::Name);
        },
        [](const CliOptions &options) { return pageOrderToText(options.order); });
    table << switchOption(
        S::Order, "keep-order", "",
        "Keep the pictures in the order given (each folder's pictures in page order at its "
        "place) instead of sorting all.",
        [](CliOptions &options, bool on) { options.keepOrder = on; },
        [](const CliOptions &options) { return options.keepOrder; });

    table << switchOption(
        S::Output, "source-bookmarks", "SourceBookmarks",
        "Keep the bookmarks of the PDFs that pages come from, leading to the same pages.",
        [](CliOptions &options, bool on) { options.sourceBookmarks = on; },
        [](const CliOptions &options) { return options.sourceBookmarks; });

    table << switchOption(
        S::Output, "comic-metadata", "ComicMetadata",
        "Take a comic archive's title, author and right-to-left direction from its "
        "ComicInfo.xml; --title, --author and a direction given win.",
        [](CliOptions &options, bool on) { options.comicMetadata = on; },
        [](const CliOptions &options) { return options.comicMetadata; });

    // A series of books.
    table << switchOption(
        S::Series, "each", "",
        "Write one PDF per folder and archive in the input folders (and one for the pictures "
        "lying directly in an input folder), named after it, into the folder given with -o.",
        [](CliOptions &options, bool on) { options.each = on; },
        [](const CliOptions &options) { return options.each; });
    table << switchOption(
        S::Series, "skip-existing", "", "With --each, leave books whose PDF exists already.",
        [](CliOptions &options, bool on) { options.skipExisting = on; },
        [](const CliOptions &options) { return options.skipExisting; });
    table << switchOption(
        S::Series, "name-from-metadata", "",
        "With --each and --comic-metadata, name each book's PDF after the title its "
        "ComicInfo.xml gives, where it gives one.",
        [](CliOptions &options, bool on) { options.nameFromMetadata = on; },
        [](const CliOptions &options) { return options.nameFromMetadata; });

    // Where the settings come from.
    CliOption config = valueOption(S::Settings, "config", "FILE", "",
        "Read the settings from FILE (config.ini format; never written) instead of the window's "
        "settings file.",
        [](CliOptions &options, const QString &value, QString *) {
            options.configFile = value;
            options.noConfig = false;
            return true;
        });
    config.stage = CliOption::Stage::ChoosesSettings;
    config.completion = CliCompletion::Files;
    config.clearValue = [](CliOptions &options) {
        options.configFile.reset();
        options.noConfig = true;
    };
    config.clearHelp = QStringLiteral("read no settings file: only the defaults and the options "
                                      "given.");
    table << config;

    // The run itself.
    CliOption jobs = valueOption(S::Running, "jobs", "N", "",
        "Threads that prepare pages, 1 to 256 (default: every core); at most 32 pictures are in "
        "hand at once, whatever N.",
        [](CliOptions &options, const QString &value, QString *error) {
            if (readWhole(QStringLiteral("jobs"), value, 1, mostJobs, &options.jobs, error))
                return true;
            *error = QStringLiteral("--jobs needs a number of threads from 1 to %1, not %2.")
                         .arg(mostJobs)
                         .arg(value);
            return false;
        });
    jobs.shortName = QLatin1Char('j');
    table << jobs;
    CliOption quiet = switchOption(
        S::Running, "quiet", "",
        "No progress (shown only on a terminal anyway) and no summary of what was written.",
        [](CliOptions &options, bool on) { options.quiet = on; },
        [](const CliOptions &options) { return options.quiet; });
    quiet.shortName = QLatin1Char('q');
    table << quiet;
    CliOption verbose = switchOption(
        S::Running, "verbose", "",
        "Say before the run which settings file was read and where each setting comes from: "
        "the default, the settings file, a preset or an option.",
        [](CliOptions &options, bool on) { options.verbose = on; },
        [](const CliOptions &options) { return options.verbose; });
    verbose.shortName = QLatin1Char('v');
    table << verbose;
    CliOption help = actionOption(S::Running, "help",
        "Show this help, with the settings file that would be read, and exit.",
        CliOptions::Action::Help);
    help.shortName = QLatin1Char('h');
    table << help;
    table << actionOption(
        S::Running, "version", "Show the version and exit.", CliOptions::Action::Version);
    return table;
}

} // namespace

QString CliOption::longForm() const
{
    return QStringLiteral("--") + name;
}

QString CliOption::negativeForm() const
{
    return QStringLiteral("--no-") + name;
}

bool CliOption::hasNegativeForm() const
{
    return kind == Kind::Switch || bool(clearValue);
}

const QList<CliOption> &cliOptionTable()
{
    static const QList<CliOption> table = makeTable();
    return table;
}

const CliOption *findCliOption(const QString &name)
{
    for (const CliOption &option : cliOptionTable()) {
        if (option.name == name || (name.size() == 1 && option.shortName == name.front()))
            return &option;
    }
    return nullptr;
}

QString cliSectionTitle(CliSection section)
{
    switch (section) {
    case CliSection::Output:
        return QStringLiteral("The document");
    case CliSection::Display:
        return QStringLiteral("The display");
    case CliSection::Pages:
        return QStringLiteral("The pages");
    case CliSection::Storage:
        return QStringLiteral("How pages are stored");
    case CliSection::Order:
        return QStringLiteral("The order of the pages");
    case CliSection::Series:
        return QStringLiteral("A series of books");
    case CliSection::Settings:
        return QStringLiteral("Settings");
    case CliSection::Running:
        return QStringLiteral("The run");
    }
    return QString();
}

QList<CliExitStatus> cliExitStatuses()
{
    return {
        { ExitWritten, QStringLiteral("Every page was written.") },
        { ExitNotWritten,
            QStringLiteral("The output could not be written; an existing file is left as it "
                           "was.") },
        { ExitUsage,
            QStringLiteral("Usage or settings error, no pictures found in the inputs, or an "
                           "output that is one of the inputs or (without --force) a file that "
                           "is no PDF: nothing was written.") },
        { ExitSomeUnreadable,
            QStringLiteral("The document was written, but some pictures could not be read "
                           "(their pages are blank), were read only in part (a JPEG cut short: "
                           "its page shows what could be read) or were passed over for names "
                           "that are not UTF-8; each is named on standard error with the "
                           "reason.") },
    };
}
