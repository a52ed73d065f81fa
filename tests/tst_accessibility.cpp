// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include "items/sortableitem.h"
#include "mainwindow/mainwindow.h"

#include <QAccessible>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

// The window as a screen reader and a keyboard user meet it: names, check states, tool tips,
// and a tool bar that cannot be lost.
class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void namedWidgets();
    void previewNamesItsPicture();
    void rotationCellsAreCheckBoxes_data();
    void rotationCellsAreCheckBoxes();
    void commandToolTips_data();
    void commandToolTips();
    void columnToolTips_data();
    void columnToolTips();
    void toolBarCannotBeHidden();
    void narrowWindowKeepsEveryCommandReachable();

private:
    QAccessibleInterface *accessibleOf(QObject *object) const;

    std::unique_ptr<QTemporaryDir> sandbox;
    std::unique_ptr<MainWindow> window;
    QTreeWidget *tree = nullptr;
};

void TestAccessibility::init()
{
    sandbox = std::make_unique<QTemporaryDir>();
    QVERIFY(sandbox->isValid());
    window = std::make_unique<MainWindow>(sandbox->filePath(QStringLiteral("config.ini")));
    tree = window->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestAccessibility::cleanup()
{
    window.reset();
    sandbox.reset();
}

QAccessibleInterface *TestAccessibility::accessibleOf(QObject *object) const
{
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(object);
    if (!interface)
        qWarning("no accessible interface for %s", object->metaObject()->className());
    return interface;
}

void TestAccessibility::namedWidgets()
{
    struct Expected
    {
        QObject *object;
        QAccessible::Role role;
        QString name;
    };
    auto *toolBar = window->findChild<QToolBar *>(QStringLiteral("mainToolBar"));
    const QList<Expected> expected = {
        { tree, QAccessible::Tree, "Pictures" },
        { window->findChild<QLineEdit *>(), QAccessible::EditableText, "Search" },
        { window->findChild<QLabel *>("previewLabel"), QAccessible::StaticText,
            "Preview, no picture" },
        { toolBar, QAccessible::ToolBar, "Commands" },
    };
    for (const Expected &widget : expected) {
        QAccessibleInterface *interface = accessibleOf(widget.object);
        QVERIFY(interface);
        QCOMPARE(interface->role(), widget.role);
        QCOMPARE(interface->text(QAccessible::Name), widget.name);
    }

    // Whatever a screen reader finds on the tool bar has a name: buttons, field, Qt's own
    // button for commands that do not fit.
    QAccessibleInterface *bar = accessibleOf(toolBar);
    for (int i = 0; i < bar->childCount(); ++i) {
        QAccessibleInterface *child = bar->child(i);
        if (child->role() == QAccessible::Separator || child->role() == QAccessible::Client)
            continue;
        QVERIFY2(!child->text(QAccessible::Name).trimmed().isEmpty(),
            qPrintable(QStringLiteral("child %1, role %2").arg(i).arg(int(child->role()))));
    }
}

void TestAccessibility::previewNamesItsPicture()
{
    auto *picture = window->findChild<QLabel *>(QStringLiteral("previewLabel"));
    window->insertImages({ TestUtils::writeImage(sandbox->path(), "cover.png", QSize(40, 60)) });
    QCOMPARE(accessibleOf(picture)->role(), QAccessible::Graphic);
    QCOMPARE(
        accessibleOf(picture)->text(QAccessible::Name), QStringLiteral("Preview of cover.png"));

    window->showPreview(TestUtils::writeFile(sandbox->path(), "broken.png", "not a picture"));
    QCOMPARE(accessibleOf(picture)->text(QAccessible::Name),
        QStringLiteral("Preview of broken.png: the picture cannot be read"));
}

void TestAccessibility::rotationCellsAreCheckBoxes_data()
{
    QTest::addColumn<QString>("rotateLeft");
    QTest::addColumn<QString>("rotateRight");
    QTest::addColumn<bool>("leftChecked");
    QTest::addColumn<bool>("rightChecked");

    QTest::newRow("no choice made") << ""
                                    << "" << false << false;
    QTest::newRow("left") << "true"
                          << "false" << true << false;
    QTest::newRow("right") << "false"
                           << "true" << false << true;
    QTest::newRow("only exactly true counts") << "TRUE"
                                              << "false" << false << false;
}

void TestAccessibility::rotationCellsAreCheckBoxes()
{
    QFETCH(QString, rotateLeft);
    QFETCH(QString, rotateRight);
    QFETCH(bool, leftChecked);
    QFETCH(bool, rightChecked);

    auto *row = new SortableItem(tree);
    row->setText(ColFilename, QStringLiteral("page.png"));
    row->setText(ColRotateLeft, rotateLeft);
    row->setText(ColRotateRight, rotateRight);
    QCoreApplication::processEvents(); // the view lays out the new row

    QAccessibleTableInterface *table = accessibleOf(tree)->tableInterface();
    QVERIFY(table);
    QAccessibleInterface *left = table->cellAt(0, ColRotateLeft);
    QAccessibleInterface *right = table->cellAt(0, ColRotateRight);
    QVERIFY(left && right);
    QCOMPARE(left->text(QAccessible::Name), QStringLiteral("Turn left"));
    QCOMPARE(right->text(QAccessible::Name), QStringLiteral("Turn right"));
    QVERIFY(left->state().checkable);
    QVERIFY(right->state().checkable);
    QCOMPARE(bool(left->state().checked), leftChecked);
    QCOMPARE(bool(right->state().checked), rightChecked);
    // The file name still reads as itself.
    QCOMPARE(table->cellAt(0, ColFilename)->text(QAccessible::Name), QStringLiteral("page.png"));

    // A click changes the state read out, as it changes the box drawn.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
        tree->visualRect(tree->indexFromItem(row, ColRotateLeft)).center());
    QCOMPARE(bool(table->cellAt(0, ColRotateLeft)->state().checked), !leftChecked);
    QCOMPARE(row->text(ColRotateLeft), leftChecked ? "false" : "true");
}

void TestAccessibility::commandToolTips_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("toolTip");

    QTest::newRow("New") << "actionNew"
                         << "New — empty the list (N)";
    QTest::newRow("Open Images") << "actionOpen_Images"
                                 << "Open Images — add picture files (I)";
    QTest::newRow("Open Folder")
        << "actionOpen_Folder"
        << "Open Folder — add every picture in a folder and its subfolders (F)";
    QTest::newRow("Remove") << "actionRemove"
                            << "Remove — take the selected pictures off the list (R, then Delete)";
    QTest::newRow("Move Up") << "actionMove_Up"
                             << "Move Up — move the selected pictures up one place (Up)";
    QTest::newRow("Move Down") << "actionMove_Down"
                               << "Move Down — move the selected pictures down one place (Down)";
    QTest::newRow("Start") << "actionStart"
                           << "Start — write the PDF (S, then Return)";
    QTest::newRow("Configure") << "actionConfigure"
                               << "Configure — display, turning and preview settings (C)";
}

void TestAccessibility::commandToolTips()
{
    QFETCH(QString, action);
    QFETCH(QString, toolTip);

    auto *command = window->findChild<QAction *>(action);
    QVERIFY(command);
    QCOMPARE(command->toolTip(), toolTip);
    // The tool button shows it, also after the command was disabled and enabled (a PDF run).
    auto *toolBar = window->findChild<QToolBar *>(QStringLiteral("mainToolBar"));
    command->setEnabled(false);
    command->setEnabled(true);
    QCOMPARE(toolBar->widgetForAction(command)->toolTip(), toolTip);
}

void TestAccessibility::columnToolTips_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("toolTip");

    QTest::newRow("Filename") << 0 << "Filename: the picture's file name";
    QTest::newRow("Dimension") << 1 << "Dimension: width x height in pixels";
    QTest::newRow("O") << 2 << "O: orientation, H landscape / V portrait";
    QTest::newRow("RL") << 3 << "RL / RR: turn left / right on the page";
    QTest::newRow("RR") << 4 << "RL / RR: turn left / right on the page";
}

void TestAccessibility::columnToolTips()
{
    QFETCH(int, column);
    QFETCH(QString, toolTip);
    QCOMPARE(
        tree->model()->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString(), toolTip);
}

void TestAccessibility::toolBarCannotBeHidden()
{
    auto *toolBar = window->findChild<QToolBar *>(QStringLiteral("mainToolBar"));
    QVERIFY(!toolBar->windowTitle().isEmpty());
    // The menu a right click on the tool bar would show has nothing in it, so none is shown.
    std::unique_ptr<QMenu> menu(window->createPopupMenu());
    QVERIFY(!menu || menu->isEmpty());
    QContextMenuEvent rightClick(
        QContextMenuEvent::Mouse, QPoint(5, 5), toolBar->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(toolBar, &rightClick);
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(toolBar->isVisible());
}

void TestAccessibility::narrowWindowKeepsEveryCommandReachable()
{
    // Too narrow for the whole tool bar: Qt's extension button takes the rest, and it is named.
    window->resize(240, 400);
    auto *toolBar = window->findChild<QToolBar *>(QStringLiteral("mainToolBar"));
    auto *more = toolBar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    QVERIFY(more);
    QTRY_VERIFY(more->isVisible());
    QCOMPARE(accessibleOf(more)->text(QAccessible::Name), QStringLiteral("More commands"));

    // Every command keeps its keys.
    const QList<QAction *> commands = toolBar->actions();
    for (QAction *command : commands) {
        if (!command->isSeparator() && !toolBar->widgetForAction(command)->inherits("QLabel")
            && !toolBar->widgetForAction(command)->inherits("QLineEdit"))
            QVERIFY2(!command->shortcut().isEmpty(), qPrintable(command->text()));
    }
}

PAGINOR_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
