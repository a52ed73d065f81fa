#include "testutils.h"

#include "app/appshell.h"
#include "core/settingsfile.h"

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
