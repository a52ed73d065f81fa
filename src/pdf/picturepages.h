// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PICTUREPAGES_H
#define PICTUREPAGES_H

#include "pages/pagerenderer.h"
#include "pdf/pageencoder.h"
#include "pdf/pageoptions.h"
#include "pictures/picturefaults.h"

#include <QList>
#include <QSize>

// What the workers make of one picture: its pages, encoded (a picture that cannot be read gives
// one blank page).
struct PicturePages
{
    QList<EncodedPage> pages;
    bool readable = false;
    // What is wrong with the picture: why it could not be read, or that it was read only in
    // part (its pages show what could be read).
    PictureFault fault = PictureFault::None;
};

// The picture's pages as they go into the document: decoded, turned, treated, fitted to `display`,
// made gray (or kept in colour) and encoded. A picture that could not be read, or whose pages
// found no memory, gives one blank page and is not readable; the run goes on with the next.
// The fault of a picture that could not be read comes from its header (checkPicture()).
PicturePages makePicturePages(
    const PageSource &source, const QSize &display, const PageOptions &options);

#endif
