// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windowplacement.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

QRect keptWithin(const QRect &frame, const QRect &available)
{
    const QSize size = frame.size().boundedTo(available.size());
    const int x = std::clamp(frame.x(), available.left(), available.right() - size.width() + 1);
    const int y = std::clamp(frame.y(), available.top(), available.bottom() - size.height() + 1);
    return QRect(QPoint(x, y), size);
}

void keepOnScreen(QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect kept = keptWithin(frame, screen->availableGeometry());
    if (kept == frame)
        return;
    // The frame (title bar, borders) is the platform's; only the window inside it can shrink.
    window->resize(kept.size() - (frame.size() - window->size()));
    window->move(kept.topLeft());
}

bool DialogsOnScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        auto *dialog = qobject_cast<QDialog *>(watched);
        // The frame is known once the window is up: placed from the event loop.
        if (dialog && dialog->isWindow())
            QTimer::singleShot(0, dialog, [dialog] { keepOnScreen(dialog); });
    }
    return QObject::eventFilter(watched, event);
}

WindowPlace placeOf(const QWidget *window)
{
    return { window->pos(), window->size(), window->isMaximized() };
}
