// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef WINDOWPLACEMENT_H
#define WINDOWPLACEMENT_H

#include <QByteArray>
#include <QObject>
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

// Keeps every dialog of the application whole on its screen once it is shown, as keepOnScreen()
// keeps a window: one larger than the screen is made as small as its layout allows and put
// where its title bar and buttons can be reached. Installed on the application by the window.
class DialogsOnScreen : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Whether `saved` (QWidget::saveGeometry(), as config.ini keeps it) is a place a window can take:
// whole, and with every rectangle in it of a size and position a widget can have. A place
// edited by hand may hold corners whose distance overflows, which Qt would turn into a window
// too small to use.
bool isRestorablePlace(const QByteArray &saved);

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
