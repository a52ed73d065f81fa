// SPDX-License-Identifier: GPL-3.0-or-later
#include "pageimage.h"

#include "pdf/picturepages.h"
#include "pdf/pngrows.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace {

QByteArray inflated(const QByteArray &data, qsizetype expectedSize)
{
    QByteArray out(expectedSize, Qt::Uninitialized);
    uLongf size = uLongf(expectedSize);
    if (uncompress(reinterpret_cast<Bytef *>(out.data()), &size,
            reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()))
            != Z_OK
        || qsizetype(size) != expectedSize)
        return QByteArray();
    return out;
}

// Undoes the PNG predictors in place: `rows` holds each row's filter type and its bytes; the
// bytes come back without the types, `rowBytes` a row. False on an unknown filter type.
bool unfiltered(QByteArray &rows, int height, int rowBytes, int step)
{
    QByteArray out(qsizetype(height) * rowBytes, '\0');
    const auto *in = reinterpret_cast<const uchar *>(rows.constData());
    auto *target = reinterpret_cast<uchar *>(out.data());
    for (int y = 0; y < height; ++y) {
        const uchar type = in[qsizetype(y) * (rowBytes + 1)];
        const uchar *row = in + qsizetype(y) * (rowBytes + 1) + 1;
        uchar *current = target + qsizetype(y) * rowBytes;
        const uchar *up = y > 0 ? current - rowBytes : nullptr;
        for (int i = 0; i < rowBytes; ++i) {
            const int left = i >= step ? current[i - step] : 0;
            const int above = up ? up[i] : 0;
            const int upLeft = up && i >= step ? up[i - step] : 0;
            switch (type) {
            case 0:
                current[i] = row[i];
                break;
            case 1:
                current[i] = uchar(row[i] + left);
                break;
            case 2:
                current[i] = uchar(row[i] + above);
                break;
            case 3:
                current[i] = uchar(row[i] + ((left + above) >> 1));
                break;
            case 4:
                current[i] = uchar(row[i] + paethPredictor(left, above, upLeft));
                break;
            default:
                return false;
            }
        }
    }
    rows = out;
    return true;
}

QImage flatePicture(const EncodedPage &page)
{
    const int width = page.pixels.width();
    const int height = page.pixels.height();
    const int samples = width * page.components;
    const int rowBytes = (samples * page.bitsPerComponent + 7) / 8;
    QByteArray rows
        = inflated(page.data, qsizetype(height) * (rowBytes + (page.pngPredictor ? 1 : 0)));
    if (rows.isEmpty())
        return QImage();
    // PNG predictors step by whole pixels of at least a byte.
    const int step = (page.components * page.bitsPerComponent + 7) / 8;
    if (page.pngPredictor && !unfiltered(rows, height, rowBytes, step))
        return QImage();

    QImage picture(
        page.pixels, page.components == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    if (picture.isNull())
        return picture;
    for (int y = 0; y < height; ++y) {
        const auto *in
            = reinterpret_cast<const uchar *>(rows.constData()) + qsizetype(y) * rowBytes;
        uchar *out = picture.scanLine(y);
        if (page.bitsPerComponent == 8) {
            std::memcpy(out, in, size_t(samples));
            continue;
        }
        // Two samples a byte, the left one in the high half; level n of 16 is gray 17 n.
        for (int i = 0; i < samples; ++i)
            out[i] = uchar(((i % 2 ? in[i / 2] : in[i / 2] >> 4) & 0x0F) * 17);
    }
    return picture;
}

} // namespace

QImage decodedPicture(const EncodedPage &page)
{
    if (page.isBlank())
        return QImage();
    if (page.filter == EncodedPage::Filter::Dct) {
        QImage picture = QImage::fromData(page.data, "JPEG");
        if (picture.isNull())
            return picture;
        return picture.convertToFormat(
            page.components == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    }
    if (page.bitsPerComponent != 8 && page.bitsPerComponent != 4)
        return QImage();
    return flatePicture(page);
}

QImage pageImage(const EncodedPage &page, const QSize &display)
{
    const QImage picture = decodedPicture(page);
    QImage whole(display,
        picture.format() == QImage::Format_RGB888 ? QImage::Format_RGB888
                                                  : QImage::Format_Grayscale8);
    if (whole.isNull())
        return whole;
    whole.fill(page.blackBorder ? Qt::black : Qt::white);
    if (picture.isNull())
        return whole;
    // Copied row by row: a painter would blend and could shift the picture by a fraction.
    const QRect placed = QRect(page.position, picture.size()) & whole.rect();
    const int bytesPerPixel = picture.format() == QImage::Format_RGB888 ? 3 : 1;
    for (int y = placed.top(); y <= placed.bottom(); ++y) {
        const uchar *in = picture.constScanLine(y - page.position.y())
            + (placed.left() - page.position.x()) * bytesPerPixel;
        std::memcpy(whole.scanLine(y) + placed.left() * bytesPerPixel, in,
            size_t(placed.width()) * bytesPerPixel);
    }
    return whole;
}

PicturePreview previewPages(
    const PageSource &source, const QSize &display, const PageOptions &options)
{
    const PicturePages made = makePicturePages(source, display, options);
    PicturePreview preview;
    preview.readable = made.readable;
    preview.fault = made.fault;
    for (const EncodedPage &page : made.pages)
        preview.pages.append(pageImage(page, display));
    return preview;
}

PicturePreview previewStripPages(const QList<PageSource> &sources, const PageRun &run,
    qsizetype index, const QSize &display, const PageOptions &options)
{
    const QList<PicturePages> made = makeRunPages(sources, run, display, options, index);
    PicturePreview preview;
    preview.strip = true;
    if (index < 0 || index >= made.size())
        return preview;
    const PicturePages &picture = made.at(index);
    preview.readable = picture.readable;
    preview.fault = picture.fault;
    const EncodedPage *earlier = nullptr;
    for (qsizetype before = 0; before < index; ++before) {
        preview.firstPage += int(made.at(before).pages.size());
        if (!made.at(before).pages.isEmpty())
            earlier = &made.at(before).pages.constLast();
    }
    if (picture.startsOnEarlierPage && earlier) {
        --preview.firstPage;
        preview.pages.append(pageImage(*earlier, display));
    }
    for (const EncodedPage &page : picture.pages)
        preview.pages.append(pageImage(page, display));
    return preview;
}
