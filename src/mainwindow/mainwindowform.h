// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MAINWINDOWFORM_H
#define MAINWINDOWFORM_H

#include "items/imagelistwidget.h"

class DeviceLabel;
class QAction;
class QHBoxLayout;
class QLabel;
class QMainWindow;
class PreviewPane;
class SplitHandle;
class QStatusBar;
class QToolBar;
class QWidget;
class WrittenPdfNotice;

// The main window's widgets and actions, built in code. Holds non-owning pointers only: every
// object belongs to the window through Qt's parent/child tree.
class MainWindowForm
{
public:
    void setupForm(QMainWindow *window);
    void retranslateForm(QMainWindow *window);

    QAction *actionNew = nullptr;
    QAction *actionOpen_Images = nullptr;
    QAction *actionOpen_Folder = nullptr;
    QAction *actionRemove = nullptr;
    QAction *actionMove_Up = nullptr;
    QAction *actionMove_Down = nullptr;
    QAction *actionStart = nullptr;
    QAction *actionConfigure = nullptr;
    QWidget *centralWidget = nullptr;
    QWidget *horizontalLayoutWidget = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    ImageListWidget *treeWidget = nullptr;
    PreviewPane *previewPane = nullptr;
    QLabel *previewLabel = nullptr; // the picture in previewPane
    QToolBar *mainToolBar = nullptr;
    QStatusBar *statusBar = nullptr;
    WrittenPdfNotice *writtenPdfNotice = nullptr; // in statusBar
    DeviceLabel *deviceLabel = nullptr; // in statusBar, on its right
    SplitHandle *splitHandle = nullptr; // between treeWidget and previewPane

    // Taking changes of the list back, turning the selected rows, the rows' context menu.
    QAction *actionUndo = nullptr;
    QAction *actionRedo = nullptr;
    QAction *actionRestore_List = nullptr;
    QAction *actionTurn_Left = nullptr;
    QAction *actionTurn_Right = nullptr;
    QAction *actionNo_Turn = nullptr;
    QAction *actionShow_In_Folder = nullptr;
};

#endif
