// SPDX-License-Identifier: GPL-3.0-or-later
// paginor-cli on the hostile corpus: broken and oversized pictures, awkward names, huge and
// looping folder trees, targets that cannot be written and absurd settings files.
#include "hostilecorpus.h"
#include "testutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <poppler-qt6.h>

#include <sys/stat.h>

using namespace HostileCorpus;

namespace {

struct Run
{
    bool finished = false; // false: it hung, crashed or was killed by a signal
    int exitCode = -1;
    QString standardError;
};

// `shellPrefix`, when given, runs before the tool in a shell (to set limits on it). `program`
// is a copy of the tool to run instead of the one built. A run that takes longer than
// `patience` (ms) counts as hung and is killed.
Run runCli(const QStringList &arguments, const QString &workingDirectory = QString(),
    const QString &shellPrefix = QString(), const QString &program = QString(),
    int patience = 300000)
{
    const TestUtils::ProgramRun run
        = TestUtils::runProgram(program.isEmpty() ? QStringLiteral(PAGINOR_CLI_PATH) : program,
            arguments, workingDirectory, shellPrefix, patience);
    return { run.exitCode >= 0, run.exitCode, run.standardError };
}

// The files named on standard error as giving blank pages (with the reason why), in the order
// named.
QStringList namedUnreadable(const QString &standardError)
{
    QStringList named;
    static const QRegularExpression blank(
        QStringLiteral("^paginor-cli: could not read \"(.*)\" \\((.+)\\); its page is blank\\.$"));
    for (const QString &line : standardError.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = blank.match(line);
        if (match.hasMatch())
            named << match.captured(1);
    }
    return named;
}

} // namespace

class TestHostileCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyPictureGetsItsPageInOrder();
    void pagesShowNoOtherPicturesPixels_data();
    void pagesShowNoOtherPicturesPixels();
    void pictureBeyondTheMemoryLeft();
    void damagedTiffGivesOneLine_data();
    void damagedTiffGivesOneLine();
    void inputsThatAreNoRegularFiles_data();
    void inputsThatAreNoRegularFiles();
    void folderTrees_data();
    void folderTrees();
    void unreadableFolderAndFile();
    void unwritableTargets_data();
    void unwritableTargets();
    void absurdSettings_data();
    void absurdSettings();
    void refusedSettingsFiles_data();
    void refusedSettingsFiles();
    void settingsFileBesideTheToolIsNoFile();

private:
    QTemporaryDir sandbox;
    QString pictureFolder;
    QString config;
    QString plainPicture;
    QList<Picture> corpus;
    const QSize display { 300, 400 };
};

void TestHostileCli::initTestCase()
{
    QVERIFY(sandbox.isValid());
    pictureFolder = sandbox.filePath(QStringLiteral("pictures"));
    QVERIFY(QDir().mkpath(pictureFolder));
    corpus = writePictures(pictureFolder) + writeBombs(pictureFolder);
    corpus.insert(corpus.size() / 2, writeHugePhoto(pictureFolder));
    plainPicture = TestUtils::writeImage(
        sandbox.path(), QStringLiteral("plain.png"), QSize(30, 40), Qt::black);
    // At 72 dpi one display pixel is one point, and a page rendered at 72 dpi shows it 1:1.
    config = TestUtils::writeFile(sandbox.path(), QStringLiteral("config.ini"),
        "[General]\nDisplayDpi=72\nDisplayWidth=300\n"
        "DisplayHeight=400\nAutoSelect=NONE\n");
}

void TestHostileCli::everyPictureGetsItsPageInOrder()
{
    // Names as a user types them in the pictures' folder; "--" lets "-o.png" and "--help.jpg"
    // through as names.
    QStringList names;
    QStringList unreadable;
    for (const Picture &picture : std::as_const(corpus)) {
        names << QFileInfo(picture.path).fileName();
        if (!picture.decodable())
            unreadable << picture.path;
    }
    QVERIFY(unreadable.size() >= 12);
    const QString pdf = sandbox.filePath(QStringLiteral("corpus.pdf"));
    const Run run
        = runCli(QStringList({ "--config", config, "--keep-order", "-o", pdf, "--" }) + names,
            pictureFolder);

    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 3);
    const QStringList named = namedUnreadable(run.standardError);
    for (const QString &path : named)
        QVERIFY2(unreadable.contains(path), qPrintable(path + " is named but was readable"));
    QCOMPARE(named, unreadable);
    const QString problem = documentProblem(pdf, corpus, display);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestHostileCli::pagesShowNoOtherPicturesPixels_data()
{
    QTest::addColumn<QByteArray>("bmp");
    QTest::addColumn<bool>("damaged");

    for (const HostileCorpus::CutBmp &cut : HostileCorpus::cutBmps())
        QTest::newRow(cut.name) << cut.bytes << cut.damaged;
}

void TestHostileCli::pagesShowNoOtherPicturesPixels()
{
    QFETCH(QByteArray, bmp);
    QFETCH(bool, damaged);

    // A red picture of the same size is decoded and freed first, in the same thread, so that the
    // allocator hands its memory to the next decode.
    QTemporaryDir dir;
    const QString red = TestUtils::writeImage(dir.path(), "red.png", QSize(600, 800), Qt::red);
    const QString cut = TestUtils::writeFile(dir.path(), "cut.bmp", bmp);
    const QString pdf = dir.filePath("book.pdf");
    const Run run = runCli(
        { "--config", config, "--colour", "--jobs", "1", "--keep-order", "-o", pdf, red, cut });

    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, damaged ? 3 : 0);
    QCOMPARE(namedUnreadable(run.standardError), damaged ? QStringList(cut) : QStringList());
    std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(pdf);
    QVERIFY(document);
    QCOMPARE(document->numPages(), 2);
    const QImage page
        = document->page(1)->renderToImage(72, 72).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb pixel = page.pixel(x, y);
            QVERIFY2(qRed(pixel) < qGreen(pixel) + 40,
                qPrintable(QStringLiteral("red at %1,%2").arg(x).arg(y)));
        }
    const Picture expected { cut, damaged ? QSize() : QSize(600, 800) };
    const QString problem = pageProblem(*document, 1, expected, display, 72);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestHostileCli::damagedTiffGivesOneLine_data()
{
    QTest::addColumn<QByteArray>("tiff");

    for (const auto &[name, bytes] : damagedTiffs())
        QTest::newRow(name) << bytes;
}

void TestHostileCli::damagedTiffGivesOneLine()
{
    QFETCH(QByteArray, tiff);

    QTemporaryDir dir;
    const QString damaged = TestUtils::writeFile(dir.path(), "damaged.tif", tiff);
    const Run run = runCli(
        { "-q", "--config", config, "-o", dir.filePath("book.pdf"), damaged, plainPicture });

    // The tool's own line about the file, if it cannot be read, and nothing of the library's.
    QVERIFY(run.finished);
    const QStringList lines = run.standardError.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.size() <= 1, qPrintable(run.standardError));
    QCOMPARE(
        namedUnreadable(run.standardError), lines.isEmpty() ? QStringList() : QStringList(damaged));
    QCOMPARE(run.exitCode, lines.isEmpty() ? 0 : 3);
}

void TestHostileCli::pictureBeyondTheMemoryLeft()
{
#ifdef __SANITIZE_ADDRESS__
    QSKIP("the address sanitizer reserves far more address space than the limit leaves");
#endif
    // 64 megapixels take 256 MB decoded; the tool may have 300 MB of address space in all, of
    // which its libraries take about 100.
    QTemporaryDir dir;
    const QString large
        = TestUtils::writeImage(dir.path(), "large.png", QSize(8000, 8000), Qt::darkGray);
    const QString pdf = dir.filePath("book.pdf");
    const Run run = runCli({ "--config", config, "--jobs", "1", "--keep-order", "-o", pdf,
                               plainPicture, large, plainPicture },
        QString(), QStringLiteral("ulimit -v 300000"), QString(), 60000);

    QVERIFY2(run.finished, "paginor-cli crashed or hung");
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(namedUnreadable(run.standardError), QStringList(large));
    const QList<Picture> pages
        = { { plainPicture, QSize(30, 40) }, { large, QSize() }, { plainPicture, QSize(30, 40) } };
    const QString problem = documentProblem(pdf, pages, display);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestHostileCli::inputsThatAreNoRegularFiles_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("named");

    // @dir@ holds a FIFO named page.png, one named comic.cbz and a folder with a FIFO in it.
    QTest::newRow("FIFO") << "@dir@/page.png"
                          << "@dir@/page.png";
    QTest::newRow("FIFO named as an archive") << "@dir@/comic.cbz"
                                              << "@dir@/comic.cbz";
    // The walk takes files only; the FIFO is no picture of the folder.
    QTest::newRow("FIFO in a walked folder") << "@dir@/walked" << QString();
    QTest::newRow("device without end") << "/dev/zero"
                                        << "/dev/zero";
}

void TestHostileCli::inputsThatAreNoRegularFiles()
{
    QFETCH(QString, input);
    QFETCH(QString, named);

    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("walked")));
    for (const char *fifo : { "page.png", "comic.cbz", "walked/scan.jpg" })
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(fifo)).constData(), 0600), 0);
    input.replace(QStringLiteral("@dir@"), dir.path());
    named.replace(QStringLiteral("@dir@"), dir.path());
    const QString pdf = dir.filePath("book.pdf");

    // Nobody ever writes into the FIFOs: a tool that opens one for reading waits for ever, and is
    // killed after a minute.
    const Run run = runCli(
        { "--config", config, "--keep-order", "-o", pdf, plainPicture, input, plainPicture },
        QString(), QString(), QString(), 60000);

    QVERIFY2(run.finished, "paginor-cli hung");
    QCOMPARE(run.exitCode, named.isEmpty() ? 0 : 3);
    QCOMPARE(
        namedUnreadable(run.standardError), named.isEmpty() ? QStringList() : QStringList(named));
    std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(pdf);
    QVERIFY(document);
    QCOMPARE(document->numPages(), named.isEmpty() ? 2 : 3);
    const QImage last = TestUtils::renderPage(*document, document->numPages() - 1, 72);
    QVERIFY(!TestUtils::darkArea(last).isEmpty());
}

void TestHostileCli::folderTrees_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("200 levels deep") << "deep";
    QTest::newRow("10000 files wide") << "wide";
    QTest::newRow("link loop") << "loop";
    QTest::newRow("links to a sibling") << "siblings";
}

void TestHostileCli::folderTrees()
{
    QFETCH(QString, kind);

    const QString root = sandbox.filePath(QStringLiteral("tree-") + kind);
    const QStringList pictures = writeTree(kind, root);
    const QString pdf = sandbox.filePath(QStringLiteral("tree.pdf"));
    // A small display keeps ten thousand pages quick.
    const Run run
        = runCli({ "-q", "--config", config, "--width", "20", "--height", "30", "-o", pdf, root });

    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.standardError.isEmpty(), qPrintable(run.standardError));
    std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(pdf);
    QVERIFY(document);
    // Each picture once per path to it: a loop adds nothing twice.
    QCOMPARE(document->numPages(), int(pictures.size()));
    const QImage last = TestUtils::renderPage(*document, document->numPages() - 1, 72);
    QVERIFY(!TestUtils::darkArea(last).isEmpty());
}

void TestHostileCli::unreadableFolderAndFile()
{
    if (permissionsAreIgnored())
        QSKIP("running with permission checks off (root): chmod cannot make anything unreadable");
    const QString root = sandbox.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/closed")));
    TestUtils::writeImage(root, QStringLiteral("a.png"), QSize(30, 40), Qt::black);
    const QString lockedFile
        = TestUtils::writeImage(root, QStringLiteral("b.png"), QSize(30, 40), Qt::black);
    TestUtils::writeImage(root + QStringLiteral("/closed"), QStringLiteral("c.png"), QSize(30, 40));
    QVERIFY(QFile::setPermissions(lockedFile, QFileDevice::WriteOwner));
    QVERIFY(QFile::setPermissions(root + QStringLiteral("/closed"), QFileDevice::WriteOwner));

    const QString pdf = sandbox.filePath(QStringLiteral("locked.pdf"));
    const Run run = runCli({ "--config", config, "-o", pdf, root });
    QFile::setPermissions(root + QStringLiteral("/closed"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The closed folder is passed over, and named; the closed file keeps its place as a blank
    // page.
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.standardError.contains(
                 QStringLiteral("paginor-cli: 1 folder could not be read (no permission): \"%1\"\n")
                     .arg(QDir::toNativeSeparators(root + QStringLiteral("/closed")))),
        qPrintable(run.standardError));
    QCOMPARE(namedUnreadable(run.standardError), QStringList(lockedFile));
    std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(pdf);
    QVERIFY(document);
    QCOMPARE(document->numPages(), 2);
    QVERIFY(!TestUtils::darkArea(TestUtils::renderPage(*document, 0, 72)).isEmpty());
    QVERIFY(TestUtils::darkArea(TestUtils::renderPage(*document, 1, 72), 250).isEmpty());
}

void TestHostileCli::unwritableTargets_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("obstacle");

    // @out@ is a folder holding an older book.pdf.
    QTest::newRow("missing folder") << "@out@/missing/book.pdf" << QString();
    QTest::newRow("existing folder") << "@out@/folder.pdf" << QString();
    QTest::newRow("full device") << "/dev/full" << QString();
    QTest::newRow("disk full while writing") << "@out@/book.pdf"
                                             << "file size limit";
    QTest::newRow("read-only folder") << "@out@/book.pdf"
                                      << "read-only folder";
    QTest::newRow("read-only file") << "@out@/book.pdf"
                                    << "read-only file";
}

void TestHostileCli::unwritableTargets()
{
    QFETCH(QString, target);
    QFETCH(QString, obstacle);

    const bool byPermissions = obstacle.startsWith(QLatin1String("read-only"));
    if (byPermissions && permissionsAreIgnored())
        QSKIP("running with permission checks off (root): chmod cannot stop writing");
    QTemporaryDir out;
    QVERIFY(QDir().mkpath(out.filePath(QStringLiteral("folder.pdf"))));
    const QByteArray old("%PDF-1.4 an older document that must survive\n");
    const QString oldFile = TestUtils::writeFile(out.path(), QStringLiteral("book.pdf"), old);
    QStringList inputs;
    for (int i = 0; i < 4; ++i)
        inputs << writeNoisyPicture(out.path(), QStringLiteral("noise-%1.png").arg(i));
    const QStringList before = entriesOf(out.path());
    target.replace(QStringLiteral("@out@"), out.path());

    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    if (obstacle == QLatin1String("read-only folder"))
        QVERIFY(QFile::setPermissions(out.path(), readOnly));
    if (obstacle == QLatin1String("read-only file"))
        QVERIFY(QFile::setPermissions(oldFile, QFileDevice::ReadOwner));
    // Writes beyond 8 KB fail as on a full disk (EFBIG instead of ENOSPC); the four noisy pages
    // take far more.
    const QString limit = obstacle == QLatin1String("file size limit")
        ? QStringLiteral("ulimit -f 16; trap '' XFSZ")
        : QString();
    const Run run
        = runCli(QStringList({ "--config", config, "-o", target }) + inputs, QString(), limit);
    QFile::setPermissions(out.path(), readOnly | QFileDevice::WriteOwner);
    QFile::setPermissions(oldFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.standardError.contains(QLatin1Char('"') + target + QLatin1Char('"')),
        qPrintable(run.standardError));
    QCOMPARE(fileBytes(oldFile), old);
    // Nothing replaced and no partial file left behind.
    QCOMPARE(entriesOf(out.path()), before);
}

void TestHostileCli::absurdSettings_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("refusal");

    for (const AbsurdSettings &settings : absurdSettingsFiles())
        QTest::newRow(settings.name) << settings.contents << settings.refusal;
}

void TestHostileCli::absurdSettings()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, refusal);

    const QString absurd
        = TestUtils::writeFile(sandbox.path(), QStringLiteral("absurd.ini"), contents);
    const QString pdf = sandbox.filePath(QStringLiteral("absurd.pdf"));
    QFile::remove(pdf);
    const Run run = runCli({ "--config", absurd, "-o", pdf, plainPicture, plainPicture });

    QVERIFY(run.finished);
    if (refusal.isEmpty()) {
        QCOMPARE(run.exitCode, 0);
        std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(pdf);
        QVERIFY(document);
        QCOMPARE(document->numPages(), 2);
    } else {
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.standardError.contains(refusal), qPrintable(run.standardError));
        QVERIFY(!QFileInfo::exists(pdf));
    }
    QCOMPARE(fileBytes(absurd), contents);
}

void TestHostileCli::refusedSettingsFiles_data()
{
    QTest::addColumn<QString>("entry"); // what --config names
    QTest::addColumn<QByteArray>("contents"); // of a file, or of a pipe to whoever reads it
    QTest::addColumn<QString>("message"); // %1: the path given

    const QByteArray valid("[General]\nDisplayHeight=400\n");
    const QString notRegular = QStringLiteral("\"%1\" is not a regular file.");
    QTest::newRow("missing") << "missing" << QByteArray() << "\"%1\" does not exist.";
    QTest::newRow("folder") << "folder" << QByteArray() << notRegular;
    QTest::newRow("named pipe") << "pipe" << valid << notRegular;
    QTest::newRow("link to a named pipe") << "link to pipe" << valid << notRegular;
    QTest::newRow("link to a folder") << "link to folder" << QByteArray() << notRegular;
    QTest::newRow("dangling link") << "link to nothing" << QByteArray() << notRegular;
    QTest::newRow("unreadable") << "unreadable" << valid << "\"%1\" cannot be read";
    QTest::newRow("word for a number") << "file" << QByteArray("[General]\nDisplayHeight=tall\n")
                                       << "DisplayHeight is \"tall\": the display height";
    QTest::newRow("decimal comma") << "file" << QByteArray("[General]\nDisplayDpi=157,52\n")
                                   << "DisplayDpi is \"157,52\": the display's DPI";
    QTest::newRow("nothing for a number") << "file" << QByteArray("[General]\nJpegQuality=\n")
                                          << "JpegQuality is \"\": the JPEG quality";
    QTest::newRow("gamma that is no number")
        << "file" << QByteArray("[General]\nGamma=nan\n") << "Gamma is \"nan\": the gamma";
    QTest::newRow("infinite gamma")
        << "file" << QByteArray("[General]\nGamma=-inf\n") << "Gamma is \"-inf\": the gamma";
    QTest::newRow("larger than 64 MiB") << "huge" << valid << "\"%1\" is larger than 64 MiB.";
}

// A settings file that cannot be used stops the run before anything is written, and says why:
// never "does not exist" for something that is there, never a silent fallback to the defaults,
// never a wait on a pipe.
void TestHostileCli::refusedSettingsFiles()
{
    QFETCH(QString, entry);
    QFETCH(QByteArray, contents);
    QFETCH(QString, message);

    if (entry == QLatin1String("unreadable") && permissionsAreIgnored())
        QSKIP("running with permission checks off (root): chmod cannot stop reading");
    QTemporaryDir dir;
    const QString given = dir.filePath(QStringLiteral("settings.ini"));
    const bool unreadable = entry == QLatin1String("unreadable");
    const bool huge = entry == QLatin1String("huge");
    const TestUtils::PlacedEntry placed = TestUtils::placeEntry(
        given, unreadable || huge ? QStringLiteral("file") : entry, contents);
    if (!placed.valid)
        QSKIP("named pipes are not available here");
    if (unreadable)
        QVERIFY(QFile::setPermissions(given, QFileDevice::WriteOwner));
    // The settings, then a hole as long as the limit: no disk is spent on it.
    if (huge)
        QVERIFY(QFile::resize(given, contents.size() + 64 * 1024 * 1024));

    const QString pdf = dir.filePath(QStringLiteral("book.pdf"));
    const Run run = runCli({ "--config", given, "-o", pdf, plainPicture });

    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.standardError.contains(message.arg(given)), qPrintable(run.standardError));
    QVERIFY(!QFileInfo::exists(pdf));
    if (placed.pipe)
        QVERIFY2(!placed.pipe->wasRead(), "the pipe was opened");
}

// Without --config the tool reads the window's settings file; a pipe standing there is left
// alone with a warning, and the run goes on with the defaults.
void TestHostileCli::settingsFileBesideTheToolIsNoFile()
{
    QTemporaryDir appDir;
    const QString tool = appDir.filePath(QStringLiteral("paginor-cli"));
    QVERIFY(QFile::copy(QStringLiteral(PAGINOR_CLI_PATH), tool));
    const QString config = appDir.filePath(QStringLiteral("config.ini"));
    // Were it read, it would give a display too small for the picture to show.
    TestUtils::WatchedPipe pipe(config, "[General]\nDisplayWidth=1\nDisplayHeight=1\n");
    if (!pipe.isValid())
        QSKIP("named pipes are not available here");

    const QString pdf = appDir.filePath(QStringLiteral("book.pdf"));
    const Run run = runCli({ "-q", "-o", pdf, plainPicture }, QString(), QString(), tool);

    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.standardError,
        QStringLiteral("paginor-cli: The settings file \"%1\" is not a regular file; it is not "
                       "read.\n")
            .arg(config));
    QVERIFY2(!pipe.wasRead(), "the pipe was opened");
    QCOMPARE(TestUtils::entryKind(config), QStringLiteral("pipe"));
    std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(pdf);
    QVERIFY(document);
    QCOMPARE(document->page(0)->pageSizeF().toSize(), QSize(351, 427)); // 768 x 935 at 157.52 dpi
}

PAGINOR_TEST_MAIN(TestHostileCli)
#include "tst_hostile_cli.moc"
