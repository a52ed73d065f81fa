// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include "items/itemdelegate.h"
#include "items/sortableitem.h"
#include "mainwindow/mainwindow.h"

#include <QLabel>
#include <QPainter>
#include <QProxyStyle>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// Notes every check box the style is asked to draw, then draws it as usual.
class RecordingStyle : public QProxyStyle
{
public:
    struct CheckBox
    {
        QStyle::State state;
        QRect rect;
        QString text;
        const QWidget *widget;
    };

    RecordingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) { }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget) const override
    {
        if (element == CE_CheckBox) {
            const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
            checkBoxes.append({ option->state, option->rect, button ? button->text : "?", widget });
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    mutable QList<CheckBox> checkBoxes;
};

RecordingStyle *style = nullptr;

} // namespace

// Clicks on rows (preview, rotation flags) and the rotation cells drawn as check boxes.
class TestRowClicks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void clicksToggleTheFlags_data();
    void clicksToggleTheFlags();
    void everyClickPreviewsItsRow_data();
    void everyClickPreviewsItsRow();

    void rotationCellsDrawCheckBoxes();
    void checkBoxesIgnoreTheViewState();
    void otherCellsDrawAsUsual();
    void missingRowDrawsNothing();

private:
    void clickCell(QTreeWidgetItem *row, int column);
    QStyleOptionViewItem selectedDisabledCell(const QRect &rect) const;

    QTemporaryDir sandbox;
    std::unique_ptr<MainWindow> window;
    QTreeWidget *tree = nullptr;
    QLabel *previewLabel = nullptr;
};

void TestRowClicks::initTestCase()
{
    QVERIFY(sandbox.isValid());
    style = new RecordingStyle;
    QApplication::setStyle(style); // the application owns it from here
    // a.png sorts first; the two pictures preview at different sizes.
    TestUtils::writeImage(sandbox.path(), "a.png", QSize(100, 50));
    TestUtils::writeImage(sandbox.path(), "b.png", QSize(300, 600));
}

void TestRowClicks::init()
{
    window = std::make_unique<MainWindow>(sandbox.filePath("config.ini"));
    tree = window->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    previewLabel = window->findChild<QLabel *>(QStringLiteral("previewLabel"));
    QVERIFY(tree && previewLabel);
    previewLabel->setFixedSize(400, 300);
    window->insertImages({ sandbox.filePath("a.png"), sandbox.filePath("b.png") });
    QCOMPARE(tree->topLevelItemCount(), 2);
    window->resize(1400, 600); // room for every column beside the fixed preview
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    style->checkBoxes.clear();
}

void TestRowClicks::cleanup()
{
    window.reset();
}

void TestRowClicks::clickCell(QTreeWidgetItem *row, int column)
{
    const QRect cell = tree->visualRect(tree->indexFromItem(row, column));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, cell.center());
}

void TestRowClicks::clicksToggleTheFlags_data()
{
    QTest::addColumn<QString>("rotateLeft");
    QTest::addColumn<QString>("rotateRight");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QString>("expectedLeft");
    QTest::addColumn<QString>("expectedRight");

    QTest::newRow("left on empty") << ""
                                   << "" << QList<int> { 3 } << "true"
                                   << "false";
    QTest::newRow("left twice") << ""
                                << "" << QList<int> { 3, 3 } << "false"
                                << "false";
    QTest::newRow("right on empty") << ""
                                    << "" << QList<int> { 4 } << "false"
                                    << "true";
    QTest::newRow("left while right set") << "false"
                                          << "true" << QList<int> { 3 } << "true"
                                          << "false";
    QTest::newRow("set left cleared, right kept") << "true"
                                                  << "false" << QList<int> { 3 } << "false"
                                                  << "false";
    QTest::newRow("only exactly true counts as set") << "TRUE"
                                                     << "false" << QList<int> { 3 } << "true"
                                                     << "false";
    QTest::newRow("other columns change nothing") << "true"
                                                  << "false" << QList<int> { 0, 1, 2 } << "true"
                                                  << "false";
}

void TestRowClicks::clicksToggleTheFlags()
{
    QFETCH(QString, rotateLeft);
    QFETCH(QString, rotateRight);
    QFETCH(QList<int>, clicks);
    QFETCH(QString, expectedLeft);
    QFETCH(QString, expectedRight);

    QTreeWidgetItem *row = tree->topLevelItem(1);
    row->setText(ColRotateLeft, rotateLeft);
    row->setText(ColRotateRight, rotateRight);
    for (int column : clicks)
        clickCell(row, column);
    QCOMPARE(row->text(ColRotateLeft), expectedLeft);
    QCOMPARE(row->text(ColRotateRight), expectedRight);

    // Keys move and select but never toggle a flag.
    tree->setFocus();
    tree->setCurrentItem(row, ColRotateLeft);
    QTest::keyClick(tree->viewport(), Qt::Key_Space);
    QTest::keyClick(tree->viewport(), Qt::Key_Return);
    QCOMPARE(row->text(ColRotateLeft), expectedLeft);
    QCOMPARE(row->text(ColRotateRight), expectedRight);
}

void TestRowClicks::everyClickPreviewsItsRow_data()
{
    QTest::addColumn<int>("column");
    for (int column = ColFilename; column <= ColRotateRight; ++column)
        QTest::addRow("column %d", column) << column;
}

void TestRowClicks::everyClickPreviewsItsRow()
{
    QFETCH(int, column);
    QCOMPARE(previewLabel->pixmap().size(), QSize(400, 200)); // a.png, the first row
    clickCell(tree->topLevelItem(1), column);
    QCOMPARE(previewLabel->pixmap().size(), QSize(150, 300));
}

void TestRowClicks::rotationCellsDrawCheckBoxes()
{
    QTreeWidgetItem *row = tree->topLevelItem(0);
    tree->addTopLevelItem(new SortableItem(nullptr));
    QTreeWidgetItem *third = tree->topLevelItem(2);
    row->setText(ColRotateLeft, "true");
    row->setText(ColRotateRight, "false");
    third->setText(ColRotateLeft, "TRUE");
    // Drawn as the user sees it: rows selected, the whole list disabled (as during Start).
    tree->selectAll();
    tree->setEnabled(false);
    style->checkBoxes.clear();
    tree->viewport()->grab();

    for (int index = 0; index < 3; ++index) {
        for (int column : { int(ColRotateLeft), int(ColRotateRight) }) {
            QTreeWidgetItem *item = tree->topLevelItem(index);
            const QRect cell = tree->visualRect(tree->indexFromItem(item, column));
            const auto drawn = std::find_if(style->checkBoxes.cbegin(), style->checkBoxes.cend(),
                [cell](const auto &box) { return box.rect == cell; });
            QVERIFY2(drawn != style->checkBoxes.cend(),
                qPrintable(QStringLiteral("row %1, column %2").arg(index).arg(column)));
            const QStyle::State on = item->text(column) == QLatin1String("true")
                ? QStyle::State_On
                : QStyle::State_Off;
            QCOMPARE(drawn->state, QStyle::State_Enabled | on);
            QCOMPARE(drawn->text, QString());
            QCOMPARE(drawn->widget, nullptr);
        }
    }
}

QStyleOptionViewItem TestRowClicks::selectedDisabledCell(const QRect &rect) const
{
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.rect = rect;
    option.state = QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver;
    option.palette.setColor(QPalette::Highlight, Qt::red);
    option.palette.setColor(QPalette::Disabled, QPalette::Highlight, Qt::red);
    option.palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::red);
    option.showDecorationSelected = true;
    return option;
}

namespace {

// The highlight colour of the cells below, give or take the shading of a disabled view.
bool showsHighlight(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60)
                return true;
        }
    }
    return false;
}

} // namespace

void TestRowClicks::checkBoxesIgnoreTheViewState()
{
    auto *delegate = qobject_cast<QItemDelegate *>(tree->itemDelegate());
    QVERIFY(delegate);
    tree->topLevelItem(0)->setText(ColRotateLeft, "true");

    QImage canvas(40, 20, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    const QImage blank = canvas;
    QPainter painter(&canvas);
    const QModelIndex cell = tree->model()->index(0, ColRotateLeft);
    delegate->paint(&painter, selectedDisabledCell(canvas.rect()), cell);
    painter.end();

    QCOMPARE(style->checkBoxes.size(), 1);
    QCOMPARE(style->checkBoxes.first().state, QStyle::State_Enabled | QStyle::State_On);
    QVERIFY(!showsHighlight(canvas)); // no selection highlight
    QVERIFY(canvas != blank); // but the box was drawn
}

void TestRowClicks::otherCellsDrawAsUsual()
{
    QImage canvas(200, 20, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    tree->itemDelegate()->paint(
        &painter, selectedDisabledCell(canvas.rect()), tree->model()->index(0, ColFilename));
    painter.end();

    QVERIFY(style->checkBoxes.isEmpty());
    QVERIFY(showsHighlight(canvas)); // the base delegate shows the selection
}

void TestRowClicks::missingRowDrawsNothing()
{
    // An index of a row the list does not hold.
    QStandardItemModel other(10, 6);
    QImage canvas(40, 20, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    const QImage blank = canvas;
    QPainter painter(&canvas);
    tree->itemDelegate()->paint(
        &painter, selectedDisabledCell(canvas.rect()), other.index(9, ColRotateRight));
    painter.end();

    QVERIFY(style->checkBoxes.isEmpty());
    QCOMPARE(canvas, blank);
}

PAGINOR_TEST_MAIN(TestRowClicks)
#include "tst_rowclicks.moc"
