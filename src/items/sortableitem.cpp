#include "items/sortableitem.h"

#include "core/nameorder.h"

SortableItem::SortableItem(QTreeWidget *parent) : QTreeWidgetItem(parent) { }

bool SortableItem::operator<(const QTreeWidgetItem &other) const
{
    return fileNameLessThan(text(ColFilename), other.text(ColFilename));
}
