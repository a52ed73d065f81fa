// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/devicelabel.h"

#include "settings/presets.h"

#include <QMouseEvent>
#include <QStatusBar>

DeviceLabel::DeviceLabel(QStatusBar *statusBar) : QLabel(statusBar)
{
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr("The display the PDF is made for; click to change it"));
    statusBar->addPermanentWidget(this);
}

void DeviceLabel::showDisplay(int width, int height, double dpi, bool colour)
{
    setText(displayDescription(width, height, dpi, colour));
    setAccessibleName(tr("Display: %1").arg(text()));
}

void DeviceLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}
