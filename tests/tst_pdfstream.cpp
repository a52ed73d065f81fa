// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include "pdf/pdfstream.h"
#include "pdf/pdfvalues.h"
#include "settings/presets.h"

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <poppler-qt6.h>

// The document's own syntax, read back by other programs; the pages' pictures are tested with
// the writer.
class TestPdfStream : public QObject
{
    Q_OBJECT

private slots:
    void numbers_data();
    void numbers();
    void pageLengthReadsBackAsTheDisplay_data();
    void pageLengthReadsBackAsTheDisplay();
    void textStrings_data();
    void textStrings();
    void bookmarksWithoutOpeningTheirPane();
    void extraCatalogEntries();
    void firstFailedWriteEndsTheDocument();
    void sizeIsKnownBeforehand_data();
    void sizeIsKnownBeforehand();
};

namespace {

// A device that takes `room` bytes and refuses every write after that, as a full disk does.
class FullDevice : public QIODevice
{
public:
    explicit FullDevice(qint64 room) : room(room)
    {
        open(QIODevice::WriteOnly);
    }
    qint64 written = 0;

protected:
    qint64 readData(char *, qint64) override
    {
        return -1;
    }
    qint64 writeData(const char *, qint64 size) override
    {
        if (written + size > room) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        written += size;
        return size;
    }

private:
    const qint64 room;
};

EncodedPage grayPage(const QSize &size, const QPoint &position)
{
    EncodedPage page;
    page.pixels = size;
    page.position = position;
    // Flate of a gray picture without predictor: a zlib stream of width x height bytes of 128.
    page.data = qCompress(QByteArray(size.width() * size.height(), char(128))).mid(4);
    return page;
}

} // namespace

void TestPdfStream::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("whole") << 768.0 << QByteArray("768");
    QTest::newRow("fraction") << 351.041137633 << QByteArray("351.0411");
    QTest::newRow("trailing zeros") << 257.28 << QByteArray("257.28");
    QTest::newRow("tiny") << 0.00001 << QByteArray("0");
    QTest::newRow("negative tiny") << -0.00001 << QByteArray("0");
    QTest::newRow("large, no exponent") << 12345678.9 << QByteArray("12345678.9");
}

void TestPdfStream::numbers()
{
    QFETCH(double, value);
    QFETCH(QByteArray, text);
    QCOMPARE(pdfNumber(value), text);
}

// The page's size in points, as a reader that takes decimals exactly reads it and multiplies it
// back by dpi / 72, is the display's size in pixels, or a hair over it: a reader that rounds the
// page down to whole pixels (pdf.js does) must not lose a row of the picture.
void TestPdfStream::pageLengthReadsBackAsTheDisplay_data()
{
    QTest::addColumn<int>("pixels");
    QTest::addColumn<double>("dpi");

    const QMap<QString, Preset> presets = builtInPresets();
    for (auto it = presets.cbegin(); it != presets.cend(); ++it) {
        QTest::addRow("%s, width", qPrintable(it.key())) << it->displayWidth << it->displayDpi;
        QTest::addRow("%s, height", qPrintable(it.key())) << it->displayHeight << it->displayDpi;
    }
    QTest::newRow("one pixel") << 1 << 157.52;
    QTest::newRow("99.99 dpi") << 935 << 99.99;
    QTest::newRow("212.345 dpi, odd") << 1681 << 212.345;
    QTest::newRow("600.7 dpi, odd") << 1263 << 600.7;
    QTest::newRow("1/3 dpi") << 7 << 1.0 / 3;
    QTest::newRow("200 inches") << 300 << 1.5;
    QTest::newRow("8000 pixels") << 8000 << 1200.0;
}

void TestPdfStream::pageLengthReadsBackAsTheDisplay()
{
    QFETCH(int, pixels);
    QFETCH(double, dpi);

    const QByteArray text = pdfPageLength(pixels, dpi);
    bool ok = false;
    const double back = text.toDouble(&ok) * (dpi / 72.0);
    QVERIFY2(ok && !text.contains('e'), text.constData());
    QVERIFY2(back >= pixels && back - pixels < 1e-9,
        qPrintable(QStringLiteral("%1 pt: %2 pixels").arg(text).arg(back, 0, 'g', 17)));
}

// Plain ASCII stays readable to tools that print strings as they are (UTF-16 they show as
// "þÿ" and bytes); every text reads back as it was.
void TestPdfStream::textStrings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written"); // as the info dictionary holds it

    QTest::newRow("plain") << "Chapter 01" << QByteArray("(Chapter 01)");
    QTest::newRow("empty") << "" << QByteArray("()");
    QTest::newRow("parentheses and backslashes")
        << "a (b) c\\ ((" << QByteArray("(a \\(b\\) c\\\\ \\(\\()");
    QTest::newRow("accent") << "Bände" << QByteArray("<FEFF004200E4006E00640065>");
    QTest::newRow("a tab is no printable ASCII") << "a\tb" << QByteArray("<FEFF006100090062>");
    QTest::newRow("beyond the first plane")
        << QString::fromUtf8("\xF0\x9F\x93\x96") << QByteArray("<FEFFD83DDCD6>");
}

void TestPdfStream::textStrings()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, written);

    QCOMPARE(pdfTextString(text), written);
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    PdfStream pdf(&buffer, QSize(100, 200), 72);
    QVERIFY(pdf.begin());
    QVERIFY(pdf.appendPage(grayPage(QSize(50, 40), QPoint(25, 80))));
    QVERIFY(pdf.appendPage(EncodedPage()));
    const DocumentInfo info { text, QStringLiteral("Paginor"), QStringLiteral("Paginor 1.0"),
        QDateTime(), text };
    const QList<OutlineEntry> outline { { text, 0, { { QStringLiteral("x"), 1, {} } } } };
    QVERIFY(pdf.finish(info, QByteArray(), outline));
    buffer.close();
    QVERIFY(buffer.data().contains("/Title " + written));

    QTemporaryDir dir;
    auto document = TestUtils::openPdf(
        TestUtils::writeFile(dir.path(), QStringLiteral("t.pdf"), buffer.data()));
    QVERIFY(document);
    QCOMPARE(document->info(QStringLiteral("Title")), text);
    QCOMPARE(document->info(QStringLiteral("Author")), text);
    const QList<Poppler::OutlineItem> items = document->outline();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.constFirst().name(), text);
}

// A reader that honours the catalog's page mode would open the book on its bookmarks instead of
// its first page.
void TestPdfStream::bookmarksWithoutOpeningTheirPane()
{
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    PdfStream pdf(&buffer, QSize(100, 200), 72);
    QVERIFY(pdf.begin());
    QVERIFY(pdf.appendPage(grayPage(QSize(50, 40), QPoint(25, 80))));
    QVERIFY(pdf.appendPage(grayPage(QSize(50, 40), QPoint(25, 80))));
    QVERIFY(pdf.finish(DocumentInfo(), QByteArray(),
        { { QStringLiteral("a"), 0, {} }, { QStringLiteral("b"), 1, {} } }));
    buffer.close();

    QTemporaryDir dir;
    auto document = TestUtils::openPdf(
        TestUtils::writeFile(dir.path(), QStringLiteral("b.pdf"), buffer.data()));
    QVERIFY(document);
    QCOMPARE(document->outline().size(), 2);
    QCOMPARE(document->pageMode(), Poppler::Document::UseNone);
}

void TestPdfStream::extraCatalogEntries()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("r2l.pdf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    PdfStream pdf(&file, QSize(100, 200), 72);
    QVERIFY(pdf.begin());
    QVERIFY(pdf.appendPage(grayPage(QSize(50, 40), QPoint(25, 80))));
    QVERIFY(pdf.appendPage(EncodedPage()));
    const DocumentInfo info { QStringLiteral("Bände 1–2"), QStringLiteral("Paginor"),
        QStringLiteral("Paginor 1.0"), QDateTime::currentDateTime() };
    QVERIFY(pdf.finish(info, "/ViewerPreferences << /Direction /R2L >>"));
    file.close();

    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    if (!qpdf.isEmpty()) {
        QProcess show;
        show.start(qpdf, { QStringLiteral("--show-object=1"), file.fileName() });
        QVERIFY(show.waitForFinished(30000));
        QCOMPARE(show.exitCode(), 0);
        QVERIFY2(show.readAllStandardOutput().contains("/Direction /R2L"), "catalog");
    }
    auto document = TestUtils::openPdf(file.fileName());
    QVERIFY(document);
    QCOMPARE(document->numPages(), 2);
    QCOMPARE(document->info(QStringLiteral("Title")), info.title);
    // The picture, mid-gray, at (25, 80) on the 100 x 200 pixel grid; the rest is paper.
    const QImage page = TestUtils::renderPage(*document, 0, 72);
    // (the renderer paints every pixel an edge touches: one more across and down at most)
    const QRect drawn = TestUtils::darkArea(page, 250);
    QCOMPARE(drawn.topLeft(), QPoint(25, 80));
    QVERIFY(drawn.width() - 50 <= 1 && drawn.width() >= 50);
    QVERIFY(drawn.height() - 40 <= 1 && drawn.height() >= 40);
    QVERIFY(TestUtils::darkArea(TestUtils::renderPage(*document, 1, 72), 250).isEmpty());
}

void TestPdfStream::firstFailedWriteEndsTheDocument()
{
    FullDevice device(4000);
    PdfStream pdf(&device, QSize(100, 200), 72);
    QVERIFY(pdf.begin());
    // Pages of 1500 bytes each (never read back, so any bytes do): the third meets the limit.
    EncodedPage page = grayPage(QSize(100, 100), QPoint());
    page.data = QByteArray(1500, 'x');
    QVERIFY(pdf.appendPage(page));
    QVERIFY(pdf.appendPage(page));
    const bool failed = !pdf.appendPage(page);
    QVERIFY(failed);
    const qint64 writtenWhenFailed = device.written;
    QVERIFY(!pdf.appendPage(EncodedPage()));
    QVERIFY(!pdf.finish(DocumentInfo()));
    QCOMPARE(device.written, writtenWhenFailed);
    QVERIFY2(
        pdf.errorString().contains(QLatin1String("No space left")), qPrintable(pdf.errorString()));
}

// The size of the finished file, told before its pages are written, is the size it gets to the
// byte: a size limit on files relies on it. Object numbers that grow a digit, bookmarks and
// pages without pictures change the tail of the file.
void TestPdfStream::sizeIsKnownBeforehand_data()
{
    QTest::addColumn<int>("pictures");
    QTest::addColumn<int>("blanks");
    QTest::addColumn<bool>("bookmarks");

    QTest::newRow("nothing yet") << 0 << 0 << false;
    QTest::newRow("one picture") << 1 << 0 << false;
    QTest::newRow("numbers past 9 and 99") << 40 << 0 << false;
    QTest::newRow("blank pages among them") << 5 << 5 << false;
    QTest::newRow("bookmarks") << 12 << 1 << true;
}

void TestPdfStream::sizeIsKnownBeforehand()
{
    QFETCH(int, pictures);
    QFETCH(int, blanks);
    QFETCH(bool, bookmarks);

    QList<EncodedPage> pages;
    for (int i = 0; i < pictures + blanks; ++i)
        pages << (i % 2 == 1 && blanks > i / 2 ? EncodedPage()
                                               : grayPage(QSize(10 + i, 20), QPoint(i, 0)));
    QList<OutlineEntry> outline;
    if (bookmarks)
        outline = { { QStringLiteral("Première"), 0, { { QStringLiteral("b"), 1, {} } } },
            { QStringLiteral("東京"), 5, {} } };
    const DocumentInfo info { QStringLiteral("t"), QStringLiteral("Paginor"),
        QStringLiteral("Paginor 1.0"), QDateTime::currentDateTime(), QStringLiteral("Ann") };

    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    PdfStream pdf(&buffer, QSize(100, 200), 72);
    QVERIFY(pdf.begin());
    qint64 bytes = 0;
    QList<int> objects;
    for (const EncodedPage &page : std::as_const(pages)) {
        int objectsBefore = 0;
        for (const int count : std::as_const(objects))
            objectsBefore += count;
        bytes += pdf.pageSize(page, objectsBefore);
        objects << PdfStream::objectCount(page);
    }
    const qint64 foretold = pdf.finishedSize(info, QByteArray(), outline, bytes, objects);
    for (const EncodedPage &page : std::as_const(pages))
        QVERIFY(pdf.appendPage(page));
    QVERIFY(pdf.finish(info, QByteArray(), outline));
    buffer.close();

    QCOMPARE(foretold, buffer.data().size());
    // And the file is one a reader takes, bookmarks and all.
    QTemporaryDir dir;
    const QString path = TestUtils::writeFile(dir.path(), QStringLiteral("s.pdf"), buffer.data());
    auto document = TestUtils::openPdf(path);
    QVERIFY(document);
    QCOMPARE(document->numPages(), pages.size());
    QCOMPARE(document->outline().size(), bookmarks ? 2 : 0);
    QCOMPARE(document->info(QStringLiteral("Author")), info.author);
}

PAGINOR_TEST_MAIN(TestPdfStream)
#include "tst_pdfstream.moc"
