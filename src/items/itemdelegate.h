// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ITEMDELEGATE_H
#define ITEMDELEGATE_H

#include <QItemDelegate>

class QTreeWidget;

// Draws the two rotation cells of the image list as check boxes.
class ItemDelegate : public QItemDelegate
{
public:
    explicit ItemDelegate(QTreeWidget *tree);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;

private:
    QTreeWidget *tree;
};

#endif
