#include "pdfstream.h"

#include <QCoreApplication>
#include <QIODevice>

namespace {

constexpr int catalogObject = 1;
constexpr int pageTreeObject = 2;

QByteArray reference(int object)
{
    return QByteArray::number(object) + " 0 R";
}

} // namespace

PdfStream::PdfStream(QIODevice *device, const QSize &display, double dpi) :
    device(device), display(display), pointsPerPixel(72.0 / dpi), offsets(3, 0)
{ }

QByteArray PdfStream::number(double value)
{
    QByteArray text = QByteArray::number(value, 'f', 4);
    if (text.contains('.')) {
        while (text.endsWith('0'))
            text.chop(1);
        if (text.endsWith('.'))
            text.chop(1);
    }
    return text == "-0" ? QByteArray("0") : text;
}

QByteArray PdfStream::textString(const QString &text)
{
    QByteArray hex("<FEFF");
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

QByteArray PdfStream::date(const QDateTime &when)
{
    const int offset = when.offsetFromUtc() / 60;
    const QByteArray zone = offset == 0 ? QByteArray("Z")
                                        : QByteArray(offset < 0 ? "-" : "+")
            + QByteArray::number(qAbs(offset) / 60).rightJustified(2, '0') + '\''
            + QByteArray::number(qAbs(offset) % 60).rightJustified(2, '0') + '\'';
    return "D:" + when.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + zone;
}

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

int PdfStream::reserveObject()
{
    offsets.push_back(0);
    return int(offsets.size()) - 1;
}

bool PdfStream::beginObject(int object)
{
    offsets[size_t(object)] = written;
    return write(QByteArray::number(object) + " 0 obj\n");
}

bool PdfStream::begin()
{
    // The comment of high bytes tells transfer programs that the file is binary.
    return write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

bool PdfStream::appendPage(const EncodedPage &page)
{
    QByteArray resources("<< >>");
    int contentObject = 0;
    if (!page.isBlank()) {
        const int imageObject = reserveObject();
        QByteArray image = "<< /Type /XObject /Subtype /Image /Width "
            + QByteArray::number(page.pixels.width()) + " /Height "
            + QByteArray::number(page.pixels.height()) + " /ColorSpace "
            + (page.components == 3 ? "/DeviceRGB" : "/DeviceGray") + " /BitsPerComponent "
            + QByteArray::number(page.bitsPerComponent);
        if (page.filter == EncodedPage::Filter::Dct) {
            image += " /Filter /DCTDecode";
        } else {
            image += " /Filter /FlateDecode";
            if (page.pngPredictor)
                image += " /DecodeParms << /Predictor 15 /Colors "
                    + QByteArray::number(page.components) + " /BitsPerComponent "
                    + QByteArray::number(page.bitsPerComponent) + " /Columns "
                    + QByteArray::number(page.pixels.width()) + " >>";
        }
        image += " /Length " + QByteArray::number(page.data.size()) + " >>\nstream\n";
        if (!beginObject(imageObject) || !write(image) || !write(page.data)
            || !write("\nendstream\nendobj\n"))
            return false;

        // The picture sits on the display's pixel grid; PDF counts from the bottom.
        const int bottom = display.height() - page.position.y() - page.pixels.height();
        const QByteArray content = "q " + number(page.pixels.width() * pointsPerPixel) + " 0 0 "
            + number(page.pixels.height() * pointsPerPixel) + ' '
            + number(page.position.x() * pointsPerPixel) + ' ' + number(bottom * pointsPerPixel)
            + " cm /Im0 Do Q\n";
        contentObject = reserveObject();
        if (!beginObject(contentObject)
            || !write("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
                + "endstream\nendobj\n"))
            return false;
        resources = "<< /XObject << /Im0 " + reference(imageObject) + " >> >>";
    }

    const int pageObject = reserveObject();
    QByteArray dictionary
        = "<< /Type /Page /Parent " + reference(pageTreeObject) + " /Resources " + resources;
    if (contentObject)
        dictionary += " /Contents " + reference(contentObject);
    dictionary += " >>\nendobj\n";
    if (!beginObject(pageObject) || !write(dictionary))
        return false;
    pageObjects.push_back(pageObject);
    return true;
}

bool PdfStream::finish(const DocumentInfo &info, const QByteArray &extraCatalogEntries)
{
    QByteArray kids;
    for (const int page : pageObjects)
        kids += reference(page) + ' ';
    // Every page inherits the one size from the tree.
    const QByteArray mediaBox = "[0 0 " + number(display.width() * pointsPerPixel) + ' '
        + number(display.height() * pointsPerPixel) + ']';
    if (!beginObject(pageTreeObject)
        || !write("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pageCount())
            + " /MediaBox " + mediaBox + " >>\nendobj\n"))
        return false;

    QByteArray catalog = "<< /Type /Catalog /Pages " + reference(pageTreeObject);
    if (!extraCatalogEntries.isEmpty())
        catalog += ' ' + extraCatalogEntries;
    if (!beginObject(catalogObject) || !write(catalog + " >>\nendobj\n"))
        return false;

    const int infoObject = reserveObject();
    QByteArray infoDictionary = "<< /Title " + textString(info.title) + " /Creator "
        + textString(info.creator) + " /Producer " + textString(info.producer);
    if (info.created.isValid())
        infoDictionary += " /CreationDate (" + date(info.created) + ')';
    if (!beginObject(infoObject) || !write(infoDictionary + " >>\nendobj\n"))
        return false;

    const qint64 xref = written;
    QByteArray table
        = "xref\n0 " + QByteArray::number(qsizetype(offsets.size())) + "\n0000000000 65535 f\r\n";
    for (size_t object = 1; object < offsets.size(); ++object)
        table += QByteArray::number(offsets[object]).rightJustified(10, '0') + " 00000 n\r\n";
    table += "trailer\n<< /Size " + QByteArray::number(qsizetype(offsets.size())) + " /Root "
        + reference(catalogObject) + " /Info " + reference(infoObject) + " >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return write(table);
}
