// SPDX-License-Identifier: GPL-3.0-or-later
#include "items/itemdelegate.h"

#include "items/sortableitem.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTreeWidget>

ItemDelegate::ItemDelegate(QTreeWidget *tree) : QItemDelegate(tree), tree(tree) { }

void ItemDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int column = index.column();
    if (column != ColRotateLeft && column != ColRotateRight) {
        QItemDelegate::paint(painter, option, index);
        return;
    }
    const QTreeWidgetItem *item = tree->topLevelItem(index.row());
    if (!item)
        return;

    // A fresh option on purpose: the box shows only the flag, never the view's selection,
    // focus or disabled state, so that a marked picture always reads as marked.
    QStyleOptionButton checkBox;
    checkBox.rect = option.rect;
    checkBox.state = QStyle::State_Enabled
        | (item->text(column) == QLatin1String("true") ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawControl(QStyle::CE_CheckBox, &checkBox, painter, nullptr);
}
