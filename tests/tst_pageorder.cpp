// SPDX-License-Identifier: GPL-3.0-or-later
#include "archivefixtures.h"
#include "testutils.h"

#include "items/sortableitem.h"
#include "mainwindow/mainwindow.h"
#include "pictures/folderwalk.h"
#include "pictures/picturesource.h"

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
// The archives hold their pictures in the order written here; they list them in name order.
const QStringList foundOrder { "book/page10.png", "book/Page1.png", "book/page9.png", "book/X.png",
    "book/vol2.cbz", "book/ch10/001.png", "book/ch02/001.png", "book/ch02/bonus.cbz",
    "book/ch01/002.png", "book/ch01/001.png", "book/ch01/x.png" };
const QHash<QString, QList<QByteArray>> archiveMembers {
    { "book/vol2.cbz", { "p2.png", "p10.png" } }, { "book/ch02/bonus.cbz", { "a.png" } }
};

} // namespace

void TestPageOrder::init()
{
    sandbox = std::make_unique<QTemporaryDir>();
    QVERIFY(sandbox->isValid());
    for (const QString &relative : foundOrder) {
        const QFileInfo file(sandbox->filePath(relative));
        QVERIFY(QDir().mkpath(file.path()));
        if (!archiveMembers.contains(relative)) {
            TestUtils::writeImage(file.path(), file.fileName(), QSize(4, 3));
            continue;
        }
        QList<ArchiveFixtures::Entry> entries;
        for (const QByteArray &member : archiveMembers.value(relative))
            entries.append(ArchiveFixtures::grayPicture(member, 128, QSize(4, 3)));
        QVERIFY(
            ArchiveFixtures::writeArchive(file.filePath(), ArchiveFixtures::Kind::Zip, entries));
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
    const QDir root(sandbox->path());
    for (int row = 0; row < tree->topLevelItemCount(); ++row) {
        const QString source = tree->topLevelItem(row)->text(ColPath);
        QString archive;
        QByteArray member;
        if (parseMemberReference(source, &archive, &member))
            paths << root.relativeFilePath(archive) + pictureMemberMark()
                    + QString::fromUtf8(member);
        else
            paths << root.relativeFilePath(source);
    }
    return paths;
}

void TestPageOrder::ordersOverOneTree_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("listed"); // relative to the folder chosen
    QTest::addColumn<bool>("folderShown");

    // An archive's pictures stand together where the archive's name sorts, in the archive's
    // own name order (p10 before p2), whatever the page order.
    // Upper-cased code units: digits are no numbers, the chapters' first pages come together.
    QTest::newRow("name") << int(PageOrder::Name)
                          << QStringList { "ch10/001.png", "ch02/001.png", "ch01/001.png",
                                 "ch01/002.png", "ch02/bonus.cbz \u203A a.png", "Page1.png",
                                 "page10.png", "page9.png", "vol2.cbz \u203A p10.png",
                                 "vol2.cbz \u203A p2.png", "X.png", "ch01/x.png" }
                          << false;
    // Numbers by value; names that differ only in case are ties and keep the order found.
    QTest::newRow("numeric") << int(PageOrder::Numeric)
                             << QStringList { "ch10/001.png", "ch02/001.png", "ch01/001.png",
                                    "ch01/002.png", "ch02/bonus.cbz \u203A a.png", "Page1.png",
                                    "page9.png", "page10.png", "vol2.cbz \u203A p10.png",
                                    "vol2.cbz \u203A p2.png", "X.png", "ch01/x.png" }
                             << false;
    // The chosen folder's own pictures, then chapter by chapter, each numeric.
    QTest::newRow("folders") << int(PageOrder::Folders)
                             << QStringList { "Page1.png", "page9.png", "page10.png",
                                    "vol2.cbz \u203A p10.png", "vol2.cbz \u203A p2.png", "X.png",
                                    "ch01/001.png", "ch01/002.png", "ch01/x.png", "ch02/001.png",
                                    "ch02/bonus.cbz \u203A a.png", "ch10/001.png" }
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
