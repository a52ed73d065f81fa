#include "testutils.h"

#include "core/folderwalk.h"
#include "items/sortableitem.h"
#include "mainwindow/mainwindow.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTreeWidget>

// The three page orders over one folder tree, as Open Folder adds it to the list.
class TestPageOrder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void ordersOverOneTree_data();
    void ordersOverOneTree();

private:
    void openFolder(const QString &folder);
    QStringList relativePaths() const;

    std::unique_ptr<QTemporaryDir> sandbox;
    std::unique_ptr<MainWindow> window;
    QTreeWidget *tree = nullptr;
};

namespace {

// The tree as a file system might list it, folder by folder: ties are left in this order.
const QStringList foundOrder { "book/page10.png", "book/Page1.png", "book/page9.png", "book/X.png",
    "book/ch10/001.png", "book/ch02/001.png", "book/ch01/002.png", "book/ch01/001.png",
    "book/ch01/x.png" };

} // namespace

void TestPageOrder::init()
{
    sandbox = std::make_unique<QTemporaryDir>();
    QVERIFY(sandbox->isValid());
    for (const QString &relative : foundOrder) {
        const QFileInfo file(sandbox->filePath(relative));
        QVERIFY(QDir().mkpath(file.path()));
        TestUtils::writeImage(file.path(), file.fileName(), QSize(4, 3));
    }
    window = std::make_unique<MainWindow>(sandbox->filePath(QStringLiteral("config.ini")));
    tree = window->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    QVERIFY(tree);
    // The real walk finds these same files, in whatever order the file system lists them.
    const QString root = sandbox->path();
    window->folderWalk = [root](const QString &folder, const QStringList &patterns,
                             const std::function<bool()> &keepGoing) {
        QStringList found = walkFolder(folder, patterns, keepGoing);
        std::sort(found.begin(), found.end(), [root](const QString &a, const QString &b) {
            return foundOrder.indexOf(QDir(root).relativeFilePath(a))
                < foundOrder.indexOf(QDir(root).relativeFilePath(b));
        });
        return found;
    };
}

void TestPageOrder::cleanup()
{
    window.reset();
    sandbox.reset();
}

void TestPageOrder::openFolder(const QString &folder)
{
    TestUtils::answerFileDialog(folder);
    window->addFolder();
}

QStringList TestPageOrder::relativePaths() const
{
    QStringList paths;
    for (int row = 0; row < tree->topLevelItemCount(); ++row)
        paths << QDir(sandbox->path()).relativeFilePath(tree->topLevelItem(row)->text(ColPath));
    return paths;
}

void TestPageOrder::ordersOverOneTree_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("listed"); // relative to the folder chosen
    QTest::addColumn<bool>("folderShown");

    // Upper-cased code units: digits are no numbers, the chapters' first pages come together.
    QTest::newRow("name") << int(PageOrder::Name)
                          << QStringList { "ch10/001.png", "ch02/001.png", "ch01/001.png",
                                 "ch01/002.png", "Page1.png", "page10.png", "page9.png", "X.png",
                                 "ch01/x.png" }
                          << false;
    // Numbers by value; names that differ only in case are ties and keep the order found.
    QTest::newRow("numeric") << int(PageOrder::Numeric)
                             << QStringList { "ch10/001.png", "ch02/001.png", "ch01/001.png",
                                    "ch01/002.png", "Page1.png", "page9.png", "page10.png", "X.png",
                                    "ch01/x.png" }
                             << false;
    // The chosen folder's own pictures, then chapter by chapter, each numeric.
    QTest::newRow("folders") << int(PageOrder::Folders)
                             << QStringList { "Page1.png", "page9.png", "page10.png", "X.png",
                                    "ch01/001.png", "ch01/002.png", "ch01/x.png", "ch02/001.png",
                                    "ch10/001.png" }
                             << true;
}

void TestPageOrder::ordersOverOneTree()
{
    QFETCH(int, order);
    QFETCH(QStringList, listed);
    QFETCH(bool, folderShown);

    window->settings.pageOrder = PageOrder(order);
    openFolder(sandbox->filePath(QStringLiteral("book")));

    QStringList expectedPaths;
    QStringList expectedNames;
    for (const QString &relative : listed) {
        expectedPaths << QStringLiteral("book/") + relative;
        expectedNames << (folderShown ? relative : QFileInfo(relative).fileName());
    }
    QCOMPARE(relativePaths(), expectedPaths);
    QCOMPARE(TestUtils::listOrder(tree), expectedNames.join(QLatin1Char(' ')));
}

PAGINOR_TEST_MAIN(TestPageOrder)
#include "tst_pageorder.moc"
