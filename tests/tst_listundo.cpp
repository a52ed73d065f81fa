// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include "items/sortableitem.h"
#include "mainwindow/mainwindow.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>

// Every change of the list is one step that Undo takes back exactly (rows, order, flags,
// selection) and Redo makes again; the status bar says what happened and how many pictures
// the list holds.
class TestListUndo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void undoAndRedo_data();
    void undoAndRedo();
    void statusBarSaysWhatChanged_data();
    void statusBarSaysWhatChanged();
    void keys_data();
    void keys();
    void turnTheSelection_data();
    void turnTheSelection();
    void turnKeysTypedInTheSearchFieldStayThere();
    void changesOfNothingAreNoStep();
    void tenThousandRows();

private:
    // Rows A to F (or in `order`), B marked left, C right, D explicitly unturned; `selected`
    // in the order the rows are ctrl-clicked, `current` the current row.
    void setUpList(const QString &order, const QString &selected, const QString &current);
    QTreeWidgetItem *row(const QString &name) const;
    void perform(const QString &operation);
    QAction *action(const char *name) const
    {
        return window->findChild<QAction *>(QLatin1String(name));
    }
    void showActive();

    QTemporaryDir sandbox;
    std::unique_ptr<MainWindow> window;
    QTreeWidget *tree = nullptr;
    QStatusBar *statusBar = nullptr;
};

void TestListUndo::initTestCase()
{
    QVERIFY(sandbox.isValid());
    TestUtils::writeImage(sandbox.path(), QStringLiteral("B2.png"), QSize(40, 30));
    TestUtils::writeImage(sandbox.path(), QStringLiteral("0.png"), QSize(30, 40));
}

void TestListUndo::init()
{
    window = std::make_unique<MainWindow>(sandbox.filePath(QStringLiteral("config.ini")));
    tree = window->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    statusBar = window->findChild<QStatusBar *>(QStringLiteral("statusBar"));
    QVERIFY(tree && statusBar);
}

void TestListUndo::cleanup()
{
    window.reset();
}

void TestListUndo::showActive()
{
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

QTreeWidgetItem *TestListUndo::row(const QString &name) const
{
    return tree->findItems(name, Qt::MatchExactly, ColFilename).value(0);
}

void TestListUndo::setUpList(const QString &order, const QString &selected, const QString &current)
{
    TestUtils::appendRows(tree, order.split(QString(), Qt::SkipEmptyParts));
    const QList<std::pair<QString, QStringList>> flags = { { "B", { "true", "false" } },
        { "C", { "false", "true" } }, { "D", { "false", "false" } } };
    for (const auto &[name, pair] : flags) {
        if (QTreeWidgetItem *item = row(name)) {
            item->setText(ColRotateLeft, pair.at(0));
            item->setText(ColRotateRight, pair.at(1));
        }
    }
    for (const QChar name : selected)
        row(name)->setSelected(true);
    if (!current.isEmpty())
        tree->selectionModel()->setCurrentIndex(
            tree->indexFromItem(row(current)), QItemSelectionModel::NoUpdate);
}

void TestListUndo::perform(const QString &operation)
{
    const QString name = operation.section(QLatin1Char(':'), 0, 0);
    const QString argument = operation.section(QLatin1Char(':'), 1);
    if (name == QLatin1String("insert"))
        window->insertImages({ sandbox.filePath(QStringLiteral("B2.png")),
            sandbox.filePath(QStringLiteral("0.png")) });
    else if (name == QLatin1String("drag"))
        window->moveSelectedRowsTo(argument.toInt());
    else if (name == QLatin1String("click"))
        window->itemClicked(tree->currentItem(), argument.toInt());
    else
        action(qPrintable(name))->trigger();
}

void TestListUndo::undoAndRedo_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("result");

    QTest::newRow("Remove B and D") << "ABCDEF"
                                    << "DB"
                                    << "D"
                                    << "actionRemove"
                                    << "A C E F";
    QTest::newRow("Remove all") << "ABCDEF"
                                << "ABCDEF"
                                << "A"
                                << "actionRemove"
                                << "";
    QTest::newRow("New") << "ABCDEF"
                         << "CE"
                         << "E"
                         << "actionNew"
                         << "";
    QTest::newRow("Move Up C") << "ABCDEF"
                               << "C"
                               << "C"
                               << "actionMove_Up"
                               << "A C B D E F";
    QTest::newRow("Move Up B and D") << "ABCDEF"
                                     << "DB"
                                     << "B"
                                     << "actionMove_Up"
                                     << "B A D C E F";
    QTest::newRow("Move Down A, C and D") << "ABCDEF"
                                          << "ACD"
                                          << "A"
                                          << "actionMove_Down"
                                          << "B A E C D F";
    QTest::newRow("drag B and D before F") << "ABCDEF"
                                           << "DB"
                                           << "D"
                                           << "drag:5"
                                           << "A C E B D F";
    QTest::newRow("drag E to the top") << "ABCDEF"
                                       << "E"
                                       << "E"
                                       << "drag:0"
                                       << "E A B C D F";
    QTest::newRow("drag A and B to the end") << "ABCDEF"
                                             << "AB"
                                             << "B"
                                             << "drag:6"
                                             << "C D E F A B";
    QTest::newRow("Turn left") << "ABCDEF"
                               << "ABCD"
                               << "A"
                               << "actionTurn_Left"
                               << "A B C D E F";
    QTest::newRow("Turn right") << "ABCDEF"
                                << "ABE"
                                << "E"
                                << "actionTurn_Right"
                                << "A B C D E F";
    QTest::newRow("No turn") << "ABCDEF"
                             << "BC"
                             << "C"
                             << "actionNo_Turn"
                             << "A B C D E F";
    QTest::newRow("click on a set RL") << "ABCDEF"
                                       << "B"
                                       << "B"
                                       << "click:3"
                                       << "A B C D E F";
    QTest::newRow("click on an empty RR") << "ABCDEF"
                                          << "A"
                                          << "A"
                                          << "click:4"
                                          << "A B C D E F";
    QTest::newRow("insert into a hand-made order") << "CABDEF"
                                                   << "AD"
                                                   << "D"
                                                   << "insert"
                                                   << "0.png A B B2.png C D E F";
}

void TestListUndo::undoAndRedo()
{
    QFETCH(QString, order);
    QFETCH(QString, selected);
    QFETCH(QString, current);
    QFETCH(QString, operation);
    QFETCH(QString, result);

    window->resize(900, 500);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    setUpList(order, selected, current);
    QAction *undo = action("actionUndo");
    QAction *redo = action("actionRedo");
    QVERIFY(!undo->isEnabled());

    const QStringList before = TestUtils::listState(tree);
    perform(operation);
    const QStringList after = TestUtils::listState(tree);
    QCOMPARE(TestUtils::listOrder(tree), result);
    QVERIFY(after != before);

    // One step back gives the list exactly as it was, and there is no other step.
    undo->trigger();
    QCOMPARE(TestUtils::listState(tree), before);
    QVERIFY(!undo->isEnabled());
    redo->trigger();
    QCOMPARE(TestUtils::listState(tree), after);
    QVERIFY(!redo->isEnabled());
    // Back and forth again: each step holds up more than once.
    undo->trigger();
    QCOMPARE(TestUtils::listState(tree), before);
    redo->trigger();
    QCOMPARE(TestUtils::listState(tree), after);
}

void TestListUndo::statusBarSaysWhatChanged_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("done"); // empty: the message shown before stays
    QTest::addColumn<QString>("undone");
    QTest::addColumn<QString>("redone");

    QTest::newRow("New") << "actionNew"
                         << "List emptied: 6 pictures. Undo with Ctrl+Z. | Total images: 0"
                         << "Undone: Empty the list | Total images: 6"
                         << "Redone: Empty the list | Total images: 0";
    QTest::newRow("Remove") << "actionRemove"
                            << "Removed 2 pictures. Undo with Ctrl+Z. | Total images: 4"
                            << "Undone: Remove 2 pictures | Total images: 6"
                            << "Redone: Remove 2 pictures | Total images: 4";
    QTest::newRow("insert") << "insert"
                            << "Inserted images: 2 | Total images: 8"
                            << "Undone: Insert 2 pictures | Total images: 6"
                            << "Redone: Insert 2 pictures | Total images: 8";
    QTest::newRow("Move Down") << "actionMove_Down"
                               << ""
                               << "Undone: Move Down | Total images: 6"
                               << "Redone: Move Down | Total images: 6";
    QTest::newRow("Turn left") << "actionTurn_Left"
                               << ""
                               << "Undone: Turn left | Total images: 6"
                               << "Redone: Turn left | Total images: 6";
}

void TestListUndo::statusBarSaysWhatChanged()
{
    QFETCH(QString, operation);
    QFETCH(QString, done);
    QFETCH(QString, undone);
    QFETCH(QString, redone);

    setUpList(QStringLiteral("ABCDEF"), QStringLiteral("BD"), QStringLiteral("B"));
    const QString earlier = QStringLiteral("Inserted images: 6 | Total images: 6");
    statusBar->showMessage(earlier);

    perform(operation);
    QCOMPARE(statusBar->currentMessage(), done.isEmpty() ? earlier : done);
    action("actionUndo")->trigger();
    QCOMPARE(statusBar->currentMessage(), undone);
    action("actionRedo")->trigger();
    QCOMPARE(statusBar->currentMessage(), redone);
}

void TestListUndo::keys_data()
{
    QTest::addColumn<QKeySequence>("command");
    QTest::addColumn<QKeySequence>("redoKeys");
    QTest::addColumn<QString>("result");

    QTest::newRow("N, Ctrl+Shift+Z")
        << QKeySequence(Qt::Key_N) << QKeySequence(QStringLiteral("Ctrl+Shift+Z")) << "";
    QTest::newRow("R Del, Ctrl+Y") << QKeySequence(Qt::Key_R, Qt::Key_Delete)
                                   << QKeySequence(QStringLiteral("Ctrl+Y")) << "A C D E F";
    QTest::newRow("Down, Ctrl+Y") << QKeySequence(Qt::Key_Down)
                                  << QKeySequence(QStringLiteral("Ctrl+Y")) << "A C B D E F";
    QTest::newRow("], Ctrl+Shift+Z")
        << QKeySequence(Qt::Key_BracketRight) << QKeySequence(QStringLiteral("Ctrl+Shift+Z"))
        << "A B C D E F";
}

void TestListUndo::keys()
{
    QFETCH(QKeySequence, command);
    QFETCH(QKeySequence, redoKeys);
    QFETCH(QString, result);

    setUpList(QStringLiteral("ABCDEF"), QStringLiteral("B"), QStringLiteral("B"));
    showActive();
    tree->setFocus();
    const QStringList before = TestUtils::listState(tree);

    QTest::keySequence(window.get(), command);
    QCOMPARE(TestUtils::listOrder(tree), result);
    const QStringList after = TestUtils::listState(tree);
    QVERIFY(after != before);
    QTest::keySequence(window.get(), QKeySequence(QStringLiteral("Ctrl+Z")));
    QCOMPARE(TestUtils::listState(tree), before);
    QTest::keySequence(window.get(), redoKeys);
    QCOMPARE(TestUtils::listState(tree), after);
}

void TestListUndo::turnTheSelection_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("flags"); // RL and RR of A, B, C, D as t, f or - (empty)

    // A (no choice), B (left) and C (right) are selected; D, unturned, is not.
    QTest::newRow("Turn left") << "actionTurn_Left"
                               << "tf tf tf ff";
    QTest::newRow("Turn right") << "actionTurn_Right"
                                << "ft ft ft ff";
    QTest::newRow("No turn") << "actionNo_Turn"
                             << "ff ff ff ff";
}

namespace {

QString flagsOf(const QTreeWidget *tree, int rows)
{
    auto letter
        = [](const QString &flag) { return flag.isEmpty() ? QLatin1Char('-') : flag.front(); };
    QStringList pairs;
    for (int index = 0; index < rows; ++index) {
        const QTreeWidgetItem *row = tree->topLevelItem(index);
        pairs << QString(letter(row->text(ColRotateLeft))) + letter(row->text(ColRotateRight));
    }
    return pairs.join(QLatin1Char(' '));
}

} // namespace

void TestListUndo::turnTheSelection()
{
    QFETCH(QString, action);
    QFETCH(QString, flags);

    setUpList(QStringLiteral("ABCD"), QStringLiteral("CAB"), QStringLiteral("C"));
    QCOMPARE(flagsOf(tree, 4), QStringLiteral("-- tf ft ff"));
    const QStringList before = TestUtils::listState(tree);

    this->action(qPrintable(action))->trigger();
    QCOMPARE(flagsOf(tree, 4), flags);
    this->action("actionUndo")->trigger();
    QCOMPARE(TestUtils::listState(tree), before);
    this->action("actionRedo")->trigger();
    QCOMPARE(flagsOf(tree, 4), flags);
}

void TestListUndo::turnKeysTypedInTheSearchFieldStayThere()
{
    setUpList(QStringLiteral("ABC"), QStringLiteral("A"), QStringLiteral("A"));
    showActive();
    auto *field = window->findChild<QLineEdit *>();
    field->setFocus();
    const QStringList before = TestUtils::listState(tree);

    QTest::keyClicks(field, QStringLiteral("[0]"));
    QCOMPARE(field->text(), QStringLiteral("[0]"));
    QCOMPARE(TestUtils::listState(tree), before);
    QVERIFY(!action("actionUndo")->isEnabled());
}

void TestListUndo::changesOfNothingAreNoStep()
{
    setUpList(QStringLiteral("ABCDEF"), QStringLiteral("A"), QStringLiteral("A"));
    action("actionMove_Down")->trigger();
    action("actionUndo")->trigger();
    QVERIFY(action("actionRedo")->isEnabled());
    const QStringList before = TestUtils::listState(tree);

    // Each of these finds nothing to change: no step is added, and the step that can be redone
    // is kept.
    action("actionMove_Up")->trigger(); // A is at the top
    tree->clearSelection();
    action("actionRemove")->trigger();
    action("actionMove_Down")->trigger();
    action("actionTurn_Right")->trigger();
    row(QStringLiteral("B"))->setSelected(true);
    action("actionTurn_Left")->trigger(); // B is marked left already

    QCOMPARE(TestUtils::listOrder(tree), QStringLiteral("A B C D E F"));
    QCOMPARE(flagsOf(tree, 4), QStringLiteral("-- tf ft ff"));
    QVERIFY(!action("actionUndo")->isEnabled());
    action("actionRedo")->trigger();
    QCOMPARE(TestUtils::listOrder(tree), QStringLiteral("B A C D E F"));
    action("actionUndo")->trigger();
    QCOMPARE(TestUtils::listState(tree), before);
}

void TestListUndo::tenThousandRows()
{
    constexpr int count = 10000;
    QStringList names;
    for (int index = 0; index < count; ++index)
        names << QStringLiteral("p%1").arg(index, 5, 10, QLatin1Char('0'));
    TestUtils::appendRows(tree, names);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    // Every third row, none of them at the top: each moves up past its own neighbour.
    QItemSelection selection;
    for (int index = 1; index < count; index += 3)
        selection.select(tree->model()->index(index, 0), tree->model()->index(index, 5));
    tree->selectionModel()->select(
        selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QStringList before = TestUtils::listState(tree);
    QCOMPARE(tree->selectedItems().size(), 3333);

    action("actionMove_Up")->trigger();
    QCOMPARE(tree->topLevelItem(0)->text(ColFilename), QStringLiteral("p00001"));
    QCOMPARE(tree->topLevelItem(1)->text(ColFilename), QStringLiteral("p00000"));
    QCOMPARE(tree->topLevelItem(9996)->text(ColFilename), QStringLiteral("p09997"));
    QCOMPARE(tree->topLevelItem(9997)->text(ColFilename), QStringLiteral("p09996"));
    QCOMPARE(tree->selectedItems().size(), 3333);
    action("actionMove_Down")->trigger();
    QCOMPARE(TestUtils::listState(tree), before);

    action("actionRemove")->trigger();
    QCOMPARE(tree->topLevelItemCount(), count - 3333);
    QCOMPARE(tree->topLevelItem(1)->text(ColFilename), QStringLiteral("p00002"));
    action("actionUndo")->trigger();
    QCOMPARE(TestUtils::listState(tree), before);
}

PAGINOR_TEST_MAIN(TestListUndo)
#include "tst_listundo.moc"
