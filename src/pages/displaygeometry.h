// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DISPLAYGEOMETRY_H
#define DISPLAYGEOMETRY_H

#include <QSizeF>
#include <QString>

// The e-book reader's display: the page of the PDF has its size.
struct DisplayGeometry
{
    double dpi = 157.52;
    int width = 768;
    int height = 935;
};

// Why no document can be written for a display: zero or negative DPI, width or height, a page
// of more than 64 megapixels, or one larger than the 200 x 200 inches a PDF page may measure.
struct DisplayProblem
{
    // The value at fault; `Size` is width and height together (with the DPI, for inches).
    enum class Value { None, Dpi, Width, Height, Size };
    Value value = Value::None;
    // For the user: names the impossible value, but not where to change it (a dialog, an
    // option), which only the caller knows.
    QString text;
};
DisplayProblem displayProblem(const DisplayGeometry &display);

// displayProblem()'s text: empty when a document can be written for this display.
QString displayGeometryProblem(const DisplayGeometry &display);

// The page in points: the display's size divided by its DPI, fractions kept.
QSizeF pagePoints(const DisplayGeometry &display);

#endif
