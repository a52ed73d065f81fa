// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include "items/sortableitem.h"
#include "mainwindow/mainwindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <poppler-qt6.h>

// A PDF run and a folder search as the user lives through them: where the keyboard focus is
// afterwards, what the status bar says, the save dialog's name, and closing the window midway.
class TestWindowRun : public QObject
{
    Q_OBJECT

public slots:
    // Stands in for the desktop's PDF viewer.
    void openFile(const QUrl &url)
    {
        opened << url;
    }

private slots:
    void init();
    void cleanup();

    void keysGoToTheListAfterStart_data();
    void keysGoToTheListAfterStart();
    void statusAfterRun_data();
    void statusAfterRun();
    void unreadablePicturesCounted_data();
    void unreadablePicturesCounted();
    void openButtonOpensThePdf();
    void saveDialogSuggestsAName_data();
    void saveDialogSuggestsAName();
    void typedNameWithoutExtension_data();
    void typedNameWithoutExtension();
    void closingDuringRun_data();
    void closingDuringRun();
    void closingDuringSearch_data();
    void closingDuringSearch();

private:
    QString picture(const QString &relativePath) const;
    void addRow(const QString &path);
    void showWindow();
    // Answers the save dialog with `target` (typed as a user would), then every message box with
    // its default (Yes to a question), noting the texts in `messages`. Give the number of boxes
    // expected: a handler left waiting would answer a later test's box.

    std::unique_ptr<QTemporaryDir> sandbox;
    std::unique_ptr<MainWindow> window;
    QTreeWidget *tree = nullptr;
    QLineEdit *searchField = nullptr;
    QStatusBar *statusBar = nullptr;
    QString configPath;
    QString startFolder;
    QList<QUrl> opened;
};

void TestWindowRun::init()
{
    sandbox = std::make_unique<QTemporaryDir>();
    QVERIFY(sandbox->isValid());
    configPath = sandbox->filePath(QStringLiteral("config.ini"));
    startFolder = sandbox->filePath(QStringLiteral("start"));
    QVERIFY(QDir().mkpath(startFolder));
    {
        // A small display, so that runs are quick.
        QSettings ini(configPath, QSettings::IniFormat);
        ini.setValue(QStringLiteral("DisplayDpi"), 72);
        ini.setValue(QStringLiteral("DisplayWidth"), 200);
        ini.setValue(QStringLiteral("DisplayHeight"), 300);
        ini.setValue(QStringLiteral("LastDirectory"), startFolder);
    }
    window = std::make_unique<MainWindow>(configPath);
    tree = window->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    searchField = window->findChild<QLineEdit *>();
    statusBar = window->findChild<QStatusBar *>(QStringLiteral("statusBar"));
    QVERIFY(tree && searchField && statusBar);
    opened.clear();
}

void TestWindowRun::cleanup()
{
    window.reset();
    sandbox.reset();
}

QString TestWindowRun::picture(const QString &relativePath) const
{
    const QFileInfo file(sandbox->filePath(relativePath));
    QDir().mkpath(file.path());
    return TestUtils::writeImage(file.path(), file.fileName(), QSize(20, 30));
}

void TestWindowRun::addRow(const QString &path)
{
    auto *row = new SortableItem(tree);
    row->setText(ColFilename, QFileInfo(path).fileName());
    row->setText(ColPath, path);
}

void TestWindowRun::showWindow()
{
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void TestWindowRun::keysGoToTheListAfterStart_data()
{
    QTest::addColumn<QString>("outcome");

    QTest::newRow("written") << "written";
    QTest::newRow("save dialog cancelled") << "no file chosen";
    QTest::newRow("run cancelled") << "cancelled";
    QTest::newRow("target cannot be written") << "failed";
    QTest::newRow("pictures that cannot be read") << "unreadable";
}

void TestWindowRun::keysGoToTheListAfterStart()
{
    QFETCH(QString, outcome);

    TestUtils::HeldPicture held(sandbox->filePath(QStringLiteral("held.png")));
    // Only a cancelled run is held.
    if (outcome != QLatin1String("cancelled"))
        held.release();
    addRow(picture(QStringLiteral("a.png")));
    if (outcome == QLatin1String("cancelled"))
        addRow(held.path());
    if (outcome == QLatin1String("unreadable"))
        addRow(sandbox->filePath(QStringLiteral("gone.png")));
    addRow(picture(QStringLiteral("b.png")));
    showWindow();
    tree->setFocus();

    QString target = QDir(startFolder).filePath(QStringLiteral("book.pdf"));
    QStringList messages;
    if (outcome == QLatin1String("no file chosen")) {
        TestUtils::onNextModal([](QWidget *dialog) { static_cast<QDialog *>(dialog)->reject(); });
    } else if (outcome == QLatin1String("cancelled")) {
        TestUtils::onNextModal([&](QWidget *dialog) {
            TestUtils::onNextModal("QProgressDialog", [&](QWidget *progress) {
                progress->findChild<QPushButton *>()->click();
                held.release();
            });
            TestUtils::acceptSaveDialog(dialog, target);
        });
    } else {
        if (outcome == QLatin1String("failed"))
            target = sandbox->filePath(QStringLiteral("missing/book.pdf"));
        const bool reported = outcome != QLatin1String("written");
        TestUtils::answerStart(target, reported ? 1 : 0, &messages);
    }
    // S, Return as the user gives it, to the list that has the focus.
    QTest::keySequence(window->windowHandle(), QKeySequence(Qt::Key_S, Qt::Key_Return));
    QCOMPARE(messages.size(), outcome == QLatin1String("failed") || outcome == "unreadable");

    // The desktop gives the window back its activation; the next key goes to the list again.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTRY_COMPARE(QApplication::focusWidget(), tree);
    QTest::keyClick(window->windowHandle(), Qt::Key_N);
    QCOMPARE(tree->topLevelItemCount(), 0);
    QCOMPARE(searchField->text(), QString());
}

void TestWindowRun::statusAfterRun_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("status"); // a pattern; %size is the PDF's size, as shown

    QTest::newRow("one page") << 1 << "one.pdf"
                              << "Wrote 1 page to one.pdf (%size)";
    QTest::newRow("two pages") << 2 << "two.pdf"
                               << "Wrote 2 pages to two.pdf (%size)";
    QTest::newRow("empty list, one blank page") << 0 << "blank.pdf"
                                                << "Wrote 1 page to blank.pdf (%size)";
    QTest::newRow("target cannot be written") << 2 << "missing/book.pdf"
                                              << "Before the run";
}

void TestWindowRun::statusAfterRun()
{
    QFETCH(int, rows);
    QFETCH(QString, target);
    QFETCH(QString, status);

    for (int i = 0; i < rows; ++i)
        addRow(picture(QStringLiteral("p%1.png").arg(i)));
    statusBar->showMessage(QStringLiteral("Before the run"));
    const QString path = QDir(startFolder).filePath(target);
    const bool written = !target.contains(QLatin1Char('/'));
    QStringList messages;
    TestUtils::answerStart(path, written ? 0 : 1, &messages);
    window->generate();

    auto *open = statusBar->findChild<QPushButton *>(QStringLiteral("writtenPdfNotice"));
    QVERIFY(open);
    QCOMPARE(open->isVisibleTo(window.get()), written);
    if (!written) {
        QCOMPARE(statusBar->currentMessage(), status);
        return;
    }
    // The size as the user reads it, checked against the file itself.
    const QRegularExpression pattern(QRegularExpression::escape(status).replace(
        QStringLiteral("\\%size"), QStringLiteral("([0-9.]+) (bytes|kB|MB)")));
    const QRegularExpressionMatch match = pattern.match(statusBar->currentMessage());
    QVERIFY2(match.hasMatch(), qPrintable(statusBar->currentMessage()));
    const double unit = match.captured(2) == QLatin1String("MB") ? 1e6
        : match.captured(2) == QLatin1String("kB")               ? 1e3
                                                                 : 1;
    const double shownSize = match.captured(1).toDouble() * unit;
    const double size = QFileInfo(path).size();
    QVERIFY2(qAbs(shownSize - size) <= 0.05 * size, qPrintable(statusBar->currentMessage()));
    QCOMPARE(TestUtils::openPdf(path)->numPages(), std::max(rows, 1));
}

void TestWindowRun::unreadablePicturesCounted_data()
{
    QTest::addColumn<int>("unreadable");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("lastLine");

    QTest::newRow("one") << 1 << "1 picture could not be read; its page is blank:"
                         << "gone0.png: not found";
    QTest::newRow("two") << 2 << "2 pictures could not be read; their pages are blank:"
                         << "gone1.png: not found";
    QTest::newRow("eleven") << 11 << "11 pictures could not be read; their pages are blank:"
                            << "and 1 more";
    QTest::newRow("twelve") << 12 << "12 pictures could not be read; their pages are blank:"
                            << "and 2 more";
}

void TestWindowRun::unreadablePicturesCounted()
{
    QFETCH(int, unreadable);
    QFETCH(QString, firstLine);
    QFETCH(QString, lastLine);

    addRow(picture(QStringLiteral("fine.png")));
    for (int i = 0; i < unreadable; ++i)
        addRow(sandbox->filePath(QStringLiteral("gone%1.png").arg(i)));
    QStringList messages;
    TestUtils::answerStart(QDir(startFolder).filePath(QStringLiteral("book.pdf")), 1, &messages);
    window->generate();

    QCOMPARE(messages.size(), 1);
    const QStringList lines = messages.first().split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), firstLine);
    QVERIFY2(lines.last().endsWith(lastLine), qPrintable(messages.first()));
    QVERIFY2(statusBar->currentMessage().startsWith(
                 QStringLiteral("Wrote %1 pages to book.pdf (").arg(unreadable + 1)),
        qPrintable(statusBar->currentMessage()));
}

void TestWindowRun::openButtonOpensThePdf()
{
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openFile");
    addRow(picture(QStringLiteral("a.png")));
    showWindow();
    const QString target = QDir(startFolder).filePath(QStringLiteral("book.pdf"));
    QStringList messages;
    TestUtils::answerStart(target, 0, &messages);
    window->generate();

    auto *open = statusBar->findChild<QPushButton *>(QStringLiteral("writtenPdfNotice"));
    QTRY_VERIFY(open->isVisible());
    QCOMPARE(open->toolTip(), QStringLiteral("Open book.pdf in the desktop's PDF viewer"));
    QTest::mouseClick(open, Qt::LeftButton);
    // And from the keyboard: Alt+O.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window->windowHandle(), Qt::Key_O, Qt::AltModifier);
    QTRY_COMPARE(opened, QList<QUrl>(2, QUrl::fromLocalFile(target)));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    // The next message (more pictures added) takes the button away with the old one.
    window->insertImages({ picture(QStringLiteral("c.png")) });
    QVERIFY(!open->isVisible());
}

void TestWindowRun::saveDialogSuggestsAName_data()
{
    QTest::addColumn<QString>("firstRow"); // empty: no rows
    QTest::addColumn<QString>("suggested");

    QTest::newRow("folder of the first row") << "chapter01/p1.png"
                                             << "chapter01.pdf";
    QTest::newRow("archive of the first row") << "vol2.cbz/p1.png"
                                              << "vol2.pdf";
    QTest::newRow("member of an archive read in place") << "vol3.cbz"
                                                        << "vol3.pdf";
    QTest::newRow("empty list") << ""
                                << "book.pdf";
}

void TestWindowRun::saveDialogSuggestsAName()
{
    QFETCH(QString, firstRow);
    QFETCH(QString, suggested);

    if (firstRow.startsWith(QLatin1String("vol2.cbz"))) {
        // An archive is a file that holds the pages.
        TestUtils::writeFile(sandbox->path(), QStringLiteral("vol2.cbz"), "PK");
        addRow(sandbox->filePath(firstRow));
    } else if (firstRow == QLatin1String("vol3.cbz")) {
        addRow(memberReference(
            TestUtils::writeFile(sandbox->path(), firstRow, "PK"), QByteArrayLiteral("p1.png")));
    } else if (!firstRow.isEmpty()) {
        addRow(picture(firstRow));
        addRow(picture(QStringLiteral("other/p2.png")));
    }
    QString typedName, folder;
    TestUtils::onNextModal([&](QWidget *dialog) {
        typedName = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        folder = static_cast<QFileDialog *>(dialog)->directory().absolutePath();
        static_cast<QDialog *>(dialog)->reject();
    });
    window->generate();
    QCOMPARE(typedName, suggested);
    QCOMPARE(folder, startFolder);
}

void TestWindowRun::typedNameWithoutExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("existing"); // a file there before the run
    QTest::addColumn<QString>("answer"); // to "already exists", empty: not asked
    QTest::addColumn<QString>("written"); // empty: nothing written

    QTest::newRow("new name") << "scans"
                              << ""
                              << ""
                              << "scans.pdf";
    QTest::newRow("with an extension of its own") << "scans.v2"
                                                  << ""
                                                  << ""
                                                  << "scans.v2";
    QTest::newRow("its PDF exists, replace") << "scans"
                                             << "scans.pdf"
                                             << "Yes"
                                             << "scans.pdf";
    QTest::newRow("its PDF exists, keep") << "scans"
                                          << "scans.pdf"
                                          << "No"
                                          << "";
}

void TestWindowRun::typedNameWithoutExtension()
{
    QFETCH(QString, typed);
    QFETCH(QString, existing);
    QFETCH(QString, answer);
    QFETCH(QString, written);

    const QByteArray old("an older document");
    if (!existing.isEmpty())
        TestUtils::writeFile(startFolder, existing, old);
    addRow(picture(QStringLiteral("a.png")));
    QString question;
    bool askedAgain = false;
    TestUtils::onNextModal("QFileDialog", [&](QWidget *dialog) {
        if (!answer.isEmpty()) {
            TestUtils::onNextModal("QMessageBox", [&](QWidget *modal) {
                auto *box = static_cast<QMessageBox *>(modal);
                question = box->text();
                if (answer == QLatin1String("No"))
                    // Back in the dialog, the user gives up.
                    TestUtils::onNextModal("QFileDialog", [&](QWidget *again) {
                        askedAgain = true;
                        static_cast<QDialog *>(again)->reject();
                    });
                box->button(answer == QLatin1String("Yes") ? QMessageBox::Yes : QMessageBox::No)
                    ->click();
            });
        }
        TestUtils::acceptSaveDialog(dialog, QDir(startFolder).filePath(typed));
    });
    window->generate();

    if (!answer.isEmpty())
        QCOMPARE(question,
            QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(existing));
    QCOMPARE(askedAgain, answer == QLatin1String("No"));
    QStringList expected = { existing, written };
    expected.removeAll(QString());
    expected.removeDuplicates();
    expected.sort();
    QCOMPARE(QDir(startFolder).entryList(QDir::Files), expected);
    if (!written.isEmpty())
        QVERIFY(TestUtils::openPdf(QDir(startFolder).filePath(written)));
    else
        QCOMPARE(QFileInfo(QDir(startFolder).filePath(existing)).size(), old.size());
}

void TestWindowRun::closingDuringRun_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("stop and quit") << "Stop and Quit";
    QTest::newRow("keep working") << "Cancel";
}

void TestWindowRun::closingDuringRun()
{
    QFETCH(QString, answer);

    TestUtils::HeldPicture held(sandbox->filePath(QStringLiteral("held.png")));
    QVERIFY(held.isValid());
    const QByteArray old("an older document");
    const QString target = TestUtils::writeFile(startFolder, QStringLiteral("book.pdf"), old);
    addRow(picture(QStringLiteral("a.png")));
    addRow(held.path());
    addRow(picture(QStringLiteral("b.png")));
    showWindow();

    bool windowBlocked = true;
    bool unreadableReported = false;
    QString question;
    TestUtils::onNextModal([&](QWidget *dialog) {
        TestUtils::onNextModal("QMessageBox", [&](QWidget *replace) {
            static_cast<QMessageBox *>(replace)->button(QMessageBox::Yes)->click();
            TestUtils::onNextModal("QProgressDialog", [&](QWidget *) {
                // Nothing modal stands between the user and the window's close button.
                windowBlocked = QGuiApplication::modalWindow() != nullptr;
                TestUtils::onNextModal("QMessageBox", [&](QWidget *modal) {
                    auto *box = static_cast<QMessageBox *>(modal);
                    question = box->text();
                    if (answer == QLatin1String("Cancel"))
                        // The run goes on, and the held picture (read as empty) is reported.
                        TestUtils::onNextModal("QMessageBox", [&](QWidget *warning) {
                            unreadableReported = true;
                            static_cast<QMessageBox *>(warning)->accept();
                        });
                    const QList<QAbstractButton *> buttons = box->buttons();
                    for (QAbstractButton *button : buttons) {
                        if (button->text() == answer)
                            button->click();
                    }
                    // Once the answer has been acted on, when the question is gone.
                    QTimer::singleShot(0, [&held] { held.release(); });
                });
                window->close();
            });
        });
        TestUtils::acceptSaveDialog(dialog, target);
    });
    window->generate();

    QVERIFY(!windowBlocked);
    QVERIFY2(
        question.startsWith(QLatin1String("A PDF is being written. Stop writing it and quit?")),
        qPrintable(question));
    if (answer == QLatin1String("Stop and Quit")) {
        QVERIFY(!unreadableReported);
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(QFileInfo(target).size(), old.size());
    } else {
        QVERIFY(unreadableReported);
        QCoreApplication::processEvents(); // a close, if wrongly queued, would come now
        QVERIFY(window->isVisible());
        auto pdf = TestUtils::openPdf(target);
        QVERIFY(pdf);
        QCOMPARE(pdf->numPages(), 3);
    }
}

void TestWindowRun::closingDuringSearch_data()
{
    QTest::addColumn<QString>("picked"); // a file picked with Open Images; empty: Open Folder

    QTest::newRow("folder search") << QString();
    QTest::newRow("archive picked") << "book.cbz";
}

void TestWindowRun::closingDuringSearch()
{
    QFETCH(QString, picked);

    addRow(picture(QStringLiteral("kept.png")));
    showWindow();
    // A search, or the reading of what was picked, that lasts until it is told to stop.
    window->folderWalk
        = [](const QString &, const QStringList &, const std::function<bool()> &keepGoing) {
              while (keepGoing())
                  QThread::msleep(5);
              return QStringList();
          };
    window->pictureMeasuring = [](const QStringList &, const std::function<bool()> &keepGoing) {
        while (keepGoing())
            QThread::msleep(5);
        return FoundPictures();
    };
    if (!picked.isEmpty())
        TestUtils::writeFile(sandbox->path(), picked, "PK");
    bool progressShown = false;
    TestUtils::onNextModal("QFileDialog", [&](QWidget *dialog) {
        TestUtils::onNextModal("QProgressDialog", [&](QWidget *) {
            progressShown = true;
            window->close();
        });
        static_cast<QFileDialog *>(dialog)->setDirectory(sandbox->path());
        if (!picked.isEmpty())
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(picked);
        static_cast<QDialog *>(dialog)->accept(); // protected in QFileDialog
    });
    if (picked.isEmpty())
        window->addFolder();
    else
        window->addImages();

    QVERIFY(progressShown);
    QTRY_VERIFY(!window->isVisible());
    // Stopped, not finished: nothing was added.
    QCOMPARE(tree->topLevelItemCount(), 1);
}

PAGINOR_TEST_MAIN(TestWindowRun)
#include "tst_windowrun.moc"
