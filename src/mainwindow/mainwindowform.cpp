// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/mainwindowform.h"

#include "mainwindow/devicelabel.h"
#include "mainwindow/previewpane.h"
#include "mainwindow/splithandle.h"
#include "mainwindow/writtenpdfnotice.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

QAction *createAction(QMainWindow *window, const char *objectName, const char *iconFile)
{
    auto *action = new QAction(window);
    action->setObjectName(QLatin1String(objectName));
    if (iconFile) {
        QIcon icon;
        icon.addFile(QLatin1String(iconFile), QSize(), QIcon::Normal, QIcon::Off);
        action->setIcon(icon);
    }
    return action;
}

QAction *createSeparator(QMainWindow *window)
{
    auto *separator = new QAction(window);
    separator->setSeparator(true);
    return separator;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

// "R, then Delete": the keys of a shortcut as words, a key pressed after another said so, and
// each key by its whole name.
QString keysInWords(const QKeySequence &keys)
{
    static const struct
    {
        const char *shortName;
        const char *wholeName;
    } wholeNames[] = { { "Del", QT_TRANSLATE_NOOP("MainWindow", "Delete") },
        { "Ins", QT_TRANSLATE_NOOP("MainWindow", "Insert") },
        { "Esc", QT_TRANSLATE_NOOP("MainWindow", "Escape") },
        { "PgUp", QT_TRANSLATE_NOOP("MainWindow", "Page Up") },
        { "PgDown", QT_TRANSLATE_NOOP("MainWindow", "Page Down") } };
    QStringList names;
    for (int i = 0; i < keys.count(); ++i) {
        QString name = QKeySequence(keys[i]).toString(QKeySequence::NativeText);
        for (const auto &whole : wholeNames) {
            if (name == QLatin1String(whole.shortName))
                name = tr(whole.wholeName);
        }
        names << name;
    }
    return names.join(tr(", then "));
}

// "Start — write the PDF (S, then Return)": what the button does and the keys that do it too.
void setToolTipWithShortcut(QAction *action, const QString &description)
{
    action->setToolTip(
        tr("%1 — %2 (%3)").arg(action->text(), description, keysInWords(action->shortcut())));
}

} // namespace

void MainWindowForm::setupForm(QMainWindow *window)
{
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(800, 500);

    actionNew = createAction(window, "actionNew", ":/images/new.png");
    actionOpen_Images = createAction(window, "actionOpen_Images", ":/images/open_image.png");
    actionOpen_Folder = createAction(window, "actionOpen_Folder", ":/images/open_folder.png");
    actionRemove = createAction(window, "actionRemove", ":/images/remove.png");
    actionMove_Up = createAction(window, "actionMove_Up", ":/images/up.png");
    actionMove_Down = createAction(window, "actionMove_Down", ":/images/down.png");
    actionStart = createAction(window, "actionStart", ":/images/start.png");
    actionConfigure = createAction(window, "actionConfigure", ":/images/configure.png");

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    horizontalLayoutWidget = new QWidget(centralWidget);
    horizontalLayoutWidget->setObjectName(QStringLiteral("horizontalLayoutWidget"));
    horizontalLayoutWidget->setGeometry(QRect(0, 0, 801, 461));
    horizontalLayout = new QHBoxLayout(horizontalLayoutWidget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);

    treeWidget = new ImageListWidget(horizontalLayoutWidget);
    auto *headerItem = new QTreeWidgetItem();
    headerItem->setText(0, QStringLiteral("Filename"));
    treeWidget->setHeaderItem(headerItem);
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    horizontalLayout->addWidget(treeWidget);

    // The picture, and its file name under it.
    previewPane = new PreviewPane(horizontalLayoutWidget);
    previewPane->setObjectName(QStringLiteral("previewPane"));
    previewLabel = previewPane->pictureLabel();
    horizontalLayout->addWidget(previewPane);

    horizontalLayout->setStretch(0, 2);
    horizontalLayout->setStretch(1, 1);
    // The user may share the width otherwise; the bar takes the place of the gap.
    splitHandle
        = new SplitHandle(horizontalLayout, treeWidget, previewPane, horizontalLayoutWidget);
    horizontalLayout->setSpacing(0);
    window->setCentralWidget(centralWidget);

    mainToolBar = new QToolBar(window);
    mainToolBar->setObjectName(QStringLiteral("mainToolBar"));
    window->addToolBar(Qt::TopToolBarArea, mainToolBar);
    statusBar = new QStatusBar(window);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    window->setStatusBar(statusBar);
    writtenPdfNotice = new WrittenPdfNotice(statusBar);
    writtenPdfNotice->setObjectName(QStringLiteral("writtenPdfNotice"));
    deviceLabel = new DeviceLabel(statusBar);
    deviceLabel->setObjectName(QStringLiteral("deviceLabel"));

    mainToolBar->addAction(actionNew);
    mainToolBar->addAction(actionOpen_Images);
    mainToolBar->addAction(actionOpen_Folder);
    mainToolBar->addAction(actionRemove);
    mainToolBar->addAction(actionMove_Up);
    mainToolBar->addAction(actionMove_Down);
    mainToolBar->addAction(actionStart);
    mainToolBar->addSeparator();
    mainToolBar->addAction(actionConfigure);
    mainToolBar->addSeparator();
    // The tool bar is the only way to the commands: it offers no entry that hides it.
    mainToolBar->toggleViewAction()->setVisible(false);

    actionUndo = createAction(window, "actionUndo", ":/images/undo.png");
    actionRedo = createAction(window, "actionRedo", ":/images/redo.png");
    actionRestore_List = createAction(window, "actionRestore_List", ":/images/restore.png");
    actionTurn_Left = createAction(window, "actionTurn_Left", nullptr);
    actionTurn_Right = createAction(window, "actionTurn_Right", nullptr);
    actionNo_Turn = createAction(window, "actionNo_Turn", nullptr);
    actionShow_In_Folder = createAction(window, "actionShow_In_Folder", nullptr);
    mainToolBar->addAction(actionUndo);
    mainToolBar->addAction(actionRedo);
    mainToolBar->addAction(actionRestore_List);
    mainToolBar->addSeparator();
    // The rows' context menu; its actions also give their shortcuts to the whole window.
    treeWidget->setContextMenuPolicy(Qt::ActionsContextMenu);
    treeWidget->addActions({ actionTurn_Left, actionTurn_Right, actionNo_Turn,
        createSeparator(window), actionRemove, createSeparator(window), actionShow_In_Folder });

    retranslateForm(window);
    QMetaObject::connectSlotsByName(window);
}

void MainWindowForm::retranslateForm(QMainWindow *window)
{
    window->setWindowTitle(tr("MainWindow"));
    actionNew->setText(tr("New"));
    actionNew->setShortcut(QKeySequence(tr("N")));
    actionOpen_Images->setText(tr("Open Images"));
    actionOpen_Images->setShortcut(QKeySequence(tr("I")));
    actionOpen_Folder->setText(tr("Open Folder"));
    actionOpen_Folder->setShortcut(QKeySequence(tr("F")));
    actionRemove->setText(tr("Remove"));
    actionRemove->setShortcut(QKeySequence(tr("R, Del")));
    actionMove_Up->setText(tr("Move Up"));
    actionMove_Up->setShortcut(QKeySequence(tr("Up")));
    actionMove_Down->setText(tr("Move Down"));
    actionMove_Down->setShortcut(QKeySequence(tr("Down")));
    actionStart->setText(tr("Start"));
    actionStart->setShortcut(QKeySequence(tr("S, Return")));
    actionConfigure->setText(tr("Configure"));
    actionConfigure->setShortcut(QKeySequence(tr("C")));

    QTreeWidgetItem *header = treeWidget->headerItem();
    header->setText(5, tr("Path"));
    header->setText(4, tr("RR"));
    header->setText(3, tr("RL"));
    header->setText(2, tr("O"));
    header->setText(1, tr("Dimension"));
    previewLabel->setText(QString());

    actionUndo->setText(tr("Undo"));
    actionUndo->setShortcut(QKeySequence(tr("Ctrl+Z")));
    actionRedo->setText(tr("Redo"));
    actionRedo->setShortcuts({ QKeySequence(tr("Ctrl+Shift+Z")), QKeySequence(tr("Ctrl+Y")) });
    actionRestore_List->setText(tr("Restore the last list"));
    actionRestore_List->setShortcut(QKeySequence(tr("Ctrl+Shift+T")));
    actionTurn_Left->setText(tr("Turn left"));
    actionTurn_Left->setShortcut(QKeySequence(tr("[")));
    actionTurn_Right->setText(tr("Turn right"));
    actionTurn_Right->setShortcut(QKeySequence(tr("]")));
    actionNo_Turn->setText(tr("No turn"));
    actionNo_Turn->setShortcut(QKeySequence(tr("0")));
    actionShow_In_Folder->setText(tr("Show in folder"));
    // Help for whoever does not know the commands yet, and names for screen readers.
    setToolTipWithShortcut(actionNew, tr("empty the list"));
    setToolTipWithShortcut(actionOpen_Images, tr("add picture files"));
    setToolTipWithShortcut(
        actionOpen_Folder, tr("add every picture in a folder and its subfolders"));
    setToolTipWithShortcut(actionRemove, tr("take the selected pictures off the list"));
    setToolTipWithShortcut(actionMove_Up, tr("move the selected pictures up one place"));
    setToolTipWithShortcut(actionMove_Down, tr("move the selected pictures down one place"));
    setToolTipWithShortcut(actionStart, tr("write the PDF"));
    setToolTipWithShortcut(actionConfigure, tr("display, turning and preview settings"));
    setToolTipWithShortcut(actionUndo, tr("take back the last change of the list"));
    setToolTipWithShortcut(actionRedo, tr("make the change taken back again"));
    setToolTipWithShortcut(actionRestore_List, tr("bring back the list of the last session"));
    setToolTipWithShortcut(actionTurn_Left, tr("turn the selected pictures left on their pages"));
    setToolTipWithShortcut(actionTurn_Right, tr("turn the selected pictures right on their pages"));
    setToolTipWithShortcut(actionNo_Turn, tr("leave the selected pictures unturned"));
    header->setToolTip(0, tr("Filename: the picture's file name"));
    header->setToolTip(1, tr("Dimension: width x height in pixels"));
    header->setToolTip(2, tr("O: orientation, H landscape / V portrait"));
    header->setToolTip(3, tr("RL / RR: turn left / right on the page"));
    header->setToolTip(4, tr("RL / RR: turn left / right on the page"));
    treeWidget->setAccessibleName(tr("Pictures"));
    treeWidget->setPlaceholderText(tr("Open pictures (I) or a folder (F), or drop them here"));
    mainToolBar->setWindowTitle(tr("Commands"));
    // Qt's button for the commands a narrow window has no room for.
    if (auto *more = mainToolBar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(tr("More commands"));
}
