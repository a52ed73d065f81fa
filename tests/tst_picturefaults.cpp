// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include "items/sortableitem.h"
#include "mainwindow/mainwindow.h"
#include "pdf/pageimage.h"
#include "pdf/picturepages.h"
#include "pictures/jpegcodec.h"
#include "pictures/picturefaults.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <poppler-qt6.h>

// Pictures that cannot be read, or only in part: what their headers tell when they are listed,
// what a run finds, and how the list, the report after a run and paginor-cli name them.
class TestPictureFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void faultFromTheHeader_data();
    void faultFromTheHeader();
    void cutJpegGivesWhatCouldBeRead_data();
    void cutJpegGivesWhatCouldBeRead();
    void faultOfAPictureThatWouldNotDecode();
    void rowsSayWhyTheyFail();
    void reportAfterTheRunNamesEachPicture();
    void paginorCliNamesTheCutPicture();

private:
    QString path(const QString &name) const;

    QTemporaryDir sandbox;
    QByteArray jpeg; // 240 x 320, dark noise from top to bottom
    QByteArray progressiveJpeg;
};

namespace {

// Dark noise all over: it compresses badly, so the bytes of each band of rows are spread evenly
// through the file, and a file cut in half holds about the top half of the picture.
QImage darkNoise(const QSize &size)
{
    QImage image(size, QImage::Format_Grayscale8);
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x)
            line[x] = uchar(random.bounded(80));
    }
    return image;
}

QByteArray encoded(const QImage &image, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// The share of the rows of `gray` whose mean is near white (above 250).
double whiteRowsShare(const QImage &gray)
{
    int white = 0;
    for (int y = 0; y < gray.height(); ++y)
        white += TestUtils::meanGray(gray, QRect(0, y, gray.width(), 1)) > 250;
    return double(white) / gray.height();
}

const QString cliPath = QStringLiteral(PAGINOR_CLI_PATH);

} // namespace

void TestPictureFaults::initTestCase()
{
    QVERIFY(sandbox.isValid());
    jpeg = encoded(darkNoise(QSize(240, 320)), false);
    progressiveJpeg = encoded(darkNoise(QSize(240, 320)), true);
    QVERIFY(jpeg.endsWith("\xFF\xD9") && progressiveJpeg.endsWith("\xFF\xD9"));
}

QString TestPictureFaults::path(const QString &name) const
{
    return sandbox.filePath(name);
}

void TestPictureFaults::faultFromTheHeader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QSize>("size");

    const QByteArray whole = encoded(darkNoise(QSize(240, 320)), false);
    QTest::newRow("whole JPEG") << whole << int(PictureFault::None) << QSize(240, 320);
    QTest::newRow("empty file") << QByteArray() << int(PictureFault::Empty) << QSize(0, 0);
    QTest::newRow("text named .jpg") << QByteArray("Milk, eggs, flour.\nCall the plumber.\n")
                                     << int(PictureFault::NotAPicture) << QSize(0, 0);
    QTest::newRow("JPEG cut in its pixels")
        << whole.left(whole.size() / 2) << int(PictureFault::CutShort) << QSize(240, 320);
    QTest::newRow("JPEG without its end marker")
        << whole.chopped(2) << int(PictureFault::CutShort) << QSize(240, 320);
    QTest::newRow("progressive JPEG cut")
        << encoded(darkNoise(QSize(240, 320)), true).left(whole.size() / 2)
        << int(PictureFault::CutShort) << QSize(240, 320);
    QTest::newRow("JPEG cut in its header")
        << whole.left(40) << int(PictureFault::DamagedHeader) << QSize(0, 0);
    // A phone's motion photo carries its video after the picture.
    QTest::newRow("JPEG with data after it")
        << whole + QByteArray(64 * 1024, '\x11') << int(PictureFault::None) << QSize(240, 320);
    QTest::newRow("PNG whose header is garbage")
        << QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, '\x07')
        << int(PictureFault::DamagedHeader) << QSize(0, 0);
    QTest::newRow("HEIC photo named .jpg") << QByteArray("\0\0\0\x18"
                                                         "ftypheic\0\0\0\0mif1heic",
                                                  24)
            + QByteArray(500, '\0') << int(PictureFault::Unsupported)
                                           << QSize(0, 0);
}

void TestPictureFaults::faultFromTheHeader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, fault);
    QFETCH(QSize, size);

    const QString file = TestUtils::writeFile(sandbox.path(), QStringLiteral("picture.jpg"), bytes);
    const PictureCheck check = checkPicture(file);
    QCOMPARE(int(check.fault), fault);
    QCOMPARE(check.size, size);
    // The list is filled by the same check.
    const FoundPictures found = measurePictures({ file });
    QCOMPARE(found.faults, QList<PictureFault>({ PictureFault(fault) }));
    QCOMPARE(found.sizes, QList<QSize>({ size }));
}

void TestPictureFaults::cutJpegGivesWhatCouldBeRead_data()
{
    QTest::addColumn<bool>("progressive");
    QTest::newRow("baseline") << false;
    QTest::newRow("progressive") << true;
}

void TestPictureFaults::cutJpegGivesWhatCouldBeRead()
{
    QFETCH(bool, progressive);

    const QByteArray whole = progressive ? progressiveJpeg : jpeg;
    const QString file = TestUtils::writeFile(
        sandbox.path(), QStringLiteral("cut.jpg"), whole.left(whole.size() * 55 / 100));
    // At its own size on a page of its size: nothing is scaled.
    const PicturePreview preview = previewPages({ file }, QSize(240, 320), PageOptions());
    QVERIFY(preview.readable);
    QCOMPARE(preview.fault, PictureFault::CutShort);
    QCOMPARE(preview.pages.size(), 1);
    const QImage page = preview.pages.constFirst();
    if (progressive) {
        // Every scan covers the whole picture: what was read is all of it, less sharp.
        QVERIFY2(whiteRowsShare(page) < 0.05, qPrintable(QString::number(whiteRowsShare(page))));
        QVERIFY(TestUtils::meanGray(page, page.rect()) < 80);
        return;
    }
    // The top, which was read, is the dark noise; below where the data end the page is white,
    // not a smear of the last colour read.
    QVERIFY(TestUtils::meanGray(page, QRect(0, 0, 240, 100)) < 60);
    QVERIFY(TestUtils::meanGray(page, QRect(0, 260, 240, 60)) > 250);
    const double white = whiteRowsShare(page);
    QVERIFY2(white > 0.3 && white < 0.6, qPrintable(QString::number(white)));
}

void TestPictureFaults::faultOfAPictureThatWouldNotDecode()
{
    // A sound header and first scan; the second scan of the progressive picture asks for
    // coefficients that do not exist, which no reader gets past.
    QByteArray bytes = progressiveJpeg;
    const qsizetype secondScan = bytes.indexOf("\xFF\xDA", bytes.indexOf("\xFF\xDA") + 2);
    QVERIFY(secondScan > 0);
    bytes[secondScan + 7] = char(0x50); // the first coefficient, past the last (63)
    const QString file = TestUtils::writeFile(sandbox.path(), QStringLiteral("bad.jpg"), bytes);
    QCOMPARE(checkPicture(file).fault, PictureFault::None);
    const PicturePages pages = makePicturePages({ file }, QSize(240, 320), PageOptions());
    QVERIFY(!pages.readable);
    QCOMPARE(pages.fault, PictureFault::DamagedPixels);

    const PicturePages missing
        = makePicturePages({ path(QStringLiteral("gone.png")) }, QSize(240, 320), PageOptions());
    QVERIFY(!missing.readable);
    QCOMPARE(missing.fault, PictureFault::NotFound);
}

void TestPictureFaults::rowsSayWhyTheyFail()
{
    MainWindow window(path(QStringLiteral("config.ini")));
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    window.insertImages({ TestUtils::writeFile(sandbox.path(), QStringLiteral("a-empty.jpg"), {}),
        TestUtils::writeFile(sandbox.path(), QStringLiteral("b-notes.jpg"), "Milk, eggs.\n"),
        TestUtils::writeFile(
            sandbox.path(), QStringLiteral("c-cut.jpg"), jpeg.left(jpeg.size() / 2)),
        TestUtils::writeFile(sandbox.path(), QStringLiteral("d-fine.jpg"), jpeg) });
    QCOMPARE(tree->topLevelItemCount(), 4);

    const QStringList reasons
        = { "empty file", "not a picture", "damaged: the file ends early", QString() };
    const QStringList dimensions = { "0x0", "0x0", "240x320", "240x320" };
    for (int row = 0; row < 4; ++row) {
        const QTreeWidgetItem *item = tree->topLevelItem(row);
        QCOMPARE(item->text(ColDimension), dimensions.at(row));
        const QString tip = item->data(ColFilename, Qt::ToolTipRole).toString();
        const QIcon icon = item->data(ColFilename, Qt::DecorationRole).value<QIcon>();
        if (reasons.at(row).isEmpty()) {
            QVERIFY2(tip.isEmpty(), qPrintable(tip));
            QVERIFY(icon.isNull());
        } else {
            QVERIFY2(tip.endsWith(reasons.at(row)), qPrintable(tip));
            QVERIFY(!icon.isNull());
        }
    }
}

void TestPictureFaults::reportAfterTheRunNamesEachPicture()
{
    const QString config = path(QStringLiteral("report.ini"));
    {
        QSettings ini(config, QSettings::IniFormat);
        ini.setValue(QStringLiteral("DisplayDpi"), 72);
        ini.setValue(QStringLiteral("DisplayWidth"), 240);
        ini.setValue(QStringLiteral("DisplayHeight"), 320);
    }
    MainWindow window(config);
    const QString folder = path(QStringLiteral("report"));
    QVERIFY(QDir().mkpath(folder));
    const QString cut
        = TestUtils::writeFile(folder, QStringLiteral("cut.jpg"), jpeg.left(jpeg.size() / 2));
    const QString empty = TestUtils::writeFile(folder, QStringLiteral("empty.jpg"), {});
    window.insertImages(
        { cut, empty, TestUtils::writeFile(folder, QStringLiteral("fine.jpg"), jpeg) });

    QStringList messages;
    const QString pdf = QDir(folder).filePath(QStringLiteral("book.pdf"));
    TestUtils::answerStart(pdf, 1, &messages);
    window.generate();

    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().split(QLatin1Char('\n')),
        QStringList({ "2 pictures could not be read whole:",
            QDir::toNativeSeparators(cut)
                + ": damaged: the file ends early; its page shows what could be read",
            QDir::toNativeSeparators(empty) + ": empty file; its page is blank" }));
    // The cut picture's page holds what could be read: dark at the top, white at the bottom.
    const auto document = TestUtils::openPdf(pdf);
    QVERIFY(document);
    QCOMPARE(document->numPages(), 3);
    const QImage page = TestUtils::renderPage(*document, 0, 72);
    QVERIFY(TestUtils::meanGray(page, QRect(0, 0, page.width(), 80)) < 60);
    QVERIFY(TestUtils::meanGray(page, QRect(0, page.height() - 60, page.width(), 60)) > 250);
}

void TestPictureFaults::paginorCliNamesTheCutPicture()
{
    const QString folder = path(QStringLiteral("cli"));
    QVERIFY(QDir().mkpath(folder));
    const QString cut
        = TestUtils::writeFile(folder, QStringLiteral("cut.jpg"), jpeg.left(jpeg.size() / 2));
    const QString notes = TestUtils::writeFile(folder, QStringLiteral("notes.jpg"), "Milk.\n");
    const QString fine = TestUtils::writeFile(folder, QStringLiteral("fine.jpg"), jpeg);
    const QString pdf = QDir(folder).filePath(QStringLiteral("book.pdf"));

    const TestUtils::ProgramRun run = TestUtils::runProgram(
        cliPath, { "--quiet", "--keep-order", "-o", pdf, cut, notes, fine });
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(run.standardError.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
        QStringList({ QStringLiteral("paginor-cli: could not read all of \"%1\" (damaged: the "
                                     "file ends early); its page shows what could be read.")
                          .arg(QDir::toNativeSeparators(cut)),
            QStringLiteral("paginor-cli: could not read \"%1\" (not a picture); its page is blank.")
                .arg(QDir::toNativeSeparators(notes)) }));
    QCOMPARE(TestUtils::openPdf(pdf)->numPages(), 3);

    // The whole picture alone: nothing to name, exit 0.
    const TestUtils::ProgramRun whole
        = TestUtils::runProgram(cliPath, { "--quiet", "--force", "-o", pdf, fine });
    QCOMPARE(whole.exitCode, 0);
    QCOMPARE(whole.standardError, QString());
}

PAGINOR_TEST_MAIN(TestPictureFaults)
#include "tst_picturefaults.moc"
