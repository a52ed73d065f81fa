// SPDX-License-Identifier: GPL-3.0-or-later
#include "archivefixtures.h"
#include "testutils.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <poppler-qt6.h>

namespace {

QByteArray comicInfo(const QByteArray &fields)
{
    // The fields are inserted as they are, without escaping, so callers have to pass well-formed
    // elements. An empty argument gives an empty ComicInfo element, which is not the same as an
    // archive without the file.
    return "<?xml version=\"1.0\"?>\n<ComicInfo>" + fields + "</ComicInfo>\n";
}

// Whether the catalog of `pdf` asks viewers to turn pages right to left, as qpdf shows it.
bool readsRightToLeft(const QString &pdf)
{
    QProcess show;
    // This relies on the catalog being object 1 of the PDFs under test. If the catalog moved,
    // every book would be reported as left to right.
    show.start(QStandardPaths::findExecutable(QStringLiteral("qpdf")),
        { QStringLiteral("--show-object=1"), pdf });
    show.waitForFinished(30000);
    // qpdf may break the dictionary over several lines; simplified() turns each run of white space
    // into one space so that the key and its value can be found together. A run that fails or
    // takes over 30 seconds gives no such text, and so counts as false.
    return show.readAllStandardOutput().simplified().contains("/Direction /R2L");
}

} // namespace

// paginor-cli with a book's ComicInfo.xml, run as users run it.
class TestComicCli : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void comicMetadata_data();
    void comicMetadata();

private:
    // Held by pointer so that init() can replace it: the old folder is deleted with everything in
    // it.
    std::unique_ptr<QTemporaryDir> sandbox;
};

void TestComicCli::init()
{
    // Qt Test calls init() before each row, so no row finds the PDFs or settings of the one
    // before.
    sandbox = std::make_unique<QTemporaryDir>();
    QVERIFY(sandbox->isValid());
}

void TestComicCli::comicMetadata_data()
{
    QTest::addColumn<QStringList>("options"); // "SETTINGS" stands for a settings file
    QTest::addColumn<bool>("each"); // one book per archive into a folder, or all into book.pdf
    QTest::addColumn<int>("exitCode");
    // Each PDF written, in name order: "file|title|author|rtl" (rtl: the viewer direction).
    QTest::addColumn<QStringList>("books");

    // Without the metadata the title is the base name of the output, "book", and not that of the
    // input a.cbz.
    QTest::newRow("off") << QStringList() << false << 0 << QStringList { "book.pdf|book||ltr" };
    // The title is put together from three fields: series "Kaze", number "3" and title "Night
    // Train" give "Kaze 3 – Night Train". The Manga field gives the direction.
    QTest::newRow("on") << QStringList { "--comic-metadata" } << false << 0
                        << QStringList { "book.pdf|Kaze 3 – Night Train|Aoi Mori|rtl" };
    QTest::newRow("on, given title, author and direction") << QStringList {
        "--comic-metadata", "--title", "Mine", "--author", "Me", "--no-right-to-left"
    } << false << 0 << QStringList { "book.pdf|Mine|Me|ltr" };
    QTest::newRow("on, --no-author wins") << QStringList { "--comic-metadata",
        "--no-author" } << false << 0 << QStringList { "book.pdf|Kaze 3 – Night Train||rtl" };
    // Giving a split direction counts as choosing the reading direction, so the right-to-left of
    // the metadata is not applied, while the title and author still are.
    QTest::newRow("on, a split given is a direction given")
        << QStringList { "--comic-metadata", "--split-spreads", "ltr" } << false << 0
        << QStringList { "book.pdf|Kaze 3 – Night Train|Aoi Mori|ltr" };
    QTest::newRow("from the settings") << QStringList { "SETTINGS" } << false << 0
                                       << QStringList { "book.pdf|Kaze 3 – Night Train|Aoi "
                                                        "Mori|rtl" };
    QTest::newRow("settings, turned off for the run") << QStringList { "SETTINGS",
        "--no-comic-metadata" } << false << 0 << QStringList { "book.pdf|book||ltr" };
    // The four archives differ: b has no ComicInfo.xml and keeps its file name as title, c has
    // neither author nor direction, and d has a bar in its series. That bar belongs to the title,
    // so "AC/DC: Live|" and an empty author make three bars in a row.
    QTest::newRow("each") << QStringList { "--comic-metadata" } << true << 0
                          << QStringList { "a.pdf|Kaze 3 – Night Train|Aoi Mori|rtl",
                                 "b.pdf|b||ltr", "c.pdf|Kaze 3 – Night Train||ltr",
                                 "d.pdf|AC/DC: Live|||ltr" };
    // Names that come twice get a number, and what no file system takes becomes a space.
    QTest::newRow("each, named from the metadata")
        << QStringList { "--comic-metadata", "--name-from-metadata" } << true << 0
        << QStringList { "AC DC Live.pdf|AC/DC: Live|||ltr", "b.pdf|b||ltr",
               "Kaze 3 – Night Train (2).pdf|Kaze 3 – Night Train||ltr",
               "Kaze 3 – Night Train.pdf|Kaze 3 – Night Train|Aoi Mori|rtl" };
    // A combination that makes no sense ends with exit code 2 and leaves no PDF behind, which the
    // empty list checks.
    QTest::newRow("named from the metadata needs it on")
        << QStringList { "--name-from-metadata" } << true << 2 << QStringList();
    QTest::newRow("named from the metadata needs --each") << QStringList { "--comic-metadata",
        "--name-from-metadata" } << false << 2 << QStringList();
}

void TestComicCli::comicMetadata()
{
    QFETCH(QStringList, options);
    QFETCH(bool, each);
    QFETCH(int, exitCode);
    QFETCH(QStringList, books);

    // The direction is read with qpdf. Without it each book would look left to right, so the test
    // is skipped and does not fail for the wrong reason.
    if (QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty())
        QSKIP("qpdf is not installed");
    const QDir in(sandbox->filePath(QStringLiteral("in")));
    QVERIFY(in.mkpath(QStringLiteral(".")));
    const QByteArray kaze = comicInfo("<Series>Kaze</Series><Number>3</Number><Title>Night "
                                      "Train</Title><Writer>Aoi Mori</Writer>"
                                      "<Manga>YesAndRightToLeft</Manga>");
    const QList<std::pair<QString, QByteArray>> archives = { { "a.cbz", kaze }, { "b.cbz", {} },
        { "c.cbz",
            comicInfo("<Series>Kaze</Series><Number>3</Number><Title>Night "
                      "Train</Title>") },
        { "d.cbz", comicInfo("<Series>AC/DC: Live|</Series>") } };
    QStringList inputs;
    // Every archive holds one gray picture. The metadata is added just where there is some, so
    // b.cbz really lacks the file.
    for (const auto &[name, xml] : archives) {
        QList<ArchiveFixtures::Entry> entries { ArchiveFixtures::grayPicture("1.png", 90) };
        if (!xml.isEmpty())
            entries.append({ "ComicInfo.xml", xml });
        QVERIFY(
            ArchiveFixtures::writeArchive(in.filePath(name), ArchiveFixtures::Kind::Zip, entries));
        inputs << in.filePath(name);
    }
    // One book: the first archive alone.
    if (!each)
        inputs = inputs.first(1);

    QStringList arguments { "-q", "--width", "60", "--height", "80", "--dpi", "72" };
    for (const QString &option : options) {
        if (option == QLatin1String("SETTINGS"))
            arguments << "--config"
                      << TestUtils::writeFile(sandbox->path(), QStringLiteral("config.ini"),
                             "[General]\nComicMetadata=true\n");
        else
            arguments << option;
    }
    // Rows without a settings file of their own must not pick up the one of the user who runs the
    // tests.
    if (!options.contains(QStringLiteral("SETTINGS")))
        arguments << "--no-config";
    const QDir out(sandbox->filePath(QStringLiteral("out")));
    QVERIFY(out.mkpath(QStringLiteral(".")));
    // With --each the output is a folder and the program names the files in it; otherwise it is
    // the file itself.
    arguments << (each ? QStringList { "--each", "-o", out.path() }
                       : QStringList { "-o", out.filePath(QStringLiteral("book.pdf")) })
              << inputs;
    const TestUtils::ProgramRun run
        = TestUtils::runProgram(QStringLiteral(PAGINOR_CLI_PATH), arguments);
    // The exit code is checked before the files, with the program's own error output as the
    // message, since a missing PDF alone would not tell why.
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.standardError));

    QStringList written;
    for (const QString &file :
        out.entryList({ QStringLiteral("*.pdf") }, QDir::Files, QDir::Name)) {
        const QString pdf = out.filePath(file);
        std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(pdf);
        QVERIFY(document);
        written << QStringList { file, document->info(QStringLiteral("Title")),
            document->info(QStringLiteral("Author")),
            readsRightToLeft(pdf) ? QStringLiteral("rtl") : QStringLiteral("ltr") }
                       .join(QLatin1Char('|'));
    }
    // Both lists are sorted by the same rule before comparing. A plain sort puts capitals first,
    // so "Kaze 3" comes before "b.pdf", unlike the order in which the rows and the folder listing
    // may have them.
    written.sort();
    books.sort();
    QCOMPARE(written, books);
}

PAGINOR_TEST_MAIN(TestComicCli)
#include "tst_comiccli.moc"
