// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/appshell.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QPoint centeredPosition(const QSize &desktop, const QSize &window)
{
    return QPoint((desktop.width() - window.width()) / 2, (desktop.height() - window.height()) / 2);
}

void centerOnDesktop(QWidget *widget)
{
    if (!widget)
        return;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    widget->move(centeredPosition(screen->virtualGeometry().size(), widget->size()));
}
