// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures read as they are meant to be seen: colours converted to sRGB from embedded ICC
// profiles and from a PNG's gamma, and PNG and WebP turned by their EXIF orientation, against
// references made by ImageMagick's colour management (tests/fixtures/README.md).
#include "testutils.h"

#include "pdf/pdfwriter.h"
#include "pictures/imageloading.h"
#include "pictures/jpegcodec.h"
#include "pictures/picturesource.h"

#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>

#include <poppler-qt6.h>

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(PAGINOR_FIXTURES_DIR "/") + name;
}

// The pixels as stored, whatever the file's tags say.
QImage storedPixels(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

// The largest difference of any channel of any pixel; 255 when the sizes differ.
int largestDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 255;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            largest = std::max({ largest, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)),
                qAbs(qBlue(p) - qBlue(q)) });
        }
    }
    return largest;
}

} // namespace

class TestPictureTags : public QObject
{
    Q_OBJECT

private slots:
    void asMeant_data();
    void asMeant();
    void grayPageOfAGammaPng();
    void untaggedUnchanged_data();
    void untaggedUnchanged();
};

void TestPictureTags::asMeant_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QSize>("size");

    // Each picture is read by the code that makes pages (the reduced JPEG decoder of our own for
    // the JPEG) and by the preview's (Qt's readers).
    QTest::newRow("ProPhoto JPEG") << "prophoto.jpg"
                                   << "prophoto-jpeg-reference.png" << QSize(64, 32);
    QTest::newRow("ProPhoto PNG") << "prophoto.png"
                                  << "prophoto-reference.png" << QSize(64, 32);
    QTest::newRow("ProPhoto TIFF") << "prophoto.tif"
                                   << "prophoto-reference.png" << QSize(64, 32);
    QTest::newRow("ProPhoto WebP") << "prophoto.webp"
                                   << "prophoto-reference.png" << QSize(64, 32);
    QTest::newRow("gamma 1.0 PNG") << "gamma1.png"
                                   << "gamma1-reference.png" << QSize(80, 16);
    QTest::newRow("PNG turned by eXIf") << "orientation-6.png"
                                        << "orientation-6-reference.png" << QSize(32, 48);
    QTest::newRow("WebP turned by EXIF") << "orientation-8.webp"
                                         << "orientation-8-reference.png" << QSize(32, 48);
}

void TestPictureTags::asMeant()
{
    QFETCH(QString, picture);
    QFETCH(QString, reference);
    QFETCH(QSize, size);
    const QString path = fixture(picture);
    const QImage expected = storedPixels(fixture(reference));
    QCOMPARE(expected.size(), size);
    // The fixture shows the fault: read as stored, it is far from what it means.
    QVERIFY(largestDifference(storedPixels(path), expected) > 8);

    QCOMPARE(imageSize(path), size);
    QSize fullSize;
    const QImage page = loadPageImage(path, QSize(640, 640), &fullSize);
    QCOMPARE(fullSize, size);
    QVERIFY2(largestDifference(page, expected) <= 2,
        qPrintable(QString::number(largestDifference(page, expected))));
    const QImage preview = loadImage(path);
    QVERIFY2(largestDifference(preview, expected) <= 2,
        qPrintable(QString::number(largestDifference(preview, expected))));
}

void TestPictureTags::grayPageOfAGammaPng()
{
    // Through the whole job: the gray levels stored in the PDF are the ones the gamma means.
    QTemporaryDir sandbox;
    const QString target = sandbox.filePath(QStringLiteral("book.pdf"));
    PdfWriter writer;
    const DisplayGeometry display { 72.0, 80, 16 };
    QCOMPARE(
        writer.write({ { fixture(QStringLiteral("gamma1.png")), Turn::None } }, display, target),
        PdfWriter::Result::Written);
    const std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(target);
    QVERIFY(document);
    const QImage page = TestUtils::renderPage(*document, 0, 72.0 * 4);
    const QImage expected = storedPixels(fixture(QStringLiteral("gamma1-reference.png")));
    for (int patch = 0; patch < 5; ++patch) {
        const int shown = qGray(page.pixel((16 * patch + 8) * 4, 8 * 4));
        const int meant = qGray(expected.pixel(16 * patch + 8, 8));
        QVERIFY2(qAbs(shown - meant) <= 2,
            qPrintable(QStringLiteral("patch %1: %2, not %3").arg(patch).arg(shown).arg(meant)));
    }
}

void TestPictureTags::untaggedUnchanged_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("gamma");

    // No tag at all, and the gamma of 1/2.2 that ImageMagick writes into every PNG beside sRGB.
    QTest::newRow("untagged PNG") << "plain.png" << QByteArray();
    QTest::newRow("untagged JPEG") << "plain.jpg" << QByteArray();
    QTest::newRow("PNG with the gamma of sRGB")
        << "srgb-gamma.png" << QByteArray("\x00\x00\xb1\x8f", 4);
}

void TestPictureTags::untaggedUnchanged()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, gamma);
    QTemporaryDir sandbox;
    QImage picture(97, 61, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 2, y * 4, (x * y) % 256));
    const QString path = sandbox.filePath(name);
    QVERIFY(picture.save(path));
    if (!gamma.isEmpty()) {
        // A gAMA chunk right after the header.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        bytes.insert(33, TestUtils::pngChunk("gAMA", gamma));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QVERIFY(QImage(path).colorSpace().isValid());
    }
    // Pages come from our own JPEG decoder, the preview from Qt's readers.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QImage decoded
        = name.endsWith(QLatin1String(".jpg")) ? decodeJpeg(file.readAll(), 1) : storedPixels(path);
    QSize fullSize;
    const QImage page = loadPageImage(path, QSize(640, 640), &fullSize);
    QCOMPARE(
        page.convertToFormat(QImage::Format_RGB32), decoded.convertToFormat(QImage::Format_RGB32));
    QCOMPARE(loadImage(path).convertToFormat(QImage::Format_RGB32), storedPixels(path));
}

PAGINOR_TEST_MAIN(TestPictureTags)
#include "tst_picturetags.moc"
