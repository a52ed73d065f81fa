#ifndef MAINWINDOWFORM_H
#define MAINWINDOWFORM_H

class QAction;
class QHBoxLayout;
class QLabel;
class QMainWindow;
class QStatusBar;
class QToolBar;
class QTreeWidget;
class QWidget;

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
    QTreeWidget *treeWidget = nullptr;
    QLabel *previewLabel = nullptr;
    QToolBar *mainToolBar = nullptr;
    QStatusBar *statusBar = nullptr;
};

#endif
