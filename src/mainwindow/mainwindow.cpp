// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/mainwindow.h"

#include "app/appshell.h"
#include "items/itemdelegate.h"
#include "items/sortableitem.h"
#include "mainwindow/devicelabel.h"
#include "mainwindow/mainwindowform.h"
#include "mainwindow/previewpane.h"
#include "mainwindow/splithandle.h"
#include "mainwindow/windowjob.h"
#include "pictures/folderwalk.h"
#include "settings/settingsfile.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QUndoStack>

MainWindow::MainWindow(QWidget *parent) : MainWindow(configFilePath(), parent) { }

MainWindow::MainWindow(const QString &configPath, QWidget *parent) :
    QMainWindow(parent),
    imageFilter(imageFilterPatterns()),
    form(new MainWindowForm),
    settingsFiles(settingsLocationFor(configPath, userConfigFilePath())),
    undoStack(new QUndoStack(this)),
    lastListPath(lastListFilePath()),
    pagePreviewer(new PagePreviewer(this))
{
    form->setupForm(this);
    centerOnDesktop(this);
    QCoreApplication::instance()->installEventFilter(new DialogsOnScreen(this));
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
    // The caption has no buddy (a letter typed there is a command); the field is named instead.
    searchField->setAccessibleName(tr("Search"));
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
    // The picture changes on row clicks and insertion only, and refits when its area changes;
    // the pages follow the current row, however it moves.
    connect(form->treeWidget, &QTreeWidget::currentItemChanged, this, [this] {
        if (form->previewPane->shows() == PreviewShows::Page)
            showCurrentPages();
    });
    connect(form->previewPane, &PreviewPane::pictureWanted, this, &MainWindow::showPreview);
    connect(form->previewPane, &PreviewPane::showsChanged, this, &MainWindow::setPreviewShows);
    connect(pagePreviewer, &PagePreviewer::ready, this, &MainWindow::showPreparedPages);
    connect(form->deviceLabel, &DeviceLabel::clicked, this, &MainWindow::configure);
    connect(form->splitHandle, &SplitHandle::moved, this, [this] { listPreviewSplitMoved = true; });

    settings = loadSettings(settingsFiles.readPath);
    // A place no window can take is forgotten, as if it had never been kept.
    if (!isRestorablePlace(settings.windowGeometry))
        settings.windowGeometry.clear();
    if (!settings.windowGeometry.isEmpty())
        restoreGeometry(settings.windowGeometry);
    startPlace = placeOf(this);
    form->previewPane->setShows(settings.previewShows);
    applyListLayout();
    updateDeviceLabel();

    // Said at once: changes made in this session would otherwise go somewhere unexpected, or
    // nowhere, without a word.
    const QString notice = settingsFileNotice();
    if (!notice.isEmpty()) {
        const QString earlier = form->statusBar->currentMessage();
        form->statusBar->showMessage(
            earlier.isEmpty() ? notice : tr("%1 | %2").arg(notice, earlier));
    }
}

QString MainWindow::settingsFileNotice() const
{
    QStringList parts;
    for (const QString &path : settingsFiles.refused) {
        const QString shown = QDir::toNativeSeparators(path);
        parts << (isOversizedStateFile(path)
                ? tr("The settings file \"%1\" is larger than %2 MiB and is left alone.")
                      .arg(shown)
                      .arg(maxStateFileBytes / (1024 * 1024))
                : tr("The settings file \"%1\" is not a regular file and is left alone.")
                      .arg(shown));
    }
    if (!settingsFiles.unwritable.isEmpty())
        parts << tr("The settings file \"%1\" cannot be written.")
                     .arg(QDir::toNativeSeparators(settingsFiles.unwritable));
    if (parts.isEmpty())
        return QString();
    if (settingsFiles.savePath.isEmpty())
        parts << tr("Changed settings will not be kept.");
    else
        parts << tr("Settings are saved in \"%1\".")
                     .arg(QDir::toNativeSeparators(settingsFiles.savePath));
    return parts.join(QLatin1Char(' '));
}

MainWindow::~MainWindow()
{
    if (placeOf(this) != startPlace)
        settings.windowGeometry = saveGeometry();
    rememberListLayout();
    if (!settingsFiles.savePath.isEmpty())
        saveSettings(settings, settingsFiles.savePath);
    saveListForNextSession();
    // The steps go while the form is still there: dropping them updates the Undo and Redo
    // actions, which the window reaches through the form.
    undoStack->clear();
    delete form;
}

// Only now is the frame known: the whole window, tool bar included, is put on the screen even
// when it is larger than the screen (a high scale factor on a small display).
void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (shownBefore)
        return;
    shownBefore = true;
    keepOnScreen(this);
    startPlace = placeOf(this);
}

// Closing during a run or a search is not lost: the job stops (a run asks first) and the
// window closes once it has.
void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!currentJob) {
        QMainWindow::closeEvent(event);
        return;
    }
    event->ignore();
    currentJob->stopForClose();
}
