#include "testutils.h"

#include "cli/clioptions.h"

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

    QTest::newRow("unknown split") << QByteArray() << QStringList({ "--split-spreads", "LTR" })
                                   << "--split-spreads takes off, ltr or rtl, not \"LTR\"";
    QTest::newRow("gamma too high") << QByteArray() << QStringList({ "--gamma", "2.01" })
                                    << "--gamma needs a number from 0.5 to 2.0, not \"2.01\"";
    QTest::newRow("gamma too low") << QByteArray() << QStringList({ "--gamma", "0.4" })
                                   << "--gamma needs a number from 0.5 to 2.0";
    QTest::newRow("gamma no number") << QByteArray() << QStringList({ "--gamma", "dark" })
                                     << "--gamma needs a number from 0.5 to 2.0";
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
    QVERIFY(help.contains(QStringLiteral("--split-spreads <off|ltr|rtl>")));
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

void TestCliOptions::sourceBookmarks_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("kept");

    QTest::newRow("default") << QByteArray() << QStringList() << false;
    QTest::newRow("settings") << QByteArray("SourceBookmarks=true") << QStringList() << true;
    QTest::newRow("option") << QByteArray() << QStringList { "--source-bookmarks" } << true;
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
