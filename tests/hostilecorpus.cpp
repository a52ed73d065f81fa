// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostilecorpus.h"

#include "taggedphoto.h"
#include "testutils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <poppler-qt6.h>

#include <array>
#include <cstring>

namespace HostileCorpus {

namespace {

// Dark enough that every page of a decodable picture stands out from the white paper.
constexpr int darkGray = 40;
constexpr int darkThreshold = 128;

QString fixture(const QString &name)
{
    return QStringLiteral(PAGINOR_FIXTURES_DIR "/") + name;
}

QImage darkImage(const QSize &size, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(QColor(darkGray, darkGray, darkGray));
    return image;
}

// Dark noise: it compresses badly, so a file cut in half is cut inside its picture data.
QImage darkNoise(const QSize &size)
{
    QRandomGenerator random(8);
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int gray = random.bounded(60);
            image.setPixel(x, y, qRgb(gray, gray, gray));
        }
    return image;
}

QByteArray encoded(const QImage &image, const char *format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image))
        qWarning("could not encode a %s picture: %s", format, qPrintable(writer.errorString()));
    return bytes;
}

QByteArray randomBytes(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(count, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

quint32 crc32(const QByteArray &bytes)
{
    static const auto table = [] {
        std::array<quint32, 256> entries {};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xff] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
}

QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = QByteArray(type) + data;
    return bigEndian32(quint32(data.size())) + typed + bigEndian32(crc32(typed));
}

// A 1-bit gray PNG whose data holds `rows` black rows (all of them when rows == height).
QByteArray blackPng(quint32 width, quint32 height, quint32 rows)
{
    const QByteArray header = bigEndian32(width) + bigEndian32(height)
        + QByteArray("\x01\x00\x00\x00\x00", 5); // 1 bit, gray, deflate, no filter, no interlace
    const QByteArray raw(qsizetype(rows) * (1 + (width + 7) / 8), '\0');
    const QByteArray zlibStream = qCompress(raw, 9).mid(4); // without qCompress's length
    return QByteArray("\x89PNG\r\n\x1a\n") + pngChunk("IHDR", header) + pngChunk("IDAT", zlibStream)
        + pngChunk("IEND", QByteArray());
}

// A GIF whose screen and image claim 65535 x 65535 pixels, with one pixel of data.
QByteArray hugeGif()
{
    QByteArray bytes("GIF89a");
    bytes += QByteArray("\xff\xff\xff\xff\x80\x00\x00", 7); // screen, 2-colour global table
    bytes += QByteArray("\x00\x00\x00\xff\xff\xff", 6);
    bytes += QByteArray("\x2c\x00\x00\x00\x00\xff\xff\xff\xff\x00", 10); // image descriptor
    bytes += QByteArray("\x02\x02\x44\x01\x00\x3b", 6); // LZW data, end of data, trailer
    return bytes;
}

// 24-bit BMP with a negative height: rows stored top first.
QByteArray topDownBmp(const QSize &size)
{
    const int rowBytes = (size.width() * 3 + 3) & ~3;
    const int pixelBytes = rowBytes * size.height();
    QByteArray bytes(54 + pixelBytes, '\0');
    char *data = bytes.data();
    data[0] = 'B';
    data[1] = 'M';
    qToLittleEndian<quint32>(quint32(bytes.size()), data + 2);
    qToLittleEndian<quint32>(54, data + 10);
    qToLittleEndian<quint32>(40, data + 14);
    qToLittleEndian<qint32>(size.width(), data + 18);
    qToLittleEndian<qint32>(-size.height(), data + 22);
    qToLittleEndian<quint16>(1, data + 26);
    qToLittleEndian<quint16>(24, data + 28);
    qToLittleEndian<quint32>(quint32(pixelBytes), data + 34);
    for (int y = 0; y < size.height(); ++y)
        memset(data + 54 + y * rowBytes, darkGray, size_t(size.width() * 3));
    return bytes;
}

// A BMP with a palette of `colours` entries (all dark) and `compression`, its header claiming
// `size`, followed by `data` as its pixels.
QByteArray bmpWithData(const QSize &size, int bits, quint32 compression, const QByteArray &data)
{
    const int colours = bits <= 8 ? 1 << bits : 0;
    const int offset = 54 + 4 * colours;
    QByteArray bytes(offset, '\0');
    char *header = bytes.data();
    header[0] = 'B';
    header[1] = 'M';
    qToLittleEndian<quint32>(quint32(offset + data.size()), header + 2);
    qToLittleEndian<quint32>(quint32(offset), header + 10);
    qToLittleEndian<quint32>(40, header + 14);
    qToLittleEndian<qint32>(size.width(), header + 18);
    qToLittleEndian<qint32>(size.height(), header + 22);
    qToLittleEndian<quint16>(1, header + 26);
    qToLittleEndian<quint16>(quint16(bits), header + 28);
    qToLittleEndian<quint32>(compression, header + 30);
    qToLittleEndian<quint32>(quint32(data.size()), header + 34);
    qToLittleEndian<quint32>(quint32(colours), header + 46);
    for (int i = 0; i < colours; ++i)
        memset(header + 54 + 4 * i, darkGray, 3);
    return bytes + data;
}

// Writes the first `length` bytes of `whole`; the picture it decodes to, if any, is what the
// image readers make of it (a cut inside the picture data may still give part of the picture).
Picture writeCut(const QString &dir, const QString &name, const QByteArray &whole, int length)
{
    Picture picture { TestUtils::writeFile(dir, name, whole.left(length)), QSize(), false };
    const QImage decoded = QImageReader(picture.path).read();
    if (!decoded.isNull())
        picture.size = decoded.size();
    picture.wholeArea = length == whole.size();
    return picture;
}

Picture writeEncoded(const QString &dir, const QString &name, const QImage &image,
    const char *format, bool progressive = false)
{
    return { TestUtils::writeFile(dir, name, encoded(image, format, progressive)), image.size() };
}

} // namespace

QList<Picture> writePictures(const QString &dir)
{
    QList<Picture> pictures;
    const auto unreadable = [&](const QString &name, const QByteArray &bytes) {
        pictures.append({ TestUtils::writeFile(dir, name, bytes), QSize() });
    };

    // Cut at the start, inside the header, inside the picture data, and just before the end.
    const QByteArray jpeg = encoded(darkNoise(QSize(200, 150)), "jpeg");
    const QByteArray png = encoded(darkNoise(QSize(150, 100)), "png");
    for (const int length : { 2, 20, int(jpeg.size() / 2), int(jpeg.size() - 2) })
        pictures.append(writeCut(dir, QStringLiteral("cut-%1.jpg").arg(length), jpeg, length));
    for (const int length : { 8, 30, int(png.size() / 2), int(png.size() - 12) })
        pictures.append(writeCut(dir, QStringLiteral("cut-%1.png").arg(length), png, length));

    // Rows the file does not hold are no pixels of its own: damaged, not drawn.
    unreadable(QStringLiteral("cut-600x800.bmp"), cutBmp(QSize(600, 800), 24, 20, false));
    unreadable(QStringLiteral("empty.png"), QByteArray());
    unreadable(QStringLiteral("empty.jpg"), QByteArray());
    quint32 seed = 1;
    for (const char *suffix : { "png", "jpg", "gif", "bmp", "tiff" })
        unreadable(
            QStringLiteral("random.%1").arg(QLatin1String(suffix)), randomBytes(4096, seed++));

    // Wrong suffixes: the readers go by the content.
    pictures.append(writeEncoded(dir, "png-inside.jpg", darkImage(QSize(90, 60)), "png"));
    pictures.append(writeEncoded(dir, "jpeg-inside.png", darkImage(QSize(60, 92)), "jpeg"));

    // Phone photos and scans: an orientation tag that turns the picture, Exif data that lies
    // about its own length (read as no tag), and the formats beyond the classic six.
    const QString turned
        = TestUtils::writeTaggedJpeg(dir, "tagged-6.jpg", darkImage({ 60, 100 }), 6);
    pictures.append({ turned, QSize(60, 100) });
    const QByteArray lyingExif = QByteArray("MM\0\x2a\0\0\0\x08\xff\xff\x01\x12", 12);
    pictures.append({ TestUtils::writeFile(dir, "exif-garbled.jpg",
                          TestUtils::withExif(encoded(darkImage({ 100, 60 }), "jpeg"), lyingExif)),
        QSize(100, 60) });
    pictures.append(writeEncoded(dir, "scan.tif", darkImage(QSize(75, 105)), "tiff"));
    pictures.append(writeEncoded(dir, "page.webp", darkImage(QSize(105, 75)), "webp"));

    pictures.append(writeEncoded(dir, "dot.png", darkImage(QSize(1, 1)), "png"));
    pictures.append(writeEncoded(dir, "sliver.png", darkImage(QSize(1, 20000)), "png"));
    pictures.append(writeEncoded(
        dir, "deep-16bit.png", darkImage(QSize(110, 70), QImage::Format_RGBA64), "png"));

    // A palette with a transparent entry, used inside the picture only, so that its bounds
    // stay dark.
    QImage palette(70, 110, QImage::Format_Indexed8);
    palette.setColorTable({ qRgba(darkGray, darkGray, darkGray, 255), qRgba(255, 0, 0, 0) });
    palette.fill(0);
    for (int y = 30; y < 80; ++y)
        for (int x = 20; x < 50; ++x)
            palette.setPixel(x, y, 1);
    pictures.append(writeEncoded(dir, "palette-alpha.png", palette, "png"));

    pictures.append(writeEncoded(
        dir, "gray.jpg", darkImage(QSize(130, 80), QImage::Format_Grayscale8), "jpeg"));
    pictures.append(writeEncoded(dir, "progressive.jpg", darkImage(QSize(80, 130)), "jpeg", true));
    // A multi-page TIFF is no longer one picture but a row per page: tst_pdfsources has it.
    for (const auto &[name, size] :
        { std::pair("cmyk.jpg", QSize(70, 90)), std::pair("animated.gif", QSize(50, 70)) }) {
        const QString path = QDir(dir).filePath(QLatin1String(name));
        QFile::remove(path);
        if (!QFile::copy(fixture(QLatin1String(name)), path))
            qWarning("fixture %s is missing", name);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        pictures.append({ path, size });
    }
    pictures.append(
        { TestUtils::writeFile(dir, "top-down.bmp", topDownBmp(QSize(90, 40))), QSize(90, 40) });
    pictures.append(writeEncoded(dir, "scan@3x.png", darkImage(QSize(120, 45)), "png"));

    pictures.append(writeEncoded(dir, "with  two spaces .png", darkImage(QSize(100, 55)), "png"));
    pictures.append(writeEncoded(
        dir, QStringLiteral("Ünïcödé 日本語 ñ.png"), darkImage(QSize(55, 100)), "png"));
    pictures.append(writeEncoded(dir, "\"double\" 'single'.png", darkImage(QSize(100, 66)), "png"));
    pictures.append(writeEncoded(dir, "-o.png", darkImage(QSize(66, 100)), "png"));
    pictures.append(writeEncoded(dir, "--help.jpg", darkImage(QSize(100, 77)), "jpeg"));
    return pictures;
}

Picture writeHugePhoto(const QString &dir)
{
    // A smooth gradient encodes quickly; it stays dark so that the whole page area shows.
    QImage image(12000, 8400, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const int gray = 10 + 50 * y / image.height();
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(gray, gray + 40 * x / image.width(), gray);
    }
    return writeEncoded(dir, "photo-100mp.jpg", image, "jpeg");
}

QList<Picture> writeBombs(const QString &dir)
{
    return {
        { TestUtils::writeFile(dir, "bomb-40-gigapixels.png", blackPng(200000, 200000, 2)),
            QSize() },
        { TestUtils::writeFile(dir, "bomb-400-megapixels.png", blackPng(20000, 20000, 20000)),
            QSize() },
        { TestUtils::writeFile(dir, "bomb-4-gigapixels.gif", hugeGif()), QSize() },
        // About 1 KB for a little more than the 268 megapixels one picture may take.
        { TestUtils::writeFile(dir, "bomb-269-megapixels.bmp", rle8Bmp(QSize(16384, 16400), 0)),
            QSize() },
    };
}

QByteArray cutBmp(const QSize &claimed, int bits, int rows, bool topDown)
{
    const int rowBytes = (claimed.width() * bits + 31) / 32 * 4;
    const QByteArray data(qsizetype(rowBytes) * rows, char(darkGray));
    const QSize stored(claimed.width(), topDown ? -claimed.height() : claimed.height());
    return bmpWithData(stored, bits, 0, data);
}

QByteArray rle8Bmp(const QSize &claimed, int rows)
{
    QByteArray data;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < claimed.width(); x += 255) {
            data += char(qMin(255, claimed.width() - x)); // a run of colour 0
            data += '\0';
        }
        data += QByteArray("\0\0", 2); // end of line
    }
    data += QByteArray("\0\1", 2); // end of picture: what is left stays colour 0
    return bmpWithData(claimed, 8, 1, data);
}

QList<CutBmp> cutBmps()
{
    const QSize claimed(600, 800);
    return { { "24-bit, 20 rows", cutBmp(claimed, 24, 20, false), true },
        { "8-bit, 20 rows", cutBmp(claimed, 8, 20, false), true },
        { "1-bit, 20 rows", cutBmp(claimed, 1, 20, false), true },
        { "32-bit top-down, 20 rows", cutBmp(claimed, 32, 20, true), true },
        { "24-bit, one byte short", cutBmp(claimed, 24, 800, false).chopped(1), true },
        { "RLE ending early", rle8Bmp(claimed, 20), false } };
}

QList<std::pair<const char *, QByteArray>> damagedTiffs()
{
    QByteArray lzw;
    QBuffer buffer(&lzw);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    writer.setCompression(1); // LZW
    writer.write(darkNoise(QSize(200, 150)));
    const QByteArray plain = encoded(darkNoise(QSize(200, 150)), "tiff");
    QByteArray scrambled = lzw;
    const QByteArray noise = randomBytes(int(lzw.size() / 2), 14);
    scrambled.replace(lzw.size() / 4, noise.size(), noise);
    return { { "cut in half", plain.left(plain.size() / 2) }, { "LZW data scrambled", scrambled },
        { "header only", plain.left(16) } };
}

QStringList writeDeepTree(const QString &root, int levels)
{
    const QByteArray tiny = encoded(darkImage(QSize(2, 3)), "png");
    QStringList pictures;
    QString folder = root;
    for (int level = 1; level <= levels; ++level) {
        folder += QStringLiteral("/level-%1").arg(level, 3, 10, QLatin1Char('0'));
        if (level % 50 == 0 || level == levels) {
            QDir().mkpath(folder);
            pictures << TestUtils::writeFile(folder, QStringLiteral("at-%1.png").arg(level), tiny);
        }
    }
    return pictures;
}

QStringList writeWideTree(const QString &root, int count)
{
    const QByteArray tiny = encoded(darkImage(QSize(2, 3)), "png");
    QDir().mkpath(root);
    QStringList pictures;
    pictures.reserve(count);
    for (int i = 0; i < count; ++i)
        pictures << TestUtils::writeFile(
            root, QStringLiteral("%1.png").arg(i, 5, 10, QLatin1Char('0')), tiny);
    return pictures;
}

QStringList writeLinkLoop(const QString &root)
{
    const QByteArray tiny = encoded(darkImage(QSize(2, 3)), "png");
    QDir().mkpath(root + QStringLiteral("/a/b"));
    const QStringList pictures = { TestUtils::writeFile(root, "top.png", tiny),
        TestUtils::writeFile(root + "/a/b", "inner.png", tiny) };
    QFile::link(QStringLiteral("../.."), root + QStringLiteral("/a/b/up"));
    QFile::link(QStringLiteral("."), root + QStringLiteral("/a/self"));
    QFile::link(root, root + QStringLiteral("/a/b/root"));
    return pictures;
}

QStringList writeLinkedSiblings(const QString &root)
{
    QDir().mkpath(root + QStringLiteral("/real"));
    const QString picture = TestUtils::writeFile(
        root + QStringLiteral("/real"), "page.png", encoded(darkImage(QSize(2, 3)), "png"));
    QFile::link(QStringLiteral("real"), root + QStringLiteral("/first"));
    QFile::link(root + QStringLiteral("/real"), root + QStringLiteral("/second"));
    QFile::link(QStringLiteral(".."), root + QStringLiteral("/real/back"));
    return { picture, root + QStringLiteral("/first/page.png"),
        root + QStringLiteral("/second/page.png") };
}

QString writeNoisyPicture(const QString &dir, const QString &name)
{
    return TestUtils::writeFile(dir, name, encoded(darkNoise(QSize(200, 150)), "png"));
}

QList<AbsurdSettings> absurdSettingsFiles()
{
    const QByteArray valid = "DisplayDpi=72\nDisplayWidth=300\nDisplayHeight=400\n";
    const QByteArray longText(1 << 20, 'R');
    return {
        { "huge dpi", "[General]\nDisplayDpi=1e308\n", "DPI" },
        { "dpi beyond int", "[General]\nDisplayDpi=3e9\n", "DPI" },
        { "negative dpi", "[General]\nDisplayDpi=-157.52\n", "DPI" },
        { "zero dpi", "[General]\nDisplayDpi=0\n", "DPI" },
        { "nan dpi", "[General]\nDisplayDpi=nan\n", "DPI" },
        { "infinite dpi", "[General]\nDisplayDpi=inf\n", "DPI" },
        { "comma dpi", "[General]\nDisplayDpi=157,52\n", "DPI" },
        { "zero width", "[General]\nDisplayWidth=0\n", "width" },
        { "negative height", "[General]\nDisplayHeight=-935\n", "height" },
        // Read as an int, the number wraps around (to 1215752191).
        { "width beyond int", "[General]\nDisplayWidth=99999999999\n", "too large" },
        { "non-numeric height", "[General]\nDisplayHeight=tall\n", "height" },
        { "largest display", "[General]\nDisplayWidth=2147483647\nDisplayHeight=2147483647\n",
            "too large" },
        { "very long strings",
            "[General]\n" + valid + "AutoSelect=" + longText + "\nLastDirectory=/" + longText
                + "\nFastPreview=" + longText + "\n" + longText + "=" + longText + "\n",
            QString() },
        { "binary bytes", "[General]\n" + valid + randomBytes(4096, 99) + "\n", QString() },
        { "binary file", randomBytes(65536, 77), QString() },
        { "binary in values",
            "[General]\n" + valid + QByteArray("AutoSelect=\0\xff\xfe\nLastDirectory=\x01\0\n", 32),
            QString() },
    };
}

QRect fittedArea(const QSize &picture, const QSize &display)
{
    const QSize fitted = picture.scaled(display, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return QRect(
        QPoint((display.width() - fitted.width()) / 2, (display.height() - fitted.height()) / 2),
        fitted);
}

QString pageProblem(Poppler::Document &document, int index, const Picture &picture,
    const QSize &display, double dpi)
{
    const QImage page = TestUtils::renderPage(document, index, dpi);
    if (page.isNull())
        return QStringLiteral("page %1 cannot be rendered").arg(index + 1);
    const QString name = QFileInfo(picture.path).fileName();
    if (!picture.decodable()) {
        const QRect marks = TestUtils::darkArea(page, 250);
        return marks.isEmpty()
            ? QString()
            : QStringLiteral("page %1 (%2) is not blank").arg(index + 1).arg(name);
    }
    const QRect dark = TestUtils::darkArea(page, darkThreshold);
    const QRect expected = fittedArea(picture.size, display);
    const auto describe = [&](const char *what) {
        return QStringLiteral("page %1 (%2): %3; dark %4,%5 %6x%7, expected %8,%9 %10x%11")
            .arg(index + 1)
            .arg(name, QLatin1String(what))
            .arg(dark.x())
            .arg(dark.y())
            .arg(dark.width())
            .arg(dark.height())
            .arg(expected.x())
            .arg(expected.y())
            .arg(expected.width())
            .arg(expected.height());
    };
    if (dark.isEmpty())
        return describe("blank");
    const QRect tolerance = expected.adjusted(-2, -2, 2, 2);
    if (!tolerance.contains(dark))
        return describe("drawn outside its place");
    // The edges may blend with the paper; a side of a few pixels is kept whole.
    const int insetX = expected.width() > 4 ? 2 : 0;
    const int insetY = expected.height() > 4 ? 2 : 0;
    if (picture.wholeArea && !dark.contains(expected.adjusted(insetX, insetY, -insetX, -insetY)))
        return describe("not drawn whole");
    return QString();
}

bool permissionsAreIgnored()
{
    QTemporaryDir probe;
    const QString path = TestUtils::writeFile(probe.path(), QStringLiteral("probe"), "x");
    QFile::setPermissions(path, QFileDevice::Permissions());
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entriesOf(const QString &dir)
{
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString documentProblem(const QString &pdf, const QList<Picture> &pictures, const QSize &display)
{
    std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(pdf);
    if (!document)
        return QStringLiteral("%1 is not a readable PDF").arg(pdf);
    if (document->numPages() != pictures.size())
        return QStringLiteral("%1 pages for %2 pictures")
            .arg(document->numPages())
            .arg(pictures.size());
    for (int i = 0; i < pictures.size(); ++i) {
        const QString problem = pageProblem(*document, i, pictures.at(i), display, 72);
        if (!problem.isEmpty())
            return problem;
    }
    return QString();
}

QStringList writeTree(const QString &kind, const QString &root)
{
    if (kind == QLatin1String("deep"))
        return writeDeepTree(root, 200);
    if (kind == QLatin1String("wide"))
        return writeWideTree(root, 10000);
    if (kind == QLatin1String("siblings"))
        return writeLinkedSiblings(root);
    return writeLinkLoop(root);
}

} // namespace HostileCorpus
