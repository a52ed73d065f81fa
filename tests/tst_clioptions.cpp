// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include "cli/clidocs.h"
#include "cli/clihelp.h"
#include "cli/clioptions.h"
#include "cli/clioptiontable.h"
#include "settings/presets.h"

#include <QFile>

#include <QTemporaryDir>

namespace {

// The page treatments as one comparable line.
QString describe(const PageTreatments &pages)
{
    return QStringLiteral("split:%1 trim:%2 contrast:%3 gamma:%4 colour:%5 rtl:%6 enlarge:%7")
        .arg(spreadSplitToText(pages.splitSpreads))
        .arg(int(pages.trimMargins))
        .arg(int(pages.autoContrast))
        .arg(pages.gamma)
        .arg(int(pages.colour))
        .arg(int(pages.rightToLeft))
        .arg(int(pages.enlarge));
}

const QString defaults
    = QStringLiteral("split:off trim:0 contrast:0 gamma:1 colour:0 rtl:0 enlarge:1");

// Parses `arguments` with a settings file of the lines `settings`, an output and one input.
std::optional<CliOptions> parseWithSettings(
    const QByteArray &settings, const QStringList &arguments, QString *error, QString *help)
{
    QTemporaryDir sandbox;
    const QString config = TestUtils::writeFile(
        sandbox.path(), QStringLiteral("config.ini"), "[General]\n" + settings + "\n");
    return parseCommandLine(
        QStringList({ "paginor-cli", "--config", config, "-o", sandbox.filePath("out.pdf") })
            + arguments + QStringList(sandbox.filePath("in.png")),
        error, help);
}

} // namespace

class TestCliOptions : public QObject
{
    Q_OBJECT

private slots:
    void pageTreatments_data();
    void pageTreatments();
    void bookOptions_data();
    void bookOptions();
    void negativeForms_data();
    void negativeForms();
    void everySwitchTurnsOffItsSetting();
    void noConfig_data();
    void noConfig();
    void settingsOrigins();
    void presetLookup_data();
    void presetLookup();
    void presetMessages_data();
    void presetMessages();
    void displayMessagesSpeakOfOptions_data();
    void displayMessagesSpeakOfOptions();
    void noArgumentsIsUsage();
    void everyOptionIsDocumented();
    void summaryLine_data();
    void summaryLine();
    void sourceBookmarks_data();
    void sourceBookmarks();
};

void TestCliOptions::pageTreatments_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected"); // the treatments, or the start of the error message

    const QString libraColour = QStringLiteral("Kobo Libra Colour 7\"");
    QTest::newRow("nothing asked") << QByteArray() << QStringList() << defaults;
    QTest::newRow("from the settings")
        << QByteArray("SplitSpreads=ltr\nTrimMargins=true\nGamma=0.8\nEnlarge=false")
        << QStringList() << "split:ltr trim:1 contrast:0 gamma:0.8 colour:0 rtl:0 enlarge:0";
    QTest::newRow("every flag") << QByteArray()
                                << QStringList({ "--split-spreads", "rtl", "--trim-margins",
                                       "--auto-contrast", "--gamma", "0.7", "--colour",
                                       "--right-to-left", "--no-enlarge" })
                                << "split:rtl trim:1 contrast:1 gamma:0.7 colour:1 rtl:1 enlarge:0";
    QTest::newRow("flag over the settings")
        << QByteArray("SplitSpreads=rtl\nGamma=1.5")
        << QStringList({ "--split-spreads", "off", "--gamma", "2" })
        << "split:off trim:0 contrast:0 gamma:2 colour:0 "
           "rtl:0 enlarge:1";
    QTest::newRow("split follows the direction")
        << QByteArray("SplitSpreads=ltr") << QStringList({ "--right-to-left" })
        << "split:rtl trim:0 contrast:0 gamma:1 colour:0 rtl:1 enlarge:1";
    QTest::newRow("a split asked for stays")
        << QByteArray("SplitSpreads=ltr")
        << QStringList({ "--right-to-left", "--split-spreads", "ltr" })
        << "split:ltr trim:0 contrast:0 gamma:1 colour:0 rtl:1 enlarge:1";
    QTest::newRow("colour preset") << QByteArray() << QStringList({ "--preset", libraColour })
                                   << "split:off trim:0 contrast:0 gamma:1 colour:1 rtl:0 "
                                      "enlarge:1";
    QTest::newRow("gray preset") << QByteArray("Colour=true")
                                 << QStringList({ "--preset", "Kobo Libra 7\"" }) << defaults;
    QTest::newRow("colour over a gray preset")
        << QByteArray() << QStringList({ "--preset", "Kobo Libra 7\"", "--colour" })
        << "split:off trim:0 contrast:0 gamma:1 colour:1 rtl:0 enlarge:1";

    QTest::newRow("unknown split")
        << QByteArray() << QStringList({ "--split-spreads", "LTR" })
        << "--split-spreads takes off, ltr, rtl, rotate or both, not \"LTR\"";
    QTest::newRow("gamma too high") << QByteArray() << QStringList({ "--gamma", "2.01" })
                                    << "--gamma needs a number from 0.5 to 2.0, not \"2.01\"";
    QTest::newRow("gamma too low") << QByteArray() << QStringList({ "--gamma", "0.4" })
                                   << "--gamma needs a number from 0.5 to 2.0";
    QTest::newRow("gamma no number") << QByteArray() << QStringList({ "--gamma", "dark" })
                                     << "--gamma needs a number from 0.5 to 2.0";
    // Read as numbers, and beyond every comparison: "nan" would make every page black.
    QTest::newRow("gamma nan") << QByteArray() << QStringList({ "--gamma", "nan" })
                               << "--gamma needs a number from 0.5 to 2.0, not \"nan\"";
    QTest::newRow("gamma infinite") << QByteArray() << QStringList({ "--gamma", "inf" })
                                    << "--gamma needs a number from 0.5 to 2.0, not \"inf\"";
    QTest::newRow("gamma out of range in the settings")
        << QByteArray("Gamma=5") << QStringList() << defaults;
}

void TestCliOptions::pageTreatments()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);

    QString error;
    QString help;
    const std::optional<CliOptions> options = parseWithSettings(settings, arguments, &error, &help);
    QCOMPARE(options ? describe(options->pageOptions.treatments) : error.left(expected.size()),
        expected);
    QVERIFY(help.contains(QStringLiteral("--split-spreads <off|ltr|rtl|rotate|both>")));
}

// How documents are made up as a whole: --each, --skip-existing, --max-size, --title, --author.
void TestCliOptions::bookOptions_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected"); // the options, or the start of the error

    const QString plain = QStringLiteral("each:0 skip:0 max:0 title: author:");
    QTest::newRow("defaults") << QByteArray() << QStringList() << plain;
    QTest::newRow("settings") << QByteArray("MaxFileSize=5000\nAuthor=Ann") << QStringList()
                              << "each:0 skip:0 max:5000 title: author:Ann";
    QTest::newRow("options over settings") << QByteArray("MaxFileSize=5000\nAuthor=Ann")
                                           << QStringList { "--max-size", "7000", "--author", "Bo" }
                                           << "each:0 skip:0 max:7000 title: author:Bo";
    QTest::newRow("100M") << QByteArray() << QStringList { "--max-size", "100M" }
                          << "each:0 skip:0 max:100000000 title: author:";
    QTest::newRow("2k") << QByteArray() << QStringList { "--max-size", "2k" }
                        << "each:0 skip:0 max:2000 title: author:";
    QTest::newRow("3G") << QByteArray() << QStringList { "--max-size", "3G" }
                        << "each:0 skip:0 max:3000000000 title: author:";
    for (const char *bad : { "0", "-5", "12X", "M", "", "1.5M", "99999999999G" })
        QTest::addRow("max-size \"%s\"", bad)
            << QByteArray() << QStringList { "--max-size", bad } << "--max-size needs";
    QTest::newRow("each and skip-existing")
        << QByteArray() << QStringList { "--each", "--skip-existing" }
        << "each:1 skip:1 max:0 title: author:";
    QTest::newRow("skip-existing alone")
        << QByteArray() << QStringList { "--skip-existing" } << "--skip-existing goes";
    QTest::newRow("title with each")
        << QByteArray() << QStringList { "--each", "--title", "T" } << "--title names";
    QTest::newRow("title and author")
        << QByteArray() << QStringList { "--title", "Tōkyō", "--author", "Zoë" }
        << "each:0 skip:0 max:0 title:Tōkyō author:Zoë";
}

void TestCliOptions::bookOptions()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);

    QString error;
    QString help;
    const std::optional<CliOptions> options = parseWithSettings(settings, arguments, &error, &help);
    const QString shown = options ? QStringLiteral("each:%1 skip:%2 max:%3 title:%4 author:%5")
                                        .arg(int(options->each))
                                        .arg(int(options->skipExisting))
                                        .arg(options->maxFileSize)
                                        .arg(options->title, options->author)
                                  : error.left(expected.size());
    QCOMPARE(shown, expected);
}

// Every switch that a settings file turns on, turned off for one run by its --no- form, and the
// last of a switch and its --no- form winning.
void TestCliOptions::negativeForms_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    const QString allOn = QStringLiteral("split:off trim:1 contrast:1 gamma:1 colour:1 rtl:1 "
                                         "enlarge:0 dither:1");
    QTest::newRow("the settings alone") << QStringList() << allOn;
    QTest::newRow("--no-trim-margins")
        << QStringList { "--no-trim-margins" }
        << "split:off trim:0 contrast:1 gamma:1 colour:1 rtl:1 enlarge:0 dither:1";
    QTest::newRow("--no-auto-contrast")
        << QStringList { "--no-auto-contrast" }
        << "split:off trim:1 contrast:0 gamma:1 colour:1 rtl:1 enlarge:0 dither:1";
    QTest::newRow("--no-colour") << QStringList { "--no-colour" }
                                 << "split:off trim:1 contrast:1 gamma:1 colour:0 rtl:1 "
                                    "enlarge:0 dither:1";
    QTest::newRow("--no-right-to-left")
        << QStringList { "--no-right-to-left" }
        << "split:off trim:1 contrast:1 gamma:1 colour:1 rtl:0 enlarge:0 dither:1";
    QTest::newRow("--enlarge") << QStringList { "--enlarge" }
                               << "split:off trim:1 contrast:1 gamma:1 colour:1 rtl:1 enlarge:1 "
                                  "dither:1";
    QTest::newRow("--no-dither") << QStringList { "--no-dither" }
                                 << "split:off trim:1 contrast:1 gamma:1 colour:1 rtl:1 "
                                    "enlarge:0 dither:0";
    QTest::newRow("all off at once") << QStringList { "--no-trim-margins", "--no-auto-contrast",
        "--no-colour", "--no-right-to-left", "--enlarge",
        "--no-dither" } << "split:off trim:0 contrast:0 gamma:1 colour:0 rtl:0 enlarge:1 dither:0";
    QTest::newRow("off, then on again")
        << QStringList { "--no-trim-margins", "--trim-margins" } << allOn;
    QTest::newRow("on, then off") << QStringList { "--colour",
        "--no-colour" } << "split:off trim:1 contrast:1 gamma:1 colour:0 rtl:1 enlarge:0 dither:1";
    QTest::newRow("--no-colour over a colour preset")
        << QStringList { "--no-colour", "--preset", "Kobo Libra Colour 7\"" }
        << "split:off trim:1 contrast:1 gamma:1 colour:0 rtl:1 enlarge:0 dither:1";
}

void TestCliOptions::negativeForms()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);

    QString error;
    QString help;
    const std::optional<CliOptions> options = parseWithSettings(
        "TrimMargins=true\nAutoContrast=true\nColour=true\nRightToLeft=true\nEnlarge=false\n"
        "Dither=true",
        arguments, &error, &help);
    QVERIFY2(options, qPrintable(error));
    QCOMPARE(describe(options->pageOptions.treatments)
            + QStringLiteral(" dither:%1").arg(int(options->pageOptions.dither)),
        expected);
}

// Whatever switches the table gains, each has a form that undoes its setting for one run.
void TestCliOptions::everySwitchTurnsOffItsSetting()
{
    int switches = 0;
    for (const CliOption &option : cliOptionTable()) {
        if (option.kind != CliOption::Kind::Switch || option.settingsKey.isEmpty())
            continue;
        ++switches;
        // The settings turn it away from its default; the form named first brings it back.
        const QByteArray line = option.settingsKey.toUtf8()
            + (option.offFirst ? QByteArray("=false") : QByteArray("=true"));
        const QString undo = option.offFirst ? option.longForm() : option.negativeForm();
        QString error;
        QString help;
        const std::optional<CliOptions> fromSettings = parseWithSettings(line, {}, &error, &help);
        QVERIFY2(fromSettings, qPrintable(error));
        QCOMPARE(option.isOn(*fromSettings), !option.offFirst);
        const std::optional<CliOptions> undone = parseWithSettings(line, { undo }, &error, &help);
        QVERIFY2(undone, qPrintable(error));
        QVERIFY2(option.isOn(*undone) == option.offFirst, qPrintable(undo));
        QVERIFY2(help.contains(option.negativeForm()), qPrintable(option.negativeForm()));
    }
    QVERIFY(switches >= 6);
}

void TestCliOptions::noConfig_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected"); // width, trim, settings file read

    QTest::newRow("--config") << QStringList { "--config", "@file@" } << "300 1 @file@";
    QTest::newRow("--no-config") << QStringList { "--no-config" } << "768 0 ";
    QTest::newRow("--config, then --no-config")
        << QStringList { "--config", "@file@", "--no-config" } << "768 0 ";
    QTest::newRow("--no-config, then --config")
        << QStringList { "--no-config", "--config", "@file@" } << "300 1 @file@";
    QTest::newRow("--no-config with an option")
        << QStringList { "--no-config", "--trim-margins" } << "768 1 ";
}

void TestCliOptions::noConfig()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);

    QTemporaryDir sandbox;
    const QString config = TestUtils::writeFile(sandbox.path(), QStringLiteral("config.ini"),
        "[General]\nDisplayWidth=300\nTrimMargins=true\n");
    arguments.replaceInStrings(QStringLiteral("@file@"), config);
    QString error;
    QString help;
    const std::optional<CliOptions> options
        = parseCommandLine(QStringList { "paginor-cli", "-o", sandbox.filePath("out.pdf") }
                + arguments + QStringList { sandbox.filePath("in.png") },
            &error, &help);
    QVERIFY2(options, qPrintable(error));
    QCOMPARE(QStringLiteral("%1 %2 %3")
                 .arg(options->display.width)
                 .arg(int(options->pageOptions.treatments.trimMargins))
                 .arg(options->settingsFileRead),
        QString(expected).replace(QStringLiteral("@file@"), config));
    // --help names the file that this command line would read.
    QVERIFY2(help.contains(expected.endsWith(QLatin1String("@file@"))
                     ? QStringLiteral("\"%1\" (--config)").arg(config)
                     : QStringLiteral("none (--no-config)")),
        qPrintable(help));
}

// -v tells where each setting in force came from.
void TestCliOptions::settingsOrigins()
{
    QString error;
    QString help;
    const std::optional<CliOptions> options = parseWithSettings("TrimMargins=true\nGamma=0.8",
        { "--preset", "kobo libra 7", "--height", "1600", "--no-trim-margins", "--jpeg-quality",
            "70", "-v" },
        &error, &help);
    QVERIFY2(options, qPrintable(error));
    QVERIFY(options->verbose);
    const QStringList lines = settingsReport(*options).split(QLatin1Char('\n'));
    for (const char *line : {
             "paginor-cli: --width 1264 (--preset \"Kobo Libra 7\"\")",
             "paginor-cli: --height 1600 (--height)",
             "paginor-cli: --dpi 300 (--preset \"Kobo Libra 7\"\")",
             "paginor-cli: --no-trim-margins (--no-trim-margins)",
             "paginor-cli: --gamma 0.8 (Gamma in the settings file)",
             "paginor-cli: --no-auto-contrast (the default)",
             "paginor-cli: --encoding lossless (the default)",
             "paginor-cli: --jpeg-quality 70 (--jpeg-quality)",
         })
        QVERIFY2(lines.contains(QString::fromUtf8(line)), line);
    QVERIFY(lines.first().startsWith(QStringLiteral("paginor-cli: settings file: \"")));
}

void TestCliOptions::presetLookup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // found: the name; otherwise the outcome: candidates

    QTest::newRow("whole name") << "Kobo Libra 7\""
                                << "Kobo Libra 7\"";
    QTest::newRow("any case") << "kobo libra 7\""
                              << "Kobo Libra 7\"";
    QTest::newRow("without the inch sign") << "KOBO LIBRA 7"
                                           << "Kobo Libra 7\"";
    QTest::newRow("spaces made single") << "  kobo   sage "
                                        << "Kobo Sage 8\"";
    QTest::newRow("unique start") << "remarkable 2"
                                  << "reMarkable 2 10.3\"";
    QTest::newRow("a whole name that starts a longer one") << "irex iliad 8\""
                                                           << "iRex iLiad 8\"";
    QTest::newRow("the longer one") << "iRex iLiad 8\" f"
                                    << "iRex iLiad 8\" Fullscreen";
    QTest::newRow("ambiguous maker")
        << "Kobo"
        << "ambiguous: Kobo Aura One 7.8\" | Kobo Clara 6\" | Kobo Clara Colour 6\" | "
           "Kobo Elipsa 10.3\" | Kobo Forma 8\" | Kobo Libra 7\" | Kobo Libra Colour 7\" | "
           "Kobo Sage 8\"";
    QTest::newRow("ambiguous model") << "kobo libra"
                                     << "ambiguous: Kobo Libra 7\" | Kobo Libra Colour 7\"";
    QTest::newRow("letters swapped") << "Kobo Sgae"
                                     << "none: Kobo Sage 8\"";
    QTest::newRow("a letter missing") << "Kobo Elpsa"
                                      << "none: Kobo Elipsa 10.3\"";
    QTest::newRow("the maker left out") << "libra colour"
                                        << "none: Kobo Libra Colour 7\"";
    QTest::newRow("a word from the middle") << "Paperwhite 7"
                                            << "none: Amazon Kindle Paperwhite 7\"";
    // The makers and models added with the common readers of today.
    QTest::newRow("maker in any case") << "TOLINO EPOS"
                                       << "Tolino Epos 3 8\"";
    QTest::newRow("unique prefix of a model") << "boox pal"
                                              << "Boox Palma 6.13\"";
    QTest::newRow("ambiguous maker prefix")
        << "boox"
        << "ambiguous: Boox Note Air 10.3\" | Boox Page 7\" | Boox Palma 6.13\" | Boox Tab "
           "Ultra 10.3\"";
    QTest::newRow("ambiguous model prefix") << "boox pa"
                                            << "ambiguous: Boox Page 7\" | Boox Palma 6.13\"";
    QTest::newRow("ambiguous reMarkable") << "remarkable"
                                          << "ambiguous: reMarkable 1 10.3\" | reMarkable 2 "
                                             "10.3\" | reMarkable Paper Pro 11.8\" | "
                                             "reMarkable Paper Pro Move 7.3\"";
    QTest::newRow("typo in a new model") << "Tolino Vison"
                                         << "none: Tolino Vision 6 7\"";
    QTest::newRow("the model alone") << "Oasis"
                                     << "none: Amazon Kindle Oasis 7\"";
    QTest::newRow("a model word from the middle") << "aura one"
                                                  << "none: Kobo Aura One 7.8\"";
}

void TestCliOptions::presetLookup()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    const PresetLookup lookup = lookUpPreset(text);
    QString found;
    switch (lookup.outcome) {
    case PresetLookup::Outcome::Found:
        found = lookup.name;
        QVERIFY(builtInPresets().contains(found));
        break;
    case PresetLookup::Outcome::Ambiguous:
        found = QStringLiteral("ambiguous: ") + lookup.candidates.join(QStringLiteral(" | "));
        break;
    case PresetLookup::Outcome::NotFound:
        // The nearest name first; the others are only offered as well.
        found = QStringLiteral("none: ") + lookup.candidates.value(0);
        QCOMPARE(lookup.candidates.size(), 3);
        break;
    }
    QCOMPARE(found, expected);
}

void TestCliOptions::presetMessages_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("expected"); // the display, or the start of the message

    QTest::newRow("found") << "kobo libra 7\""
                           << "1264 x 1680 at 300";
    QTest::newRow("prefix") << "pocketbook verse 6"
                            << "758 x 1024 at 212";
    QTest::newRow("ambiguous")
        << "Kobo Clara"
        << "The preset \"Kobo Clara\" could be any of \"Kobo Clara 6\"\", \"Kobo Clara Colour "
           "6\"\"; give more of the name.";
    QTest::newRow("none") << "Nook"
                          << "Unknown preset \"Nook\"; the nearest are \"";
    QTest::newRow("typo") << "kobo sgae 8"
                          << "Unknown preset \"kobo sgae 8\"; the nearest are \"Kobo Sage 8\"\", ";
}

void TestCliOptions::presetMessages()
{
    QFETCH(QString, preset);
    QFETCH(QString, expected);

    QString error;
    QString help;
    const std::optional<CliOptions> options
        = parseWithSettings(QByteArray(), { "--preset", preset }, &error, &help);
    const QString shown = options ? QStringLiteral("%1 x %2 at %3")
                                        .arg(options->display.width)
                                        .arg(options->display.height)
                                        .arg(options->display.dpi)
                                  : error.left(expected.size());
    QCOMPARE(shown, expected);
}

// An impossible display is named with the option that changes it, and, when the settings file
// holds it, with the file: never with the window's dialog.
void TestCliOptions::displayMessagesSpeakOfOptions_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("advice");

    QTest::newRow("--width 0") << QByteArray() << QStringList { "--width", "0" }
                               << "must be greater than 0. Give another with --width.";
    QTest::newRow("--dpi 0.5") << QByteArray() << QStringList { "--dpi", "0.5" }
                               << "must be at least 1. Give another with --dpi.";
    QTest::newRow("height from the settings")
        << QByteArray("DisplayHeight=-3") << QStringList()
        << "must be greater than 0. DisplayHeight in the settings file \"@file@\" gives it; "
           "--height sets another for this run.";
    QTest::newRow("too large")
        << QByteArray() << QStringList { "--width", "9000", "--height", "9000" }
        << "in memory. Give other values with --width, --height and --dpi, or a --preset.";
}

void TestCliOptions::displayMessagesSpeakOfOptions()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, arguments);
    QFETCH(QString, advice);

    QTemporaryDir sandbox;
    const QString config = TestUtils::writeFile(
        sandbox.path(), QStringLiteral("config.ini"), "[General]\n" + settings + "\n");
    QString error;
    QString help;
    QVERIFY(!parseCommandLine(QStringList({ "paginor-cli", "--config", config, "-o", "out.pdf" })
            + arguments + QStringList("in.png"),
        &error, &help));
    QVERIFY2(error.endsWith(advice.replace(QStringLiteral("@file@"), config)), qPrintable(error));
    QVERIFY2(!error.contains(QStringLiteral("Configure")), qPrintable(error));
}

void TestCliOptions::noArgumentsIsUsage()
{
    QString error;
    QString help;
    const std::optional<CliOptions> options
        = parseCommandLine(QStringList("paginor-cli"), &error, &help);
    QVERIFY(options);
    QCOMPARE(options->action, CliOptions::Action::Usage);
    // Any argument at all is a run to check, not a request for the usage.
    QVERIFY(!parseCommandLine({ "paginor-cli", "-q" }, &error, &help));
    QVERIFY2(error.startsWith(QStringLiteral("No output file")), qPrintable(error));
}

// --help, the manual page and the completion are made from the table: each names every option
// with its --no- form. The README's table of options is kept by hand, and checked here.
void TestCliOptions::everyOptionIsDocumented()
{
    QString error;
    QString help;
    parseCommandLine({ "paginor-cli", "--help" }, &error, &help);
    const QString manual = cliManPage(QStringLiteral("1.0"), QStringLiteral("2026-12-16"));
    const QString completion = bashCompletion();
    QFile readme(QStringLiteral(PAGINOR_SOURCE_DIR "/README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString readmeText = QString::fromUtf8(readme.readAll());
    for (const CliOption &option : cliOptionTable()) {
        QStringList forms { option.longForm() };
        if (option.hasNegativeForm())
            forms << option.negativeForm();
        for (const QString &form : forms) {
            QVERIFY2(help.contains(form), qPrintable(form));
            QVERIFY2(
                manual.contains(QString(form).replace(QLatin1Char('-'), "\\-")), qPrintable(form));
            QVERIFY2(completion.contains(form + QLatin1Char(' '))
                    || completion.contains(form + QLatin1Char('\'')),
                qPrintable(form));
            QVERIFY2(readmeText.contains(QStringLiteral("`") + form)
                    || readmeText.contains(QStringLiteral(", ") + form),
                qPrintable(QStringLiteral("README: ") + form));
        }
        for (const QString &word : option.words)
            QVERIFY2(completion.contains(word), qPrintable(word));
    }
    // Preset names complete as they are, inch signs and all.
    QVERIFY(completion.contains(QStringLiteral("'Kobo Libra Colour 7\"'")));
}

void TestCliOptions::summaryLine_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("parts");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<int>("books");
    QTest::addColumn<QString>("expected");

    QTest::newRow("a book") << 120 << 1 << qint64(14'230'000) << qint64(3'080) << 0
                            << "Wrote 120 pages to book.pdf (14.2 MB) in 3.1 s\n";
    QTest::newRow("one page") << 1 << 1 << qint64(48'120) << qint64(40) << 0
                              << "Wrote 1 page to book.pdf (48.1 KB) in 0.0 s\n";
    QTest::newRow("in parts") << 300 << 3 << qint64(140'000'000) << qint64(61'000) << 0
                              << "Wrote 300 pages to book.pdf in 3 parts (140.0 MB) in 61.0 s\n";
    QTest::newRow("a series") << 600 << 1 << qint64(812) << qint64(7'400) << 20
                              << "Wrote 600 pages in 20 books to book.pdf (812 bytes) in 7.4 s\n";
}

void TestCliOptions::summaryLine()
{
    QFETCH(int, pages);
    QFETCH(int, parts);
    QFETCH(qint64, bytes);
    QFETCH(qint64, milliseconds);
    QFETCH(int, books);
    QFETCH(QString, expected);

    QCOMPARE(writtenSummary(pages, QStringLiteral("book.pdf"), parts, bytes, milliseconds, books),
        expected);
}

void TestCliOptions::sourceBookmarks_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("kept");

    QTest::newRow("default") << QByteArray() << QStringList() << false;
    QTest::newRow("settings") << QByteArray("SourceBookmarks=true") << QStringList() << true;
    QTest::newRow("option") << QByteArray() << QStringList { "--source-bookmarks" } << true;
    QTest::newRow("--no- over the settings")
        << QByteArray("SourceBookmarks=true") << QStringList { "--no-source-bookmarks" } << false;
}

void TestCliOptions::sourceBookmarks()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, arguments);
    QFETCH(bool, kept);
    QString error;
    QString help;
    const std::optional<CliOptions> options = parseWithSettings(settings, arguments, &error, &help);
    QVERIFY2(options, qPrintable(error));
    QCOMPARE(options->sourceBookmarks, kept);
}

PAGINOR_TEST_MAIN(TestCliOptions)
#include "tst_clioptions.moc"
