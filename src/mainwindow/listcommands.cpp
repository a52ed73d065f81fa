// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/listcommands.h"

#include "items/sortableitem.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QSet>
#include <QTreeWidget>

#include <algorithm>
#include <numeric>

namespace {

QList<int> selectedRowsOf(const QTreeWidget *tree)
{
    QList<bool> selected(tree->topLevelItemCount(), false);
    const QItemSelection selection = tree->selectionModel()->selection();
    for (const QItemSelectionRange &range : selection) {
        if (range.parent().isValid())
            continue;
        for (int row = range.top(); row <= range.bottom(); ++row)
            selected[row] = true;
    }
    QList<int> rows;
    for (int row = 0; row < selected.size(); ++row) {
        if (selected.at(row))
            rows.append(row);
    }
    return rows;
}

ListState stateOf(const QTreeWidget *tree)
{
    ListState state;
    const int count = tree->topLevelItemCount();
    state.rows.reserve(count);
    for (int row = 0; row < count; ++row)
        state.rows.append(tree->topLevelItem(row));
    state.selectedRows = selectedRowsOf(tree);
    state.currentRow = tree->selectionModel()->currentIndex().row();
    state.topRow = std::max(tree->indexAt(QPoint(0, 0)).row(), 0);
    return state;
}

// Selects the rows and makes `current` current. Each run of rows is one range spanning every
// column, so the selection model has nothing to widen: widening (QItemSelectionModel::Rows)
// merges each range with all the others, a quarter of a second for 3,000 scattered rows.
void selectRows(QTreeWidget *tree, const QList<int> &rows, int current)
{
    const QAbstractItemModel *model = tree->model();
    const int lastColumn = model->columnCount() - 1;
    QItemSelection selection;
    for (int i = 0; i < rows.size();) {
        int last = i;
        while (last + 1 < rows.size() && rows.at(last + 1) == rows.at(last) + 1)
            ++last;
        selection.select(model->index(rows.at(i), 0), model->index(rows.at(last), lastColumn));
        i = last + 1;
    }
    QItemSelectionModel *selectionModel = tree->selectionModel();
    selectionModel->select(selection, QItemSelectionModel::ClearAndSelect);
    selectionModel->setCurrentIndex(model->index(current, 0), QItemSelectionModel::NoUpdate);
}

// Makes the list hold `rows`. Only the stretch between the rows that stay at the top and at
// the bottom changes. A long stretch is replaced whole: all rows out and the new order in, two
// changes of the model, where taking rows out one by one makes one change each and the view
// updates itself after each (seconds for thousands of rows).
void replaceRows(QTreeWidget *tree, const QList<QTreeWidgetItem *> &rows)
{
    constexpr int rowsTakenOneByOne = 16;
    QTreeWidgetItem *root = tree->invisibleRootItem();
    const int count = root->childCount();
    const int wanted = int(rows.size());
    int top = 0;
    while (top < count && top < wanted && root->child(top) == rows.at(top))
        ++top;
    int bottom = 0;
    while (bottom < count - top && bottom < wanted - top
        && root->child(count - 1 - bottom) == rows.at(wanted - 1 - bottom))
        ++bottom;

    const int taken = count - top - bottom;
    if (taken > rowsTakenOneByOne) {
        root->takeChildren();
        tree->addTopLevelItems(rows);
        return;
    }
    for (int row = 0; row < taken; ++row)
        tree->takeTopLevelItem(top);
    tree->insertTopLevelItems(top, rows.mid(top, wanted - top - bottom));
}

// Puts the list into `state`: rows, selection, current row and the row at the top of the view.
void applyState(QTreeWidget *tree, const ListState &state)
{
    replaceRows(tree, state.rows);
    selectRows(tree, state.selectedRows, state.currentRow);
    if (state.topRow < state.rows.size())
        tree->scrollTo(tree->model()->index(state.topRow, 0), QAbstractItemView::PositionAtTop);
}

// The rows of `from` that `other` does not hold.
QList<QTreeWidgetItem *> rowsMissingFrom(
    const QList<QTreeWidgetItem *> &from, const QList<QTreeWidgetItem *> &other)
{
    const QSet<QTreeWidgetItem *> kept(other.cbegin(), other.cend());
    QList<QTreeWidgetItem *> missing;
    for (QTreeWidgetItem *row : from) {
        if (!kept.contains(row))
            missing.append(row);
    }
    return missing;
}

// The blocks of adjacent selected rows, top to bottom, as first and last row.
QList<std::pair<int, int>> blocksOf(const QList<int> &selectedRows)
{
    QList<std::pair<int, int>> blocks;
    for (int row : selectedRows) {
        if (!blocks.isEmpty() && blocks.last().second + 1 == row)
            blocks.last().second = row;
        else
            blocks.append({ row, row });
    }
    return blocks;
}

} // namespace

RowsCommand::RowsCommand(const ListCommandContext &context) :
    context(context), before(stateOf(context.tree))
{ }

RowsCommand::~RowsCommand()
{
    qDeleteAll(applied ? removedRows : addedRows);
}

void RowsCommand::plan(const ListState &result, int scrollTo)
{
    after = result;
    keepInView = scrollTo;
    if (after.rows == before.rows)
        setObsolete(true);
}

void RowsCommand::firstRedo()
{
    applyState(context.tree, after);
    if (keepInView >= 0)
        context.tree->scrollToItem(
            context.tree->topLevelItem(keepInView), QAbstractItemView::EnsureVisible);
}

void RowsCommand::redo()
{
    applied = true;
    if (made) {
        applyState(context.tree, after);
        context.changed(ListChange::Redone, text());
        return;
    }
    made = true;
    firstRedo();
    after = stateOf(context.tree); // as the change left it, scrolled view included
    addedRows = rowsMissingFrom(after.rows, before.rows);
    removedRows = rowsMissingFrom(before.rows, after.rows);
    if (after.rows == before.rows)
        setObsolete(true); // nothing to take back
    context.changed(ListChange::Done, message);
}

void RowsCommand::undo()
{
    applied = false;
    applyState(context.tree, before);
    context.changed(ListChange::Undone, text());
}

InsertRowsCommand::InsertRowsCommand(const ListCommandContext &context, const QString &text,
    const QString &doneMessage, std::function<void()> addRows) :
    RowsCommand(context), addRows(std::move(addRows))
{
    setText(text);
    message = doneMessage;
}

void InsertRowsCommand::firstRedo()
{
    addRows();
}

RemoveRowsCommand::RemoveRowsCommand(const ListCommandContext &context) : RowsCommand(context)
{
    const ListState &list = stateBefore();
    const int removed = int(list.selectedRows.size());
    setText(QCoreApplication::translate("MainWindow", "Remove %n pictures", nullptr, removed));
    message = QCoreApplication::translate(
        "MainWindow", "Removed %n pictures. Undo with Ctrl+Z.", nullptr, removed);

    ListState result;
    result.rows.reserve(list.rows.size() - removed);
    int next = 0; // index into the selected rows
    for (int row = 0; row < list.rows.size(); ++row) {
        if (next < removed && list.selectedRows.at(next) == row)
            ++next;
        else
            result.rows.append(list.rows.at(row));
    }
    // The row that takes the place of the first one removed becomes current, as when rows are
    // deleted one by one; nothing stays selected.
    if (removed > 0)
        result.currentRow = std::min(list.selectedRows.first(), int(result.rows.size()) - 1);
    result.topRow = list.topRow;
    plan(result);
}

ClearListCommand::ClearListCommand(const ListCommandContext &context) : RowsCommand(context)
{
    const int removed = int(stateBefore().rows.size());
    setText(QCoreApplication::translate("MainWindow", "Empty the list"));
    message = QCoreApplication::translate(
        "MainWindow", "List emptied: %n pictures. Undo with Ctrl+Z.", nullptr, removed);
    plan(ListState());
}

MoveRowsCommand::MoveRowsCommand(const ListCommandContext &context, Direction direction) :
    RowsCommand(context)
{
    setText(direction == Up ? QCoreApplication::translate("MainWindow", "Move Up")
                            : QCoreApplication::translate("MainWindow", "Move Down"));
    const ListState &list = stateBefore();
    QList<int> order(list.rows.size());
    std::iota(order.begin(), order.end(), 0);
    const QList<std::pair<int, int>> blocks = blocksOf(list.selectedRows);
    if (blocks.isEmpty()) {
        setObsolete(true);
        return;
    }

    // Only unselected rows move past the blocks, so the selection stays on the same rows.
    // A block at the top (or bottom) stays where it is.
    if (direction == Up) {
        for (const auto &[first, last] : blocks) {
            if (first > 0)
                std::rotate(
                    order.begin() + first - 1, order.begin() + first, order.begin() + last + 1);
        }
        planOrder(order, std::max(blocks.first().first - 1, 0));
    } else {
        const int lastRow = int(order.size()) - 1;
        for (auto block = blocks.crbegin(); block != blocks.crend(); ++block) {
            const auto &[first, last] = *block;
            if (last < lastRow)
                std::rotate(
                    order.begin() + first, order.begin() + last + 1, order.begin() + last + 2);
        }
        planOrder(order, std::min(blocks.last().second + 1, lastRow));
    }
}

MoveRowsCommand::MoveRowsCommand(const ListCommandContext &context, int beforeRow) :
    RowsCommand(context)
{
    const ListState &list = stateBefore();
    const int moved = int(list.selectedRows.size());
    setText(QCoreApplication::translate("MainWindow", "Move %n pictures", nullptr, moved));
    if (moved == 0) {
        setObsolete(true);
        return;
    }

    QList<bool> selected(list.rows.size(), false);
    for (int row : list.selectedRows)
        selected[row] = true;
    QList<int> order;
    order.reserve(list.rows.size());
    const int target = std::clamp(beforeRow, 0, int(list.rows.size()));
    for (int row = 0; row < target; ++row) {
        if (!selected.at(row))
            order.append(row);
    }
    const int firstMoved = int(order.size());
    order += list.selectedRows;
    for (int row = target; row < list.rows.size(); ++row) {
        if (!selected.at(row))
            order.append(row);
    }
    planOrder(order, firstMoved);
}

SortRowsCommand::SortRowsCommand(const ListCommandContext &context) : RowsCommand(context)
{
    setText(QCoreApplication::translate("MainWindow", "Put in the new page order"));
    message
        = QCoreApplication::translate("MainWindow", "Put in the new page order. Undo with Ctrl+Z.");
    const ListState &list = stateBefore();
    QList<int> order(list.rows.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, as the list's own sort is: rows that compare equal keep their places.
    std::stable_sort(order.begin(), order.end(),
        [&list](int a, int b) { return *list.rows.at(a) < *list.rows.at(b); });
    planOrder(order, -1);
}

void RowsCommand::planOrder(const QList<int> &order, int keepInView)
{
    const ListState &list = stateBefore();
    QList<bool> selected(list.rows.size(), false);
    for (int row : list.selectedRows)
        selected[row] = true;

    ListState result;
    result.rows.reserve(order.size());
    for (int position = 0; position < order.size(); ++position) {
        const int row = order.at(position);
        result.rows.append(list.rows.at(row));
        if (selected.at(row))
            result.selectedRows.append(position);
        if (row == list.currentRow)
            result.currentRow = position;
    }
    result.topRow = list.topRow;
    plan(result, keepInView);
}

SetTurnCommand::SetTurnCommand(const ListCommandContext &context,
    const QList<QTreeWidgetItem *> &rows, const QString &rotateLeft, const QString &rotateRight) :
    context(context),
    rows(rows),
    newFlags { rotateLeft, rotateRight },
    selectedRows(selectedRowsOf(context.tree)),
    currentRow(context.tree->selectionModel()->currentIndex().row())
{
    if (rotateLeft == QLatin1String("true"))
        setText(QCoreApplication::translate("MainWindow", "Turn left"));
    else if (rotateRight == QLatin1String("true"))
        setText(QCoreApplication::translate("MainWindow", "Turn right"));
    else
        setText(QCoreApplication::translate("MainWindow", "No turn"));

    bool changes = false;
    oldFlags.reserve(rows.size());
    for (const QTreeWidgetItem *row : rows) {
        oldFlags.append({ row->text(ColRotateLeft), row->text(ColRotateRight) });
        changes = changes || oldFlags.last().rotateLeft != rotateLeft
            || oldFlags.last().rotateRight != rotateRight;
    }
    setObsolete(!changes);
}

void SetTurnCommand::setFlags(bool toNew)
{
    for (int i = 0; i < rows.size(); ++i) {
        const Flags &flags = toNew ? newFlags : oldFlags.at(i);
        rows.at(i)->setText(ColRotateLeft, flags.rotateLeft);
        rows.at(i)->setText(ColRotateRight, flags.rotateRight);
    }
}

void SetTurnCommand::redo()
{
    setFlags(true);
    if (!made) {
        made = true;
        context.changed(ListChange::Done, QString());
        return;
    }
    selectRows(context.tree, selectedRows, currentRow);
    context.changed(ListChange::Redone, text());
}

void SetTurnCommand::undo()
{
    setFlags(false);
    selectRows(context.tree, selectedRows, currentRow);
    context.changed(ListChange::Undone, text());
}
