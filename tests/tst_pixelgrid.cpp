// SPDX-License-Identifier: GPL-3.0-or-later
// Pages drawn at the display's own resolution, as an e-book reader draws them: the page has
// exactly the display's pixels, and every pixel of its picture lands on one display pixel, unmixed
// with its neighbours. poppler renders the pages, and so does pdftoppm, which rounds the page's
// size up; pdfimages reads the pictures as stored.
#include "testutils.h"

#include "pages/displaygeometry.h"
#include "pdf/pageoptions.h"
#include "pdf/pdfwriter.h"
#include "settings/presets.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <poppler-qt6.h>

Q_DECLARE_METATYPE(DisplayGeometry)
Q_DECLARE_METATYPE(PageOptions)

namespace {

// Noise: neighbouring pixels differ, so that a picture drawn a pixel larger, smaller or shifted,
// or blended at its edges, changes nearly every pixel.
QImage noise(const QSize &size, bool colour, quint32 seed)
{
    QImage image(size, colour ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            if (colour)
                reinterpret_cast<QRgb *>(line)[x] = random.generate() | 0xFF000000u;
            else
                line[x] = uchar(random.bounded(256));
        }
    }
    return image;
}

// The pictures `program` writes when given `arguments` and then a file name prefix in a folder of
// its own, in name order, in RGB32; empty when it is missing or fails.
QList<QImage> picturesWrittenBy(const char *program, const QStringList &arguments)
{
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
    QTemporaryDir out;
    if (path.isEmpty() || !out.isValid())
        return {};
    QProcess process;
    process.start(path, arguments + QStringList(out.filePath(QStringLiteral("out"))));
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return {};
    QList<QImage> pictures;
    const QStringList files = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    for (const QString &file : files)
        pictures << QImage(out.filePath(file)).convertToFormat(QImage::Format_RGB32);
    return pictures;
}

// The pictures of a PDF as they are stored, one per page.
QList<QImage> storedPictures(const QString &pdf)
{
    return picturesWrittenBy("pdfimages", { pdf });
}

// The pages of a PDF as pdftoppm draws them at `dpi`.
QList<QImage> pdftoppmPages(const QString &pdf, double dpi)
{
    return picturesWrittenBy(
        "pdftoppm", { QStringLiteral("-r"), QString::number(dpi, 'g', 17), pdf });
}

// "12 of 480000 pixels differ, the first at 3,4: #808080 shown, #7f7f7f stored"; empty when the
// page shows `picture` at `at` on white paper and nothing else.
QString differences(const QImage &page, const QImage &picture, const QPoint &at)
{
    const QRect area(at, picture.size());
    qint64 wrong = 0;
    QString first;
    for (int y = 0; y < page.height(); ++y) {
        const auto *shown = reinterpret_cast<const QRgb *>(page.constScanLine(y));
        const auto *stored = area.contains(area.left(), y)
            ? reinterpret_cast<const QRgb *>(picture.constScanLine(y - at.y()))
            : nullptr;
        for (int x = 0; x < page.width(); ++x) {
            const QRgb expected
                = stored && area.contains(x, y) ? stored[x - at.x()] : qRgb(255, 255, 255);
            if (shown[x] == expected)
                continue;
            if (wrong++ == 0)
                first = QStringLiteral("the first at %1,%2: %3 shown, %4 expected")
                            .arg(x)
                            .arg(y)
                            .arg(QColor(shown[x]).name(), QColor(expected).name());
        }
    }
    if (wrong == 0)
        return QString();
    return QStringLiteral("%1 of %2 pixels differ, %3")
        .arg(wrong)
        .arg(qint64(page.width()) * page.height())
        .arg(first);
}

PageOptions options(PageEncoding encoding, bool dither, bool colour)
{
    PageOptions result;
    result.encoding = encoding;
    result.dither = dither;
    result.treatments.colour = colour;
    return result;
}

} // namespace

class TestPixelGrid : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void everyPixelOnItsOwnDisplayPixel_data();
    void everyPixelOnItsOwnDisplayPixel();

private:
    std::unique_ptr<QTemporaryDir> sandbox;
};

void TestPixelGrid::init()
{
    sandbox = std::make_unique<QTemporaryDir>();
    QVERIFY(sandbox->isValid());
}

void TestPixelGrid::everyPixelOnItsOwnDisplayPixel_data()
{
    QTest::addColumn<DisplayGeometry>("display");
    QTest::addColumn<PageOptions>("pageOptions");

    const QList<QPair<const char *, PageOptions>> encodings {
        { "lossless", options(PageEncoding::Lossless, false, false) },
        { "gray16", options(PageEncoding::Gray16, false, false) },
        { "gray16 dithered", options(PageEncoding::Gray16, true, false) },
        { "colour", options(PageEncoding::Lossless, false, true) },
    };
    const QList<QPair<const char *, DisplayGeometry>> displays {
        { "even, whole page", { 144, 768, 1024 } },
        { "odd, whole page", { 144, 767, 1023 } },
        { "fractional page, 157.52 dpi", { 157.52, 768, 935 } },
        // No decimal of this page's height comes back exact to every reader.
        { "fractional page, 157.52 dpi, 1024 high", { 157.52, 768, 1024 } },
        { "odd, fractional page, 212.345 dpi", { 212.345, 1263, 1681 } },
    };
    for (const auto &display : displays)
        for (const auto &encoding : encodings)
            QTest::addRow("%s, %s", display.first, encoding.first)
                << display.second << encoding.second;

    // Every reader of the list, with its own screen's colours.
    const QMap<QString, Preset> presets = builtInPresets();
    for (auto it = presets.cbegin(); it != presets.cend(); ++it)
        QTest::newRow(qPrintable(it.key())) << DisplayGeometry { it->displayDpi, it->displayWidth,
            it->displayHeight } << options(PageEncoding::Lossless, false, it->colour);
}

void TestPixelGrid::everyPixelOnItsOwnDisplayPixel()
{
    QFETCH(DisplayGeometry, display);
    QFETCH(PageOptions, pageOptions);

    if (!TestUtils::hasPdfImages())
        QSKIP("pdfimages (poppler-utils) is not installed");
    // Pictures that fit as they are: one as wide as the display and centred from top to bottom,
    // one as high and centred from side to side, each at an odd and at an even offset somewhere.
    const bool colour = pageOptions.treatments.colour;
    const QList<QSize> sizes { QSize(display.width, display.height / 2 + 1),
        QSize(display.width / 3 + 1, display.height) };
    QList<PageSource> pages;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const QString path = sandbox->filePath(QStringLiteral("%1.png").arg(i));
        QVERIFY(noise(sizes.at(i), colour, quint32(i + 1)).save(path));
        pages.append({ path, Turn::None });
    }
    const QString pdf = sandbox->filePath(QStringLiteral("grid.pdf"));
    PdfWriter writer;
    QCOMPARE(writer.write(pages, display, pdf, pageOptions), PdfWriter::Result::Written);

    const QList<QImage> stored = storedPictures(pdf);
    QCOMPARE(stored.size(), sizes.size());
    const QList<QImage> roundedUp = pdftoppmPages(pdf, display.dpi);
    QCOMPARE(roundedUp.size(), sizes.size());
    auto document = TestUtils::openPdf(pdf);
    QVERIFY(document);
    const QSize pixels(display.width, display.height);
    for (int i = 0; i < document->numPages(); ++i) {
        QCOMPARE(stored.at(i).size(), sizes.at(i));
        const QImage page = document->page(i)
                                ->renderToImage(display.dpi, display.dpi)
                                .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(page.size(), pixels);
        const QPoint at((pixels.width() - sizes.at(i).width()) / 2,
            (pixels.height() - sizes.at(i).height()) / 2);
        const QString wrong = differences(page, stored.at(i), at);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("page %1: %2").arg(i + 1).arg(wrong)));
        // Where no page length comes back exact to every reader, one that rounds up may show a
        // row or column of paper more, but the picture stays on its pixels.
        const QSize over = roundedUp.at(i).size() - pixels;
        QVERIFY2(over.width() >= 0 && over.width() <= 1 && over.height() >= 0 && over.height() <= 1,
            qPrintable(QStringLiteral("pdftoppm: %1 x %2")
                           .arg(roundedUp.at(i).width())
                           .arg(roundedUp.at(i).height())));
        const QString wrongRoundedUp = differences(roundedUp.at(i), stored.at(i), at);
        QVERIFY2(wrongRoundedUp.isEmpty(),
            qPrintable(QStringLiteral("pdftoppm, page %1: %2").arg(i + 1).arg(wrongRoundedUp)));
    }
}

PAGINOR_TEST_MAIN(TestPixelGrid)
#include "tst_pixelgrid.moc"
