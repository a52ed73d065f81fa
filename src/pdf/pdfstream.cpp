// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdfstream.h"

#include "pdf/outline.h"
#include "pdf/pdfvalues.h"

#include <QCoreApplication>
#include <QIODevice>

#include <functional>

namespace {

constexpr int catalogObject = 1;
constexpr int pageTreeObject = 2;

// A picture's edges lie this far (in display pixels) inside its pixels. Readers that round its
// corners outward (MuPDF) or count a pixel that an edge only touches (poppler) would otherwise
// take, for an edge a rounding error off the grid, one pixel more and resample the whole picture.
constexpr double pictureInset = 1.0 / 64;

QByteArray reference(int object)
{
    return QByteArray::number(object) + " 0 R";
}

} // namespace

PdfStream::PdfStream(QIODevice *device, const QSize &display, double dpi) :
    device(device),
    display(display),
    pointsPerPixel(72.0 / dpi),
    mediaBox("[0 0 " + pdfPageLength(display.width(), dpi) + ' '
        + pdfPageLength(display.height(), dpi) + ']'),
    offsets(3, 0)
{ }

int PdfStream::pageCount() const
{
    return int(pageObjects.size());
}

QString PdfStream::errorString() const
{
    return error;
}

bool PdfStream::write(const QByteArray &bytes)
{
    if (!healthy)
        return false;
    const qint64 count = device->write(bytes);
    if (count != bytes.size()) {
        healthy = false;
        error = device->errorString();
        if (error.isEmpty() || count >= 0)
            error = QCoreApplication::translate("PdfStream", "the disk may be full");
        return false;
    }
    written += count;
    return true;
}

bool PdfStream::begin()
{
    // The comment of high bytes tells transfer programs that the file is binary.
    return write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

PdfStream::PageLayout PdfStream::layOut(const EncodedPage &page, int firstObject) const
{
    PageLayout layout;
    int object = firstObject;
    QByteArray resources("<< >>");
    int contentObject = 0;
    if (!page.isBlank()) {
        const int imageObject = object++;
        layout.objects.push_back({ imageObject, 0 });
        layout.head = QByteArray::number(imageObject)
            + " 0 obj\n<< /Type /XObject /Subtype /Image /Width "
            + QByteArray::number(page.pixels.width()) + " /Height "
            + QByteArray::number(page.pixels.height()) + " /ColorSpace "
            + (page.components == 3 ? "/DeviceRGB" : "/DeviceGray") + " /BitsPerComponent "
            + QByteArray::number(page.bitsPerComponent);
        if (page.filter == EncodedPage::Filter::Dct) {
            layout.head += " /Filter /DCTDecode";
        } else {
            layout.head += " /Filter /FlateDecode";
            if (page.pngPredictor)
                layout.head += " /DecodeParms << /Predictor 15 /Colors "
                    + QByteArray::number(page.components) + " /BitsPerComponent "
                    + QByteArray::number(page.bitsPerComponent) + " /Columns "
                    + QByteArray::number(page.pixels.width()) + " >>";
        }
        layout.head += " /Length " + QByteArray::number(page.data.size()) + " >>\nstream\n";
        layout.tail = "\nendstream\nendobj\n";

        // The picture sits on the display's pixel grid, a hair inside its pixels; PDF counts from
        // the bottom.
        const int bottom = display.height() - page.position.y() - page.pixels.height();
        auto points = [this](double pixels) { return pdfNumber(pixels * pointsPerPixel, 6); };
        // A black border is the whole page filled before the picture is drawn over it.
        const QByteArray fill = page.blackBorder ? "0 g " + points(-1) + ' ' + points(-1) + ' '
                + points(display.width() + 2) + ' ' + points(display.height() + 2) + " re f\n"
                                                 : QByteArray();
        const QByteArray content = fill + "q " + points(page.pixels.width() - 2 * pictureInset)
            + " 0 0 " + points(page.pixels.height() - 2 * pictureInset) + ' '
            + points(page.position.x() + pictureInset) + ' ' + points(bottom + pictureInset)
            + " cm /Im0 Do Q\n";
        contentObject = object++;
        layout.objects.push_back(
            { contentObject, layout.head.size() + page.data.size() + layout.tail.size() });
        layout.tail += QByteArray::number(contentObject) + " 0 obj\n<< /Length "
            + QByteArray::number(content.size()) + " >>\nstream\n" + content
            + "endstream\nendobj\n";
        resources = "<< /XObject << /Im0 " + reference(imageObject) + " >> >>";
    }

    const int pageObject = object++;
    layout.objects.push_back(
        { pageObject, layout.head.size() + page.data.size() + layout.tail.size() });
    layout.tail += QByteArray::number(pageObject) + " 0 obj\n<< /Type /Page /Parent "
        + reference(pageTreeObject) + " /Resources " + resources;
    if (contentObject)
        layout.tail += " /Contents " + reference(contentObject);
    layout.tail += " >>\nendobj\n";
    return layout;
}

int PdfStream::objectCount(const EncodedPage &page)
{
    return page.isBlank() ? 1 : 3;
}

qint64 PdfStream::pageSize(const EncodedPage &page, int objectsBefore) const
{
    const PageLayout layout = layOut(page, int(offsets.size()) + objectsBefore);
    return layout.head.size() + page.data.size() + layout.tail.size();
}

bool PdfStream::appendPage(const EncodedPage &page)
{
    const PageLayout layout = layOut(page, int(offsets.size()));
    const qint64 start = written;
    if (!write(layout.head) || (!page.isBlank() && !write(page.data)) || !write(layout.tail))
        return false;
    for (const auto &[object, offset] : layout.objects) {
        offsets.push_back(start + offset);
        Q_ASSERT(int(offsets.size()) - 1 == object);
    }
    pageObjects.push_back(layout.objects.back().first);
    treeBytes += treeEntrySize(pageObjects.back());
    return true;
}

void PdfStream::close(const DocumentInfo &info, const QByteArray &extraCatalogEntries,
    const QList<OutlineEntry> &outline, qint64 start, Closing &closing) const
{
    QByteArray &bytes = closing.bytes;
    int objectCount = closing.objectCount;
    auto beginAt = [&](int object) {
        if (closing.offsets)
            (*closing.offsets)[size_t(object)] = start + closing.size();
        bytes += QByteArray::number(object) + " 0 obj\n";
    };
    auto reserve = [&] {
        if (closing.offsets)
            closing.offsets->push_back(0);
        return objectCount++;
    };
    const auto &pages = closing.pageObject;

    // Every page inherits the one size from the tree.
    beginAt(pageTreeObject);
    bytes += "<< /Type /Pages /Kids [";
    if (closing.offsets) {
        for (int page = 0; page < closing.pageCount; ++page)
            bytes += reference(pages(page)) + ' ';
    } else {
        closing.measured += closing.treeBytes;
    }
    bytes += "] /Count " + QByteArray::number(closing.pageCount) + " /MediaBox " + mediaBox
        + " >>\nendobj\n";

    // Bookmarks leading to pages that are not there are left out.
    const QList<OutlineEntry> bookmarks = outlineBefore(outline, closing.pageCount);
    const int outlineRoot = bookmarks.isEmpty() ? 0 : reserve();
    QByteArray catalog = "<< /Type /Catalog /Pages " + reference(pageTreeObject);
    if (outlineRoot)
        catalog += " /Outlines " + reference(outlineRoot);
    if (!extraCatalogEntries.isEmpty())
        catalog += ' ' + extraCatalogEntries;
    beginAt(catalogObject);
    bytes += catalog + " >>\nendobj\n";

    if (outlineRoot) {
        // Every level open: the counts are positive and count all entries below.
        std::function<int(const QList<OutlineEntry> &, int, int *, int *)> writeLevel
            = [&](const QList<OutlineEntry> &entries, int parent, int *first, int *last) {
                  std::vector<int> numbers;
                  for (qsizetype i = 0; i < entries.size(); ++i)
                      numbers.push_back(reserve());
                  *first = numbers.front();
                  *last = numbers.back();
                  int count = int(entries.size());
                  for (qsizetype i = 0; i < entries.size(); ++i) {
                      const OutlineEntry &entry = entries.at(i);
                      int childFirst = 0;
                      int childLast = 0;
                      const int below = entry.children.isEmpty()
                          ? 0
                          : writeLevel(entry.children, numbers[size_t(i)], &childFirst, &childLast);
                      count += below;
                      beginAt(numbers[size_t(i)]);
                      bytes += "<< /Title " + pdfTextString(entry.title) + " /Parent "
                          + reference(parent);
                      if (i > 0)
                          bytes += " /Prev " + reference(numbers[size_t(i - 1)]);
                      if (i + 1 < entries.size())
                          bytes += " /Next " + reference(numbers[size_t(i + 1)]);
                      if (below > 0)
                          bytes += " /First " + reference(childFirst) + " /Last "
                              + reference(childLast) + " /Count " + QByteArray::number(below);
                      bytes += " /Dest [" + reference(pages(entry.page)) + " /Fit] >>\nendobj\n";
                  }
                  return count;
              };
        int first = 0;
        int last = 0;
        const int count = writeLevel(bookmarks, outlineRoot, &first, &last);
        beginAt(outlineRoot);
        bytes += "<< /Type /Outlines /First " + reference(first) + " /Last " + reference(last)
            + " /Count " + QByteArray::number(count) + " >>\nendobj\n";
    }

    const int infoObject = reserve();
    QByteArray infoDictionary = "<< /Title " + pdfTextString(info.title);
    if (!info.author.isEmpty())
        infoDictionary += " /Author " + pdfTextString(info.author);
    infoDictionary += " /Creator " + pdfTextString(info.creator) + " /Producer "
        + pdfTextString(info.producer);
    if (info.created.isValid())
        infoDictionary += " /CreationDate (" + pdfDate(info.created) + ')';
    beginAt(infoObject);
    bytes += infoDictionary + " >>\nendobj\n";

    closing.objectsInAll = objectCount;
    const qint64 xref = start + closing.size();
    bytes += "xref\n0 " + QByteArray::number(objectCount) + "\n0000000000 65535 f\r\n";
    // Every entry has the same length.
    if (closing.offsets) {
        for (size_t object = 1; object < closing.offsets->size(); ++object)
            bytes += QByteArray::number((*closing.offsets)[object]).rightJustified(10, '0')
                + " 00000 n\r\n";
    } else {
        closing.measured += qint64(objectCount - 1) * qint64(sizeof("0000000000 00000 n\r\n") - 1);
    }
    bytes += "trailer\n<< /Size " + QByteArray::number(objectCount) + " /Root "
        + reference(catalogObject) + " /Info " + reference(infoObject) + " >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
}

int PdfStream::nextObject() const
{
    return int(offsets.size());
}

qint64 PdfStream::treeEntrySize(int pageObject)
{
    return reference(pageObject).size() + 1;
}

qint64 PdfStream::finishedSize(const DocumentInfo &info, const QByteArray &extraCatalogEntries,
    const QList<OutlineEntry> &outline, qint64 moreBytes, const QList<int> &moreObjects) const
{
    MorePages more;
    std::vector<int> objects;
    int next = int(offsets.size());
    for (const int count : moreObjects) {
        next += count;
        // The page object comes last of a page's objects.
        objects.push_back(next - 1);
        more.treeBytes += treeEntrySize(next - 1);
    }
    more.count = int(moreObjects.size());
    more.bytes = moreBytes;
    more.objects = next - int(offsets.size());
    more.pageObject = [&objects](int index) { return objects[size_t(index)]; };
    return finishedSize(info, extraCatalogEntries, outline, more);
}

qint64 PdfStream::finishedSize(const DocumentInfo &info, const QByteArray &extraCatalogEntries,
    const QList<OutlineEntry> &outline, const MorePages &more, int *objects) const
{
    Closing closing;
    closing.objectCount = int(offsets.size()) + more.objects;
    closing.pageCount = int(pageObjects.size()) + more.count;
    closing.pageObject = [&](int page) {
        return page < int(pageObjects.size()) ? pageObjects[size_t(page)]
                                              : more.pageObject(page - int(pageObjects.size()));
    };
    closing.treeBytes = treeBytes + more.treeBytes;
    const qint64 end = written + more.bytes;
    close(info, extraCatalogEntries, outline, end, closing);
    if (objects)
        *objects = closing.objectsInAll;
    return end + closing.size();
}

bool PdfStream::finish(const DocumentInfo &info, const QByteArray &extraCatalogEntries,
    const QList<OutlineEntry> &outline)
{
    std::vector<qint64> objects = offsets;
    Closing closing;
    closing.objectCount = int(objects.size());
    closing.pageCount = int(pageObjects.size());
    closing.pageObject = [this](int page) { return pageObjects[size_t(page)]; };
    closing.offsets = &objects;
    close(info, extraCatalogEntries, outline, written, closing);
    return write(closing.bytes);
}
