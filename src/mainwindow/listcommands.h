// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LISTCOMMANDS_H
#define LISTCOMMANDS_H

#include <QList>
#include <QString>
#include <QUndoCommand>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

// How a change of the list came about.
enum class ListChange { Done, Undone, Redone };

// Where the list commands work, and the one place they tell about every change they make:
// `changed` gets what to say (on Done the command's message, which may be empty; on Undone and
// Redone the command's text).
struct ListCommandContext
{
    QTreeWidget *tree = nullptr;
    std::function<void(ListChange change, const QString &what)> changed;
};

// The list as a command leaves it and finds it again: the rows in order, the selected ones
// (ascending row numbers), the current row and the row at the top of the view.
struct ListState
{
    QList<QTreeWidgetItem *> rows;
    QList<int> selectedRows;
    int currentRow = -1;
    int topRow = 0;
};

// A change of which rows the list holds or of their order. The list before and after is kept,
// so that undo and redo put it back in one pass however many rows the change touched. Rows
// out of the list belong to the command that took them out.
class RowsCommand : public QUndoCommand
{
public:
    ~RowsCommand() override;
    void undo() override;
    void redo() override;

protected:
    // Takes the list as it stands as the state to go back to.
    explicit RowsCommand(const ListCommandContext &context);

    const ListState &stateBefore() const
    {
        return before;
    }
    // The list the change makes, known before it is made; `scrollTo` is a row to bring into
    // view when the change is first made (-1: none). A result with the rows as they stand makes
    // the command obsolete, to be dropped without being pushed.
    void plan(const ListState &result, int scrollTo = -1);
    // plan() with the rows in `order` (old row numbers, top to bottom), each selected row still
    // selected and the current row still current.
    void planOrder(const QList<int> &order, int scrollTo);
    // Makes the change the first time. By default it puts in the planned list.
    virtual void firstRedo();

    ListCommandContext context;
    QString message; // told when the change is first made

private:
    ListState before;
    ListState after;
    int keepInView = -1;
    QList<QTreeWidgetItem *> addedRows;
    QList<QTreeWidgetItem *> removedRows;
    bool made = false; // the change has been made once
    bool applied = false; // the list is in the state after the change
};

// New rows for the list, added by `addRows` (which also puts the list in order) when the
// command is first done; Open Images, Open Folder, drops and the restored last list.
class InsertRowsCommand : public RowsCommand
{
public:
    InsertRowsCommand(const ListCommandContext &context, const QString &text,
        const QString &message, std::function<void()> addRows);

protected:
    void firstRedo() override;

private:
    std::function<void()> addRows;
};

// Remove: the selected rows leave the list.
class RemoveRowsCommand : public RowsCommand
{
public:
    explicit RemoveRowsCommand(const ListCommandContext &context);
};

// New: every row leaves the list.
class ClearListCommand : public RowsCommand
{
public:
    explicit ClearListCommand(const ListCommandContext &context);
};

// Move Up and Move Down shift each block of selected rows by one place (the unselected row
// next to a block goes to its other side); a drag puts the selected rows, in their order,
// before a given row.
class MoveRowsCommand : public RowsCommand
{
public:
    enum Direction { Up, Down };
    MoveRowsCommand(const ListCommandContext &context, Direction direction);
    MoveRowsCommand(const ListCommandContext &context, int beforeRow);
};

// Puts every row in the list's order (its rows' operator<), as adding pictures does: for a page
// order that has changed.
class SortRowsCommand : public RowsCommand
{
public:
    explicit SortRowsCommand(const ListCommandContext &context);
};

// Sets the rotation flags of some rows, for a click on a rotation cell or for the selection.
class SetTurnCommand : public QUndoCommand
{
public:
    SetTurnCommand(const ListCommandContext &context, const QList<QTreeWidgetItem *> &rows,
        const QString &rotateLeft, const QString &rotateRight);

    void undo() override;
    void redo() override;

private:
    struct Flags
    {
        QString rotateLeft;
        QString rotateRight;
    };
    void setFlags(bool toNew);

    ListCommandContext context;
    QList<QTreeWidgetItem *> rows;
    QList<Flags> oldFlags;
    Flags newFlags;
    QList<int> selectedRows;
    int currentRow = -1;
    bool made = false;
};

#endif
