// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PAGEIMAGE_H
#define PAGEIMAGE_H

#include "pages/pagerenderer.h"
#include "pdf/pageoptions.h"
#include "pdf/pdfstream.h"
#include "pictures/picturefaults.h"

#include <QImage>
#include <QList>
#include <QSize>

// What a page of the PDF looks like, read back from what the writer stores: the page preview
// shows the document's own pages, not a second rendering of the picture.

// The picture of an encoded page, decoded again: Flate (with or without PNG predictors, 8 or 4
// bits a sample, gray or colour) or DCT. Format_Grayscale8 or Format_RGB888; null for a blank
// page or data that do not decode.
QImage decodedPicture(const EncodedPage &page);

// The whole page of a display of `display` pixels: white (black for a black border), with the
// picture at its place.
// Format_Grayscale8, or Format_RGB888 for a colour picture.
QImage pageImage(const EncodedPage &page, const QSize &display);

// The pages one picture makes, as the PDF will show them.
struct PicturePreview
{
    QList<QImage> pages; // in reading order, each of the display's size
    bool readable = false;
    PictureFault fault = PictureFault::None;
    // Of a row of a strip run: the pages are cut from the strip, and the first of them is this
    // page of the run's (from 0).
    bool strip = false;
    int firstPage = 0;
};

// Made by makePicturePages(), as the writer makes them, then decoded again. Thread-safe.
PicturePreview previewPages(
    const PageSource &source, const QSize &display, const PageOptions &options);

// The pages that hold rows of picture `index` (counted within the run) of the strip run `run`
// of `sources` (pageRuns()): the page its first rows lie on and those that begin in it, made by
// makeRunPages() as the writer makes them. Thread-safe.
PicturePreview previewStripPages(const QList<PageSource> &sources, const PageRun &run,
    qsizetype index, const QSize &display, const PageOptions &options);

#endif
