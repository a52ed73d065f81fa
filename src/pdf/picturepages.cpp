// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturepages.h"

#include "pages/pagerenderer.h"
#include "pages/pagetreatments.h"
#include "pages/strippages.h"
#include "pictures/imageloading.h"
#include "pictures/jpegcodec.h"
#include "pictures/picturesource.h"

#include <QFile>
#include <QImageReader>

namespace {

// The length of `jpeg` up to and including its end marker when it is a baseline JPEG (8 bits,
// Huffman-coded, sequential) with its Huffman tables, which every PDF reader decodes; 0 for
// anything else. pdf.js shows arithmetic-coded JPEGs as blank pages and Ghostscript draws a few
// rows of them; progressive and 12-bit ones are not safe either. Bytes after the end marker
// (another picture, an archive) are no part of the picture.
qsizetype baselineJpegLength(const QByteArray &jpeg)
{
    const auto *bytes = reinterpret_cast<const uchar *>(jpeg.constData());
    const qsizetype size = jpeg.size();
    if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return 0;
    bool frame = false;
    bool huffmanTables = false;
    qsizetype at = 2;
    while (at + 2 <= size) {
        if (bytes[at] != 0xFF)
            return 0;
        const uchar marker = bytes[at + 1];
        if (marker == 0xFF) { // fill byte before a marker
            ++at;
            continue;
        }
        if (marker == 0xD9) // end of image
            return frame ? at + 2 : 0;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // markers without a length
            at += 2;
            continue;
        }
        if (at + 4 > size)
            return 0;
        const qsizetype length = (qsizetype(bytes[at + 2]) << 8) | bytes[at + 3];
        if (length < 2 || at + 2 + length > size)
            return 0;
        const uchar *segment = bytes + at + 4;
        if (marker == 0xC0) { // baseline frame: 8 bits, a height given here
            if (frame || length < 8 || segment[0] != 8 || (segment[1] == 0 && segment[2] == 0))
                return 0;
            frame = true;
        } else if (marker == 0xC4) {
            huffmanTables = true;
        } else if (marker >= 0xC1 && marker <= 0xCF) {
            // Every other frame (extended, progressive, lossless, arithmetic-coded) and the
            // arithmetic coding's conditioning tables.
            return 0;
        }
        at += 2 + length;
        if (marker == 0xDA) { // start of scan: its coded data runs to the next marker
            if (!frame || !huffmanTables)
                return 0;
            while (at + 1 < size
                && !(bytes[at] == 0xFF && bytes[at + 1] != 0
                    && !(bytes[at + 1] >= 0xD0 && bytes[at + 1] <= 0xD7)))
                ++at;
        }
    }
    return 0;
}

// A gray baseline JPEG that already has its fitted size and is not turned goes into the document
// as it is: decoding and encoding it again would only cost time and quality. Null otherwise.
EncodedPage untouchedJpeg(const PageSource &source, const QSize &display)
{
    // A member of an archive would have to be read out here and again for the page when it does
    // not qualify; in a solid archive that second read starts over from its first entry.
    if (source.turn != Turn::None || isPictureReference(source.path))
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
    // Only the picture is read: what follows its end (a phone's video) is no part of the page.
    // A file cut short has no length; it is decoded, so that its page shows white where nothing
    // was read.
    QFile file(reader.fileName());
    const qint64 length = file.open(QIODevice::ReadOnly) ? jpegLength(&file) : 0;
    if (length <= 0 || !file.seek(0))
        return EncodedPage();
    page.data = file.read(length);
    page.data.truncate(baselineJpegLength(page.data));
    if (page.data.isEmpty())
        return EncodedPage();
    const JpegHeader header = readJpegHeader(page.data);
    if (header.components != 1 || header.size != size)
        return EncodedPage();
    page.filter = EncodedPage::Filter::Dct;
    page.pixels = size;
    page.position = pagePlacement(display, size);
    return page;
}

// True when the treatments may change a picture's pixels or split it.
bool changesPixels(const PageTreatments &treatments)
{
    // An automatic border is chosen from the pixels, which must be decoded for it.
    return treatments.splitSpreads != SpreadSplit::Off || treatments.trimMargins
        || treatments.autoContrast || treatments.gamma != 1.0 || !treatments.enlarge
        || treatments.border == PageBorder::Auto;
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
            result.pages.back().blackBorder = options.treatments.border == PageBorder::Black;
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
            // Chosen from the pixels as stored, after the tone curve: as the reader sees them.
            result.pages.back().blackBorder = blackBorder(options.treatments.border, pixels);
        }
    }
    return result;
}

// Why a picture gave no pixels, told by its header where it can be: a sound header over pixels
// that would not decode is damage further in.
PictureFault faultOfUnread(const QString &source)
{
    const PictureFault fault = checkPicture(source).fault;
    return fault == PictureFault::None || fault == PictureFault::CutShort
        ? PictureFault::DamagedPixels
        : fault;
}

QList<PicturePages> stripRunPages(const QList<PageSource> &sources, const PageRun &run,
    const QSize &display, const PageOptions &options, qsizetype through)
{
    QList<PicturePages> result(run.count);
    QList<StripPicture> read;
    qsizetype lastOwner = 0;
    try {
        read = prepareStripPages(
            sources, run, display, options.treatments, [&](const StripPage &page) {
                PicturePages &owner = result[page.firstPicture];
                lastOwner = page.firstPicture;
                const QImage pixels = page.page.image.isNull()
                    ? QImage()
                    : finishedPixels(page.page.image, options.treatments);
                if (pixels.isNull()) {
                    owner.fault = PictureFault::NoMemory;
                    owner.pages.append(EncodedPage());
                } else {
                    owner.pages.append(encodePage(pixels, page.page.position, options));
                }
                for (qsizetype later = page.firstPicture + 1; later <= page.lastPicture; ++later)
                    result[later].startsOnEarlierPage = true;
                return through < 0 || page.lastPicture <= through;
            });
    } catch (const std::bad_alloc &) {
        // The rest of the run is not made: a blank page stands for it.
        read = QList<StripPicture>(run.count);
        if (through < 0)
            result[lastOwner].pages.append(EncodedPage());
        for (qsizetype index = lastOwner; index < run.count; ++index)
            result[index].fault = PictureFault::NoMemory;
        return result;
    }
    // Pictures past `through` were not read.
    const qsizetype made = through < 0 ? run.count : qMin(run.count, through + 1);
    for (qsizetype index = 0; index < made; ++index) {
        PicturePages &picture = result[index];
        picture.readable = read.at(index).readable && picture.fault == PictureFault::None;
        if (read.at(index).cutShort && picture.fault == PictureFault::None)
            picture.fault = PictureFault::CutShort;
        if (!read.at(index).readable && picture.fault == PictureFault::None)
            picture.fault = faultOfUnread(sources.at(run.first + index).path);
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
    if (!result.readable && result.fault == PictureFault::None)
        result.fault = faultOfUnread(source.path);
    return result;
}

QList<PicturePages> makeRunPages(const QList<PageSource> &sources, const PageRun &run,
    const QSize &display, const PageOptions &options, qsizetype through)
{
    if (!run.strip)
        return { makePicturePages(sources.at(run.first), display, options) };
    return stripRunPages(sources, run, display, options, through);
}
