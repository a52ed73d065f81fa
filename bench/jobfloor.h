// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef JOBFLOOR_H
#define JOBFLOOR_H

#include "pages/pagerenderer.h"

#include <QList>
#include <QSize>
#include <QString>

#include <functional>

// Pictures for bench_pdfjob from a folder, and the floor it measures the job against.

// The pictures of a folder and the folders below it, in name order, each turned as `turnFor`
// says from its size.
QList<PageSource> listPictures(
    const QString &folder, const std::function<Turn(const QSize &)> &turnFor);

// Times each picture's decode once, as the job decodes it for a page of `box`, and writes them
// to the file `order`, the longest first.
bool writeFloorOrder(const QList<PageSource> &pages, const QSize &box, const QString &order);
QList<PageSource> readFloorOrder(const QString &order);

// The least decoding that can make each page, on `threads` threads; 0 when every picture was
// read.
int runFloor(const QList<PageSource> &pages, const QSize &box, int threads);

#endif
