// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include "items/sortableitem.h"
#include "mainwindow/mainwindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>

// The preview as the window is used: its quality setting, refitting as the window changes size,
// following clicks, and never holding the window open wider than the user wants.
class TestPreview : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fastAndSmoothDiffer_data();
    void fastAndSmoothDiffer();
    void refitsWhenTheWindowGrows();
    void windowShrinksBackAfterAPictureFilledIt_data();
    void windowShrinksBackAfterAPictureFilledIt();
    void followsClicksNotKeys_data();
    void followsClicksNotKeys();

private:
    void showWindow(const QSize &size);
    QString picture(const QString &name, const QSize &size) const;

    std::unique_ptr<QTemporaryDir> sandbox;
    std::unique_ptr<MainWindow> window;
    QTreeWidget *tree = nullptr;
    QLabel *previewLabel = nullptr;
    QLabel *caption = nullptr;
};

namespace {

// Scanned line art at its worst for a reduction: one-pixel strokes, a little apart. A smooth
// reduction turns them into even gray; dropping pixels keeps some strokes whole and loses others.
QImage fineLines(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1));
    for (int x = 0; x < size.width(); x += 3)
        painter.drawLine(x, 0, x + size.height() / 4, size.height());
    for (int y = 0; y < size.height(); y += 4)
        painter.drawLine(0, y, size.width(), y);
    return image;
}

} // namespace

void TestPreview::init()
{
    sandbox = std::make_unique<QTemporaryDir>();
    QVERIFY(sandbox->isValid());
    window = std::make_unique<MainWindow>(sandbox->filePath(QStringLiteral("config.ini")));
    tree = window->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    previewLabel = window->findChild<QLabel *>(QStringLiteral("previewLabel"));
    caption = window->findChild<QLabel *>(QStringLiteral("previewCaption"));
    QVERIFY(tree && previewLabel && caption);
}

void TestPreview::cleanup()
{
    window.reset();
    sandbox.reset();
}

void TestPreview::showWindow(const QSize &size)
{
    window->resize(size);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

QString TestPreview::picture(const QString &name, const QSize &size) const
{
    return TestUtils::writeImage(sandbox->path(), name, size);
}

void TestPreview::fastAndSmoothDiffer_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("JPEG") << "lines.jpg";
    QTest::newRow("PNG") << "lines.png";
}

void TestPreview::fastAndSmoothDiffer()
{
    QFETCH(QString, name);

    // Larger than the preview, so that the reader's own reduction comes into play; its size is
    // no power-of-two multiple of the shown size.
    const QImage lines = fineLines(QSize(1601, 1203));
    const QString path = sandbox->filePath(name);
    QVERIFY(lines.save(path, nullptr, 95));
    const QImage reference
        = QImage(path).scaled(QSize(399, 300), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    QImage shown[2];
    for (const bool fast : { false, true }) {
        const QString config = sandbox->filePath(QStringLiteral("config.ini"));
        QSettings(config, QSettings::IniFormat).setValue(QStringLiteral("FastPreview"), fast);
        MainWindow previewer(config);
        auto *label = previewer.findChild<QLabel *>(QStringLiteral("previewLabel"));
        label->setFixedSize(400, 300);
        previewer.showPreview(path);
        shown[fast] = label->pixmap().toImage();
        QCOMPARE(shown[fast].size(), QSize(399, 300));
    }
    const double smoothError = TestUtils::meanDifference(shown[false], reference);
    const double fastError = TestUtils::meanDifference(shown[true], reference);
    QVERIFY2(TestUtils::meanDifference(shown[false], shown[true]) > 5,
        qPrintable(QStringLiteral("fast and smooth differ by %1 levels")
                       .arg(TestUtils::meanDifference(shown[false], shown[true]))));
    // Smooth is the careful reduction, fast the rough one (for JPEG both start from the DCT's
    // own reduction, so they are closer there).
    QVERIFY2(fastError > smoothError,
        qPrintable(QStringLiteral("smooth %1, fast %2").arg(smoothError).arg(fastError)));
}

void TestPreview::refitsWhenTheWindowGrows()
{
    showWindow(QSize(800, 500));
    window->insertImages({ picture("wide.png", QSize(400, 100)) });
    const QSize before = previewLabel->pixmap().size();
    QCOMPARE(before, QSize(400, 100).scaled(previewLabel->size(), Qt::KeepAspectRatio));

    window->resize(1400, 900);
    QTRY_VERIFY(previewLabel->width() > before.width());
    QTRY_COMPARE(previewLabel->pixmap().size(),
        QSize(400, 100).scaled(previewLabel->size(), Qt::KeepAspectRatio));
    QVERIFY(previewLabel->pixmap().width() > before.width());
}

void TestPreview::windowShrinksBackAfterAPictureFilledIt_data()
{
    QTest::addColumn<bool>("maximise");
    QTest::newRow("maximised") << true;
    QTest::newRow("made large by hand") << false;
}

void TestPreview::windowShrinksBackAfterAPictureFilledIt()
{
    QFETCH(bool, maximise);

    showWindow(QSize(800, 500));
    if (maximise)
        window->showMaximized();
    else
        window->resize(1400, 1000);
    QTRY_VERIFY(window->height() > 700);
    // A tall picture fills the whole height of the preview.
    window->insertImages({ picture("tall.png", QSize(200, 2000)) });
    QTRY_COMPARE(previewLabel->pixmap().height(), previewLabel->height());
    QVERIFY(previewLabel->pixmap().height() > 600);

    if (maximise)
        window->showNormal();
    else
        window->resize(800, 500);
    QTRY_COMPARE(window->size(), QSize(800, 500));
    QTRY_COMPARE(previewLabel->pixmap().height(), previewLabel->height());
    // Still that size once the preview has refitted: the picture did not hold the window open.
    QCOMPARE(window->size(), QSize(800, 500));
    QVERIFY(window->minimumSizeHint().height() < 500);
    QVERIFY(previewLabel->pixmap().height() < 500);
}

void TestPreview::followsClicksNotKeys_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("shown");

    // The picture changes on a click; moving through the list by keys or by a search moves the
    // current row only (the Page preview follows the current row).
    QTest::newRow("End key") << "End"
                             << "c.png"
                             << "a.png";
    QTest::newRow("Page Down key") << "PageDown"
                                   << "c.png"
                                   << "a.png";
    QTest::newRow("mouse click") << "click"
                                 << "b.png"
                                 << "b.png";
    QTest::newRow("search") << "search"
                            << "b.png"
                            << "a.png";
}

void TestPreview::followsClicksNotKeys()
{
    QFETCH(QString, how);
    QFETCH(QString, current);
    QFETCH(QString, shown);

    showWindow(QSize(800, 500));
    previewLabel->setFixedSize(400, 300);
    // Sizes that tell the pictures apart in the preview.
    const QMap<QString, QSize> fitted = { { "a.png", QSize(400, 200) },
        { "b.png", QSize(150, 300) }, { "c.png", QSize(300, 300) } };
    window->insertImages({ picture("a.png", QSize(100, 50)), picture("b.png", QSize(300, 600)),
        picture("c.png", QSize(40, 40)) });
    QCOMPARE(caption->text(), QStringLiteral("a.png"));
    tree->setFocus();
    tree->setCurrentItem(tree->topLevelItem(0));

    if (how == QLatin1String("End"))
        QTest::keyClick(tree, Qt::Key_End);
    else if (how == QLatin1String("PageDown"))
        QTest::keyClick(tree, Qt::Key_PageDown);
    else if (how == QLatin1String("click"))
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
            tree->visualRect(tree->indexFromItem(tree->topLevelItem(1), ColDimension)).center());
    else
        window->findChild<QLineEdit *>()->setText(QStringLiteral("b."));

    QCOMPARE(tree->currentItem()->text(ColFilename), current);
    // Checked once anything that was to follow has had its time.
    QTest::qWait(300);
    QCOMPARE(caption->text(), shown);
    QCOMPARE(previewLabel->pixmap().size(), fitted.value(shown));
}

PAGINOR_TEST_MAIN(TestPreview)
#include "tst_preview.moc"
