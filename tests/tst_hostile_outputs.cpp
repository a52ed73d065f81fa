// SPDX-License-Identifier: GPL-3.0-or-later
// What paginor-cli must never do to the files around its output: replace one of its inputs or a
// file that is no PDF, replace anything when it found no pictures, write through a loop of
// links, or leave a part file behind when it is interrupted.
#include "archivefixtures.h"
#include "hostilecorpus.h"
#include "testutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <poppler-qt6.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace HostileCorpus;

namespace {

const QByteArray oldPdf("%PDF-1.4 an older document that must survive\n");

// Starts the tool; `shellPrefix`, when given, runs before it in a shell (to set its umask).
void startCli(QProcess &process, const QStringList &arguments, const QString &workingDirectory,
    const QString &shellPrefix = QString())
{
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments(
        QStringList({ "-c",
            (shellPrefix.isEmpty() ? QString() : shellPrefix + QStringLiteral("; "))
                + QStringLiteral("exec \"$0\" \"$@\""),
            PAGINOR_CLI_PATH })
        + arguments);
    process.setWorkingDirectory(workingDirectory);
    process.start();
}

// Exit status (-1 for a crash or a hang) and standard error of a whole run.
std::pair<int, QString> runCli(const QStringList &arguments, const QString &workingDirectory,
    const QString &shellPrefix = QString())
{
    const TestUtils::ProgramRun run = TestUtils::runProgram(
        QStringLiteral(PAGINOR_CLI_PATH), arguments, workingDirectory, shellPrefix, 300000);
    return { run.exitCode, run.standardError };
}

// The part files in `dir`, by the name the writer gives them.
QStringList partFiles(const QString &dir)
{
    return QDir(dir).entryList({ QStringLiteral(".paginor-*.part") },
        QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

int modeOf(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777)
                                                                    : -1;
}

QByteArray linkTarget(const QString &path)
{
    char target[4096];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    return length < 0 ? QByteArray() : QByteArray(target, int(length));
}

int pageCount(const QString &pdf)
{
    const std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(pdf);
    return document ? document->numPages() : 0;
}

} // namespace

class TestHostileOutputs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void inputsAreNeverReplaced_data();
    void inputsAreNeverReplaced();
    void existingTargets_data();
    void existingTargets();
    void noPicturesReplacesNothing_data();
    void noPicturesReplacesNothing();
    void linkedTargets_data();
    void linkedTargets();
    void interruptLeavesNoPartFile_data();
    void interruptLeavesNoPartFile();
    void permissionsOfTheResult_data();
    void permissionsOfTheResult();
    void stalePartFiles();
    void namesThatAreNotUtf8_data();
    void namesThatAreNotUtf8();
    void partNamesAreGuarded_data();
    void partNamesAreGuarded();

private:
    std::unique_ptr<QTemporaryDir> sandbox;
    QString config;
    QString picture;
};

void TestHostileOutputs::init()
{
    sandbox = std::make_unique<QTemporaryDir>();
    QVERIFY(sandbox->isValid());
    config = TestUtils::writeFile(sandbox->path(), QStringLiteral("config.ini"),
        "[General]\nDisplayDpi=72\nDisplayWidth=300\nDisplayHeight=400\nAutoSelect=NONE\n");
    picture = TestUtils::writeImage(
        sandbox->path(), QStringLiteral("picture.png"), QSize(30, 40), Qt::black);
}

void TestHostileOutputs::inputsAreNeverReplaced_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QString>("input"); // the file the output turns out to be

    // In in/: a.png, b.png, sub/c.png, book.cbz, la.png (a link to a.png), ha.png (a hard link
    // to a.png). --force is given every time: it never lets an input be replaced.
    QTest::newRow("same name") << "in/a.png" << QStringList({ "in/a.png", "in/b.png" })
                               << "in/a.png";
    QTest::newRow("through ..") << "in/sub/../a.png" << QStringList({ "in/b.png", "in/a.png" })
                                << "in/a.png";
    QTest::newRow("output through a link")
        << "in/la.png" << QStringList({ "in/a.png", "in/b.png" }) << "in/a.png";
    QTest::newRow("input through a link")
        << "in/a.png" << QStringList({ "in/la.png", "in/b.png" }) << "in/la.png";
    QTest::newRow("hard link") << "in/ha.png" << QStringList({ "in/a.png" }) << "in/a.png";
    QTest::newRow("found in a walked folder")
        << "in/sub/c.png" << QStringList({ "in" }) << "in/sub/c.png";
    QTest::newRow("an archive given")
        << "in/book.cbz" << QStringList({ "in/book.cbz", "in/b.png" }) << "in/book.cbz";
    QTest::newRow("an archive found in a walked folder")
        << "in/book.cbz" << QStringList({ "in/sub", "in" }) << "in/book.cbz";
}

void TestHostileOutputs::inputsAreNeverReplaced()
{
    QFETCH(QString, output);
    QFETCH(QStringList, inputs);
    QFETCH(QString, input);

    const QString in = sandbox->filePath(QStringLiteral("in"));
    QVERIFY(QDir().mkpath(in + QStringLiteral("/sub")));
    const QString a = TestUtils::writeImage(in, QStringLiteral("a.png"), QSize(30, 40), Qt::black);
    TestUtils::writeImage(in, QStringLiteral("b.png"), QSize(30, 40), Qt::gray);
    TestUtils::writeImage(in + QStringLiteral("/sub"), QStringLiteral("c.png"), QSize(30, 40));
    QVERIFY(ArchiveFixtures::writeArchive(in + QStringLiteral("/book.cbz"),
        ArchiveFixtures::Kind::Zip, { ArchiveFixtures::grayPicture("001.png", 80) }));
    QVERIFY(QFile::link(QStringLiteral("a.png"), in + QStringLiteral("/la.png")));
    QVERIFY(::link(QFile::encodeName(a).constData(),
                QFile::encodeName(in + QStringLiteral("/ha.png")).constData())
        == 0);
    const QString inputFile = sandbox->filePath(input);
    const QByteArray before = fileBytes(inputFile);
    const QStringList entries = entriesOf(in);

    const auto [status, errors] = runCli(
        QStringList({ "--config", config, "--force", "-o", output }) + inputs, sandbox->path());

    QCOMPARE(status, 2);
    QVERIFY2(errors.contains(QStringLiteral("is the input")), qPrintable(errors));
    QVERIFY2(errors.contains(QDir::cleanPath(inputFile)), qPrintable(errors));
    QCOMPARE(fileBytes(inputFile), before);
    QCOMPARE(entriesOf(in), entries);
    QVERIFY(QFileInfo(in + QStringLiteral("/la.png")).isSymLink());
}

void TestHostileOutputs::existingTargets_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("replaced");

    const QByteArray png = fileBytes(TestUtils::writeImage(
        QDir::tempPath(), QStringLiteral("paginor-outputs-probe.png"), QSize(4, 4)));
    QFile::remove(QDir::temp().filePath(QStringLiteral("paginor-outputs-probe.png")));

    QTest::newRow("a PDF") << oldPdf << false << true;
    QTest::newRow("empty: nothing to lose") << QByteArray() << false << true;
    QTest::newRow("text") << QByteArray("shopping list\n") << false << false;
    QTest::newRow("a picture named .pdf") << png << false << false;
    QTest::newRow("%PDF- not at the start") << " " + oldPdf << false << false;
    QTest::newRow("shorter than %PDF-") << QByteArray("%PD") << false << false;
    QTest::newRow("text, --force") << QByteArray("shopping list\n") << true << true;
}

void TestHostileOutputs::existingTargets()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, force);
    QFETCH(bool, replaced);

    const QString target
        = TestUtils::writeFile(sandbox->path(), QStringLiteral("out.pdf"), contents);
    const QStringList entries = entriesOf(sandbox->path());
    QStringList arguments({ "--config", config, "-o", target, picture });
    if (force)
        arguments.prepend(QStringLiteral("--force"));

    const auto [status, errors] = runCli(arguments, sandbox->path());

    QCOMPARE(entriesOf(sandbox->path()), entries);
    if (replaced) {
        QCOMPARE(status, 0);
        QCOMPARE(pageCount(target), 1);
    } else {
        QCOMPARE(status, 2);
        QVERIFY2(errors.contains(QStringLiteral("is not a PDF; give --force")), qPrintable(errors));
        QVERIFY2(errors.contains(target), qPrintable(errors));
        QCOMPARE(fileBytes(target), contents);
    }
}

void TestHostileOutputs::noPicturesReplacesNothing_data()
{
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QStringList>("named");

    // In the sandbox: texts/ (two .txt files), empty/, nested/ (empty folders only) and
    // notes.cbz (an archive of text).
    QTest::newRow("folder of text files") << QStringList({ "texts" }) << QStringList({ "texts" });
    QTest::newRow("empty folder") << QStringList({ "empty" }) << QStringList({ "empty" });
    QTest::newRow("empty folders below") << QStringList({ "nested" }) << QStringList({ "nested" });
    QTest::newRow("archive of text")
        << QStringList({ "notes.cbz" }) << QStringList({ "notes.cbz" });
    QTest::newRow("two empty inputs")
        << QStringList({ "empty", "texts" }) << QStringList({ "empty", "texts" });
}

void TestHostileOutputs::noPicturesReplacesNothing()
{
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, named);

    const QString root = sandbox->path();
    QVERIFY(QDir(root).mkpath(QStringLiteral("texts")));
    QVERIFY(QDir(root).mkpath(QStringLiteral("empty")));
    QVERIFY(QDir(root).mkpath(QStringLiteral("nested/a/b")));
    TestUtils::writeFile(root + QStringLiteral("/texts"), QStringLiteral("a.txt"), "a");
    TestUtils::writeFile(root + QStringLiteral("/texts"), QStringLiteral("b.txt"), "b");
    QVERIFY(ArchiveFixtures::writeArchive(root + QStringLiteral("/notes.cbz"),
        ArchiveFixtures::Kind::Zip, { { "readme.txt", "no pictures here" } }));
    const QString target = TestUtils::writeFile(root, QStringLiteral("book.pdf"), oldPdf);
    const QStringList entries = entriesOf(root);

    const auto [status, errors]
        = runCli(QStringList({ "--config", config, "-o", target }) + inputs, root);

    QCOMPARE(status, 2);
    QVERIFY2(errors.contains(QStringLiteral("no pictures found in")), qPrintable(errors));
    for (const QString &input : std::as_const(named))
        QVERIFY2(errors.contains(QLatin1Char('"') + input + QLatin1Char('"')), qPrintable(errors));
    QCOMPARE(fileBytes(target), oldPdf);
    QCOMPARE(entriesOf(root), entries);
}

void TestHostileOutputs::linkedTargets_data()
{
    QTest::addColumn<QStringList>("links"); // "name>target", made in this order
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("written"); // the file that gets the document; empty: refused

    // real.pdf holds an older document; sub/ is a folder.
    QTest::newRow("plain file") << QStringList() << "real.pdf"
                                << "real.pdf";
    QTest::newRow("link") << QStringList({ "top>real.pdf" }) << "top"
                          << "real.pdf";
    QTest::newRow("chain top, mid, real") << QStringList({ "mid>real.pdf", "top>mid" }) << "top"
                                          << "real.pdf";
    QTest::newRow("relative link from a folder")
        << QStringList({ "sub/top>../real.pdf" }) << "sub/top"
        << "real.pdf";
    QTest::newRow("chain through a folder")
        << QStringList({ "sub/mid>../real.pdf", "top>sub/mid" }) << "top"
        << "real.pdf";
    QTest::newRow("dangling link") << QStringList({ "top>new.pdf" }) << "top"
                                   << "new.pdf";
    QTest::newRow("chain to nothing") << QStringList({ "mid>sub/new.pdf", "top>mid" }) << "top"
                                      << "sub/new.pdf";
    QTest::newRow("loop of two") << QStringList({ "top>mid", "mid>top" }) << "top" << QString();
    QTest::newRow("link to itself") << QStringList({ "top>top" }) << "top" << QString();
    QTest::newRow("loop behind a chain")
        << QStringList({ "a>b", "b>c", "c>b", "top>a" }) << "top" << QString();
}

void TestHostileOutputs::linkedTargets()
{
    QFETCH(QStringList, links);
    QFETCH(QString, output);
    QFETCH(QString, written);

    const QString root = sandbox->path();
    QVERIFY(QDir(root).mkdir(QStringLiteral("sub")));
    TestUtils::writeFile(root, QStringLiteral("real.pdf"), oldPdf);
    for (const QString &link : std::as_const(links)) {
        const QStringList parts = link.split(QLatin1Char('>'));
        QVERIFY(::symlink(QFile::encodeName(parts.at(1)).constData(),
                    QFile::encodeName(sandbox->filePath(parts.at(0))).constData())
            == 0);
    }
    const QString shown = QDir::toNativeSeparators(sandbox->filePath(output));

    const auto [status, errors]
        = runCli({ "--config", config, "-o", sandbox->filePath(output), picture }, root);

    // Every link is still the link it was, and no part file is left anywhere.
    for (const QString &link : std::as_const(links)) {
        const QStringList parts = link.split(QLatin1Char('>'));
        QCOMPARE(linkTarget(sandbox->filePath(parts.at(0))), parts.at(1).toUtf8());
    }
    QCOMPARE(partFiles(root), QStringList());
    QCOMPARE(partFiles(sandbox->filePath(QStringLiteral("sub"))), QStringList());
    if (written.isEmpty()) {
        QCOMPARE(status, 2);
        QVERIFY2(errors.contains(QStringLiteral("loop")), qPrintable(errors));
        QVERIFY2(errors.contains(shown), qPrintable(errors));
        QCOMPARE(fileBytes(sandbox->filePath(QStringLiteral("real.pdf"))), oldPdf);
    } else {
        QCOMPARE(status, 0);
        const QString file = sandbox->filePath(written);
        QVERIFY(!QFileInfo(file).isSymLink());
        QCOMPARE(pageCount(file), 1);
        if (written != QLatin1String("real.pdf"))
            QCOMPARE(fileBytes(sandbox->filePath(QStringLiteral("real.pdf"))), oldPdf);
    }
}

void TestHostileOutputs::interruptLeavesNoPartFile_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("partFilesAtSignal"); // at least; more than one: cut into parts

    QTest::newRow("Ctrl-C (SIGINT)") << SIGINT << 1;
    QTest::newRow("terminal closed (SIGHUP)") << SIGHUP << 1;
    QTest::newRow("kill (SIGTERM)") << SIGTERM << 1;
    // Each page a part of its own: every part file stays until the book's end.
    QTest::newRow("kill, 40 parts written") << SIGTERM << 40;
    QTest::newRow("Ctrl-C, 40 parts written") << SIGINT << 40;
}

void TestHostileOutputs::interruptLeavesNoPartFile()
{
    QFETCH(int, signalNumber);
    QFETCH(int, partFilesAtSignal);

    const QString root = sandbox->path();
    const QString noise = writeNoisyPicture(root, QStringLiteral("noise.png"));
    const QString target = TestUtils::writeFile(root, QStringLiteral("book.pdf"), oldPdf);
    QVERIFY(QFile::setPermissions(target,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
            | QFileDevice::ReadOther));
    const QStringList entries = entriesOf(root);
    // Hundreds of large noisy pages, one at a time: the run is still writing when the signal
    // comes, however fast the machine.
    QStringList arguments(
        { "--config", config, "-j", "1", "--width", "1500", "--height", "2000", "-o", target });
    for (int i = 0; i < 400; ++i)
        arguments << noise;
    if (partFilesAtSignal > 1)
        arguments << QStringLiteral("--max-size") << QStringLiteral("1");

    QProcess process;
    startCli(process, arguments, root);
    QTRY_VERIFY_WITH_TIMEOUT(partFiles(root).size() >= partFilesAtSignal
            && QFileInfo(QDir(root).filePath(partFiles(root).constFirst())).size() > 0,
        60000);
    // A private document stays private while it is written, whatever the umask.
    QCOMPARE(modeOf(QDir(root).filePath(partFiles(root).constFirst())), 0600);
    QCOMPARE(::kill(pid_t(process.processId()), signalNumber), 0);
    QVERIFY(process.waitForFinished(60000));

    // Ended by the signal, as if it had not been caught; nothing left, nothing replaced.
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(partFiles(root), QStringList());
    QCOMPARE(entriesOf(root), entries);
    QCOMPARE(fileBytes(target), oldPdf);
}

void TestHostileOutputs::permissionsOfTheResult_data()
{
    QTest::addColumn<int>("oldMode"); // -1: no file yet
    QTest::addColumn<QString>("umask");
    QTest::addColumn<int>("mode");

    QTest::newRow("private file stays private") << 0600 << "022" << 0600;
    QTest::newRow("group-readable file stays so") << 0640 << "077" << 0640;
    QTest::newRow("set-user bit is not handed on") << 04755 << "022" << 0755;
    QTest::newRow("new file, umask 022") << -1 << "022" << 0644;
    QTest::newRow("new file, umask 077") << -1 << "077" << 0600;
    QTest::newRow("new file, umask 027") << -1 << "027" << 0640;
}

void TestHostileOutputs::permissionsOfTheResult()
{
    QFETCH(int, oldMode);
    QFETCH(QString, umask);
    QFETCH(int, mode);

    const QString target = sandbox->filePath(QStringLiteral("book.pdf"));
    if (oldMode >= 0) {
        TestUtils::writeFile(sandbox->path(), QStringLiteral("book.pdf"), oldPdf);
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(oldMode)), 0);
    }

    const auto [status, errors]
        = runCli({ "--config", config, "-o", target, picture }, sandbox->path(), "umask " + umask);

    QCOMPARE(status, 0);
    QCOMPARE(pageCount(target), 1);
    QCOMPARE(QString::number(modeOf(target), 8), QString::number(mode, 8));
}

void TestHostileOutputs::stalePartFiles()
{
    const QString root = sandbox->path();
    const QDateTime twoDaysAgo = QDateTime::currentDateTime().addDays(-2);
    struct Leftover
    {
        const char *name;
        bool old;
        bool foreignOwner;
        bool removed;
    };
    const QList<Leftover> leftovers = {
        { ".paginor-0123abcd.part", true, false, true },
        { ".paginor-89abcdef.part", false, false, false }, // a run writing now
        { ".paginor-0123abcd.part.keep", true, false, false },
        { "paginor-0123abcd.part", true, false, false },
        { ".paginor-0123ABCD.part", true, false, false },
        { ".paginor-01234.part", true, false, false },
        { ".paginor-fedcba98.part", true, true, false }, // another user's
    };
    const bool canGiveAway = ::geteuid() == 0;
    for (const Leftover &leftover : leftovers) {
        const QString path
            = TestUtils::writeFile(root, QString::fromLatin1(leftover.name), "partial");
        if (leftover.foreignOwner && canGiveAway)
            QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        if (leftover.old) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(twoDaysAgo, QFileDevice::FileModificationTime));
        }
    }
    // An old link of our name is no part file of ours: neither it nor what it leads to goes.
    const QString precious = TestUtils::writeFile(root, QStringLiteral("precious.txt"), "keep");
    {
        QFile file(precious);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(twoDaysAgo, QFileDevice::FileModificationTime));
    }
    QVERIFY(QFile::link(precious, sandbox->filePath(QStringLiteral(".paginor-aaaaaaaa.part"))));

    const auto [status, errors]
        = runCli({ "--config", config, "-o", sandbox->filePath("book.pdf"), picture }, root);

    QCOMPARE(status, 0);
    for (const Leftover &leftover : leftovers) {
        const bool expectRemoved = leftover.removed || (leftover.foreignOwner && !canGiveAway);
        QVERIFY2(QFileInfo::exists(sandbox->filePath(QString::fromLatin1(leftover.name)))
                != expectRemoved,
            leftover.name);
    }
    QVERIFY(QFileInfo(sandbox->filePath(QStringLiteral(".paginor-aaaaaaaa.part"))).isSymLink());
    QCOMPARE(fileBytes(precious), QByteArray("keep"));
}

void TestHostileOutputs::namesThatAreNotUtf8_data()
{
    QTest::addColumn<QString>("shellPrefix"); // adds the arguments no QString can carry
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("named");

    // d/ holds good.png, pic\xff.png and sub\xfe/x.png; a name that cannot be shown is named
    // with a replacement character.
    QTest::newRow("walked folder")
        << QString() << QStringList({ "-o", "out.pdf", "d" }) << 3
        << QStringList({ "passed over", "d/pic\uFFFD.png", "d/sub\uFFFD\"" });
    QTest::newRow("output name") << "set -- \"$@\" -o \"$(printf 'caf\\351.pdf')\""
                                 << QStringList({ "d/good.png" }) << 2
                                 << QStringList({ "output name \"caf\uFFFD.pdf\"" });
    QTest::newRow("--output=name")
        << "set -- \"$@\" \"$(printf -- '--output=caf\\351.pdf')\"" << QStringList({ "d/good.png" })
        << 2 << QStringList({ "output name \"caf\uFFFD.pdf\"" });
    QTest::newRow("input name") << "set -- \"$@\" \"$(printf 'd/pic\\377.png')\""
                                << QStringList({ "-o", "out.pdf", "d/good.png" }) << 2
                                << QStringList({ "input name \"d/pic\uFFFD.png\"" });
}

void TestHostileOutputs::namesThatAreNotUtf8()
{
    QFETCH(QString, shellPrefix);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QStringList, named);

    const QByteArray root = QFile::encodeName(sandbox->path());
    // QTemporaryDir cannot see these names either, so they are removed here.
    const auto removeUnlistable = qScopeGuard([&root] {
        ::unlink(root + "/d/pic\xff.png");
        ::unlink(root + "/d/sub\xfe/x.png");
        ::rmdir(root + "/d/sub\xfe");
        ::unlink(root + "/caf\xe9.pdf");
    });
    QVERIFY(QDir(sandbox->path()).mkdir(QStringLiteral("d")));
    TestUtils::writeImage(sandbox->filePath("d"), QStringLiteral("good.png"), QSize(30, 40));
    const QByteArray png = fileBytes(picture);
    QVERIFY(::mkdir(root + "/d/sub\xfe", 0755) == 0);
    for (const QByteArray &name :
        { QByteArray("/d/pic\xff.png"), QByteArray("/d/sub\xfe/x.png") }) {
        const int file = ::open(root + name, O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(file >= 0);
        QCOMPARE(::write(file, png.constData(), size_t(png.size())), ssize_t(png.size()));
        ::close(file);
    }
    const QStringList entries = entriesOf(sandbox->path());

    const auto [exitStatus, errors]
        = runCli(QStringList({ "--config", config }) + arguments, sandbox->path(), shellPrefix);

    QCOMPARE(exitStatus, status);
    for (const QString &text : std::as_const(named))
        QVERIFY2(errors.contains(text), qPrintable(errors));
    if (status == 2) {
        QCOMPARE(entriesOf(sandbox->path()), entries);
        QVERIFY(::access(root + "/caf\xe9.pdf", F_OK) != 0);
    } else {
        // The picture that could be read is printed, the others are named and passed over.
        QCOMPARE(pageCount(sandbox->filePath(QStringLiteral("out.pdf"))), 1);
    }
}

void TestHostileOutputs::partNamesAreGuarded_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("obstacle"); // what stands under the name of the second part
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("refusal"); // empty: the three parts are written

    // Three pictures, each larger than the limit: three parts. The first and the last part's
    // names hold older parts, which stay as they were whenever the run fails.
    QTest::newRow("an input picture") << "book.png"
                                      << "input picture" << true << "its pages are read from it";
    QTest::newRow("a PDF the pages come from")
        << "book.pdf"
        << "input PDF" << true << "its pages are read from it";
    QTest::newRow("an input that is no picture, --force")
        << "book.pdf"
        << "unreadable input" << true << "it is one of the inputs";
    QTest::newRow("text") << "book.pdf"
                          << "text" << false << "it exists and is not a PDF";
    QTest::newRow("text, --force") << "book.pdf"
                                   << "text" << true << QString();
    QTest::newRow("read-only PDF") << "book.pdf"
                                   << "read-only" << true << "it is read-only";
    QTest::newRow("folder") << "book.pdf"
                            << "folder" << true << "it is a folder";
    QTest::newRow("link to a PDF elsewhere") << "book.pdf"
                                             << "link" << false << QString();
    QTest::newRow("link to itself") << "book.pdf"
                                    << "loop" << true << "loop";
    QTest::newRow("link to the first part")
        << "book.pdf"
        << "link to part 1" << true << "the file of another part";
    // Checked and found sound, it still cannot be put in place: the part file, beside the book,
    // cannot be renamed onto another file system. The first part, already placed, goes back.
    QTest::newRow("link onto another file system") << "book.pdf"
                                                   << "link elsewhere" << true << "cross-device";
}

void TestHostileOutputs::partNamesAreGuarded()
{
    QFETCH(QString, output);
    QFETCH(QString, obstacle);
    QFETCH(bool, force);
    QFETCH(QString, refusal);

    const QString root = sandbox->path();
    const QString suffix = QFileInfo(output).suffix();
    const QString first = QStringLiteral("book (1 of 3).") + suffix;
    const QString second = QStringLiteral("book (2 of 3).") + suffix;
    const QString third = QStringLiteral("book (3 of 3).") + suffix;
    QVERIFY(QDir(root).mkdir(QStringLiteral("in")));
    QVERIFY(QDir(root).mkdir(QStringLiteral("sub")));
    QStringList inputs;
    for (const QString &name : { QStringLiteral("in/a.png"), QStringLiteral("in/b.png") })
        inputs << TestUtils::writeImage(root, name, QSize(30, 40), Qt::black);
    TestUtils::writeFile(root, first, oldPdf);
    TestUtils::writeFile(root, third, oldPdf);
    const QString at = sandbox->filePath(second);
    QTemporaryDir otherDevice(QStringLiteral("/dev/shm/paginor-XXXXXX"));
    QString linked; // the file the link leads to
    if (obstacle == QLatin1String("input picture")) {
        inputs << TestUtils::writeImage(root, second, QSize(30, 40), Qt::gray, "PNG");
    } else if (obstacle == QLatin1String("input PDF")) {
        QCOMPARE(runCli({ "--config", config, "-o", at, picture }, root).first, 0);
        inputs << at;
    } else if (obstacle == QLatin1String("unreadable input")) {
        // Named as not read, and still an input; three pictures besides.
        inputs << TestUtils::writeFile(root, second, "shopping list\n") << picture;
    } else if (obstacle == QLatin1String("text")) {
        TestUtils::writeFile(root, second, "shopping list\n");
    } else if (obstacle == QLatin1String("read-only")) {
        TestUtils::writeFile(root, second, oldPdf);
        QVERIFY(QFile::setPermissions(at, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    } else if (obstacle == QLatin1String("folder")) {
        QVERIFY(QDir(root).mkdir(second));
    } else if (obstacle == QLatin1String("link")) {
        linked = TestUtils::writeFile(sandbox->filePath("sub"), QStringLiteral("real.pdf"), oldPdf);
        QVERIFY(QFile::link(QStringLiteral("sub/real.pdf"), at));
    } else if (obstacle == QLatin1String("loop")) {
        QVERIFY(QFile::link(second, at));
    } else if (obstacle == QLatin1String("link to part 1")) {
        QVERIFY(QFile::link(first, at));
    } else if (obstacle == QLatin1String("link elsewhere")) {
        struct stat here;
        struct stat there;
        if (!otherDevice.isValid() || ::stat(QFile::encodeName(root).constData(), &here) != 0
            || ::stat(QFile::encodeName(otherDevice.path()).constData(), &there) != 0
            || here.st_dev == there.st_dev)
            QSKIP("no other file system to link to");
        linked = TestUtils::writeFile(otherDevice.path(), QStringLiteral("real.pdf"), oldPdf);
        QVERIFY(QFile::link(linked, at));
    }
    if (inputs.size() < 3)
        inputs << picture;
    const QStringList entries = entriesOf(root);
    const QByteArray secondBefore = QFileInfo(at).isFile() ? fileBytes(at) : QByteArray();
    QStringList arguments({ "--config", config, "--max-size", "1", "-o", output });
    if (force)
        arguments << QStringLiteral("--force");

    const auto [status, errors] = runCli(arguments + inputs, root);

    if (refusal.isEmpty()) {
        QCOMPARE(status, 0);
        for (const QString &part : { first, second, third })
            QCOMPARE(pageCount(sandbox->filePath(part)), 1);
        if (!linked.isEmpty()) {
            QVERIFY(QFileInfo(at).isSymLink());
            QCOMPARE(pageCount(linked), 1);
        }
        QCOMPARE(entriesOf(root), entries);
        return;
    }
    // Nothing written, and the failure is told at the part, not at the book's name.
    QCOMPARE(status, 1);
    QVERIFY2(errors.contains(QStringLiteral("Could not write \"%1\"").arg(at)), qPrintable(errors));
    QVERIFY2(errors.contains(refusal, Qt::CaseInsensitive), qPrintable(errors));
    QCOMPARE(fileBytes(sandbox->filePath(first)), oldPdf);
    QCOMPARE(fileBytes(sandbox->filePath(third)), oldPdf);
    if (QFileInfo(at).isFile() && !QFileInfo(at).isSymLink())
        QCOMPARE(fileBytes(at), secondBefore);
    if (!linked.isEmpty()) {
        QCOMPARE(fileBytes(linked), oldPdf);
        QCOMPARE(entriesOf(QFileInfo(linked).path()), QStringList({ "real.pdf" }));
    }
    QCOMPARE(entriesOf(root), entries);
}

PAGINOR_TEST_MAIN(TestHostileOutputs)
#include "tst_hostile_outputs.moc"
