// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include "items/imagelistwidget.h"
#include "items/sortableitem.h"
#include "mainwindow/mainwindow.h"
#include "pictures/folderwalk.h"
#include "pictures/listsources.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QStatusBar>
#include <QTemporaryDir>

#include <memory>

// Files, folders and other things dropped on the list, rows dragged within it, and what a
// drop is sorted into.
class TestListDrops : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void droppedUrlsAreSorted_data();
    void droppedUrlsAreSorted();
    void mixedDropAddsWhatTheDialogsWouldAdd();
    void dropOfNothingUsableLeavesTheListAlone();
    void manySkippedThingsAreCounted();
    void rowsDraggedWithinTheList_data();
    void rowsDraggedWithinTheList();
    void rowsFromElsewhereAreRefused();
    void draggingFromAnUnselectedRowStillSelects();

private:
    QString path(const QString &relativePath) const
    {
        return sandbox->filePath(relativePath);
    }
    QString picture(const QString &relativePath) const;
    QStringList relativePaths() const;
    // Drags `data` over the list's viewport and drops it at `position`; whether the drop was
    // taken.
    bool drop(const QMimeData *data, const QPoint &position);
    bool dropUrls(const QList<QUrl> &urls);
    QPoint inRow(int row, bool upperHalf) const;

    std::unique_ptr<QTemporaryDir> sandbox;
    std::unique_ptr<MainWindow> window;
    ImageListWidget *list = nullptr;
    QStatusBar *statusBar = nullptr;
};

void TestListDrops::init()
{
    sandbox = std::make_unique<QTemporaryDir>();
    QVERIFY(sandbox->isValid());
    window = std::make_unique<MainWindow>(path(QStringLiteral("config.ini")));
    list = window->findChild<ImageListWidget *>(QStringLiteral("treeWidget"));
    statusBar = window->findChild<QStatusBar *>(QStringLiteral("statusBar"));
    QVERIFY(list && statusBar);
    window->resize(900, 500);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestListDrops::cleanup()
{
    window.reset();
    sandbox.reset();
}

QString TestListDrops::picture(const QString &relativePath) const
{
    const QFileInfo file(path(relativePath));
    QDir().mkpath(file.path());
    return TestUtils::writeImage(file.path(), file.fileName(), QSize(4, 3));
}

QStringList TestListDrops::relativePaths() const
{
    QStringList paths;
    const QDir root(sandbox->path());
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        paths << root.relativeFilePath(list->topLevelItem(row)->text(ColPath));
    return paths;
}

bool TestListDrops::drop(const QMimeData *data, const QPoint &position)
{
    QWidget *viewport = list->viewport();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(position, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(position, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QDropEvent dropped(position, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &dropped);
    QCoreApplication::processEvents(); // dropped files are added once the drop has ended
    return dropped.isAccepted();
}

bool TestListDrops::dropUrls(const QList<QUrl> &urls)
{
    QMimeData data;
    data.setUrls(urls);
    return drop(&data, QPoint(10, 10));
}

QPoint TestListDrops::inRow(int row, bool upperHalf) const
{
    const QRect rect = list->visualRect(list->model()->index(row, ColFilename));
    return QPoint(rect.center().x(), upperHalf ? rect.top() + 2 : rect.bottom() - 2);
}

void TestListDrops::droppedUrlsAreSorted_data()
{
    QTest::addColumn<QString>("dropped"); // relative paths, or a URL with a scheme
    QTest::addColumn<QStringList>("pictures");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("skipped");

    QTest::newRow("picture") << "a.png" << QStringList { "a.png" } << QStringList()
                             << QStringList();
    QTest::newRow("upper-case suffix")
        << "B.JPG" << QStringList { "B.JPG" } << QStringList() << QStringList();
    QTest::newRow("folder") << "tree" << QStringList() << QStringList { "tree" } << QStringList();
    QTest::newRow("folder named like a picture")
        << "album.png" << QStringList() << QStringList { "album.png" } << QStringList();
    QTest::newRow("text file") << "notes.txt" << QStringList() << QStringList()
                               << QStringList { "notes.txt" };
    QTest::newRow("PDF") << "book.pdf" << QStringList() << QStringList()
                         << QStringList { "book.pdf" };
    QTest::newRow(".tif, TIFF's short suffix")
        << "scan.tif" << QStringList { "scan.tif" } << QStringList() << QStringList();
    QTest::newRow("missing picture")
        << "gone.png" << QStringList() << QStringList() << QStringList { "gone.png" };
    QTest::newRow("web address") << "https://example.com/a.png" << QStringList() << QStringList()
                                 << QStringList { "https://example.com/a.png" };
}

void TestListDrops::droppedUrlsAreSorted()
{
    QFETCH(QString, dropped);
    QFETCH(QStringList, pictures);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, skipped);

    picture(QStringLiteral("a.png"));
    picture(QStringLiteral("B.JPG"));
    picture(QStringLiteral("scan.tif"));
    picture(QStringLiteral("tree/1.png"));
    QVERIFY(QDir(sandbox->path()).mkpath(QStringLiteral("album.png")));
    TestUtils::writeFile(sandbox->path(), QStringLiteral("notes.txt"), "text");
    TestUtils::writeFile(sandbox->path(), QStringLiteral("book.pdf"), "%PDF-1.4\n");

    const QUrl url
        = dropped.contains(QLatin1Char(':')) ? QUrl(dropped) : QUrl::fromLocalFile(path(dropped));
    const QStringList patterns = imageFilterPatterns().split(QLatin1Char(' '));
    const DroppedSources sources = sortDroppedUrls({ url }, patterns);

    auto absolute = [this](const QStringList &relative) {
        QStringList paths;
        for (const QString &name : relative)
            paths << path(name);
        return paths;
    };
    QCOMPARE(sources.pictures, absolute(pictures));
    QCOMPARE(sources.folders, absolute(folders));
    QCOMPARE(sources.skipped, skipped);
}

void TestListDrops::mixedDropAddsWhatTheDialogsWouldAdd()
{
    picture(QStringLiteral("pics/c.jpg"));
    picture(QStringLiteral("pics/a.png"));
    picture(QStringLiteral("tree/1.png"));
    picture(QStringLiteral("tree/sub/2.JPG"));
    picture(QStringLiteral("tree/.hidden/3.png"));
    TestUtils::writeFile(path(QStringLiteral("tree")), QStringLiteral("readme.txt"), "text");
    TestUtils::writeFile(sandbox->path(), QStringLiteral("notes.txt"), "text");

    QVERIFY(dropUrls({ QUrl::fromLocalFile(path(QStringLiteral("pics/c.jpg"))),
        QUrl::fromLocalFile(path(QStringLiteral("tree"))),
        QUrl::fromLocalFile(path(QStringLiteral("notes.txt"))),
        QUrl::fromLocalFile(path(QStringLiteral("missing.png"))),
        QUrl::fromLocalFile(path(QStringLiteral("pics/a.png"))) }));

    QCOMPARE(relativePaths(),
        QStringList({ "tree/1.png", "tree/sub/2.JPG", "pics/a.png", "pics/c.jpg" }));
    QCOMPARE(statusBar->currentMessage(),
        QStringLiteral("Inserted images: 4; skipped: notes.txt, missing.png | Total images: 4"));

    // Open Images with c.jpg and a.png and Open Folder on tree, in a window of their own, give
    // the same rows.
    MainWindow dialogs(path(QStringLiteral("dialogs.ini")));
    TestUtils::answerFileDialog(path(QStringLiteral("pics")), { "c.jpg", "a.png" });
    dialogs.addImages();
    TestUtils::answerFileDialog(path(QStringLiteral("tree")));
    dialogs.addFolder();
    QCOMPARE(TestUtils::listState(list),
        TestUtils::listState(dialogs.findChild<QTreeWidget *>(QStringLiteral("treeWidget"))));

    // One step, taken back at once.
    auto *undo = window->findChild<QAction *>(QStringLiteral("actionUndo"));
    undo->trigger();
    QCOMPARE(list->topLevelItemCount(), 0);
    QVERIFY(!undo->isEnabled());
}

void TestListDrops::dropOfNothingUsableLeavesTheListAlone()
{
    TestUtils::appendRows(list, { "C", "A", "B" }); // an order made by hand
    TestUtils::writeFile(sandbox->path(), QStringLiteral("notes.txt"), "text");
    TestUtils::writeFile(sandbox->path(), QStringLiteral("book.pdf"), "%PDF-1.4\n");

    QVERIFY(dropUrls({ QUrl::fromLocalFile(path(QStringLiteral("notes.txt"))),
        QUrl::fromLocalFile(path(QStringLiteral("book.pdf"))) }));
    QCOMPARE(TestUtils::listOrder(list), QStringLiteral("C A B"));
    QCOMPARE(
        statusBar->currentMessage(), QStringLiteral("Nothing added; skipped: notes.txt, book.pdf"));
    QVERIFY(!window->findChild<QAction *>(QStringLiteral("actionUndo"))->isEnabled());

    // Text that is no list of files is not taken at all.
    QMimeData text;
    text.setText(QStringLiteral("/some/where/a.png"));
    QVERIFY(!drop(&text, QPoint(10, 10)));
    QCOMPARE(TestUtils::listOrder(list), QStringLiteral("C A B"));
}

void TestListDrops::manySkippedThingsAreCounted()
{
    QList<QUrl> urls;
    for (const char *name : { "a", "b", "c", "d", "e", "f", "g" })
        urls << QUrl::fromLocalFile(path(QLatin1String(name) + QStringLiteral(".txt")));
    QVERIFY(dropUrls(urls));
    QCOMPARE(statusBar->currentMessage(),
        QStringLiteral("Nothing added; skipped: a.txt, b.txt, c.txt, d.txt, e.txt and 2 more"));
}

void TestListDrops::rowsDraggedWithinTheList_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("row"); // dropped on this row (-1: below the last row)
    QTest::addColumn<bool>("upperHalf");
    QTest::addColumn<QString>("order");

    QTest::newRow("B and D onto the top of F") << "BD" << 5 << true << "A C E B D F";
    QTest::newRow("B and D onto the bottom of F") << "BD" << 5 << false << "A C E F B D";
    QTest::newRow("E onto the top of A") << "E" << 0 << true << "E A B C D F";
    QTest::newRow("A, C below the last row") << "CA" << -1 << false << "B D E F A C";
    QTest::newRow("C onto its own row") << "C" << 2 << true << "A B C D E F";
}

void TestListDrops::rowsDraggedWithinTheList()
{
    QFETCH(QString, selected);
    QFETCH(int, row);
    QFETCH(bool, upperHalf);
    QFETCH(QString, order);

    TestUtils::appendRows(list, { "A", "B", "C", "D", "E", "F" });
    for (const QChar name : selected)
        list->findItems(name, Qt::MatchExactly, ColFilename).value(0)->setSelected(true);
    const QStringList before = TestUtils::listState(list);

    const QPoint position = row >= 0 ? inRow(row, upperHalf)
                                     : inRow(list->topLevelItemCount() - 1, false) + QPoint(0, 40);
    const std::unique_ptr<QMimeData> data(list->selectedRowsDragData());
    QVERIFY(drop(data.get(), position));
    QCOMPARE(TestUtils::listOrder(list), order);

    auto *undo = window->findChild<QAction *>(QStringLiteral("actionUndo"));
    if (order == QLatin1String("A B C D E F")) {
        QVERIFY(!undo->isEnabled()); // no move, no step
        return;
    }
    QString selectedAfter;
    for (QTreeWidgetItem *item : list->selectedItems())
        selectedAfter += item->text(ColFilename);
    std::sort(selectedAfter.begin(), selectedAfter.end());
    std::sort(selected.begin(), selected.end());
    QCOMPARE(selectedAfter, selected); // the moved rows stay selected
    undo->trigger();
    QCOMPARE(TestUtils::listState(list), before);
}

void TestListDrops::rowsFromElsewhereAreRefused()
{
    TestUtils::appendRows(list, { "A", "B", "C" });
    list->topLevelItem(0)->setSelected(true);

    // Rows dragged from the list of another window look the same but for their origin.
    MainWindow other(path(QStringLiteral("other.ini")));
    auto *otherList = other.findChild<ImageListWidget *>(QStringLiteral("treeWidget"));
    const std::unique_ptr<QMimeData> data(otherList->selectedRowsDragData());
    QVERIFY(!drop(data.get(), inRow(2, false)));
    QCOMPARE(TestUtils::listOrder(list), QStringLiteral("A B C"));
}

void TestListDrops::draggingFromAnUnselectedRowStillSelects()
{
    TestUtils::appendRows(list, { "A", "B", "C", "D" });
    QWidget *viewport = list->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, inRow(0, true));
    // One move, well past the distance that would start a drag of rows.
    const QPoint end = inRow(2, false);
    QMouseEvent move(QEvent::MouseMove, end, viewport->mapToGlobal(end), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);

    QCOMPARE(TestUtils::listOrder(list), QStringLiteral("A B C D"));
    QStringList selected;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        if (list->topLevelItem(row)->isSelected())
            selected << list->topLevelItem(row)->text(ColFilename);
    }
    QCOMPARE(selected, QStringList({ "A", "B", "C" }));
}

PAGINOR_TEST_MAIN(TestListDrops)
#include "tst_listdrops.moc"
