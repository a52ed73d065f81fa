// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include "items/sortableitem.h"
#include "mainwindow/mainwindow.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

class TestListEditing : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void move_data();
    void move();
    void moveKeepsTheMovedRowsInView();
    void removeDeletesTheSelectedRowsOnly();
    void newEmptiesTheListAndSaysHowToGetItBack();
    void search_data();
    void search();

private:
    // Rows named after the letters of `names`, top to bottom.
    void addRows(const QString &names);
    QString order() const;
    QString selection() const;
    void trigger(const char *action);

    QTemporaryDir sandbox;
    std::unique_ptr<MainWindow> window;
    QTreeWidget *tree = nullptr;
};

void TestListEditing::init()
{
    window = std::make_unique<MainWindow>(sandbox.filePath(QStringLiteral("config.ini")));
    tree = window->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    QVERIFY(tree);
}

void TestListEditing::cleanup()
{
    window.reset();
}

void TestListEditing::addRows(const QString &names)
{
    for (const QChar name : names) {
        auto *row = new SortableItem(tree);
        row->setText(ColFilename, name);
        row->setText(ColPath, QStringLiteral("/pictures/") + name);
    }
}

QString TestListEditing::order() const
{
    QString names;
    for (int row = 0; row < tree->topLevelItemCount(); ++row)
        names += tree->topLevelItem(row)->text(ColFilename);
    return names;
}

// The selected rows' names in list order.
QString TestListEditing::selection() const
{
    QString names;
    for (int row = 0; row < tree->topLevelItemCount(); ++row)
        if (tree->topLevelItem(row)->isSelected())
            names += tree->topLevelItem(row)->text(ColFilename);
    return names;
}

void TestListEditing::trigger(const char *action)
{
    window->findChild<QAction *>(QLatin1String(action))->trigger();
}

void TestListEditing::move_data()
{
    QTest::addColumn<QString>("selected"); // rows in the order they are clicked
    QTest::addColumn<bool>("shiftClicked"); // first and last clicked span one range
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("presses");
    QTest::addColumn<QString>("expected");

    const QString up = QStringLiteral("actionMove_Up");
    const QString down = QStringLiteral("actionMove_Down");

    // One block, selected by click and shift-click.
    QTest::newRow("C up") << "C" << true << up << 1 << "ACBDEF";
    QTest::newRow("C down") << "C" << true << down << 1 << "ABDCEF";
    QTest::newRow("B-D up") << "BD" << true << up << 1 << "BCDAEF";
    QTest::newRow("B-D down") << "BD" << true << down << 1 << "AEBCDF";
    QTest::newRow("A up, at the top") << "A" << true << up << 1 << "ABCDEF";
    QTest::newRow("F down, at the bottom") << "F" << true << down << 1 << "ABCDEF";
    QTest::newRow("B-D up twice") << "BD" << true << up << 2 << "BCDAEF";
    QTest::newRow("B-D down three times") << "BD" << true << down << 3 << "AEFBCD";
    QTest::newRow("all up") << "AF" << true << up << 1 << "ABCDEF";
    QTest::newRow("nothing selected up") << "" << false << up << 1 << "ABCDEF";
    QTest::newRow("nothing selected down") << "" << false << down << 1 << "ABCDEF";

    // Ctrl-clicked rows: each block passes its own unselected neighbour.
    QTest::newRow("B and D up") << "BD" << false << up << 1 << "BADCEF";
    QTest::newRow("B and D down") << "BD" << false << down << 1 << "ACBEDF";
    QTest::newRow("A, C and D up") << "ACD" << false << up << 1 << "ACDBEF";
    QTest::newRow("A, C and D down") << "ACD" << false << down << 1 << "BAECDF";
    QTest::newRow("A and F up") << "AF" << false << up << 1 << "ABCDFE";
    QTest::newRow("A and F down") << "AF" << false << down << 1 << "BACDEF";
    QTest::newRow("B and D up twice") << "BD" << false << up << 2 << "BDACEF";
    QTest::newRow("B and E down twice") << "BE" << false << down << 2 << "ACDBFE";
    QTest::newRow("D, C, B clicked bottom-up, up") << "DCB" << false << up << 1 << "BCDAEF";
    QTest::newRow("D, C, B clicked bottom-up, down") << "DCB" << false << down << 1 << "AEBCDF";
    QTest::newRow("E, F, B clicked, up") << "EFB" << false << up << 1 << "BACEFD";
    QTest::newRow("E, F, B clicked, down") << "EFB" << false << down << 1 << "ACBDEF";
}

void TestListEditing::move()
{
    QFETCH(QString, selected);
    QFETCH(bool, shiftClicked);
    QFETCH(QString, action);
    QFETCH(int, presses);
    QFETCH(QString, expected);

    addRows(QStringLiteral("ABCDEF"));
    auto rowNamed = [this](QChar name) {
        return tree->findItems(name, Qt::MatchExactly, ColFilename).value(0);
    };
    if (shiftClicked && !selected.isEmpty()) {
        const QModelIndex anchor = tree->indexFromItem(rowNamed(selected.front()));
        const QModelIndex end = tree->indexFromItem(rowNamed(selected.back()));
        tree->setCurrentItem(rowNamed(selected.front()));
        tree->selectionModel()->select(QItemSelection(anchor, end),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        for (const QChar name : selected)
            rowNamed(name)->setSelected(true);
        // The fixture really lists the rows in click order, not list order.
        QCOMPARE(tree->selectedItems().value(0), rowNamed(selected.front()));
    }
    const QString selectedBefore = selection();

    for (int press = 0; press < presses; ++press)
        trigger(qPrintable(action));

    // The list holds every row exactly once in the new order, and the same rows stay selected.
    QCOMPARE(order(), expected);
    QString selectedAfter = selection();
    std::sort(selectedAfter.begin(), selectedAfter.end());
    QCOMPARE(selectedAfter, selectedBefore);
}

void TestListEditing::moveKeepsTheMovedRowsInView()
{
    for (int row = 0; row < 200; ++row)
        addRows(QStringLiteral("X"));
    window->resize(600, 300);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const int viewportHeight = tree->viewport()->height();
    auto inView = [&](QTreeWidgetItem *item) {
        const QRect rect = tree->visualItemRect(item);
        return rect.top() >= 0 && rect.bottom() < viewportHeight;
    };

    QTreeWidgetItem *bottom = tree->topLevelItem(199);
    bottom->setSelected(true);
    tree->scrollToTop();
    QVERIFY(!inView(bottom));
    trigger("actionMove_Up");
    QVERIFY(inView(bottom));

    bottom->setSelected(false);
    QTreeWidgetItem *top = tree->topLevelItem(0);
    top->setSelected(true);
    tree->scrollToBottom();
    QVERIFY(!inView(top));
    trigger("actionMove_Down");
    QVERIFY(inView(top));
}

void TestListEditing::removeDeletesTheSelectedRowsOnly()
{
    addRows(QStringLiteral("ABCDEF"));
    auto *preview = window->findChild<QLabel *>(QStringLiteral("previewLabel"));
    preview->setText(QStringLiteral("picture of B"));
    tree->topLevelItem(3)->setSelected(true);
    tree->topLevelItem(1)->setSelected(true);

    trigger("actionRemove");
    QCOMPARE(order(), QStringLiteral("ACEF"));
    QCOMPARE(preview->text(), QStringLiteral("picture of B"));

    trigger("actionRemove");
    QCOMPARE(order(), QStringLiteral("ACEF"));
}

void TestListEditing::newEmptiesTheListAndSaysHowToGetItBack()
{
    addRows(QStringLiteral("ABC"));
    auto *preview = window->findChild<QLabel *>(QStringLiteral("previewLabel"));
    auto *statusBar = window->findChild<QStatusBar *>(QStringLiteral("statusBar"));
    QPixmap picture(40, 30);
    picture.fill(Qt::red);
    preview->setPixmap(picture);
    statusBar->showMessage(QStringLiteral("3 images added"));

    trigger("actionNew");
    QCOMPARE(tree->topLevelItemCount(), 0);
    QCOMPARE(preview->pixmap().size(), QSize(40, 30));
    QCOMPARE(statusBar->currentMessage(),
        QStringLiteral("List emptied: 3 pictures. Undo with Ctrl+Z. | Total images: 0"));
}

void TestListEditing::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("current"); // file name of the row found, empty: nothing changes

    QTest::newRow("lower case") << "img"
                                << "scan_Img3.png";
    QTest::newRow("upper case") << "IMG"
                                << "scan_Img3.png";
    QTest::newRow("later match") << "img_0"
                                 << "IMG_0001.jpg";
    QTest::newRow("empty text finds the top row") << ""
                                                  << "cover.png";
    QTest::newRow("only in a folder name") << "holiday"
                                           << "";
    QTest::newRow("nowhere") << "zebra"
                             << "";
}

void TestListEditing::search()
{
    QFETCH(QString, text);
    QFETCH(QString, current);

    const QStringList names = { "cover.png", "scan_Img3.png", "IMG_0001.jpg", "last.png" };
    for (const QString &name : names) {
        auto *row = new SortableItem(tree);
        row->setText(ColFilename, name);
        row->setText(ColPath, QStringLiteral("/home/me/holiday img/") + name);
    }
    auto *field = window->findChild<QLineEdit *>();
    field->setText(QStringLiteral("x")); // matches no row; clearing the field is then a change
    // The user has picked two rows; a search that finds nothing must leave them picked.
    tree->setCurrentItem(tree->topLevelItem(3));
    tree->topLevelItem(2)->setSelected(true);
    field->setText(text);

    if (current.isEmpty()) {
        QCOMPARE(tree->currentItem(), tree->topLevelItem(3));
        QCOMPARE(tree->selectedItems().size(), 2);
        QVERIFY(tree->topLevelItem(2)->isSelected());
    } else {
        QCOMPARE(tree->currentItem()->text(ColFilename), current);
        QCOMPARE(tree->selectedItems(), QList<QTreeWidgetItem *>({ tree->currentItem() }));
    }
}

PAGINOR_TEST_MAIN(TestListEditing)
#include "tst_listediting.moc"
