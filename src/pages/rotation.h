// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ROTATION_H
#define ROTATION_H

#include <QSize>
#include <QString>
#include <QtGlobal>

// How pictures that are at least as wide as tall get marked for turning when they are added.
enum AutoSelectMode : qint32 { NoRotation = 0, RotateLeft = 1, RotateRight = 2 };

// A quarter turn as seen on the page: Left is counter-clockwise, Right is clockwise.
enum class Turn { None, Left, Right };

// The two rotation cells of a list row: "true", "false" or empty.
struct RotationFlags
{
    QString rotateLeft;
    QString rotateRight;
};

// "V" when the picture is taller than wide, else "H" (a square or unreadable picture is "H").
QString orientationText(const QSize &size);

// The flags a new row gets: only "H" pictures are marked, and only when a rule is chosen.
RotationFlags automaticRotationFlags(const QSize &size, AutoSelectMode mode);

// A flag counts only when it is exactly "true"; left wins when both are set.
Turn turnFromFlags(const QString &rotateLeft, const QString &rotateRight);

#endif
