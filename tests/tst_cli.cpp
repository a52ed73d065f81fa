// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include "mainwindow/mainwindow.h"

#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <poppler-qt6.h>

namespace {

using Run = TestUtils::ProgramRun;
using TestUtils::pageCentreGrays;

Run runCli(const QStringList &arguments, const QString &workingDirectory = QString())
{
    return TestUtils::runProgram(QStringLiteral(PAGINOR_CLI_PATH), arguments, workingDirectory);
}

} // namespace

class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void pagesInNameOrder();
    void keepOrder();
    void tiffAndWebpInFolders();
    void pageOrder_data();
    void pageOrder();
    void pageSize_data();
    void pageSize();
    void landscapeTurning_data();
    void landscapeTurning();
    void splitSpreads_data();
    void splitSpreads();
    void longStrips_data();
    void longStrips();
    void samePagesAsTheWindow();
    void exitStatus_data();
    void exitStatus();
    void listPresetsHelpAndVersion();
    void encoding_data();
    void encoding();
    void noArgumentsShowsUsage();
    void summaryUnlessQuiet_data();
    void summaryUnlessQuiet();
    void windowSettingsAndNoConfig();
    void messagesSpeakOfOptions_data();
    void messagesSpeakOfOptions();

private:
    QTemporaryDir sandbox;
    QString pictures;
    QString config;
};

void TestCli::init()
{
    QVERIFY(sandbox.isValid());
    pictures = sandbox.filePath(QStringLiteral("pictures"));
    QDir(pictures).removeRecursively();
    QDir().mkpath(pictures + QStringLiteral("/more"));
    // Each picture has its own gray level, so a page tells which picture it shows.
    TestUtils::writeImage(pictures, QStringLiteral("b.png"), QSize(60, 80), QColor(40, 40, 40));
    TestUtils::writeImage(pictures, QStringLiteral("C.png"), QSize(60, 80), QColor(80, 80, 80));
    TestUtils::writeImage(pictures + QStringLiteral("/more"), QStringLiteral("a.jpg"),
        QSize(60, 80), QColor(120, 120, 120));
    TestUtils::writeImage(pictures, QStringLiteral("notes.txt"), QSize(60, 80), Qt::black, "PNG");
    // A settings file of its own, so that the user's settings play no part.
    config = TestUtils::writeFile(sandbox.path(), QStringLiteral("config.ini"),
        "[General]\nDisplayDpi=100\nDisplayWidth=300\n"
        "DisplayHeight=400\nAutoSelect=NONE\n");
}

void TestCli::pagesInNameOrder()
{
    const QString pdf = sandbox.filePath(QStringLiteral("out.pdf"));
    const Run run = runCli({ "--config", config, "-o", pdf, pictures });
    QCOMPARE(run.exitCode, 0);
    // No progress off a terminal: only the summary.
    QVERIFY2(QRegularExpression(QStringLiteral("^Wrote 3 pages to %1 \\([0-9.]+ KB\\) in "
                                               "[0-9]+\\.[0-9] s\n$")
                                    .arg(QRegularExpression::escape(pdf)))
                 .match(run.standardError)
                 .hasMatch(),
        qPrintable(run.standardError));
    const QList<int> grays = pageCentreGrays(pdf, 100);
    QCOMPARE(grays.size(), 3);
    QVERIFY2(qAbs(grays[0] - 120) <= 3 && qAbs(grays[1] - 40) <= 3 && qAbs(grays[2] - 80) <= 3,
        qPrintable(QStringLiteral("%1 %2 %3").arg(grays[0]).arg(grays[1]).arg(grays[2])));
}

void TestCli::keepOrder()
{
    const QString pdf = sandbox.filePath(QStringLiteral("out.pdf"));
    const Run run = runCli(
        { "--config", config, "--keep-order", "-o", pdf, pictures + QStringLiteral("/C.png"),
            pictures + QStringLiteral("/more"), pictures + QStringLiteral("/b.png") });
    QCOMPARE(run.exitCode, 0);
    const QList<int> grays = pageCentreGrays(pdf, 100);
    QCOMPARE(grays.size(), 3);
    QVERIFY(qAbs(grays[0] - 80) <= 3 && qAbs(grays[1] - 120) <= 3 && qAbs(grays[2] - 40) <= 3);
}

void TestCli::tiffAndWebpInFolders()
{
    const QString scans = sandbox.filePath(QStringLiteral("scans"));
    QDir(scans).removeRecursively();
    QDir().mkpath(scans);
    TestUtils::writeImage(scans, QStringLiteral("1.tif"), QSize(60, 80), QColor(160, 160, 160));
    TestUtils::writeImage(scans, QStringLiteral("2.webp"), QSize(60, 80), QColor(200, 200, 200));

    const QString pdf = sandbox.filePath(QStringLiteral("out.pdf"));
    const Run run = runCli({ "--config", config, "-o", pdf, scans });
    QCOMPARE(run.exitCode, 0);
    const QList<int> grays = pageCentreGrays(pdf, 100);
    QCOMPARE(grays.size(), 2);
    QVERIFY2(qAbs(grays[0] - 160) <= 3 && qAbs(grays[1] - 200) <= 3,
        qPrintable(QStringLiteral("%1 %2").arg(grays[0]).arg(grays[1])));
}

void TestCli::pageOrder_data()
{
    QTest::addColumn<QByteArray>("setting"); // a config.ini line
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QList<int>>("grays"); // the pages, by their pictures' gray levels

    // series/page10.png is 40, series/page9.png 80, series/ch1/1.png 120.
    QTest::newRow("name, the default")
        << QByteArray() << QStringList() << QList<int> { 120, 40, 80 };
    QTest::newRow("--order numeric")
        << QByteArray() << QStringList { "--order", "numeric" } << QList<int> { 120, 80, 40 };
    QTest::newRow("--order folders")
        << QByteArray() << QStringList { "--order", "folders" } << QList<int> { 80, 40, 120 };
    QTest::newRow("from the settings")
        << QByteArray("PageOrder=folders") << QStringList() << QList<int> { 80, 40, 120 };
    QTest::newRow("option over the settings")
        << QByteArray("PageOrder=folders") << QStringList { "--order", "name" }
        << QList<int> { 120, 40, 80 };
}

void TestCli::pageOrder()
{
    QFETCH(QByteArray, setting);
    QFETCH(QStringList, options);
    QFETCH(QList<int>, grays);

    const QString series = sandbox.filePath(QStringLiteral("series"));
    QDir(series).removeRecursively();
    QDir().mkpath(series + QStringLiteral("/ch1"));
    TestUtils::writeImage(series, QStringLiteral("page10.png"), QSize(60, 80), QColor(40, 40, 40));
    TestUtils::writeImage(series, QStringLiteral("page9.png"), QSize(60, 80), QColor(80, 80, 80));
    TestUtils::writeImage(series + QStringLiteral("/ch1"), QStringLiteral("1.png"), QSize(60, 80),
        QColor(120, 120, 120));
    const QString settings = TestUtils::writeFile(sandbox.path(), QStringLiteral("order.ini"),
        "[General]\nDisplayDpi=100\nDisplayWidth=300\nDisplayHeight=400\n" + setting + "\n");

    const QString pdf = sandbox.filePath(QStringLiteral("out.pdf"));
    const Run run = runCli(
        QStringList { "--config", settings, "-o", pdf } + options + QStringList { series });
    QCOMPARE(run.exitCode, 0);
    QList<int> pages = pageCentreGrays(pdf, 100);
    for (int &gray : pages)
        gray = (gray + 20) / 40 * 40; // the picture's own level, whatever the PDF's rounding
    QCOMPARE(pages, grays);
}

void TestCli::pageSize_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QSizeF>("inches");

    QTest::newRow("preset") << QStringList({ "--preset", "Kobo Sage 8\"" })
                            << QSizeF(1440 / 300.0, 1920 / 300.0);
    QTest::newRow("explicit") << QStringList({ "--dpi", "200", "--width", "1000", "--height",
        "1600" }) << QSizeF(5.0, 8.0);
    QTest::newRow("settings file") << QStringList() << QSizeF(3.0, 4.0);
    QTest::newRow("override one value") << QStringList({ "--width", "250" }) << QSizeF(2.5, 4.0);
}

void TestCli::pageSize()
{
    QFETCH(QStringList, options);
    QFETCH(QSizeF, inches);

    const QString pdf = sandbox.filePath(QStringLiteral("size.pdf"));
    const Run run = runCli(QStringList({ "--config", config, "-o", pdf }) + options
        + QStringList(pictures + QStringLiteral("/b.png")));
    QCOMPARE(run.exitCode, 0);
    std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(pdf);
    QVERIFY(document);
    const QSizeF points = document->page(0)->pageSizeF();
    // Qt keeps custom page sizes in whole points.
    QVERIFY2(qAbs(points.width() - inches.width() * 72) <= 0.5
            && qAbs(points.height() - inches.height() * 72) <= 0.5,
        qPrintable(QStringLiteral("%1 x %2 pt").arg(points.width()).arg(points.height())));
}

void TestCli::landscapeTurning_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<bool>("topIsDark");
    QTest::addColumn<bool>("bottomIsDark");

    // The picture's left half is dark. Turned left (counter-clockwise) the left side goes to the
    // bottom; turned right it goes to the top; not turned, the picture is a band in the middle.
    QTest::newRow("none") << "none" << false << false;
    QTest::newRow("left") << "left" << false << true;
    QTest::newRow("right") << "right" << true << false;
}

void TestCli::landscapeTurning()
{
    QFETCH(QString, rule);
    QFETCH(bool, topIsDark);
    QFETCH(bool, bottomIsDark);

    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    const QString path = sandbox.filePath(QStringLiteral("landscape.png"));
    QVERIFY(image.save(path));

    const QString pdf = sandbox.filePath(QStringLiteral("turned.pdf"));
    const Run run = runCli({ "--config", config, "--dpi", "100", "--width", "100", "--height",
        "200", "--rotate-landscape", rule, "-o", pdf, path });
    QCOMPARE(run.exitCode, 0);
    std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(pdf);
    QVERIFY(document);
    const QImage page = TestUtils::renderPage(*document, 0, 100);
    QCOMPARE(page.size(), QSize(100, 200));
    QCOMPARE(qGray(page.pixel(25, 20)) < 60, topIsDark);
    QCOMPARE(qGray(page.pixel(25, 180)) < 60, bottomIsDark);
}

void TestCli::splitSpreads_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QList<int>>("grays"); // each page's centre

    QTest::newRow("ltr") << QStringList({ "--split-spreads", "ltr" }) << QList<int>({ 40, 200 });
    QTest::newRow("rtl") << QStringList({ "--split-spreads", "rtl" }) << QList<int>({ 200, 40 });
    QTest::newRow("ltr, read right to left")
        << QStringList({ "--split-spreads", "ltr", "--right-to-left" }) << QList<int>({ 40, 200 });
}

// The flags reach the pages: a spread, dark on the left and light on the right, in two pages.
void TestCli::splitSpreads()
{
    QFETCH(QStringList, options);
    QFETCH(QList<int>, grays);

    QImage spread(600, 400, QImage::Format_RGB32);
    spread.fill(QColor(200, 200, 200));
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 300; ++x)
            spread.setPixel(x, y, qRgb(40, 40, 40));
    }
    const QString path = sandbox.filePath(QStringLiteral("spread.png"));
    QVERIFY(spread.save(path));
    const QString pdf = sandbox.filePath(QStringLiteral("spread.pdf"));
    const Run run
        = runCli(QStringList({ "--config", config, "-o", pdf }) + options + QStringList(path));
    QCOMPARE(run.exitCode, 0);
    const QList<int> centres = pageCentreGrays(pdf, 100);
    QCOMPARE(centres.size(), grays.size());
    for (qsizetype page = 0; page < grays.size(); ++page)
        QVERIFY2(qAbs(centres.at(page) - grays.at(page)) <= 3,
            qPrintable(QString::number(centres.at(page))));
}

void TestCli::longStrips_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("pages");

    // A strip of 300 x 1600 without gutters on a 300 x 400 display: four pages when cut.
    QTest::newRow("off") << QByteArray() << QStringList() << 1;
    QTest::newRow("--long-strips") << QByteArray() << QStringList({ "--long-strips" }) << 4;
    QTest::newRow("the settings") << QByteArray("LongStrips=true\n") << QStringList() << 4;
    QTest::newRow("--no-long-strips over the settings")
        << QByteArray("LongStrips=true\n") << QStringList({ "--no-long-strips" }) << 1;
}

// The flag and the setting reach the pages, and the summary counts the pages the PDF holds.
void TestCli::longStrips()
{
    QFETCH(QByteArray, setting);
    QFETCH(QStringList, options);
    QFETCH(int, pages);

    QImage strip(300, 1600, QImage::Format_Grayscale8);
    for (int y = 0; y < strip.height(); ++y) {
        uchar *line = strip.scanLine(y);
        for (int x = 0; x < strip.width(); ++x)
            line[x] = (x / 10) % 2 ? 230 : 30;
    }
    const QString path = sandbox.filePath(QStringLiteral("strip.png"));
    QVERIFY(strip.save(path));
    const QString ini = TestUtils::writeFile(sandbox.path(), QStringLiteral("strips.ini"),
        "[General]\nDisplayDpi=100\nDisplayWidth=300\nDisplayHeight=400\n" + setting);
    const QString pdf = sandbox.filePath(QStringLiteral("strip.pdf"));
    const Run run
        = runCli(QStringList({ "--config", ini, "-o", pdf }) + options + QStringList(path));
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.standardError.startsWith(QStringLiteral("Wrote %1 page").arg(pages)),
        qPrintable(run.standardError));
    QCOMPARE(pageCentreGrays(pdf, 100).size(), pages);
}

void TestCli::samePagesAsTheWindow()
{
    const QStringList list = { pictures + QStringLiteral("/b.png"),
        pictures + QStringLiteral("/C.png"), pictures + QStringLiteral("/more/a.jpg") };
    const QString fromCli = sandbox.filePath(QStringLiteral("cli.pdf"));
    QCOMPARE(runCli({ "--config", config, "-o", fromCli, pictures }).exitCode, 0);

    const QString fromWindow = sandbox.filePath(QStringLiteral("window.pdf"));
    {
        const QString windowConfig = sandbox.filePath(QStringLiteral("window.ini"));
        QFile::remove(windowConfig);
        QVERIFY(QFile::copy(config, windowConfig));
        MainWindow window(windowConfig);
        window.insertImages(list);
        TestUtils::onNextModal("QFileDialog",
            [&fromWindow](QWidget *dialog) { TestUtils::acceptSaveDialog(dialog, fromWindow); });
        window.generate();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(fromWindow), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(window.findChild<QAction *>("actionStart")->isEnabled(), 60000);
    }

    std::unique_ptr<Poppler::Document> cli = TestUtils::openPdf(fromCli);
    std::unique_ptr<Poppler::Document> gui = TestUtils::openPdf(fromWindow);
    QVERIFY(cli && gui);
    QCOMPARE(cli->numPages(), 3);
    QCOMPARE(gui->numPages(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(cli->page(i)->pageSizeF(), gui->page(i)->pageSizeF());
        QCOMPARE(TestUtils::renderPage(*cli, i, 100), TestUtils::renderPage(*gui, i, 100));
    }
}

void TestCli::exitStatus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    QTest::newRow("missing output folder")
        << QStringList({ "-o", "@sandbox@/no/such/folder/out.pdf", "@pictures@/b.png" }) << 1
        << "no/such/folder/out.pdf";
    QTest::newRow("unreadable picture")
        << QStringList({ "-o", "@sandbox@/out.pdf", "@pictures@/b.png", "@sandbox@/config.ini" })
        << 3 << "config.ini";
    QTest::newRow("unknown preset")
        << QStringList({ "--preset", "Nook", "-o", "@sandbox@/out.pdf", "@pictures@/b.png" }) << 2
        << "Unknown preset \"Nook\"";
    QTest::newRow("zero DPI") << QStringList(
        { "--dpi", "0", "-o", "@sandbox@/out.pdf", "@pictures@/b.png" })
                              << 2 << "DPI";
    QTest::newRow("no inputs") << QStringList({ "-o", "@sandbox@/out.pdf" }) << 2
                               << "No input pictures";
    QTest::newRow("missing input")
        << QStringList({ "-o", "@sandbox@/out.pdf", "@sandbox@/gone.png" }) << 2
        << "gone.png\" does not exist";
    QTest::newRow("unknown order")
        << QStringList({ "--order", "date", "-o", "@sandbox@/out.pdf", "@pictures@/b.png" }) << 2
        << "--order takes name, numeric or folders, not \"date\"";
    QTest::newRow("not a number") << QStringList({ "--width", "wide", "-o", "@sandbox@/out.pdf",
        "@pictures@/b.png" }) << 2 << "--width";
    QTest::newRow("unknown encoding")
        << QStringList({ "--encoding", "png", "-o", "@sandbox@/out.pdf", "@pictures@/b.png" }) << 2
        << "--encoding";
    for (const char *jobs : { "0", "-1", "257", "100000" })
        QTest::addRow("%s jobs", jobs)
            << QStringList({ "--jobs", jobs, "-o", "@sandbox@/out.pdf", "@pictures@/b.png" }) << 2
            << QStringLiteral("--jobs needs a number of threads from 1 to 256, not %1.")
                   .arg(QLatin1String(jobs));
    QTest::newRow("256 jobs") << QStringList(
        { "--jobs", "256", "-o", "@sandbox@/out.pdf", "@pictures@/b.png" })
                              << 0 << QString();
    QTest::newRow("quality out of range")
        << QStringList({ "--jpeg-quality", "101", "-o", "@sandbox@/out.pdf", "@pictures@/b.png" })
        << 2 << "--jpeg-quality";
}

void TestCli::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);

    for (QString &argument : arguments)
        argument.replace(QStringLiteral("@sandbox@"), sandbox.path())
            .replace(QStringLiteral("@pictures@"), pictures);
    const QString output = sandbox.filePath(QStringLiteral("out.pdf"));
    QFile::remove(output);
    const Run run = runCli(QStringList({ "--config", config }) + arguments);
    QCOMPARE(run.exitCode, status);
    QVERIFY2(run.standardError.contains(message), qPrintable(run.standardError));
    QCOMPARE(QFileInfo::exists(output), status == 0 || status == 3);
}

void TestCli::listPresetsHelpAndVersion()
{
    const Run presets = runCli({ "--list-presets" });
    QCOMPARE(presets.exitCode, 0);
    QVERIFY(presets.standardOutput.contains(
        QStringLiteral("iRex iLiad 8\"\t768 x 935 px, 157.52 dpi")));
    QVERIFY(presets.standardOutput.contains(
        QStringLiteral("Kobo Elipsa 10.3\"\t1404 x 1872 px, 227 dpi\n")));
    QVERIFY(presets.standardOutput.contains(
        QStringLiteral("Amazon Kindle Paperwhite 7\"\t1272 x 1696 px, 300 dpi\n")));
    QVERIFY(presets.standardOutput.contains(
        QStringLiteral("reMarkable Paper Pro Move 7.3\"\t954 x 1696 px, 264 dpi, colour\n")));

    const Run help = runCli({ "--help" });
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.standardOutput.contains(QStringLiteral("Exit status:")));
    QVERIFY(help.standardOutput.contains(QStringLiteral("--rotate-landscape")));

    const Run version = runCli({ "--version" });
    QCOMPARE(version.exitCode, 0);
    QCOMPARE(version.standardOutput.trimmed(), QStringLiteral("paginor-cli 1.0"));
}

void TestCli::encoding_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("stored"); // pdfimages -list: encoding and bits per component
    QTest::addColumn<QString>("said"); // on standard error

    QTest::newRow("default") << QByteArray() << QStringList() << "image 8" << QString();
    QTest::newRow("lossless") << QByteArray() << QStringList({ "--encoding", "lossless" })
                              << "image 8" << QString();
    QTest::newRow("gray16") << QByteArray() << QStringList({ "--encoding", "gray16" }) << "image 4"
                            << QString();
    QTest::newRow("gray16 dithered")
        << QByteArray() << QStringList({ "--encoding", "gray16", "--dither" }) << "image 4"
        << QString();
    QTest::newRow("jpeg") << QByteArray() << QStringList({ "--encoding", "jpeg" }) << "jpeg 8"
                          << QString();
    QTest::newRow("JPEG in capitals")
        << QByteArray() << QStringList({ "--encoding", "JPEG" }) << "jpeg 8" << QString();
    QTest::newRow("jpeg from the settings")
        << QByteArray("PageEncoding=jpeg\n") << QStringList() << "jpeg 8" << QString();
    QTest::newRow("option over the settings")
        << QByteArray("PageEncoding=jpeg\n") << QStringList({ "--encoding", "gray16" }) << "image 4"
        << QString();
    // Dithering does nothing to the other encodings: said once, and the run goes on.
    const QString ignored = QStringLiteral("paginor-cli: --dither is ignored: pages are stored as "
                                           "%1, and only gray16 pages are dithered.\n");
    QTest::newRow("lossless dithered")
        << QByteArray() << QStringList({ "--encoding", "lossless", "--dither" }) << "image 8"
        << ignored.arg("lossless");
    QTest::newRow("jpeg from the settings, dithered")
        << QByteArray("PageEncoding=jpeg\n") << QStringList({ "--dither" }) << "jpeg 8"
        << ignored.arg("jpeg");
    QTest::newRow("dithering in the settings is no option given")
        << QByteArray("PageEncoding=jpeg\nDither=true\n") << QStringList() << "jpeg 8" << QString();
}

void TestCli::encoding()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, arguments);
    QFETCH(QString, stored);
    QFETCH(QString, said);

    if (!TestUtils::hasPdfImages())
        QSKIP("pdfimages (poppler-utils) is not installed");
    const QString ini = TestUtils::writeFile(sandbox.path(), QStringLiteral("encoding.ini"),
        "[General]\nDisplayDpi=100\nDisplayWidth=300\nDisplayHeight=400\n" + settings);
    const QString pdf = sandbox.filePath(QStringLiteral("encoded.pdf"));
    // Quiet: no summary, so that standard error holds what is said before the run alone.
    const Run run = runCli(QStringList({ "-q", "--config", ini, "-o", pdf }) + arguments
        + QStringList(pictures + QStringLiteral("/b.png")));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.standardError, said);
    // The picture's gray is 40; the nearest of 16 grays is 34, dithered pixels are 34 or 51.
    const int gray = pageCentreGrays(pdf, 100).value(0, -1);
    QVERIFY2(qAbs(gray - 40) <= 11, qPrintable(QString::number(gray)));

    QCOMPARE(TestUtils::firstImageStorage(pdf), stored);
}

void TestCli::noArgumentsShowsUsage()
{
    const Run run = runCli({});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.standardError.startsWith(
                 QStringLiteral("Usage: paginor-cli [options] -o OUTPUT.pdf INPUT...\n")),
        qPrintable(run.standardError));
    QVERIFY(run.standardError.contains(QStringLiteral("--help")));
    QVERIFY(run.standardOutput.isEmpty());
}

void TestCli::summaryUnlessQuiet_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("summary"); // a pattern; empty: nothing on standard error

    QTest::newRow("one book") << QStringList { "-o", "@out@/book.pdf", "@pictures@" }
                              << "Wrote 3 pages to @out@/book.pdf \\([0-9.]+ KB\\) in [0-9.]+ s";
    QTest::newRow("quiet") << QStringList { "-q", "-o", "@out@/book.pdf", "@pictures@" }
                           << QString();
    QTest::newRow("quiet undone") << QStringList { "-q", "--no-quiet", "-o", "@out@/book.pdf",
        "@pictures@" } << "Wrote 3 pages to @out@/book.pdf \\([0-9.]+ KB\\) in [0-9.]+ s";
    QTest::newRow("in parts") << QStringList {
        "--max-size", "1", "-o", "@out@/book.pdf", "@pictures@"
    } << "Wrote 3 pages to @out@/book.pdf in 3 parts \\([0-9.]+ KB\\) in [0-9.]+ s";
    QTest::newRow("a series") << QStringList { "--each", "-o", "@out@", "@pictures@" }
                              << "Wrote 3 pages in 2 books to @out@ \\([0-9.]+ KB\\) in [0-9.]+ s";
}

// After a run the tool says what it wrote, on standard error, unless asked to be quiet.
void TestCli::summaryUnlessQuiet()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, summary);

    QTemporaryDir out;
    arguments.replaceInStrings(QStringLiteral("@out@"), out.path())
        .replaceInStrings(QStringLiteral("@pictures@"), pictures);
    const Run run = runCli(QStringList { "--config", config } + arguments);
    QCOMPARE(run.exitCode, 0);
    // The oversized pages of parts are named before; the summary is the last line.
    const QString last = run.standardError.section(QLatin1Char('\n'), -2, -2);
    if (summary.isEmpty())
        QVERIFY2(run.standardError.isEmpty(), qPrintable(run.standardError));
    else
        QVERIFY2(QRegularExpression(QLatin1Char('^')
                     + QString(summary).replace(
                         QStringLiteral("@out@"), QRegularExpression::escape(out.path()))
                     + QLatin1Char('$'))
                     .match(last)
                     .hasMatch(),
            qPrintable(run.standardError));
}

// Without --config the tool reads the window's settings file beside it: --help names it, -v
// says what it gave, --no-config leaves it alone.
void TestCli::windowSettingsAndNoConfig()
{
    QTemporaryDir appDir;
    const QString tool = appDir.filePath(QStringLiteral("paginor-cli"));
    QVERIFY(QFile::copy(QStringLiteral(PAGINOR_CLI_PATH), tool));
    const QString settings = TestUtils::writeFile(appDir.path(), QStringLiteral("config.ini"),
        "[General]\nDisplayDpi=100\nDisplayWidth=300\nDisplayHeight=400\nTrimMargins=true\n");
    const auto run
        = [&tool](const QStringList &arguments) { return TestUtils::runProgram(tool, arguments); };

    const Run help = run({ "--help" });
    QCOMPARE(help.exitCode, 0);
    QVERIFY2(
        help.standardOutput.contains(QStringLiteral("Settings file read: \"%1\".").arg(settings)),
        qPrintable(help.standardOutput));

    const QString pdf = appDir.filePath(QStringLiteral("book.pdf"));
    const QString picture = pictures + QStringLiteral("/b.png");
    const Run verbose = run({ "-v", "-o", pdf, picture });
    QCOMPARE(verbose.exitCode, 0);
    const QStringList lines = verbose.standardError.split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(QStringLiteral("paginor-cli: settings file: \"%1\"").arg(settings)),
        qPrintable(verbose.standardError));
    QVERIFY2(lines.contains(QStringLiteral("paginor-cli: --width 300 (DisplayWidth in the "
                                           "settings file)")),
        qPrintable(verbose.standardError));
    QVERIFY2(lines.contains(QStringLiteral("paginor-cli: --trim-margins (TrimMargins in the "
                                           "settings file)")),
        qPrintable(verbose.standardError));
    std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(pdf);
    QVERIFY(document);
    QCOMPARE(document->page(0)->pageSizeF(), QSizeF(216, 288)); // 3 x 4 inches

    const Run ignored = run({ "--no-config", "-o", pdf, picture });
    QCOMPARE(ignored.exitCode, 0);
    document = TestUtils::openPdf(pdf);
    QVERIFY(document);
    QCOMPARE(document->page(0)->pageSizeF().toSize(), QSize(351, 427)); // the default display
    const Run helpIgnoring = run({ "--no-config", "--help" });
    QVERIFY(helpIgnoring.standardOutput.contains(
        QStringLiteral("Settings file read: none (--no-config).")));
}

void TestCli::messagesSpeakOfOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("--width 0") << QStringList { "--width", "0" }
                               << "paginor-cli: The display width is 0 pixels, but it must be "
                                  "greater than 0. Give another with --width.\n";
    QTest::newRow("unknown option")
        << QStringList { "--trim-margin" }
        << "paginor-cli: Unknown option 'trim-margin'. paginor-cli --help lists the options.\n";
    QTest::newRow("ambiguous preset")
        << QStringList { "--preset", "kobo libra" }
        << "paginor-cli: The preset \"kobo libra\" could be any of \"Kobo Libra 7\"\", "
           "\"Kobo Libra Colour 7\"\"; give more of the name.\n";
}

// What goes wrong is said in the terms of the command line, never of the window's dialogs.
void TestCli::messagesSpeakOfOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    const Run run = runCli(QStringList { "--config", config } + arguments
        + QStringList { "-o", sandbox.filePath(QStringLiteral("out.pdf")), pictures });
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.standardError, message);
}

PAGINOR_TEST_MAIN(TestCli)
#include "tst_cli.moc"
