// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SORTABLEITEM_H
#define SORTABLEITEM_H

#include "pages/pagerenderer.h"
#include "pictures/picturefaults.h"

#include <QTreeWidgetItem>

struct SavedRow;

// Column indexes of a row of the image list.
enum ImageColumn {
    ColFilename = 0,
    ColDimension = 1,
    ColOrientation = 2,
    ColRotateLeft = 3,
    ColRotateRight = 4,
    ColPath = 5
};

// A row of the image list; rows sort by their name cell in the list's page order (see
// pageLessThan; by name, fileNameLessThan decides). The rotation cells read as check boxes
// ("Turn left", checked or not) to screen readers, as they are drawn; their state is only ever
// the cell's text, which a click changes (see MainWindow::itemClicked).
class SortableItem : public QTreeWidgetItem
{
public:
    explicit SortableItem(QTreeWidget *parent);
    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant &value) override;
    bool operator<(const QTreeWidgetItem &other) const override;
};

// What is wrong with a row's picture, as its header told when it was listed. A row with a fault
// shows a warning icon in its name cell and the fault as the cell's tool tip; its other cells are
// as for any row (0x0 where the size could not be read).
void setPictureFault(QTreeWidgetItem *row, PictureFault fault);
PictureFault pictureFaultOf(const QTreeWidgetItem *row);

// The page source a row stands for: its picture, its turn and its listed size.
PageSource pageSourceOf(const QTreeWidgetItem *row);

// A row's cells as the list of the last session keeps them, and a row made from them again.
SavedRow savedRowOf(const QTreeWidgetItem *row);
SortableItem *rowFromSaved(const SavedRow &saved);

#endif
