// SPDX-License-Identifier: GPL-3.0-or-later
#include "items/imagelistwidget.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QLatin1String rowDragFormat("application/x-paginor-list-rows");

} // namespace

ImageListWidget::ImageListWidget(QWidget *parent) : QTreeWidget(parent)
{
    // Every row is one line of text, so the view need not measure rows one by one: with
    // thousands of rows that measuring made each change of flags or selection take seconds.
    setUniformRowHeights(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false); // the line between rows is drawn here
}

QMimeData *ImageListWidget::selectedRowsDragData() const
{
    auto *data = new QMimeData;
    // Which process and which list: a drag between two windows of the application is not
    // a move within one list.
    data->setData(rowDragFormat,
        QByteArray::number(QCoreApplication::applicationPid()) + ' '
            + QByteArray::number(quintptr(this)));
    return data;
}

PageOrder ImageListWidget::pageOrder() const
{
    return rowOrder;
}

void ImageListWidget::setPageOrder(PageOrder order)
{
    rowOrder = order;
}

bool ImageListWidget::isOwnRowDrag(const QMimeData *data) const
{
    if (!data || !data->hasFormat(rowDragFormat))
        return false;
    const QScopedPointer<QMimeData> own(selectedRowsDragData());
    return data->data(rowDragFormat) == own->data(rowDragFormat);
}

void ImageListWidget::mousePressEvent(QMouseEvent *event)
{
    // Dragging from a selected row moves the selection; from any other row it selects a range,
    // as it always has.
    const QModelIndex index = indexAt(event->position().toPoint());
    setDragEnabled(index.isValid() && selectionModel()->isSelected(index));
    QTreeWidget::mousePressEvent(event);
}

void ImageListWidget::startDrag(Qt::DropActions)
{
    if (!selectionModel()->hasSelection())
        return;
    // The drop moves the rows (through the window); nothing is removed here afterwards, as
    // the base class would do for a move.
    auto *drag = new QDrag(this);
    drag->setMimeData(selectedRowsDragData());
    drag->exec(Qt::MoveAction);
}

void ImageListWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (isOwnRowDrag(event->mimeData())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void ImageListWidget::dragMoveEvent(QDragMoveEvent *event)
{
    const QPoint position = event->position().toPoint();
    if (isOwnRowDrag(event->mimeData())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        showDropLine(rowBefore(position));
        const QRect area = viewport()->rect();
        if (position.y() < area.top() + autoScrollMargin()
            || position.y() > area.bottom() - autoScrollMargin())
            startAutoScroll();
    } else if (event->mimeData()->hasUrls()) {
        // Added pictures take their place in name order, so there is no line to show.
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void ImageListWidget::dragLeaveEvent(QDragLeaveEvent *event)
{
    showDropLine(-1);
    QTreeWidget::dragLeaveEvent(event);
}

void ImageListWidget::dropEvent(QDropEvent *event)
{
    showDropLine(-1);
    stopAutoScroll();
    const QMimeData *data = event->mimeData();
    if (isOwnRowDrag(data)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        emit selectedRowsDropped(rowBefore(event->position().toPoint()));
    } else if (data->hasUrls()) {
        event->acceptProposedAction();
        emit urlsDropped(data->urls());
    } else {
        event->ignore();
    }
}

// The upper half of a row means before it, the lower half after it; below the last row
// means at the end. Only the height counts, also beside the columns.
int ImageListWidget::rowBefore(const QPoint &position) const
{
    const QModelIndex index = indexAt(QPoint(0, position.y()));
    if (!index.isValid())
        return position.y() < 0 ? 0 : topLevelItemCount();
    const QRect rect = visualRect(index);
    return position.y() < rect.center().y() ? index.row() : index.row() + 1;
}

void ImageListWidget::showDropLine(int row)
{
    if (row == dropLineRow)
        return;
    dropLineRow = row;
    viewport()->update();
}

QString ImageListWidget::placeholderText() const
{
    return placeholder;
}

void ImageListWidget::setPlaceholderText(const QString &text)
{
    placeholder = text;
    viewport()->update();
}

void ImageListWidget::paintEvent(QPaintEvent *event)
{
    QTreeWidget::paintEvent(event);
    const int rows = topLevelItemCount();
    if (rows == 0 && !placeholder.isEmpty()) {
        QPainter painter(viewport());
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(viewport()->rect().adjusted(12, 12, -12, -12),
            Qt::AlignCenter | Qt::TextWordWrap, placeholder);
        return;
    }
    if (dropLineRow < 0 || rows == 0)
        return;
    const bool atEnd = dropLineRow >= rows;
    const QRect rect = visualRect(model()->index(atEnd ? rows - 1 : dropLineRow, 0));
    const int y = atEnd ? rect.bottom() : rect.top();
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawLine(0, y, viewport()->width(), y);
}
