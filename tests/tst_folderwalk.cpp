// SPDX-License-Identifier: GPL-3.0-or-later
#include "archivefixtures.h"
#include "hostilecorpus.h"
#include "testutils.h"

#include "pictures/folderwalk.h"
#include "pictures/imageloading.h"
#include "pictures/picturesource.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

// The breadth-first walk behind Open Folder and the command-line tool.
class TestFolderWalk : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void picksPicturesByNameAndSkipsHidden();
    void findsEveryReadableFormat_data();
    void findsEveryReadableFormat();
    void collectsLevelByLevel();
    void followsLinksUnderTheirOwnPath();
    void linkLoopEndsWithEachPictureOnce();
    void stopsWhenAskedTo();
    void linksToFolders_data();
    void linksToFolders();
    void manyPathsToOneFolderAreBounded();
    void namesFoldersThatCannotBeRead();

private:
    // The walk's results relative to the sandbox, in the order found.
    QStringList relative(const QStringList &paths) const;
    QStringList walk(const QString &root = QString()) const;
    void makeFolder(const QString &relativePath) const;
    void makeFile(const QString &relativePath) const;
    void makeLink(const QString &target, const QString &relativeLink) const;

    std::unique_ptr<QTemporaryDir> sandbox;
};

void TestFolderWalk::init()
{
    sandbox = std::make_unique<QTemporaryDir>();
    QVERIFY(sandbox->isValid());
}

QStringList TestFolderWalk::relative(const QStringList &paths) const
{
    QStringList result;
    const QDir root(sandbox->path());
    for (const QString &path : paths)
        result << root.relativeFilePath(path);
    return result;
}

QStringList TestFolderWalk::walk(const QString &root) const
{
    const QString folder = root.isEmpty() ? sandbox->path() : sandbox->filePath(root);
    return relative(walkFolder(folder, imageFilterPatterns().split(QLatin1Char(' '))));
}

void TestFolderWalk::makeFolder(const QString &relativePath) const
{
    QVERIFY(QDir(sandbox->path()).mkpath(relativePath));
}

void TestFolderWalk::makeFile(const QString &relativePath) const
{
    makeFolder(QFileInfo(relativePath).path());
    // Content does not matter to the walk: it goes by names only.
    TestUtils::writeFile(sandbox->path(), relativePath, "not looked at");
}

void TestFolderWalk::makeLink(const QString &target, const QString &relativeLink) const
{
    QVERIFY2(QFile::link(target, sandbox->filePath(relativeLink)), qPrintable(relativeLink));
}

void TestFolderWalk::picksPicturesByNameAndSkipsHidden()
{
    makeFile("1.png");
    makeFile("sub/2.JPG");
    makeFile(".hidden/3.png");
    makeFile(".4.png");
    makeFile("scan.tif");
    makeFile("scan.tiff");
    makeFile("notes.txt");
    makeFile("holiday.png/5.gif");
    makeFile("all/a.jpeg");
    makeFile("all/b.BMP");
    makeFolder("empty");

    QStringList found = walk();
    found.sort();
    QCOMPARE(found,
        QStringList({ "1.png", "all/a.jpeg", "all/b.BMP", "holiday.png/5.gif", "scan.tif",
            "scan.tiff", "sub/2.JPG" }));
}

void TestFolderWalk::findsEveryReadableFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format"); // what is written; empty: a file that is no picture
    QTest::addColumn<bool>("found");

    QTest::newRow("png") << "page.png" << QByteArray("png") << true;
    QTest::newRow("jpeg") << "photo.jpg" << QByteArray("jpeg") << true;
    QTest::newRow("tiff") << "scan.tiff" << QByteArray("tiff") << true;
    QTest::newRow("tif") << "scan.tif" << QByteArray("tiff") << true;
    QTest::newRow("TIF") << "SCAN.TIF" << QByteArray("tiff") << true;
    QTest::newRow("webp") << "page.webp" << QByteArray("webp") << true;
    QTest::newRow("WEBP") << "Page.WebP" << QByteArray("webp") << true;
    // Comic archives by their comic names; plain archives are rarely comics.
    QTest::newRow("cbz") << "Chapter 01.cbz" << QByteArray("archive") << true;
    QTest::newRow("CBR") << "CHAPTER.CBR" << QByteArray("archive") << true;
    QTest::newRow("cb7") << "chapter.cb7" << QByteArray("archive") << true;
    QTest::newRow("cbt") << "chapter.cbt" << QByteArray("archive") << true;
    QTest::newRow("zip") << "photos.zip" << QByteArray("archive") << false;
    QTest::newRow("7z") << "backup.7z" << QByteArray("archive") << false;
    QTest::newRow("text") << "notes.txt" << QByteArray() << false;
    QTest::newRow("webp backup") << "page.webp.bak" << QByteArray() << false;
}

void TestFolderWalk::findsEveryReadableFormat()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(bool, found);

    const QSize size(8, 6);
    makeFolder("pictures");
    const bool archive = format == "archive";
    if (format.isEmpty())
        makeFile("pictures/" + name);
    else if (archive)
        // A ZIP whatever the name says: the reader goes by the content.
        QVERIFY(ArchiveFixtures::writeArchive(sandbox->filePath("pictures/" + name),
            ArchiveFixtures::Kind::Zip, { ArchiveFixtures::grayPicture("1.png", 128, size) }));
    else
        TestUtils::writeImage(sandbox->filePath("pictures"), name, size, Qt::gray, format);

    const QStringList walked = walk("pictures");
    QCOMPARE(walked, found ? QStringList { "pictures/" + name } : QStringList());
    // What is found, the installed readers read.
    if (found && archive)
        QCOMPARE(
            measurePictures({ sandbox->filePath(walked.first()) }).sizes, QList<QSize> { size });
    else if (found)
        QCOMPARE(imageSize(sandbox->filePath(walked.first())), size);
}

void TestFolderWalk::collectsLevelByLevel()
{
    // Breadth first: every picture of a level comes before any of the next level, whatever the
    // names and the order in which the file system lists them.
    makeFile("a/b/c/4.png");
    makeFile("a/b/3.png");
    makeFile("z/2.png");
    makeFile("a/2.png");
    makeFile("1.png");
    makeFile("y/x/3.png");

    const QStringList found = walk();
    QCOMPARE(found.size(), 6);
    int previousDepth = 0;
    for (const QString &path : found) {
        const int depth = int(path.count(QLatin1Char('/')));
        QVERIFY2(depth >= previousDepth, qPrintable(found.join(QLatin1Char(' '))));
        previousDepth = depth;
    }
}

void TestFolderWalk::followsLinksUnderTheirOwnPath()
{
    QTemporaryDir outside;
    TestUtils::writeFile(outside.path(), QStringLiteral("far.png"), "x");
    makeFile("photos/near.png");
    makeLink(outside.path(), "linked");
    makeLink(sandbox->filePath("photos/near.png"), "alias.png");
    makeLink(sandbox->filePath("photos/near.png"), "alias.txt");

    QStringList found = walk();
    found.sort();
    QCOMPARE(found, QStringList({ "alias.png", "linked/far.png", "photos/near.png" }));
}

void TestFolderWalk::linkLoopEndsWithEachPictureOnce()
{
    makeFile("top.png");
    makeFile("a/1.png");
    makeFile("a/b/2.png");
    makeLink(sandbox->path(), "a/b/up-to-root");
    makeLink(sandbox->filePath("a"), "a/b/up-to-a");
    makeLink(sandbox->filePath("a/b"), "a/b/itself");

    const QStringList found = walk();
    QStringList realPaths;
    for (const QString &path : found)
        realPaths << QFileInfo(sandbox->filePath(path)).canonicalFilePath();
    realPaths.sort();
    const QString root = QFileInfo(sandbox->path()).canonicalFilePath();
    QCOMPARE(realPaths, QStringList({ root + "/a/1.png", root + "/a/b/2.png", root + "/top.png" }));
    // Reached without a link, each picture keeps its plain path.
    QVERIFY2(found.contains("a/b/2.png"), qPrintable(found.join(QLatin1Char(' '))));
}

void TestFolderWalk::stopsWhenAskedTo()
{
    makeFile("1.png");
    makeFile("sub/2.png");
    makeFile("sub/deeper/3.png");

    int asked = 0;
    const QStringList patterns = imageFilterPatterns().split(QLatin1Char(' '));
    const QStringList found = walkFolder(sandbox->path(), patterns, [&asked] {
        return ++asked < 2; // let the first folder through, stop before the second
    });
    QVERIFY(found.isEmpty());
    QCOMPARE(asked, 2);

    int askedAll = 0;
    const QStringList all = walkFolder(sandbox->path(), patterns, [&askedAll] {
        ++askedAll;
        return true;
    });
    QCOMPARE(all.size(), 3);
    QCOMPARE(askedAll, 3); // once per folder
}

// Each path to a folder is walked under its own name, whichever the file system lists first;
// only a link back into the folders it lies in is cut, since it would go round for ever.
void TestFolderWalk::linksToFolders_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("links"); // "link=target", both relative to the root
    QTest::addColumn<QStringList>("found");

    QTest::newRow("link to a sibling") << QStringList { "a/1.png" } << QStringList { "b=a" }
                                       << QStringList { "a/1.png", "b/1.png" };
    QTest::newRow("two links to one folder")
        << QStringList { "a/1.png" } << QStringList { "x=a", "y=a" }
        << QStringList { "a/1.png", "x/1.png", "y/1.png" };
    QTest::newRow("link to a deeper folder")
        << QStringList { "a/b/1.png" } << QStringList { "l=a/b" }
        << QStringList { "a/b/1.png", "l/1.png" };
    QTest::newRow("link to a cousin")
        << QStringList { "a/1.png", "b/c/2.png" } << QStringList { "a/c=b/c" }
        << QStringList { "a/1.png", "a/c/2.png", "b/c/2.png" };
    QTest::newRow("link to the parent")
        << QStringList { "a/1.png" } << QStringList { "a/up=." } << QStringList { "a/1.png" };
    QTest::newRow("link to an ancestor two up")
        << QStringList { "a/b/1.png" } << QStringList { "a/b/up=a" } << QStringList { "a/b/1.png" };
    QTest::newRow("link to itself")
        << QStringList { "a/1.png" } << QStringList { "a/self=a" } << QStringList { "a/1.png" };
    // Each side is walked once more through the other's link; coming back is cut.
    QTest::newRow("loop through two links")
        << QStringList { "a/1.png", "b/2.png" } << QStringList { "a/toB=b", "b/toA=a" }
        << QStringList { "a/1.png", "a/toB/2.png", "b/2.png", "b/toA/1.png" };
    QTest::newRow("linked sibling leading back to the root")
        << QStringList { "a/1.png" } << QStringList { "b=a", "a/root=." }
        << QStringList { "a/1.png", "b/1.png" };
}

void TestFolderWalk::linksToFolders()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, links);
    QFETCH(QStringList, found);

    for (const QString &file : std::as_const(files))
        makeFile(file);
    for (const QString &link : std::as_const(links)) {
        const QStringList parts = link.split(QLatin1Char('='));
        makeFolder(QFileInfo(parts.at(0)).path());
        makeLink(QDir::cleanPath(sandbox->filePath(parts.at(1))), parts.at(0));
    }

    QStringList walked = walk();
    walked.sort();
    QCOMPARE(walked, found);
}

// Two links a level to the next folder double its paths at every level; the walk follows at
// most maximumPathsPerFolder of them to any one folder instead of 2^levels.
void TestFolderWalk::manyPathsToOneFolderAreBounded()
{
    constexpr int levels = 10;
    static_assert((1 << levels) > maximumPathsPerFolder);
    QTemporaryDir store;
    QVERIFY(QDir(store.path()).mkpath(QStringLiteral("d%1").arg(levels)));
    TestUtils::writeFile(store.filePath(QStringLiteral("d%1").arg(levels)),
        QStringLiteral("deepest.png"), "not looked at");
    for (int level = 0; level < levels; ++level) {
        const QString here
            = level == 0 ? sandbox->path() : store.filePath(QStringLiteral("d%1").arg(level));
        QVERIFY(QDir().mkpath(here));
        const QString next = store.filePath(QStringLiteral("d%1").arg(level + 1));
        QVERIFY(QFile::link(next, here + QStringLiteral("/x")));
        QVERIFY(QFile::link(next, here + QStringLiteral("/y")));
    }

    const QStringList found = walk();
    QCOMPARE(found.size(), maximumPathsPerFolder);
    for (const QString &path : found)
        QVERIFY2(path.endsWith(QStringLiteral("/deepest.png")), qPrintable(path));
    QCOMPARE(QSet<QString>(found.cbegin(), found.cend()).size(), found.size());
}

// A folder closed to the user is passed over, and named; its neighbours are walked.
void TestFolderWalk::namesFoldersThatCannotBeRead()
{
    if (HostileCorpus::permissionsAreIgnored())
        QSKIP("running with permission checks off (root): chmod cannot stop reading");
    makeFile("open/1.png");
    makeFile("closed/2.png");
    makeFile("open/shut/3.png");
    const QFileDevice::Permissions open = QFileInfo(sandbox->filePath("open/shut")).permissions();
    QVERIFY(QFile::setPermissions(sandbox->filePath("closed"), QFileDevice::Permissions()));
    QVERIFY(QFile::setPermissions(sandbox->filePath("open/shut"), QFileDevice::ReadOwner));

    QStringList unreadable;
    const QStringList found = relative(walkFolder(
        sandbox->path(), imageFilterPatterns().split(QLatin1Char(' ')), {}, &unreadable));
    QFile::setPermissions(sandbox->filePath("closed"), open);
    QFile::setPermissions(sandbox->filePath("open/shut"), open);

    QCOMPARE(found, QStringList { "open/1.png" });
    unreadable = relative(unreadable);
    unreadable.sort();
    QCOMPARE(unreadable, QStringList({ "closed", "open/shut" }));
}

PAGINOR_TEST_MAIN(TestFolderWalk)
#include "tst_folderwalk.moc"
