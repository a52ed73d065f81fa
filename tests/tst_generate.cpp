// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include "items/sortableitem.h"
#include "mainwindow/mainwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <poppler-qt6.h>

class TestGenerate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void writesEveryRowInListOrder();
    void cancelledSaveDialogChangesNothing();
    void unreadablePicturesAreNamed();
    void unwritableTargetIsReported_data();
    void unwritableTargetIsReported();
    void cancelDuringRunKeepsOldFile();
    void impossibleSettingsRefusedBeforeDialog_data();
    void impossibleSettingsRefusedBeforeDialog();
    void pagesAreStoredInTheChosenEncoding();

private:
    void writeConfig(double dpi, int width, int height);
    QString lastDirectoryAfterClose(std::unique_ptr<MainWindow> &window) const;
    QStringList entries(const QString &dir) const;

    std::unique_ptr<QTemporaryDir> sandbox;
    QString configPath;
    QString startFolder;
};

namespace {

const char *const controlNames[] = { "actionMove_Down", "actionMove_Up", "actionNew",
    "actionOpen_Folder", "actionOpen_Images", "actionRemove", "actionStart" };

// The seven actions and the list, "1" for enabled, in the order above, then Configure.
QString controlStates(const MainWindow &window)
{
    QString states;
    for (const char *name : controlNames)
        states += window.findChild<QAction *>(name)->isEnabled() ? '1' : '0';
    states += window.findChild<QTreeWidget *>("treeWidget")->isEnabled() ? '1' : '0';
    states += window.findChild<QAction *>("actionConfigure")->isEnabled() ? '1' : '0';
    return states;
}

void addRow(MainWindow &window, const QString &path, const QString &rotateLeft = QString(),
    const QString &rotateRight = QString())
{
    auto *row = new SortableItem(window.findChild<QTreeWidget *>("treeWidget"));
    row->setText(ColFilename, QFileInfo(path).fileName());
    row->setText(ColRotateLeft, rotateLeft);
    row->setText(ColRotateRight, rotateRight);
    row->setText(ColPath, path);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestGenerate::init()
{
    sandbox = std::make_unique<QTemporaryDir>();
    QVERIFY(sandbox->isValid());
    configPath = sandbox->filePath(QStringLiteral("config/config.ini"));
    startFolder = sandbox->filePath(QStringLiteral("start"));
    QVERIFY(QDir().mkpath(startFolder));
    QVERIFY(QDir().mkpath(sandbox->filePath(QStringLiteral("config"))));
    writeConfig(72, 768, 935);
}

void TestGenerate::writeConfig(double dpi, int width, int height)
{
    QSettings ini(configPath, QSettings::IniFormat);
    ini.setValue(QStringLiteral("DisplayDpi"), dpi);
    ini.setValue(QStringLiteral("DisplayWidth"), width);
    ini.setValue(QStringLiteral("DisplayHeight"), height);
    ini.setValue(QStringLiteral("LastDirectory"), startFolder);
}

QString TestGenerate::lastDirectoryAfterClose(std::unique_ptr<MainWindow> &window) const
{
    window.reset();
    return QSettings(configPath, QSettings::IniFormat)
        .value(QStringLiteral("LastDirectory"))
        .toString();
}

QStringList TestGenerate::entries(const QString &dir) const
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

void TestGenerate::writesEveryRowInListOrder()
{
    const QString marked = TestUtils::writeMarkedPicture(sandbox->path());
    auto window = std::make_unique<MainWindow>(configPath);
    addRow(*window, marked, "true", "true");
    addRow(*window, marked, "false", "true");
    addRow(*window, marked);
    window->findChild<QTreeWidget *>("treeWidget")->topLevelItem(1)->setSelected(true);

    const QString outFolder = sandbox->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(outFolder));
    const QString target = QDir(outFolder).filePath(QStringLiteral("book.pdf"));
    QString caption, startedIn;
    TestUtils::onNextModal([&](QWidget *dialog) {
        caption = dialog->windowTitle();
        startedIn = static_cast<QFileDialog *>(dialog)->directory().absolutePath();
        TestUtils::acceptSaveDialog(dialog, target);
    });
    window->findChild<QAction *>("actionStart")->trigger();

    QCOMPARE(caption, QStringLiteral("Save PDF"));
    QCOMPARE(startedIn, startFolder);
    QCOMPARE(controlStates(*window), QStringLiteral("111111111"));
    auto pdf = TestUtils::openPdf(target);
    QVERIFY(pdf);
    QCOMPARE(pdf->numPages(), 3);
    // Left turn: the white quarter at the bottom left; right turn: top right; none: top left.
    const QList<QPoint> whiteAt = { QPoint(150, 700), QPoint(550, 200), QPoint(150, 300) };
    for (int i = 0; i < 3; ++i) {
        const QImage page = TestUtils::renderPage(*pdf, i, 72);
        QVERIFY2(TestUtils::meanGray(page, QRect(whiteAt.at(i), QSize(40, 40))) > 240,
            qPrintable(QStringLiteral("page %1").arg(i + 1)));
        QVERIFY(TestUtils::meanGray(page, QRect(384, 467, 20, 20)) < 15);
    }
    QCOMPARE(lastDirectoryAfterClose(window), outFolder);
}

void TestGenerate::cancelledSaveDialogChangesNothing()
{
    auto window = std::make_unique<MainWindow>(configPath);
    addRow(*window, TestUtils::writeImage(sandbox->path(), "a.png", QSize(20, 20)));
    TestUtils::onNextModal([](QWidget *dialog) { static_cast<QDialog *>(dialog)->reject(); });
    window->generate();

    QCOMPARE(controlStates(*window), QStringLiteral("111111111"));
    QVERIFY(entries(startFolder).isEmpty());
    QCOMPARE(lastDirectoryAfterClose(window), startFolder);
}

void TestGenerate::unreadablePicturesAreNamed()
{
    auto window = std::make_unique<MainWindow>(configPath);
    const QString missing = sandbox->filePath(QStringLiteral("gone.png"));
    addRow(*window, TestUtils::writeImage(sandbox->path(), "a.png", QSize(20, 20)));
    addRow(*window, missing);
    const QString target = sandbox->filePath(QStringLiteral("book.pdf"));
    QString message;
    TestUtils::onNextModal([&](QWidget *dialog) {
        TestUtils::acceptSaveDialog(dialog, target);
        TestUtils::onNextModal("QMessageBox", [&](QWidget *box) {
            message = static_cast<QMessageBox *>(box)->text();
            static_cast<QMessageBox *>(box)->accept();
        });
    });
    window->generate();

    QVERIFY2(message.contains(QDir::toNativeSeparators(missing)), qPrintable(message));
    auto pdf = TestUtils::openPdf(target);
    QVERIFY(pdf);
    QCOMPARE(pdf->numPages(), 2);
}

void TestGenerate::unwritableTargetIsReported_data()
{
    QTest::addColumn<QString>("target");

    // Targets that even root cannot write.
    QTest::newRow("folder missing") << "missing/book.pdf";
    QTest::newRow("parent is a file") << "file.txt/book.pdf";
}

void TestGenerate::unwritableTargetIsReported()
{
    QFETCH(QString, target);

    TestUtils::writeFile(sandbox->path(), QStringLiteral("file.txt"), "text");
    const QStringList before = entries(sandbox->path());
    auto window = std::make_unique<MainWindow>(configPath);
    addRow(*window, TestUtils::writeImage(startFolder, "a.png", QSize(20, 20)));
    const QString path = sandbox->filePath(target);
    QString message;
    TestUtils::onNextModal([&](QWidget *dialog) {
        TestUtils::acceptSaveDialog(dialog, path);
        TestUtils::onNextModal("QMessageBox", [&](QWidget *box) {
            message = static_cast<QMessageBox *>(box)->text();
            static_cast<QMessageBox *>(box)->accept();
        });
    });
    window->generate();

    QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
    QCOMPARE(controlStates(*window), QStringLiteral("111111111"));
    QCOMPARE(entries(sandbox->path()), before);
    // The folder of the chosen name is kept, as after a successful run.
    QCOMPARE(lastDirectoryAfterClose(window), QFileInfo(path).absolutePath());
}

void TestGenerate::cancelDuringRunKeepsOldFile()
{
    // No page is prepared until the test lets them through, so Cancel is certain to come while
    // the run is going.
    TestUtils::HeldPicture held(sandbox->filePath(QStringLiteral("held.png")));
    QVERIFY(held.isValid());
    const QByteArray old("an older document");
    const QString target = TestUtils::writeFile(startFolder, QStringLiteral("book.pdf"), old);
    const QStringList before = entries(startFolder);

    auto window = std::make_unique<MainWindow>(configPath);
    addRow(*window, TestUtils::writeImage(sandbox->path(), "a.png", QSize(20, 20)));
    addRow(*window, held.path());
    for (int i = 0; i < 4; ++i)
        addRow(*window, TestUtils::writeImage(sandbox->path(), "b.png", QSize(20, 20)));

    QString statesDuringRun;
    TestUtils::onNextModal([&](QWidget *dialog) {
        TestUtils::onNextModal("QMessageBox", [&](QWidget *box) {
            // The file dialog asks before replacing book.pdf.
            static_cast<QMessageBox *>(box)->button(QMessageBox::Yes)->click();
            TestUtils::onNextModal("QProgressDialog", [&](QWidget *progress) {
                statesDuringRun = controlStates(*window);
                // As the user does it: cancel() alone would not emit canceled().
                progress->findChild<QPushButton *>()->click();
                held.release();
            });
        });
        TestUtils::acceptSaveDialog(dialog, target);
    });
    window->generate();

    QCOMPARE(statesDuringRun, QStringLiteral("000000001"));
    QCOMPARE(controlStates(*window), QStringLiteral("111111111"));
    QCOMPARE(contents(target), old);
    QCOMPARE(entries(startFolder), before);
}

void TestGenerate::impossibleSettingsRefusedBeforeDialog_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("setting");

    QTest::newRow("zero dpi") << 0.0 << 768 << 935 << "DPI";
    QTest::newRow("zero width") << 157.52 << 0 << 935 << "width";
    QTest::newRow("negative height") << 157.52 << 768 << -935 << "height";
}

void TestGenerate::impossibleSettingsRefusedBeforeDialog()
{
    QFETCH(double, dpi);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, setting);

    writeConfig(dpi, width, height);
    auto window = std::make_unique<MainWindow>(configPath);
    addRow(*window, TestUtils::writeImage(sandbox->path(), "a.png", QSize(20, 20)));
    QString firstModal, message;
    TestUtils::closeNextModal(&firstModal, &message);
    window->generate();

    QCOMPARE(firstModal, QStringLiteral("QMessageBox"));
    QVERIFY2(message.contains(setting) && message.contains("Configure"), qPrintable(message));
    QCOMPARE(controlStates(*window), QStringLiteral("111111111"));
    QVERIFY(entries(startFolder).isEmpty());
    QCOMPARE(lastDirectoryAfterClose(window), startFolder);
}

void TestGenerate::pagesAreStoredInTheChosenEncoding()
{
    if (!TestUtils::hasPdfImages())
        QSKIP("pdfimages (poppler-utils) is not installed");
    QSettings(configPath, QSettings::IniFormat)
        .setValue(QStringLiteral("PageEncoding"), QStringLiteral("gray16"));
    auto window = std::make_unique<MainWindow>(configPath);
    addRow(*window, TestUtils::writeMarkedPicture(sandbox->path()));
    const QString target = sandbox->filePath(QStringLiteral("book.pdf"));
    TestUtils::onNextModal([&](QWidget *dialog) { TestUtils::acceptSaveDialog(dialog, target); });
    window->generate();

    // 16 grays are 4 bits a pixel.
    QCOMPARE(TestUtils::firstImageStorage(target), QStringLiteral("image 4"));
}

PAGINOR_TEST_MAIN(TestGenerate)
#include "tst_generate.moc"
