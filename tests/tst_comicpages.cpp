// SPDX-License-Identifier: GPL-3.0-or-later
#include "archivefixtures.h"
#include "testutils.h"

#include "pages/displaygeometry.h"
#include "pdf/pageimage.h"
#include "pdf/pageoptions.h"
#include "pdf/pdfwriter.h"
#include "pictures/picturesource.h"

#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <poppler-qt6.h>

using ArchiveFixtures::Entry;

namespace {

// At 72 dpi a display pixel is a point, and a page rendered at 72 dpi shows each pixel as is.
const DisplayGeometry pointGrid { 72.0, 200, 280 };

// A picture of `size`: its left half black, its right half white.
QImage halves(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(QRect(0, 0, size.width() / 2, size.height()), Qt::black);
    return image;
}

// How a page looks, from poppler's rendering at 72 dpi: "^" a turned spread with its dark half
// on top, "v" with it below, "|" a spread standing as it is (dark left), "d" dark, "l" light.
QChar pageLook(const QImage &page)
{
    const auto dark = [&page](double x, double y) {
        return qGray(page.pixel(int(x * page.width()), int(y * page.height()))) < 128;
    };
    const bool top = dark(0.5, 0.3);
    const bool bottom = dark(0.5, 0.7);
    const bool left = dark(0.3, 0.5);
    const bool right = dark(0.7, 0.5);
    if (top && !bottom && left == right)
        return QLatin1Char('^');
    if (!top && bottom && left == right)
        return QLatin1Char('v');
    if (left && !right)
        return QLatin1Char('|');
    if (top && bottom && left && right)
        return QLatin1Char('d');
    if (!top && !bottom && !left && !right)
        return QLatin1Char('l');
    return QLatin1Char('?');
}

// What qpdf shows of the catalog (the object the trailer's /Root names), white space made single.
QByteArray catalogOf(const QString &pdf)
{
    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    QProcess show;
    show.start(qpdf, { QStringLiteral("--show-object=trailer"), pdf });
    show.waitForFinished(30000);
    const QByteArray trailer = show.readAllStandardOutput();
    const qsizetype at = trailer.indexOf("/Root ");
    if (at < 0)
        return QByteArray();
    const QByteArray root = trailer.mid(at + 6).split(' ').value(0);
    show.start(qpdf, { QStringLiteral("--show-object=%1").arg(QString::fromLatin1(root)), pdf });
    show.waitForFinished(30000);
    return show.readAllStandardOutput().simplified();
}

QByteArray comicInfo(const QByteArray &fields)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ComicInfo "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
        + fields + "\n</ComicInfo>\n";
}

} // namespace

// Spreads turned and halved, the page's border, and the book's details from its ComicInfo.xml,
// read back with poppler and qpdf.
class TestComicPages : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void turnedSpreads_data();
    void turnedSpreads();
    void pageBorder_data();
    void pageBorder();
    void comicMetadata_data();
    void comicMetadata();

private:
    std::unique_ptr<QTemporaryDir> sandbox;
};

void TestComicPages::init()
{
    sandbox = std::make_unique<QTemporaryDir>();
    QVERIFY(sandbox->isValid());
}

void TestComicPages::turnedSpreads_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("turn");
    QTest::addColumn<int>("split");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<QString>("pages"); // pageLook() of each page of the picture

    const int none = int(Turn::None);
    const int rotate = int(SpreadSplit::Rotate);
    const int both = int(SpreadSplit::Both);
    const QSize spread(400, 280);
    // The half read first is on top: the left one, or the right one when read right to left.
    QTest::newRow("rotate") << spread << none << rotate << false << "^";
    QTest::newRow("rotate, right to left") << spread << none << rotate << true << "v";
    QTest::newRow("both") << spread << none << both << false << "^dl";
    QTest::newRow("both, right to left") << spread << none << both << true << "vld";
    QTest::newRow("both, odd width") << QSize(401, 281) << none << both << false << "^dl";
    QTest::newRow("rotate, portrait stays") << QSize(200, 280) << none << rotate << false << "|";
    QTest::newRow("both, portrait stays") << QSize(200, 280) << none << both << true << "|";
    // A row marked RL or RR is turned as marked, never split.
    QTest::newRow("both, marked RL") << spread << int(Turn::Left) << both << false << "v";
    QTest::newRow("rotate, marked RR") << spread << int(Turn::Right) << rotate << true << "^";
    // A display wider than tall shows a spread best as it stands.
    QTest::newRow("rotate, landscape display") << spread << none << rotate << false << "|";
    QTest::newRow("both, landscape display") << spread << none << both << false << "|dl";
}

void TestComicPages::turnedSpreads()
{
    QFETCH(QSize, size);
    QFETCH(int, turn);
    QFETCH(int, split);
    QFETCH(bool, rightToLeft);
    QFETCH(QString, pages);
    const DisplayGeometry display
        = QString::fromLatin1(QTest::currentDataTag()).endsWith(QLatin1String("landscape display"))
        ? DisplayGeometry { 72.0, 280, 200 }
        : pointGrid;

    const QString spread = sandbox->filePath(QStringLiteral("spread.png"));
    QVERIFY(halves(size).save(spread));
    const QString after = TestUtils::writeImage(
        sandbox->path(), QStringLiteral("after.png"), QSize(200, 280), Qt::white);
    PageOptions options;
    options.treatments.splitSpreads = SpreadSplit(split);
    options.treatments.rightToLeft = rightToLeft;
    const QString pdf = sandbox->filePath(QStringLiteral("out.pdf"));
    PdfWriter writer;
    QSignalSpy progress(&writer, &PdfWriter::pageWritten);
    QCOMPARE(writer.write({ { spread, Turn(turn) }, { after, Turn::None } }, display, pdf, options),
        PdfWriter::Result::Written);

    std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(pdf);
    QVERIFY(document);
    QCOMPARE(document->numPages(), int(pages.size()) + 1);
    QString seen;
    for (int index = 0; index < document->numPages(); ++index) {
        // Every page is the display, standing: the spread is turned within it.
        QCOMPARE(document->page(index)->pageSizeF(), QSizeF(display.width, display.height));
        const QImage page = TestUtils::renderPage(*document, index, 72);
        if (index < pages.size())
            seen += pageLook(page);
    }
    QCOMPARE(seen, pages);
    // The total is right from the first page on: one, two or three for the spread.
    QCOMPARE(progress.size(), document->numPages());
    for (const QList<QVariant> &signal : std::as_const(progress))
        QCOMPARE(signal.at(1).toInt(), document->numPages());

    // The preview shows the same pages.
    const PicturePreview preview
        = previewPages({ spread, Turn(turn) }, QSize(display.width, display.height), options);
    QString previewed;
    for (const QImage &page : preview.pages)
        previewed += pageLook(page);
    QCOMPARE(previewed, pages);
}

void TestComicPages::pageBorder_data()
{
    QTest::addColumn<int>("border");
    QTest::addColumn<QColor>("frame"); // the picture's outer band
    QTest::addColumn<QColor>("inside"); // and what it holds
    QTest::addColumn<int>("encoding");
    QTest::addColumn<int>("around"); // the gray of the page around the picture

    const int white = int(PageBorder::White);
    const int black = int(PageBorder::Black);
    const int automatic = int(PageBorder::Auto);
    const int lossless = int(PageEncoding::Lossless);
    const QColor night(15, 15, 25);
    QTest::newRow("white, dark picture") << white << night << QColor(night) << lossless << 255;
    QTest::newRow("black, light picture")
        << black << QColor(Qt::white) << QColor(Qt::white) << lossless << 0;
    QTest::newRow("auto, dark-edged picture")
        << automatic << night << QColor(Qt::white) << lossless << 0;
    QTest::newRow("auto, light-edged picture")
        << automatic << QColor(Qt::white) << night << lossless << 255;
    QTest::newRow("auto, mid gray")
        << automatic << QColor(128, 128, 128) << QColor(128, 128, 128) << lossless << 255;
    QTest::newRow("auto, dark-edged, 16 grays")
        << automatic << night << QColor(Qt::white) << int(PageEncoding::Gray16) << 0;
    // A gray JPEG of the fitted size goes in as it is: the border is drawn around it all the
    // same.
    QTest::newRow("black, JPEG as it is")
        << black << QColor(Qt::white) << QColor(Qt::white) << int(PageEncoding::Jpeg) << 0;
    QTest::newRow("auto, dark-edged JPEG")
        << automatic << night << QColor(Qt::white) << int(PageEncoding::Jpeg) << 0;
}

void TestComicPages::pageBorder()
{
    QFETCH(int, border);
    QFETCH(QColor, frame);
    QFETCH(QColor, inside);
    QFETCH(int, encoding);
    QFETCH(int, around);

    // 200 x 100 on the 200 x 280 display: 90 rows of page above and below it.
    QImage picture(200, 100, QImage::Format_Grayscale8);
    picture.fill(frame);
    QPainter(&picture).fillRect(QRect(20, 20, 160, 60), inside);
    const QString path = sandbox->filePath(QStringLiteral("picture.jpg"));
    QVERIFY(picture.save(path, "JPEG", 95));
    PageOptions options;
    options.encoding = PageEncoding(encoding);
    options.treatments.border = PageBorder(border);
    const QString pdf = sandbox->filePath(QStringLiteral("out.pdf"));
    PdfWriter writer;
    QCOMPARE(writer.write({ { path, Turn::None } }, pointGrid, pdf, options),
        PdfWriter::Result::Written);

    std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(pdf);
    QVERIFY(document);
    const QImage page = TestUtils::renderPage(*document, 0, 72);
    QCOMPARE(page.size(), QSize(200, 280));
    // The page above and below the picture, up to its edge and in the corners.
    for (const QPoint &point :
        { QPoint(100, 10), QPoint(0, 0), QPoint(199, 279), QPoint(100, 88), QPoint(100, 191) })
        QVERIFY2(qAbs(qGray(page.pixel(point)) - around) <= 2,
            qPrintable(QStringLiteral("%1,%2: %3")
                           .arg(point.x())
                           .arg(point.y())
                           .arg(qGray(page.pixel(point)))));
    // The picture itself is as it was.
    QVERIFY(qAbs(qGray(page.pixel(100, 140)) - qGray(inside.rgb())) <= 12);
    QVERIFY(qAbs(qGray(page.pixel(5, 140)) - qGray(frame.rgb())) <= 12);

    // The page preview draws the same page.
    const PicturePreview preview
        = previewPages({ path, Turn::None }, QSize(pointGrid.width, pointGrid.height), options);
    QCOMPARE(preview.pages.size(), 1);
    QCOMPARE(qGray(preview.pages.constFirst().pixel(100, 10)), around);
}

void TestComicPages::comicMetadata_data()
{
    QTest::addColumn<QByteArray>("xml"); // the archive's ComicInfo.xml; none when empty
    QTest::addColumn<bool>("use");
    QTest::addColumn<bool>("given"); // title, author and direction given by the caller
    QTest::addColumn<bool>("looseToo"); // a picture from outside the archive comes after it
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("author");
    QTest::addColumn<bool>("rightToLeft");

    const QByteArray manga = comicInfo("<Series>Kaze no Michi</Series><Number>3</Number>"
                                       "<Title>Night Train</Title><Writer>Aoi Mori</Writer>"
                                       "<Manga>YesAndRightToLeft</Manga>");
    QTest::newRow("off: nothing changes") << manga << false << false << false << "Volume 3"
                                          << "" << false;
    QTest::newRow("on") << manga << true << false << false << "Kaze no Michi 3 – Night Train"
                        << "Aoi Mori" << true;
    QTest::newRow("on, all given") << manga << true << true << false << "Given title"
                                   << "Given author" << false;
    QTest::newRow("on, no ComicInfo.xml") << QByteArray() << true << false << false << "Volume 3"
                                          << "" << false;
    QTest::newRow("on, pages from elsewhere too: no title")
        << manga << true << false << true << "Volume 3"
        << "Aoi Mori" << true;
    QTest::newRow("on, a manga read left to right")
        << comicInfo("<Series>Kaze</Series><Writer>Aoi Mori</Writer><Manga>Yes</Manga>") << true
        << false << false << "Kaze"
        << "Aoi Mori" << false;
    QTest::newRow("on, not ComicInfo")
        << QByteArray("<?xml version=\"1.0\"?><Book><Series>Other</Series></Book>") << true << false
        << false << "Volume 3"
        << "" << false;
    QTest::newRow("on, larger than 1 MB")
        << comicInfo("<Series>Kaze</Series><Notes>" + QByteArray(1024 * 1024, 'x') + "</Notes>")
        << true << false << false << "Volume 3"
        << "" << false;
}

void TestComicPages::comicMetadata()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, use);
    QFETCH(bool, given);
    QFETCH(bool, looseToo);
    QFETCH(QString, title);
    QFETCH(QString, author);
    QFETCH(bool, rightToLeft);

    if (QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty())
        QSKIP("qpdf is not installed");
    QList<Entry> entries;
    if (!xml.isEmpty())
        entries.append({ "ComicInfo.xml", xml });
    entries.append({ "001.png", TestUtils::pngBytes(halves(QSize(400, 280))) });
    const QString cbz = sandbox->filePath(QStringLiteral("Volume 3.cbz"));
    QVERIFY(ArchiveFixtures::writeArchive(cbz, ArchiveFixtures::Kind::Zip, entries));
    const FoundPictures found = measurePictures({ cbz });
    QCOMPARE(found.paths.size(), 1);
    QList<PageSource> pages { { found.paths.constFirst(), Turn::None, found.sizes.constFirst() } };
    if (looseToo)
        pages.append({ TestUtils::writeImage(sandbox->path(), QStringLiteral("extra.png"),
                           QSize(200, 280), Qt::white),
            Turn::None });

    PageOptions options;
    // A split in the settings' direction follows the book's.
    options.treatments.splitSpreads = SpreadSplit::LeftToRight;
    PdfWriter writer;
    PdfWriter::ComicMetadataUse metadata;
    metadata.enabled = use;
    if (given) {
        writer.setTitle(QStringLiteral("Given title"));
        writer.setAuthor(QStringLiteral("Given author"));
        metadata.title = metadata.author = metadata.direction = false;
    }
    writer.setComicMetadata(metadata);
    const QString pdf = sandbox->filePath(QStringLiteral("Volume 3.pdf"));
    QCOMPARE(writer.write(pages, pointGrid, pdf, options), PdfWriter::Result::Written);

    std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(pdf);
    QVERIFY(document);
    QCOMPARE(document->info(QStringLiteral("Title")), title);
    QCOMPARE(document->info(QStringLiteral("Author")), author);
    const QByteArray catalog = catalogOf(pdf);
    QVERIFY2(catalog.contains("/Type /Catalog"), catalog.constData());
    QCOMPARE(catalog.contains("/Direction /R2L"), rightToLeft);
    // The halves of the spread in the book's reading order: the light right half first.
    QCOMPARE(document->numPages(), looseToo ? 3 : 2);
    QCOMPARE(pageLook(TestUtils::renderPage(*document, 0, 72)),
        rightToLeft ? QLatin1Char('l') : QLatin1Char('d'));

    QProcess check;
    check.start(
        QStandardPaths::findExecutable(QStringLiteral("qpdf")), { QStringLiteral("--check"), pdf });
    QVERIFY(check.waitForFinished(30000));
    QCOMPARE(check.exitCode(), 0);
}

PAGINOR_TEST_MAIN(TestComicPages)
#include "tst_comicpages.moc"
