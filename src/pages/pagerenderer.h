// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PAGERENDERER_H
#define PAGERENDERER_H

#include "pages/pagetreatments.h"
#include "pages/rotation.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

// One page of the document: a picture file and how it is turned.
struct PageSource
{
    QString path;
    Turn turn = Turn::None;
    // Upright, as the picture's header gives it when it is listed; invalid when not known.
    QSize size = QSize();
};

// A page ready to be drawn: the picture turned and fitted to the display, and where its top-left
// corner sits on the display's pixel grid. A file that could not be read gives a null image
// (a blank page) and readable = false.
struct PreparedPage
{
    QImage image;
    QPoint position;
    bool readable = false;
    // Only part of the picture could be read (a JPEG cut short): the rest of the page is white.
    bool cutShort = false;
};

// `image` smoothly scaled to `size`: the pixels QImage::scaled() gives with
// Qt::SmoothTransformation, in fewer copies; the scale that fits each page. Thread-safe.
QImage smoothlyScaled(QImage image, const QSize &size);

// Loads, turns and fits one picture for a display of `display` pixels. Thread-safe.
PreparedPage preparePage(const PageSource &source, const QSize &display);

// The pages one picture gives with `treatments`, in reading order: its margins trimmed, a spread
// split into its halves or turned (or both, the turned spread first: see SpreadSplit), each
// turned and fitted (enlarged only when asked). The pixels are as
// decoded: gray, colour and tone are the encoder's business. A file that could not be read gives
// one blank page. With the default treatments this is preparePage(). Thread-safe.
QList<PreparedPage> preparePages(
    const PageSource &source, const QSize &display, const PageTreatments &treatments);

// How many pages the picture makes with `treatments` (see pagesOfPicture()); a size that is not
// known is read from the header when it matters. A long strip is counted by pageRuns().
int pagesOf(const PageSource &source, const PageTreatments &treatments);

// Pictures that make their pages together: a run of long strips (longstrips.h) joined into one,
// so that a panel cut across two files is whole, or a single picture. A strip run is pictures
// next to each other in the list from one folder, archive, PDF or TIFF, each a long strip of
// the same width; it ends once it holds 32 pages' rows, so that a worker hands its pages on.
struct PageRun
{
    qsizetype first = 0;
    qsizetype count = 1;
    // As the PDF will hold them; for a strip run, the least it makes (stripPageCount()): its
    // cuts in gutters may add pages, which only cutting it tells.
    int pages = 1;
    bool strip = false;
};
// The runs of `sources`, in order, every source in one. Without long strips each picture is a
// run of its own with pagesOf() pages.
QList<PageRun> pageRuns(
    const QList<PageSource> &sources, const QSize &display, const PageTreatments &treatments);
// The pages of all of them, as the PDF will hold them (at least, with strip runs).
int pagesOf(
    const QList<PageSource> &sources, const QSize &display, const PageTreatments &treatments);

// The sources with every size that matters to their number of pages read from the headers, so
// that counting them again costs nothing.
QList<PageSource> withSizesForCounting(QList<PageSource> sources, const PageTreatments &treatments);

// Centres an image on the display by integer division (768 x 935 and 768 x 500 give (0, 217)).
QPoint pagePlacement(const QSize &display, const QSize &image);

#endif
