// SPDX-License-Identifier: GPL-3.0-or-later
#include "archivefixtures.h"
#include "testutils.h"

#include "pictures/comicinfo.h"
#include "pictures/picturesource.h"

#include <QTemporaryDir>

namespace {

// Puts the given child elements, unescaped, inside an XML declaration and a ComicInfo root, so a
// row spells out just its own fields. A row that needs an ampersand must write it as an entity
// itself. Rows that test a wrong root, broken XML or no XML build their bytes without this helper.
QByteArray comicInfo(const QByteArray &fields)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ComicInfo "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
        + fields + "\n</ComicInfo>\n";
}

} // namespace

// What a comic archive's ComicInfo.xml says of its book, and where it is found.
class TestComicInfo : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each data row as well as before each test, so every row gets a
    // new folder.
    void init();
    void comicInfoFields_data();
    void comicInfoFields();
    void comicInfoInArchives_data();
    void comicInfoInArchives();

private:
    std::unique_ptr<QTemporaryDir> sandbox;
};

void TestComicInfo::init()
{
    // Assigning the new folder destroys the previous one and its files, so the same archive name
    // can be written again in the next row.
    sandbox = std::make_unique<QTemporaryDir>();
    QVERIFY(sandbox->isValid());
}

void TestComicInfo::comicInfoFields_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("title"); // bookTitle()
    QTest::addColumn<QString>("writer");
    QTest::addColumn<bool>("rightToLeft");

    // Series and number are joined by a space, and the title follows after an en dash: Kaze, 12
    // and Dawn give "Kaze 12 – Dawn".
    QTest::newRow("all three") << comicInfo("<Series>Kaze</Series><Number>12</Number>"
                                            "<Title>Dawn</Title><Writer>Aoi Mori</Writer>")
                               << "Kaze 12 – Dawn"
                               << "Aoi Mori" << false;
    QTest::newRow("series and number")
        << comicInfo("<Series>Kaze</Series><Number>12</Number>") << "Kaze 12"
        << "" << false;
    QTest::newRow("title alone") << comicInfo("<Title>Dawn</Title>") << "Dawn"
                                 << "" << false;
    // The comparison ignores case: "kaze" counts as the series "Kaze" and is not appended.
    QTest::newRow("a title that repeats the series")
        << comicInfo("<Series>Kaze</Series><Title>kaze</Title>") << "Kaze"
        << "" << false;
    // White space goes at both ends only; the space inside "A, B" stays.
    QTest::newRow("white space around values")
        << comicInfo("<Series>\n  Kaze \t</Series><Writer> A, B </Writer>") << "Kaze"
        << "A, B" << false;
    // Of the two values tried here, YesAndRightToLeft sets the direction, while a plain Yes in the
    // next row leaves it left to right.
    QTest::newRow("right to left") << comicInfo("<Manga>YesAndRightToLeft</Manga>") << ""
                                   << "" << true;
    QTest::newRow("manga, left to right") << comicInfo("<Manga>Yes</Manga>") << ""
                                          << "" << false;
    QTest::newRow("escaped text") << comicInfo("<Series>Tom &amp; Jerry</Series>") << "Tom & Jerry"
                                  << "" << false;
    // Only the direct children are the book's fields.
    QTest::newRow("nested fields ignored")
        << comicInfo("<Pages><Page><Title>Page one</Title></Page></Pages><Series>Kaze</Series>")
        << "Kaze"
        << "" << false;
    // Well-formed XML, but the root is not ComicInfo, so its Series is not taken.
    QTest::newRow("another root") << QByteArray("<Book><Series>Kaze</Series></Book>") << ""
                                  << "" << false;
    // The data ends inside Writer. The series, already closed, is kept, and the half-read writer
    // "Aoi" is dropped.
    QTest::newRow("broken after the series")
        << QByteArray("<ComicInfo><Series>Kaze</Series><Writer>Aoi") << "Kaze"
        << "" << false;
    QTest::newRow("not XML") << QByteArray("\x89PNG\r\n") << ""
                             << "" << false;
    QTest::newRow("empty") << QByteArray() << ""
                           << "" << false;
    // Entities that expand without end are refused by the reader, not expanded.
    QTest::newRow("entity expansion")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE ComicInfo [<!ENTITY a "
                      "\"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c "
                      "\"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d "
                      "\"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e "
                      "\"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]><ComicInfo><Writer>&e;</Writer>"
                      "<Series>Kaze</Series></ComicInfo>")
        << ""
        << "" << false;
}

void TestComicInfo::comicInfoFields()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, title);
    QFETCH(QString, writer);
    QFETCH(bool, rightToLeft);

    // Broken or empty input has no error to check: the fields that could not be read are simply
    // expected to be empty or false.
    const ComicInfo info = parseComicInfo(xml);
    QCOMPARE(info.bookTitle(), title);
    QCOMPARE(info.writer, writer);
    QCOMPARE(info.rightToLeft, rightToLeft);
}

// Found in every kind of archive, in a folder, in any letter case; never when too large.
void TestComicInfo::comicInfoInArchives_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("padding"); // bytes of notes that make the file larger
    QTest::addColumn<QString>("title");

    // The kind travels through the table as an int and is cast back in the test, which spares the
    // enum a meta-type registration.
    const int zip = int(ArchiveFixtures::Kind::Zip);
    QTest::newRow("zip") << zip << QByteArray("ComicInfo.xml") << 0 << "Kaze";
    QTest::newRow("7z, solid") << int(ArchiveFixtures::Kind::SevenZip)
                               << QByteArray("ComicInfo.xml") << 0 << "Kaze";
    QTest::newRow("tar") << int(ArchiveFixtures::Kind::Tar) << QByteArray("ComicInfo.xml") << 0
                         << "Kaze";
    QTest::newRow("in a folder") << zip << QByteArray("Kaze 01/ComicInfo.xml") << 0 << "Kaze";
    QTest::newRow("lower case") << zip << QByteArray("comicinfo.xml") << 0 << "Kaze";
    // The whole file name has to match, so a longer name that merely starts with it gives no
    // title.
    QTest::newRow("another name") << zip << QByteArray("ComicInfo.xml.bak") << 0 << "";
    QTest::newRow("climbing out") << zip << QByteArray("../ComicInfo.xml") << 0 << "";
    // The markup around the padding takes about 155 bytes, so with 200 taken off, the file ends
    // some 45 bytes below 1024 * 1024.
    QTest::newRow("just under 1 MB")
        << zip << QByteArray("ComicInfo.xml") << 1024 * 1024 - 200 << "Kaze";
    // Here the padding alone is 1024 * 1024 bytes, and the markup takes the file over the limit.
    // The expected title is empty, not cut short.
    QTest::newRow("over 1 MB") << zip << QByteArray("ComicInfo.xml") << 1024 * 1024 << "";
}

void TestComicInfo::comicInfoInArchives()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, name);
    QFETCH(int, padding);
    QFETCH(QString, title);

    const QByteArray xml
        = comicInfo("<Series>Kaze</Series><Notes>" + QByteArray(padding, 'x') + "</Notes>");
    const QString path = sandbox->filePath(
        QStringLiteral("book.") + ArchiveFixtures::suffixOf(ArchiveFixtures::Kind(kind)));
    // The XML stands between two pictures, so it has to be found without being the first or last
    // entry.
    QVERIFY(ArchiveFixtures::writeArchive(path, ArchiveFixtures::Kind(kind),
        { ArchiveFixtures::grayPicture("001.png", 40), { name, xml },
            ArchiveFixtures::grayPicture("002.png", 80) }));
    QCOMPARE(comicInfoOf(path).bookTitle(), title);
    // Pages of that archive only: the title is the book's.
    const FoundPictures found = measurePictures({ path });
    // Two paths for three entries: the XML must not be counted as a page.
    QCOMPARE(found.paths.size(), 2);
    QCOMPARE(bookComicInfo(found.paths).bookTitle(), title);
}

// The class is declared in a .cpp file, so its moc output has to be included below for the test to
// link.
PAGINOR_TEST_MAIN(TestComicInfo)
#include "tst_comicinfo.moc"
