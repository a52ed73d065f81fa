// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostilecorpus.h"
#include "taggedphoto.h"
#include "testutils.h"

#include "pictures/imageloading.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

// Sizes from the header and decoding for preview and print, on the pictures Qt 6 gets wrong
// by default: large photos, decompression bombs, top-down BMPs and @2x names.
class TestImageLoading : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void largePictureDecodes();
    void decompressionBombIsRefused();
    void jpegBombIsRefusedAtAnySize();
    void topDownBmpHasItsRealHeight();
    void reducedDecodeNeverBelowTheAskedSize_data();
    void reducedDecodeNeverBelowTheAskedSize();
    void deviceRatioOfNamesIsIgnored();
    void unreadableFiles();
    void claimsBeyondWhatTheFileHolds_data();
    void claimsBeyondWhatTheFileHolds();
    void cutPicturesShowNoOtherPixels_data();
    void cutPicturesShowNoOtherPixels();
    void exifOrientation_data();
    void exifOrientation();
    void animationsGiveTheirFirstFrame_data();
    void animationsGiveTheirFirstFrame();

private:
    QString path(const QString &name) const
    {
        return sandbox.filePath(name);
    }
    QTemporaryDir sandbox;
};

namespace {

// A chunk of a RIFF file: its four letters, its size, its data, padded to an even size.
QByteArray riffChunk(const char *fourcc, const QByteArray &data)
{
    QByteArray chunk(fourcc, 4);
    char size[4];
    qToLittleEndian<quint32>(quint32(data.size()), size);
    chunk.append(size, 4).append(data);
    if (data.size() % 2)
        chunk.append('\0');
    return chunk;
}

QByteArray littleEndian24(int value)
{
    return QByteArray(1, char(value & 0xff)) + char((value >> 8) & 0xff)
        + char((value >> 16) & 0xff);
}

// An animated WebP of two frames of `size`, the first filled with `first`, the second with
// `second`: each frame a lossless picture from Qt's writer, put in the animation's container.
QByteArray animatedWebp(const QSize &size, const QColor &first, const QColor &second)
{
    QByteArray frames;
    for (const QColor &colour : { first, second }) {
        QImage frame(size, QImage::Format_RGB32);
        frame.fill(colour);
        QByteArray still;
        QBuffer buffer(&still);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "webp");
        writer.setQuality(100); // lossless: a single VP8L chunk after the 12-byte header
        if (!writer.write(frame) || still.mid(12, 4) != "VP8L")
            return QByteArray();
        const QByteArray header = littleEndian24(0) + littleEndian24(0)
            + littleEndian24(size.width() - 1) + littleEndian24(size.height() - 1)
            + littleEndian24(200) + char(0);
        frames += riffChunk("ANMF", header + still.mid(12));
    }
    const QByteArray canvas = QByteArray(1, char(0x02)) + QByteArray(3, '\0')
        + littleEndian24(size.width() - 1) + littleEndian24(size.height() - 1);
    const QByteArray animation = QByteArray(4, '\xff') + QByteArray(2, '\0');
    const QByteArray body
        = "WEBP" + riffChunk("VP8X", canvas) + riffChunk("ANIM", animation) + frames;
    char size32[4];
    qToLittleEndian<quint32>(quint32(body.size()), size32);
    return QByteArray("RIFF") + QByteArray(size32, 4) + body;
}

} // namespace

void TestImageLoading::initTestCase()
{
    QVERIFY(sandbox.isValid());
}

void TestImageLoading::largePictureDecodes()
{
    // Above the 128 MB that Qt allows by default for one decoded picture (about 33 MP).
    const QSize size(7000, 5200);
    const QString large = TestUtils::writeImage(sandbox.path(), "large.png", size);
    QCOMPARE(imageSize(large), size);
    QCOMPARE(loadImage(large).size(), size);
    QFile::remove(large);
}

using TestUtils::pngChunk;

void TestImageLoading::decompressionBombIsRefused()
{
    // A valid PNG of a few dozen bytes whose header claims 100000 x 100000 pixels (40 GB).
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(100000, header.data());
    qToBigEndian<quint32>(100000, header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 2; // RGB
    const QByteArray pixels = qCompress(QByteArray(16, '\0')).mid(4); // the zlib stream only
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
        + pngChunk("IDAT", pixels) + pngChunk("IEND", QByteArray());
    const QString bomb = TestUtils::writeFile(sandbox.path(), "bomb.png", png);

    QCOMPARE(imageSize(bomb), QSize(100000, 100000));
    QVERIFY(loadImage(bomb).isNull());
    QVERIFY(loadImage(bomb, QSize(400, 300)).isNull());
}

void TestImageLoading::jpegBombIsRefusedAtAnySize()
{
    // A small JPEG whose frame header claims 20000 x 20000 pixels (1.6 GB at full size). Its
    // missing data decodes as gray without complaint, and at 1/8 it would fit in memory: the
    // preview must refuse it all the same, as printing at full size does.
    const QString bomb = TestUtils::writeImage(sandbox.path(), "bomb.jpg", QSize(16, 16));
    QFile file(bomb);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qsizetype frame = bytes.indexOf(QByteArray("\xff\xc0", 2));
    QVERIFY(frame > 0);
    qToBigEndian<quint16>(20000, bytes.data() + frame + 5); // height
    qToBigEndian<quint16>(20000, bytes.data() + frame + 7); // width
    QVERIFY(file.seek(0));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    QCOMPARE(imageSize(bomb), QSize(20000, 20000));
    QVERIFY(loadImage(bomb, QSize(400, 300)).isNull());
    QVERIFY(loadImage(bomb).isNull());
}

void TestImageLoading::topDownBmpHasItsRealHeight()
{
    // A BMP stored top row first says so with a negative height in its header.
    QImage image(2, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(path("topdown.bmp")));
    QFile file(path("topdown.bmp"));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 22), 3);
    qToLittleEndian<qint32>(-3, bytes.data() + 22);
    QVERIFY(file.seek(0));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    QCOMPARE(imageSize(path("topdown.bmp")), QSize(2, 3));
    QCOMPARE(loadImage(path("topdown.bmp")).size(), QSize(2, 3));
}

void TestImageLoading::reducedDecodeNeverBelowTheAskedSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("atLeast");

    QTest::newRow("jpeg, much larger") << "big.jpg" << QSize(3200, 1600) << QSize(400, 300);
    QTest::newRow("jpeg, just larger") << "near.jpg" << QSize(820, 610) << QSize(800, 600);
    QTest::newRow("jpeg, smaller") << "small.jpg" << QSize(100, 50) << QSize(400, 300);
    QTest::newRow("png") << "big.png" << QSize(1600, 800) << QSize(400, 300);
    QTest::newRow("no size asked") << "full.jpg" << QSize(1600, 800) << QSize();
}

void TestImageLoading::reducedDecodeNeverBelowTheAskedSize()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QSize, atLeast);

    const QImage image = loadImage(TestUtils::writeImage(sandbox.path(), name, size), atLeast);
    QVERIFY(!image.isNull());
    QVERIFY(image.width() <= size.width() && image.height() <= size.height());
    const QSize fitted = atLeast.isValid() ? size.scaled(atLeast, Qt::KeepAspectRatio) : size;
    QVERIFY2(image.width() >= qMin(fitted.width(), size.width())
            && image.height() >= qMin(fitted.height(), size.height()),
        qPrintable(QStringLiteral("%1x%2").arg(image.width()).arg(image.height())));
}

void TestImageLoading::deviceRatioOfNamesIsIgnored()
{
    const QString page = TestUtils::writeImage(sandbox.path(), "page@2x.png", QSize(100, 50));
    QCOMPARE(QImage(page).devicePixelRatio(), 2.0); // what Qt does by itself
    QCOMPARE(loadImage(page).devicePixelRatio(), 1.0);
    QCOMPARE(loadImage(page, QSize(40, 20)).devicePixelRatio(), 1.0);
    QCOMPARE(imageSize(page), QSize(100, 50));
}

void TestImageLoading::unreadableFiles()
{
    const QString text = TestUtils::writeFile(sandbox.path(), "x.png", "just some text\n");
    QCOMPARE(imageSize(text), QSize(0, 0));
    QVERIFY(loadImage(text, QSize(400, 300)).isNull());
    QCOMPARE(imageSize(path("missing.jpg")), QSize(0, 0));
    QVERIFY(loadImage(path("missing.jpg")).isNull());
}

void TestImageLoading::claimsBeyondWhatTheFileHolds_data()
{
    QTest::addColumn<QByteArray>("bmp");
    QTest::addColumn<bool>("refused");

    // RLE BMPs of one colour: runs of 255 pixels in two bytes, or nothing but the end mark.
    // How few bytes hold the pixels refuses nothing: a picture that one picture's memory can
    // hold is decoded within the budget, and only a claim beyond that is refused.
    using HostileCorpus::rle8Bmp;
    QTest::newRow("268 MP in 1 KB") << rle8Bmp(QSize(16384, 16384), 0) << false;
    QTest::newRow("80 MP in 1 KB") << rle8Bmp(QSize(10000, 8000), 0) << false;
    QTest::newRow("80 MP, every row written") << rle8Bmp(QSize(10000, 8000), 8000) << false;
    QTest::newRow("64 MP in 1 KB") << rle8Bmp(QSize(8000, 8000), 0) << false;
    QTest::newRow("past what one picture may take, in 1 KB")
        << rle8Bmp(QSize(16384, 16400), 0) << true;
}

void TestImageLoading::claimsBeyondWhatTheFileHolds()
{
    QFETCH(QByteArray, bmp);
    QFETCH(bool, refused);

    const QString file = TestUtils::writeFile(sandbox.path(), "claim.bmp", bmp);
    QSize fullSize;
    const QImage page = loadPageImage(file, QSize(300, 400), &fullSize);
    QCOMPARE(page.isNull(), refused);
    QCOMPARE(loadImage(file, QSize(300, 400)).isNull(), refused);
    QFile::remove(file);
}

void TestImageLoading::cutPicturesShowNoOtherPixels_data()
{
    QTest::addColumn<QByteArray>("bmp");
    QTest::addColumn<bool>("damaged");

    for (const HostileCorpus::CutBmp &cut : HostileCorpus::cutBmps())
        QTest::newRow(cut.name) << cut.bytes << cut.damaged;
}

void TestImageLoading::cutPicturesShowNoOtherPixels()
{
    QFETCH(QByteArray, bmp);
    QFETCH(bool, damaged);

    const QString red = TestUtils::writeImage(sandbox.path(), "red.png", QSize(600, 800), Qt::red);
    const QString cut = TestUtils::writeFile(sandbox.path(), "cut.bmp", bmp);
    const auto noRed = [](const QImage &image) {
        const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x)
                if (qRed(pixels.pixel(x, y)) > qGreen(pixels.pixel(x, y)) + 40)
                    return false;
        return true;
    };
    // As the preview decodes, in both of its modes, and as a page does; each time right after a
    // red picture of the same size was decoded and freed.
    for (const Qt::TransformationMode mode : { Qt::SmoothTransformation, Qt::FastTransformation }) {
        QVERIFY(!loadImage(red, QSize(300, 400), nullptr, mode).isNull());
        const QImage preview = loadImage(cut, QSize(300, 400), nullptr, mode);
        QCOMPARE(preview.isNull(), damaged);
        QVERIFY(noRed(preview));
    }
    QSize fullSize;
    QVERIFY(!loadPageImage(red, QSize(300, 400), &fullSize).isNull());
    const QImage page = loadPageImage(cut, QSize(300, 400), &fullSize);
    QCOMPARE(page.isNull(), damaged);
    QVERIFY(noRed(page));
}

void TestImageLoading::exifOrientation_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QSize>("shown");

    // Taller than wide where the stored pixels are wider than tall, and the other way round, so
    // that a size taken from the stored pixels shows.
    QTest::newRow("untagged") << 0 << QSize(600, 400);
    QTest::newRow("1: as stored") << 1 << QSize(600, 400);
    QTest::newRow("3: upside down") << 3 << QSize(600, 400);
    QTest::newRow("6: turn clockwise") << 6 << QSize(400, 600);
    QTest::newRow("8: turn counter-clockwise") << 8 << QSize(400, 600);
    QTest::newRow("6: landscape shown") << 6 << QSize(600, 400);
    QTest::newRow("9: no orientation, as stored") << 9 << QSize(600, 400);
}

void TestImageLoading::exifOrientation()
{
    QFETCH(int, tag);
    QFETCH(QSize, shown);

    const QString photo = TestUtils::writeTaggedJpeg(
        sandbox.path(), QStringLiteral("tagged.jpg"), TestUtils::markedPicture(shown), tag);
    QCOMPARE(imageSize(photo), shown);

    QSize fullSize;
    const QImage full = loadImage(photo, QSize(), &fullSize);
    QCOMPARE(full.size(), shown);
    QCOMPARE(fullSize, shown);
    QCOMPARE(TestUtils::lightQuarter(full), QStringLiteral("top-left"));

    // Asked for a box of the other shape than the picture's stored one: a reduced decode that
    // fitted the stored pixels into it unturned would come out too small.
    const QSize atLeast = shown.scaled(QSize(150, 150), Qt::KeepAspectRatio);
    const QImage reduced = loadImage(photo, atLeast, &fullSize);
    QCOMPARE(fullSize, shown);
    QVERIFY2(reduced.width() < shown.width(), "not decoded at a reduced size");
    QVERIFY2(reduced.width() >= atLeast.width() && reduced.height() >= atLeast.height(),
        qPrintable(QStringLiteral("%1x%2").arg(reduced.width()).arg(reduced.height())));
    QCOMPARE(TestUtils::lightQuarter(reduced), QStringLiteral("top-left"));
    QCOMPARE(TestUtils::lightQuarter(loadImage(photo, atLeast, nullptr, Qt::FastTransformation)),
        QStringLiteral("top-left"));
}

void TestImageLoading::animationsGiveTheirFirstFrame_data()
{
    QTest::addColumn<QString>("name");

    // Two 50 x 70 frames each: the first dark gray, the second white.
    QTest::newRow("GIF") << "animated.gif";
    QTest::newRow("WebP") << "animated.webp";
}

void TestImageLoading::animationsGiveTheirFirstFrame()
{
    QFETCH(QString, name);
    const QString file = path(name);
    if (name.endsWith(QLatin1String(".webp"))) {
        const QByteArray webp = animatedWebp(QSize(50, 70), QColor(50, 50, 50), Qt::white);
        QVERIFY(!webp.isEmpty());
        TestUtils::writeFile(sandbox.path(), name, webp);
        QImageReader reader(file);
        QVERIFY(reader.supportsAnimation());
        QCOMPARE(reader.imageCount(), 2);
    } else {
        QFile::remove(file);
        QVERIFY(QFile::copy(QStringLiteral(PAGINOR_FIXTURES_DIR "/") + name, file));
    }

    QCOMPARE(imageSize(file), QSize(50, 70));
    // The preview's picture and the page's, both the first frame.
    const QImage preview = loadImage(file);
    QSize fullSize;
    const QImage page = loadPageImage(file, QSize(100, 140), &fullSize);
    QCOMPARE(fullSize, QSize(50, 70));
    for (const QImage &image : { preview, page }) {
        QVERIFY(!image.isNull());
        const double gray = TestUtils::meanGray(
            image.convertToFormat(QImage::Format_Grayscale8), QRect(QPoint(0, 0), image.size()));
        QVERIFY2(qAbs(gray - 50) <= 3, qPrintable(QString::number(gray)));
    }
}

PAGINOR_TEST_MAIN(TestImageLoading)
#include "tst_imageloading.moc"
