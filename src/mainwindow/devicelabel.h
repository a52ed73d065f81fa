// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DEVICELABEL_H
#define DEVICELABEL_H

#include <QLabel>

class QStatusBar;

// On the right of the status bar for good: the display the book is made for ("Kobo Libra 7" ·
// 1264×1680 · 300 dpi"). Clicking it asks for the settings (as Configure, C, does from the
// keyboard).
class DeviceLabel : public QLabel
{
    Q_OBJECT

public:
    explicit DeviceLabel(QStatusBar *statusBar);

    void showDisplay(int width, int height, double dpi, bool colour);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

#endif
