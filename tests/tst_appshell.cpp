// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include "app/appshell.h"
#include "app/windowplacement.h"
#include "settings/settingsfile.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

class TestAppShell : public QObject
{
    Q_OBJECT

private slots:
    void centeredPosition_data();
    void centeredPosition();
    void centerOnDesktopMovesTheWidget();
    void centerOnDesktopIgnoresNull();
    void keptWithin_data();
    void keptWithin();
    void appDirPathEndsWithSeparator();
    void configFileBesideAWritableApplication();
    void configFileBesideAReadOnlyApplicationWhenItExists();
    void configFileInUserFolderForAReadOnlyApplication();
};

void TestAppShell::centeredPosition_data()
{
    QTest::addColumn<QSize>("desktop");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("expected");

    QTest::newRow("laptop") << QSize(1366, 768) << QSize(800, 500) << QPoint(283, 134);
    QTest::newRow("exact fit") << QSize(800, 500) << QSize(800, 500) << QPoint(0, 0);
    QTest::newRow("larger than desktop")
        << QSize(800, 600) << QSize(1000, 700) << QPoint(-100, -50);
    QTest::newRow("odd negative truncates toward zero")
        << QSize(775, 475) << QSize(800, 500) << QPoint(-12, -12);
}

void TestAppShell::centeredPosition()
{
    QFETCH(QSize, desktop);
    QFETCH(QSize, window);
    QFETCH(QPoint, expected);
    QCOMPARE(::centeredPosition(desktop, window), expected);
}

void TestAppShell::centerOnDesktopMovesTheWidget()
{
    QWidget widget;
    widget.resize(200, 100);
    centerOnDesktop(&widget);
    const QSize desktop = QGuiApplication::primaryScreen()->virtualGeometry().size();
    QCOMPARE(widget.pos(), ::centeredPosition(desktop, QSize(200, 100)));
}

void TestAppShell::centerOnDesktopIgnoresNull()
{
    centerOnDesktop(nullptr); // must simply return
}

void TestAppShell::keptWithin_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");

    const QRect desktop(0, 0, 1920, 1200);
    QTest::newRow("fits, stays") << QRect(560, 350, 800, 500) << desktop
                                 << QRect(560, 350, 800, 500);
    QTest::newRow("exactly the screen") << desktop << desktop << desktop;
    QTest::newRow("off to the right and below")
        << QRect(1500, 900, 800, 500) << desktop << QRect(1120, 700, 800, 500);
    QTest::newRow("negative position")
        << QRect(-50, -20, 800, 500) << desktop << QRect(0, 0, 800, 500);
    // 800 x 500 at scale factor 2 on a 1366 x 768 screen, centred as the desktop's size says.
    QTest::newRow("larger than the screen")
        << QRect(-458, -308, 1600, 1000) << QRect(0, 0, 683, 384) << QRect(0, 0, 683, 384);
    QTest::newRow("wider only") << QRect(-100, 50, 1500, 300) << QRect(0, 0, 1366, 768)
                                << QRect(0, 50, 1366, 300);
    QTest::newRow("below a top panel")
        << QRect(100, 0, 800, 500) << QRect(0, 32, 1920, 1168) << QRect(100, 32, 800, 500);
    QTest::newRow("second screen to the right")
        << QRect(3000, 100, 800, 500) << QRect(1920, 0, 1280, 1024) << QRect(2400, 100, 800, 500);
}

void TestAppShell::keptWithin()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    QCOMPARE(::keptWithin(frame, available), expected);
}

void TestAppShell::appDirPathEndsWithSeparator()
{
    const QString dir = appDirPath();
    QVERIFY(dir.endsWith(QLatin1Char('/')));
    QVERIFY(!dir.endsWith(QStringLiteral("//")));
    QCOMPARE(dir, QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

void TestAppShell::configFileBesideAWritableApplication()
{
    QTemporaryDir appDir;
    QVERIFY(appDir.isValid());
    QCOMPARE(configFilePathFor(appDir.path(), true), appDir.path() + QStringLiteral("/config.ini"));
    QCOMPARE(configFilePathFor(appDir.path() + QLatin1Char('/'), true),
        appDir.path() + QStringLiteral("/config.ini"));
}

void TestAppShell::configFileBesideAReadOnlyApplicationWhenItExists()
{
    // A portable copy on read-only media keeps reading the file it ships with.
    QTemporaryDir appDir;
    TestUtils::writeFile(appDir.path(), QStringLiteral("config.ini"), "[General]\n");
    QCOMPARE(
        configFilePathFor(appDir.path(), false), appDir.path() + QStringLiteral("/config.ini"));
}

void TestAppShell::configFileInUserFolderForAReadOnlyApplication()
{
    // An installed copy in /usr/bin: the file goes to the user's configuration folder.
    QTemporaryDir appDir;
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/config.ini");
    QCOMPARE(configFilePathFor(appDir.path(), false), expected);
    QVERIFY(expected.contains(QStringLiteral("Paginor")));
}

PAGINOR_TEST_MAIN(TestAppShell)
#include "tst_appshell.moc"
