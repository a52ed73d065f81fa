// SPDX-License-Identifier: GPL-3.0-or-later
#include "items/sortableitem.h"

#include "items/imagelistwidget.h"
#include "pictures/nameorder.h"
#include "settings/lastlist.h"

#include <QCoreApplication>

SortableItem::SortableItem(QTreeWidget *parent) : QTreeWidgetItem(parent) { }

namespace {

bool isRotationCell(int column)
{
    return column == ColRotateLeft || column == ColRotateRight;
}

} // namespace

QVariant SortableItem::data(int column, int role) const
{
    if (isRotationCell(column)) {
        if (role == Qt::CheckStateRole)
            return text(column) == QLatin1String("true") ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::AccessibleTextRole)
            return column == ColRotateLeft
                ? QCoreApplication::translate("SortableItem", "Turn left")
                : QCoreApplication::translate("SortableItem", "Turn right");
    }
    return QTreeWidgetItem::data(column, role);
}

// The item delegate would store a check state of its own on a click or a key; the flag stays
// the cell's text.
void SortableItem::setData(int column, int role, const QVariant &value)
{
    if (isRotationCell(column) && role == Qt::CheckStateRole)
        return;
    QTreeWidgetItem::setData(column, role, value);
}

bool SortableItem::operator<(const QTreeWidgetItem &other) const
{
    const auto *list = qobject_cast<const ImageListWidget *>(treeWidget());
    const PageOrder order = list ? list->pageOrder() : PageOrder::Name;
    return pageLessThan(pageKeyOfListedName(text(ColFilename)),
        pageKeyOfListedName(other.text(ColFilename)), order);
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
