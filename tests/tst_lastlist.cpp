// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include "items/sortableitem.h"
#include "mainwindow/mainwindow.h"
#include "pictures/listsources.h"
#include "pictures/picturesource.h"
#include "settings/lastlist.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

namespace {

// Takes the place of the desktop's file manager: notes what it was asked to open.
class FolderOpener : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url)
    {
        opened << url;
    }
};

} // namespace

// The list kept for the next session, restored by "Restore the last list", and Show in folder.
class TestLastList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fileKeepsRowsAsTheyWere();
    void brokenFilesGiveNoRows_data();
    void brokenFilesGiveNoRows();
    void fileThatCannotBeWrittenIsReported();

    void listComesBackAfterARestart();
    void missingPicturesAreNamedAndKept();
    void emptyListAtExitKeepsTheLastOne();
    void restoreIsOfferedOnlyForAnEmptyList();
    void listFileThatIsNoList_data();
    void listFileThatIsNoList();
    void restoredRowOfNoFile_data();
    void restoredRowOfNoFile();

    void folderToShow_data();
    void folderToShow();
    void showInFolderOpensTheFolderOfTheRow();

private:
    QString path(const QString &relativePath) const
    {
        return sandbox->filePath(relativePath);
    }
    std::unique_ptr<MainWindow> newWindow() const
    {
        return std::make_unique<MainWindow>(path(QStringLiteral("config.ini")));
    }
    static QStringList cells(const QTreeWidget *tree);
    static QAction *action(const MainWindow &window, const char *name)
    {
        return window.findChild<QAction *>(QLatin1String(name));
    }

    // Makes at `path` a named pipe ("pipe", watched in `pipe`), an endless device like /dev/zero
    // ("device", made with mknod), or a link to one of them made in the sandbox ("link to
    // pipe"). False when this system cannot make it (no named pipes, or no right to mknod).
    bool place(const QString &path, const QString &entry,
        std::unique_ptr<TestUtils::WatchedPipe> *pipe,
        const QByteArray &contents = QByteArray()) const;

    std::unique_ptr<QTemporaryDir> sandbox;
};

bool TestLastList::place(const QString &path, const QString &entry,
    std::unique_ptr<TestUtils::WatchedPipe> *pipe, const QByteArray &contents) const
{
    const bool link = entry.startsWith(QLatin1String("link to "));
    const QString kind = link ? entry.mid(8) : entry;
    const QString target = link ? this->path(QStringLiteral("linked-") + kind) : path;
    if (kind == QLatin1String("pipe")) {
        *pipe = std::make_unique<TestUtils::WatchedPipe>(target, contents);
        if (!(*pipe)->isValid())
            return false;
    } else {
#ifdef Q_OS_UNIX
        // The numbers of /dev/zero: reading it never ends. Made in the sandbox, never written.
        if (::mknod(QFile::encodeName(target).constData(), S_IFCHR | 0400, makedev(1, 5)) != 0)
            return false;
#else
        return false;
#endif
    }
    return !link || QFile::link(target, path);
}

void TestLastList::init()
{
    sandbox = std::make_unique<QTemporaryDir>();
    QVERIFY(sandbox->isValid());
    QFile::remove(lastListFilePath());
}

void TestLastList::cleanup()
{
    sandbox.reset();
}

// Every cell of every row, in order.
QStringList TestLastList::cells(const QTreeWidget *tree)
{
    QStringList rows;
    for (int index = 0; index < tree->topLevelItemCount(); ++index) {
        QStringList texts;
        for (int column = ColFilename; column <= ColPath; ++column)
            texts << tree->topLevelItem(index)->text(column);
        rows << texts.join(QLatin1Char('|'));
    }
    return rows;
}

void TestLastList::fileKeepsRowsAsTheyWere()
{
    const QList<SavedRow> rows = {
        { "/pictures/a.png", "a.png", "800x600", "H", "true", "false" },
        { "/pictures/tab\there/line\nbreak.png", "line\nbreak.png", "0x0", "H", "", "" },
        { "C:\\Scans\\Überschrift ✓.jpg", "Überschrift ✓.jpg", "600x800", "V", "false", "true" },
        { "/pictures/book.cbz/01.png", "01.png", "10x20", "V", "false", "false" },
    };
    const QString file = path(QStringLiteral("deeper/folder/last-list.json"));
    QString error;
    QVERIFY2(saveLastList(rows, file, &error), qPrintable(error));
    QCOMPARE(loadLastList(file), rows);
}

void TestLastList::brokenFilesGiveNoRows_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<int>("rows");

    QTest::newRow("missing") << QByteArray() << 0;
    QTest::newRow("not JSON") << QByteArray("rows: a.png") << 0;
    QTest::newRow("another kind of JSON") << QByteArray(R"({"rows":[{"source":"/a.png"}]})") << 0;
    QTest::newRow("truncated") << QByteArray(
        R"({"format":"paginor-list-1","rows":[{"source":"/a.png"},{"sou)")
                               << 0;
    QTest::newRow("entries without a source are left out") << QByteArray(
        R"({"format":"paginor-list-1","rows":[{"source":"/a.png"},{"name":"b"},3,{"source":""}]})")
                                                           << 1;
}

void TestLastList::brokenFilesGiveNoRows()
{
    QFETCH(QByteArray, content);
    QFETCH(int, rows);

    const QString file = path(QStringLiteral("last-list.json"));
    if (!content.isEmpty())
        TestUtils::writeFile(sandbox->path(), QStringLiteral("last-list.json"), content);
    QCOMPARE(loadLastList(file).size(), rows);
}

void TestLastList::fileThatCannotBeWrittenIsReported()
{
    TestUtils::writeFile(sandbox->path(), QStringLiteral("a-file"), "not a folder");
    QString error;
    QVERIFY(!saveLastList({ { "/a.png", "a.png", "1x1", "H", "", "" } },
        path(QStringLiteral("a-file/last-list.json")), &error));
    QVERIFY(!error.isEmpty());
}

void TestLastList::listComesBackAfterARestart()
{
    const QStringList pictures
        = { TestUtils::writeImage(sandbox->path(), QStringLiteral("a.png"), QSize(80, 60)),
              TestUtils::writeImage(sandbox->path(), QStringLiteral("b.png"), QSize(60, 80)),
              TestUtils::writeImage(sandbox->path(), QStringLiteral("c.png"), QSize(70, 70)) };
    QStringList closed;
    {
        auto window = newWindow();
        auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
        window->insertImages(pictures);
        // An order and flags made by hand: c turned right, a moved below b.
        tree->topLevelItem(2)->setSelected(true);
        action(*window, "actionTurn_Right")->trigger();
        tree->clearSelection();
        tree->topLevelItem(0)->setSelected(true);
        action(*window, "actionMove_Down")->trigger();
        closed = cells(tree);
        QCOMPARE(closed.first().section(QLatin1Char('|'), 0, 0), QStringLiteral("b.png"));
    }

    auto window = newWindow();
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    auto *statusBar = window->findChild<QStatusBar *>(QStringLiteral("statusBar"));
    QCOMPARE(tree->topLevelItemCount(), 0);
    QVERIFY(action(*window, "actionRestore_List")->isEnabled());
    QCOMPARE(statusBar->currentMessage(),
        QStringLiteral("The last list (3 pictures) can be restored with Ctrl+Shift+T."));

    QTest::keySequence(window.get(), QKeySequence(QStringLiteral("Ctrl+Shift+T")));
    QCOMPARE(cells(tree), closed);
    QCOMPARE(statusBar->currentMessage(),
        QStringLiteral("Restored the last list: 3 pictures | Total images: 3"));
    QVERIFY(!action(*window, "actionRestore_List")->isEnabled());

    // Restoring is a step like any other.
    action(*window, "actionUndo")->trigger();
    QCOMPARE(tree->topLevelItemCount(), 0);
    QVERIFY(action(*window, "actionRestore_List")->isEnabled());
}

void TestLastList::missingPicturesAreNamedAndKept()
{
    QList<SavedRow> rows;
    for (const char *name : { "kept.png", "gone.png", "also-gone.png" })
        rows.append({ path(QLatin1String(name)), QLatin1String(name), "4x3", "H", "", "" });
    TestUtils::writeImage(sandbox->path(), QStringLiteral("kept.png"), QSize(4, 3));
    QVERIFY(saveLastList(rows, lastListFilePath()));

    auto window = newWindow();
    action(*window, "actionRestore_List")->trigger();
    auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    QCOMPARE(TestUtils::listOrder(tree), QStringLiteral("kept.png gone.png also-gone.png"));
    QCOMPARE(window->findChild<QStatusBar *>(QStringLiteral("statusBar"))->currentMessage(),
        QStringLiteral("Restored the last list: 3 pictures; not found (2): gone.png, "
                       "also-gone.png | Total images: 3"));
}

void TestLastList::emptyListAtExitKeepsTheLastOne()
{
    const QList<SavedRow> rows = { { path(QStringLiteral("a.png")), "a.png", "4x3", "H", "", "" } };
    QVERIFY(saveLastList(rows, lastListFilePath()));
    {
        auto window = newWindow(); // started and closed without a picture
    }
    QCOMPARE(loadLastList(lastListFilePath()), rows);
    {
        auto window = newWindow();
        window->insertImages(
            { TestUtils::writeImage(sandbox->path(), QStringLiteral("new.png"), QSize(4, 3)) });
        action(*window, "actionNew")->trigger(); // emptied before closing
    }
    QCOMPARE(loadLastList(lastListFilePath()), rows);
}

void TestLastList::restoreIsOfferedOnlyForAnEmptyList()
{
    {
        auto window = newWindow(); // nothing kept yet
        QVERIFY(!action(*window, "actionRestore_List")->isEnabled());
        QVERIFY(window->findChild<QStatusBar *>()->currentMessage().isEmpty());
    }
    QVERIFY(saveLastList(
        { { path(QStringLiteral("a.png")), "a.png", "4x3", "H", "", "" } }, lastListFilePath()));

    auto window = newWindow();
    auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    window->insertImages(
        { TestUtils::writeImage(sandbox->path(), QStringLiteral("b.png"), QSize(4, 3)) });
    QVERIFY(!action(*window, "actionRestore_List")->isEnabled());
    window->restoreLastList(); // the list is not empty: nothing happens
    QCOMPARE(TestUtils::listOrder(tree), QStringLiteral("b.png"));

    action(*window, "actionNew")->trigger();
    QVERIFY(action(*window, "actionRestore_List")->isEnabled());
}

void TestLastList::listFileThatIsNoList_data()
{
    QTest::addColumn<QString>("entry"); // what stands where the list is kept

    QTest::newRow("named pipe") << "pipe";
    QTest::newRow("link to a named pipe") << "link to pipe";
    QTest::newRow("endless device") << "device";
    QTest::newRow("link to an endless device") << "link to device";
    QTest::newRow("larger than 64 MiB") << "huge";
}

// A pipe would keep the window from appearing and a device that never ends would fill the
// memory: the window starts with nothing to restore, and at exit the list is not written
// through them. A file larger than any list is none of ours: neither read nor replaced.
void TestLastList::listFileThatIsNoList()
{
    QFETCH(QString, entry);

    const QString file = lastListFilePath();
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    const auto removeEntry = qScopeGuard([&file] { QFile::remove(file); });
    const QByteArray list = R"({"format":"paginor-list-1","rows":[{"source":"/a.png"}]})";
    std::unique_ptr<TestUtils::WatchedPipe> pipe;
    if (entry == QLatin1String("huge")) {
        // A list all the same: spaces may follow it.
        QFile huge(file);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.write(list) == list.size());
        const QByteArray spaces(1024 * 1024, ' ');
        for (int i = 0; i < 64; ++i)
            QVERIFY(huge.write(spaces) == spaces.size());
    } else if (!place(file, entry, &pipe, list)) {
        QSKIP("named pipes or devices cannot be made here");
    }
    const QString before = TestUtils::entryKind(file);
    const qint64 size = QFileInfo(file).size();

    auto window = newWindow();
    QVERIFY(!action(*window, "actionRestore_List")->isEnabled());
    QVERIFY(window->findChild<QStatusBar *>()->currentMessage().isEmpty());
    window->insertImages(
        { TestUtils::writeImage(sandbox->path(), QStringLiteral("a.png"), QSize(4, 3)) });
    window.reset();

    if (pipe)
        QVERIFY2(!pipe->wasRead(), "the pipe was opened");
    // Left as it was, and so is what a link names.
    QCOMPARE(TestUtils::entryKind(file), before);
    QCOMPARE(QFileInfo(file).size(), size);
    if (entry.startsWith(QLatin1String("link to ")))
        QCOMPARE(TestUtils::entryKind(QFileInfo(file).symLinkTarget()), QStringLiteral("pipe"));
}

void TestLastList::restoredRowOfNoFile_data()
{
    QTest::addColumn<QString>("kind"); // what the row names: "picture", "member", "pdf", "tiff"
    QTest::addColumn<QString>("entry"); // what stands at the file it names

    QTest::newRow("member of an archive that is a pipe") << "member"
                                                         << "pipe";
    QTest::newRow("member of an archive that is a device") << "member"
                                                           << "device";
    QTest::newRow("page of a PDF that is a pipe") << "pdf"
                                                  << "pipe";
    QTest::newRow("page of a TIFF that is a pipe") << "tiff"
                                                   << "pipe";
    QTest::newRow("picture that is a pipe") << "picture"
                                            << "pipe";
    QTest::newRow("picture that is a device") << "picture"
                                              << "device";
}

// The list restored names whatever stood there when it was kept: a click on its row previews
// nothing, at once, rather than waiting for a pipe's writer or reading a device without end.
void TestLastList::restoredRowOfNoFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, entry);

    const QString suffix = kind == QLatin1String("member") ? QStringLiteral("cbz")
        : kind == QLatin1String("pdf")                     ? QStringLiteral("pdf")
        : kind == QLatin1String("tiff")                    ? QStringLiteral("tif")
                                                           : QStringLiteral("png");
    const QString file = path(QStringLiteral("source.") + suffix);
    std::unique_ptr<TestUtils::WatchedPipe> pipe;
    if (!place(file, entry, &pipe, "PK\x03\x04"))
        QSKIP("named pipes or devices cannot be made here");
    const QString source = kind == QLatin1String("member") ? memberReference(file, "001.png")
        : kind == QLatin1String("pdf")                     ? pdfPageReference(file, 1)
        : kind == QLatin1String("tiff")                    ? tiffPageReference(file, 2)
                                                           : file;
    QVERIFY(saveLastList(
        { { source, pictureName(source), "30x40", "V", "", "" } }, lastListFilePath()));

    auto window = newWindow();
    window->restoreLastList();
    auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    QCOMPARE(tree->topLevelItemCount(), 1);
    auto *preview = window->findChild<QLabel *>(QStringLiteral("previewLabel"));
    emit tree->itemClicked(tree->topLevelItem(0), ColFilename);
    QVERIFY(preview->pixmap().isNull());
    if (pipe)
        QVERIFY2(!pipe->wasRead(), "the pipe was opened");
}

void TestLastList::folderToShow_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("folder"); // empty: none

    QTest::newRow("picture") << "scans/a.png"
                             << "scans";
    QTest::newRow("member inside an archive") << "scans/book.cbz/03.png"
                                              << "scans";
    QTest::newRow("member named after a mark") << "scans/book.cbz#03.png"
                                               << "scans";
    QTest::newRow("picture deleted since") << "scans/deleted.png"
                                           << "scans";
    QTest::newRow("folder deleted since") << "scans/gone/a.png"
                                          << "";
    QTest::newRow("nothing") << ""
                             << "";
}

void TestLastList::folderToShow()
{
    QFETCH(QString, source);
    QFETCH(QString, folder);

    QVERIFY(QDir(sandbox->path()).mkpath(QStringLiteral("scans")));
    TestUtils::writeImage(path(QStringLiteral("scans")), QStringLiteral("a.png"), QSize(4, 3));
    TestUtils::writeFile(path(QStringLiteral("scans")), QStringLiteral("book.cbz"), "PK");

    const QString absolute = source.isEmpty() ? QString() : path(source);
    QCOMPARE(::folderToShow(absolute), folder.isEmpty() ? QString() : path(folder));
}

void TestLastList::showInFolderOpensTheFolderOfTheRow()
{
    FolderOpener opener;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
    QVERIFY(QDir(sandbox->path()).mkpath(QStringLiteral("one")));
    QVERIFY(QDir(sandbox->path()).mkpath(QStringLiteral("two")));
    auto window = newWindow();
    window->insertImages({ TestUtils::writeImage(
                               path(QStringLiteral("one")), QStringLiteral("a.png"), QSize(4, 3)),
        TestUtils::writeImage(path(QStringLiteral("two")), QStringLiteral("b.png"), QSize(4, 3)) });
    auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    QAction *show = action(*window, "actionShow_In_Folder");

    show->trigger(); // nothing selected
    // The row the menu was opened on (the current one) counts, among several selected.
    tree->selectAll();
    tree->selectionModel()->setCurrentIndex(
        tree->indexFromItem(tree->topLevelItem(1)), QItemSelectionModel::NoUpdate);
    show->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    QCOMPARE(opener.opened, QList<QUrl>({ QUrl::fromLocalFile(path(QStringLiteral("two"))) }));
}

PAGINOR_TEST_MAIN(TestLastList)
#include "tst_lastlist.moc"
