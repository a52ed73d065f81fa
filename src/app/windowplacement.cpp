// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windowplacement.h"

#include <QDataStream>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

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

bool isRestorablePlace(const QByteArray &saved)
{
    // As QWidget::saveGeometry() writes it: a mark, the format's version (1 to 3), the frame and
    // the normal geometry, the screen, two flags, from 2.0 the screen's width, from 3.0 the
    // geometry.
    QDataStream stream(saved);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 mark = 0;
    quint16 major = 0;
    quint16 minor = 0;
    stream >> mark >> major >> minor;
    if (mark != 0x1D9D0CB || major < 1 || major > 3)
        return false;
    QList<QRect> rects(2);
    qint32 screen = 0;
    quint8 maximised = 0;
    quint8 fullScreen = 0;
    qint32 screenWidth = 0;
    stream >> rects[0] >> rects[1] >> screen >> maximised >> fullScreen;
    if (major > 1)
        stream >> screenWidth;
    if (major > 2)
        stream >> rects.emplace_back();
    if (stream.status() != QDataStream::Ok)
        return false;
    // Corners counted in 64 bits, so that their distance cannot overflow here.
    const auto fits = [](qint64 first, qint64 last) {
        return std::abs(first) <= QWIDGETSIZE_MAX && std::abs(last) <= QWIDGETSIZE_MAX
            && last - first + 1 >= 0 && last - first + 1 <= QWIDGETSIZE_MAX;
    };
    return std::all_of(rects.cbegin(), rects.cend(), [&fits](const QRect &rect) {
        return fits(rect.left(), rect.right()) && fits(rect.top(), rect.bottom());
    });
}

WindowPlace placeOf(const QWidget *window)
{
    return { window->pos(), window->size(), window->isMaximized() };
}
