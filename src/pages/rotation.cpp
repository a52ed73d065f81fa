// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotation.h"

QString orientationText(const QSize &size)
{
    return size.width() < size.height() ? QStringLiteral("V") : QStringLiteral("H");
}

RotationFlags automaticRotationFlags(const QSize &size, AutoSelectMode mode)
{
    RotationFlags flags;
    if (orientationText(size) == QLatin1String("H") && mode != NoRotation) {
        flags.rotateLeft = mode == RotateLeft ? QStringLiteral("true") : QStringLiteral("false");
        flags.rotateRight = mode == RotateRight ? QStringLiteral("true") : QStringLiteral("false");
    }
    return flags;
}

Turn turnFromFlags(const QString &rotateLeft, const QString &rotateRight)
{
    if (rotateLeft == QLatin1String("true"))
        return Turn::Left;
    if (rotateRight == QLatin1String("true"))
        return Turn::Right;
    return Turn::None;
}
