// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef IMAGELISTWIDGET_H
#define IMAGELISTWIDGET_H

#include "pictures/nameorder.h"

#include <QTreeWidget>
#include <QUrl>

class QMimeData;

// The picture list's view. Files dropped on it and rows dragged within it are handed on as
// signals; the view itself changes no row, so that the window makes every change one step
// that can be taken back.
class ImageListWidget : public QTreeWidget
{
    Q_OBJECT

public:
    explicit ImageListWidget(QWidget *parent = nullptr);

    // What a drag of the selected rows carries. Only the list that made it takes it back; any
    // other list or application sees nothing it could use.
    QMimeData *selectedRowsDragData() const;

    // The order in which sortItems() puts the rows (see SortableItem).
    PageOrder pageOrder() const;
    void setPageOrder(PageOrder order);

    // The quiet hint the empty list shows in its middle.
    QString placeholderText() const;
    void setPlaceholderText(const QString &text);

signals:
    void urlsDropped(const QList<QUrl> &urls);
    // The selected rows were dropped to stand before `row` (the row count: at the end).
    void selectedRowsDropped(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool isOwnRowDrag(const QMimeData *data) const;
    int rowBefore(const QPoint &position) const;
    void showDropLine(int row);

    int dropLineRow = -1; // the row above which the dragged rows would land; -1: none
    PageOrder rowOrder = PageOrder::Name;
    QString placeholder;
};

#endif
