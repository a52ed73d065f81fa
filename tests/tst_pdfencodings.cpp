// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include "pages/displaygeometry.h"
#include "pdf/pageencoder.h"
#include "pdf/pageoptions.h"
#include "pdf/pdfstream.h"
#include "pdf/pdfwriter.h"
#include "settings/presets.h"

#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <jpeglib.h>
#include <poppler-qt6.h>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

// The encodings as other programs read them: qpdf checks the syntax and the streams, poppler
// renders the pages.
class TestPdfEncodings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void validDocuments_data();
    void validDocuments();
    void sixteenLevels_data();
    void sixteenLevels();
    void jpegStaysCloseToLossless_data();
    void jpegStaysCloseToLossless();
    void untouchedJpegIsEmbeddedAsItIs_data();
    void untouchedJpegIsEmbeddedAsItIs();
    void pageSizeIsDisplayOverDpi_data();
    void pageSizeIsDisplayOverDpi();
    void fullDiskStopsAtTheFirstFailedWrite();
    void colourAndGrayOverWhite_data();
    void colourAndGrayOverWhite();
    void losslessKeepsEveryPixel_data();
    void losslessKeepsEveryPixel();

private:
    QString writePdf(const QList<PageSource> &pages, const DisplayGeometry &display,
        const PageOptions &options, const QString &name = QStringLiteral("out.pdf"));

    std::unique_ptr<QTemporaryDir> sandbox;
};

Q_DECLARE_METATYPE(PageOptions)
Q_DECLARE_METATYPE(DisplayGeometry)
Q_DECLARE_METATYPE(Turn)

namespace {

// At 72 dpi a display pixel is a point, and a page rendered at 72 dpi shows each pixel as is.
const DisplayGeometry pointGrid { 72.0, 256, 200 };

PageOptions options(PageEncoding encoding, bool dither = false, int quality = 88)
{
    PageOptions result;
    result.encoding = encoding;
    result.dither = dither;
    result.jpegQuality = quality;
    return result;
}

// Smooth shading with fine grain, as in a photo.
QImage photo(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator noise(11);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int grain = int(noise.bounded(12));
            line[x] = qRgb((x * 230 / size.width() + grain) % 256,
                (y * 200 / size.height() + grain + 20) % 256, ((x + y) / 3 + grain) % 256);
        }
    }
    return image;
}

// Black strokes and lettering on white, as in a scan of line art.
QImage lineArt(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 2));
    for (int i = 0; i < 12; ++i)
        painter.drawLine(i * size.width() / 12, 0, size.width() - 1, i * size.height() / 12);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Paginor line art"));
    return image;
}

// Flat colours in black outlines on white, as in a cartoon or a clean drawing: most pixels repeat
// the one on their left, with smoothed edges between.
QImage cleanDrawing(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 3));
    const QColor fills[] = { QColor(230, 60, 40), QColor(250, 210, 80), QColor(70, 130, 200) };
    for (int i = 0; i < 9; ++i) {
        painter.setBrush(fills[i % 3]);
        painter.drawEllipse(QRectF(size.width() * (i % 3) / 3.0 + 10,
            size.height() * (i / 3) / 3.0 + 10, size.width() / 3.5, size.height() / 4.0));
    }
    painter.drawText(image.rect(), Qt::AlignBottom | Qt::AlignHCenter, QStringLiteral("Paginor"));
    return image;
}

// Columns of grain three pixels wide, each row one level lighter than the row above: most pixels
// repeat the one on their left, yet only the row above predicts them.
QImage shadedStripes(const QSize &size)
{
    QImage image(size, QImage::Format_Grayscale8);
    QRandomGenerator noise(5);
    std::vector<int> grain(size_t(size.width() / 3 + 1));
    for (int &value : grain)
        value = int(noise.bounded(64));
    for (int y = 0; y < size.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x)
            line[x] = uchar(grain[size_t(x / 3)] + y % 192);
    }
    return image;
}

// The rows of a gray or RGB888 picture without their padding.
QByteArray rowsOf(const QImage &pixels)
{
    const int rowBytes = pixels.width() * (pixels.format() == QImage::Format_RGB888 ? 3 : 1);
    QByteArray rows;
    for (int y = 0; y < pixels.height(); ++y)
        rows.append(reinterpret_cast<const char *>(pixels.constScanLine(y)), rowBytes);
    return rows;
}

QString save(const QImage &image, const QString &dir, const QString &name, int quality = 95)
{
    const QString path = QDir(dir).filePath(name);
    if (!image.save(path, nullptr, quality))
        qWarning("could not write %s", qPrintable(path));
    return path;
}

// Left half opaque black, right half fully transparent.
QString writeHalfTransparent(const QString &dir)
{
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(0, 0, 100, 100, Qt::black);
    return save(image, dir, QStringLiteral("transparent.png"));
}

// A gray picture as a JPEG of quality 70 in one of libjpeg's codings: "baseline" (sequential,
// Huffman), "progressive" or "arithmetic".
QByteArray grayJpeg(const QImage &picture, const QString &coding)
{
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    jpeg_compress_struct compress {};
    jpeg_error_mgr errors {};
    compress.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compress);
    unsigned char *bytes = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&compress, &bytes, &size);
    compress.image_width = JDIMENSION(gray.width());
    compress.image_height = JDIMENSION(gray.height());
    compress.input_components = 1;
    compress.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&compress);
    jpeg_set_quality(&compress, 70, TRUE);
    if (coding == QLatin1String("progressive"))
        jpeg_simple_progression(&compress);
    compress.arith_code = coding == QLatin1String("arithmetic");
    jpeg_start_compress(&compress, TRUE);
    while (compress.next_scanline < compress.image_height) {
        JSAMPROW row = const_cast<uchar *>(gray.constScanLine(int(compress.next_scanline)));
        jpeg_write_scanlines(&compress, &row, 1);
    }
    jpeg_finish_compress(&compress);
    jpeg_destroy_compress(&compress);
    const QByteArray jpeg(reinterpret_cast<const char *>(bytes), qsizetype(size));
    std::free(bytes);
    return jpeg;
}

// The mean absolute difference of two gray images of one size, or -1 when the sizes differ.
double meanDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return -1;
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += qAbs(a.constScanLine(y)[x] - b.constScanLine(y)[x]);
    return double(sum) / (qint64(a.width()) * a.height());
}

// The file pdfimages writes of the first picture of a PDF with `option` ("-png", or "-j", which
// writes a JPEG stream out byte for byte) and `suffix`; empty when pdfimages is missing or finds
// none.
QByteArray firstPictureFile(const QString &pdf, const QString &option, const QString &suffix)
{
    const QString pdfimages = QStandardPaths::findExecutable(QStringLiteral("pdfimages"));
    QTemporaryDir out;
    if (pdfimages.isEmpty() || !out.isValid())
        return QByteArray();
    QProcess process;
    process.start(pdfimages,
        { option, QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
            QStringLiteral("1"), pdf, out.filePath(QStringLiteral("image")) });
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QByteArray();
    QFile file(out.filePath(QStringLiteral("image-000.") + suffix));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first picture of a PDF at its own pixels, as poppler's pdfimages decodes it; null when
// pdfimages is missing or finds none.
QImage firstPicture(const QString &pdf, QImage::Format format = QImage::Format_Grayscale8)
{
    return QImage::fromData(
        firstPictureFile(pdf, QStringLiteral("-png"), QStringLiteral("png")), "PNG")
        .convertToFormat(format);
}

// The stream of the first picture of a PDF as it is stored, when it is a JPEG; empty otherwise.
QByteArray firstJpegStream(const QString &pdf)
{
    return firstPictureFile(pdf, QStringLiteral("-j"), QStringLiteral("jpg"));
}

QImage firstPage(const QString &pdf)
{
    auto document = TestUtils::openPdf(pdf);
    return document ? TestUtils::renderPage(*document, 0, 72) : QImage();
}

} // namespace

void TestPdfEncodings::init()
{
    sandbox = std::make_unique<QTemporaryDir>();
    QVERIFY(sandbox->isValid());
}

QString TestPdfEncodings::writePdf(const QList<PageSource> &pages, const DisplayGeometry &display,
    const PageOptions &options, const QString &name)
{
    const QString target = sandbox->filePath(name);
    PdfWriter writer;
    if (writer.write(pages, display, target, options) != PdfWriter::Result::Written)
        qWarning("write failed: %s", qPrintable(writer.errorString()));
    return target;
}

void TestPdfEncodings::validDocuments_data()
{
    QTest::addColumn<PageOptions>("pageOptions");
    QTest::addColumn<int>("pageCount");

    const QList<QPair<const char *, PageOptions>> encodings {
        { "lossless", options(PageEncoding::Lossless) },
        { "gray16", options(PageEncoding::Gray16) },
        { "gray16 dithered", options(PageEncoding::Gray16, true) },
        { "jpeg", options(PageEncoding::Jpeg) },
    };
    for (const auto &encoding : encodings)
        for (int count : { 0, 1, 5, 300 })
            QTest::addRow("%s, %d pages", encoding.first, count) << encoding.second << count;
}

void TestPdfEncodings::validDocuments()
{
    QFETCH(PageOptions, pageOptions);
    QFETCH(int, pageCount);

    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    if (qpdf.isEmpty())
        QSKIP("qpdf is not installed");

    // A cycle of five: transparent, photo turned left, unreadable, line art turned right, photo.
    const QList<PageSource> cycle {
        { writeHalfTransparent(sandbox->path()), Turn::None },
        { save(photo(QSize(300, 400)), sandbox->path(), QStringLiteral("photo.jpg")), Turn::Left },
        { sandbox->filePath(QStringLiteral("missing.png")), Turn::None },
        { save(lineArt(QSize(400, 300)), sandbox->path(), QStringLiteral("art.png")), Turn::Right },
        { sandbox->filePath(QStringLiteral("photo.jpg")), Turn::None },
    };
    QList<PageSource> pages;
    for (int i = 0; i < pageCount; ++i)
        pages.append(cycle.at(i % cycle.size()));
    const QString pdf = writePdf(pages, pointGrid, pageOptions);

    QProcess check;
    check.start(qpdf, { QStringLiteral("--check"), pdf });
    QVERIFY(check.waitForFinished(60000));
    const QString report = QString::fromLocal8Bit(check.readAll());
    QVERIFY2(
        check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0, qPrintable(report));
    QVERIFY2(
        report.contains(QLatin1String("No syntax or stream encoding errors")), qPrintable(report));

    auto document = TestUtils::openPdf(pdf);
    QVERIFY(document);
    QCOMPARE(document->numPages(), qMax(1, pageCount));
    for (int i = 0; i < qMin(pageCount, 5); ++i) {
        const QImage page = TestUtils::renderPage(*document, i, 72);
        QCOMPARE(page.size(), QSize(256, 200));
        switch (i) {
        case 0: // 200 x 100 fits to 256 x 128 at (0, 36); its right half is paper
            QVERIFY(TestUtils::meanGray(page, QRect(8, 44, 112, 112)) < 20);
            QVERIFY(TestUtils::meanGray(page, QRect(136, 44, 112, 112)) > 245);
            break;
        case 2:
            QVERIFY(TestUtils::darkArea(page, 250).isEmpty());
            break;
        default:
            QVERIFY(!TestUtils::darkArea(page, 250).isEmpty());
            break;
        }
    }
}

void TestPdfEncodings::sixteenLevels_data()
{
    QTest::addColumn<bool>("dither");
    QTest::newRow("rounded") << false;
    QTest::newRow("dithered") << true;
}

void TestPdfEncodings::sixteenLevels()
{
    QFETCH(bool, dither);

    if (!TestUtils::hasPdfImages())
        QSKIP("pdfimages (poppler-utils) is not installed");
    const QString picture
        = save(photo(QSize(256, 200)), sandbox->path(), QStringLiteral("photo.png"));
    const QImage exact = firstPicture(writePdf({ { picture, Turn::None } }, pointGrid,
        options(PageEncoding::Lossless), QStringLiteral("lossless.pdf")));
    const QImage reduced = firstPicture(writePdf({ { picture, Turn::None } }, pointGrid,
        options(PageEncoding::Gray16, dither), QStringLiteral("gray16.pdf")));
    QVERIFY(!exact.isNull());
    QCOMPARE(reduced.size(), exact.size());

    int worst = 0;
    for (int y = 0; y < reduced.height(); ++y) {
        for (int x = 0; x < reduced.width(); ++x) {
            const int value = reduced.constScanLine(y)[x];
            QVERIFY2(value % 17 == 0,
                qPrintable(QStringLiteral("%1 at %2,%3").arg(value).arg(x).arg(y)));
            worst = qMax(worst, qAbs(value - exact.constScanLine(y)[x]));
        }
    }
    if (!dither) {
        QVERIFY2(worst <= 8, qPrintable(QString::number(worst)));
        return;
    }
    // Dithered, single pixels may be a level off, but every small area keeps its mean gray.
    QVERIFY(worst > 8);
    for (int y = 0; y + 8 <= exact.height(); y += 8) {
        for (int x = 0; x + 8 <= exact.width(); x += 8) {
            const QRect block(x, y, 8, 8);
            const double off
                = TestUtils::meanGray(reduced, block) - TestUtils::meanGray(exact, block);
            QVERIFY2(
                qAbs(off) < 3.0, qPrintable(QStringLiteral("%1 at %2,%3").arg(off).arg(x).arg(y)));
        }
    }
}

void TestPdfEncodings::jpegStaysCloseToLossless_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("quality");
    QTest::addColumn<double>("meanBound");

    // Stated bounds of the mean difference in gray levels, from lossless pages.
    QTest::newRow("photo, q88") << "photo" << 88 << 1.5;
    QTest::newRow("photo, q50") << "photo" << 50 << 3.0;
    QTest::newRow("line art, q88") << "line art" << 88 << 1.0;
}

void TestPdfEncodings::jpegStaysCloseToLossless()
{
    QFETCH(QString, kind);
    QFETCH(int, quality);
    QFETCH(double, meanBound);

    if (!TestUtils::hasPdfImages())
        QSKIP("pdfimages (poppler-utils) is not installed");
    const QSize size(600, 500);
    const QString picture = save(kind == "photo" ? photo(size) : lineArt(size), sandbox->path(),
        QStringLiteral("picture.png"));
    const DisplayGeometry display { 157.52, 768, 935 };
    const QString exactPdf = writePdf(
        { { picture, Turn::None } }, display, options(PageEncoding::Lossless), "lossless.pdf");
    const QString jpegPdf = writePdf({ { picture, Turn::None } }, display,
        options(PageEncoding::Jpeg, false, quality), "jpeg.pdf");
    const double mean = meanDifference(firstPicture(exactPdf), firstPicture(jpegPdf));
    QVERIFY2(mean >= 0 && mean < meanBound, qPrintable(QString::number(mean)));
}

void TestPdfEncodings::untouchedJpegIsEmbeddedAsItIs_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("gray");
    QTest::addColumn<QString>("coding");
    QTest::addColumn<QByteArray>("after"); // bytes after the JPEG's end in its file
    QTest::addColumn<Turn>("turn");
    QTest::addColumn<bool>("asItIs");

    const QString baseline = QStringLiteral("baseline");
    QTest::newRow("gray, fitted size")
        << QSize(256, 150) << true << baseline << QByteArray() << Turn::None << true;
    QTest::newRow("gray, fitted height")
        << QSize(100, 200) << true << baseline << QByteArray() << Turn::None << true;
    QTest::newRow("gray, larger") << QSize(512, 300) << true << baseline << QByteArray()
                                  << Turn::None << false;
    QTest::newRow("gray, turned") << QSize(200, 256) << true << baseline << QByteArray()
                                  << Turn::Left << false;
    QTest::newRow("colour, fitted size")
        << QSize(256, 150) << false << baseline << QByteArray() << Turn::None << false;
    // Only baseline JPEGs: pdf.js shows arithmetic-coded ones as blank pages.
    QTest::newRow("gray, fitted, arithmetic-coded")
        << QSize(256, 150) << true << "arithmetic" << QByteArray() << Turn::None << false;
    QTest::newRow("gray, fitted, progressive")
        << QSize(256, 150) << true << "progressive" << QByteArray() << Turn::None << false;
    // The JPEG itself, up to its end marker; what follows is no part of the picture.
    QTest::newRow("gray, fitted, bytes after the picture")
        << QSize(256, 150) << true << baseline << QByteArray("\xFF\xD8 more bytes\xFF\xD9\0\0")
        << Turn::None << true;
}

void TestPdfEncodings::untouchedJpegIsEmbeddedAsItIs()
{
    QFETCH(QSize, size);
    QFETCH(bool, gray);
    QFETCH(QString, coding);
    QFETCH(QByteArray, after);
    QFETCH(Turn, turn);
    QFETCH(bool, asItIs);

    if (!TestUtils::hasPdfImages())
        QSKIP("pdfimages (poppler-utils) is not installed");
    const QImage image = photo(size);
    const QByteArray jpeg = gray ? grayJpeg(image, coding) : QByteArray();
    const QString picture = gray
        ? TestUtils::writeFile(sandbox->path(), QStringLiteral("p.jpg"), jpeg + after)
        : save(image, sandbox->path(), QStringLiteral("p.jpg"), 70);

    const QString pdf
        = writePdf({ { picture, turn } }, pointGrid, options(PageEncoding::Jpeg, false, 95));
    // The page's picture is a DCT stream either way; as it is, it holds the JPEG's bytes alone,
    // else a baseline JPEG of its own.
    QCOMPARE(TestUtils::firstImageStorage(pdf), QStringLiteral("jpeg 8"));
    const QByteArray stream = firstJpegStream(pdf);
    QCOMPARE(stream == jpeg, asItIs);
    if (!asItIs) {
        QVERIFY(stream.contains("\xFF\xC0"));
        for (const char *frame : { "\xFF\xC2", "\xFF\xC9", "\xFF\xCA" })
            QVERIFY(!stream.contains(frame));
    }
    if (!after.isEmpty()) {
        QFile written(pdf);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(!written.readAll().contains(after));
    }
    // Either way the page shows the picture.
    QVERIFY(!TestUtils::darkArea(firstPage(pdf), 250).isEmpty());
}

void TestPdfEncodings::pageSizeIsDisplayOverDpi_data()
{
    QTest::addColumn<DisplayGeometry>("display");

    QTest::newRow("defaults") << DisplayGeometry();
    const QMap<QString, Preset> presets = builtInPresets();
    for (auto it = presets.cbegin(); it != presets.cend(); ++it)
        QTest::newRow(qPrintable(it.key()))
            << DisplayGeometry { it->displayDpi, it->displayWidth, it->displayHeight };
    QTest::newRow("99.99 dpi") << DisplayGeometry { 99.99, 768, 935 };
    QTest::newRow("212.345 dpi") << DisplayGeometry { 212.345, 1072, 1448 };
    QTest::newRow("600.7 dpi, odd size") << DisplayGeometry { 600.7, 1263, 1681 };
    // 200 inches each way: the largest page a PDF may have.
    QTest::newRow("1.5 dpi") << DisplayGeometry { 1.5, 300, 300 };
}

void TestPdfEncodings::pageSizeIsDisplayOverDpi()
{
    QFETCH(DisplayGeometry, display);

    const QString picture
        = TestUtils::writeImage(sandbox->path(), QStringLiteral("a.png"), QSize(40, 30));
    auto document = TestUtils::openPdf(
        writePdf({ { picture, Turn::None } }, display, options(PageEncoding::Lossless)));
    QVERIFY(document);
    const QSizeF points = document->page(0)->pageSizeF();
    const QSizeF expected(display.width * 72 / display.dpi, display.height * 72 / display.dpi);
    QVERIFY2(qAbs(points.width() - expected.width()) < 0.01
            && qAbs(points.height() - expected.height()) < 0.01,
        qPrintable(QStringLiteral("%1 x %2 pt").arg(points.width()).arg(points.height())));
}

void TestPdfEncodings::fullDiskStopsAtTheFirstFailedWrite()
{
#ifdef Q_OS_UNIX
    const QByteArray old("an older document");
    const QString target = TestUtils::writeFile(sandbox->path(), QStringLiteral("out.pdf"), old);
    // Grainy pages of about 100 KB each.
    const QString picture
        = save(photo(QSize(768, 935)), sandbox->path(), QStringLiteral("grain.png"));
    const QList<PageSource> pages(20, PageSource { picture, Turn::None });
    const QStringList before = QDir(sandbox->path()).entryList(QDir::AllEntries | QDir::Hidden);

    // A file size limit fails writes as a full disk does (EFBIG instead of ENOSPC). It is lifted
    // again right after the run.
    rlimit saved {};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 256 * 1024;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
    PdfWriter writer;
    writer.setThreadCount(2);
    QSignalSpy progress(&writer, &PdfWriter::pageWritten);
    const PdfWriter::Result result
        = writer.write(pages, DisplayGeometry(), target, options(PageEncoding::Lossless));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(result, PdfWriter::Result::Failed);
    QVERIFY2(progress.count() < 5, qPrintable(QString::number(progress.count())));
    QVERIFY2(writer.errorString().contains(QDir::toNativeSeparators(target)),
        qPrintable(writer.errorString()));
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old);
    QCOMPARE(QDir(sandbox->path()).entryList(QDir::AllEntries | QDir::Hidden), before);
#else
    QSKIP("file size limits are a Unix facility");
#endif
}

void TestPdfEncodings::colourAndGrayOverWhite_data()
{
    QTest::addColumn<bool>("colour");
    QTest::addColumn<PageOptions>("pageOptions");
    QTest::addColumn<int>("tolerance");

    for (bool colour : { false, true }) {
        const char *kind = colour ? "colour" : "gray";
        QTest::addRow("%s, lossless", kind) << colour << options(PageEncoding::Lossless) << 1;
        QTest::addRow("%s, gray16", kind) << colour << options(PageEncoding::Gray16) << 8;
        QTest::addRow("%s, gray16 dithered", kind)
            << colour << options(PageEncoding::Gray16, true) << 10;
        QTest::addRow("%s, jpeg", kind) << colour << options(PageEncoding::Jpeg) << 12;
    }
}

void TestPdfEncodings::colourAndGrayOverWhite()
{
    QFETCH(bool, colour);
    QFETCH(PageOptions, pageOptions);
    QFETCH(int, tolerance);

    // Left half pure red; right half blue at half opacity, which over white paper is
    // (127, 127, 255); in gray by qGray's weights 87 and 147.
    QImage picture(120, 80, QImage::Format_ARGB32);
    picture.fill(qRgb(255, 0, 0));
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(60, 0, 60, 80, QColor(0, 0, 255, 128));
    painter.end();
    const QImage pixels = colour ? flattenedRgb(picture) : flattenedGray(picture);
    QCOMPARE(pixels.format(), colour ? QImage::Format_RGB888 : QImage::Format_Grayscale8);

    QFile file(sandbox->filePath(QStringLiteral("colour.pdf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    PdfStream pdf(&file, QSize(120, 80), 72);
    QVERIFY(pdf.begin());
    QVERIFY(pdf.appendPage(encodePage(pixels, QPoint(), pageOptions)));
    QVERIFY(pdf.finish(DocumentInfo()));
    file.close();

    auto document = TestUtils::openPdf(file.fileName());
    QVERIFY(document);
    const QImage page = document->page(0)->renderToImage(72, 72);
    const QRgb left = page.pixel(30, 40);
    const QRgb right = page.pixel(90, 40);
    const QRgb expectedLeft = colour ? qRgb(255, 0, 0) : qRgb(87, 87, 87);
    const QRgb expectedRight = colour ? qRgb(127, 127, 255) : qRgb(147, 147, 147);
    auto near = [tolerance](QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
            && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
    };
    QVERIFY2(near(left, expectedLeft), qPrintable(QColor(left).name()));
    QVERIFY2(near(right, expectedRight), qPrintable(QColor(right).name()));
}

void TestPdfEncodings::losslessKeepsEveryPixel_data()
{
    QTest::addColumn<QImage>("pixels");
    QTest::addColumn<qsizetype>("maxBytes");
    // Whether the rows must be stored without PNG predictors (deflated as they are).
    QTest::addColumn<bool>("unfiltered");

    const QSize size(768, 935);
    const qsizetype any = std::numeric_limits<qsizetype>::max();
    QImage flat(size, QImage::Format_Grayscale8);
    flat.fill(200);
    QTest::newRow("grainy photo") << flattenedGray(photo(size)) << any << false;
    QTest::newRow("grainy photo in colour") << flattenedRgb(photo(size)) << any << false;
    // No pixel on the left at all, or only one: the predictors' first pixel of a row.
    QTest::newRow("one pixel wide, colour") << flattenedRgb(photo(QSize(1, 40))) << any << false;
    QTest::newRow("two pixels wide, gray") << flattenedGray(photo(QSize(2, 40))) << any << false;
    // Runs of equal differences must cost next to nothing, not a bit per pixel.
    QTest::newRow("flat") << flat << qsizetype(4096) << false;
    // Clean strokes on white, also twice as large: no larger than the same rows deflated plainly
    // (zlib level 6 and no filter, as Qt's printer stores them).
    for (int scale : { 1, 2 }) {
        const QImage clean = flattenedGray(lineArt(size * scale));
        // qCompress puts the length in 4 bytes before the zlib stream.
        QTest::addRow("line art, %dx", scale)
            << clean << qCompress(rowsOf(clean), 6).size() - 4 << false;
    }
    // Clean drawings are stored unfiltered, by another coder than the filtered rows: its stream
    // must give back every pixel too, in colour, in gray and on a width that is not a multiple
    // of anything, and be no larger than zlib's.
    const QImage drawing = cleanDrawing(size);
    const QImage drawings[] = { flattenedRgb(drawing), flattenedGray(drawing),
        flattenedGray(cleanDrawing(QSize(1001, 1413))) };
    const char *names[]
        = { "clean drawing in colour", "clean drawing, gray", "clean drawing, odd width" };
    for (int i = 0; i < 3; ++i)
        QTest::newRow(names[i]) << drawings[i] << qCompress(rowsOf(drawings[i]), 6).size() - 4
                                << true;
    // Which way a clean drawing is coded is judged on a sample of bands of rows: a page with
    // fewer rows than the sample takes is coded both ways and the smaller kept, and a drawing
    // only the filters suit must keep them (unfiltered, it takes more than twice the bytes).
    QTest::newRow("clean drawing, shallower than the sample")
        << flattenedGray(cleanDrawing(QSize(1001, 90))) << any << true;
    // Every byte as likely as any other: nothing compresses, and the stream must store the rows.
    QImage noise(size, QImage::Format_Grayscale8);
    QRandomGenerator random(3);
    for (int y = 0; y < noise.height(); ++y)
        random.fillRange(reinterpret_cast<quint32 *>(noise.scanLine(y)), noise.width() / 4);
    QTest::newRow("noise") << noise << any << false;
    // Every pixel one level lighter than its left neighbour: no pixel repeats, so the rows are
    // filtered, and the filtered rows are runs of one difference, which must cost a few bytes a
    // row, on a large page as on a small one.
    for (const QSize &rampSize : { size, QSize(1986, 2648) }) {
        QImage ramp(rampSize, QImage::Format_Grayscale8);
        for (int y = 0; y < ramp.height(); ++y)
            for (int x = 0; x < ramp.width(); ++x)
                ramp.scanLine(y)[x] = uchar(x + y);
        QTest::addRow("ramp, %dx%d", rampSize.width(), rampSize.height())
            << ramp << qsizetype(8) * ramp.height() << false;
    }
    const QImage stripes = shadedStripes(QSize(1986, 2648));
    QTest::newRow("shaded stripes, large")
        << stripes << qCompress(rowsOf(stripes), 6).size() / 2 << false;
}

void TestPdfEncodings::losslessKeepsEveryPixel()
{
    QFETCH(QImage, pixels);
    QFETCH(qsizetype, maxBytes);
    QFETCH(bool, unfiltered);

    if (!TestUtils::hasPdfImages())
        QSKIP("pdfimages (poppler-utils) is not installed");
    const EncodedPage encoded = encodePage(pixels, QPoint(), options(PageEncoding::Lossless));
    QVERIFY2(encoded.data.size() <= maxBytes, qPrintable(QString::number(encoded.data.size())));
    if (unfiltered)
        QVERIFY(!encoded.pngPredictor);

    QFile file(sandbox->filePath(QStringLiteral("lossless.pdf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    PdfStream pdf(&file, pixels.size(), 72);
    QVERIFY(pdf.begin());
    QVERIFY(pdf.appendPage(encoded));
    QVERIFY(pdf.finish(DocumentInfo()));
    file.close();

    const QImage stored = firstPicture(file.fileName(), pixels.format());
    QCOMPARE(stored.size(), pixels.size());
    for (int y = 0; y < pixels.height(); ++y)
        QVERIFY2(memcmp(stored.constScanLine(y), pixels.constScanLine(y),
                     size_t(pixels.width() * (pixels.format() == QImage::Format_RGB888 ? 3 : 1)))
                == 0,
            qPrintable(QStringLiteral("row %1").arg(y)));
}

PAGINOR_TEST_MAIN(TestPdfEncodings)
#include "tst_pdfencodings.moc"
