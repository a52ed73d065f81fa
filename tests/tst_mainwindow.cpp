// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include "app/appshell.h"
#include "mainwindow/mainwindow.h"

#include <QAction>
#include <QDataStream>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>

#include <limits>

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void identity();
    void toolBarOrder();
    void listColumns();
    void listAndPreviewShareTheWidthTwoToOne();
    void shortcuts_data();
    void shortcuts();
    void singleKeysOfTwoKeySequencesTriggerNothing();
    void lettersTypedInTheSearchFieldStayThere();
    void settingsLoadedAtStartAndSavedAtExit();
    void placeRememberedOnlyWhenChanged_data();
    void placeRememberedOnlyWhenChanged();
    void handEditedPlaceIsIgnored_data();
    void handEditedPlaceIsIgnored();

private:
    QTemporaryDir sandbox;
    QString configPath() const
    {
        return sandbox.filePath(QStringLiteral("config.ini"));
    }
};

namespace {

// A window's place as QWidget::saveGeometry() keeps it (format 3.0): the frame, the normal
// geometry, the screen, maximised and full screen, the screen's width, the geometry.
QByteArray savedPlace(const QRect &frame, const QRect &normal)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    stream << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << frame << normal << qint32(0)
           << quint8(0) << quint8(0) << qint32(1920) << normal;
    return bytes;
}

} // namespace

void TestMainWindow::init()
{
    QFile::remove(configPath());
}

void TestMainWindow::identity()
{
    MainWindow window(configPath());
    QCOMPARE(window.windowTitle(), QStringLiteral("Paginor"));
    QCOMPARE(window.objectName(), QStringLiteral("MainWindow"));
    QVERIFY(!window.windowIcon().isNull());
    QCOMPARE(window.size(), QSize(800, 500));
}

void TestMainWindow::toolBarOrder()
{
    MainWindow window(configPath());
    auto *toolBar = window.findChild<QToolBar *>(QStringLiteral("mainToolBar"));
    QVERIFY(toolBar);
    QStringList seen;
    const QList<QAction *> actions = toolBar->actions();
    for (QAction *action : actions) {
        if (action->isSeparator())
            seen << QStringLiteral("|");
        else if (auto *label = qobject_cast<QLabel *>(toolBar->widgetForAction(action)))
            seen << label->text();
        else if (qobject_cast<QLineEdit *>(toolBar->widgetForAction(action)))
            seen << QStringLiteral("[field]");
        else
            seen << action->text();
        if (!action->isSeparator() && !toolBar->widgetForAction(action)->inherits("QLineEdit")
            && !toolBar->widgetForAction(action)->inherits("QLabel"))
            QVERIFY2(!action->icon().isNull(), qPrintable(action->text()));
    }
    QCOMPARE(seen,
        QStringList({ "New", "Open Images", "Open Folder", "Remove", "Move Up", "Move Down",
            "Start", "|", "Configure", "|", "Undo", "Redo", "Restore the last list", "|",
            "   Search:  ", "[field]" }));
    auto *field = window.findChild<QLineEdit *>();
    QCOMPARE(field->toolTip(), QStringLiteral("Searchfield"));
    QCOMPARE(window.findChild<QAction *>("actionConfigure")->toolTip(),
        QStringLiteral("Configure — display, turning and preview settings (C)"));
}

void TestMainWindow::listColumns()
{
    MainWindow window(configPath());
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    QVERIFY(tree);
    QCOMPARE(tree->columnCount(), 6);
    const QStringList titles = { "Filename", "Dimension", "O", "RL", "RR", "Path" };
    const QList<int> widths = { 300, 100, 30, 30, 30 };
    for (int column = 0; column < 6; ++column)
        QCOMPARE(tree->headerItem()->text(column), titles.at(column));
    for (int column = 0; column < 5; ++column) {
        QVERIFY(!tree->header()->isSectionHidden(column));
        QCOMPARE(tree->header()->sectionSize(column), widths.at(column));
    }
    QVERIFY(tree->header()->isSectionHidden(5));
    QVERIFY(!tree->rootIsDecorated());
    QCOMPARE(tree->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(tree->selectionBehavior(), QAbstractItemView::SelectRows);
}

void TestMainWindow::listAndPreviewShareTheWidthTwoToOne()
{
    MainWindow window(configPath());
    window.resize(1200, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    auto *preview = window.findChild<QLabel *>(QStringLiteral("previewLabel"));
    QTRY_VERIFY(preview->width() > 0);
    QVERIFY2(qAbs(tree->width() - 2 * preview->width()) <= 3,
        qPrintable(QStringLiteral("%1 : %2").arg(tree->width()).arg(preview->width())));
    QCOMPARE(tree->parentWidget(), window.centralWidget());
}

void TestMainWindow::shortcuts_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<bool>("opensDialog");

    QTest::newRow("New") << "actionNew" << QKeySequence(Qt::Key_N) << false;
    QTest::newRow("Open Images") << "actionOpen_Images" << QKeySequence(Qt::Key_I) << true;
    QTest::newRow("Open Folder") << "actionOpen_Folder" << QKeySequence(Qt::Key_F) << true;
    QTest::newRow("Remove") << "actionRemove" << QKeySequence(Qt::Key_R, Qt::Key_Delete) << false;
    QTest::newRow("Move Up") << "actionMove_Up" << QKeySequence(Qt::Key_Up) << false;
    QTest::newRow("Move Down") << "actionMove_Down" << QKeySequence(Qt::Key_Down) << false;
    QTest::newRow("Start") << "actionStart" << QKeySequence(Qt::Key_S, Qt::Key_Return) << true;
    QTest::newRow("Configure") << "actionConfigure" << QKeySequence(Qt::Key_C) << true;
}

void TestMainWindow::shortcuts()
{
    QFETCH(QString, action);
    QFETCH(QKeySequence, keys);
    QFETCH(bool, opensDialog);

    MainWindow window(configPath());
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.findChild<QTreeWidget *>()->setFocus();

    QSignalSpy spy(window.findChild<QAction *>(action), &QAction::triggered);
    bool dialogSeen = false;
    if (opensDialog)
        TestUtils::onNextModal([&dialogSeen](QWidget *dialog) {
            dialogSeen = true;
            dialog->close();
        });
    QTest::keySequence(&window, keys);
    QCOMPARE(spy.count(), 1);
    if (opensDialog)
        QTRY_VERIFY(dialogSeen);
}

void TestMainWindow::singleKeysOfTwoKeySequencesTriggerNothing()
{
    MainWindow window(configPath());
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.findChild<QTreeWidget *>()->setFocus();

    QSignalSpy remove(window.findChild<QAction *>("actionRemove"), &QAction::triggered);
    QSignalSpy start(window.findChild<QAction *>("actionStart"), &QAction::triggered);
    QTest::keyClick(&window, Qt::Key_Delete);
    QTest::keyClick(&window, Qt::Key_Return);
    QCOMPARE(remove.count(), 0);
    QCOMPARE(start.count(), 0);
}

void TestMainWindow::lettersTypedInTheSearchFieldStayThere()
{
    MainWindow window(configPath());
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *field = window.findChild<QLineEdit *>();
    field->setFocus();

    QSignalSpy newSpy(window.findChild<QAction *>("actionNew"), &QAction::triggered);
    QSignalSpy configureSpy(window.findChild<QAction *>("actionConfigure"), &QAction::triggered);
    QSignalSpy changes(field, &QLineEdit::textChanged);
    QTest::keyClicks(field, QStringLiteral("nicf"));
    QCOMPARE(field->text(), QStringLiteral("nicf"));
    QCOMPARE(newSpy.count(), 0);
    QCOMPARE(configureSpy.count(), 0);
    QCOMPARE(changes.count(), 4);
}

void TestMainWindow::settingsLoadedAtStartAndSavedAtExit()
{
    TestUtils::writeFile(sandbox.path(), QStringLiteral("config.ini"),
        "[General]\nAutoSelect=RL\nDisplayWidth=1072\nStray=1\n");
    {
        MainWindow window(configPath());
    }
    QSettings ini(configPath(), QSettings::IniFormat);
    QCOMPARE(ini.allKeys().size(), 6);
    QCOMPARE(ini.value("AutoSelect").toString(), QStringLiteral("RL"));
    QCOMPARE(ini.value("DisplayWidth").toInt(), 1072);
    QCOMPARE(ini.value("DisplayHeight").toInt(), 935);
    QVERIFY(!ini.contains("Stray"));
}

void TestMainWindow::placeRememberedOnlyWhenChanged_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QPoint>("position"); // where the next start puts the window
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("maximised");

    const QSize desktop = QGuiApplication::primaryScreen()->virtualGeometry().size();
    const QPoint centred = centeredPosition(desktop, QSize(800, 500));
    QTest::newRow("untouched") << "" << centred << QSize(800, 500) << false;
    QTest::newRow("moved") << "move" << QPoint(100, 120) << QSize(800, 500) << false;
    QTest::newRow("resized") << "resize" << centred << QSize(1000, 650) << false;
    QTest::newRow("maximised") << "maximise" << centred << QSize(800, 500) << true;
}

void TestMainWindow::placeRememberedOnlyWhenChanged()
{
    QFETCH(QString, change);
    QFETCH(QPoint, position);
    QFETCH(QSize, size);
    QFETCH(bool, maximised);

    {
        MainWindow window(configPath());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (change == QLatin1String("move"))
            window.move(100, 120);
        else if (change == QLatin1String("resize"))
            window.resize(1000, 650);
        else if (change == QLatin1String("maximise"))
            window.showMaximized();
        QTRY_COMPARE(window.isMaximized(), maximised);
    }
    // A user who changes nothing keeps the six keys.
    QCOMPARE(QSettings(configPath(), QSettings::IniFormat).contains("WindowGeometry"),
        !change.isEmpty());

    MainWindow next(configPath());
    next.show();
    QVERIFY(QTest::qWaitForWindowExposed(&next));
    QTRY_COMPARE(next.isMaximized(), maximised);
    if (maximised)
        next.showNormal();
    QTRY_COMPARE(next.pos(), position);
    QCOMPARE(next.size(), size);
}

void TestMainWindow::handEditedPlaceIsIgnored_data()
{
    QTest::addColumn<QByteArray>("place"); // WindowGeometry as found in config.ini
    QTest::addColumn<QRect>("geometry"); // where the window opens; empty: as on a first start

    const int most = std::numeric_limits<int>::max();
    const int least = std::numeric_limits<int>::min();
    const QRect fits(100, 120, 900, 600);
    QTest::newRow("a place that fits") << savedPlace(fits.adjusted(0, -30, 0, 0), fits) << fits;
    // Width and height overflow when counted from the corners.
    QTest::newRow("overflowing size") << savedPlace(
        QRect(QPoint(0, 0), QPoint(most, most)), QRect(QPoint(0, 0), QPoint(most, most)))
                                      << QRect();
    QTest::newRow("overflowing position")
        << savedPlace(QRect(QPoint(least, least), QPoint(least + 899, least + 599)),
               QRect(QPoint(most - 10, most - 10), QPoint(most, most)))
        << QRect();
    QTest::newRow("negative size") << savedPlace(
        QRect(QPoint(500, 500), QPoint(10, 10)), QRect(QPoint(500, 500), QPoint(10, 10)))
                                   << QRect();
    QTest::newRow("cut short") << savedPlace(fits, fits).left(20) << QRect();
    QTest::newRow("not a place") << QByteArray("window at the top left") << QRect();
}

// A place edited by hand, or from another program, that no window can take is passed over: the
// window opens as on a first start, at a size it can show, and the place is not kept.
void TestMainWindow::handEditedPlaceIsIgnored()
{
    QFETCH(QByteArray, place);
    QFETCH(QRect, geometry);

    QRect firstStart;
    {
        MainWindow window(configPath());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        firstStart = window.geometry();
    }
    QSettings(configPath(), QSettings::IniFormat).setValue("WindowGeometry", place);
    {
        MainWindow window(configPath());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.geometry(), geometry.isEmpty() ? firstStart : geometry);
    }
    QCOMPARE(QSettings(configPath(), QSettings::IniFormat).contains("WindowGeometry"),
        !geometry.isEmpty());
}

PAGINOR_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
