// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include "mainwindow/mainwindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>

// Runs at scale factor 2 on a 1366 x 768 screen (see CMakeLists.txt): 683 x 384 in the window's
// own pixels, less than the 800 x 500 the window starts at.
class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void screenIsSmallAtScaleTwo();
    void wholeWindowOnScreen_data();
    void wholeWindowOnScreen();
    void configureFitsTheScreen();

private:
    QTemporaryDir sandbox;
};

void TestWindowPlacement::screenIsSmallAtScaleTwo()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    QCOMPARE(screen->devicePixelRatio(), 2.0);
    QCOMPARE(screen->geometry(), QRect(0, 0, 683, 384));
}

void TestWindowPlacement::wholeWindowOnScreen_data()
{
    QTest::addColumn<QRect>("savedPlace"); // empty: the first start

    QTest::newRow("first start") << QRect();
    QTest::newRow("remembered from a larger screen") << QRect(1500, 900, 1200, 800);
    QTest::newRow("remembered left of the screen") << QRect(-900, 40, 600, 300);
}

void TestWindowPlacement::wholeWindowOnScreen()
{
    QFETCH(QRect, savedPlace);

    const QString config = sandbox.filePath(QStringLiteral("config.ini"));
    QFile::remove(config);
    if (!savedPlace.isNull()) {
        QWidget elsewhere;
        elsewhere.move(savedPlace.topLeft());
        elsewhere.resize(savedPlace.size());
        QSettings(config, QSettings::IniFormat)
            .setValue(QStringLiteral("WindowGeometry"), elsewhere.saveGeometry());
    }

    MainWindow window(config);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect available = window.screen()->availableGeometry();
    QVERIFY2(available.contains(window.frameGeometry()),
        qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                       .arg(window.frameGeometry().x())
                       .arg(window.frameGeometry().y())
                       .arg(window.frameGeometry().width())
                       .arg(window.frameGeometry().height())));
    // The tool bar, the only way to the commands, is where the user can reach it.
    const auto *toolBar = window.findChild<QToolBar *>(QStringLiteral("mainToolBar"));
    QVERIFY(available.contains(QRect(toolBar->mapToGlobal(QPoint(0, 0)), toolBar->size())));
}

// The dialog is taller than the screen at this scale: its settings scroll, and OK and Cancel
// stay within reach, as does every setting once scrolled to.
void TestWindowPlacement::configureFitsTheScreen()
{
    MainWindow window(sandbox.filePath(QStringLiteral("configure.ini")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect available = window.screen()->availableGeometry();

    QRect frame;
    QRect ok;
    QRect cancel;
    bool lastSettingReached = false;
    TestUtils::onNextModal([&](QWidget *dialog) {
        QTest::qWait(50); // placed once shown
        frame = dialog->frameGeometry();
        const auto *buttons = dialog->findChild<QDialogButtonBox *>();
        const QPushButton *okButton = buttons->button(QDialogButtonBox::Ok);
        const QPushButton *cancelButton = buttons->button(QDialogButtonBox::Cancel);
        ok = QRect(okButton->mapToGlobal(QPoint(0, 0)), okButton->size());
        cancel = QRect(cancelButton->mapToGlobal(QPoint(0, 0)), cancelButton->size());
        // The last setting of the Pages group, scrolled to.
        auto *enlarge = dialog->findChild<QCheckBox *>(QStringLiteral("checkBoxEnlarge"));
        auto *scrolled = dialog->findChild<QScrollArea *>();
        if (enlarge && scrolled) {
            scrolled->ensureWidgetVisible(enlarge);
            QWidget *view = scrolled->viewport();
            const QRect shown(enlarge->mapTo(view, QPoint(0, 0)), enlarge->size());
            lastSettingReached = view->rect().contains(shown);
        }
        dialog->close();
    });
    TestUtils::runFromEventLoop([&window] { window.configure(); });

    QVERIFY2(available.contains(frame),
        qPrintable(QStringLiteral("dialog %1,%2 %3x%4 on %5x%6")
                       .arg(frame.x())
                       .arg(frame.y())
                       .arg(frame.width())
                       .arg(frame.height())
                       .arg(available.width())
                       .arg(available.height())));
    QVERIFY(available.contains(ok));
    QVERIFY(available.contains(cancel));
    QVERIFY(lastSettingReached);
}

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" PAGINOR_LAPTOP_SCREEN);
    qputenv("QT_SCALE_FACTOR", "2");
    TestUtils::isolateUserFolders();
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    TestUtils::setUpTestApplication();
    TestWindowPlacement test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowplacement.moc"
