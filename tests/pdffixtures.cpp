// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdffixtures.h"

namespace PdfFixtures {

namespace {

// A zlib stream: qCompress's, without the length Qt puts before it.
QByteArray deflated(const QByteArray &data)
{
    return qCompress(data).mid(4);
}

QByteArray number(double value)
{
    return QByteArray::number(value, 'f', 2);
}

class Writer
{
public:
    // Reserves an object number.
    int reserve()
    {
        objects.append(QByteArray());
        return int(objects.size());
    }
    void set(int object, const QByteArray &body)
    {
        objects[object - 1] = body;
    }
    QByteArray finish(int root) const
    {
        QByteArray out("%PDF-1.4\n");
        QList<qsizetype> offsets;
        for (qsizetype i = 0; i < objects.size(); ++i) {
            offsets.append(out.size());
            out += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
        }
        const qsizetype xref = out.size();
        out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
        for (const qsizetype offset : offsets)
            out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root "
            + QByteArray::number(root) + " 0 R >>\nstartxref\n" + QByteArray::number(xref)
            + "\n%%EOF\n";
        return out;
    }

private:
    QList<QByteArray> objects;
};

QByteArray reference(int object)
{
    return QByteArray::number(object) + " 0 R";
}

// Writes `items` as the children of `parent`; returns their first and last objects.
std::pair<int, int> writeOutline(Writer &writer, const QList<Bookmark> &items, int parent,
    const QList<int> &pageObjects, int *count)
{
    QList<int> numbers;
    for (qsizetype i = 0; i < items.size(); ++i)
        numbers.append(writer.reserve());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Bookmark &item = items.at(i);
        int childCount = 0;
        const auto [first, last]
            = writeOutline(writer, item.children, numbers.at(i), pageObjects, &childCount);
        QByteArray body = "<< /Title (" + item.title.toLatin1() + ") /Parent " + reference(parent)
            + " /Dest [" + reference(pageObjects.value(item.page - 1)) + " /Fit]";
        if (i > 0)
            body += " /Prev " + reference(numbers.at(i - 1));
        if (i + 1 < items.size())
            body += " /Next " + reference(numbers.at(i + 1));
        if (first)
            body += " /First " + reference(first) + " /Last " + reference(last) + " /Count "
                + QByteArray::number(childCount);
        writer.set(numbers.at(i), body + " >>");
        *count += 1 + childCount;
    }
    if (numbers.isEmpty())
        return { 0, 0 };
    return { numbers.constFirst(), numbers.constLast() };
}

} // namespace

QByteArray pdf(const QList<Page> &pages, const QList<Bookmark> &outline)
{
    Writer writer;
    const int catalog = writer.reserve();
    const int pageTree = writer.reserve();
    QList<int> pageObjects;
    QByteArray kids;
    for (const Page &page : pages) {
        const int object = writer.reserve();
        const int content = writer.reserve();
        pageObjects.append(object);
        kids += reference(object) + ' ';
        writer.set(object,
            "<< /Type /Page /Parent " + reference(pageTree) + " /MediaBox [0 0 "
                + number(page.points.width()) + ' ' + number(page.points.height()) + "] /Contents "
                + reference(content) + " >>");
        const QByteArray data = page.damaged ? QByteArray("x\x9c\xff\xff garbage, not deflate")
                                             : deflated(page.content);
        writer.set(content,
            "<< /Length " + QByteArray::number(data.size()) + " /Filter /FlateDecode >>\nstream\n"
                + data + "\nendstream");
    }
    writer.set(pageTree,
        "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>");
    QByteArray catalogBody = "<< /Type /Catalog /Pages " + reference(pageTree);
    if (!outline.isEmpty()) {
        const int root = writer.reserve();
        int count = 0;
        const auto [first, last] = writeOutline(writer, outline, root, pageObjects, &count);
        writer.set(root,
            "<< /Type /Outlines /First " + reference(first) + " /Last " + reference(last)
                + " /Count " + QByteArray::number(count) + " >>");
        catalogBody += " /Outlines " + reference(root);
    }
    writer.set(catalog, catalogBody + " >>");
    return writer.finish(catalog);
}

QByteArray blackRect(double x, double y, double width, double height)
{
    return "0 g " + number(x) + ' ' + number(y) + ' ' + number(width) + ' ' + number(height)
        + " re f\n";
}

QByteArray manySquares(int count)
{
    QByteArray content("0 g\n");
    for (int i = 0; i < count; ++i)
        content += QByteArray::number(i % 500) + ' ' + QByteArray::number(i / 500 % 700)
            + " 0.5 0.5 re f\n";
    return content;
}

} // namespace PdfFixtures
