// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PAGETREATMENTS_H
#define PAGETREATMENTS_H

#include "pages/rotation.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>

// What becomes of a spread (a landscape picture that is not turned):
// - Off: one page, the spread whole;
// - LeftToRight, RightToLeft: two pages, its halves, the left or the right one first;
// - Rotate: one page, the spread turned a quarter turn to fill the page: clockwise, so that its
//   left half is on top, unless the book reads right to left (`rightToLeft`), then the other
//   way, so that the half read first is on top either way (on a display wider than tall,
//   where the spread fills the page as it stands, it is not turned);
// - Both: three pages, the turned spread (as Rotate) and then its halves, in the reading order
//   of `rightToLeft` (left half first unless it is set).
enum class SpreadSplit { Off, LeftToRight, RightToLeft, Rotate, Both };

// "off", "ltr", "rtl", "rotate", "both": the texts of the settings file and of paginor-cli.
QString spreadSplitToText(SpreadSplit split);
// Any other text gives Off, and `ok` (when given) false.
SpreadSplit spreadSplitFromText(const QString &text, bool *ok = nullptr);

// The colour of the page around the picture: White (paper), Black, or Auto: black for a
// picture whose outer rows and columns are mostly dark (hasDarkEdges()), white otherwise.
enum class PageBorder { White, Black, Auto };

// "white", "black", "auto"; any other text gives White, and `ok` (when given) false.
QString pageBorderToText(PageBorder border);
PageBorder pageBorderFromText(const QString &text, bool *ok = nullptr);

// How pages are made for e-ink screens. With the defaults every page is the picture as it is,
// turned and fitted: nothing is split, cut, retoned or kept in colour.
struct PageTreatments
{
    SpreadSplit splitSpreads = SpreadSplit::Off;
    bool trimMargins = false;
    bool autoContrast = false;
    double gamma = 1.0; // used within minimumGamma..maximumGamma; below 1 darkens mid-tones
    bool colour = false;
    bool rightToLeft = false;
    bool enlarge = true;
    PageBorder border = PageBorder::White;
    // Pictures much taller than the display (longstrips.h) become pages of its proportions.
    bool longStrips = false;

    bool operator==(const PageTreatments &other) const;
    bool operator!=(const PageTreatments &other) const
    {
        return !(*this == other);
    }
};

constexpr double minimumGamma = 0.5;
constexpr double maximumGamma = 2.0;

// A spread is a landscape picture (wider than tall) that is not turned: a turned row is read
// sideways as one page, so the rows marked RL or RR are never split.
bool isSplitSpread(const QSize &size, Turn turn);

// How many pages a picture of `size` (upright, as its header gives it) makes with `treatments`:
// for a spread two when it is split, three for Both, otherwise one. Known before the picture is
// decoded.
int pagesOfPicture(const QSize &size, Turn turn, const PageTreatments &treatments);

// Whether the number of pages depends on the pictures' sizes: false when every picture makes one
// page (spreads kept whole or turned), so that no header needs reading to count them.
bool pageCountDependsOnSize(const PageTreatments &treatments);

// Which way a spread is turned by Rotate and Both (see SpreadSplit).
Turn spreadTurn(const PageTreatments &treatments);

// The two halves of a picture of `size`, in reading order: the left half first for
// LeftToRight, the right half first for RightToLeft. An odd pixel goes to the right half.
QList<QRect> spreadHalves(const QSize &size, SpreadSplit order);

// The part of `image` left once uniform margins are cut. The rule, in gray levels:
// - the border colour is the median of the outermost pixels (the frame); margins are cut only
//   when it is near white (192 or lighter) or near black (63 or darker);
// - a pixel matches the border when it lies within 32 levels of the border colour;
// - a page whose pixels match for 98 % or more is mostly blank and is not cut at all;
// - from each edge inwards, a row (or column) is margin when 99 % or more of its pixels match,
//   so a few specks of dust do not stop the cut, but a line of text or a page number does;
// - of the margin found, 1 % of the side (height for top and bottom, width for left and right)
//   is kept, and at most 10 % of the side is cut.
// Page numbers and running heads in the margin therefore usually stay, with the margin outside
// them cut. A null image gives an empty rectangle.
QRect trimmedArea(const QImage &image);

// The size at which a picture of size `picture` is placed on a display of size `display`: the
// largest size of its proportions that fits, at least one pixel each way. Without `enlarge`, a
// picture that fits already keeps its own size.
QSize fittedSize(const QSize &picture, const QSize &display, bool enlarge);

// Pixel counts per gray level (0 black .. 255 white).
using GrayHistogram = std::array<qint64, 256>;
// A new gray level for every gray level.
using ToneCurve = std::array<uchar, 256>;

// Transparent pixels count as white, as they look on a page.
GrayHistogram grayHistogram(const QImage &image);

// The curve for a page with `histogram`. With `stretch`, the level below which the darkest
// 0.5 % of the pixels lie becomes black and the level above which the brightest 0.5 % lie
// becomes white, linearly in between, each end only where the page has what it stands for:
// - the dark end only when the page has near-black ink: that level is 63 or darker;
// - the light end only when it has near-white paper: that level is 192 or lighter.
// These are the levels the trim rule calls near black and near white (the quarters of the range
// next to black and white): a page whose darkest pixels are lighter than that has no black ink
// (pencil, screen tone, flat gray panels) and keeps its darks, and one whose lightest are darker
// has no paper to whiten (a night scene) and keeps its lights; stretching them would make gray
// black or white. An end within 3 levels of black or white stays as it is, and a nearly flat
// page (both levels less than 32 apart) keeps its levels, as its noise would otherwise become
// black and white. Then the gamma (held to minimumGamma..maximumGamma) maps x in 0..1 to
// x^(1/gamma): below 1 it darkens mid-tones, above 1 it lightens them.
ToneCurve toneCurve(const GrayHistogram &histogram, bool stretch, double gamma);

bool isIdentity(const ToneCurve &curve);

// True when the outer rows and columns of `image` (a band of 1 % of each side, at least one
// pixel) are mostly dark: half of their pixels or more at gray level 63 or darker, the trim
// rule's near black. Transparent pixels count as white. False for a null image.
bool hasDarkEdges(const QImage &image);

// Whether the page around `image` is black with `border`.
bool blackBorder(PageBorder border, const QImage &image);

// Applies the curve to every colour channel (alpha stays). Grayscale8, RGB888, RGB32 and ARGB32
// are changed in place; other formats are converted to one of these first.
void applyToneCurve(QImage &image, const ToneCurve &curve);

#endif
