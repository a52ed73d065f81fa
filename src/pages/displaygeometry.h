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

// Empty when a document can be written for this display; otherwise a message for the user that
// names the impossible setting (zero or negative DPI, width or height, a page of more than 64
// megapixels, or one larger than the 200 x 200 inches a PDF page may measure) and says where to
// change it.
QString displayGeometryProblem(const DisplayGeometry &display);

// The page in points: the display's size divided by its DPI, fractions kept.
QSizeF pagePoints(const DisplayGeometry &display);

#endif
