// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PAGEENCODER_H
#define PAGEENCODER_H

#include "pdf/pageoptions.h"
#include "pdf/pdfstream.h"

#include <QImage>

// The page's picture as the PDF stores it: 8-bit gray by qGray's weights (pure red is 87), with
// any transparency flattened onto white, since a page is white paper. Gives Format_Grayscale8.
QImage flattenedGray(const QImage &image);

// The same for colour pages: Format_RGB888 over white.
QImage flattenedRgb(const QImage &image);

// Encodes a Format_Grayscale8 or Format_RGB888 picture as an image stream of a page, placed at
// `position` on the display's pixel grid. Thread-safe; meant to run on the workers.
EncodedPage encodePage(const QImage &pixels, const QPoint &position, const PageOptions &options);

#endif
