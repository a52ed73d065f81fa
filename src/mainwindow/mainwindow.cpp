#include "mainwindow/mainwindow.h"

#include "app/appshell.h"
#include "core/folderwalk.h"
#include "core/settingsfile.h"
#include "items/itemdelegate.h"
#include "mainwindow/mainwindowform.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QUndoStack>

MainWindow::MainWindow(QWidget *parent) : MainWindow(configFilePath(), parent) { }

MainWindow::MainWindow(const QString &configPath, QWidget *parent) :
    QMainWindow(parent),
    imageFilter(imageFilterPatterns()),
    form(new MainWindowForm),
    configPath(configPath),
    undoStack(new QUndoStack(this)),
    lastListPath(lastListFilePath())
{
    form->setupForm(this);
    centerOnDesktop(this);
    setWindowTitle(QCoreApplication::applicationName());
    setWindowIcon(QIcon(QStringLiteral(":/images/book.png")));

    // Let the list and the preview follow the window's size, 2 : 1.
    form->centralWidget->setLayout(form->horizontalLayout);
    form->treeWidget->setRootIsDecorated(false);
    form->treeWidget->setItemDelegate(new ItemDelegate(form->treeWidget));
    form->treeWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    form->treeWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);

    QHeaderView *header = form->treeWidget->header();
    header->hideSection(5);
    header->resizeSection(5, 0);
    header->resizeSection(4, 30);
    header->resizeSection(3, 30);
    header->resizeSection(2, 30);
    header->resizeSection(1, 100);
    header->resizeSection(0, 300);

    form->mainToolBar->addWidget(new QLabel(tr("   Search:  "), this));
    auto *searchField = new QLineEdit(this);
    searchField->setToolTip(tr("Searchfield"));
    form->mainToolBar->addWidget(searchField);

    connect(form->actionNew, &QAction::triggered, this, &MainWindow::newProcess);
    connect(form->actionOpen_Images, &QAction::triggered, this, &MainWindow::addImages);
    connect(form->actionOpen_Folder, &QAction::triggered, this, &MainWindow::addFolder);
    connect(form->actionRemove, &QAction::triggered, this, &MainWindow::removeImages);
    connect(form->actionMove_Down, &QAction::triggered, this, &MainWindow::moveDown);
    connect(form->actionMove_Up, &QAction::triggered, this, &MainWindow::moveUp);
    connect(form->actionStart, &QAction::triggered, this, &MainWindow::generate);
    connect(form->actionConfigure, &QAction::triggered, this, &MainWindow::configure);
    connect(form->treeWidget, &QTreeWidget::itemClicked, this, &MainWindow::itemClicked);
    connect(searchField, &QLineEdit::textChanged, this, &MainWindow::search);
    setUpListEditing();

    settings = loadSettings(configPath);
}

MainWindow::~MainWindow()
{
    saveSettings(settings, configPath);
    saveListForNextSession();
    // The steps go while the form is still there: dropping them updates the Undo and Redo
    // actions, which the window reaches through the form.
    undoStack->clear();
    delete form;
}
