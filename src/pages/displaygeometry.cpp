// SPDX-License-Identifier: GPL-3.0-or-later
#include "displaygeometry.h"

#include <QCoreApplication>

#include <cmath>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("DisplayGeometry", text);
}

// One page's pixels are held at 32 bits while the page is prepared, in as many copies as there
// are pictures in hand: 64 megapixels (256 MB each) is far beyond any e-book reader's display
// (the largest have about 5) and keeps a run's pages within a few gigabytes at most.
constexpr double mostPagePixels = 64e6;

// PDF readers refuse pages larger than 14,400 units (200 inches) each way.
constexpr double largestPagePoints = 14400.0;

} // namespace

DisplayProblem displayProblem(const DisplayGeometry &display)
{
    using Value = DisplayProblem::Value;
    // The printer's resolution is the DPI without its fraction, so it must be at least 1.
    if (!std::isfinite(display.dpi) || display.dpi < 1.0)
        return { Value::Dpi,
            tr("The display DPI is %1, but it must be at least 1.").arg(display.dpi) };
    if (display.width <= 0)
        return {
            Value::Width,
            tr("The display width is %1 pixels, but it must be greater than 0.").arg(display.width)
        };
    if (display.height <= 0)
        return { Value::Height,
            tr("The display height is %1 pixels, but it must be greater than 0.")
                .arg(display.height) };
    // In floating point: two sides near INT_MAX overflow even a 64-bit product.
    if (double(display.width) * display.height > mostPagePixels)
        return { Value::Size,
            tr("The display size of %1 x %2 pixels is too large to hold a page's picture in "
               "memory.")
                .arg(display.width)
                .arg(display.height) };
    // Readers take a page narrower than a point for an empty one.
    const QSizeF page = pagePoints(display);
    if (page.width() > largestPagePoints || page.height() > largestPagePoints)
        return { Value::Size,
            tr("The display size of %1 x %2 pixels at %3 DPI gives a page of %4 x %5 inches, "
               "larger than the 200 inches a PDF page may measure.")
                .arg(display.width)
                .arg(display.height)
                .arg(display.dpi)
                .arg(page.width() / 72.0, 0, 'f', 1)
                .arg(page.height() / 72.0, 0, 'f', 1) };
    if (page.width() < 1.0 || page.height() < 1.0)
        return { Value::Size,
            tr("The display size of %1 x %2 pixels at %3 DPI gives a page smaller than one "
               "point.")
                .arg(display.width)
                .arg(display.height)
                .arg(display.dpi) };
    return {};
}

QString displayGeometryProblem(const DisplayGeometry &display)
{
    return displayProblem(display).text;
}

QSizeF pagePoints(const DisplayGeometry &display)
{
    return QSizeF(display.width * 72.0 / display.dpi, display.height * 72.0 / display.dpi);
}
