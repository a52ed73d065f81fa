// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/splithandle.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QStyleOption>
#include <QStylePainter>

#include <algorithm>

SplitHandle::SplitHandle(QBoxLayout *layout, QWidget *left, QWidget *right, QWidget *parent) :
    QWidget(parent), layout(layout), left(left), right(right)
{
    setCursor(Qt::SplitHCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    layout->insertWidget(layout->indexOf(right), this, 0);
}

QSize SplitHandle::sizeHint() const
{
    return QSize(style()->pixelMetric(QStyle::PM_SplitterWidth, nullptr, this), 0);
}

void SplitHandle::setShares(int leftWidth, int rightWidth)
{
    if (leftWidth <= 0 || rightWidth <= 0)
        return;
    layout->setStretch(layout->indexOf(left), leftWidth);
    layout->setStretch(layout->indexOf(right), rightWidth);
}

void SplitHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        grabOffset = event->position().toPoint().x();
}

void SplitHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const int total = left->width() + right->width();
    // Where the handle's left edge is wanted, as a width of the left widget.
    const int wanted = mapTo(parentWidget(), event->position().toPoint()).x() - grabOffset
        - left->x() - layout->spacing();
    const int leftWidth = std::clamp(wanted, std::min(left->minimumSizeHint().width(), total),
        std::max(total - right->minimumSizeHint().width(), 0));
    if (leftWidth <= 0 || leftWidth >= total)
        return;
    setShares(leftWidth, total - leftWidth);
    emit moved(leftWidth, total - leftWidth);
}

void SplitHandle::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    option.state |= QStyle::State_Horizontal;
    painter.drawControl(QStyle::CE_Splitter, option);
}
