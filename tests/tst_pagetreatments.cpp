// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include "pages/pagetreatments.h"
#include "pages/rotation.h"

#include <QPainter>

#include <algorithm>

namespace {

// A picture of `size` in `background` with a block of `content` at `box`: a scan with known
// margins.
QImage scanWithMargins(const QSize &size, const QRect &box, QColor background, QColor content,
    QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(background);
    QPainter painter(&image);
    painter.fillRect(box, content);
    painter.end();
    return image;
}

// A gray picture whose columns run evenly from level `from` to level `to`.
QImage grayRamp(int from, int to)
{
    QImage image(256, 32, QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            line[x] = uchar(from + (to - from) * x / (image.width() - 1));
    }
    return image;
}

std::pair<int, int> levelRange(const QImage &gray)
{
    int low = 255;
    int high = 0;
    for (int y = 0; y < gray.height(); ++y) {
        const uchar *line = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x) {
            low = std::min<int>(low, line[x]);
            high = std::max<int>(high, line[x]);
        }
    }
    return { low, high };
}

} // namespace

class TestPageTreatments : public QObject
{
    Q_OBJECT

private slots:
    void defaultsChangeNothing();
    void splitSpreadTexts_data();
    void splitSpreadTexts();
    void whatIsASpread_data();
    void whatIsASpread();
    void pagesOfAPicture_data();
    void pagesOfAPicture();
    void pageBorderTexts_data();
    void pageBorderTexts();
    void darkEdges_data();
    void darkEdges();
    void halvesInReadingOrder_data();
    void halvesInReadingOrder();
    void trimmedArea_data();
    void trimmedArea();
    void fittedSize_data();
    void fittedSize();
    void contrastStretch_data();
    void contrastStretch();
    void gammaMovesTheMidGrey_data();
    void gammaMovesTheMidGrey();
    void toneCurveReachesEveryChannel_data();
    void toneCurveReachesEveryChannel();
};

void TestPageTreatments::defaultsChangeNothing()
{
    const PageTreatments defaults;
    QCOMPARE(defaults.splitSpreads, SpreadSplit::Off);
    QVERIFY(!defaults.trimMargins && !defaults.autoContrast && !defaults.colour
        && !defaults.rightToLeft && defaults.enlarge);
    QVERIFY(isIdentity(toneCurve(grayHistogram(grayRamp(80, 170)), false, defaults.gamma)));
}

void TestPageTreatments::splitSpreadTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("split");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("written");

    QTest::newRow("off") << "off" << int(SpreadSplit::Off) << true << "off";
    QTest::newRow("ltr") << "ltr" << int(SpreadSplit::LeftToRight) << true << "ltr";
    QTest::newRow("rtl") << "rtl" << int(SpreadSplit::RightToLeft) << true << "rtl";
    QTest::newRow("rotate") << "rotate" << int(SpreadSplit::Rotate) << true << "rotate";
    QTest::newRow("both") << "both" << int(SpreadSplit::Both) << true << "both";
    QTest::newRow("upper case") << "RTL" << int(SpreadSplit::Off) << false << "off";
    QTest::newRow("Rotate in capitals") << "Rotate" << int(SpreadSplit::Off) << false << "off";
    QTest::newRow("empty") << "" << int(SpreadSplit::Off) << false << "off";
}

void TestPageTreatments::splitSpreadTexts()
{
    QFETCH(QString, text);
    QFETCH(int, split);
    QFETCH(bool, known);
    QFETCH(QString, written);

    bool ok = !known;
    const SpreadSplit read = spreadSplitFromText(text, &ok);
    QCOMPARE(int(read), split);
    QCOMPARE(ok, known);
    QCOMPARE(spreadSplitToText(read), written);
}

void TestPageTreatments::whatIsASpread_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("turn");
    QTest::addColumn<bool>("spread");

    QTest::newRow("landscape") << QSize(3000, 2000) << int(Turn::None) << true;
    QTest::newRow("portrait") << QSize(2000, 3000) << int(Turn::None) << false;
    QTest::newRow("square") << QSize(2000, 2000) << int(Turn::None) << false;
    QTest::newRow("landscape marked RL") << QSize(3000, 2000) << int(Turn::Left) << false;
    QTest::newRow("landscape marked RR") << QSize(3000, 2000) << int(Turn::Right) << false;
    QTest::newRow("unreadable") << QSize(0, 0) << int(Turn::None) << false;
}

void TestPageTreatments::whatIsASpread()
{
    QFETCH(QSize, size);
    QFETCH(int, turn);
    QFETCH(bool, spread);
    QCOMPARE(isSplitSpread(size, Turn(turn)), spread);
}

void TestPageTreatments::pagesOfAPicture_data()
{
    QTest::addColumn<int>("split");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("turn");
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("sizeMatters"); // the count needs the picture's size

    const QSize spread(3000, 2000);
    const QSize portrait(2000, 3000);
    const int none = int(Turn::None);
    QTest::newRow("off, spread") << int(SpreadSplit::Off) << spread << none << 1 << false;
    QTest::newRow("ltr, spread") << int(SpreadSplit::LeftToRight) << spread << none << 2 << true;
    QTest::newRow("rtl, portrait")
        << int(SpreadSplit::RightToLeft) << portrait << none << 1 << true;
    QTest::newRow("rotate, spread") << int(SpreadSplit::Rotate) << spread << none << 1 << false;
    QTest::newRow("both, spread") << int(SpreadSplit::Both) << spread << none << 3 << true;
    QTest::newRow("both, portrait") << int(SpreadSplit::Both) << portrait << none << 1 << true;
    QTest::newRow("both, spread marked RR")
        << int(SpreadSplit::Both) << spread << int(Turn::Right) << 1 << true;
    QTest::newRow("both, unreadable") << int(SpreadSplit::Both) << QSize() << none << 1 << true;
}

void TestPageTreatments::pagesOfAPicture()
{
    QFETCH(int, split);
    QFETCH(QSize, size);
    QFETCH(int, turn);
    QFETCH(int, pages);
    QFETCH(bool, sizeMatters);

    PageTreatments treatments;
    treatments.splitSpreads = SpreadSplit(split);
    QCOMPARE(pagesOfPicture(size, Turn(turn), treatments), pages);
    QCOMPARE(pageCountDependsOnSize(treatments), sizeMatters);
}

void TestPageTreatments::pageBorderTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("border");
    QTest::addColumn<bool>("known");

    QTest::newRow("white") << "white" << int(PageBorder::White) << true;
    QTest::newRow("black") << "black" << int(PageBorder::Black) << true;
    QTest::newRow("auto") << "auto" << int(PageBorder::Auto) << true;
    QTest::newRow("Black") << "Black" << int(PageBorder::White) << false;
    QTest::newRow("empty") << "" << int(PageBorder::White) << false;
}

void TestPageTreatments::pageBorderTexts()
{
    QFETCH(QString, text);
    QFETCH(int, border);
    QFETCH(bool, known);

    bool ok = !known;
    const PageBorder read = pageBorderFromText(text, &ok);
    QCOMPARE(int(read), border);
    QCOMPARE(ok, known);
    QCOMPARE(pageBorderToText(read), known ? text : QStringLiteral("white"));
}

// The rule of the automatic border: the band of 1 % of each side, mostly dark.
void TestPageTreatments::darkEdges_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<bool>("dark");

    const QSize size(1000, 1400);
    QTest::newRow("night scene") << scanWithMargins(
        size, QRect(300, 300, 400, 800), QColor(20, 20, 30), QColor(220, 220, 220))
                                 << true;
    QTest::newRow("white page, dark panel")
        << scanWithMargins(size, QRect(100, 100, 800, 1200), Qt::white, Qt::black) << false;
    QTest::newRow("a scanner's dark line at the very edge")
        << scanWithMargins(size, QRect(1, 1, 998, 1398), Qt::black, Qt::white) << false;
    QTest::newRow("black frame of 2 %")
        << scanWithMargins(size, QRect(20, 28, 960, 1344), Qt::black, Qt::white) << true;
    // Dark gray is dark up to the trim rule's near black, 63.
    QTest::newRow("gray 63 all over")
        << scanWithMargins(size, QRect(), QColor(63, 63, 63), Qt::white) << true;
    QTest::newRow("gray 64 all over")
        << scanWithMargins(size, QRect(), QColor(64, 64, 64), Qt::white) << false;
    // Left two thirds dark: more than half of the band.
    QTest::newRow("two thirds dark")
        << scanWithMargins(size, QRect(0, 0, 667, 1400), Qt::white, Qt::black) << true;
    QTest::newRow("one third dark")
        << scanWithMargins(size, QRect(0, 0, 333, 1400), Qt::white, Qt::black) << false;
    QImage clear(size, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QTest::newRow("transparent, as white paper") << clear << false;
    QTest::newRow("one pixel, black") << scanWithMargins(QSize(1, 1), QRect(), Qt::black, Qt::white,
        QImage::Format_Grayscale8) << true;
    QTest::newRow("null") << QImage() << false;
}

void TestPageTreatments::darkEdges()
{
    QFETCH(QImage, image);
    QFETCH(bool, dark);
    QCOMPARE(hasDarkEdges(image), dark);
    QCOMPARE(blackBorder(PageBorder::Auto, image), dark);
    QVERIFY(blackBorder(PageBorder::Black, image));
    QVERIFY(!blackBorder(PageBorder::White, image));
}

void TestPageTreatments::halvesInReadingOrder_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("order");
    QTest::addColumn<bool>("darkFirst");

    QTest::newRow("ltr even") << 400 << int(SpreadSplit::LeftToRight) << true;
    QTest::newRow("rtl even") << 400 << int(SpreadSplit::RightToLeft) << false;
    QTest::newRow("ltr odd") << 401 << int(SpreadSplit::LeftToRight) << true;
    QTest::newRow("rtl odd") << 401 << int(SpreadSplit::RightToLeft) << false;
}

void TestPageTreatments::halvesInReadingOrder()
{
    QFETCH(int, width);
    QFETCH(int, order);
    QFETCH(bool, darkFirst);

    // Left half dark, right half light.
    const QSize size(width, 300);
    const QImage spread = scanWithMargins(size, QRect(0, 0, width / 2, 300), Qt::white, Qt::black)
                              .convertToFormat(QImage::Format_Grayscale8);
    const QList<QRect> halves = spreadHalves(size, SpreadSplit(order));
    QCOMPARE(halves.size(), 2);
    QCOMPARE(halves.at(0).united(halves.at(1)), spread.rect());
    QVERIFY(!halves.at(0).intersects(halves.at(1)));
    QVERIFY(qAbs(halves.at(0).width() - halves.at(1).width()) <= 1);

    const double first = TestUtils::meanGray(spread, halves.at(0));
    const double second = TestUtils::meanGray(spread, halves.at(1));
    QCOMPARE(first, darkFirst ? 0.0 : 255.0);
    QCOMPARE(second, darkFirst ? 255.0 : 0.0);
}

void TestPageTreatments::trimmedArea_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<int>("tolerance");

    // 500 x 400: 1 % kept is 5 columns and 4 rows, at most 50 columns and 40 rows are cut.
    const QSize size(500, 400);
    const QRect content(35, 25, 500 - 35 - 20, 400 - 25 - 30);
    const QRect cut(30, 21, 500 - 30 - 15, 400 - 21 - 26);
    QTest::newRow("white margins")
        << scanWithMargins(size, content, Qt::white, Qt::black) << cut << 1;
    QTest::newRow("off-white paper, gray print")
        << scanWithMargins(size, content, QColor(236, 232, 222), QColor(120, 120, 120)) << cut << 1;
    QTest::newRow("black margins")
        << scanWithMargins(size, content, Qt::black, QColor(200, 200, 200)) << cut << 1;
    QTest::newRow("transparent margins count as white") << scanWithMargins(
        size, content, Qt::transparent, Qt::darkBlue, QImage::Format_ARGB32_Premultiplied)
                                                        << cut << 1;

    QImage specks = scanWithMargins(size, content, Qt::white, Qt::black);
    for (int x = 3; x < 500; x += 150)
        specks.setPixelColor(x, 2, Qt::black); // 4 of 500 in a row: dust, not print
    QTest::newRow("dust in the margin") << specks << cut << 1;

    QImage pageNumber = scanWithMargins(size, content, Qt::white, Qt::black);
    QPainter(&pageNumber).fillRect(QRect(240, 385, 20, 8), Qt::black);
    QTest::newRow("a page number stays")
        << pageNumber << QRect(30, 21, 500 - 30 - 15, 400 - 21 - 3) << 1;

    QTest::newRow("30 % margins lose 10 % a side")
        << scanWithMargins(size, QRect(150, 120, 200, 160), Qt::white, Qt::black)
        << QRect(50, 40, 400, 320) << 1;
    QTest::newRow("no margins") << scanWithMargins(
        size, QRect(0, 0, 500, 400), Qt::white, Qt::black)
                                << QRect(0, 0, 500, 400) << 1;
    QTest::newRow("mid-gray frame is not a margin")
        << scanWithMargins(size, content, Qt::gray, Qt::black) << QRect(0, 0, 500, 400) << 1;
    QTest::newRow("mostly blank page")
        << scanWithMargins(size, QRect(200, 150, 40, 40), Qt::white, Qt::black)
        << QRect(0, 0, 500, 400) << 1;
    QTest::newRow("blank page") << scanWithMargins(size, QRect(), Qt::white, Qt::black)
                                << QRect(0, 0, 500, 400) << 1;
    QTest::newRow("tiny") << scanWithMargins(QSize(2, 2), QRect(), Qt::white, Qt::black)
                          << QRect(0, 0, 2, 2) << 1;
    // Large pictures are measured on every third pixel: the box is found to within three.
    QTest::newRow("large scan") << scanWithMargins(QSize(3000, 2000),
        QRect(210, 150, 3000 - 210 - 120, 2000 - 150 - 180), Qt::white, Qt::black)
                                << QRect(180, 130, 3000 - 180 - 90, 2000 - 130 - 160) << 3;
    QTest::newRow("null") << QImage() << QRect() << 1;
}

void TestPageTreatments::trimmedArea()
{
    QFETCH(QImage, image);
    QFETCH(QRect, expected);
    QFETCH(int, tolerance);

    const QRect area = ::trimmedArea(image);
    const auto near = [tolerance](int a, int b) { return qAbs(a - b) <= tolerance; };
    QVERIFY2(near(area.left(), expected.left()) && near(area.top(), expected.top())
            && near(area.right(), expected.right()) && near(area.bottom(), expected.bottom())
            && area.isNull() == expected.isNull(),
        qPrintable(QStringLiteral("%1,%2 %3x%4")
                       .arg(area.x())
                       .arg(area.y())
                       .arg(area.width())
                       .arg(area.height())));
}

void TestPageTreatments::fittedSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("enlarge");
    QTest::addColumn<QSize>("fitted");

    // On a 768 x 935 display.
    QTest::newRow("small, enlarged") << QSize(384, 250) << true << QSize(768, 500);
    QTest::newRow("small, own size") << QSize(384, 250) << false << QSize(384, 250);
    QTest::newRow("exact fit") << QSize(768, 935) << false << QSize(768, 935);
    QTest::newRow("large, reduced") << QSize(1536, 1000) << false << QSize(768, 500);
    QTest::newRow("too wide only") << QSize(1000, 100) << false << QSize(768, 76);
    QTest::newRow("sliver") << QSize(10000, 1) << true << QSize(768, 1);
}

void TestPageTreatments::fittedSize()
{
    QFETCH(QSize, picture);
    QFETCH(bool, enlarge);
    QFETCH(QSize, fitted);
    QCOMPARE(::fittedSize(picture, QSize(768, 935), enlarge), fitted);
}

void TestPageTreatments::contrastStretch_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");

    // Each end is stretched only where the page has ink (63 or darker) or paper (192 or lighter).
    QTest::newRow("faded scan 40-200") << 40 << 200 << 0 << 255;
    QTest::newRow("ink, gray paper 30-170") << 30 << 170 << 0 << 158;
    QTest::newRow("pencil on paper 100-230") << 100 << 230 << 111 << 255;
    QTest::newRow("gray tones, no ink or paper 80-170") << 80 << 170 << 80 << 170;
    QTest::newRow("night scene 0-120") << 0 << 120 << 0 << 120;
    QTest::newRow("ink at the limit 63-220") << 63 << 220 << 0 << 255;
    QTest::newRow("just too light for ink 64-220") << 64 << 220 << 74 << 255;
    QTest::newRow("full range") << 0 << 255 << 0 << 255;
    QTest::newRow("nearly full 2-254") << 2 << 254 << 2 << 254;
    QTest::newRow("flat 120-140") << 120 << 140 << 120 << 140;
}

void TestPageTreatments::contrastStretch()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, low);
    QFETCH(int, high);

    QImage page = grayRamp(from, to);
    const QImage before = page;
    const ToneCurve curve = toneCurve(grayHistogram(page), true, 1.0);
    applyToneCurve(page, curve);
    const auto [newLow, newHigh] = levelRange(page);
    QVERIFY2(qAbs(newLow - low) <= 2 && qAbs(newHigh - high) <= 2,
        qPrintable(QStringLiteral("%1-%2").arg(newLow).arg(newHigh)));
    if (low == from && high == to)
        QCOMPARE(page, before);
}

void TestPageTreatments::gammaMovesTheMidGrey_data()
{
    QTest::addColumn<double>("gamma");
    QTest::addColumn<int>("direction");

    QTest::newRow("0.5 darkens") << 0.5 << -1;
    QTest::newRow("0.8 darkens") << 0.8 << -1;
    QTest::newRow("1.0 keeps") << 1.0 << 0;
    QTest::newRow("1.5 lightens") << 1.5 << 1;
    QTest::newRow("0.1 darkens as 0.5") << 0.1 << -1;
}

void TestPageTreatments::gammaMovesTheMidGrey()
{
    QFETCH(double, gamma);
    QFETCH(int, direction);

    const ToneCurve curve = toneCurve(grayHistogram(grayRamp(0, 255)), false, gamma);
    QCOMPARE(int(curve[0]), 0);
    QCOMPARE(int(curve[255]), 255);
    const int moved = int(curve[128]) - 128;
    QCOMPARE((moved > 0) - (moved < 0), direction);
    QVERIFY(std::is_sorted(curve.cbegin(), curve.cend()));
    if (gamma < minimumGamma)
        QVERIFY(curve == toneCurve(GrayHistogram {}, false, minimumGamma));
}

void TestPageTreatments::toneCurveReachesEveryChannel_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("RGB888") << int(QImage::Format_RGB888);
    QTest::newRow("RGB32") << int(QImage::Format_RGB32);
    QTest::newRow("ARGB32") << int(QImage::Format_ARGB32);
    QTest::newRow("indexed") << int(QImage::Format_Indexed8);
}

void TestPageTreatments::toneCurveReachesEveryChannel()
{
    QFETCH(int, format);

    QImage image(4, 1, QImage::Format_ARGB32);
    const QList<QRgb> colours
        = { qRgb(100, 150, 200), qRgb(0, 0, 0), qRgb(255, 255, 255), qRgba(10, 20, 30, 255) };
    for (int x = 0; x < colours.size(); ++x)
        image.setPixel(x, 0, colours.at(x));
    image = image.convertToFormat(QImage::Format(format));
    QList<QRgb> before;
    for (int x = 0; x < image.width(); ++x)
        before << image.pixel(x, 0); // an indexed picture holds the nearest colours it has

    ToneCurve inverse;
    for (int level = 0; level < 256; ++level)
        inverse[level] = uchar(255 - level);
    applyToneCurve(image, inverse);
    for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = image.pixel(x, 0);
        const QRgb colour = before.at(x);
        QCOMPARE(qRed(pixel), 255 - qRed(colour));
        QCOMPARE(qGreen(pixel), 255 - qGreen(colour));
        QCOMPARE(qBlue(pixel), 255 - qBlue(colour));
        QCOMPARE(qAlpha(pixel), 255);
    }
}

PAGINOR_TEST_MAIN(TestPageTreatments)
#include "tst_pagetreatments.moc"
