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
    // Of a picture of a strip run: its first rows lie on the page before its own, which an
    // earlier picture of the run begins.
    bool startsOnEarlierPage = false;
};

// The picture's pages as they go into the document: decoded, turned, treated, fitted to `display`,
// made gray (or kept in colour) and encoded. A picture that could not be read, or whose pages
// found no memory, gives one blank page and is not readable; the run goes on with the next.
// The fault of a picture that could not be read comes from its header (checkPicture()).
PicturePages makePicturePages(
    const PageSource &source, const QSize &display, const PageOptions &options);

// The pages of each picture of `run` (pageRuns()) of `sources`, one PicturePages each, in order:
// makePicturePages() for a single picture; for a strip run, the pages it is cut into, each
// belonging to the picture its top row comes from (a picture may have none). A picture of a
// strip run that cannot be read gives white rows where it would be, and is not readable. With
// `through` (counted within the run), a strip run is cut no further than the page after the
// last rows of that picture.
QList<PicturePages> makeRunPages(const QList<PageSource> &sources, const PageRun &run,
    const QSize &display, const PageOptions &options, qsizetype through = -1);

#endif
