// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef APPSHELL_H
#define APPSHELL_H

#include <QPoint>
#include <QSize>

class QWidget;

// Top-left corner that puts a window of `window` size in the middle of a desktop of `desktop`
// size. Integer division truncates toward zero, so a window larger than the desktop gets a
// negative position (a difference of -25 gives -12).
QPoint centeredPosition(const QSize &desktop, const QSize &window);

// Moves the widget to the middle of the whole virtual desktop. A null widget is ignored.
void centerOnDesktop(QWidget *widget);

#endif
