// SPDX-License-Identifier: GPL-3.0-or-later
// Existing PDFs and multi-page TIFFs as sources: a row per page; PDF pages drawn at the display's
// size by poppler, and the PDFs and pages that cannot be read named, without stopping the run.
#include "pdffixtures.h"
#include "testutils.h"

#include "items/sortableitem.h"
#include "mainwindow/mainwindow.h"
#include "pdf/pdfwriter.h"
#include "pictures/folderwalk.h"
#include "pictures/imageloading.h"
#include "pictures/pdfreading.h"
#include "pictures/picturesource.h"
#include "pictures/timelimit.h"
#include "settings/lastlist.h"

#include <QAction>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>

#include <poppler-qt6.h>

using namespace PdfFixtures;

namespace {

const DisplayGeometry display { 100.0, 600, 800 };

// A scanned page: lines of "text" on paper that is not quite white, with the scanner's noise.
QImage scanLike(const QSize &size)
{
    QImage image(size, QImage::Format_Grayscale8);
    QRandomGenerator noise(7);
    for (int y = 0; y < size.height(); ++y) {
        uchar *line = image.scanLine(y);
        const bool textRow = (y / 12) % 3 == 1 && y > 60 && y < size.height() - 60;
        for (int x = 0; x < size.width(); ++x) {
            const bool ink = textRow && x > 50 && x < size.width() - 50 && (x / 9) % 4 != 0;
            line[x] = uchar((ink ? 30 : 235) + int(noise.bounded(12)));
        }
    }
    return image;
}

// Three pages from Qt's PDF writer: vector art, one scan-like image covering the page, and a
// landscape page.
QString writeThreePages(const QString &path)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QSizeF(432, 576), QPageSize::Point));
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 6));
    painter.drawEllipse(QRectF(60, 80, 300, 200));
    painter.fillRect(QRectF(80, 350, 270, 120), QColor(90, 90, 90));
    painter.drawLine(QPointF(40, 520), QPointF(390, 500));

    writer.newPage();
    painter.drawImage(QRectF(0, 0, 432, 576), scanLike(QSize(900, 1200)));

    writer.setPageOrientation(QPageLayout::Landscape);
    writer.newPage();
    painter.fillRect(QRectF(50, 60, 200, 250), Qt::black);
    painter.fillRect(QRectF(330, 60, 200, 250), QColor(160, 160, 160));
    painter.end();
    return path;
}

QString writePdf(const QString &dir, const QString &name, const QByteArray &bytes)
{
    return TestUtils::writeFile(dir, name, bytes);
}

QStringList rows(const QTreeWidget *tree)
{
    QStringList result;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = tree->topLevelItem(i);
        result << QStringList(
            { row->text(ColFilename), row->text(ColDimension), row->text(ColOrientation) })
                      .join(QLatin1Char('|'));
    }
    return result;
}

// The mean difference of two gray images over the area they share.
double meanDifference(const QImage &a, const QImage &b)
{
    const int width = qMin(a.width(), b.width());
    const int height = qMin(a.height(), b.height());
    double sum = 0;
    for (int y = 0; y < height; ++y) {
        const uchar *lineA = a.constScanLine(y);
        const uchar *lineB = b.constScanLine(y);
        for (int x = 0; x < width; ++x)
            sum += qAbs(int(lineA[x]) - int(lineB[x]));
    }
    return width * height > 0 ? sum / (double(width) * height) : 255;
}

QList<PageSource> pagesOf(const FoundPictures &found)
{
    QList<PageSource> pages;
    for (const QString &path : found.paths)
        pages.append({ path, Turn::None });
    return pages;
}

// The picture stored for page `index` (from 0), as poppler's pdfimages reads it, in gray.
QImage storedPicture(const QString &pdf, int index)
{
    QTemporaryDir dir;
    const QString page = QString::number(index + 1);
    const TestUtils::ProgramRun run = TestUtils::runProgram(QStringLiteral("pdfimages"),
        { "-png", "-f", page, "-l", page, pdf, dir.filePath(QStringLiteral("image")) });
    if (run.exitCode != 0)
        return QImage();
    return QImage(dir.filePath(QStringLiteral("image-000.png")))
        .convertToFormat(QImage::Format_Grayscale8);
}

TestUtils::ProgramRun runCli(const QStringList &arguments, const QString &shellPrefix = {})
{
    return TestUtils::runProgram(
        QStringLiteral(PAGINOR_CLI_PATH), arguments, QString(), shellPrefix);
}

} // namespace

class TestPdfSources : public QObject
{
    Q_OBJECT

private slots:
    void pagesAreRows();
    void pagesAreMovedTurnedAndRestored();
    void pagesAsPopplerDrawsThem();
    void passwords_data();
    void passwords();
    void damagedPageIsNamedAndBlank();
    void slowPageIsNamedAndBlank();
    void workThatHangsIsLeftBehind();
    void hugePageWithinTheBudget();
    void folderSearchesPassOverPdfs();
    void sourceBookmarks();
    void tiffPages();
};

void TestPdfSources::pagesAreRows()
{
    QTemporaryDir sandbox;
    const QString pdf = writeThreePages(sandbox.filePath(QStringLiteral("Volume 3.pdf")));
    const QString picture
        = TestUtils::writeImage(sandbox.path(), QStringLiteral("Appendix.png"), QSize(30, 40));
    MainWindow window(sandbox.filePath(QStringLiteral("config.ini")));
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));

    // One row per page, in page order, where the PDF sorts; sized as 300 dpi pictures.
    window.addDroppedUrls({ QUrl::fromLocalFile(pdf), QUrl::fromLocalFile(picture) });
    const QStringList pageRows
        = { "Appendix.png|30x40|V", QString::fromUtf8("Volume 3.pdf \u203A page 1|1800x2400|V"),
              QString::fromUtf8("Volume 3.pdf \u203A page 2|1800x2400|V"),
              QString::fromUtf8("Volume 3.pdf \u203A page 3|2400x1800|H") };
    QCOMPARE(rows(tree), pageRows);
    for (int i = 1; i < 4; ++i) {
        const QString source = tree->topLevelItem(i)->text(ColPath);
        QCOMPARE(pictureName(source), tree->topLevelItem(i)->text(ColFilename));
        QCOMPARE(pictureFile(source), pdf);
    }

    // Removed and put back like any row.
    tree->setCurrentItem(tree->topLevelItem(2));
    tree->topLevelItem(2)->setSelected(true);
    window.findChild<QAction *>(QStringLiteral("actionRemove"))->trigger();
    QCOMPARE(tree->topLevelItemCount(), 3);
    window.findChild<QAction *>(QStringLiteral("actionUndo"))->trigger();
    QCOMPARE(rows(tree), pageRows);
}

void TestPdfSources::pagesAreMovedTurnedAndRestored()
{
    QTemporaryDir sandbox;
    QFile::remove(lastListFilePath());
    const auto forget = qScopeGuard([] { QFile::remove(lastListFilePath()); });
    const QString pdf = writeThreePages(sandbox.filePath(QStringLiteral("Volume 3.pdf")));
    const QString config = sandbox.filePath(QStringLiteral("config.ini"));
    // Every cell of every row, the turns and the source included.
    const auto cells = [](const QTreeWidget *tree) {
        QStringList result;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QStringList texts;
            for (int column = ColFilename; column <= ColPath; ++column)
                texts << tree->topLevelItem(i)->text(column);
            result << texts.join(QLatin1Char('|'));
        }
        return result;
    };

    QStringList closed;
    {
        MainWindow window(config);
        auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
        window.addDroppedUrls({ QUrl::fromLocalFile(pdf) });
        QCOMPARE(tree->topLevelItemCount(), 3);
        // The landscape page turned right, the first page moved below the second.
        tree->topLevelItem(2)->setSelected(true);
        window.findChild<QAction *>(QStringLiteral("actionTurn_Right"))->trigger();
        tree->clearSelection();
        tree->topLevelItem(0)->setSelected(true);
        window.findChild<QAction *>(QStringLiteral("actionMove_Down"))->trigger();
        QCOMPARE(tree->topLevelItem(0)->text(ColFilename),
            QString::fromUtf8("Volume 3.pdf \u203A page 2"));
        QCOMPARE(tree->topLevelItem(2)->text(ColRotateRight), QStringLiteral("true"));
        closed = cells(tree);
    }

    // The next session restores the rows as they were, none of them missing, each readable.
    MainWindow window(config);
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    auto *statusBar = window.findChild<QStatusBar *>(QStringLiteral("statusBar"));
    window.findChild<QAction *>(QStringLiteral("actionRestore_List"))->trigger();
    QCOMPARE(cells(tree), closed);
    QVERIFY2(!statusBar->currentMessage().contains(QStringLiteral("not found")),
        qPrintable(statusBar->currentMessage()));
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        QVERIFY(!loadImage(tree->topLevelItem(i)->text(ColPath)).isNull());
}

void TestPdfSources::pagesAsPopplerDrawsThem()
{
    QTemporaryDir sandbox;
    const QString source = writeThreePages(sandbox.filePath(QStringLiteral("book.pdf")));
    const FoundPictures found = measurePictures({ source });
    QCOMPARE(found.paths.size(), 3);
    QVERIFY(found.refused.isEmpty());

    // The source is never replaced by the book made of it.
    PdfWriter overwriting;
    QCOMPARE(overwriting.write(pagesOf(found), display, source), PdfWriter::Result::Failed);
    QVERIFY2(overwriting.errorString().contains(QStringLiteral("its pages are read from it")),
        qPrintable(overwriting.errorString()));
    QCOMPARE(measurePictures({ source }).paths.size(), 3);

    const QString target = sandbox.filePath(QStringLiteral("out.pdf"));
    PdfWriter writer;
    QCOMPARE(writer.write(pagesOf(found), display, target), PdfWriter::Result::Written);
    QVERIFY(writer.unreadableFiles().isEmpty());

    const std::unique_ptr<Poppler::Document> written = TestUtils::openPdf(target);
    std::unique_ptr<Poppler::Document> original = TestUtils::openPdf(source);
    QVERIFY(written && original);
    QCOMPARE(written->numPages(), 3);
    original->setRenderHint(Poppler::Document::Antialiasing);
    original->setRenderHint(Poppler::Document::TextAntialiasing);
    const QSize box(display.width, display.height);
    for (int i = 0; i < 3; ++i) {
        // Poppler's own drawing of the page, at the size that fits the display.
        const QSizeF points = original->page(i)->pageSizeF();
        const QSize fitted = points.toSize().scaled(box, Qt::KeepAspectRatio);
        const double dpi = 72.0 * fitted.width() / points.width();
        const QImage expected = TestUtils::renderPage(*original, i, dpi);
        QCOMPARE(expected.size(), fitted);
        // The page's pixels as stored: drawn again at the display's resolution, the picture
        // would be resampled once more by the reader.
        const QImage stored = storedPicture(target, i);
        QCOMPARE(stored.size(), fitted);
        QCOMPARE(TestUtils::renderPage(*written, i, display.dpi).size(), box);
        const double difference = meanDifference(stored, expected);
        QVERIFY2(difference <= 2.0,
            qPrintable(QStringLiteral("page %1 is %2 gray levels off").arg(i + 1).arg(difference)));
    }
}

void TestPdfSources::passwords_data()
{
    QTest::addColumn<QString>("userPassword");
    QTest::addColumn<bool>("read");

    // A password needed to open it refuses the PDF, by name; one only for the owner's rights
    // (printing, copying) does not keep it from being read.
    QTest::newRow("needs a password") << "secret" << false;
    QTest::newRow("owner's password only") << "" << true;
}

void TestPdfSources::passwords()
{
    QFETCH(QString, userPassword);
    QFETCH(bool, read);
    QTemporaryDir sandbox;
    const QString plain = writeThreePages(sandbox.filePath(QStringLiteral("plain.pdf")));
    const QString locked = sandbox.filePath(QStringLiteral("locked.pdf"));
    const TestUtils::ProgramRun qpdf = TestUtils::runProgram(
        QStringLiteral("qpdf"), { "--encrypt", userPassword, "owner", "256", "--", plain, locked });
    QCOMPARE(qpdf.exitCode, 0);

    const FoundPictures found = measurePictures({ locked });
    QCOMPARE(found.paths.size(), read ? 3 : 0);
    QCOMPARE(found.refused,
        read ? QStringList()
             : QStringList(QStringLiteral("locked.pdf: it is protected by a password")));
}

void TestPdfSources::damagedPageIsNamedAndBlank()
{
    QTemporaryDir sandbox;
    const QByteArray mark = blackRect(100, 100, 200, 300);
    const QString pdf = writePdf(sandbox.path(), QStringLiteral("scan.pdf"),
        PdfFixtures::pdf({ { QSizeF(400, 600), mark }, { QSizeF(400, 600), mark, true },
            { QSizeF(400, 600), mark } }));
    const QString target = sandbox.filePath(QStringLiteral("book.pdf"));
    const QString config = TestUtils::writeFile(sandbox.path(), QStringLiteral("config.ini"), "");

    const TestUtils::ProgramRun run = runCli({ "-q", "--config", config, "-o", target, pdf });
    QCOMPARE(run.exitCode, 3); // written, with a page left blank
    QCOMPARE(run.standardError.trimmed(),
        QStringLiteral("paginor-cli: could not read \"%1 \u203A page 2\" (damaged: its pixels "
                       "cannot be decoded); its page is blank.")
            .arg(QDir::toNativeSeparators(pdf)));
    QCOMPARE(TestUtils::pageCentreGrays(target, 72), QList<int>({ 0, 255, 0 }));
}

void TestPdfSources::slowPageIsNamedAndBlank()
{
    QTemporaryDir sandbox;
    // Several hundred thousand squares take poppler seconds to draw, at any size.
    const QString pdf = writePdf(sandbox.path(), QStringLiteral("slow.pdf"),
        PdfFixtures::pdf({ { QSizeF(400, 600), blackRect(100, 100, 200, 300) },
            { QSizeF(400, 600), manySquares(600000) },
            { QSizeF(400, 600), blackRect(100, 100, 200, 300) } }));
    const int limit = pdfTimeLimit();
    setPdfTimeLimit(150);
    const auto restore = qScopeGuard([limit] { setPdfTimeLimit(limit); });

    const FoundPictures found = measurePictures({ pdf });
    QCOMPARE(found.paths.size(), 3);
    PdfProblem problem = PdfProblem::None;
    QSize fullSize;
    QVERIFY(renderPdfPage(pdf, 2, QSize(600, 800), &fullSize, nullptr, &problem).isNull());
    QCOMPARE(problem, PdfProblem::TooSlow);

    // The run goes on past it: the page is named and blank, the next one written.
    const QString target = sandbox.filePath(QStringLiteral("book.pdf"));
    PdfWriter writer;
    QCOMPARE(writer.write(pagesOf(found), display, target), PdfWriter::Result::Written);
    QCOMPARE(writer.unreadableFiles(), QStringList(pdfPageReference(pdf, 2)));
    QCOMPARE(TestUtils::pageCentreGrays(target, 72), QList<int>({ 0, 255, 0 }));
    QCOMPARE(TimeLimit::leftBehind(), 0);
}

void TestPdfSources::workThatHangsIsLeftBehind()
{
    // Work that never looks at its deadline (a loop inside the library) is left to end on its
    // own; while too many such threads run, more work is refused at once.
    const auto release = std::make_shared<QSemaphore>();
    const auto hanging = [release](const TimeLimit::Expiry &) { release->acquire(); };
    for (int i = 0; i < TimeLimit::mostLeftBehind; ++i) {
        QCOMPARE(TimeLimit::run(hanging, 10), TimeLimit::Outcome::LeftBehind);
        QCOMPARE(TimeLimit::leftBehind(), i + 1);
    }
    bool ran = false;
    QCOMPARE(TimeLimit::run([&ran](const TimeLimit::Expiry &) { ran = true; }, 1000),
        TimeLimit::Outcome::Refused);
    QVERIFY(!ran);

    release->release(TimeLimit::mostLeftBehind);
    QTRY_COMPARE(TimeLimit::leftBehind(), 0);
    QCOMPARE(TimeLimit::run([&ran](const TimeLimit::Expiry &) { ran = true; }, 1000),
        TimeLimit::Outcome::Finished);
    QVERIFY(ran);
    // Work that sees its time is up ends, and is waited for.
    QCOMPARE(TimeLimit::run(
                 [](const TimeLimit::Expiry &expiry) {
                     while (!expiry.expired())
                         QThread::msleep(1);
                 },
                 20),
        TimeLimit::Outcome::Finished);
}

void TestPdfSources::hugePageWithinTheBudget()
{
    QTemporaryDir sandbox;
    // 12,000 x 17,000 points: 816 MB of pixels at 72 dpi, 14 GB at 300; a black block in its
    // upper half.
    const QString pdf = writePdf(sandbox.path(), QStringLiteral("poster.pdf"),
        PdfFixtures::pdf({ { QSizeF(12000, 17000), blackRect(3000, 8500, 6000, 6000) } }));
    const FoundPictures found = measurePictures({ pdf });
    QCOMPARE(found.sizes, QList<QSize>({ QSize(50000, 70833) }));

    const QSize box(768, 935);
    const qint64 heldBefore = PixelBudget::decoding().held();
    PixelBudget::Claim claim;
    QSize fullSize;
    const QImage image = renderPdfPage(pdf, 1, box, &fullSize, &claim);
    QCOMPARE(fullSize, QSize(50000, 70833));
    // Drawn at the fitted size, no more, and within what it claimed.
    const QSize fitted = fullSize.scaled(box, Qt::KeepAspectRatio);
    QCOMPARE(image.size(), fitted);
    const qint64 claimed = PixelBudget::decoding().held() - heldBefore;
    QVERIFY(claimed >= qint64(image.sizeInBytes()));
    QVERIFY(claimed < 32 * 1024 * 1024);
    claim.release();

#ifndef __SANITIZE_ADDRESS__
    // The tool has 400 MB of address space in all, far less than the page at full size.
    const QString target = sandbox.filePath(QStringLiteral("book.pdf"));
    const QString config = TestUtils::writeFile(sandbox.path(), QStringLiteral("config.ini"), "");
    const TestUtils::ProgramRun run
        = runCli({ "--config", config, "--jobs", "1", "-o", target, pdf },
            QStringLiteral("ulimit -v 400000"));
    QVERIFY2(run.exitCode == 0, qPrintable(run.standardError));
    const std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(target);
    QVERIFY(document);
    const QImage page = TestUtils::renderPage(*document, 0, 157.52);
    const QRect block = TestUtils::darkArea(page);
    // The block spans half the picture's width, in its upper half.
    QVERIFY2(
        qAbs(block.width() - fitted.width() / 2) <= 4, qPrintable(QString::number(block.width())));
    QVERIFY(block.bottom() < page.height() / 2 + 4);
#endif
}

void TestPdfSources::folderSearchesPassOverPdfs()
{
    // A folder of pictures often holds the books made of it: a search takes no PDF.
    QTemporaryDir sandbox;
    TestUtils::writeImage(sandbox.path(), QStringLiteral("a.png"), QSize(30, 40));
    writeThreePages(sandbox.filePath(QStringLiteral("book.pdf")));
    const QStringList found = walkFolder(sandbox.path(), imageFilterPatterns().split(' '));
    QCOMPARE(found, QStringList(sandbox.filePath(QStringLiteral("a.png"))));

    const QString config = TestUtils::writeFile(sandbox.path(), QStringLiteral("config.ini"), "");
    const QString target = sandbox.filePath(QStringLiteral("out/book.pdf"));
    QDir().mkpath(sandbox.filePath(QStringLiteral("out")));
    const TestUtils::ProgramRun run = runCli({ "--config", config, "-o", target, sandbox.path() });
    QVERIFY2(run.exitCode == 0, qPrintable(run.standardError));
    QCOMPARE(TestUtils::openPdf(target)->numPages(), 1);
}

void TestPdfSources::sourceBookmarks()
{
    QTemporaryDir sandbox;
    const QByteArray mark = blackRect(100, 100, 200, 300);
    const QString pdf = writePdf(sandbox.path(), QStringLiteral("novel.pdf"),
        PdfFixtures::pdf({ { QSizeF(400, 600), mark }, { QSizeF(400, 600), mark },
                             { QSizeF(400, 600), mark }, { QSizeF(400, 600), mark } },
            { { "Part One", 1, { { "Chapter 1", 1, {} }, { "Chapter 2", 3, {} } } },
                { "Part Two", 4, {} } }));
    const FoundPictures found = measurePictures({ pdf });
    QCOMPARE(found.paths.size(), 4);

    const auto outlineOf = [](const QString &path) {
        QStringList entries;
        const std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(path);
        const std::function<void(const QVector<Poppler::OutlineItem> &, const QString &)> walk
            = [&](const QVector<Poppler::OutlineItem> &items, const QString &indent) {
                  for (const Poppler::OutlineItem &item : items) {
                      entries << QStringLiteral("%1%2 p%3")
                                     .arg(indent, item.name())
                                     .arg(item.destination()->pageNumber());
                      walk(item.children(), indent + QLatin1Char(' '));
                  }
              };
        walk(document->outline(), QString());
        return entries;
    };

    // Off (the default): a book of one PDF has no bookmarks, as a book of one folder has none.
    const QString plain = sandbox.filePath(QStringLiteral("plain.pdf"));
    PdfWriter writer;
    QCOMPARE(writer.write(pagesOf(found), display, plain), PdfWriter::Result::Written);
    QCOMPARE(outlineOf(plain), QStringList());

    // On: the source's bookmarks lead to the same pages of the book; a page left out takes its
    // bookmark to the next page of that PDF that is in the book.
    QList<PageSource> pages = pagesOf(found);
    pages.removeAt(2);
    const QString kept = sandbox.filePath(QStringLiteral("kept.pdf"));
    PdfWriter keeping;
    keeping.setSourceBookmarks(true);
    QCOMPARE(keeping.write(pages, display, kept), PdfWriter::Result::Written);
    QCOMPARE(outlineOf(kept),
        QStringList({ "Part One p1", " Chapter 1 p1", " Chapter 2 p3", "Part Two p3" }));
}

void TestPdfSources::tiffPages()
{
    QTemporaryDir sandbox;
    const QString tiff = sandbox.filePath(QStringLiteral("scan.tif"));
    QVERIFY(QFile::copy(QStringLiteral(PAGINOR_FIXTURES_DIR "/threepages.tiff"), tiff));
    MainWindow window(sandbox.filePath(QStringLiteral("config.ini")));
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    TestUtils::answerFileDialog(sandbox.path(), { QStringLiteral("scan.tif") });
    window.addImages();
    QCOMPARE(rows(tree),
        QStringList({ QString::fromUtf8("scan.tif › page 1|60x80|V"),
            QString::fromUtf8("scan.tif › page 2|80x60|H"),
            QString::fromUtf8("scan.tif › page 3|70x70|H") }));

    // Three pages, in order, each its own page's picture.
    QStringList sources;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        sources << tree->topLevelItem(i)->text(ColPath);
    QCOMPARE(loadImage(sources.at(1)).size(), QSize(80, 60));
    const QString target = sandbox.filePath(QStringLiteral("book.pdf"));
    PdfWriter writer;
    QCOMPARE(
        writer.write({ { sources.at(0) }, { sources.at(1) }, { sources.at(2) } }, display, target),
        PdfWriter::Result::Written);
    const QList<int> grays = TestUtils::pageCentreGrays(target, 72);
    QCOMPARE(grays.size(), 3);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(qAbs(grays.at(i) - QList<int>({ 20, 120, 220 }).at(i)) <= 2,
            qPrintable(QString::number(grays.at(i))));

    // A page gone from the file since (it was saved again with fewer) is unreadable, never
    // another page.
    QVERIFY(loadImage(tiffPageReference(tiff, 4)).isNull());
}

PAGINOR_TEST_MAIN(TestPdfSources)
#include "tst_pdfsources.moc"
