// SPDX-License-Identifier: GPL-3.0-or-later
#include "taggedphoto.h"
#include "testutils.h"

#include "pages/displaygeometry.h"
#include "pages/pagerenderer.h"
#include "pages/rotation.h"
#include "pdf/pdfwriter.h"
#include "pictures/imageloading.h"

#include <QDir>
#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <poppler-qt6.h>

class TestPdfWriter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void pagesInListOrder_data();
    void pagesInListOrder();
    void emptyListGivesOneBlankPage();
    void pageSizeAndCreator_data();
    void pageSizeAndCreator();
    void turns_data();
    void turns();
    void taggedPhotosStandUpright_data();
    void taggedPhotosStandUpright();
    void placement_data();
    void placement();
    void fullPictureFillsThePage();
    void unreadablePictureGivesBlankPageInItsPlace();
    void reducedDecodeLooksLikeFullDecode();
    void scaledAsQtScalesThePicture_data();
    void scaledAsQtScalesThePicture();
    void cancelLeavesExistingFileAlone();
    void unwritableTarget_data();
    void unwritableTarget();
    void impossibleDisplay_data();
    void impossibleDisplay();
    void largestDisplaysAreAccepted_data();
    void largestDisplaysAreAccepted();

private:
    QString write(const QList<PageSource> &pages, const DisplayGeometry &display);
    QStringList folderEntries() const;

    std::unique_ptr<QTemporaryDir> sandbox;
};

namespace {

// Like a photo: smooth shading with fine detail, so that decoding at a reduced size could show.
QString writePhoto(const QString &dir, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int detail = ((x / 3 + y / 3) % 2) * 40 + int(noise.bounded(30));
            line[x] = qRgb((x * 200 / size.width() + detail) % 256, (y * 180 / size.height()) + 30,
                detail * 2);
        }
    }
    const QString path = QDir(dir).filePath(QStringLiteral("photo.jpg"));
    image.save(path, "JPEG", 92);
    return path;
}

// The renderer paints every pixel an image's edge touches, so a drawn area may be one pixel wider
// and taller than the picture.
bool sameWithinEdgePixel(const QSize &drawn, const QSize &picture)
{
    return (drawn.width() == picture.width() || drawn.width() == picture.width() + 1)
        && (drawn.height() == picture.height() || drawn.height() == picture.height() + 1);
}

QString toText(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

const DisplayGeometry pointGrid { 72.0, 768, 935 }; // one display pixel is one point

} // namespace

void TestPdfWriter::init()
{
    sandbox = std::make_unique<QTemporaryDir>();
    QVERIFY(sandbox->isValid());
}

QString TestPdfWriter::write(const QList<PageSource> &pages, const DisplayGeometry &display)
{
    const QString target = sandbox->filePath(QStringLiteral("out.pdf"));
    PdfWriter writer;
    const PdfWriter::Result result = writer.write(pages, display, target);
    if (result != PdfWriter::Result::Written)
        qWarning("write failed: %s", qPrintable(writer.errorString()));
    return target;
}

QStringList TestPdfWriter::folderEntries() const
{
    return QDir(sandbox->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

void TestPdfWriter::pagesInListOrder_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("one thread") << 1;
    QTest::newRow("two workers") << 2;
}

void TestPdfWriter::pagesInListOrder()
{
    QFETCH(int, threads);

    // More pictures than are in hand at a time (up to 32); on two workers they finish out of
    // order.
    constexpr int count = 40;
    QList<PageSource> pages;
    QList<int> grays;
    for (int i = 0; i < count; ++i) {
        const int gray = 20 + (i * 7 % 12) * 18;
        grays << gray;
        const QSize size = i % 2 ? QSize(1800, 2400) : QSize(60, 80);
        pages.append({ TestUtils::writeImage(sandbox->path(), QStringLiteral("p%1.png").arg(i),
                           size, QColor(gray, gray, gray)),
            Turn::None });
    }
    PdfWriter writer;
    writer.setThreadCount(threads);
    QSignalSpy progress(&writer, &PdfWriter::pageWritten);
    QCOMPARE(writer.write(pages, pointGrid, sandbox->filePath(QStringLiteral("out.pdf"))),
        PdfWriter::Result::Written);
    QCOMPARE(progress.count(), count);
    QCOMPARE(progress.last(), QVariantList({ count, count }));

    auto pdf = TestUtils::openPdf(sandbox->filePath(QStringLiteral("out.pdf")));
    QVERIFY(pdf);
    QCOMPARE(pdf->numPages(), count);
    for (int i = 0; i < count; ++i) {
        const QImage page = TestUtils::renderPage(*pdf, i, 72);
        QVERIFY2(qAbs(TestUtils::meanGray(page, QRect(300, 400, 100, 100)) - grays.at(i)) < 3,
            qPrintable(QStringLiteral("page %1").arg(i + 1)));
    }
}

void TestPdfWriter::emptyListGivesOneBlankPage()
{
    auto pdf = TestUtils::openPdf(write({}, DisplayGeometry()));
    QVERIFY(pdf);
    QCOMPARE(pdf->numPages(), 1);
    QVERIFY(TestUtils::darkArea(TestUtils::renderPage(*pdf, 0, 72), 250).isEmpty());
}

void TestPdfWriter::pageSizeAndCreator_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QSizeF>("points");

    // The page is the display's size divided by its DPI, fractions kept.
    QTest::newRow("defaults") << 157.52 << 768 << 935 << QSizeF(351.0411, 427.3743);
    QTest::newRow("72 dpi") << 72.0 << 768 << 935 << QSizeF(768, 935);
    QTest::newRow("144 dpi") << 144.0 << 768 << 936 << QSizeF(384, 468);
    QTest::newRow("300 dpi") << 300.0 << 1072 << 1448 << QSizeF(257.28, 347.52);
}

void TestPdfWriter::pageSizeAndCreator()
{
    QFETCH(double, dpi);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QSizeF, points);

    const QString picture
        = TestUtils::writeImage(sandbox->path(), QStringLiteral("a.png"), QSize(40, 40));
    auto pdf = TestUtils::openPdf(write({ { picture, Turn::None } }, { dpi, width, height }));
    QVERIFY(pdf);
    const QSizeF size = pdf->page(0)->pageSizeF();
    QVERIFY2(
        qAbs(size.width() - points.width()) < 0.01 && qAbs(size.height() - points.height()) < 0.01,
        qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    QCOMPARE(pdf->info(QStringLiteral("Creator")), QStringLiteral("Paginor"));
    QVERIFY(pdf->info(QStringLiteral("Producer")).startsWith(QStringLiteral("Paginor ")));
    QCOMPARE(pdf->info(QStringLiteral("Title")), QStringLiteral("out"));
    QVERIFY(qAbs(pdf->date(QStringLiteral("CreationDate")).secsTo(QDateTime::currentDateTime()))
        < 3600);
}

void TestPdfWriter::turns_data()
{
    QTest::addColumn<QString>("rotateLeft");
    QTest::addColumn<QString>("rotateRight");
    QTest::addColumn<QString>("markAt");

    QTest::newRow("RL: counter-clockwise") << "true"
                                           << "false"
                                           << "bottom-left";
    QTest::newRow("RR: clockwise") << "false"
                                   << "true"
                                   << "top-right";
    QTest::newRow("both: left wins") << "true"
                                     << "true"
                                     << "bottom-left";
    QTest::newRow("empty: not turned") << ""
                                       << ""
                                       << "top-left";
    QTest::newRow("false: not turned") << "false"
                                       << "false"
                                       << "top-left";
}

void TestPdfWriter::turns()
{
    QFETCH(QString, rotateLeft);
    QFETCH(QString, rotateRight);
    QFETCH(QString, markAt);

    const QString picture = TestUtils::writeMarkedPicture(sandbox->path());
    auto pdf = TestUtils::openPdf(
        write({ { picture, turnFromFlags(rotateLeft, rotateRight) } }, pointGrid));
    QVERIFY(pdf);
    const QImage page = TestUtils::renderPage(*pdf, 0, 72);
    const QRect picturePlace = TestUtils::darkArea(page);
    // Turned, the 300 x 200 picture fits to 623 x 935; upright to 768 x 512.
    const QSize fitted = markAt == "top-left" ? QSize(768, 512) : QSize(623, 935);
    QVERIFY2(sameWithinEdgePixel(picturePlace.size(), fitted), qPrintable(toText(picturePlace)));

    const QPoint centre = picturePlace.center();
    const QRect topLeft(picturePlace.topLeft(), centre);
    const QMap<QString, QRect> quarters {
        { "top-left", topLeft },
        { "top-right", topLeft.translated(centre.x() - picturePlace.left(), 0) },
        { "bottom-left", topLeft.translated(0, centre.y() - picturePlace.top()) },
        { "bottom-right", topLeft.translated(centre - picturePlace.topLeft()) },
    };
    for (auto it = quarters.cbegin(); it != quarters.cend(); ++it) {
        const double gray = TestUtils::meanGray(page, it.value().adjusted(10, 10, -10, -10));
        QVERIFY2(it.key() == markAt ? gray > 240 : gray < 15, qPrintable(it.key()));
    }
}

void TestPdfWriter::taggedPhotosStandUpright_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<int>("turn");
    QTest::addColumn<QString>("markAt");

    QTest::newRow("untagged") << 0 << QSize(600, 400) << int(Turn::None) << "top-left";
    QTest::newRow("3: upside down") << 3 << QSize(600, 400) << int(Turn::None) << "top-left";
    QTest::newRow("6: turn clockwise") << 6 << QSize(400, 600) << int(Turn::None) << "top-left";
    QTest::newRow("8: turn counter-clockwise")
        << 8 << QSize(400, 600) << int(Turn::None) << "top-left";
    // A turn asked for in the list applies to the picture as shown.
    QTest::newRow("6, then RR") << 6 << QSize(400, 600) << int(Turn::Right) << "top-right";
    QTest::newRow("8, then RL") << 8 << QSize(400, 600) << int(Turn::Left) << "bottom-left";
}

void TestPdfWriter::taggedPhotosStandUpright()
{
    QFETCH(int, tag);
    QFETCH(QSize, shown);
    QFETCH(int, turn);
    QFETCH(QString, markAt);

    const QString photo = TestUtils::writeTaggedJpeg(
        sandbox->path(), QStringLiteral("photo.jpg"), TestUtils::markedPicture(shown), tag);
    auto pdf = TestUtils::openPdf(write({ { photo, Turn(turn) } }, pointGrid));
    QVERIFY(pdf);
    const QImage page = TestUtils::renderPage(*pdf, 0, 72);
    const QRect picturePlace = TestUtils::darkArea(page);
    const QSize onPage = Turn(turn) == Turn::None ? shown : shown.transposed();
    QVERIFY2(sameWithinEdgePixel(picturePlace.size(),
                 onPage.scaled(QSize(pointGrid.width, pointGrid.height), Qt::KeepAspectRatio)),
        qPrintable(toText(picturePlace)));
    QCOMPARE(TestUtils::lightQuarter(page.copy(picturePlace)), markAt);
}

void TestPdfWriter::placement_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("onPage");

    QTest::newRow("fits to 768 x 500") << QSize(1536, 1000) << QRect(0, 217, 768, 500);
    QTest::newRow("fits to 623 x 935") << QSize(623, 935) << QRect(72, 0, 623, 935);
    QTest::newRow("small, enlarged") << QSize(100, 100) << QRect(0, 83, 768, 768);
}

void TestPdfWriter::placement()
{
    QFETCH(QSize, picture);
    QFETCH(QRect, onPage);

    const QString path
        = TestUtils::writeImage(sandbox->path(), QStringLiteral("black.png"), picture, Qt::black);
    QCOMPARE(preparePage({ path, Turn::None }, QSize(768, 935)).position, onPage.topLeft());

    // Rendered at twice the size, a placement half a pixel off would show.
    auto pdf = TestUtils::openPdf(write({ { path, Turn::None } }, pointGrid));
    QVERIFY(pdf);
    const QRect drawn = TestUtils::darkArea(TestUtils::renderPage(*pdf, 0, 144));
    QCOMPARE(drawn.topLeft(), onPage.topLeft() * 2);
    QVERIFY2(sameWithinEdgePixel(drawn.size(), onPage.size() * 2), qPrintable(toText(drawn)));
}

void TestPdfWriter::fullPictureFillsThePage()
{
    // At 157.52 dpi the page is a little smaller than 768 x 935 device units. A picture that
    // fills the display has a black frame four pixels wide: all of it must be on the page.
    QImage framed(768, 935, QImage::Format_RGB32);
    framed.fill(Qt::black);
    QPainter(&framed).fillRect(framed.rect().adjusted(4, 4, -4, -4), Qt::white);
    const QString path = QDir(sandbox->path()).filePath(QStringLiteral("framed.png"));
    QVERIFY(framed.save(path));

    auto pdf = TestUtils::openPdf(write({ { path, Turn::None } }, DisplayGeometry()));
    QVERIFY(pdf);
    const QImage page = TestUtils::renderPage(*pdf, 0, 157.52);
    QVERIFY(page.width() >= 767 && page.height() >= 934);
    const QRect all = page.rect();
    const QMap<QString, QRect> edges {
        { "left", QRect(0, 0, 3, all.height()) },
        { "top", QRect(0, 0, all.width(), 3) },
        { "right", QRect(all.right() - 2, 0, 3, all.height()) },
        { "bottom", QRect(0, all.bottom() - 2, all.width(), 3) },
    };
    for (auto it = edges.cbegin(); it != edges.cend(); ++it)
        QVERIFY2(TestUtils::meanGray(page, it.value()) < 20, qPrintable(it.key()));
    QVERIFY(TestUtils::meanGray(page, all.adjusted(8, 8, -8, -8)) > 250);
}

void TestPdfWriter::unreadablePictureGivesBlankPageInItsPlace()
{
    const QString black = TestUtils::writeImage(
        sandbox->path(), QStringLiteral("black.png"), QSize(100, 100), Qt::black);
    const QString missing = sandbox->filePath(QStringLiteral("missing.png"));
    const QString notAPicture
        = TestUtils::writeFile(sandbox->path(), QStringLiteral("text.png"), "not a picture");
    const QString gray = TestUtils::writeImage(
        sandbox->path(), QStringLiteral("gray.png"), QSize(100, 100), QColor(128, 128, 128));
    PdfWriter writer;
    QCOMPARE(writer.write({ { black, Turn::None }, { missing, Turn::Left },
                              { notAPicture, Turn::None }, { gray, Turn::None } },
                 pointGrid, sandbox->filePath(QStringLiteral("out.pdf"))),
        PdfWriter::Result::Written);
    QCOMPARE(writer.unreadableFiles(), QStringList({ missing, notAPicture }));

    auto pdf = TestUtils::openPdf(sandbox->filePath(QStringLiteral("out.pdf")));
    QVERIFY(pdf);
    QCOMPARE(pdf->numPages(), 4);
    const QRect middle(300, 400, 100, 100);
    QVERIFY(TestUtils::meanGray(TestUtils::renderPage(*pdf, 0, 72), middle) < 5);
    QVERIFY(TestUtils::darkArea(TestUtils::renderPage(*pdf, 1, 72), 250).isEmpty());
    QVERIFY(TestUtils::darkArea(TestUtils::renderPage(*pdf, 2, 72), 250).isEmpty());
    QVERIFY(qAbs(TestUtils::meanGray(TestUtils::renderPage(*pdf, 3, 72), middle) - 128) < 3);
}

void TestPdfWriter::reducedDecodeLooksLikeFullDecode()
{
    // A 4000 x 3000 JPEG is decoded at a quarter of its size; the page must look the same as
    // from a full decode: same fitted size, mean gray difference under one level.
    const QString photo = writePhoto(sandbox->path(), QSize(4000, 3000));
    const QSize display(768, 935);
    for (Turn turn : { Turn::None, Turn::Right }) {
        const PreparedPage page = preparePage({ photo, turn }, display);
        QImage full = loadImage(photo);
        QVERIFY(!full.isNull());
        if (turn == Turn::Right)
            full = full.transformed(QTransform().rotate(90), Qt::SmoothTransformation);
        full = full.scaled(display, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QCOMPARE(page.image.size(), full.size());

        const QImage a = page.image.convertToFormat(QImage::Format_Grayscale8);
        const QImage b = full.convertToFormat(QImage::Format_Grayscale8);
        qint64 difference = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                difference += qAbs(a.constScanLine(y)[x] - b.constScanLine(y)[x]);
        const double mean = double(difference) / (qint64(a.width()) * a.height());
        QVERIFY2(mean < 1.0, qPrintable(QString::number(mean)));
    }
}

void TestPdfWriter::scaledAsQtScalesThePicture_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QSize>("size");
    // Each kind of PNG reads into a format of its own, and a picture of a megapixel or more is
    // put in the smooth scale's 32-bit format by the writer rather than by Qt: the page must come
    // out as Qt's own smooth scale of the picture read gives it (alpha premultiplied for the
    // scale and back, gray and palette made 32-bit and back), turned or not.
    const QSize large(1600, 1200);
    QTest::newRow("colour with alpha") << QImage::Format_ARGB32 << large;
    QTest::newRow("colour") << QImage::Format_RGB32 << large;
    QTest::newRow("gray") << QImage::Format_Grayscale8 << large;
    QTest::newRow("palette") << QImage::Format_Indexed8 << large;
    // Just under a megapixel, Qt scales in another way, which must be kept.
    QTest::newRow("gray, under a megapixel") << QImage::Format_Grayscale8 << QSize(1000, 1040);
}

void TestPdfWriter::scaledAsQtScalesThePicture()
{
    QFETCH(QImage::Format, format);
    QFETCH(QSize, size);

    QImage picture(size, QImage::Format_ARGB32);
    QRandomGenerator noise(3);
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qRgba(x * 255 / picture.width(), int(noise.bounded(256)),
                y * 255 / picture.height(), (x + y) % 256);
    }
    picture = picture.convertToFormat(format);
    const QString path = sandbox->filePath(QStringLiteral("picture.png"));
    QVERIFY(picture.save(path));
    const QImage read(path);
    QCOMPARE(read.format(), format);

    for (Turn turn : { Turn::None, Turn::Right }) {
        const PreparedPage page = preparePage({ path, turn }, QSize(768, 935));
        QImage expected
            = read.scaled(turn == Turn::None ? page.image.size() : page.image.size().transposed(),
                Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (turn == Turn::Right)
            expected = expected.transformed(QTransform().rotate(90));
        QCOMPARE(page.image.format(), expected.format());
        QVERIFY(page.image == expected);
    }
}

void TestPdfWriter::cancelLeavesExistingFileAlone()
{
    const QByteArray old("an older document");
    const QString target = TestUtils::writeFile(sandbox->path(), QStringLiteral("out.pdf"), old);
    QList<PageSource> pages;
    for (int i = 0; i < 8; ++i)
        pages.append({ TestUtils::writeImage(
                           sandbox->path(), QStringLiteral("p%1.png").arg(i), QSize(200, 300)),
            Turn::None });
    const QStringList before = folderEntries();

    PdfWriter writer;
    connect(&writer, &PdfWriter::pageWritten, &writer, [&writer](int done) {
        if (done == 2)
            writer.cancel();
    });
    QSignalSpy progress(&writer, &PdfWriter::pageWritten);
    QCOMPARE(writer.write(pages, DisplayGeometry(), target), PdfWriter::Result::Cancelled);
    QCOMPARE(progress.count(), 2);

    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old);
    QCOMPARE(folderEntries(), before);
}

void TestPdfWriter::unwritableTarget_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");

    // Even root cannot write any of these.
    QTest::newRow("folder missing") << "missing/out.pdf"
                                    << "No such file or directory";
    QTest::newRow("parent is a file") << "file.txt/out.pdf"
                                      << "Not a directory";
    QTest::newRow("target is a folder") << "folder"
                                        << "it is a folder";
    QTest::newRow("links in a loop") << "loop-a"
                                     << "its links go round in a loop";
#ifdef Q_OS_LINUX
    QTest::newRow("target is a device") << "/dev/full"
                                        << "it is not a regular file";
#endif
}

void TestPdfWriter::unwritableTarget()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);

    TestUtils::writeFile(sandbox->path(), QStringLiteral("file.txt"), "text");
    QVERIFY(QDir(sandbox->path()).mkdir(QStringLiteral("folder")));
    QVERIFY(QFile::link(QStringLiteral("loop-b"), sandbox->filePath(QStringLiteral("loop-a"))));
    QVERIFY(QFile::link(QStringLiteral("loop-a"), sandbox->filePath(QStringLiteral("loop-b"))));
    const QString picture
        = TestUtils::writeImage(sandbox->path(), QStringLiteral("a.png"), QSize(40, 40));
    const QStringList before = folderEntries();
    const QString path = QDir(sandbox->path()).filePath(target);

    PdfWriter writer;
    QSignalSpy failed(&writer, &PdfWriter::failed);
    QCOMPARE(writer.write({ { picture, Turn::None } }, DisplayGeometry(), path),
        PdfWriter::Result::Failed);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(), writer.errorString());
    QVERIFY2(writer.errorString().contains(QDir::toNativeSeparators(path)),
        qPrintable(writer.errorString()));
    QVERIFY2(writer.errorString().contains(reason), qPrintable(writer.errorString()));
    QCOMPARE(folderEntries(), before);
    QVERIFY(QFileInfo(sandbox->filePath(QStringLiteral("folder"))).isDir());
}

void TestPdfWriter::impossibleDisplay_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("setting");

    QTest::newRow("zero dpi") << 0.0 << 768 << 935 << "DPI";
    QTest::newRow("negative dpi") << -157.52 << 768 << 935 << "DPI";
    QTest::newRow("dpi below one") << 0.5 << 768 << 935 << "DPI";
    QTest::newRow("zero width") << 157.52 << 0 << 935 << "width";
    QTest::newRow("negative height") << 157.52 << 768 << -1 << "height";
    QTest::newRow("too large") << 157.52 << 1000000 << 1000000 << "too large";
    // Accepted until now, at 1 GiB for each page in hand.
    QTest::newRow("16384 x 16384") << 157.52 << 16384 << 16384 << "too large";
    QTest::newRow("64 megapixels and one row") << 157.52 << 8000 << 8001 << "too large";
    // 768 pixels at 3 DPI are 256 inches; at 3.84 DPI exactly 200.
    QTest::newRow("wider than 200 inches") << 3.0 << 768 << 935 << "200 inches";
    QTest::newRow("taller than 200 inches") << 4.6 << 768 << 935 << "200 inches";
    QTest::newRow("narrower than a point") << 1000.0 << 1 << 935 << "smaller than one point";
}

void TestPdfWriter::largestDisplaysAreAccepted_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");

    QTest::newRow("64 megapixels") << 157.52 << 8000 << 8000;
    QTest::newRow("200 inches each way") << 36.0 << 7200 << 7200;
}

void TestPdfWriter::largestDisplaysAreAccepted()
{
    QFETCH(double, dpi);
    QFETCH(int, width);
    QFETCH(int, height);

    const QString problem = displayGeometryProblem({ dpi, width, height });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestPdfWriter::impossibleDisplay()
{
    QFETCH(double, dpi);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, setting);

    QVERIFY(displayGeometryProblem(DisplayGeometry()).isEmpty());
    const QString problem = displayGeometryProblem({ dpi, width, height });
    QVERIFY2(problem.contains(setting), qPrintable(problem));
    // Where to change it is for the caller to say: a window's dialog means nothing in a terminal.
    QVERIFY2(!problem.contains("Configure"), qPrintable(problem));

    PdfWriter writer;
    QCOMPARE(writer.write({}, { dpi, width, height }, sandbox->filePath(QStringLiteral("out.pdf"))),
        PdfWriter::Result::Failed);
    QCOMPARE(writer.errorString(), problem);
    QVERIFY(folderEntries().isEmpty());
}

PAGINOR_TEST_MAIN(TestPdfWriter)
#include "tst_pdfwriter.moc"
