// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PAGEOPTIONS_H
#define PAGEOPTIONS_H

#include "pages/pagetreatments.h"

#include <QString>

// How the pictures of the pages are stored in the PDF.
enum class PageEncoding {
    Lossless, // 8-bit gray (or colour), Flate with PNG row predictors: the pixels exactly
    Gray16, // the 16 gray levels e-ink screens show, 4 bits per pixel, Flate
    Jpeg, // DCT at a chosen quality: smallest for photos, rings around sharp line art
};

// "lossless", "gray16", "jpeg".
QString pageEncodingToText(PageEncoding encoding);
// The encoding named by `text` (as written by pageEncodingToText, any letter case); `ok`, when
// given, says whether the text named one. An unknown text gives Lossless.
PageEncoding pageEncodingFromText(const QString &text, bool *ok = nullptr);

// Everything besides the display that decides how a page is made, built from the settings (and
// the command line) and handed to the PDF writer as one value.
struct PageOptions
{
    PageEncoding encoding = PageEncoding::Lossless;
    // Floyd-Steinberg dithering when reducing to 16 gray levels.
    bool dither = false;
    // 1 to 100, for PageEncoding::Jpeg.
    int jpegQuality = 88;
    // Splitting, trimming, tone and colour for e-ink screens; all off by default.
    PageTreatments treatments;
};

// The options of a book read right to left: the PDF says so to its viewers, and a split of its
// spreads in the other order (ltr) becomes rtl; a turned spread and Both follow `rightToLeft` by
// themselves.
PageOptions readingRightToLeft(PageOptions options);

#endif
