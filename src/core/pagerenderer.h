#ifndef PAGERENDERER_H
#define PAGERENDERER_H

#include "core/rotation.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

// One page of the document: a picture file and how it is turned.
struct PageSource
{
    QString path;
    Turn turn = Turn::None;
};

// A page ready to be drawn: the picture turned and fitted to the display, and where its top-left
// corner sits on the display's pixel grid. A file that could not be read gives a null image
// (a blank page) and readable = false.
struct PreparedPage
{
    QImage image;
    QPoint position;
    bool readable = false;
};

// Loads, turns and fits one picture for a display of `display` pixels. Thread-safe.
PreparedPage preparePage(const PageSource &source, const QSize &display);

// Centres an image on the display by integer division (768 x 935 and 768 x 500 give (0, 217)).
QPoint pagePlacement(const QSize &display, const QSize &image);

#endif
