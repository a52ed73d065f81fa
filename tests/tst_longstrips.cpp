// SPDX-License-Identifier: GPL-3.0-or-later
#include "archivefixtures.h"
#include "testutils.h"

#include "pages/displaygeometry.h"
#include "pages/longstrips.h"
#include "pages/pagerenderer.h"
#include "pdf/pageimage.h"
#include "pdf/pageoptions.h"
#include "pdf/pdfwriter.h"
#include "pictures/picturesource.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <poppler-qt6.h>

namespace {

// At 72 dpi a display pixel is a point: a page rendered at 72 dpi shows each pixel as it is.
const DisplayGeometry display { 72.0, 768, 935 };
const QSize displaySize(768, 935);

// A band of a strip's rows: a gutter of one gray level, or a panel (vertical stripes of black
// and white, which no row of a gutter looks like).
struct Band
{
    int rows;
    int gutter; // the gutter's gray level; -1: a panel
};
constexpr int panel = -1;

QImage stripOf(int width, const QList<Band> &bands)
{
    int height = 0;
    for (const Band &band : bands)
        height += band.rows;
    QImage strip(width, height, QImage::Format_Grayscale8);
    int row = 0;
    for (const Band &band : bands) {
        for (int y = row; y < row + band.rows; ++y) {
            uchar *line = strip.scanLine(y);
            for (int x = 0; x < width; ++x)
                line[x] = band.gutter >= 0 ? uchar(band.gutter) : (x / 6) % 2 ? 255 : 0;
        }
        row += band.rows;
    }
    return strip;
}

// Panels of 120 to 160 rows between white gutters of 20 rows, from a gutter at the top, until
// `height` rows: wherever a cut may fall (a fifth of a page), a gutter lies.
QList<Band> smallPanels(int height)
{
    const int panels[] = { 150, 120, 160, 135, 145 };
    QList<Band> bands;
    int rows = 0;
    for (int index = 0; rows < height; ++index) {
        const Band next = index % 2 ? Band { panels[(index / 2) % 5], panel } : Band { 20, 255 };
        bands.append({ qMin(next.rows, height - rows), next.gutter });
        rows += bands.last().rows;
    }
    return bands;
}

int panelCount(const QList<Band> &bands)
{
    return int(std::count_if(
        bands.cbegin(), bands.cend(), [](const Band &band) { return band.gutter == panel; }));
}

QString save(const QImage &image, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path) ? path : QString();
}

// The pictures of a PDF as pdfimages lists them: width x height, in page order.
QList<QSize> imageSizes(const QString &pdf)
{
    QProcess list;
    list.start(QStandardPaths::findExecutable(QStringLiteral("pdfimages")),
        { QStringLiteral("-list"), pdf });
    QList<QSize> sizes;
    if (!list.waitForFinished(60000) || list.exitCode() != 0)
        return sizes;
    // Two heading lines, then: page num type width height ...
    const QStringList lines
        = QString::fromLocal8Bit(list.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (qsizetype line = 2; line < lines.size(); ++line) {
        const QStringList columns = lines.at(line).simplified().split(QLatin1Char(' '));
        if (columns.size() > 4)
            sizes.append(QSize(columns.at(3).toInt(), columns.at(4).toInt()));
    }
    return sizes;
}

// A row of a rendered page that shows a panel: both dark and light pixels.
bool isPanelRow(const QImage &page, int y)
{
    const uchar *line = page.constScanLine(y);
    bool dark = false;
    bool light = false;
    for (int x = 0; x < page.width(); ++x) {
        dark = dark || line[x] < 100;
        light = light || line[x] > 155;
    }
    return dark && light;
}

// The pages of a PDF as poppler renders them, and how many runs of panel rows each shows: a
// panel cut between two pages shows on both.
struct RenderedPdf
{
    int pages = 0;
    int panelRuns = 0;
};
RenderedPdf renderedPanels(const QString &pdf)
{
    RenderedPdf rendered;
    std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(pdf);
    if (!document)
        return rendered;
    rendered.pages = document->numPages();
    for (int index = 0; index < document->numPages(); ++index) {
        const QImage page = TestUtils::renderPage(*document, index, 72);
        bool inPanel = false;
        for (int y = 0; y < page.height(); ++y) {
            const bool panelRow = isPanelRow(page, y);
            if (panelRow && !inPanel)
                ++rendered.panelRuns;
            inPanel = panelRow;
        }
    }
    return rendered;
}

} // namespace

class TestLongStrips : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void whatIsAStrip_data();
    void whatIsAStrip();
    void runsOfPictures_data();
    void runsOfPictures();
    void cutsOfAStrip_data();
    void cutsOfAStrip();
    void stripIsCutInItsGutters_data();
    void stripIsCutInItsGutters();
    void stripWithoutGuttersIsCutAtPageHeight();
    void slicesOfOneSourceAreJoined_data();
    void slicesOfOneSourceAreJoined();
    void cutInTheLastRowsOfASlice();
    void unreadableSliceKeepsItsPlace();
    void stripGraysAreThoseOfOtherPages_data();
    void stripGraysAreThoseOfOtherPages();
    void previewShowsTheRowsPages();

private:
    // Writes the pictures with long strips on (or off) into out.pdf; the progress's last total
    // in `lastTotal`.
    QString write(const QList<PageSource> &pages, bool longStrips, int *lastTotal = nullptr,
        PdfWriter *writer = nullptr);

    std::unique_ptr<QTemporaryDir> sandbox;
};

void TestLongStrips::init()
{
    sandbox = std::make_unique<QTemporaryDir>();
    QVERIFY(sandbox->isValid());
}

QString TestLongStrips::write(
    const QList<PageSource> &pages, bool longStrips, int *lastTotal, PdfWriter *given)
{
    const QString target = sandbox->filePath(QStringLiteral("out.pdf"));
    PageOptions options;
    options.treatments.longStrips = longStrips;
    PdfWriter own;
    PdfWriter &writer = given ? *given : own;
    writer.setThreadCount(2);
    QSignalSpy progress(&writer, &PdfWriter::pageWritten);
    if (writer.write(pages, display, target, options) != PdfWriter::Result::Written)
        qWarning("write failed: %s", qPrintable(writer.errorString()));
    if (lastTotal)
        *lastTotal = progress.isEmpty() ? 0 : progress.last().at(1).toInt();
    return target;
}

void TestLongStrips::whatIsAStrip_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("turn");
    QTest::addColumn<bool>("strip");

    // The display is 768 x 935: 1.22 times as tall as wide; a strip is more than 1.83 times.
    const int none = int(Turn::None);
    QTest::newRow("webtoon chapter") << QSize(800, 20000) << none << true;
    QTest::newRow("760 x 9000") << QSize(760, 9000) << none << true;
    QTest::newRow("just taller than 1.5 times") << QSize(768, 1403) << none << true;
    QTest::newRow("1.5 times the display exactly") << QSize(768, 1402) << none << false;
    QTest::newRow("a tall comic page") << QSize(1000, 1600) << none << false;
    QTest::newRow("a spread") << QSize(3000, 2000) << none << false;
    QTest::newRow("marked RL: turned, not cut") << QSize(800, 20000) << int(Turn::Left) << false;
    QTest::newRow("not readable") << QSize(0, 0) << none << false;
}

void TestLongStrips::whatIsAStrip()
{
    QFETCH(QSize, size);
    QFETCH(int, turn);
    QFETCH(bool, strip);
    QCOMPARE(isLongStrip(size, Turn(turn), displaySize), strip);
}

void TestLongStrips::runsOfPictures_data()
{
    QTest::addColumn<QStringList>("pictures"); // path:width x height[:RL]
    QTest::addColumn<QString>("runs"); // each run: its pictures, "s" when a strip, its pages

    // 760 x 3000 is 3032 rows at the display's width: 4 pages at page height.
    QTest::newRow("slices of one folder")
        << QStringList { "/c/1.png:760x3000", "/c/2.png:760x3000", "/c/3.png:760x3000" } << "3s10";
    QTest::newRow("another folder begins a run")
        << QStringList { "/c/1.png:760x3000", "/d/2.png:760x3000" } << "1s4 1s4";
    QTest::newRow("another width begins a run")
        << QStringList { "/c/1.png:760x3000", "/c/2.png:700x3000" } << "1s4 1s4";
    QTest::newRow("a page between strips parts them") << QStringList { "/c/1.png:760x3000",
        "/c/2.png:760x900", "/c/3.png:760x3000" } << "1s4 1 1s4";
    QTest::newRow("a turned strip is one page")
        << QStringList { "/c/1.png:760x3000", "/c/2.png:760x3000:RL" } << "1s4 1";
    QTest::newRow("members of one archive")
        << QStringList { "@a.cbz>1.png:760x3000", "@a.cbz>2.png:760x3000" } << "2s7";
    QTest::newRow("members of two archives")
        << QStringList { "@a.cbz>1.png:760x3000", "@b.cbz>1.png:760x3000" } << "1s4 1s4";
    // 760 x 9000 is 10 pages: the fourth slice finds the run past 32 pages.
    QTest::newRow("a run ends once it holds 32 pages") << QStringList { "/c/1.png:760x9000",
        "/c/2.png:760x9000", "/c/3.png:760x9000", "/c/4.png:760x9000", "/c/5.png:760x9000" }
                                                       << "4s39 1s10";
}

void TestLongStrips::runsOfPictures()
{
    QFETCH(QStringList, pictures);
    QFETCH(QString, runs);

    QList<PageSource> sources;
    for (const QString &picture : pictures) {
        const QStringList parts = picture.split(QLatin1Char(':'));
        PageSource source;
        source.path = parts.at(0);
        if (source.path.startsWith(QLatin1Char('@'))) {
            const QStringList member = source.path.mid(1).split(QLatin1Char('>'));
            source.path = memberReference(sandbox->filePath(member.at(0)), member.at(1).toUtf8());
        }
        const QStringList size = parts.at(1).split(QLatin1Char('x'));
        source.size = QSize(size.at(0).toInt(), size.at(1).toInt());
        source.turn = parts.size() > 2 ? Turn::Left : Turn::None;
        sources.append(source);
    }
    PageTreatments treatments;
    treatments.longStrips = true;
    QStringList shown;
    qsizetype next = 0;
    for (const PageRun &run : pageRuns(sources, displaySize, treatments)) {
        QCOMPARE(run.first, next);
        next += run.count;
        shown << QStringLiteral("%1%2%3")
                     .arg(run.count)
                     .arg(run.strip ? QStringLiteral("s") : QString())
                     .arg(run.strip ? QString::number(run.pages) : QString());
    }
    QCOMPARE(next, sources.size());
    QCOMPARE(shown.join(QLatin1Char(' ')), runs);
    // Without the option, every picture is a run of its own.
    QCOMPARE(pageRuns(sources, displaySize, PageTreatments()).size(), sources.size());
}

// The rule of the cuts on strips already at the pages' width: pages of 935 rows, each cut within
// rows 748 to 935 of its page.
void TestLongStrips::cutsOfAStrip_data()
{
    QTest::addColumn<QList<Band>>("bands");
    QTest::addColumn<QList<int>>("cuts");

    QTest::newRow("no gutter: at page height")
        << QList<Band> { { 2000, panel } } << QList<int> { 935, 1870 };
    QTest::newRow("a white gutter in the last fifth: its middle")
        << QList<Band> { { 800, panel }, { 40, 255 }, { 1160, panel } } << QList<int> { 820, 1755 };
    QTest::newRow("a black gutter as well")
        << QList<Band> { { 800, panel }, { 40, 0 }, { 1160, panel } } << QList<int> { 820, 1755 };
    QTest::newRow("a gray gutter as well")
        << QList<Band> { { 800, panel }, { 40, 128 }, { 1160, panel } } << QList<int> { 820, 1755 };
    QTest::newRow("a gutter above the last fifth is not used")
        << QList<Band> { { 500, panel }, { 40, 255 }, { 1460, panel } } << QList<int> { 935, 1870 };
    QTest::newRow("of two gutters, the taller")
        << QList<Band> { { 760, panel }, { 30, 255 }, { 50, panel }, { 10, 255 }, { 1150, panel } }
        << QList<int> { 775, 1710 };
    QTest::newRow("of two gutters as tall, the later") << QList<Band> { { 760, panel }, { 20, 255 },
        { 50, panel }, { 20, 255 }, { 1150, panel } } << QList<int> { 840, 1775 };
    QTest::newRow("a gutter reaching past the page: within the page")
        << QList<Band> { { 900, panel }, { 300, 255 }, { 800, panel } } << QList<int> { 918, 1853 };
    QTest::newRow("the rest fits one page: no cut")
        << QList<Band> { { 935, panel } } << QList<int> {};
}

void TestLongStrips::cutsOfAStrip()
{
    QFETCH(QList<Band>, bands);
    QFETCH(QList<int>, cuts);
    QCOMPARE(stripCuts(stripOf(768, bands), displaySize), cuts);
}

void TestLongStrips::stripIsCutInItsGutters_data()
{
    QTest::addColumn<bool>("longStrips");
    QTest::addColumn<QString>("format");

    QTest::newRow("PNG") << true << "png";
    // The gutters' rows of a JPEG are not quite uniform.
    QTest::newRow("JPEG") << true << "jpg";
    QTest::newRow("off: one page, as before") << false << "png";
}

// A 760 x 9000 strip with white gutters at known rows: pages at the display's width and at most
// its height, every panel whole on one page.
void TestLongStrips::stripIsCutInItsGutters()
{
    QFETCH(bool, longStrips);
    QFETCH(QString, format);
    if (!TestUtils::hasPdfImages())
        QSKIP("pdfimages is not installed");

    const QList<Band> bands = smallPanels(9000);
    const QString strip
        = save(stripOf(760, bands), sandbox->filePath(QStringLiteral("strip.") + format));
    QVERIFY(!strip.isEmpty());
    int total = 0;
    const QString pdf = write({ { strip, Turn::None, QSize(760, 9000) } }, longStrips, &total);

    const QList<QSize> sizes = imageSizes(pdf);
    const RenderedPdf rendered = renderedPanels(pdf);
    QCOMPARE(int(sizes.size()), rendered.pages);
    QCOMPARE(total, rendered.pages);
    if (!longStrips) {
        QCOMPARE(rendered.pages, 1);
        QCOMPARE(sizes.constFirst(), QSize(760, 9000).scaled(displaySize, Qt::KeepAspectRatio));
        return;
    }
    // 9000 rows are 9095 at the display's width: 10 pages at least, 13 at most.
    QVERIFY2(
        rendered.pages >= 10 && rendered.pages <= 13, qPrintable(QString::number(rendered.pages)));
    int rows = 0;
    for (qsizetype page = 0; page < sizes.size(); ++page) {
        const QSize size = sizes.at(page);
        QCOMPARE(size.width(), 768);
        QVERIFY2(size.height() <= 935, qPrintable(QStringLiteral("%1").arg(size.height())));
        if (page + 1 < sizes.size())
            QVERIFY(size.height() >= 748);
        rows += size.height();
    }
    QCOMPARE(rows, 9095);
    // No panel is cut: each shows as one run of panel rows on one page.
    QCOMPARE(rendered.panelRuns, panelCount(bands));
}

// Without gutters a strip is cut at page height; the count the progress starts with holds.
void TestLongStrips::stripWithoutGuttersIsCutAtPageHeight()
{
    if (!TestUtils::hasPdfImages())
        QSKIP("pdfimages is not installed");
    const QString strip
        = save(stripOf(760, { { 9000, panel } }), sandbox->filePath(QStringLiteral("strip.png")));
    QVERIFY(!strip.isEmpty());
    PdfWriter writer;
    QSignalSpy progress(&writer, &PdfWriter::pageWritten);
    write({ { strip, Turn::None, QSize(760, 9000) } }, true, nullptr, &writer);

    const QList<QSize> sizes = imageSizes(sandbox->filePath(QStringLiteral("out.pdf")));
    QList<QSize> expected(9, QSize(768, 935));
    expected.append(QSize(768, 9095 - 9 * 935));
    QCOMPARE(sizes, expected);
    QCOMPARE(progress.size(), 10);
    for (const QList<QVariant> &signal : std::as_const(progress))
        QCOMPARE(signal.at(1).toInt(), 10);
}

void TestLongStrips::slicesOfOneSourceAreJoined_data()
{
    QTest::addColumn<QString>("secondFolder");
    QTest::addColumn<int>("secondWidth");
    QTest::addColumn<bool>("joined");

    QTest::newRow("one folder: joined") << "chapter" << 760 << true;
    QTest::newRow("one archive: joined") << "archive" << 760 << true;
    QTest::newRow("another folder: apart") << "other" << 760 << false;
    QTest::newRow("another width: apart") << "chapter" << 700 << false;
}

// A panel cut across two slices: the first ends with 620 rows of it, the second begins with 100.
// Joined, it is whole on one page; apart, each slice makes pages of its own.
void TestLongStrips::slicesOfOneSourceAreJoined()
{
    QFETCH(QString, secondFolder);
    QFETCH(int, secondWidth);
    QFETCH(bool, joined);

    // Slice one: small panels to row 860, a gutter, then the panel's top from row 880.
    QList<Band> first = smallPanels(860);
    first.append({ 20, 255 });
    first.append({ 620, panel });
    QList<Band> second = { { 100, panel } };
    second.append(smallPanels(1400));
    QString one;
    QString two;
    if (secondFolder == QLatin1String("archive")) {
        const QString archive = sandbox->filePath(QStringLiteral("chapter.cbz"));
        QVERIFY(ArchiveFixtures::writeArchive(archive, ArchiveFixtures::Kind::Zip,
            { { "001.png", TestUtils::pngBytes(stripOf(760, first)) },
                { "002.png", TestUtils::pngBytes(stripOf(secondWidth, second)) } }));
        one = memberReference(archive, "001.png");
        two = memberReference(archive, "002.png");
    } else {
        one = save(stripOf(760, first), sandbox->filePath(QStringLiteral("chapter/001.png")));
        two = save(stripOf(secondWidth, second),
            sandbox->filePath(secondFolder + QStringLiteral("/002.png")));
    }
    QVERIFY(!one.isEmpty() && !two.isEmpty());
    const QList<PageSource> pages
        = { { one, Turn::None, QSize(760, 1500) }, { two, Turn::None, QSize(secondWidth, 1500) } };

    PageTreatments treatments;
    treatments.longStrips = true;
    const QList<PageRun> runs = pageRuns(pages, displaySize, treatments);
    QCOMPARE(runs.size(), joined ? 1 : 2);
    int total = 0;
    const RenderedPdf rendered = renderedPanels(write(pages, true, &total));
    QCOMPARE(total, rendered.pages);
    // The panel across the slices shows once when joined, on two pages when not.
    const int panels = panelCount(first) + panelCount(second) - 1;
    QCOMPARE(rendered.panelRuns, joined ? panels : panels + 1);
}

// A gutter in the last rows of a slice, with the page reaching into the next slice: the cut lies
// in the gutter, and the few rows below it begin the next page with the next slice's rows.
void TestLongStrips::cutInTheLastRowsOfASlice()
{
    if (!TestUtils::hasPdfImages())
        QSKIP("pdfimages is not installed");
    // At the pages' width: a gutter at rows 750 to 759, another at 1506 to 1515 (the first
    // slice's last), the second slice one panel.
    const QString one
        = save(stripOf(760, { { 742, panel }, { 10, 255 }, { 738, panel }, { 10, 255 } }),
            sandbox->filePath(QStringLiteral("c/001.png")));
    const QString two
        = save(stripOf(760, { { 1500, panel } }), sandbox->filePath(QStringLiteral("c/002.png")));
    int total = 0;
    const QString pdf
        = write({ { one, Turn::None, QSize(760, 1500) }, { two, Turn::None, QSize(760, 1500) } },
            true, &total);
    const QList<QSize> sizes = imageSizes(pdf);
    QCOMPARE(int(sizes.size()), total);
    QVERIFY2(sizes.size() >= 4, qPrintable(QString::number(sizes.size())));
    int rows = 0;
    for (const QSize &size : sizes)
        rows += size.height();
    QCOMPARE(rows, 3032);
    // The first two pages end in the gutters' middles.
    QVERIFY2(
        qAbs(sizes.at(0).height() - 755) <= 2, qPrintable(QString::number(sizes.at(0).height())));
    QVERIFY2(qAbs(sizes.at(0).height() + sizes.at(1).height() - 1511) <= 2,
        qPrintable(QString::number(sizes.at(1).height())));
    // The panels: two whole, and the second slice's, taller than a page, on two pages.
    QCOMPARE(renderedPanels(pdf).panelRuns, 4);
}

// A slice that cannot be read keeps its rows, white, and is reported; its neighbours are cut as
// if it were there.
void TestLongStrips::unreadableSliceKeepsItsPlace()
{
    const QString one = save(stripOf(760, smallPanels(3000)), sandbox->filePath("c/001.png"));
    const QString two = TestUtils::writeFile(sandbox->filePath("c"), "002.png", "not a picture");
    const QString three = save(stripOf(760, smallPanels(3000)), sandbox->filePath("c/003.png"));
    PdfWriter writer;
    int total = 0;
    const QString pdf
        = write({ { one, Turn::None, QSize(760, 3000) }, { two, Turn::None, QSize(760, 3000) },
                    { three, Turn::None, QSize(760, 3000) } },
            true, &total, &writer);
    QCOMPARE(writer.unreadableFiles(), QStringList { two });
    QCOMPARE(writer.unreadableFaults().size(), 1);
    const RenderedPdf rendered = renderedPanels(pdf);
    // 9095 rows: ten pages at least, as the progress counted them.
    QVERIFY(rendered.pages >= 10);
    QCOMPARE(total, rendered.pages);
    QCOMPARE(rendered.panelRuns, 2 * panelCount(smallPanels(3000)));
}

void TestLongStrips::stripGraysAreThoseOfOtherPages_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("transparent");

    QTest::newRow("red") << QColor(200, 30, 40) << false;
    QTest::newRow("green") << QColor(10, 200, 90) << false;
    QTest::newRow("half transparent blue") << QColor(30, 60, 190, 128) << true;
}

// A strip's pages are made gray as every other page is: a colour strip beside a picture of the
// same colour shows the same gray.
void TestLongStrips::stripGraysAreThoseOfOtherPages()
{
    QFETCH(QColor, colour);
    QFETCH(bool, transparent);

    QImage strip(760, 3000, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    strip.fill(colour);
    QImage square(300, 300, strip.format());
    square.fill(colour);
    const QString stripPath = save(strip, sandbox->filePath(QStringLiteral("strip.png")));
    const QString squarePath = save(square, sandbox->filePath(QStringLiteral("square.png")));
    const QString pdf = write(
        { { stripPath, Turn::None, strip.size() }, { squarePath, Turn::None, square.size() } },
        true);
    const QList<int> grays = TestUtils::pageCentreGrays(pdf, 72);
    QCOMPARE(grays.size(), 5);
    for (qsizetype page = 0; page + 1 < grays.size(); ++page)
        QVERIFY2(qAbs(grays.at(page) - grays.last()) <= 1,
            qPrintable(QStringLiteral("page %1: %2, the square %3")
                           .arg(page + 1)
                           .arg(grays.at(page))
                           .arg(grays.last())));
}

// The page preview of a slice's row shows the pages that hold its rows, numbered as in the PDF.
void TestLongStrips::previewShowsTheRowsPages()
{
    QList<PageSource> pages;
    for (const char *name : { "001.png", "002.png", "003.png" })
        pages.append(
            { save(stripOf(760, smallPanels(2000)), sandbox->filePath(QString::fromLatin1(name))),
                Turn::None, QSize(760, 2000) });
    PageOptions options;
    options.treatments.longStrips = true;
    const QList<PageRun> runs = pageRuns(pages, displaySize, options.treatments);
    QCOMPARE(runs.size(), 1);

    const QString pdf = write(pages, true);
    std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(pdf);
    QVERIFY(document);
    // Rows 2021 to 4042 (at the pages' width) are the second slice's; a page of at least 748
    // rows ends each page but the last.
    const PicturePreview preview
        = previewStripPages(pages, runs.constFirst(), 1, displaySize, options);
    QVERIFY(preview.readable);
    QVERIFY(preview.strip);
    QVERIFY(preview.pages.size() >= 2);
    QVERIFY(preview.firstPage >= 1 && preview.firstPage <= 2);
    QVERIFY(preview.firstPage + preview.pages.size() <= document->numPages());
    for (qsizetype page = 0; page < preview.pages.size(); ++page) {
        const QImage shown = preview.pages.at(page).convertToFormat(QImage::Format_Grayscale8);
        const QImage inPdf = TestUtils::renderPage(*document, int(preview.firstPage + page), 72);
        QVERIFY2(TestUtils::meanDifference(shown, inPdf) < 2.0,
            qPrintable(QStringLiteral("page %1").arg(preview.firstPage + page)));
    }
}

PAGINOR_TEST_MAIN(TestLongStrips)
#include "tst_longstrips.moc"
