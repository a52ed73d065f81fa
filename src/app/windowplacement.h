// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef WINDOWPLACEMENT_H
#define WINDOWPLACEMENT_H

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// `frame` moved, and made smaller where it must be, so that it lies within `available`. A frame
// that lies within already keeps its place and size.
QRect keptWithin(const QRect &frame, const QRect &available);

// Keeps a top-level window whole on the screen it mostly stands on (the primary screen when it
// stands on none): its frame within that screen's available area, clear of panels and docks.
void keepOnScreen(QWidget *window);

// Where a window stands, to tell whether the user has moved, resized or maximised it.
struct WindowPlace
{
    QPoint position; // of the frame
    QSize size; // of the window without its frame
    bool maximised = false;

    bool operator==(const WindowPlace &other) const
    {
        return position == other.position && size == other.size && maximised == other.maximised;
    }
    bool operator!=(const WindowPlace &other) const
    {
        return !(*this == other);
    }
};

WindowPlace placeOf(const QWidget *window);

#endif
