// New, Remove, Move Up, Move Down, search and Configure.
#include "mainwindow/mainwindow.h"

#include "configdlg/configdlg.h"
#include "items/sortableitem.h"
#include "mainwindow/mainwindowform.h"

#include <QTreeWidget>

#include <algorithm>
#include <utility>

namespace {

// The selected rows as blocks of adjacent indexes, top to bottom. The selection lists its
// ranges in the order they were made (ctrl-click), so the indexes are sorted first.
QList<std::pair<int, int>> selectedBlocks(const QTreeWidget *tree)
{
    QList<int> rows;
    const QList<QTreeWidgetItem *> selected = tree->selectedItems();
    for (QTreeWidgetItem *item : selected)
        rows << tree->indexOfTopLevelItem(item);
    std::sort(rows.begin(), rows.end());

    QList<std::pair<int, int>> blocks;
    for (int row : std::as_const(rows)) {
        if (!blocks.isEmpty() && blocks.last().second + 1 == row)
            blocks.last().second = row;
        else
            blocks.append({ row, row });
    }
    return blocks;
}

} // namespace

void MainWindow::newProcess()
{
    form->treeWidget->clear();
}

void MainWindow::removeImages()
{
    QTreeWidget *tree = form->treeWidget;
    const QList<QTreeWidgetItem *> selected = tree->selectedItems();
    for (QTreeWidgetItem *item : selected)
        delete tree->takeTopLevelItem(tree->indexOfTopLevelItem(item));
}

// Each block of selected rows moves up one place: the unselected row just above it is taken
// out and put back just below it. Only unselected rows are moved, so the selection survives;
// a block at the top stays where it is.
void MainWindow::moveUp()
{
    QTreeWidget *tree = form->treeWidget;
    const QList<std::pair<int, int>> blocks = selectedBlocks(tree);
    bool moved = false;
    for (const auto &[first, last] : blocks) {
        if (first == 0)
            continue;
        QTreeWidgetItem *above = tree->takeTopLevelItem(first - 1);
        tree->insertTopLevelItem(last, above);
        moved = true;
    }
    if (!moved)
        return;
    tree->scrollToItem(tree->topLevelItem(std::max(blocks.first().first - 1, 0)),
        QAbstractItemView::EnsureVisible);
}

// The mirror image of moveUp: the unselected row just below each block goes above it.
void MainWindow::moveDown()
{
    QTreeWidget *tree = form->treeWidget;
    const QList<std::pair<int, int>> blocks = selectedBlocks(tree);
    const int lastRow = tree->topLevelItemCount() - 1;
    bool moved = false;
    for (auto block = blocks.crbegin(); block != blocks.crend(); ++block) {
        const auto &[first, last] = *block;
        if (last == lastRow)
            continue;
        QTreeWidgetItem *below = tree->takeTopLevelItem(last + 1);
        tree->insertTopLevelItem(first, below);
        moved = true;
    }
    if (!moved)
        return;
    tree->scrollToItem(tree->topLevelItem(std::min(blocks.last().second + 1, lastRow)),
        QAbstractItemView::EnsureVisible);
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
    auto *dialog = new ConfigDlg(&settings);
    dialog->deleteLater();
    dialog->exec();
}
