// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef STRIPPAGES_H
#define STRIPPAGES_H

#include "pages/pagerenderer.h"

#include <QList>
#include <QSize>

#include <functional>

// A page cut from a run of long strips, and the pictures of the run (counted from 0) whose rows
// it holds: the one its top row comes from, and the one its bottom row comes from.
struct StripPage
{
    PreparedPage page;
    qsizetype firstPicture = 0;
    qsizetype lastPicture = 0;
};

// How each picture of the run was read.
struct StripPicture
{
    bool readable = false;
    // Only part of it could be read (a JPEG cut short): the rest of its rows are white.
    bool cutShort = false;
};

// The pages of the strip run `run` of `sources` (pageRuns()), in reading order, handed to `take`
// one by one as they are cut; `take` returns false to stop there. The pictures are decoded one
// after another and scaled to the pages' width; only the rows of the page being cut and of the
// picture being read are held, so that a chapter of any length takes the memory of a few pages.
// Each picture keeps the rows its listed size gives it: a picture that cannot be read gives white
// rows, and the run its pages as counted. The pixels are as decoded: gray, colour and tone are
// the encoder's business. Thread-safe.
QList<StripPicture> prepareStripPages(const QList<PageSource> &sources, const PageRun &run,
    const QSize &display, const PageTreatments &treatments,
    const std::function<bool(const StripPage &)> &take);

#endif
