// SPDX-License-Identifier: GPL-3.0-or-later
// New, Remove, Move Up, Move Down, search and Configure; undo and redo, turning the selected
// rows, rows dragged within the list, Show in folder, and the list of the last session.
#include "mainwindow/mainwindow.h"

#include "configdlg/configdlg.h"
#include "items/sortableitem.h"
#include "mainwindow/listcommands.h"
#include "mainwindow/mainwindowform.h"
#include "mainwindow/previewpane.h"
#include "pictures/listsources.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStatusBar>
#include <QUndoStack>

#include <utility>

void MainWindow::setUpListEditing()
{
    connect(form->actionUndo, &QAction::triggered, undoStack, &QUndoStack::undo);
    connect(form->actionRedo, &QAction::triggered, undoStack, &QUndoStack::redo);
    connect(undoStack, &QUndoStack::canUndoChanged, form->actionUndo, &QAction::setEnabled);
    connect(undoStack, &QUndoStack::canRedoChanged, form->actionRedo, &QAction::setEnabled);
    connect(undoStack, &QUndoStack::undoTextChanged, this, [this](const QString &text) {
        form->actionUndo->setText(text.isEmpty() ? tr("Undo") : tr("Undo %1").arg(text));
    });
    connect(undoStack, &QUndoStack::redoTextChanged, this, [this](const QString &text) {
        form->actionRedo->setText(text.isEmpty() ? tr("Redo") : tr("Redo %1").arg(text));
    });
    form->actionUndo->setEnabled(false);
    form->actionRedo->setEnabled(false);

    connect(form->actionRestore_List, &QAction::triggered, this, &MainWindow::restoreLastList);
    connect(form->actionTurn_Left, &QAction::triggered, this, &MainWindow::turnLeft);
    connect(form->actionTurn_Right, &QAction::triggered, this, &MainWindow::turnRight);
    connect(form->actionNo_Turn, &QAction::triggered, this, &MainWindow::noTurn);
    connect(form->actionShow_In_Folder, &QAction::triggered, this, &MainWindow::showInFolder);
    // Queued: a long folder search shows its progress dialog after the drop has ended, not
    // while the program the files came from still waits for it.
    connect(form->treeWidget, &ImageListWidget::urlsDropped, this, &MainWindow::addDroppedUrls,
        Qt::QueuedConnection);
    connect(form->treeWidget, &ImageListWidget::selectedRowsDropped, this,
        &MainWindow::moveSelectedRowsTo);

    lastList = loadLastList(lastListPath);
    form->actionRestore_List->setEnabled(!lastList.isEmpty());
    if (!lastList.isEmpty())
        form->statusBar->showMessage(
            tr("The last list (%n pictures) can be restored with Ctrl+Shift+T.", nullptr,
                int(lastList.size())));
}

ListCommandContext MainWindow::listCommandContext()
{
    return { form->treeWidget,
        [this](ListChange change, const QString &what) { listChanged(change, what); } };
}

void MainWindow::pushListCommand(QUndoCommand *command)
{
    // A command that would change nothing is not a step: pushing it would also drop what
    // could be redone.
    if (command->isObsolete())
        delete command;
    else
        undoStack->push(command);
}

void MainWindow::listChanged(ListChange change, const QString &what)
{
    const int total = form->treeWidget->topLevelItemCount();
    form->actionRestore_List->setEnabled(total == 0 && !lastList.isEmpty());

    QString message = what;
    if (change == ListChange::Undone)
        message = tr("Undone: %1").arg(what);
    else if (change == ListChange::Redone)
        message = tr("Redone: %1").arg(what);
    if (!message.isEmpty())
        form->statusBar->showMessage(tr("%1 | Total images: %2").arg(message).arg(total));
    // A turn, a move or another row may change what the current row's pages look like or where
    // they stand in the book.
    if (form->previewPane->shows() == PreviewShows::Page)
        showCurrentPages();
}

QString MainWindow::namesForStatus(const QStringList &names)
{
    constexpr int namesShown = 5;
    QString text = names.mid(0, namesShown).join(QStringLiteral(", "));
    if (names.size() > namesShown)
        text += tr(" and %n more", nullptr, int(names.size() - namesShown));
    return text;
}

void MainWindow::newProcess()
{
    pushListCommand(new ClearListCommand(listCommandContext()));
}

void MainWindow::removeImages()
{
    pushListCommand(new RemoveRowsCommand(listCommandContext()));
}

void MainWindow::moveUp()
{
    pushListCommand(new MoveRowsCommand(listCommandContext(), MoveRowsCommand::Up));
}

void MainWindow::moveDown()
{
    pushListCommand(new MoveRowsCommand(listCommandContext(), MoveRowsCommand::Down));
}

void MainWindow::moveSelectedRowsTo(int row)
{
    pushListCommand(new MoveRowsCommand(listCommandContext(), row));
}

void MainWindow::setTurnOfSelection(const QString &rotateLeft, const QString &rotateRight)
{
    pushListCommand(new SetTurnCommand(
        listCommandContext(), form->treeWidget->selectedItems(), rotateLeft, rotateRight));
}

void MainWindow::turnLeft()
{
    setTurnOfSelection(QStringLiteral("true"), QStringLiteral("false"));
}

void MainWindow::turnRight()
{
    setTurnOfSelection(QStringLiteral("false"), QStringLiteral("true"));
}

void MainWindow::noTurn()
{
    setTurnOfSelection(QStringLiteral("false"), QStringLiteral("false"));
}

void MainWindow::showInFolder()
{
    const QTreeWidget *tree = form->treeWidget;
    const QTreeWidgetItem *row = tree->currentItem();
    if (!row || !row->isSelected())
        row = tree->selectedItems().value(0);
    if (!row)
        return;
    const QString folder = folderToShow(row->text(ColPath));
    if (folder.isEmpty())
        form->statusBar->showMessage(tr("Not found: %1").arg(row->text(ColPath)));
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void MainWindow::restoreLastList()
{
    if (lastList.isEmpty() || form->treeWidget->topLevelItemCount() > 0)
        return;

    QStringList missing;
    for (const SavedRow &row : std::as_const(lastList)) {
        // A member counts as there while its archive is: opening every archive to look would
        // hold up the start of the window.
        if (!QFileInfo::exists(pictureFile(row.source)))
            missing << row.name;
    }
    const int count = int(lastList.size());
    QString message = tr("Restored the last list: %n pictures", nullptr, count);
    if (!missing.isEmpty())
        message += tr("; not found (%n): ", nullptr, int(missing.size())) + namesForStatus(missing);

    const QList<SavedRow> rows = lastList;
    pushListCommand(new InsertRowsCommand(
        listCommandContext(), tr("Restore the last list"), message, [this, rows] {
            QList<QTreeWidgetItem *> items;
            items.reserve(rows.size());
            for (const SavedRow &row : rows)
                items.append(rowFromSaved(row));
            form->treeWidget->addTopLevelItems(items);
        }));
}

void MainWindow::saveListForNextSession() const
{
    // An empty list keeps the one before: closing a window that was never filled loses nothing.
    const QTreeWidget *tree = form->treeWidget;
    const int count = tree->topLevelItemCount();
    if (count == 0)
        return;
    QList<SavedRow> rows;
    rows.reserve(count);
    for (int row = 0; row < count; ++row)
        rows.append(savedRowOf(tree->topLevelItem(row)));
    saveLastList(rows, lastListPath);
}

void MainWindow::search(const QString &text)
{
    const QList<QTreeWidgetItem *> matches
        = form->treeWidget->findItems(text, Qt::MatchContains, ColFilename);
    if (!matches.isEmpty())
        form->treeWidget->setCurrentItem(matches.first());
}

void MainWindow::configure()
{
    const PageOrder order = settings.pageOrder;
    auto *dialog = new ConfigDlg(&settings);
    dialog->deleteLater();
    dialog->exec();

    updateDeviceLabel();
    // The list is put in the new order at once, in a step that can be taken back.
    if (settings.pageOrder != order) {
        form->treeWidget->setPageOrder(settings.pageOrder);
        pushListCommand(new SortRowsCommand(listCommandContext()));
    }
    if (form->previewPane->shows() == PreviewShows::Page)
        showCurrentPages();
}
