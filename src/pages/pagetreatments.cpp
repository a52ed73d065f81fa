// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagetreatments.h"

#include "pages/rotation.h"
#include "pictures/imageloading.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int nearWhite = 192;
constexpr int nearBlack = 63;
constexpr int borderTolerance = 32;
constexpr double blankShare = 0.98;
constexpr double marginShare = 0.99;
constexpr double keptShare = 0.01;
constexpr double cutShare = 0.10;
constexpr int measuredSide = 1024;

constexpr double clippedShare = 0.005;
constexpr int spanSlack = 3;
constexpr int flatSpan = 32;

// The picture in gray levels, transparent parts over white, for measuring (not for the page).
QImage grayForAnalysis(const QImage &image)
{
    if (image.format() == QImage::Format_Grayscale8)
        return image;
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_Grayscale8);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat.convertToFormat(QImage::Format_Grayscale8);
}

// The median gray level of the outermost rows and columns.
int frameMedian(const QImage &gray)
{
    GrayHistogram counts {};
    const int width = gray.width();
    const int height = gray.height();
    for (int y = 0; y < height; ++y) {
        const uchar *line = gray.constScanLine(y);
        if (y == 0 || y == height - 1) {
            for (int x = 0; x < width; ++x)
                ++counts[line[x]];
        } else {
            ++counts[line[0]];
            ++counts[line[width - 1]];
        }
    }
    const qint64 total = 2LL * width + 2LL * (height - 2);
    qint64 seen = 0;
    for (int level = 0; level < 256; ++level) {
        seen += counts[level];
        if (2 * seen >= total)
            return level;
    }
    return 255;
}

// How far in from one edge the margin may be cut, in pixels of a side `side` long: the run of
// margin lines from that edge (each measured line standing for `step` pixels), less the part
// kept, at most the share of the side that may go.
int marginCut(const std::vector<int> &matches, int lineLength, int side, int step, bool fromEnd)
{
    const int lines = int(matches.size());
    const int kept = qRound(side * keptShare);
    const int limit = int(side * cutShare);
    int run = 0;
    while (run < lines && run * step < limit + kept) {
        const int index = fromEnd ? lines - 1 - run : run;
        if (matches[index] < marginShare * lineLength)
            break;
        ++run;
    }
    return std::clamp(run * step - kept, 0, limit);
}

} // namespace

QString spreadSplitToText(SpreadSplit split)
{
    switch (split) {
    case SpreadSplit::LeftToRight:
        return QStringLiteral("ltr");
    case SpreadSplit::RightToLeft:
        return QStringLiteral("rtl");
    case SpreadSplit::Rotate:
        return QStringLiteral("rotate");
    case SpreadSplit::Both:
        return QStringLiteral("both");
    case SpreadSplit::Off:
        break;
    }
    return QStringLiteral("off");
}

SpreadSplit spreadSplitFromText(const QString &text, bool *ok)
{
    for (const SpreadSplit split : { SpreadSplit::Off, SpreadSplit::LeftToRight,
             SpreadSplit::RightToLeft, SpreadSplit::Rotate, SpreadSplit::Both }) {
        if (text == spreadSplitToText(split)) {
            if (ok)
                *ok = true;
            return split;
        }
    }
    if (ok)
        *ok = false;
    return SpreadSplit::Off;
}

QString pageBorderToText(PageBorder border)
{
    switch (border) {
    case PageBorder::Black:
        return QStringLiteral("black");
    case PageBorder::Auto:
        return QStringLiteral("auto");
    case PageBorder::White:
        break;
    }
    return QStringLiteral("white");
}

PageBorder pageBorderFromText(const QString &text, bool *ok)
{
    for (const PageBorder border : { PageBorder::White, PageBorder::Black, PageBorder::Auto }) {
        if (text == pageBorderToText(border)) {
            if (ok)
                *ok = true;
            return border;
        }
    }
    if (ok)
        *ok = false;
    return PageBorder::White;
}

bool PageTreatments::operator==(const PageTreatments &other) const
{
    return splitSpreads == other.splitSpreads && trimMargins == other.trimMargins
        && autoContrast == other.autoContrast && gamma == other.gamma && colour == other.colour
        && rightToLeft == other.rightToLeft && enlarge == other.enlarge && border == other.border
        && longStrips == other.longStrips;
}

bool isSplitSpread(const QSize &size, Turn turn)
{
    return turn == Turn::None && size.width() > size.height();
}

int pagesOfPicture(const QSize &size, Turn turn, const PageTreatments &treatments)
{
    if (!isSplitSpread(size, turn))
        return 1;
    switch (treatments.splitSpreads) {
    case SpreadSplit::LeftToRight:
    case SpreadSplit::RightToLeft:
        return 2;
    case SpreadSplit::Both:
        return 3;
    case SpreadSplit::Off:
    case SpreadSplit::Rotate:
        break;
    }
    return 1;
}

bool pageCountDependsOnSize(const PageTreatments &treatments)
{
    return treatments.longStrips
        || (treatments.splitSpreads != SpreadSplit::Off
            && treatments.splitSpreads != SpreadSplit::Rotate);
}

Turn spreadTurn(const PageTreatments &treatments)
{
    return treatments.rightToLeft ? Turn::Left : Turn::Right;
}

QList<QRect> spreadHalves(const QSize &size, SpreadSplit order)
{
    const int leftWidth = size.width() / 2;
    const QRect left(0, 0, leftWidth, size.height());
    const QRect right(leftWidth, 0, size.width() - leftWidth, size.height());
    if (order == SpreadSplit::RightToLeft)
        return { right, left };
    return { left, right };
}

QRect trimmedArea(const QImage &image)
{
    if (image.isNull())
        return QRect();
    const QRect whole = image.rect();
    if (image.width() < 3 || image.height() < 3)
        return whole;

    // Measured on every step-th pixel each way, about a thousand across: a margin is found
    // to within a step, which is less than a pixel of any display's page.
    const int step = qMax(1, qCeil(qMax(image.width(), image.height()) / double(measuredSide)));
    const QImage gray
        = grayForAnalysis(step == 1 ? image
                                    : image.scaled(image.width() / step, image.height() / step,
                                        Qt::IgnoreAspectRatio, Qt::FastTransformation));
    const int border = frameMedian(gray);
    if (border > nearBlack && border < nearWhite)
        return whole;

    // One pass counts the matching pixels of every row and every column.
    const int width = gray.width();
    const int height = gray.height();
    std::vector<int> rowMatches(height, 0);
    std::vector<int> columnMatches(width, 0);
    qint64 allMatches = 0;
    for (int y = 0; y < height; ++y) {
        const uchar *line = gray.constScanLine(y);
        int matches = 0;
        for (int x = 0; x < width; ++x) {
            if (std::abs(line[x] - border) <= borderTolerance) {
                ++matches;
                ++columnMatches[x];
            }
        }
        rowMatches[y] = matches;
        allMatches += matches;
    }
    if (allMatches >= blankShare * double(width) * height)
        return whole;

    const int top = marginCut(rowMatches, width, image.height(), step, false);
    const int bottom = marginCut(rowMatches, width, image.height(), step, true);
    const int left = marginCut(columnMatches, height, image.width(), step, false);
    const int right = marginCut(columnMatches, height, image.width(), step, true);
    return whole.adjusted(left, top, -right, -bottom);
}

QSize fittedSize(const QSize &picture, const QSize &display, bool enlarge)
{
    if (!enlarge && picture.width() <= display.width() && picture.height() <= display.height())
        return picture.expandedTo(QSize(1, 1));
    return fittedSize(picture, display);
}

GrayHistogram grayHistogram(const QImage &image)
{
    GrayHistogram counts {};
    if (image.isNull())
        return counts;
    if (image.format() == QImage::Format_RGB888) {
        const int width = image.width();
        for (int y = 0; y < image.height(); ++y) {
            const uchar *pixel = image.constScanLine(y);
            for (int x = 0; x < width; ++x, pixel += 3)
                ++counts[qGray(pixel[0], pixel[1], pixel[2])];
        }
        return counts;
    }
    const QImage gray = grayForAnalysis(image);
    const int width = gray.width();
    for (int y = 0; y < gray.height(); ++y) {
        const uchar *line = gray.constScanLine(y);
        for (int x = 0; x < width; ++x)
            ++counts[line[x]];
    }
    return counts;
}

ToneCurve toneCurve(const GrayHistogram &histogram, bool stretch, double gamma)
{
    int low = 0;
    int high = 255;
    qint64 total = 0;
    for (const qint64 count : histogram)
        total += count;
    if (stretch && total > 0) {
        const double clipped = clippedShare * double(total);
        qint64 seen = histogram[0];
        while (low < 255 && seen <= clipped)
            seen += histogram[++low];
        seen = histogram[255];
        while (high > 0 && seen <= clipped)
            seen += histogram[--high];
        // Only ink is made black and only paper white (see the header).
        if (low <= spanSlack || low > nearBlack)
            low = 0;
        if (high >= 255 - spanSlack || high < nearWhite)
            high = 255;
        if (high - low < flatSpan) {
            low = 0;
            high = 255;
        }
    }

    const double exponent = 1.0 / std::clamp(gamma, minimumGamma, maximumGamma);
    ToneCurve curve;
    for (int level = 0; level < 256; ++level) {
        const double stretched = std::clamp(double(level - low) / double(high - low), 0.0, 1.0);
        curve[level] = uchar(std::lround(255.0 * std::pow(stretched, exponent)));
    }
    return curve;
}

bool isIdentity(const ToneCurve &curve)
{
    for (int level = 0; level < 256; ++level) {
        if (curve[level] != level)
            return false;
    }
    return true;
}

bool hasDarkEdges(const QImage &image)
{
    if (image.isNull())
        return false;
    const QImage gray = grayForAnalysis(image);
    const int width = gray.width();
    const int height = gray.height();
    // A band rather than the outermost line: a scan's or a JPEG's last row is often a line of
    // its own (a scanner's edge, ringing), which should not decide the page's colour.
    const int bandX = qMax(1, width / 100);
    const int bandY = qMax(1, height / 100);
    qint64 dark = 0;
    qint64 total = 0;
    for (int y = 0; y < height; ++y) {
        const uchar *line = gray.constScanLine(y);
        const bool wholeRow = y < bandY || y >= height - bandY;
        for (int x = 0; x < width; ++x) {
            if (!wholeRow && x == bandX && width - bandX > x)
                x = width - bandX;
            ++total;
            if (line[x] <= nearBlack)
                ++dark;
        }
    }
    return 2 * dark >= total;
}

bool blackBorder(PageBorder border, const QImage &image)
{
    return border == PageBorder::Black || (border == PageBorder::Auto && hasDarkEdges(image));
}

void applyToneCurve(QImage &image, const ToneCurve &curve)
{
    if (image.isNull() || isIdentity(curve))
        return;
    switch (image.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB888:
        break;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        for (int y = 0; y < image.height(); ++y) {
            auto *pixel = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x, ++pixel)
                *pixel = qRgba(curve[qRed(*pixel)], curve[qGreen(*pixel)], curve[qBlue(*pixel)],
                    qAlpha(*pixel));
        }
        return;
    default:
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        applyToneCurve(image, curve);
        return;
    }
    // One byte a channel: every byte of the visible width is a level.
    const int bytes = image.width() * (image.format() == QImage::Format_RGB888 ? 3 : 1);
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < bytes; ++x)
            line[x] = curve[line[x]];
    }
}
