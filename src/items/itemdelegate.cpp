#include "items/itemdelegate.h"

#include <QTreeWidget>

ItemDelegate::ItemDelegate(QTreeWidget *tree) : QItemDelegate(tree), tree(tree) { }

void ItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    QItemDelegate::paint(painter, option, index);
}
