#include "items/sortableitem.h"

#include "core/lastlist.h"
#include "core/nameorder.h"

SortableItem::SortableItem(QTreeWidget *parent) : QTreeWidgetItem(parent) { }

bool SortableItem::operator<(const QTreeWidgetItem &other) const
{
    return fileNameLessThan(text(ColFilename), other.text(ColFilename));
}

SavedRow savedRowOf(const QTreeWidgetItem *row)
{
    return { row->text(ColPath), row->text(ColFilename), row->text(ColDimension),
        row->text(ColOrientation), row->text(ColRotateLeft), row->text(ColRotateRight) };
}

SortableItem *rowFromSaved(const SavedRow &saved)
{
    auto *row = new SortableItem(nullptr);
    row->setText(ColFilename, saved.name);
    row->setText(ColDimension, saved.dimension);
    row->setText(ColOrientation, saved.orientation);
    row->setText(ColRotateLeft, saved.rotateLeft);
    row->setText(ColRotateRight, saved.rotateRight);
    row->setText(ColPath, saved.source);
    return row;
}
