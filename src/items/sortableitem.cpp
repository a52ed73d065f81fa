// SPDX-License-Identifier: GPL-3.0-or-later
#include "items/sortableitem.h"

#include "items/imagelistwidget.h"
#include "pictures/nameorder.h"
#include "settings/lastlist.h"

#include <QApplication>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QStyle>

SortableItem::SortableItem(QTreeWidget *parent) : QTreeWidgetItem(parent) { }

namespace {

// Where a row keeps the fault of its picture, in its name cell.
constexpr int pictureFaultRole = Qt::UserRole + 1;

bool isRotationCell(int column)
{
    return column == ColRotateLeft || column == ColRotateRight;
}

} // namespace

QVariant SortableItem::data(int column, int role) const
{
    if (column == ColFilename
        && (role == Qt::DecorationRole || role == Qt::ToolTipRole
            || role == Qt::AccessibleDescriptionRole)) {
        const PictureFault fault = pictureFaultOf(this);
        if (fault != PictureFault::None) {
            if (role == Qt::DecorationRole)
                return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
            return QCoreApplication::translate("SortableItem", "Cannot be read whole: %1")
                .arg(pictureFaultText(fault));
        }
    }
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

void setPictureFault(QTreeWidgetItem *row, PictureFault fault)
{
    row->setData(ColFilename, pictureFaultRole,
        fault == PictureFault::None ? QVariant() : QVariant(int(fault)));
}

PictureFault pictureFaultOf(const QTreeWidgetItem *row)
{
    const QVariant fault = row->QTreeWidgetItem::data(ColFilename, pictureFaultRole);
    return fault.isValid() ? PictureFault(fault.toInt()) : PictureFault::None;
}

PageSource pageSourceOf(const QTreeWidgetItem *row)
{
    PageSource source;
    source.path = row->text(ColPath);
    source.turn = turnFromFlags(row->text(ColRotateLeft), row->text(ColRotateRight));
    // "800x600" as the row shows it; any other text leaves the size to be read when needed.
    static const QRegularExpression dimension(QStringLiteral("^(\\d+)x(\\d+)$"));
    const QRegularExpressionMatch match = dimension.match(row->text(ColDimension));
    if (match.hasMatch())
        source.size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    return source;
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
