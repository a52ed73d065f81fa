// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a scanned book as publishers and scanners make them: every page one gray JPEG of an A4
// scan at 300 dpi (2480 x 3508) covering the page, ten distinct scans used in turn.
//   bench_scannedpdf OUTPUT.pdf [PAGES]
#include "benchpictures.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QList>

#include <cstdio>

namespace {

QByteArray jpegOf(const QImage &scan)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    scan.convertToFormat(QImage::Format_Grayscale8).save(&buffer, "JPEG", 85);
    return bytes;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_scannedpdf OUTPUT.pdf [PAGES]\n");
        return 2;
    }
    const int pages = argc > 2 ? QByteArray(argv[2]).toInt() : 300;
    const QSize scan(2480, 3508);
    QList<QByteArray> scans;
    for (quint32 seed = 1; seed <= 10; ++seed)
        scans.append(jpegOf(lineArt(scan, seed)));

    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    QList<qint64> offsets;
    const auto object = [&](const QByteArray &head, const QByteArray &stream = QByteArray()) {
        offsets.append(file.pos());
        file.write(QByteArray::number(offsets.size()) + " 0 obj\n" + head);
        if (!stream.isNull())
            file.write("\nstream\n" + stream + "\nendstream");
        file.write("\nendobj\n");
    };
    file.write("%PDF-1.4\n");
    // 1: catalog, 2: pages; each page i takes 3 + 3i (page), 4 + 3i (content), 5 + 3i (image).
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(3 + 3 * i) + " 0 R ";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>");
    const QByteArray content("q 595.28 0 0 841.89 0 0 cm /Scan Do Q");
    for (int i = 0; i < pages; ++i) {
        const QByteArray &jpeg = scans.at(i % scans.size());
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] /Resources << "
               "/XObject << /Scan "
            + QByteArray::number(5 + 3 * i) + " 0 R >> >> /Contents "
            + QByteArray::number(4 + 3 * i) + " 0 R >>");
        object("<< /Length " + QByteArray::number(content.size()) + " >>", content);
        object("<< /Type /XObject /Subtype /Image /Width 2480 /Height 3508 /ColorSpace "
               "/DeviceGray /BitsPerComponent 8 /Filter /DCTDecode /Length "
                + QByteArray::number(jpeg.size()) + " >>",
            jpeg);
    }
    const qint64 xref = file.pos();
    file.write("xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n");
    for (const qint64 offset : std::as_const(offsets))
        file.write(QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n");
    file.write("trailer\n<< /Size " + QByteArray::number(offsets.size() + 1)
        + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
    return file.error() == QFile::NoError ? 0 : 1;
}
