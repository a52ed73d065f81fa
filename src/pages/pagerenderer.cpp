// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagerenderer.h"

#include "pages/grayscaling.h"
#include "pages/longstrips.h"
#include "pictures/imageloading.h"
#include "pictures/picturesource.h"

#include <QFileInfo>
#include <QTransform>

namespace {

QSize turned(const QSize &size, Turn turn)
{
    return turn == Turn::None ? size : size.transposed();
}

// The folder, archive, PDF or TIFF a picture comes from.
QString pictureHolderOf(const QString &source)
{
    return isPictureReference(source) ? pictureFile(source) : QFileInfo(source).absolutePath();
}

} // namespace

// `image` smoothly scaled to `size`, as QImage::scaled() scales it, without the copy it makes.
// Qt 6.4 scales a picture of a megapixel or more in a format other than its own two by converting
// it to 32 bits, scaling and converting the result back; converting a copy of pixels that the
// caller still holds, it first copies them whole (for a PNG with alpha, converted in place after;
// 1.7 % of the job's time in `jpeg`, measured on wallpapers that are mostly such PNGs). Here the
// held picture is converted, by the same conversions, so the pixels are the same. Smaller
// pictures and other formats take Qt's own way. An 8-bit gray picture that Qt would reduce this
// way (a megapixel or more, or to less than half: a smaller reduction of a smaller picture Qt
// draws instead) is reduced by smoothScaledGray(), to the same pixels in a fraction of the time.
QImage smoothlyScaled(QImage image, const QSize &size)
{
    const QImage::Format format = image.format();
    constexpr qint64 scaledIn32Bits = qint64(1) << 20;
    const bool large = qint64(image.width()) * image.height() >= scaledIn32Bits;
    if (format == QImage::Format_Grayscale8 && size.width() < image.width()
        && size.height() < image.height()
        && (large || 2 * size.width() < image.width() || 2 * size.height() < image.height()))
        return smoothScaledGray(image, size);
    const bool convertedByScale = format == QImage::Format_ARGB32
        || format == QImage::Format_Grayscale8 || format == QImage::Format_Indexed8
        || format == QImage::Format_RGB888;
    if (!convertedByScale || !large || size == image.size())
        return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage::Format inScale
        = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return std::move(image)
        .convertToFormat(inScale)
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(format);
}

PreparedPage preparePage(const PageSource &source, const QSize &display)
{
    return preparePages(source, display, PageTreatments()).constFirst();
}

QList<PreparedPage> preparePages(
    const PageSource &source, const QSize &display, const PageTreatments &treatments)
{
    // The picture is measured and cut in its own orientation; the quarter turn comes last.
    const QSize box = turned(display, source.turn);
    const SpreadSplit spreads
        = source.turn == Turn::None ? treatments.splitSpreads : SpreadSplit::Off;
    const bool mayBeHalved = spreads == SpreadSplit::LeftToRight
        || spreads == SpreadSplit::RightToLeft || spreads == SpreadSplit::Both;
    const bool mayBeTurned = spreads == SpreadSplit::Rotate || spreads == SpreadSplit::Both;
    // Decoded large enough for the largest page it can give: a half of a spread is fitted as a
    // whole page, a turned spread to the display on its side. A trimmed part is at most a fifth
    // smaller each way: a reduced JPEG is a fifth larger than the fitted size already; a PDF
    // page, drawn at the fitted size, is drawn larger.
    QSize loadBox = mayBeHalved ? QSize(2 * box.width(), box.height()) : box;
    if (mayBeTurned)
        loadBox = loadBox.expandedTo(display.transposed());
    const double drawMargin = treatments.trimMargins ? 1.25 : 1.0;
    QSize fullSize;
    // Held until the picture is fitted: the full-size pixels and their copies are gone then.
    PixelBudget::Claim decoding;
    bool cutShort = false;
    QImage image = loadPageImage(source.path, loadBox, &fullSize, &decoding, &cutShort, drawMargin);
    if (image.isNull())
        return { PreparedPage() };

    // Each page: a part of the picture and the turn it is given.
    struct Part
    {
        QRect area;
        Turn turn;
    };
    const QRect area = treatments.trimMargins ? trimmedArea(image) : image.rect();
    QList<Part> parts = { { area, source.turn } };
    if (spreads != SpreadSplit::Off && isSplitSpread(fullSize, source.turn)) {
        parts.clear();
        // On a display wider than tall a spread fills the page as it stands: turned, it would
        // only be smaller.
        if (mayBeTurned)
            parts.append(
                { area, display.width() > display.height() ? Turn::None : spreadTurn(treatments) });
        if (mayBeHalved) {
            const SpreadSplit order = spreads != SpreadSplit::Both ? spreads
                : treatments.rightToLeft                           ? SpreadSplit::RightToLeft
                                                                   : SpreadSplit::LeftToRight;
            for (QRect half : spreadHalves(area.size(), order))
                parts.append({ half.translated(area.topLeft()), Turn::None });
        }
    }

    QList<PreparedPage> pages;
    for (const Part &part : std::as_const(parts)) {
        // Fitted from the full size, so that the page does not depend on how it was decoded.
        const QSize partFullSize = part.area == image.rect()
            ? fullSize
            : QSize(qRound(double(part.area.width()) * fullSize.width() / image.width()),
                qRound(double(part.area.height()) * fullSize.height() / image.height()));
        const QSize fitted
            = fittedSize(partFullSize, turned(display, part.turn), treatments.enlarge);
        PreparedPage page;
        page.readable = true;
        page.cutShort = cutShort;
        // One smooth scale; the quarter turn after it is an exact copy of fewer pixels.
        if (parts.size() == 1 && part.area == image.rect())
            page.image = smoothlyScaled(std::move(image), fitted);
        else
            page.image
                = smoothlyScaled(part.area == image.rect() ? image : image.copy(part.area), fitted);
        if (part.turn != Turn::None) {
            const qreal degrees = part.turn == Turn::Left ? -90.0 : 90.0;
            page.image = page.image.transformed(QTransform().rotate(degrees));
        }
        page.position = pagePlacement(display, page.image.size());
        pages.append(page);
    }
    return pages;
}

int pagesOf(const PageSource &source, const PageTreatments &treatments)
{
    // Every picture makes one page unless spreads are split: no header needs reading then.
    if (!pageCountDependsOnSize(treatments))
        return 1;
    const QSize size = source.size.isValid() ? source.size : imageSize(source.path);
    return pagesOfPicture(size, source.turn, treatments);
}

QList<PageRun> pageRuns(
    const QList<PageSource> &sources, const QSize &display, const PageTreatments &treatments)
{
    QList<PageRun> runs;
    runs.reserve(sources.size());
    if (!treatments.longStrips) {
        for (qsizetype index = 0; index < sources.size(); ++index)
            runs.append({ index, 1, pagesOf(sources.at(index), treatments), false });
        return runs;
    }
    constexpr int mostRunPages = 32;
    QString runHolder;
    int runWidth = 0;
    qint64 runRows = 0;
    for (qsizetype index = 0; index < sources.size(); ++index) {
        const PageSource &source = sources.at(index);
        const QSize size = source.size.isValid() ? source.size : imageSize(source.path);
        if (!isLongStrip(size, source.turn, display)) {
            // Counted from the size just read: pagesOf() would read the header again.
            runs.append({ index, 1, pagesOfPicture(size, source.turn, treatments), false });
            continue;
        }
        const int pageWidth = stripPageWidth(size.width(), display, treatments.enlarge);
        const int pageHeight = stripPageHeight(pageWidth, display);
        const QString holder = pictureHolderOf(source.path);
        if (runs.isEmpty() || !runs.constLast().strip || holder != runHolder
            || size.width() != runWidth || runRows >= qint64(mostRunPages) * pageHeight) {
            runs.append({ index, 0, 0, true });
            runHolder = holder;
            runWidth = size.width();
            runRows = 0;
        }
        runRows += stripRows(size, pageWidth);
        PageRun &run = runs.last();
        ++run.count;
        run.pages = stripPageCount(int(qMin<qint64>(runRows, INT_MAX)), pageHeight);
    }
    return runs;
}

int pagesOf(
    const QList<PageSource> &sources, const QSize &display, const PageTreatments &treatments)
{
    int pages = 0;
    for (const PageRun &run : pageRuns(sources, display, treatments))
        pages += run.pages;
    return pages;
}

QList<PageSource> withSizesForCounting(QList<PageSource> sources, const PageTreatments &treatments)
{
    if (!pageCountDependsOnSize(treatments))
        return sources;
    for (PageSource &source : sources) {
        if (!source.size.isValid())
            source.size = imageSize(source.path);
    }
    return sources;
}

QPoint pagePlacement(const QSize &display, const QSize &image)
{
    return QPoint((display.width() - image.width()) / 2, (display.height() - image.height()) / 2);
}
