// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include "items/imagelistwidget.h"
#include "items/sortableitem.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/splithandle.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QUndoStack>

// The list as the user arranges it: the share of the width beside the preview, the widths of
// its columns, both kept for the next session; the hint of the empty list; the order put right
// at once when the page order changes.
class TestListLayout : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyListShowsAHint();
    void draggedShareIsKept();
    void untouchedLayoutWritesNoKeys();
    void columnWidthsAreKept();
    void newPageOrderSortsTheListAtOnce();

private:
    void openWindow();
    int listWidth() const;
    int previewWidth() const;

    std::unique_ptr<QTemporaryDir> sandbox;
    std::unique_ptr<MainWindow> window;
    QString config;
    ImageListWidget *tree = nullptr;
};

void TestListLayout::init()
{
    sandbox = std::make_unique<QTemporaryDir>();
    QVERIFY(sandbox->isValid());
    config = sandbox->filePath(QStringLiteral("config.ini"));
}

void TestListLayout::cleanup()
{
    window.reset();
    sandbox.reset();
}

void TestListLayout::openWindow()
{
    window = std::make_unique<MainWindow>(config);
    tree = window->findChild<ImageListWidget *>(QStringLiteral("treeWidget"));
    QVERIFY(tree);
    window->resize(1200, 700);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

int TestListLayout::listWidth() const
{
    return tree->width();
}

int TestListLayout::previewWidth() const
{
    return window->findChild<QLabel *>(QStringLiteral("previewLabel"))->width();
}

void TestListLayout::emptyListShowsAHint()
{
    openWindow();
    QCOMPARE(tree->placeholderText(),
        QStringLiteral("Open pictures (I) or a folder (F), or drop them here"));
    // Drawn in the middle of the empty list, and gone once it holds a row.
    const auto inkInMiddle = [this] {
        const QImage shown
            = tree->viewport()->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
        const QRect middle(0, shown.height() / 2 - 20, shown.width(), 40);
        return TestUtils::darkArea(shown.copy(middle), 200).isValid();
    };
    QVERIFY(inkInMiddle());
    window->insertImages(
        { TestUtils::writeImage(sandbox->path(), QStringLiteral("a.png"), QSize(4, 3)) });
    QVERIFY(!inkInMiddle());
}

void TestListLayout::draggedShareIsKept()
{
    openWindow();
    QVERIFY(qAbs(listWidth() - 2 * previewWidth()) <= 3);
    auto *handle = window->findChild<SplitHandle *>();
    QVERIFY(handle && handle->isVisible());

    // Dragged 300 pixels to the left: the list gets narrower, the preview wider.
    const QPoint grab = handle->rect().center();
    const int listBefore = listWidth();
    QTest::mousePress(handle, Qt::LeftButton, {}, grab);
    QTest::mouseMove(handle, grab - QPoint(150, 0));
    QTest::mouseMove(handle, grab - QPoint(300, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grab - QPoint(300, 0));
    QTRY_VERIFY2(qAbs(listWidth() - (listBefore - 300)) <= 3,
        qPrintable(QStringLiteral("%1 : %2").arg(listWidth()).arg(previewWidth())));
    const double share = double(listWidth()) / (listWidth() + previewWidth());

    // The proportion holds as the window grows, and in the next session.
    window->resize(1600, 700);
    QTRY_VERIFY(qAbs(double(listWidth()) / (listWidth() + previewWidth()) - share) < 0.01);
    window.reset();
    QVERIFY(QSettings(config, QSettings::IniFormat).contains("ListPreviewSplit"));
    openWindow();
    QTRY_VERIFY2(qAbs(double(listWidth()) / (listWidth() + previewWidth()) - share) < 0.01,
        qPrintable(QStringLiteral("%1 : %2").arg(listWidth()).arg(previewWidth())));
}

void TestListLayout::untouchedLayoutWritesNoKeys()
{
    openWindow();
    window->insertImages(
        { TestUtils::writeImage(sandbox->path(), QStringLiteral("a.png"), QSize(4, 3)) });
    window->resize(700, 400);
    window->resize(1500, 900);
    QTest::qWait(50);
    window.reset();
    const QSettings ini(config, QSettings::IniFormat);
    QVERIFY(!ini.contains("ListPreviewSplit"));
    QVERIFY(!ini.contains("ColumnWidths"));
}

void TestListLayout::columnWidthsAreKept()
{
    openWindow();
    QHeaderView *header = tree->header();
    // As the user's drag of the boundary after "Filename" does it.
    header->resizeSection(ColFilename, 420);
    header->resizeSection(ColDimension, 140);
    window.reset();
    QCOMPARE(QSettings(config, QSettings::IniFormat).value("ColumnWidths").toStringList(),
        QStringList({ "420", "140", "30", "30" }));

    openWindow();
    QCOMPARE(tree->header()->sectionSize(ColFilename), 420);
    QCOMPARE(tree->header()->sectionSize(ColDimension), 140);
    QCOMPARE(tree->header()->sectionSize(ColOrientation), 30);
    QVERIFY(tree->header()->isSectionHidden(ColPath));
}

void TestListLayout::newPageOrderSortsTheListAtOnce()
{
    openWindow();
    QStringList paths;
    for (const char *name : { "10.png", "9.png", "2.png" })
        paths << TestUtils::writeImage(sandbox->path(), QLatin1String(name), QSize(4, 3));
    window->insertImages(paths);
    QCOMPARE(TestUtils::listOrder(tree), QStringLiteral("10.png 2.png 9.png"));

    TestUtils::onNextModal([](QWidget *dialog) {
        auto *order = dialog->findChild<QComboBox *>(QStringLiteral("comboBoxPageOrder"));
        order->setCurrentIndex(order->findData(QStringLiteral("numeric")));
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    TestUtils::runFromEventLoop([this] { window->configure(); });
    QCOMPARE(TestUtils::listOrder(tree), QStringLiteral("2.png 9.png 10.png"));

    // One step back gives the order before.
    window->findChild<QAction *>(QStringLiteral("actionUndo"))->trigger();
    QCOMPARE(TestUtils::listOrder(tree), QStringLiteral("10.png 2.png 9.png"));
    window->findChild<QAction *>(QStringLiteral("actionRedo"))->trigger();
    QCOMPARE(TestUtils::listOrder(tree), QStringLiteral("2.png 9.png 10.png"));

    // Configure without a change of order changes no row and adds no step.
    const QString undoText = window->findChild<QAction *>(QStringLiteral("actionUndo"))->text();
    TestUtils::onNextModal([](QWidget *dialog) {
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    TestUtils::runFromEventLoop([this] { window->configure(); });
    QCOMPARE(window->findChild<QAction *>(QStringLiteral("actionUndo"))->text(), undoText);
}

PAGINOR_TEST_MAIN(TestListLayout)
#include "tst_listlayout.moc"
