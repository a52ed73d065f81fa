// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturepages.h"

#include "pages/pagerenderer.h"
#include "pages/pagetreatments.h"
#include "pictures/imageloading.h"
#include "pictures/jpegcodec.h"
#include "pictures/picturesource.h"

#include <QImageReader>

namespace {

// A gray JPEG that already has its fitted size and is not turned goes into the document as it
// is: decoding and encoding it again would only cost time and quality. Null otherwise.
EncodedPage untouchedJpeg(const PageSource &source, const QSize &display)
{
    // A member of an archive would have to be read out here and again for the page when it does
    // not qualify; in a solid archive that second read starts over from its first entry.
    if (source.turn != Turn::None || parseMemberReference(source.path))
        return EncodedPage();
    PictureReader picture(source.path);
    QImageReader &reader = picture.reader();
    const QSize size = reader.size();
    // A picture turned by its EXIF orientation would stand sideways: PDF readers ignore the tag.
    if (reader.format() != "jpeg" || reader.imageFormat() != QImage::Format_Grayscale8
        || reader.transformation() != QImageIOHandler::TransformationNone || size.isEmpty()
        || fittedSize(size, display) != size)
        return EncodedPage();
    EncodedPage page;
    page.data = picture.encodedBytes();
    const JpegHeader header = readJpegHeader(page.data);
    // A file cut short is decoded, so that its page shows white where nothing was read.
    if (header.components != 1 || header.size != size || isCutShortJpeg(page.data))
        return EncodedPage();
    page.filter = EncodedPage::Filter::Dct;
    page.pixels = size;
    page.position = pagePlacement(display, size);
    return page;
}

// True when the treatments may change a picture's pixels or split it.
bool changesPixels(const PageTreatments &treatments)
{
    return treatments.splitSpreads != SpreadSplit::Off || treatments.trimMargins
        || treatments.autoContrast || treatments.gamma != 1.0 || !treatments.enlarge;
}

// The page's pixels as stored: gray unless colour is kept, then the tone curve of its own levels.
QImage finishedPixels(const QImage &image, const PageTreatments &treatments)
{
    QImage pixels = treatments.colour ? flattenedRgb(image) : flattenedGray(image);
    if (treatments.autoContrast || treatments.gamma != 1.0)
        applyToneCurve(
            pixels, toneCurve(grayHistogram(pixels), treatments.autoContrast, treatments.gamma));
    return pixels;
}

PicturePages preparedPages(
    const PageSource &source, const QSize &display, const PageOptions &options)
{
    PicturePages result;
    if (options.encoding == PageEncoding::Jpeg && !changesPixels(options.treatments)) {
        const EncodedPage asItIs = untouchedJpeg(source, display);
        if (!asItIs.isBlank()) {
            result.readable = true;
            result.pages.append(asItIs);
            return result;
        }
    }
    const QList<PreparedPage> prepared = preparePages(source, display, options.treatments);
    result.readable = prepared.constFirst().readable;
    if (prepared.constFirst().cutShort)
        result.fault = PictureFault::CutShort;
    for (const PreparedPage &page : prepared) {
        // A picture operation that finds no memory gives a null image.
        const QImage pixels
            = page.image.isNull() ? QImage() : finishedPixels(page.image, options.treatments);
        if (pixels.isNull()) {
            // A page that was read and then found no memory for its pixels.
            if (page.readable)
                result.fault = PictureFault::NoMemory;
            result.readable = false;
            result.pages.append(EncodedPage());
        } else {
            result.pages.append(encodePage(pixels, page.position, options));
        }
    }
    return result;
}

} // namespace

PicturePages makePicturePages(
    const PageSource &source, const QSize &display, const PageOptions &options)
{
    PicturePages result;
    try {
        result = preparedPages(source, display, options);
    } catch (const std::bad_alloc &) {
        result.pages = { EncodedPage() };
        result.readable = false;
        result.fault = PictureFault::NoMemory;
    }
    if (!result.readable && result.fault == PictureFault::None) {
        // Told by the header where it can be; a sound header over pixels that would not decode
        // is damage further in.
        const PictureFault fault = checkPicture(source.path).fault;
        result.fault = fault == PictureFault::None || fault == PictureFault::CutShort
            ? PictureFault::DamagedPixels
            : fault;
    }
    return result;
}
