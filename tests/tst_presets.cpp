// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include "pages/displaygeometry.h"
#include "pdf/pdfwriter.h"
#include "settings/presets.h"

#include <QTemporaryDir>

#include <poppler-qt6.h>

namespace {

// The makers' figures: name, DPI, width and height in pixels, colour.
const struct
{
    const char *name;
    double dpi;
    int width;
    int height;
    bool colour;
} makersFigures[] = {
    { "Amazon Kindle 6\"", 300, 1072, 1448, false },
    { "Amazon Kindle Colorsoft 7\"", 300, 1272, 1696, true },
    { "Amazon Kindle Oasis 7\"", 300, 1264, 1680, false },
    { "Amazon Kindle Paperwhite 6.8\"", 300, 1236, 1648, false },
    { "Amazon Kindle Paperwhite 7\"", 300, 1272, 1696, false },
    { "Amazon Kindle Scribe (2025) 11\"", 300, 1986, 2648, false },
    { "Amazon Kindle Scribe 10.2\"", 300, 1860, 2480, false },
    { "Amazon Kindle Scribe Colorsoft 11\"", 300, 1986, 2648, true },
    { "Boox Note Air 10.3\"", 227, 1404, 1872, false },
    { "Boox Page 7\"", 300, 1264, 1680, false },
    { "Boox Palma 6.13\"", 300, 824, 1648, false },
    { "Boox Tab Ultra 10.3\"", 227, 1404, 1872, false },
    { "Kobo Aura One 7.8\"", 300, 1404, 1872, false },
    { "Kobo Clara 6\"", 300, 1072, 1448, false },
    { "Kobo Clara Colour 6\"", 300, 1072, 1448, true },
    { "Kobo Elipsa 10.3\"", 227, 1404, 1872, false },
    { "Kobo Forma 8\"", 300, 1440, 1920, false },
    { "Kobo Libra 7\"", 300, 1264, 1680, false },
    { "Kobo Libra Colour 7\"", 300, 1264, 1680, true },
    { "Kobo Sage 8\"", 300, 1440, 1920, false },
    { "PocketBook Era 7\"", 300, 1264, 1680, false },
    { "PocketBook InkPad 7.8\"", 300, 1404, 1872, false },
    { "PocketBook InkPad Color 3 7.8\"", 300, 1404, 1872, true },
    { "PocketBook Verse 6\"", 212, 758, 1024, false },
    { "PocketBook Verse Pro 6\"", 300, 1072, 1448, false },
    { "Tolino Epos 3 8\"", 300, 1440, 1920, false },
    { "Tolino Vision 6 7\"", 300, 1264, 1680, false },
    { "iRex iLiad 8\"", 157.52, 768, 935, false },
    { "iRex iLiad 8\" Fullscreen", 157.52, 768, 1024, false },
    { "reMarkable 1 10.3\"", 226, 1404, 1872, false },
    { "reMarkable 2 10.3\"", 226, 1404, 1872, false },
    { "reMarkable Paper Pro 11.8\"", 229, 1620, 2160, true },
    { "reMarkable Paper Pro Move 7.3\"", 264, 954, 1696, true },
};

} // namespace

// Every display preset against the figures its maker states (restated here, so that a slip in
// the table shows), and the page a PDF for it gets, read back by poppler.
class TestPresets : public QObject
{
    Q_OBJECT

private slots:
    void everyPresetHasARow();
    void everyPreset_data();
    void everyPreset();
};

// A preset added without its maker's figures here is caught.
void TestPresets::everyPresetHasARow()
{
    QStringList rows;
    for (const auto &row : makersFigures)
        rows << QString::fromUtf8(row.name);
    rows.sort();
    QCOMPARE(rows, builtInPresets().keys());
}

void TestPresets::everyPreset_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("colour");

    for (const auto &row : makersFigures)
        QTest::newRow(row.name) << row.dpi << row.width << row.height << row.colour;
}

void TestPresets::everyPreset()
{
    QFETCH(double, dpi);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, colour);

    const QString name = QString::fromUtf8(QTest::currentDataTag());
    const QMap<QString, Preset> presets = builtInPresets();
    QVERIFY2(presets.contains(name), qPrintable(name));
    const Preset preset = presets.value(name);
    QCOMPARE(preset.displayDpi, dpi);
    QCOMPARE(preset.displayWidth, width);
    QCOMPARE(preset.displayHeight, height);
    QCOMPARE(preset.colour, colour);

    // A picture of the display's size fills the page, which is exactly width x height pixels
    // when drawn at the display's DPI.
    QTemporaryDir sandbox;
    const QString picture = TestUtils::writeImage(
        sandbox.path(), QStringLiteral("page.png"), QSize(width, height), Qt::black);
    const QString pdf = sandbox.filePath(QStringLiteral("book.pdf"));
    PageOptions options;
    options.treatments.colour = colour;
    PdfWriter writer;
    QCOMPARE(writer.write({ { picture, Turn::None } }, { dpi, width, height }, pdf, options),
        PdfWriter::Result::Written);
    std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(pdf);
    QVERIFY(document);
    QCOMPARE(document->numPages(), 1);
    const QImage page = TestUtils::renderPage(*document, 0, dpi);
    QCOMPARE(page.size(), QSize(width, height));
    // Dark to its last pixel: the picture lies on the whole page.
    for (const QPoint &corner : { QPoint(0, 0), QPoint(width - 1, height - 1) })
        QVERIFY(qGray(page.pixel(corner)) < 64);
}

PAGINOR_TEST_MAIN(TestPresets)
#include "tst_presets.moc"
