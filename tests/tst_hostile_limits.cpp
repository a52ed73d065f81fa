// SPDX-License-Identifier: GPL-3.0-or-later
// Archives and pictures held to what they actually produce: entries counted as they come out,
// whatever their names and headers claim; blank pages that compress far are no bombs; damage
// costs its member only; entries of one name keep their order; names have a length; a thousand
// archives do not hold a thousand files open; a JPEG is read only as far as it goes.
#include "archivefixtures.h"
#include "testutils.h"

#include "pdf/pdfwriter.h"
#include "pictures/archivereading.h"
#include "pictures/archivesession.h"
#include "pictures/imageloading.h"
#include "pictures/picturesource.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <poppler-qt6.h>

using namespace ArchiveFixtures;

namespace {

QByteArray noise(int size, quint32 seed = 7)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// A scanned page of A4 at 300 dpi, 8 bits a pixel, white but for `lines` black lines of text,
// stored as `format` without compression: a few bytes of it once deflated.
QByteArray blankPage(const char *format, int lines)
{
    QImage page(2480, 3508, QImage::Format_Grayscale8);
    page.fill(255);
    for (int line = 0; line < lines; ++line) {
        for (int y = 400 + 120 * line; y < 440 + 120 * line; ++y)
            std::memset(page.scanLine(y) + 300, 0, 1800);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setCompression(0);
    writer.write(page);
    return bytes;
}

// The same picture in the noise of a BMP: it compresses not at all.
Entry noisePicture(const QByteArray &name, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(3);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = random.generate() | 0xFF000000;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "bmp");
    return { name, bytes };
}

QStringList memberNames(const ArchiveListing &listing)
{
    QStringList names;
    for (const ArchiveMember &member : listing.members)
        names.append(QString::fromUtf8(member.name));
    return names;
}

QStringList refusedNames(const ArchiveListing &listing)
{
    QStringList names;
    for (const RefusedMember &member : listing.refused)
        names.append(QString::fromUtf8(member.name));
    return names;
}

// The pages of a book written from the pictures, as poppler renders them (72 dpi).
QList<QImage> writtenPages(const QStringList &paths, const QString &target, int threads = 2)
{
    QList<PageSource> sources;
    for (const QString &path : paths)
        sources.append({ path, Turn::None });
    PdfWriter writer;
    writer.setThreadCount(threads);
    QList<QImage> pages;
    if (writer.write(sources, DisplayGeometry { 100, 300, 400 }, target)
        != PdfWriter::Result::Written)
        return pages;
    const std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(target);
    for (int i = 0; document && i < document->numPages(); ++i)
        pages.append(TestUtils::renderPage(*document, i, 72));
    return pages;
}

int centreGray(const QImage &page)
{
    return qGray(page.pixel(page.width() / 2, page.height() / 2));
}

} // namespace

class TestHostileLimits : public QObject
{
    Q_OBJECT

private slots:
    void entriesHeldToWhatTheyProduce_data();
    void entriesHeldToWhatTheyProduce();
    void damageCostsItsMemberOnly_data();
    void damageCostsItsMemberOnly();
    void entriesOfOneNameKeepTheirOrder_data();
    void entriesOfOneNameKeepTheirOrder();
    void namesHaveALength_data();
    void namesHaveALength();
    void manyArchivesUnderFewOpenFiles_data();
    void manyArchivesUnderFewOpenFiles();
    void jpegReadOnlyToItsEnd();
};

void TestHostileLimits::entriesHeldToWhatTheyProduce_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<QStringList>("kept"); // the pictures listed, each a page
    QTest::addColumn<QStringList>("refused"); // entries refused, as compression bombs

    const Entry first = grayPicture("1.png", 40);
    const Entry last = grayPicture("2.png", 80);
    const QByteArray zeros(8 * 1024 * 1024, '\0');
    const QStringList both = { "1.png", "2.png" };

    // A member of zeros expands thousands of times; beside 2 MB of noise, the archive as a
    // whole does not.
    QTest::newRow("CB7, member of zeros beside noise")
        << Kind::SevenZip
        << QList<Entry>({ first, { "extras.dat", noise(2 * 1024 * 1024) },
               { "bomb.bmp", QByteArray(20 * 1024 * 1024, '\0') }, last })
        << QStringList({ "1.png" }) << QStringList({ "bomb.bmp" });
    // Passed over by name, but where passing it means decompressing it, no further than the
    // limits; what lies behind it cannot be reached.
    for (const Kind kind : { Kind::TarGzip, Kind::SevenZip }) {
        QTest::addRow("%s, ComicInfo.xml of zeros", kind == Kind::TarGzip ? "CBT.gz" : "CB7")
            << kind << QList<Entry>({ first, { "ComicInfo.xml", zeros }, last })
            << QStringList({ "1.png" }) << QStringList({ "ComicInfo.xml" });
    }
    // ZIP finds each entry from its directory: what is passed over is not read at all.
    QTest::newRow("CBZ, ComicInfo.xml of zeros")
        << Kind::Zip << QList<Entry>({ first, { "ComicInfo.xml", zeros }, last }) << both
        << QStringList();

    // Blank pages stored without compression do expand hundreds of times: they are pages.
    const QByteArray bmpTitle = blankPage("bmp", 4);
    for (const Kind kind : { Kind::Zip, Kind::TarGzip, Kind::SevenZip }) {
        QTest::addRow("%s, title page as a BMP", qPrintable(suffixOf(kind)))
            << kind << QList<Entry>({ { "1.bmp", bmpTitle }, last })
            << QStringList({ "1.bmp", "2.png" }) << QStringList();
    }
    QTest::newRow("CBZ, blank page as a TIFF")
        << Kind::Zip << QList<Entry>({ { "1.tif", blankPage("tiff", 1) }, last })
        << QStringList({ "1.tif", "2.png" }) << QStringList();
}

void TestHostileLimits::entriesHeldToWhatTheyProduce()
{
    QFETCH(Kind, kind);
    QFETCH(QList<Entry>, entries);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, refused);

    QTemporaryDir sandbox;
    const QString archive = sandbox.filePath(QStringLiteral("book.") + suffixOf(kind));
    QVERIFY(writeArchive(archive, kind, entries));

    const ArchiveListing listing = listArchive(archive);
    QCOMPARE(listing.problem, ArchiveProblem::None);
    QCOMPARE(memberNames(listing), kept);
    QCOMPARE(refusedNames(listing), refused);
    for (const RefusedMember &member : listing.refused) {
        QCOMPARE(member.problem, ArchiveProblem::CompressionBomb);
        ArchiveProblem problem = ArchiveProblem::None;
        QVERIFY(readArchiveMember(archive, member.name, &problem).isEmpty());
        QCOMPARE(problem, ArchiveProblem::CompressionBomb);
    }

    // Every picture kept is a page, and a page with its lines of text on it.
    const FoundPictures found = measurePictures({ archive });
    const QList<QImage> pages
        = writtenPages(found.paths, sandbox.filePath(QStringLiteral("book.pdf")));
    QCOMPARE(pages.size(), kept.size());
    for (const QImage &page : pages)
        QVERIFY(!TestUtils::darkArea(page, 100).isEmpty());
}

void TestHostileLimits::damageCostsItsMemberOnly_data()
{
    QTest::addColumn<QSize>("damagedSize"); // of the damaged BMP of noise
    QTest::addColumn<int>("position"); // of the damaged member among three

    // Smaller than what is read to measure a picture, and larger.
    for (const QSize &size : { QSize(40, 40), QSize(300, 300) }) {
        for (int position : { 0, 1, 2 }) {
            QTest::addRow(
                "%d KB, member %d of 3", size.width() * size.height() * 4 / 1024, position + 1)
                << size << position;
        }
    }
}

void TestHostileLimits::damageCostsItsMemberOnly()
{
    QFETCH(QSize, damagedSize);
    QFETCH(int, position);

    QTemporaryDir sandbox;
    QList<Entry> entries = { grayPicture("a.png", 20), grayPicture("b.png", 60) };
    entries.insert(position, noisePicture("damaged.bmp", damagedSize));
    const QString archive = sandbox.filePath(QStringLiteral("book.cbz"));
    QVERIFY(writeArchive(archive, Kind::Zip, entries));
    // Noise is stored as it is inside the deflate stream: a byte changed in its middle is found
    // by the member's checksum only.
    QByteArray bytes = readAll(archive);
    const qsizetype start = bytes.indexOf("damaged.bmp") + 11;
    const qsizetype middle = start + entries.at(position).data.size() / 2;
    bytes[middle] = char(bytes.at(middle) ^ 0x5A);
    QVERIFY(TestUtils::writeFile(sandbox.path(), QStringLiteral("book.cbz"), bytes) == archive);

    // Found while the picture is measured (a small one is read whole), or when its page is
    // made: either way it is named, and the other two are pages.
    const ArchiveListing listing = listArchive(archive);
    QCOMPARE(listing.problem, ArchiveProblem::None);
    QStringList names = memberNames(listing);
    names.removeOne(QStringLiteral("damaged.bmp"));
    QCOMPARE(names, QStringList({ "a.png", "b.png" }));
    for (const RefusedMember &member : listing.refused) {
        QCOMPARE(member.name, QByteArray("damaged.bmp"));
        QCOMPARE(member.problem, ArchiveProblem::Damaged);
    }

    const FoundPictures found = measurePictures({ archive });
    QList<PageSource> sources;
    for (const QString &path : found.paths)
        sources.append({ path, Turn::None });
    PdfWriter writer;
    writer.setThreadCount(2);
    const QString pdf = sandbox.filePath(QStringLiteral("book.pdf"));
    QCOMPARE(
        writer.write(sources, DisplayGeometry { 100, 300, 400 }, pdf), PdfWriter::Result::Written);
    QCOMPARE(listing.refused.size() + writer.unreadableFiles().size(), 1);
    QList<int> grays = TestUtils::pageCentreGrays(pdf, 72);
    // The page of a member found damaged late is left blank.
    grays.removeOne(255);
    QCOMPARE(grays, QList<int>({ 20, 60 }));
}

void TestHostileLimits::entriesOfOneNameKeepTheirOrder_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("threads");
    for (const Kind kind : { Kind::Zip, Kind::SevenZip, Kind::Tar }) {
        for (int threads : { 1, 4 })
            QTest::addRow("%s, %d threads", qPrintable(suffixOf(kind)), threads) << kind << threads;
    }
}

void TestHostileLimits::entriesOfOneNameKeepTheirOrder()
{
    QFETCH(Kind, kind);
    QFETCH(int, threads);

    QTemporaryDir sandbox;
    const QString archive = sandbox.filePath(QStringLiteral("book.") + suffixOf(kind));
    QList<Entry> entries;
    const QList<int> grays = { 30, 200, 110, 160, 70 };
    for (int i = 0; i < grays.size(); ++i)
        entries.append(grayPicture(i < 3 ? "p.png" : "q.png", grays.at(i)));
    QVERIFY(writeArchive(archive, kind, entries));

    const FoundPictures found = measurePictures({ archive });
    QCOMPARE(found.paths.size(), grays.size());
    // The first of a name is referred to as before; a later one by its number, and only so.
    QList<int> occurrences;
    for (const QString &path : found.paths) {
        int occurrence = -1;
        QVERIFY(parseMemberReference(path, nullptr, nullptr, &occurrence));
        occurrences.append(occurrence);
    }
    QCOMPARE(occurrences, QList<int>({ 0, 1, 2, 0, 1 }));
    QCOMPARE(found.paths.constFirst(), memberReference(archive, "p.png"));
    for (const char *suffix : { "!0", "!x", "!1!2", "!01" })
        QVERIFY2(!parseMemberReference(found.paths.constFirst() + QLatin1String(suffix)), suffix);
    // Each is a picture of its own, read as itself from the last one back, with no session.
    for (qsizetype i = found.paths.size() - 1; i >= 0; --i) {
        const QImage picture = loadImage(found.paths.at(i));
        QVERIFY(!picture.isNull());
        QCOMPARE(qGray(picture.pixel(5, 5)), grays.at(i));
    }
    // In the archive's order on the pages, whatever the threads.
    QList<int> pageGrays;
    for (const QImage &page :
        writtenPages(found.paths, sandbox.filePath(QStringLiteral("book.pdf")), threads))
        pageGrays.append(centreGray(page));
    QCOMPARE(pageGrays, grays);
}

void TestHostileLimits::namesHaveALength_data()
{
    QTest::addColumn<int>("nameBytes");
    QTest::addColumn<int>("entries");
    QTest::addColumn<ArchiveProblem>("problem"); // of the archive as a whole

    // One name of 100 KB beside a plain one: the long one is refused, kept short to be named.
    QTest::newRow("one name of 100 KB") << 100 * 1024 << 1 << ArchiveProblem::None;
    // Names within the length, but 4.5 MB of them in all; or too long, and more than 4 MB of them
    // to read.
    QTest::newRow("5,000 names of 900 bytes") << 900 << 5000 << ArchiveProblem::NamesTooLong;
    QTest::newRow("five names of 900 KB") << 900 * 1024 << 5 << ArchiveProblem::NamesTooLong;
}

void TestHostileLimits::namesHaveALength()
{
    QFETCH(int, nameBytes);
    QFETCH(int, entries);
    QFETCH(ArchiveProblem, problem);

    QTemporaryDir sandbox;
    const QByteArray picture = grayPicture("x.png", 90, QSize(2, 2)).data;
    QList<Entry> list = { { "plain.png", picture } };
    for (int i = 0; i < entries; ++i) {
        const QByteArray number = QByteArray::number(i).rightJustified(5, '0');
        list.append({ number + QByteArray(nameBytes - 9, 'n') + ".png", picture });
    }
    const QString archive = sandbox.filePath(QStringLiteral("names.cbt"));
    QVERIFY(writeArchive(archive, Kind::Tar, list));

    const ArchiveListing listing = listArchive(archive);
    QCOMPARE(listing.problem, problem);
    if (problem != ArchiveProblem::None) {
        QVERIFY(listing.members.isEmpty());
        return;
    }
    QCOMPARE(memberNames(listing), QStringList({ "plain.png" }));
    QCOMPARE(listing.refused.size(), entries);
    for (const RefusedMember &member : listing.refused) {
        QCOMPARE(member.problem, ArchiveProblem::NameTooLong);
        QVERIFY2(member.name.size() <= maxShownNameBytes + 3, qPrintable(member.name.left(40)));
    }
    const FoundPictures found = measurePictures({ archive });
    QCOMPARE(found.paths.size(), 1);
    for (const QString &refusal : found.refused)
        QVERIFY2(refusal.size() < 400, qPrintable(refusal.left(80)));
}

void TestHostileLimits::manyArchivesUnderFewOpenFiles_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("books");
    QTest::newRow("one book") << QStringList() << 1;
    QTest::newRow("a book each") << QStringList({ "--each" }) << 100;
}

void TestHostileLimits::manyArchivesUnderFewOpenFiles()
{
    QFETCH(QStringList, options);
    QFETCH(int, books);

    // A hundred one-chapter archives, with 64 files open at most.
    QTemporaryDir sandbox;
    QDir dir(sandbox.path());
    QVERIFY(dir.mkdir(QStringLiteral("chapters")) && dir.mkdir(QStringLiteral("books")));
    QStringList archives;
    for (int i = 0; i < 100; ++i) {
        const QString archive
            = dir.filePath(QStringLiteral("chapters/%1.cbz").arg(i, 3, 10, QLatin1Char('0')));
        QVERIFY(writeArchive(archive, Kind::Zip, { grayPicture("page.png", 50) }));
        archives.append(archive);
    }
    const QString config = TestUtils::writeFile(sandbox.path(), QStringLiteral("config.ini"),
        "[General]\nDisplayDpi=100\nDisplayWidth=300\nDisplayHeight=400\n");
    const QString target = books == 1 ? dir.filePath(QStringLiteral("books/all.pdf"))
                                      : dir.filePath(QStringLiteral("books"));
    const TestUtils::ProgramRun run = TestUtils::runProgram(QStringLiteral(PAGINOR_CLI_PATH),
        QStringList({ "-q", "-j", "4", "--config", config, "-o", target }) + options + archives,
        QString(), QStringLiteral("ulimit -n 64"));
    QVERIFY2(run.exitCode == 0, qPrintable(run.standardError.left(2000)));
    QCOMPARE(run.standardError, QString());

    const QStringList pdfs = QDir(dir.filePath(QStringLiteral("books")))
                                 .entryList({ QStringLiteral("*.pdf") }, QDir::Files, QDir::Name);
    QCOMPARE(pdfs.size(), books);
    int pages = 0;
    for (const QString &pdf : pdfs) {
        const QList<int> grays
            = TestUtils::pageCentreGrays(dir.filePath(QStringLiteral("books/") + pdf), 36);
        pages += int(grays.size());
        for (int gray : grays)
            QCOMPARE(gray, 50);
    }
    QCOMPARE(pages, 100);
}

void TestHostileLimits::jpegReadOnlyToItsEnd()
{
#ifdef __SANITIZE_ADDRESS__
    QSKIP("the address sanitizer reserves far more address space than the limit leaves");
#endif
    // A gray JPEG of the display's size with 3 GB after its end (a sparse file: no disk is
    // taken), under a limit of 2 GB of address space: read whole, it could not be held.
    QTemporaryDir sandbox;
    QImage gray(300, 400, QImage::Format_Grayscale8);
    gray.fill(90);
    const QString jpeg = sandbox.filePath(QStringLiteral("tail.jpg"));
    QVERIFY(gray.save(jpeg, "jpeg", 90));
    const qint64 pictureBytes = QFileInfo(jpeg).size();
    {
        QFile file(jpeg);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(qint64(3) << 30));
    }
    const QString config = TestUtils::writeFile(sandbox.path(), QStringLiteral("config.ini"),
        "[General]\nDisplayDpi=100\nDisplayWidth=300\nDisplayHeight=400\n");
    for (const char *encoding : { "jpeg", "lossless" }) {
        const QString pdf = sandbox.filePath(QStringLiteral("%1.pdf").arg(encoding));
        const TestUtils::ProgramRun run = TestUtils::runProgram(QStringLiteral(PAGINOR_CLI_PATH),
            { "-q", "-j", "2", "--encoding", encoding, "--config", config, "-o", pdf, jpeg },
            QString(), QStringLiteral("ulimit -v 2097152"));
        QVERIFY2(run.exitCode == 0, qPrintable(run.standardError));
        const QList<int> grays = TestUtils::pageCentreGrays(pdf, 36);
        QCOMPARE(grays.size(), 1);
        QVERIFY2(
            qAbs(grays.constFirst() - 90) <= 2, qPrintable(QString::number(grays.constFirst())));
        // Embedded as it is, the JPEG comes without what follows it.
        QVERIFY(QFileInfo(pdf).size() < pictureBytes + 64 * 1024);
    }
}

PAGINOR_TEST_MAIN(TestHostileLimits)
#include "tst_hostile_limits.moc"
