// SPDX-License-Identifier: GPL-3.0-or-later
// 8-bit gray pictures reduced smoothly: every pixel, the colour space, the resolution and the text
// the same as Qt's own smooth scale through 32 bits gives, for any picture and any reduction, and
// the pages of gray pictures as Qt scales them.
#include "testutils.h"

#include "pages/grayscaling.h"
#include "pages/pagerenderer.h"

#include <QColorSpace>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <vector>

namespace {

// Noise changes nearly every pixel of a result that is off by one anywhere; a gradient shows
// the rounding of smooth tones; white gives the largest sums; stripes of one pixel weigh the
// edges of every span.
enum class Pattern { Noise, Gradient, White, Stripes };

// Fills the `width` first bytes of each row of `image`; whatever follows them is left as it is.
void paint(QImage &image, int width, Pattern pattern, quint32 seed)
{
    QRandomGenerator random(seed);
    const int height = image.height();
    for (int y = 0; y < height; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            switch (pattern) {
            case Pattern::Noise:
                line[x] = uchar(random.bounded(256));
                break;
            case Pattern::Gradient:
                line[x] = uchar((qint64(x) + y) * 255 / qMax(1, width + height - 2));
                break;
            case Pattern::White:
                line[x] = 255;
                break;
            case Pattern::Stripes:
                line[x] = ((x ^ y) & 1) ? 255 : 0;
                break;
            }
        }
    }
}

// A gray picture of `size` whose rows are followed by noise in their padding.
QImage grayPicture(const QSize &size, Pattern pattern, quint32 seed)
{
    QImage image(size, QImage::Format_Grayscale8);
    QRandomGenerator random(seed + 1);
    for (qsizetype i = 0; i < image.sizeInBytes(); ++i)
        image.bits()[i] = uchar(random.bounded(256));
    paint(image, size.width(), pattern, seed);
    return image;
}

// "3 of 1234 pixels differ, the first at 5,6: 17 against Qt's 18"; empty when `image` has the
// size, pixels, colour space, resolution and text of `qt`.
QString differences(const QImage &image, const QImage &qt)
{
    if (image.format() != qt.format() || image.size() != qt.size())
        return QStringLiteral("format %1, %2x%3 against Qt's format %4, %5x%6")
            .arg(image.format())
            .arg(image.width())
            .arg(image.height())
            .arg(qt.format())
            .arg(qt.width())
            .arg(qt.height());
    qint64 differing = 0;
    QString first;
    for (int y = 0; y < qt.height(); ++y) {
        for (int x = 0; x < qt.width(); ++x) {
            const int mine = image.constScanLine(y)[x];
            const int theirs = qt.constScanLine(y)[x];
            if (mine == theirs)
                continue;
            if (differing++ == 0)
                first = QStringLiteral("%1,%2: %3 against Qt's %4")
                            .arg(x)
                            .arg(y)
                            .arg(mine)
                            .arg(theirs);
        }
    }
    if (differing > 0)
        return QStringLiteral("%1 of %2 pixels differ, the first at %3")
            .arg(differing)
            .arg(qint64(qt.width()) * qt.height())
            .arg(first);
    if (image.colorSpace() != qt.colorSpace())
        return QStringLiteral("another colour space");
    if (image.dotsPerMeterX() != qt.dotsPerMeterX() || image.dotsPerMeterY() != qt.dotsPerMeterY()
        || image.devicePixelRatio() != qt.devicePixelRatio())
        return QStringLiteral("another resolution");
    if (image.textKeys() != qt.textKeys() || image.text() != qt.text())
        return QStringLiteral("other text");
    return QString();
}

} // namespace

Q_DECLARE_METATYPE(Pattern)

class TestGrayScaling : public QObject
{
    Q_OBJECT

private slots:
    void sameAsQt_data();
    void sameAsQt();
    void pagesAsQtScalesThem_data();
    void pagesAsQtScalesThem();
};

void TestGrayScaling::sameAsQt_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::addColumn<Pattern>("pattern");
    // How the rows lie in memory: "own" (rows padded to 4 bytes), "part" (cut from a larger
    // picture with QImage::copy()), "view" (over a buffer whose rows are an odd number of bytes
    // apart), or the picture's colour space.
    QTest::addColumn<QString>("layout");

    const Pattern noise = Pattern::Noise;
    const QString own = QStringLiteral("own");
    QTest::newRow("photo 4000x3000 to 768x576")
        << QSize(4000, 3000) << QSize(768, 576) << noise << own;
    QTest::newRow("portrait 3000x4000 to 702x935, noise")
        << QSize(3000, 4000) << QSize(702, 935) << noise << own;
    QTest::newRow("portrait 3000x4000 to 702x935, gradient")
        << QSize(3000, 4000) << QSize(702, 935) << Pattern::Gradient << own;
    QTest::newRow("odd 1237x1753 to 511x733, noise")
        << QSize(1237, 1753) << QSize(511, 733) << noise << own;
    QTest::newRow("odd 1237x1753 to 511x733, stripes")
        << QSize(1237, 1753) << QSize(511, 733) << Pattern::Stripes << own;
    QTest::newRow("just under 1: 1000x1000 to 999x999")
        << QSize(1000, 1000) << QSize(999, 999) << noise << own;
    QTest::newRow("just under 1: 1237x1753 to 1236x1752, stripes")
        << QSize(1237, 1753) << QSize(1236, 1752) << Pattern::Stripes << own;
    QTest::newRow("a fifth: 1200x1500 to 1000x1250, gradient")
        << QSize(1200, 1500) << QSize(1000, 1250) << Pattern::Gradient << own;
    QTest::newRow("half: 1000x1000 to 500x500")
        << QSize(1000, 1000) << QSize(500, 500) << noise << own;
    QTest::newRow("just over 2x: 1001x1003 to 500x501")
        << QSize(1001, 1003) << QSize(500, 501) << noise << own;
    QTest::newRow("8x: 4096x2048 to 512x256")
        << QSize(4096, 2048) << QSize(512, 256) << noise << own;
    QTest::newRow("60x: 6000x4000 to 100x67")
        << QSize(6000, 4000) << QSize(100, 67) << noise << own;
    QTest::newRow("200x across: 4000x300 to 20x299")
        << QSize(4000, 300) << QSize(20, 299) << noise << own;
    QTest::newRow("white 3000x2000 to 7x5")
        << QSize(3000, 2000) << QSize(7, 5) << Pattern::White << own;
    QTest::newRow("white 1237x1753 to 511x733")
        << QSize(1237, 1753) << QSize(511, 733) << Pattern::White << own;
    QTest::newRow("one column: 1000x800 to 1x799")
        << QSize(1000, 800) << QSize(1, 799) << noise << own;
    QTest::newRow("one row: 801x1000 to 799x1")
        << QSize(801, 1000) << QSize(799, 1) << noise << own;
    QTest::newRow("one pixel: 640x480 to 1x1")
        << QSize(640, 480) << QSize(1, 1) << Pattern::Gradient << own;
    QTest::newRow("one pixel: 2x2 to 1x1") << QSize(2, 2) << QSize(1, 1) << noise << own;
    QTest::newRow("wide band: 4001x103 to 768x99")
        << QSize(4001, 103) << QSize(768, 99) << noise << own;
    QTest::newRow("small, a little: 641x481 to 600x450")
        << QSize(641, 481) << QSize(600, 450) << noise << own;
    QTest::newRow("part of a picture: 1203x997 to 401x333")
        << QSize(1203, 997) << QSize(401, 333) << noise << QStringLiteral("part");
    QTest::newRow("rows 1215 bytes apart: 1203x997 to 401x333")
        << QSize(1203, 997) << QSize(401, 333) << noise << QStringLiteral("view");
    QTest::newRow("sRGB: 1237x1753 to 511x733")
        << QSize(1237, 1753) << QSize(511, 733) << Pattern::Gradient << QStringLiteral("sRGB");
    QTest::newRow("linear light: 1237x1753 to 511x733") << QSize(1237,
        1753) << QSize(511, 733) << Pattern::Gradient << QStringLiteral("linear light");
    QTest::newRow("gamma 1.8: 1237x1753 to 511x733")
        << QSize(1237, 1753) << QSize(511, 733) << Pattern::Gradient << QStringLiteral("gamma 1.8");
    QTest::newRow("wider than the picture: 700x900 to 760x600")
        << QSize(700, 900) << QSize(760, 600) << noise << own;
}

void TestGrayScaling::sameAsQt()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    QFETCH(Pattern, pattern);
    QFETCH(QString, layout);

    const quint32 seed = quint32(from.width() * 7919 + to.height());
    std::vector<uchar> buffer; // the memory under a "view"
    QImage picture;
    if (layout == QLatin1String("part")) {
        const QImage whole = grayPicture(from + QSize(17, 9), pattern, seed);
        picture = whole.copy(QRect(QPoint(11, 5), from));
    } else if (layout == QLatin1String("view")) {
        const int stride = from.width() + 12;
        QVERIFY(stride % 2 == 1);
        buffer.resize(size_t(stride) * from.height());
        QRandomGenerator random(seed);
        for (uchar &byte : buffer)
            byte = uchar(random.bounded(256));
        picture
            = QImage(buffer.data(), from.width(), from.height(), stride, QImage::Format_Grayscale8);
        paint(picture, from.width(), pattern, seed);
        QCOMPARE(picture.bytesPerLine(), qsizetype(stride));
    } else {
        picture = grayPicture(from, pattern, seed);
        if (layout == QLatin1String("sRGB"))
            picture.setColorSpace(QColorSpace(QColorSpace::SRgb));
        else if (layout == QLatin1String("linear light"))
            picture.setColorSpace(QColorSpace(QColorSpace::SRgbLinear));
        else if (layout == QLatin1String("gamma 1.8"))
            picture.setColorSpace(QColorSpace(QColorSpace::Primaries::SRgb, 1.8f));
        else
            QCOMPARE(layout, QStringLiteral("own"));
    }
    picture.setDotsPerMeterX(11811);
    picture.setDotsPerMeterY(5906);
    picture.setText(QStringLiteral("Description"), QStringLiteral("a scanned page"));

    const QImage qt = picture.convertToFormat(QImage::Format_RGB32)
                          .scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_Grayscale8);
    const QString differing = differences(smoothScaledGray(picture, to), qt);
    QVERIFY2(differing.isEmpty(), qPrintable(differing));
}

void TestGrayScaling::pagesAsQtScalesThem_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Pattern>("pattern");

    // On the default 768 x 935 display. Qt scales a gray picture of a megapixel or more, and one
    // reduced to less than half, through 32 bits; a smaller one reduced less it draws.
    QTest::newRow("a megapixel, reduced a little") << QSize(1000, 1100) << Pattern::Noise;
    QTest::newRow("a large scan, gradient") << QSize(2480, 3508) << Pattern::Gradient;
    QTest::newRow("under a megapixel, reduced a little") << QSize(900, 1000) << Pattern::Noise;
    QTest::newRow("under a megapixel, reduced to less than half")
        << QSize(1600, 600) << Pattern::Noise;
    QTest::newRow("smaller than the display") << QSize(500, 700) << Pattern::Noise;
}

void TestGrayScaling::pagesAsQtScalesThem()
{
    QFETCH(QSize, size);
    QFETCH(Pattern, pattern);

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
    const QString path = dir.filePath(QStringLiteral("scan.png"));
    const QImage picture = grayPicture(size, pattern, quint32(size.width()));
    QVERIFY(picture.save(path));
    const QImage decoded(path);
    QCOMPARE(decoded.format(), QImage::Format_Grayscale8);

    PageSource source;
    source.path = path;
    const PreparedPage page = preparePage(source, QSize(768, 935));
    QVERIFY(page.readable);
    QVERIFY(page.image.width() <= 768 && page.image.height() <= 935);
    const QImage qt
        = decoded.scaled(page.image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString differing = differences(page.image, qt);
    QVERIFY2(differing.isEmpty(), qPrintable(differing));
}

PAGINOR_TEST_MAIN(TestGrayScaling)
#include "tst_grayscaling.moc"
