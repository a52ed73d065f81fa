// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PDFSTREAM_H
#define PDFSTREAM_H

#include "pdf/outline.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QIODevice;

// One page's picture, already encoded: the bytes of an image stream and what a reader needs to
// decode them. A page without data is blank.
struct EncodedPage
{
    enum class Filter {
        Flate, // zlib; with predictor, every row starts with its PNG filter type
        Dct, // a complete JPEG file
    };

    QByteArray data;
    QSize pixels;
    // Top-left corner on the display's pixel grid.
    QPoint position;
    int components = 1; // 1: DeviceGray, 3: DeviceRGB
    int bitsPerComponent = 8;
    Filter filter = Filter::Flate;
    bool pngPredictor = false;
    // The page around the picture is black, not white paper.
    bool blackBorder = false;

    bool isBlank() const
    {
        return data.isEmpty() || pixels.isEmpty();
    }
};

struct DocumentInfo
{
    QString title;
    QString creator;
    QString producer;
    QDateTime created;
    QString author = {}; // left out when empty
};

// Writes a PDF of one picture per page to a device, page by page as the pages come: header,
// then per page an image, its content stream and the page object, and at the end the page tree,
// catalog, info, cross-reference table and trailer. Keeps only the objects' offsets, so memory
// does not grow with the document. Every page has the display's size: its pixels divided by the
// DPI, in points, fractions kept, so that a reader drawing it at the display's DPI puts each
// picture pixel on one display pixel. The first failed write ends the document: every later call
// returns false, and errorString() says why.
class PdfStream
{
public:
    PdfStream(QIODevice *device, const QSize &display, double dpi);

    bool begin();
    bool appendPage(const EncodedPage &page);
    // `extraCatalogEntries`: dictionary entries added to the catalog as they are, such as
    // "/ViewerPreferences << /Direction /R2L >>".
    // `outline`: bookmarks by page, counted from 0; those past the last page are left out.
    bool finish(const DocumentInfo &info, const QByteArray &extraCatalogEntries = QByteArray(),
        const QList<OutlineEntry> &outline = {});

    // The number the next object written gets.
    int nextObject() const;
    // The objects a page takes: the page, and for a picture its image and content stream.
    static int objectCount(const EncodedPage &page);
    // The bytes appendPage() would write for `page` once `objectsBefore` more objects are
    // written.
    qint64 pageSize(const EncodedPage &page, int objectsBefore = 0) const;
    // The size the file would have if finished with these after more pages of `moreBytes` in
    // all (as pageSize() counts them) that take `moreObjects` objects each, in order.
    qint64 finishedSize(const DocumentInfo &info, const QByteArray &extraCatalogEntries,
        const QList<OutlineEntry> &outline, qint64 moreBytes = 0,
        const QList<int> &moreObjects = {}) const;
    // Pages not yet written, as finishedSize() takes them from a caller that keeps their sums.
    struct MorePages
    {
        int count = 0;
        qint64 bytes = 0; // as pageSize() counts them
        int objects = 0;
        qint64 treeBytes = 0; // their treeEntrySize()s
        // The object number of more page `index` (from 0).
        std::function<int(int index)> pageObject;
    };
    // The same in time independent of the pages already written (but for the bookmarks'):
    // what a writer that asks before every page needs, lest a book of many pages cost the
    // square of their number.
    // `objects`, when given, gets the number of objects the file would have.
    qint64 finishedSize(const DocumentInfo &info, const QByteArray &extraCatalogEntries,
        const QList<OutlineEntry> &outline, const MorePages &more, int *objects = nullptr) const;
    // The bytes a page whose page object is `pageObject` takes in the page tree.
    static qint64 treeEntrySize(int pageObject);

    int pageCount() const;
    QString errorString() const;

private:
    // A page's objects around the picture's bytes, and where each object starts from `head`.
    struct PageLayout
    {
        QByteArray head;
        QByteArray tail;
        std::vector<std::pair<int, qint64>> objects;
    };
    PageLayout layOut(const EncodedPage &page, int firstObject) const;
    // The pages as closing() sees them, and where its bytes go.
    struct Closing
    {
        int objectCount = 0; // before the closing's own
        int pageCount = 0;
        std::function<int(int)> pageObject;
        // Null: only measured. The page tree's list and the cross-reference table, of known
        // sizes, are then counted without being made.
        std::vector<qint64> *offsets = nullptr;
        qint64 treeBytes = 0;
        QByteArray bytes;
        qint64 measured = 0;
        int objectsInAll = 0; // once closed
        qint64 size() const
        {
            return bytes.size() + measured;
        }
    };
    // The page tree, catalog, outline, info, cross-reference table and trailer, starting at
    // offset `start`.
    void close(const DocumentInfo &info, const QByteArray &extraCatalogEntries,
        const QList<OutlineEntry> &outline, qint64 start, Closing &closing) const;
    bool write(const QByteArray &bytes);

    QIODevice *const device;
    const QSize display;
    const double pointsPerPixel;
    // "[0 0 width height]", written once for the page tree.
    const QByteArray mediaBox;
    qint64 written = 0;
    bool healthy = true;
    QString error;
    // offsets[n] is where object n starts; objects 1 and 2 (catalog, page tree) come last.
    std::vector<qint64> offsets;
    std::vector<int> pageObjects;
    // treeEntrySize() of every page written.
    qint64 treeBytes = 0;
};

#endif
