// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SPLITHANDLE_H
#define SPLITHANDLE_H

#include <QWidget>

class QBoxLayout;

// The bar between two widgets of a horizontal box layout that the user drags to share the width
// between them. It sets the layout's stretch factors to the widths chosen, so that the two keep
// that proportion as the window changes size, as they keep 2 : 1 before anyone drags.
class SplitHandle : public QWidget
{
    Q_OBJECT

public:
    // Goes into `layout` between `left` and `right`, which stand side by side in it.
    SplitHandle(QBoxLayout *layout, QWidget *left, QWidget *right, QWidget *parent);

    // Shares the width as `leftWidth` : `rightWidth`.
    void setShares(int leftWidth, int rightWidth);

    QSize sizeHint() const override;

signals:
    // The user dragged the handle; the widths are those now shared.
    void moved(int leftWidth, int rightWidth);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QBoxLayout *layout;
    QWidget *left;
    QWidget *right;
    int grabOffset = 0;
};

#endif
