// SPDX-License-Identifier: GPL-3.0-or-later
// Comic book archives read in place: member references, the pictures they give and the pages
// written from them, compared with the same pictures in a folder; reading on through an archive;
// the hostile archives and their reasons.
#include "archivefixtures.h"
#include "hostilecorpus.h"
#include "testutils.h"

#include "pdf/pdfwriter.h"
#include "pictures/archivereading.h"
#include "pictures/archivesession.h"
#include "pictures/folderwalk.h"
#include "pictures/imageloading.h"
#include "pictures/nameorder.h"
#include "pictures/picturesource.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <poppler-qt6.h>

#include <algorithm>

using namespace ArchiveFixtures;

namespace {

// Three pictures of different shapes and shades, one of them in a folder of the archive, so
// that a page in the wrong place or from the wrong member shows.
struct Page
{
    QByteArray member;
    QSize size;
    QColor color;
};

const QList<Page> pages = {
    { "pages/c.bmp", QSize(120, 160), QColor(40, 40, 40) },
    { "A.jpg", QSize(300, 200), QColor(90, 90, 90) },
    { "b.png", QSize(200, 300), QColor(10, 10, 10) },
};

QList<QImage> renderedPages(const QString &pdf)
{
    QList<QImage> images;
    const std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(pdf);
    if (!document)
        return images;
    for (int i = 0; i < document->numPages(); ++i)
        images.append(TestUtils::renderPage(*document, i, 72));
    return images;
}

QString writePdf(const FoundPictures &pictures, const QString &target)
{
    QList<PageSource> sources;
    for (const QString &path : pictures.paths)
        sources.append({ path, Turn::None });
    PdfWriter writer;
    writer.setThreadCount(2);
    return writer.write(sources, DisplayGeometry { 100, 300, 400 }, target)
            == PdfWriter::Result::Written
        ? target
        : QString();
}

} // namespace

class TestArchives : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void memberReferences_data();
    void memberReferences();
    void samePagesAsFolder_data();
    void samePagesAsFolder();

    void sessionReads_data();
    void sessionReads();

    void foundByName_data();
    void foundByName();

    void hostileArchives_data();
    void hostileArchives();

private:
    QTemporaryDir hostileDir;
    QList<HostileCorpus::HostileArchive> hostile;
};

void TestArchives::initTestCase()
{
    QVERIFY(hostileDir.isValid());
    hostile = HostileCorpus::writeHostileArchives(hostileDir.path());
    for (const HostileCorpus::HostileArchive &archive : std::as_const(hostile))
        QVERIFY2(QFileInfo::exists(archive.path), archive.name);
}

void TestArchives::memberReferences_data()
{
    QTest::addColumn<QString>("archivePath");
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<QString>("shownName");

    QTest::newRow("plain") << "/books/Chapter 01.cbz" << QByteArray("001.jpg")
                           << QString::fromUtf8("Chapter 01.cbz \u203A 001.jpg");
    QTest::newRow("member in a folder") << "/b/c.cbz" << QByteArray("pages/002.png")
                                        << QString::fromUtf8("c.cbz \u203A pages/002.png");
    QTest::newRow("separator and percent signs") << "/a!b%20/x!.cbz" << QByteArray("p!%41.jpg")
                                                 << QString::fromUtf8("x!.cbz \u203A p!%41.jpg");
    QTest::newRow("not UTF-8") << "/a/b.cbz" << QByteArray("\xff\xfe\x01.jpg")
                               << QString::fromUtf8("b.cbz \u203A ")
            + QString::fromUtf8("\xff\xfe\x01.jpg");
    QTest::newRow("beyond ASCII") << QString::fromUtf8("/tmp/Ünï 章.cbz")
                                  << QByteArray("\xe9\xa1\xb5 1.jpg")
                                  << QString::fromUtf8("Ünï 章.cbz \u203A \xe9\xa1\xb5 1.jpg");
}

void TestArchives::memberReferences()
{
    QFETCH(QString, archivePath);
    QFETCH(QByteArray, member);
    QFETCH(QString, shownName);

    const QString reference = memberReference(archivePath, member);
    QVERIFY(!QDir::isAbsolutePath(reference));
    QString parsedArchive;
    QByteArray parsedMember;
    QVERIFY(parseMemberReference(reference, &parsedArchive, &parsedMember));
    QCOMPARE(parsedArchive, archivePath);
    QCOMPARE(parsedMember, member);
    QCOMPARE(pictureName(reference), shownName);
    QCOMPARE(pictureFile(reference), archivePath);

    // A real path, however it is spelt, is never taken for a member.
    const QString realPath = archivePath + QLatin1Char('/') + QString::fromUtf8(member);
    QVERIFY(!parseMemberReference(realPath));
    QVERIFY(!parseMemberReference(QLatin1String("/x/") + reference));
    QCOMPARE(pictureFile(realPath), realPath);
}

void TestArchives::samePagesAsFolder_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("CBZ, deflated") << Kind::Zip;
    QTest::newRow("CBZ, stored") << Kind::ZipStored;
    QTest::newRow("CB7, solid") << Kind::SevenZip;
    QTest::newRow("CBT") << Kind::Tar;
    // libarchive reads RAR with the same code, but cannot write one, and no RAR writer is
    // installed here.
}

void TestArchives::samePagesAsFolder()
{
    QFETCH(Kind, kind);
    QTemporaryDir sandbox;
    const QDir dir(sandbox.path());
    QVERIFY(dir.mkpath(QStringLiteral("folder/pages")));

    QStringList files;
    QList<Entry> entries { { "ComicInfo.xml", "<ComicInfo/>" }, { "pages/", {}, true } };
    for (const Page &page : pages) {
        const QString name = QString::fromUtf8(page.member);
        const QString file = TestUtils::writeImage(
            dir.filePath(QStringLiteral("folder")), name, page.size, page.color);
        files.append(file);
        entries.append({ page.member, readAll(file) });
    }
    const QString archive = dir.filePath(QStringLiteral("book.") + suffixOf(kind));
    QVERIFY(writeArchive(archive, kind, entries));

    // The folder's pictures in the list's name order; the archive's come in the same order.
    std::stable_sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
        return fileNameLessThan(QFileInfo(a).fileName(), QFileInfo(b).fileName());
    });
    const FoundPictures fromFolder = measurePictures(files);
    const FoundPictures fromArchive = measurePictures({ archive });
    QVERIFY(fromArchive.refused.isEmpty());
    QStringList members;
    for (const QString &path : fromArchive.paths)
        members.append(pictureName(path));
    QCOMPARE(members,
        QStringList({ QString::fromUtf8("book.%1 \u203A A.jpg").arg(suffixOf(kind)),
            QString::fromUtf8("book.%1 \u203A b.png").arg(suffixOf(kind)),
            QString::fromUtf8("book.%1 \u203A pages/c.bmp").arg(suffixOf(kind)) }));
    QCOMPARE(fromArchive.sizes, fromFolder.sizes);
    QCOMPARE(
        fromArchive.sizes, QList<QSize>({ QSize(300, 200), QSize(200, 300), QSize(120, 160) }));

    // The pages, as an independent reader renders them, are the same pixel for pixel.
    const QList<QImage> folderPages
        = renderedPages(writePdf(fromFolder, dir.filePath(QStringLiteral("folder.pdf"))));
    const QList<QImage> archivePages
        = renderedPages(writePdf(fromArchive, dir.filePath(QStringLiteral("archive.pdf"))));
    QCOMPARE(folderPages.size(), 3);
    QCOMPARE(archivePages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(
            !TestUtils::darkArea(archivePages.at(i), 100).isEmpty(), qPrintable(members.at(i)));
        QCOMPARE(archivePages.at(i), folderPages.at(i));
    }
}

void TestArchives::sessionReads_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QList<int>>("order"); // indexes of the members, as the reads ask for them
    QTest::addColumn<bool>("inThreads");

    const QList<int> forward = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    const QList<int> backward = { 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 };
    // Twice the same, a member that is not there (-1), and a jump back past what was kept.
    const QList<int> mixed = { 3, 3, 0, -1, 11, 1, 2, 10, 4 };
    for (const Kind kind : { Kind::Zip, Kind::SevenZip, Kind::Tar }) {
        const QByteArray name = suffixOf(kind).toLatin1();
        QTest::addRow("%s forward", name.constData()) << kind << forward << false;
        QTest::addRow("%s backward", name.constData()) << kind << backward << false;
        QTest::addRow("%s mixed", name.constData()) << kind << mixed << false;
        QTest::addRow("%s forward, four threads", name.constData()) << kind << forward << true;
    }
}

void TestArchives::sessionReads()
{
    QFETCH(Kind, kind);
    QFETCH(QList<int>, order);
    QFETCH(bool, inThreads);

    QTemporaryDir sandbox;
    const QString archive = sandbox.filePath(QStringLiteral("book.") + suffixOf(kind));
    QList<Entry> entries;
    for (int i = 0; i < 12; ++i)
        entries.append(grayPicture(QByteArray::number(i) + ".png", 10 * i));
    entries.insert(5, { "ComicInfo.xml", "<ComicInfo/>" });
    QVERIFY(writeArchive(archive, kind, entries));

    const auto read = [&archive](int index) {
        const QByteArray name = index < 0 ? "gone.png" : QByteArray::number(index) + ".png";
        ArchiveProblem problem = ArchiveProblem::Damaged;
        const QByteArray bytes = readArchiveMember(archive, name, &problem);
        return qMakePair(bytes, problem);
    };
    QList<QPair<QByteArray, ArchiveProblem>> expected;
    for (int index : order)
        expected.append(read(index)); // without a session: each read on its own

    const ArchiveReadingSession session;
    const QList<QPair<QByteArray, ArchiveProblem>> withSession
        = inThreads ? QtConcurrent::blockingMapped(order, read) : [&] {
              QList<QPair<QByteArray, ArchiveProblem>> results;
              for (int index : order)
                  results.append(read(index));
              return results;
          }();
    for (int i = 0; i < order.size(); ++i) {
        const int index = order.at(i);
        QCOMPARE(expected.at(i).second, index < 0 ? ArchiveProblem::Missing : ArchiveProblem::None);
        if (index >= 0)
            QCOMPARE(expected.at(i).first, entries.at(index < 5 ? index : index + 1).data);
        QCOMPARE(withSession.at(i), expected.at(i));
    }
}

void TestArchives::foundByName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("foundInFolder"); // by Open Folder and in paginor-cli's folders
    QTest::addColumn<bool>("takenWhenPicked"); // by Open Images, a drop and paginor-cli's inputs

    QTest::newRow("cbz") << "a.cbz" << true << true;
    QTest::newRow("CBR in capitals") << "b.CBR" << true << true;
    QTest::newRow("cb7") << "c.cb7" << true << true;
    QTest::newRow("cbt") << "d.cbt" << true << true;
    QTest::newRow("zip") << "e.zip" << false << true;
    QTest::newRow("rar") << "f.rar" << false << true;
    QTest::newRow("7z") << "g.7z" << false << true;
    QTest::newRow("tar") << "h.tar" << false << true;
    QTest::newRow("suffix in the middle") << "i.cbz.txt" << false << false;
    QTest::newRow("epub") << "j.epub" << false << false;
}

void TestArchives::foundByName()
{
    QFETCH(QString, fileName);
    QFETCH(bool, foundInFolder);
    QFETCH(bool, takenWhenPicked);

    QTemporaryDir sandbox;
    const QString file = sandbox.filePath(fileName);
    QVERIFY(writeArchive(file, Kind::Zip, { grayPicture("1.png", 50) }));
    const QStringList found
        = walkFolder(sandbox.path(), imageFilterPatterns().split(QLatin1Char(' ')));
    QCOMPARE(found, foundInFolder ? QStringList({ file }) : QStringList());
    QCOMPARE(isArchiveFileName(fileName), takenWhenPicked);
    QCOMPARE(measurePictures({ file }).paths.size() == 1
            && parseMemberReference(measurePictures({ file }).paths.value(0)),
        takenWhenPicked);
}

void TestArchives::hostileArchives_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < hostile.size(); ++i)
        QTest::newRow(hostile.at(i).name) << i;
}

void TestArchives::hostileArchives()
{
    QFETCH(int, index);
    const HostileCorpus::HostileArchive &archive = hostile.at(index);
    const QString reason = archiveProblemText(archive.problem);
    const QString fileName = QFileInfo(archive.path).fileName();

    const ArchiveListing listing = listArchive(archive.path);
    const bool wholeArchive
        = archive.problem != ArchiveProblem::None && archive.membersRefused == 0;
    QCOMPARE(listing.problem, wholeArchive ? archive.problem : ArchiveProblem::None);
    QCOMPARE(listing.members.size(), archive.picturesKept);
    QCOMPARE(listing.refused.size(), archive.membersRefused);
    // Reading a refused entry for a page is held to the same limits as listing it.
    for (const RefusedMember &member : listing.refused) {
        QCOMPARE(member.problem, archive.problem);
        ArchiveProblem problem = ArchiveProblem::None;
        QVERIFY(readArchiveMember(archive.path, member.name, &problem).isEmpty());
        QCOMPARE(problem, archive.problem);
    }

    // What is refused is named with its reason; the rest is read all the same.
    const FoundPictures found = measurePictures({ archive.path });
    if (wholeArchive)
        QCOMPARE(found.refused, QStringList({ fileName + QStringLiteral(": ") + reason }));
    QCOMPARE(found.refused.size(), wholeArchive ? 1 : archive.membersRefused);
    for (const QString &refusal : found.refused)
        QVERIFY2(refusal.startsWith(fileName) && refusal.endsWith(reason), qPrintable(refusal));
    for (const QString &picture : found.paths)
        QVERIFY2(!loadImage(picture).isNull(), qPrintable(pictureName(picture)));
}

PAGINOR_TEST_MAIN(TestArchives)
#include "tst_archives.moc"
