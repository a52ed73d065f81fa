// SPDX-License-Identifier: GPL-3.0-or-later
// The window's real commands on the hostile corpus: insertion, preview by row clicks, Open
// Folder on hostile trees, Start on unwritable targets, and absurd settings files.
#include "hostilecorpus.h"
#include "testutils.h"

#include "items/sortableitem.h"
#include "mainwindow/mainwindow.h"
#include "pictures/picturefaults.h"
#include "settings/settingsfile.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <poppler-qt6.h>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

using namespace HostileCorpus;

namespace {

// What the user was told after Start: the text of every message box that came up after the
// save dialog, with its details; a replace question is answered Yes.
struct StartOutcome
{
    QStringList messages;
    QStringList icons;
};

void answerMessages(StartOutcome *outcome)
{
    TestUtils::onNextModal("QMessageBox", [outcome](QWidget *modal) {
        auto *box = static_cast<QMessageBox *>(modal);
        if (QAbstractButton *yes = box->button(QMessageBox::Yes)) {
            answerMessages(outcome);
            yes->click();
            return;
        }
        outcome->messages << box->text() + QLatin1Char('\n') + box->detailedText();
        outcome->icons << (box->icon() == QMessageBox::Critical ? "critical" : "warning");
        box->accept();
    });
}

void chooseSaveTarget(const QString &target, StartOutcome *outcome)
{
    TestUtils::onNextModal("QFileDialog", [target, outcome](QWidget *dialog) {
        answerMessages(outcome);
        TestUtils::acceptSaveDialog(dialog, target);
    });
}

// The paths named in the message about unreadable pictures whose pages are blank, in the order
// named; each line is "path: reason", with what its page holds when some pages hold part of a
// picture. Up to ten stand in the text; all of them in the details when there are more.
QStringList namedPaths(const QString &message)
{
    QStringList lines = message.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.removeFirst();
    const qsizetype more = lines.indexOf(QRegularExpression(QStringLiteral("^and \\d+ more$")));
    if (more >= 0)
        lines = lines.mid(more + 1);
    else if (lines.size() > 10)
        lines = lines.mid(0, 10);
    QStringList reasons;
    for (int fault = int(PictureFault::NotFound); fault <= int(PictureFault::NoMemory); ++fault)
        reasons << QRegularExpression::escape(pictureFaultText(PictureFault(fault)));
    const QRegularExpression named(QStringLiteral("^(.*): (%1)(; its page (is blank|shows what "
                                                  "could be read))?$")
                                       .arg(reasons.join(QLatin1Char('|'))));
    QStringList paths;
    for (const QString &line : std::as_const(lines)) {
        const QRegularExpressionMatch match = named.match(line);
        if (match.hasMatch() && !match.captured(4).startsWith(QLatin1String("shows")))
            paths << QDir::fromNativeSeparators(match.captured(1));
    }
    return paths;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Answers the next folder dialog with `folder`.
void chooseFolder(const QString &folder)
{
    TestUtils::onNextModal("QFileDialog", [folder](QWidget *dialog) {
        static_cast<QFileDialog *>(dialog)->setDirectory(folder);
        static_cast<QDialog *>(dialog)->accept(); // protected in QFileDialog
    });
}

// Opens Configure as from the menu and returns the display height it shows; with `newHeight`
// given, sets that and presses OK, else cancels.
int configureHeight(MainWindow *window, int newHeight = -1)
{
    int shown = -1;
    TestUtils::onNextModal("ConfigDlg", [&shown, newHeight](QWidget *modal) {
        auto *height = modal->findChild<QSpinBox *>(QStringLiteral("spinBoxH"));
        auto *buttons = modal->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        if (!height || !buttons)
            return static_cast<QDialog *>(modal)->reject();
        shown = height->value();
        if (newHeight < 0)
            return static_cast<QDialog *>(modal)->reject();
        height->setValue(newHeight);
        buttons->button(QDialogButtonBox::Ok)->click();
    });
    // As from a menu: the dialog is deleted later, once control is back in the event loop.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        window->configure();
        loop.quit();
    });
    loop.exec();
    return shown;
}

} // namespace

class TestHostileWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void corpusThroughListPreviewAndPdf();
    void folderTrees_data();
    void folderTrees();
    void unreadableFolderAndFile();
    void namesThatAreNoUtf8();
    void unwritableTargets_data();
    void unwritableTargets();
    void absurdSettings_data();
    void absurdSettings();
    void readOnlySettingsFileLeftAlone();
    void settingsFileThatIsNoFile_data();
    void settingsFileThatIsNoFile();
    void unwritableSettingsFileGivesWayToUserCopy_data();
    void unwritableSettingsFileGivesWayToUserCopy();
    void settingsThatCannotBeKeptAnywhere_data();
    void settingsThatCannotBeKeptAnywhere();

private:
    QStringList rowPaths() const;
    QStringList settingsKeys() const;

    QTemporaryDir sandbox;
    QString pictureFolder;
    QList<Picture> corpus;
    QString configPath;
    std::unique_ptr<MainWindow> window;
    QTreeWidget *tree = nullptr;
    const QSize display { 300, 400 };
};

void TestHostileWindow::initTestCase()
{
    QVERIFY(sandbox.isValid());
    pictureFolder = sandbox.filePath(QStringLiteral("pictures"));
    QVERIFY(QDir().mkpath(pictureFolder));
    corpus = writePictures(pictureFolder) + writeBombs(pictureFolder);
    corpus.append(writeHugePhoto(pictureFolder));
    configPath = sandbox.filePath(QStringLiteral("config.ini"));
}

void TestHostileWindow::init()
{
    // At 72 dpi one display pixel is one point, and a page rendered at 72 dpi shows it 1:1.
    QFile::remove(configPath);
    TestUtils::writeFile(sandbox.path(), QStringLiteral("config.ini"),
        "[General]\nDisplayDpi=72\nDisplayWidth=300\nDisplayHeight=400\n");
    window = std::make_unique<MainWindow>(configPath);
    tree = window->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    QVERIFY(tree);
}

void TestHostileWindow::cleanup()
{
    window.reset();
}

QStringList TestHostileWindow::rowPaths() const
{
    QStringList paths;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        paths << tree->topLevelItem(i)->text(ColPath);
    return paths;
}

QStringList TestHostileWindow::settingsKeys() const
{
    QStringList keys = QSettings(configPath, QSettings::IniFormat).allKeys();
    keys.sort();
    return keys;
}

void TestHostileWindow::corpusThroughListPreviewAndPdf()
{
    QStringList paths;
    for (const Picture &picture : std::as_const(corpus))
        paths << picture.path;
    window->insertImages(paths);

    // Every file has its row, once; the list's order is the order of the pages.
    const QStringList rows = rowPaths();
    QCOMPARE(sorted(rows), sorted(paths));
    QCOMPARE(window->findChild<QStatusBar *>()->currentMessage(),
        QStringLiteral("Inserted images: %1 | Total images: %1").arg(paths.size()));
    QList<Picture> inListOrder;
    QStringList unreadable;
    auto *preview = window->findChild<QLabel *>(QStringLiteral("previewLabel"));
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = tree->topLevelItem(i);
        const Picture picture = corpus.at(paths.indexOf(row->text(ColPath)));
        inListOrder << picture;
        if (!picture.decodable())
            unreadable << picture.path;
        else
            QCOMPARE(row->text(ColDimension),
                QStringLiteral("%1x%2").arg(picture.size.width()).arg(picture.size.height()));
        // A click previews the row: a picture that decodes is shown, any other clears the label.
        preview->setPixmap(QPixmap());
        emit tree->itemClicked(row, ColFilename);
        QVERIFY2(
            preview->pixmap().isNull() != picture.decodable(), qPrintable(row->text(ColFilename)));
    }

    const QString target = sandbox.filePath(QStringLiteral("corpus.pdf"));
    StartOutcome outcome;
    chooseSaveTarget(target, &outcome);
    window->generate();

    QCOMPARE(outcome.icons, QStringList("warning"));
    QCOMPARE(namedPaths(outcome.messages.first()), unreadable);
    const QString problem = documentProblem(target, inListOrder, display);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestHostileWindow::folderTrees_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("200 levels deep") << "deep";
    QTest::newRow("10000 files wide") << "wide";
    QTest::newRow("link loop") << "loop";
    QTest::newRow("links to a sibling") << "siblings";
}

void TestHostileWindow::folderTrees()
{
    QFETCH(QString, kind);

    const QString root = sandbox.filePath(QStringLiteral("tree-") + kind);
    QDir(root).removeRecursively();
    const QStringList pictures = writeTree(kind, root);
    chooseFolder(root);
    window->addFolder();

    // Each picture once per path to it: a loop adds nothing twice, a second link to a folder
    // adds its pictures under that path too.
    QCOMPARE(sorted(rowPaths()), sorted(pictures));
    QCOMPARE(window->findChild<QStatusBar *>()->currentMessage(),
        QStringLiteral("Inserted images: %1 | Total images: %1").arg(pictures.size()));
}

void TestHostileWindow::unreadableFolderAndFile()
{
    if (permissionsAreIgnored())
        QSKIP("running with permission checks off (root): chmod cannot make anything unreadable");
    const QString root = sandbox.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/closed")));
    const QString readable
        = TestUtils::writeImage(root, QStringLiteral("a.png"), QSize(30, 40), Qt::black);
    const QString lockedFile
        = TestUtils::writeImage(root, QStringLiteral("b.png"), QSize(30, 40), Qt::black);
    TestUtils::writeImage(root + QStringLiteral("/closed"), QStringLiteral("c.png"), QSize(30, 40));
    QVERIFY(QFile::setPermissions(lockedFile, QFileDevice::WriteOwner));
    QVERIFY(QFile::setPermissions(root + QStringLiteral("/closed"), QFileDevice::WriteOwner));

    chooseFolder(root);
    window->addFolder();
    // The closed folder is passed over, and named; the closed file is listed and named at Start.
    QCOMPARE(rowPaths(), QStringList({ readable, lockedFile }));
    const QString searched = window->findChild<QStatusBar *>()->currentMessage();
    QVERIFY2(
        searched.contains(QStringLiteral("; 1 folder could not be read: %1")
                              .arg(QDir::toNativeSeparators(root + QStringLiteral("/closed")))),
        qPrintable(searched));
    const QString target = sandbox.filePath(QStringLiteral("locked.pdf"));
    StartOutcome outcome;
    chooseSaveTarget(target, &outcome);
    window->generate();
    QFile::setPermissions(root + QStringLiteral("/closed"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QCOMPARE(outcome.icons, QStringList("warning"));
    QCOMPARE(namedPaths(outcome.messages.first()), QStringList(lockedFile));
    std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(target);
    QVERIFY(document);
    QCOMPARE(document->numPages(), 2);
    QVERIFY(TestUtils::darkArea(TestUtils::renderPage(*document, 1, 72), 250).isEmpty());
}

void TestHostileWindow::namesThatAreNoUtf8()
{
    // Qt cannot hold the byte 0xff of a name in a path, so the picture cannot be listed; it must
    // be named rather than dropped without a word.
    const QString root = sandbox.filePath(QStringLiteral("bytes"));
    QVERIFY(QDir().mkpath(root));
    const QString good
        = TestUtils::writeImage(root, QStringLiteral("good.png"), QSize(30, 40), Qt::black);
    QFile source(good);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    const QByteArray oddName = QFile::encodeName(root) + "/pic\xff.png";
    const int fd = ::open(oddName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(fd);
    const auto removeOdd = qScopeGuard([&oddName] { ::unlink(oddName.constData()); });

    chooseFolder(root);
    window->addFolder();
    QCOMPARE(rowPaths(), QStringList(good));
    const QString message = window->findChild<QStatusBar *>()->currentMessage();
    QVERIFY2(message.contains(QStringLiteral("; not read: pic")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("its name is not valid UTF-8")), qPrintable(message));
}

void TestHostileWindow::unwritableTargets_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("obstacle");

    // @out@ is a folder holding an older book.pdf. A missing folder and a folder's name are
    // covered by the save dialog itself and by tst_generate.
    QTest::newRow("full device") << "/dev/full" << QString();
    QTest::newRow("disk full while writing") << "@out@/book.pdf"
                                             << "file size limit";
    QTest::newRow("read-only folder") << "@out@/new.pdf"
                                      << "read-only folder";
    QTest::newRow("read-only file") << "@out@/book.pdf"
                                    << "read-only file";
}

void TestHostileWindow::unwritableTargets()
{
    QFETCH(QString, target);
    QFETCH(QString, obstacle);

    const bool byPermissions = obstacle.startsWith(QLatin1String("read-only"));
    if (byPermissions && permissionsAreIgnored())
        QSKIP("running with permission checks off (root): chmod cannot stop writing");
    QTemporaryDir out;
    const QByteArray old("%PDF-1.4 an older document that must survive\n");
    const QString oldFile = TestUtils::writeFile(out.path(), QStringLiteral("book.pdf"), old);
    QStringList inputs;
    for (int i = 0; i < 4; ++i)
        inputs << writeNoisyPicture(out.path(), QStringLiteral("noise-%1.png").arg(i));
    window->insertImages(inputs);
    const QStringList before = entriesOf(out.path());
    target.replace(QStringLiteral("@out@"), out.path());

    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    if (obstacle == QLatin1String("read-only folder"))
        QVERIFY(QFile::setPermissions(out.path(), readOnly));
    if (obstacle == QLatin1String("read-only file"))
        QVERIFY(QFile::setPermissions(oldFile, QFileDevice::ReadOwner));
    StartOutcome outcome;
    chooseSaveTarget(target, &outcome);
#ifdef Q_OS_UNIX
    // Writes beyond 8 KB fail as on a full disk (EFBIG instead of ENOSPC); the four noisy pages
    // take far more.
    rlimit unlimited {};
    const bool limited = obstacle == QLatin1String("file size limit");
    if (limited) {
        std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
        rlimit small = unlimited;
        small.rlim_cur = 8192;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
#else
    if (obstacle == QLatin1String("file size limit"))
        QSKIP("needs a file size limit");
#endif
    window->generate();
#ifdef Q_OS_UNIX
    if (limited)
        setrlimit(RLIMIT_FSIZE, &unlimited);
#endif
    QFile::setPermissions(out.path(), readOnly | QFileDevice::WriteOwner);
    QFile::setPermissions(oldFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QCOMPARE(outcome.icons, QStringList("critical"));
    QVERIFY2(outcome.messages.first().contains(
                 QLatin1Char('"') + QDir::toNativeSeparators(target) + QLatin1Char('"')),
        qPrintable(outcome.messages.first()));
    QCOMPARE(fileBytes(oldFile), old);
    // Nothing replaced and no partial file left behind; the window takes commands again.
    QCOMPARE(entriesOf(out.path()), before);
    QVERIFY(window->findChild<QAction *>(QStringLiteral("actionStart"))->isEnabled());
    QVERIFY(tree->isEnabled());
}

void TestHostileWindow::absurdSettings_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("refusal");

    for (const AbsurdSettings &settings : absurdSettingsFiles())
        QTest::newRow(settings.name) << settings.contents << settings.refusal;
}

void TestHostileWindow::absurdSettings()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, refusal);

    window.reset();
    QFile::remove(configPath);
    TestUtils::writeFile(sandbox.path(), QStringLiteral("config.ini"), contents);
    window = std::make_unique<MainWindow>(configPath);
    tree = window->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    window->insertImages({ corpus.last().path });

    // The configuration dialog opens on whatever was read, and Cancel keeps it.
    QString dialogClass;
    TestUtils::onNextModal([&dialogClass](QWidget *modal) {
        dialogClass = QString::fromLatin1(modal->metaObject()->className());
        static_cast<QDialog *>(modal)->reject();
    });
    // As from a menu: the dialog is deleted later, once control is back in the event loop.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        window->configure();
        loop.quit();
    });
    loop.exec();
    QCOMPARE(dialogClass, QStringLiteral("ConfigDlg"));

    // Start refuses an impossible display before asking for a file, naming the setting.
    QString firstModal, message;
    TestUtils::closeNextModal(&firstModal, &message);
    window->generate();
    if (refusal.isEmpty()) {
        QCOMPARE(firstModal, QStringLiteral("QFileDialog"));
    } else {
        QCOMPARE(firstModal, QStringLiteral("QMessageBox"));
        QVERIFY2(message.contains(refusal) && message.contains(QStringLiteral("Configure")),
            qPrintable(message));
    }

    // At exit the file is rewritten with the six keys and nothing else.
    window.reset();
    QCOMPARE(settingsKeys(),
        QStringList({ "AutoSelect", "DisplayDpi", "DisplayHeight", "DisplayWidth", "FastPreview",
            "LastDirectory" }));
}

void TestHostileWindow::readOnlySettingsFileLeftAlone()
{
    if (permissionsAreIgnored())
        QSKIP("running with permission checks off (root): chmod cannot stop writing");
    window.reset();
    const QByteArray contents("[General]\nDisplayDpi=100\nDisplayWidth=300\nDisplayHeight=400\n");
    QFile::remove(configPath);
    TestUtils::writeFile(sandbox.path(), QStringLiteral("config.ini"), contents);
    QVERIFY(QFile::setPermissions(configPath, QFileDevice::ReadOwner));
    window = std::make_unique<MainWindow>(configPath);
    window->insertImages({ corpus.last().path });
    window.reset();
    QFile::setPermissions(configPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QCOMPARE(fileBytes(configPath), contents);
    QStringList leftBehind = entriesOf(sandbox.path());
    leftBehind.removeAll(QStringLiteral("config.ini"));
    leftBehind.removeAll(QStringLiteral("pictures"));
    QVERIFY2(
        leftBehind.filter(QStringLiteral("config")).isEmpty(), qPrintable(leftBehind.join(' ')));
}

void TestHostileWindow::settingsFileThatIsNoFile_data()
{
    QTest::addColumn<QString>("entry"); // what stands at config.ini
    QTest::addColumn<QString>("reason"); // what the status bar says of it

    const QString notRegular = QStringLiteral("is not a regular file");
    QTest::newRow("named pipe") << "pipe" << notRegular;
    QTest::newRow("folder") << "folder" << notRegular;
    QTest::newRow("link to a named pipe") << "link to pipe" << notRegular;
    QTest::newRow("link to a folder") << "link to folder" << notRegular;
    QTest::newRow("dangling link") << "link to nothing" << notRegular;
    QTest::newRow("larger than 64 MiB") << "huge"
                                        << "is larger than 64 MiB";
}

// A pipe would hold the window before it appears, saving through a link to a device would
// replace the device, and a file of gigabytes would fill the memory: such a config.ini is left
// alone, the window starts with the defaults and says so, and changes are kept in the user's
// copy.
void TestHostileWindow::settingsFileThatIsNoFile()
{
    QFETCH(QString, entry);
    QFETCH(QString, reason);

    window.reset();
    const QString userCopy = userConfigFilePath();
    QFile::remove(userCopy);
    QTemporaryDir appDir;
    const QString config = appDir.filePath(QStringLiteral("config.ini"));
    // Were a pipe read, it would give a display the defaults do not have.
    const bool huge = entry == QLatin1String("huge");
    const TestUtils::PlacedEntry placed = TestUtils::placeEntry(
        config, huge ? QStringLiteral("file") : entry, "[General]\nDisplayHeight=1111\n");
    if (!placed.valid)
        QSKIP("named pipes are not available here");
    // The settings, then a hole to beyond the limit: no disk is spent on it.
    if (huge)
        QVERIFY(QFile::resize(config, maxStateFileBytes + 1));
    const QString &thing = placed.target;
    const QString configBefore = TestUtils::entryKind(config);
    const QString thingBefore = TestUtils::entryKind(thing);

    window = std::make_unique<MainWindow>(config);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QString message = window->findChild<QStatusBar *>()->currentMessage();
    QVERIFY2(
        message.contains(QStringLiteral("\"%1\" %2").arg(QDir::toNativeSeparators(config), reason))
            && message.contains(QDir::toNativeSeparators(userCopy)),
        qPrintable(message));
    QCOMPARE(configureHeight(window.get(), 1234), 935);
    window.reset();

    QCOMPARE(TestUtils::entryKind(config), configBefore);
    QCOMPARE(TestUtils::entryKind(thing), thingBefore);
    if (huge)
        QCOMPARE(QFileInfo(config).size(), maxStateFileBytes + 1);
    if (placed.pipe)
        QVERIFY2(!placed.pipe->wasRead(), "the pipe was opened");
    if (thingBefore == QLatin1String("folder"))
        QVERIFY(QDir(thing).isEmpty());
    // The change is in the user's copy, and the next start reads it.
    QCOMPARE(loadSettings(userCopy).displayHeight, 1234);
    window = std::make_unique<MainWindow>(config);
    QCOMPARE(configureHeight(window.get()), 1234);
    window.reset();
    QFile::remove(userCopy);
}

void TestHostileWindow::unwritableSettingsFileGivesWayToUserCopy_data()
{
    QTest::addColumn<bool>("folderReadOnly"); // else the file itself is

    QTest::newRow("read-only file") << false;
    QTest::newRow("read-only folder") << true;
}

// The file beside the application is read, and changes go to the user's copy, which the next
// start then reads: nothing the user changes is lost without a word.
void TestHostileWindow::unwritableSettingsFileGivesWayToUserCopy()
{
    QFETCH(bool, folderReadOnly);

    if (permissionsAreIgnored())
        QSKIP("running with permission checks off (root): chmod cannot stop writing (the choice "
              "of file is tested in tst_settings, the user's copy in settingsFileThatIsNoFile)");
    window.reset();
    const QString userCopy = userConfigFilePath();
    QFile::remove(userCopy);
    QTemporaryDir appDir;
    const QByteArray contents("[General]\nDisplayHeight=1111\n");
    const QString config
        = TestUtils::writeFile(appDir.path(), QStringLiteral("config.ini"), contents);
    const QString locked = folderReadOnly ? appDir.path() : config;
    const QFileDevice::Permissions before = QFileInfo(locked).permissions();
    QVERIFY(QFile::setPermissions(locked,
        before
            & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup
                | QFileDevice::WriteOther)));

    window = std::make_unique<MainWindow>(config);
    QString message = window->findChild<QStatusBar *>()->currentMessage();
    QVERIFY2(message.contains(
                 QStringLiteral("\"%1\" cannot be written").arg(QDir::toNativeSeparators(config)))
            && message.contains(QDir::toNativeSeparators(userCopy)),
        qPrintable(message));
    QCOMPARE(configureHeight(window.get(), 1234), 1111);
    window.reset();

    QCOMPARE(fileBytes(config), contents);
    QCOMPARE(loadSettings(userCopy).displayHeight, 1234);
    window = std::make_unique<MainWindow>(config);
    message = window->findChild<QStatusBar *>()->currentMessage();
    QVERIFY2(message.contains(QDir::toNativeSeparators(userCopy)), qPrintable(message));
    QCOMPARE(configureHeight(window.get()), 1234);
    window.reset();
    QFile::setPermissions(locked, before);
    QFile::remove(userCopy);
}

void TestHostileWindow::settingsThatCannotBeKeptAnywhere_data()
{
    QTest::addColumn<bool>("installed"); // its settings are the user's copy; else portable

    QTest::newRow("installed copy") << true;
    QTest::newRow("portable copy in a folder that cannot be written") << false;
}

// Neither the application's folder nor the user's configuration folder can take config.ini:
// the status bar says at start that changes will not be kept, rather than losing them without a
// word. A file standing where a folder should be stops writing even for root.
void TestHostileWindow::settingsThatCannotBeKeptAnywhere()
{
    QFETCH(bool, installed);

    window.reset();
    const QString userCopy = userConfigFilePath();
    const QString userFolder = QFileInfo(userCopy).absolutePath();
    QFile::remove(userCopy);
    QDir().rmdir(userFolder);
    QVERIFY(QDir().mkpath(QFileInfo(userFolder).absolutePath()));
    TestUtils::writeFile(QFileInfo(userFolder).absolutePath(), QFileInfo(userFolder).fileName(),
        "a file where the folder should be");
    const auto unblock = qScopeGuard([&userFolder] { QFile::remove(userFolder); });
    QTemporaryDir appDir;
    TestUtils::writeFile(appDir.path(), QStringLiteral("bin"), "a file where the folder should be");
    const QString config = installed ? userCopy : appDir.filePath(QStringLiteral("bin/config.ini"));

    window = std::make_unique<MainWindow>(config);
    const QString message = window->findChild<QStatusBar *>()->currentMessage();
    QVERIFY2(message.contains(
                 QStringLiteral("\"%1\" cannot be written").arg(QDir::toNativeSeparators(userCopy)))
            && message.contains(QStringLiteral("Changed settings will not be kept.")),
        qPrintable(message));
    configureHeight(window.get(), 1234);
    window.reset();
    QCOMPARE(TestUtils::entryKind(userFolder), QStringLiteral("file"));
    QCOMPARE(TestUtils::entryKind(appDir.filePath(QStringLiteral("bin"))), QStringLiteral("file"));
}

PAGINOR_TEST_MAIN(TestHostileWindow)
#include "tst_hostile_window.moc"
