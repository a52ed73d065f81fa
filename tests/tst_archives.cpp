// Comic book archives read in place: member references, the pictures they give and the pages
// written from them, compared with the same pictures in a folder.
#include "archivefixtures.h"
#include "testutils.h"

#include "core/archivereading.h"
#include "core/imageloading.h"
#include "core/nameorder.h"
#include "core/pdfwriter.h"
#include "core/picturesource.h"

#include <QDir>
#include <QTemporaryDir>

#include <poppler-qt6.h>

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
    void memberReferences_data();
    void memberReferences();
    void samePagesAsFolder_data();
    void samePagesAsFolder();
};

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
    sortPathsByFileName(files);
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

PAGINOR_TEST_MAIN(TestArchives)
#include "tst_archives.moc"
