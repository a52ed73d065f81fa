// SPDX-License-Identifier: GPL-3.0-or-later
#include "archivefixtures.h"
#include "testutils.h"

#include "items/sortableitem.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/pagepreviewer.h"
#include "mainwindow/previewpane.h"
#include "pdf/pdfwriter.h"
#include "settings/appsettings.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <poppler-qt6.h>

// The preview's two ways: the picture, as the list's rows are clicked and added, and the pages
// the current row will become, as the PDF gets them.
class TestPagePreview : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pagesAreThoseOfThePdf_data();
    void pagesAreThoseOfThePdf();
    void stripRowShowsItsPages_data();
    void stripRowShowsItsPages();
    void pagesFollowTheCurrentRow_data();
    void pagesFollowTheCurrentRow();
    void pictureStaysAfterListChanges_data();
    void pictureStaysAfterListChanges();
    void pictureComesBackAfterPages();
    void newestRequestWins();
    void rowThatCannotBeReadSaysWhy();
    void configureRefreshesThePages();
    void bookDirectionFromComicInfo_data();
    void bookDirectionFromComicInfo();
    void switchIsRemembered();

private:
    void openWindow(const QMap<QString, QVariant> &settings = {});
    void showPages();
    QString picture(const QString &name, const QImage &image) const;
    QString plainPicture(const QString &name, const QSize &size) const;

    std::unique_ptr<QTemporaryDir> sandbox;
    std::unique_ptr<MainWindow> window;
    QString config;
    QTreeWidget *tree = nullptr;
    PreviewPane *pane = nullptr;
    QLabel *previewLabel = nullptr;
    QLabel *caption = nullptr;
};

namespace {

// At 72 dpi a display pixel is a point: poppler renders the page at the display's own size.
const QSize display(300, 400);

// A spread whose halves tell themselves apart: dark on the left, light on the right, each with
// gradients and lines so that a page compares pixel by pixel.
QImage spread()
{
    QImage image(QSize(600, 400), QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient dark(0, 0, 300, 400);
    dark.setColorAt(0, QColor(10, 10, 10));
    dark.setColorAt(1, QColor(90, 60, 60));
    painter.fillRect(QRect(0, 0, 300, 400), dark);
    QLinearGradient light(300, 0, 600, 400);
    light.setColorAt(0, QColor(240, 230, 220));
    light.setColorAt(1, QColor(160, 180, 200));
    painter.fillRect(QRect(300, 0, 300, 400), light);
    painter.setPen(QPen(Qt::white, 3));
    painter.drawLine(20, 20, 280, 380);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawLine(320, 380, 580, 20);
    return image;
}

// A scanned page: text-like strokes in the middle of wide white margins.
QImage pageWithMargins()
{
    QImage image(QSize(300, 400), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 90; y < 310; y += 12)
        painter.fillRect(QRect(70, y, 160 - (y % 5) * 10, 6), QColor(30, 30, 30));
    return image;
}

// Smooth tones from black to white: 16 gray levels show as bands.
QImage photoTones()
{
    QImage image(QSize(300, 400), QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient tones(0, 0, 300, 400);
    tones.setColorAt(0, Qt::black);
    tones.setColorAt(0.5, QColor(120, 140, 100));
    tones.setColorAt(1, Qt::white);
    painter.fillRect(image.rect(), tones);
    return image;
}

// A long strip of `rows` rows at the display's width with no gutter anywhere: every row shows
// stripes, and a gradient tells the rows apart.
QImage gutterlessStrip(int rows)
{
    QImage image(QSize(display.width(), rows), QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient tones(0, 0, 0, rows);
    tones.setColorAt(0, QColor(200, 200, 200));
    tones.setColorAt(1, QColor(60, 60, 60));
    painter.fillRect(image.rect(), tones);
    for (int x = 0; x < display.width(); x += 20)
        painter.fillRect(QRect(x, 0, 8, rows), x % 40 ? Qt::black : Qt::white);
    return image;
}

QSet<int> grayLevels(const QImage &image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    QSet<int> levels;
    for (int y = 0; y < gray.height(); ++y) {
        const uchar *line = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x)
            levels.insert(line[x]);
    }
    return levels;
}

QToolButton *switchButton(QWidget *pane, const QString &text)
{
    const QList<QToolButton *> buttons = pane->findChildren<QToolButton *>();
    for (QToolButton *button : buttons) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

void TestPagePreview::init()
{
    sandbox = std::make_unique<QTemporaryDir>();
    QVERIFY(sandbox->isValid());
    config = sandbox->filePath(QStringLiteral("config.ini"));
}

void TestPagePreview::cleanup()
{
    window.reset();
    sandbox.reset();
}

void TestPagePreview::openWindow(const QMap<QString, QVariant> &settings)
{
    {
        QSettings ini(config, QSettings::IniFormat);
        ini.setValue(QStringLiteral("DisplayDpi"), 72);
        ini.setValue(QStringLiteral("DisplayWidth"), display.width());
        ini.setValue(QStringLiteral("DisplayHeight"), display.height());
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            ini.setValue(it.key(), it.value());
    }
    window = std::make_unique<MainWindow>(config);
    tree = window->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    pane = window->findChild<PreviewPane *>();
    previewLabel = window->findChild<QLabel *>(QStringLiteral("previewLabel"));
    caption = window->findChild<QLabel *>(QStringLiteral("previewCaption"));
    QVERIFY(tree && pane && previewLabel && caption);
    window->resize(900, 600);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

// The user moves the switch to Page.
void TestPagePreview::showPages()
{
    QToolButton *page = switchButton(pane, QStringLiteral("Page"));
    QVERIFY(page);
    page->click();
    QCOMPARE(pane->shows(), PreviewShows::Page);
}

QString TestPagePreview::picture(const QString &name, const QImage &image) const
{
    const QString path = sandbox->filePath(name);
    return image.save(path) ? path : QString();
}

QString TestPagePreview::plainPicture(const QString &name, const QSize &size) const
{
    return TestUtils::writeImage(sandbox->path(), name, size);
}

void TestPagePreview::pagesAreThoseOfThePdf_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QString>("caption");

    QTest::newRow("spread split, left first")
        << "spread" << QVariantMap({ { "SplitSpreads", "ltr" } }) << "Pages 1–2 of 2 · split";
    QTest::newRow("spread split, right first")
        << "spread" << QVariantMap({ { "SplitSpreads", "rtl" } }) << "Pages 1–2 of 2 · split";
    QTest::newRow("margins trimmed")
        << "margins" << QVariantMap({ { "TrimMargins", true } }) << "Page 1 of 1";
    QTest::newRow("16 grays") << "tones" << QVariantMap({ { "PageEncoding", "gray16" } })
                              << "Page 1 of 1";
    QTest::newRow("16 grays dithered")
        << "tones" << QVariantMap({ { "PageEncoding", "gray16" }, { "Dither", true } })
        << "Page 1 of 1";
    QTest::newRow("JPEG at quality 20")
        << "tones" << QVariantMap({ { "PageEncoding", "jpeg" }, { "JpegQuality", 20 } })
        << "Page 1 of 1";
    QTest::newRow("colour, auto contrast")
        << "spread" << QVariantMap({ { "Colour", true }, { "AutoContrast", true } })
        << "Page 1 of 1";
    QTest::newRow("spread turned")
        << "spread" << QVariantMap({ { "SplitSpreads", "rotate" } }) << "Page 1 of 1";
    QTest::newRow("spread turned, then halved")
        << "spread" << QVariantMap({ { "SplitSpreads", "both" } }) << "Pages 1–3 of 3 · split";
    QTest::newRow("black border") << "spread" << QVariantMap({ { "PageBorder", "black" } })
                                  << "Page 1 of 1";
    QTest::newRow("long strip cut")
        << "strip" << QVariantMap({ { "LongStrips", true } }) << "Pages 1–3 of 3";
}

void TestPagePreview::pagesAreThoseOfThePdf()
{
    QFETCH(QString, what);
    QFETCH(QVariantMap, settings);
    QFETCH(QString, caption);

    openWindow(settings);
    const QString path = what == QLatin1String("spread")
        ? picture(QStringLiteral("spread.png"), spread())
        : what == QLatin1String("margins")
        ? picture(QStringLiteral("margins.png"), pageWithMargins())
        : what == QLatin1String("strip")
        ? picture(QStringLiteral("strip.png"), gutterlessStrip(1200))
        : picture(QStringLiteral("tones.png"), photoTones());
    window->insertImages({ path });
    showPages();
    QTRY_COMPARE(this->caption->text(), caption);
    const QList<QImage> shown = pane->shownPages();

    // The PDF of the same row with the same settings, read back by poppler.
    const QString pdf = sandbox->filePath(QStringLiteral("book.pdf"));
    PdfWriter writer;
    const AppSettings written = loadSettings(config);
    QCOMPARE(writer.write({ pageSourceOf(tree->topLevelItem(0)) }, displayGeometry(written), pdf,
                 written.pageOptions),
        PdfWriter::Result::Written);
    const auto document = TestUtils::openPdf(pdf);
    QVERIFY(document);
    QCOMPARE(shown.size(), document->numPages());
    for (int page = 0; page < shown.size(); ++page) {
        // Drawn at its own size, poppler smooths the edges of a picture; drawn four times as
        // large and reduced again, every pixel comes back as the PDF stores it.
        const QImage rendered
            = TestUtils::renderPage(*document, page, 4 * 72)
                  .scaled(display, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QCOMPARE(shown.at(page).size(), display);
        QCOMPARE(rendered.size(), display);
        const double difference = TestUtils::meanDifference(shown.at(page), rendered);
        QVERIFY2(difference <= 2,
            qPrintable(QStringLiteral("page %1 differs by %2 levels").arg(page).arg(difference)));
    }

    // What each setting does shows in the preview itself.
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    if (name.startsWith(QLatin1String("spread split"))) {
        // The halves in reading order: the dark left half first, unless right to left.
        const bool leftFirst = settings.value("SplitSpreads").toString() == QLatin1String("ltr");
        const QRect middle(100, 150, 100, 100);
        QCOMPARE(TestUtils::meanGray(shown.at(0).convertToFormat(QImage::Format_Grayscale8), middle)
                < 128,
            leftFirst);
        QCOMPARE(TestUtils::meanGray(shown.at(1).convertToFormat(QImage::Format_Grayscale8), middle)
                < 128,
            !leftFirst);
    } else if (name == QLatin1String("margins trimmed")) {
        // The text block, 160 of 300 pixels wide on the picture, fills more of the page.
        const QRect text = TestUtils::darkArea(shown.at(0));
        QVERIFY2(text.width() > 180, qPrintable(QString::number(text.width())));
    } else if (name.startsWith(QLatin1String("16 grays"))) {
        const QSet<int> levels = grayLevels(shown.at(0));
        QVERIFY2(levels.size() <= 16, qPrintable(QString::number(levels.size())));
        for (const int level : levels)
            QVERIFY2(level % 17 == 0, qPrintable(QString::number(level)));
    } else if (name.startsWith(QLatin1String("colour"))) {
        QCOMPARE(shown.at(0).format(), QImage::Format_RGB888);
    } else if (name.startsWith(QLatin1String("spread turned"))) {
        // Turned clockwise, the dark left half on top, filling the page's height.
        const QImage turned = shown.at(0).convertToFormat(QImage::Format_Grayscale8);
        QVERIFY(TestUtils::meanGray(turned, QRect(100, 50, 100, 100)) < 128);
        QVERIFY(TestUtils::meanGray(turned, QRect(100, 250, 100, 100)) > 128);
    } else if (name == QLatin1String("black border")) {
        // The spread fills the width: the page above and below it is black.
        QCOMPARE(qGray(shown.at(0).pixel(150, 10)), 0);
        QCOMPARE(qGray(shown.at(0).pixel(150, 390)), 0);
    }
}

void TestPagePreview::pagesFollowTheCurrentRow_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("caption");

    QTest::newRow("End key") << "End"
                             << "Page 3 of 3";
    QTest::newRow("Page Down key") << "PageDown"
                                   << "Page 3 of 3";
    QTest::newRow("Down arrow") << "Down"
                                << "Page 2 of 3";
    QTest::newRow("mouse click") << "click"
                                 << "Page 2 of 3";
    QTest::newRow("search") << "search"
                            << "Page 2 of 3";
}

void TestPagePreview::pagesFollowTheCurrentRow()
{
    QFETCH(QString, how);
    QFETCH(QString, caption);

    openWindow();
    // Sizes that tell the pages apart: each is fitted to the display's width.
    window->insertImages({ plainPicture(QStringLiteral("a.png"), QSize(300, 100)),
        plainPicture(QStringLiteral("b.png"), QSize(300, 200)),
        plainPicture(QStringLiteral("c.png"), QSize(300, 300)) });
    tree->setFocus();
    tree->setCurrentItem(tree->topLevelItem(0));
    showPages();
    QTRY_COMPARE(this->caption->text(), QStringLiteral("Page 1 of 3"));

    if (how == QLatin1String("End"))
        QTest::keyClick(tree, Qt::Key_End);
    else if (how == QLatin1String("PageDown"))
        QTest::keyClick(tree, Qt::Key_PageDown);
    else if (how == QLatin1String("Down"))
        QTest::keyClick(tree, Qt::Key_Down, Qt::ControlModifier);
    else if (how == QLatin1String("click"))
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
            tree->visualRect(tree->indexFromItem(tree->topLevelItem(1), ColDimension)).center());
    else
        window->findChild<QLineEdit *>()->setText(QStringLiteral("b."));

    QTRY_COMPARE(this->caption->text(), caption);
    const int height = caption.startsWith(QLatin1String("Page 3")) ? 300 : 200;
    QCOMPARE(TestUtils::darkArea(pane->shownPages().at(0), 200).height(), height);
}

void TestPagePreview::stripRowShowsItsPages_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("caption");

    // Two slices of 900 rows joined: pages of 400 rows, the third holding rows of both.
    QTest::newRow("first slice") << 0 << "Pages 1–3 of 6";
    QTest::newRow("second slice: from the page it begins on") << 1 << "Pages 3–5 of 6";
    QTest::newRow("the picture after the strip") << 2 << "Page 6 of 6";
}

void TestPagePreview::stripRowShowsItsPages()
{
    QFETCH(int, row);
    QFETCH(QString, caption);

    openWindow({ { QStringLiteral("LongStrips"), true } });
    const QImage strip = gutterlessStrip(1800);
    window->insertImages({ picture(QStringLiteral("a.png"), strip.copy(0, 0, 300, 900)),
        picture(QStringLiteral("b.png"), strip.copy(0, 900, 300, 900)),
        plainPicture(QStringLiteral("c.png"), QSize(300, 200)) });
    tree->setCurrentItem(tree->topLevelItem(row));
    showPages();
    QTRY_COMPARE(this->caption->text(), caption);
}

void TestPagePreview::pictureStaysAfterListChanges_data()
{
    QTest::addColumn<QString>("change");

    QTest::newRow("Remove") << "actionRemove";
    QTest::newRow("New") << "actionNew";
    QTest::newRow("Move Up") << "actionMove_Up";
    QTest::newRow("Move Down") << "actionMove_Down";
    QTest::newRow("search") << "search";
    QTest::newRow("arrow key") << "key";
}

void TestPagePreview::pictureStaysAfterListChanges()
{
    QFETCH(QString, change);

    openWindow();
    window->insertImages({ plainPicture(QStringLiteral("a.png"), QSize(300, 100)),
        plainPicture(QStringLiteral("b.png"), QSize(100, 300)),
        plainPicture(QStringLiteral("c.png"), QSize(200, 200)) });
    QCOMPARE(pane->shows(), PreviewShows::Picture);
    // Clicked: b.png is shown, selected and current.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
        tree->visualRect(tree->indexFromItem(tree->topLevelItem(1), ColFilename)).center());
    QCOMPARE(caption->text(), QStringLiteral("b.png"));
    const QImage before = previewLabel->pixmap().toImage();

    if (change == QLatin1String("search")) {
        window->findChild<QLineEdit *>()->setText(QStringLiteral("c."));
    } else if (change == QLatin1String("key")) {
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_End);
    } else {
        window->findChild<QAction *>(change)->trigger();
    }
    // Longer than any pause before a preview is loaded: whatever was going to change has.
    QTest::qWait(400);
    QCOMPARE(caption->text(), QStringLiteral("b.png"));
    QCOMPARE(previewLabel->pixmap().toImage(), before);
}

void TestPagePreview::pictureComesBackAfterPages()
{
    openWindow();
    window->insertImages({ plainPicture(QStringLiteral("a.png"), QSize(300, 100)),
        plainPicture(QStringLiteral("b.png"), QSize(100, 300)) });
    QCOMPARE(caption->text(), QStringLiteral("a.png"));
    const QImage picture = previewLabel->pixmap().toImage();
    showPages();
    tree->setCurrentItem(tree->topLevelItem(1));
    QTRY_COMPARE(caption->text(), QStringLiteral("Page 2 of 2"));

    switchButton(pane, QStringLiteral("Picture"))->click();
    QCOMPARE(caption->text(), QStringLiteral("a.png"));
    QCOMPARE(previewLabel->pixmap().toImage(), picture);
    QVERIFY(pane->shownPages().isEmpty());
}

// Rows made current one after another faster than their pages are made: only the last row's
// pages are shown, and the window is told of no row in between.
void TestPagePreview::newestRequestWins()
{
    QStringList paths;
    for (const char *name : { "a.png", "b.png", "c.png", "d.png" })
        paths << plainPicture(QLatin1String(name), QSize(1200, 1600));
    PagePreviewer previewer;
    QSignalSpy ready(&previewer, &PagePreviewer::ready);
    for (const QString &path : std::as_const(paths)) {
        PagePreviewer::Request request;
        request.source.path = path;
        request.display = display;
        previewer.request(request);
    }
    QVERIFY(ready.wait(10000));
    // Whatever was being made when the last request came is dropped: nothing more arrives.
    QTest::qWait(300);
    QCOMPARE(ready.size(), 1);
    const auto request = ready.constFirst().constFirst().value<PagePreviewer::Request>();
    QCOMPARE(request.source.path, paths.constLast());
    const auto preview = ready.constFirst().constLast().value<PicturePreview>();
    QVERIFY(preview.readable);
    QCOMPARE(preview.pages.size(), 1);

    // Cancelled, a request being made is never shown.
    previewer.request(PagePreviewer::Request { { paths.constFirst() }, display, {} });
    previewer.cancel();
    QTest::qWait(300);
    QCOMPARE(ready.size(), 1);
}

void TestPagePreview::rowThatCannotBeReadSaysWhy()
{
    openWindow();
    window->insertImages({ plainPicture(QStringLiteral("a.png"), QSize(300, 100)),
        TestUtils::writeFile(sandbox->path(), QStringLiteral("b.png"), QByteArray()) });
    showPages();
    tree->setCurrentItem(tree->topLevelItem(1));
    QTRY_COMPARE(caption->text(), QStringLiteral("Page 2 of 2"));
    QCOMPARE(previewLabel->text(), QStringLiteral("Cannot be read: empty file"));
    QVERIFY(pane->shownPages().isEmpty());

    // And back to a row that can.
    tree->setCurrentItem(tree->topLevelItem(0));
    QTRY_COMPARE(caption->text(), QStringLiteral("Page 1 of 2"));
    QCOMPARE(pane->shownPages().size(), 1);
    QVERIFY(previewLabel->text().isEmpty());
}

void TestPagePreview::configureRefreshesThePages()
{
    openWindow();
    window->insertImages({ picture(QStringLiteral("spread.png"), spread()) });
    showPages();
    QTRY_COMPARE(caption->text(), QStringLiteral("Page 1 of 1"));

    TestUtils::onNextModal([](QWidget *dialog) {
        auto *split = dialog->findChild<QComboBox *>(QStringLiteral("comboBoxSplit"));
        split->setCurrentIndex(int(SpreadSplit::RightToLeft));
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    TestUtils::runFromEventLoop([this] { window->configure(); });
    QTRY_COMPARE(caption->text(), QStringLiteral("Pages 1–2 of 2 · split"));
    // The right half, light, comes first.
    QVERIFY(TestUtils::meanGray(pane->shownPages().at(0).convertToFormat(QImage::Format_Grayscale8),
                QRect(100, 150, 100, 100))
        > 128);
}

void TestPagePreview::bookDirectionFromComicInfo_data()
{
    QTest::addColumn<bool>("comicMetadata");
    QTest::newRow("ComicMetadata on: right half first") << true;
    QTest::newRow("ComicMetadata off: as the settings split") << false;
}

// A manga's ComicInfo.xml turns the split of the book it gives, in the preview as in the PDF.
void TestPagePreview::bookDirectionFromComicInfo()
{
    QFETCH(bool, comicMetadata);

    openWindow({ { "SplitSpreads", "ltr" }, { "ComicMetadata", comicMetadata } });
    const QByteArray png = TestUtils::pngBytes(spread());
    const QString cbz = sandbox->filePath(QStringLiteral("manga.cbz"));
    QVERIFY(ArchiveFixtures::writeArchive(cbz, ArchiveFixtures::Kind::Zip,
        { { "ComicInfo.xml", "<ComicInfo><Manga>YesAndRightToLeft</Manga></ComicInfo>" },
            { "001.png", png } }));
    window->insertImages({ cbz });
    showPages();
    QTRY_COMPARE(caption->text(), QStringLiteral("Pages 1–2 of 2 · split"));
    const QImage first = pane->shownPages().at(0).convertToFormat(QImage::Format_Grayscale8);
    QCOMPARE(TestUtils::meanGray(first, QRect(100, 150, 100, 100)) > 128, comicMetadata);
}

void TestPagePreview::switchIsRemembered()
{
    openWindow();
    showPages();
    window.reset();
    QCOMPARE(QSettings(config, QSettings::IniFormat).value("PreviewShows").toString(),
        QStringLiteral("page"));

    openWindow();
    QCOMPARE(pane->shows(), PreviewShows::Page);
    QVERIFY(switchButton(pane, QStringLiteral("Page"))->isChecked());
    switchButton(pane, QStringLiteral("Picture"))->click();
    window.reset();
    // Back at the default: the key is gone.
    QVERIFY(!QSettings(config, QSettings::IniFormat).contains("PreviewShows"));
}

PAGINOR_TEST_MAIN(TestPagePreview)
#include "tst_pagepreview.moc"
