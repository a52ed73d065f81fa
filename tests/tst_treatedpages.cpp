// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include "pages/displaygeometry.h"
#include "pdf/pageoptions.h"
#include "pdf/pdfwriter.h"

#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <poppler-qt6.h>

Q_DECLARE_METATYPE(PageTreatments)

namespace {

// At 72 dpi a display pixel is a point, and a page rendered at 72 dpi shows each pixel as is.
const DisplayGeometry pointGrid { 72.0, 200, 280 };

// A picture of `size`: its left half `left`, its right half `right`.
QString writeHalves(
    const QString &dir, const QString &name, const QSize &size, QColor left, QColor right)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(right);
    QPainter(&image).fillRect(QRect(0, 0, size.width() / 2, size.height()), left);
    const QString path = QDir(dir).filePath(name);
    image.save(path);
    return path;
}

// The colour at the middle of every page of a PDF, rendered by poppler at 72 dpi: the mean of the
// four pixels around the centre, so that a seam right there shows as the mean of its sides.
QList<QRgb> pageCentres(const QString &pdf)
{
    QList<QRgb> centres;
    std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(pdf);
    if (!document)
        return centres;
    for (int index = 0; index < document->numPages(); ++index) {
        const QImage page = document->page(index)->renderToImage(72, 72);
        int red = 0;
        int green = 0;
        int blue = 0;
        for (const QPoint &corner : { QPoint(-1, -1), QPoint(0, -1), QPoint(-1, 0), QPoint() }) {
            const QRgb pixel = page.pixel(QPoint(page.width() / 2, page.height() / 2) + corner);
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
        }
        centres << qRgb(red / 4, green / 4, blue / 4);
    }
    return centres;
}

} // namespace

// Pages made with the treatments, read back by poppler and qpdf.
class TestTreatedPages : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void spreads_data();
    void spreads();
    void colourPages_data();
    void colourPages();
    void readingDirectionInTheCatalog_data();
    void readingDirectionInTheCatalog();
    void trimmedScanFillsMoreOfThePage();
    void toneReachesThePage_data();
    void toneReachesThePage();
    void smallPictureAtItsOwnSize_data();
    void smallPictureAtItsOwnSize();

private:
    QString write(const QList<PageSource> &pages, const PageTreatments &treatments,
        QList<int> *progressTotals = nullptr);

    std::unique_ptr<QTemporaryDir> sandbox;
};

void TestTreatedPages::init()
{
    sandbox = std::make_unique<QTemporaryDir>();
    QVERIFY(sandbox->isValid());
}

QString TestTreatedPages::write(
    const QList<PageSource> &pages, const PageTreatments &treatments, QList<int> *progressTotals)
{
    const QString target = sandbox->filePath(QStringLiteral("out.pdf"));
    PageOptions options;
    options.treatments = treatments;
    PdfWriter writer;
    QSignalSpy progress(&writer, &PdfWriter::pageWritten);
    if (writer.write(pages, pointGrid, target, options) != PdfWriter::Result::Written)
        qWarning("write failed: %s", qPrintable(writer.errorString()));
    if (progressTotals) {
        for (const QList<QVariant> &signal : std::as_const(progress))
            *progressTotals << signal.at(1).toInt();
    }
    return target;
}

void TestTreatedPages::spreads_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("turn");
    QTest::addColumn<int>("split");
    // Each page's centre: d(ark), l(ight) or m(id gray: the seam between the halves).
    QTest::addColumn<QString>("pages");

    const int off = int(SpreadSplit::Off);
    const int ltr = int(SpreadSplit::LeftToRight);
    const int rtl = int(SpreadSplit::RightToLeft);
    const int none = int(Turn::None);
    QTest::newRow("ltr: left half first") << QSize(400, 280) << none << ltr << "dl";
    QTest::newRow("rtl: right half first") << QSize(400, 280) << none << rtl << "ld";
    QTest::newRow("off: whole") << QSize(400, 280) << none << off << "m";
    QTest::newRow("portrait stays whole") << QSize(200, 300) << none << ltr << "m";
    QTest::newRow("square stays whole") << QSize(300, 300) << none << rtl << "m";
    QTest::newRow("RL-marked is turned, not split")
        << QSize(400, 280) << int(Turn::Left) << ltr << "m";
    QTest::newRow("RR-marked is turned, not split")
        << QSize(400, 280) << int(Turn::Right) << rtl << "m";
}

void TestTreatedPages::spreads()
{
    QFETCH(QSize, size);
    QFETCH(int, turn);
    QFETCH(int, split);
    QFETCH(QString, pages);

    const QString spread
        = writeHalves(sandbox->path(), QStringLiteral("spread.png"), size, Qt::black, Qt::white);
    const QString after = TestUtils::writeImage(
        sandbox->path(), QStringLiteral("after.png"), QSize(200, 280), QColor(128, 128, 128));
    PageTreatments treatments;
    treatments.splitSpreads = SpreadSplit(split);
    QList<int> totals;
    const QString pdf
        = write({ { spread, Turn(turn) }, { after, Turn::None } }, treatments, &totals);

    const QList<QRgb> centres = pageCentres(pdf);
    QCOMPARE(centres.size(), pages.size() + 1);
    QString seen;
    for (qsizetype index = 0; index < pages.size(); ++index) {
        const int gray = qGray(centres.at(index));
        seen += gray < 40 ? QLatin1Char('d') : gray > 215 ? QLatin1Char('l') : QLatin1Char('m');
    }
    // A whole (or turned) spread shows its seam at the centre: a mid gray.
    QCOMPARE(seen, pages);
    QVERIFY(qAbs(qGray(centres.last()) - 128) <= 3); // the next picture follows
    // Progress counts pages: the last signal says n of n.
    QCOMPARE(totals.size(), centres.size());
    QCOMPARE(totals.last(), int(centres.size()));
}

void TestTreatedPages::colourPages_data()
{
    QTest::addColumn<bool>("colour");
    QTest::addColumn<int>("encoding");

    QTest::newRow("colour, lossless") << true << int(PageEncoding::Lossless);
    QTest::newRow("colour, jpeg") << true << int(PageEncoding::Jpeg);
    QTest::newRow("gray, lossless") << false << int(PageEncoding::Lossless);
}

void TestTreatedPages::colourPages()
{
    QFETCH(bool, colour);
    QFETCH(int, encoding);

    const QColor red(200, 30, 40);
    const QColor blue(30, 60, 190);
    const QString picture
        = writeHalves(sandbox->path(), QStringLiteral("colours.png"), QSize(100, 280), red, blue);
    const QString target = sandbox->filePath(QStringLiteral("colour.pdf"));
    PageOptions options;
    options.encoding = PageEncoding(encoding);
    options.treatments.colour = colour;
    PdfWriter writer;
    QCOMPARE(writer.write({ { picture, Turn::None } }, pointGrid, target, options),
        PdfWriter::Result::Written);

    std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(target);
    QVERIFY(document);
    const QImage page = document->page(0)->renderToImage(72, 72);
    // 100 x 280 fitted into 200 x 280 stays 100 x 280, at x = 50.
    const QRgb left = page.pixel(75, 140);
    const QRgb right = page.pixel(125, 140);
    const int tolerance = encoding == int(PageEncoding::Jpeg) ? 12 : 3;
    const auto close = [tolerance](QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
            && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
    };
    if (colour) {
        QVERIFY2(close(left, red.rgb()), qPrintable(QColor(left).name()));
        QVERIFY2(close(right, blue.rgb()), qPrintable(QColor(right).name()));
    } else {
        QVERIFY(close(left, qRgb(qGray(red.rgb()), qGray(red.rgb()), qGray(red.rgb()))));
        QVERIFY(close(right, qRgb(qGray(blue.rgb()), qGray(blue.rgb()), qGray(blue.rgb()))));
    }
}

void TestTreatedPages::readingDirectionInTheCatalog_data()
{
    QTest::addColumn<bool>("rightToLeft");
    QTest::newRow("right to left") << true;
    QTest::newRow("left to right") << false;
}

void TestTreatedPages::readingDirectionInTheCatalog()
{
    QFETCH(bool, rightToLeft);

    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    if (qpdf.isEmpty())
        QSKIP("qpdf is not installed");
    const QString picture = TestUtils::writeImage(
        sandbox->path(), QStringLiteral("page.png"), QSize(200, 280), Qt::gray);
    PageTreatments treatments;
    treatments.rightToLeft = rightToLeft;
    const QString pdf = write({ { picture, Turn::None } }, treatments);

    // The catalog is the object the trailer's /Root names.
    QProcess show;
    show.start(qpdf, { QStringLiteral("--show-object=trailer"), pdf });
    QVERIFY(show.waitForFinished(30000));
    const QByteArray trailer = show.readAllStandardOutput();
    const int at = trailer.indexOf("/Root ");
    QVERIFY2(at >= 0, trailer.constData());
    const QByteArray root = trailer.mid(at + 6).split(' ').value(0);
    show.start(qpdf, { QStringLiteral("--show-object=%1").arg(QString::fromLatin1(root)), pdf });
    QVERIFY(show.waitForFinished(30000));
    QCOMPARE(show.exitCode(), 0);
    const QByteArray catalog = show.readAllStandardOutput().simplified();
    QVERIFY2(catalog.contains("/Type /Catalog"), catalog.constData());
    QCOMPARE(catalog.contains("/ViewerPreferences << /Direction /R2L >>"), rightToLeft);

    QProcess check;
    check.start(qpdf, { QStringLiteral("--check"), pdf });
    QVERIFY(check.waitForFinished(30000));
    QCOMPARE(check.exitCode(), 0);
}

void TestTreatedPages::trimmedScanFillsMoreOfThePage()
{
    // A 400 x 560 scan whose print (a black block) has white margins of 10 % and more.
    QImage scan(400, 560, QImage::Format_RGB32);
    scan.fill(Qt::white);
    QPainter(&scan).fillRect(QRect(60, 84, 280, 392), Qt::black);
    const QString path = sandbox->filePath(QStringLiteral("scan.png"));
    QVERIFY(scan.save(path));

    QList<QRect> printed;
    for (const bool trim : { false, true }) {
        PageTreatments treatments;
        treatments.trimMargins = trim;
        const QString pdf = write({ { path, Turn::None } }, treatments);
        std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(pdf);
        QVERIFY(document);
        printed << TestUtils::darkArea(TestUtils::renderPage(*document, 0, 72));
    }
    // Untrimmed: the block is 280/400 of the 200-point width. Trimmed, 10 % a side is gone: the
    // block is 280/320 of the width.
    QVERIFY2(
        qAbs(printed.at(0).width() - 140) <= 2, qPrintable(QString::number(printed.at(0).width())));
    QVERIFY2(
        qAbs(printed.at(1).width() - 175) <= 2, qPrintable(QString::number(printed.at(1).width())));
    QVERIFY(qAbs(printed.at(1).center().x() - 100) <= 2);
}

void TestTreatedPages::toneReachesThePage_data()
{
    QTest::addColumn<int>("from"); // the picture's columns run from this gray
    QTest::addColumn<int>("to"); // to this
    QTest::addColumn<bool>("autoContrast");
    QTest::addColumn<double>("gamma");
    QTest::addColumn<int>("darkest");
    QTest::addColumn<int>("lightest");
    QTest::addColumn<int>("middle"); // the gray of the picture's middle column

    QTest::newRow("off") << 80 << 170 << false << 1.0 << 80 << 170 << 125;
    // A scan with ink and paper is stretched; flat gray tones without either keep them.
    QTest::newRow("contrast, faded scan") << 40 << 200 << true << 1.0 << 0 << 255 << 128;
    QTest::newRow("contrast, gray tones") << 80 << 170 << true << 1.0 << 80 << 170 << 125;
    QTest::newRow("gamma 0.5") << 80 << 170 << false << 0.5 << 25 << 113 << 61;
}

// A picture whose columns run evenly from one gray to another, exactly the page's size.
void TestTreatedPages::toneReachesThePage()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, autoContrast);
    QFETCH(double, gamma);
    QFETCH(int, darkest);
    QFETCH(int, lightest);
    QFETCH(int, middle);

    QImage faded(200, 280, QImage::Format_Grayscale8);
    for (int y = 0; y < faded.height(); ++y) {
        uchar *line = faded.scanLine(y);
        for (int x = 0; x < faded.width(); ++x)
            line[x] = uchar(from + (to - from) * x / (faded.width() - 1));
    }
    const QString path = sandbox->filePath(QStringLiteral("faded.png"));
    QVERIFY(faded.save(path));
    PageTreatments treatments;
    treatments.autoContrast = autoContrast;
    treatments.gamma = gamma;
    std::unique_ptr<Poppler::Document> document
        = TestUtils::openPdf(write({ { path, Turn::None } }, treatments));
    QVERIFY(document);
    const QImage page = TestUtils::renderPage(*document, 0, 72);
    const int y = page.height() / 2;
    const auto gray = [&](int x) { return qGray(page.pixel(x, y)); };
    QVERIFY2(qAbs(gray(0) - darkest) <= 3, qPrintable(QString::number(gray(0))));
    QVERIFY2(qAbs(gray(page.width() - 1) - lightest) <= 3,
        qPrintable(QString::number(gray(page.width() - 1))));
    QVERIFY2(qAbs(gray(page.width() / 2) - middle) <= 4,
        qPrintable(QString::number(gray(page.width() / 2))));
}

void TestTreatedPages::smallPictureAtItsOwnSize_data()
{
    QTest::addColumn<bool>("enlarge");
    QTest::addColumn<QRect>("drawn");
    QTest::newRow("enlarged") << true << QRect(0, 65, 200, 150);
    QTest::newRow("own size") << false << QRect(60, 110, 80, 60);
}

void TestTreatedPages::smallPictureAtItsOwnSize()
{
    QFETCH(bool, enlarge);
    QFETCH(QRect, drawn);

    const QString picture = TestUtils::writeImage(
        sandbox->path(), QStringLiteral("small.png"), QSize(80, 60), Qt::black);
    PageTreatments treatments;
    treatments.enlarge = enlarge;
    std::unique_ptr<Poppler::Document> document
        = TestUtils::openPdf(write({ { picture, Turn::None } }, treatments));
    QVERIFY(document);
    const QRect area = TestUtils::darkArea(TestUtils::renderPage(*document, 0, 72));
    QVERIFY2(qAbs(area.left() - drawn.left()) <= 1 && qAbs(area.top() - drawn.top()) <= 1
            && qAbs(area.width() - drawn.width()) <= 1 && qAbs(area.height() - drawn.height()) <= 1,
        qPrintable(QStringLiteral("%1,%2 %3x%4")
                       .arg(area.x())
                       .arg(area.y())
                       .arg(area.width())
                       .arg(area.height())));
}

PAGINOR_TEST_MAIN(TestTreatedPages)
#include "tst_treatedpages.moc"
