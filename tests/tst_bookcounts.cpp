// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include "items/sortableitem.h"
#include "mainwindow/mainwindow.h"
#include "pdf/pdfwriter.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <poppler-qt6.h>

// What the window says of the book before and after it is written: the display it is made for,
// and its pages counted as the PDF holds them (a split spread is two) from the start of a run.
class TestBookCounts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void deviceLabelNamesTheDisplay_data();
    void deviceLabelNamesTheDisplay();
    void deviceLabelOpensConfigureAndFollowsIt();
    void writerKnowsTheTotalFromTheStart_data();
    void writerKnowsTheTotalFromTheStart();
    void wroteCountsPages_data();
    void wroteCountsPages();
    void progressKnowsTheTotalFromTheStart();

private:
    void openWindow(const QVariantMap &settings);
    QStringList spreads(int count) const;

    std::unique_ptr<QTemporaryDir> sandbox;
    std::unique_ptr<MainWindow> window;
    QString config;
    QLabel *deviceLabel = nullptr;
    QStatusBar *statusBar = nullptr;
};

void TestBookCounts::init()
{
    sandbox = std::make_unique<QTemporaryDir>();
    QVERIFY(sandbox->isValid());
    config = sandbox->filePath(QStringLiteral("config.ini"));
}

void TestBookCounts::cleanup()
{
    window.reset();
    sandbox.reset();
}

void TestBookCounts::openWindow(const QVariantMap &settings)
{
    {
        QSettings ini(config, QSettings::IniFormat);
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            ini.setValue(it.key(), it.value());
        ini.setValue(QStringLiteral("LastDirectory"), sandbox->path());
    }
    window = std::make_unique<MainWindow>(config);
    statusBar = window->findChild<QStatusBar *>(QStringLiteral("statusBar"));
    QVERIFY(statusBar);
    // The label on the right of the status bar that names a display.
    const QList<QLabel *> labels = statusBar->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label->text().contains(QLatin1String(" dpi")))
            deviceLabel = label;
    }
    QVERIFY(deviceLabel);
}

QStringList TestBookCounts::spreads(int count) const
{
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << TestUtils::writeImage(sandbox->path(),
            QStringLiteral("spread%1.jpg").arg(i, 2, 10, QLatin1Char('0')), QSize(120, 80));
    return paths;
}

void TestBookCounts::deviceLabelNamesTheDisplay_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QString>("shown");

    QTest::newRow("no settings yet") << QVariantMap() << "iRex iLiad 8\" · 768×935 · 157.52 dpi";
    QTest::newRow("a reader's screen") << QVariantMap(
        { { "DisplayWidth", 1264 }, { "DisplayHeight", 1680 }, { "DisplayDpi", 300 } })
                                       << "Amazon Kindle Oasis 7\" and 4 more · "
                                          "1264×1680 · 300 dpi";
    QTest::newRow("the same screen in colour") << QVariantMap({ { "DisplayWidth", 1264 },
        { "DisplayHeight", 1680 }, { "DisplayDpi", 300 }, { "Colour", true } })
                                               << "Kobo Libra Colour 7\" · 1264×1680 · 300 dpi";
    QTest::newRow("three readers with one screen")
        << QVariantMap(
               { { "DisplayWidth", 1072 }, { "DisplayHeight", 1448 }, { "DisplayDpi", 300 } })
        << "Amazon Kindle 6\" and 2 more · 1072×1448 · 300 dpi";
    QTest::newRow("custom") << QVariantMap(
        { { "DisplayWidth", 800 }, { "DisplayHeight", 600 }, { "DisplayDpi", 166.5 } })
                            << "Display 800×600 at 166.5 dpi";
    QTest::newRow("a reader's pixels at another density")
        << QVariantMap({ { "DisplayDpi", 150 } }) << "Display 768×935 at 150 dpi";
}

void TestBookCounts::deviceLabelNamesTheDisplay()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QString, shown);

    openWindow(settings);
    QCOMPARE(deviceLabel->text(), shown);
    // It stays when messages come and go.
    statusBar->showMessage(QStringLiteral("Inserted images: 3 | Total images: 3"));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(deviceLabel->isVisible());
    QVERIFY(deviceLabel->geometry().left() > statusBar->width() / 2);
}

void TestBookCounts::deviceLabelOpensConfigureAndFollowsIt()
{
    openWindow({});
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    bool opened = false;
    TestUtils::onNextModal([&opened](QWidget *dialog) {
        opened = dialog->inherits("ConfigDlg");
        auto *presets = dialog->findChild<QComboBox *>(QStringLiteral("comboBoxP"));
        presets->setCurrentIndex(presets->findText(QStringLiteral("Boox Palma 6.13\"")));
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    TestUtils::runFromEventLoop([this] { QTest::mouseClick(deviceLabel, Qt::LeftButton); });
    QVERIFY(opened);
    QTRY_COMPARE(deviceLabel->text(), QStringLiteral("Boox Palma 6.13\" · 824×1648 · 300 dpi"));
}

void TestBookCounts::writerKnowsTheTotalFromTheStart_data()
{
    QTest::addColumn<bool>("sizesListed");
    QTest::addColumn<int>("turned"); // rows turned a quarter: read sideways, never split

    QTest::newRow("sizes from the list") << true << 0;
    QTest::newRow("sizes read by the writer") << false << 0;
    QTest::newRow("some rows turned") << true << 3;
}

void TestBookCounts::writerKnowsTheTotalFromTheStart()
{
    QFETCH(bool, sizesListed);
    QFETCH(int, turned);

    QList<PageSource> pages;
    const QStringList paths = spreads(12);
    for (int i = 0; i < paths.size(); ++i)
        pages.append({ paths.at(i), i < turned ? Turn::Left : Turn::None,
            sizesListed ? QSize(120, 80) : QSize() });
    // And a portrait page between them.
    pages.insert(5, { TestUtils::writeImage(sandbox->path(), "tall.png", QSize(80, 120)) });

    PageOptions options;
    options.treatments.splitSpreads = SpreadSplit::LeftToRight;
    PdfWriter writer;
    QSignalSpy written(&writer, &PdfWriter::pageWritten);
    const QString pdf = sandbox->filePath(QStringLiteral("book.pdf"));
    QCOMPARE(writer.write(pages, DisplayGeometry { 72, 60, 80 }, pdf, options),
        PdfWriter::Result::Written);

    const int expected = 2 * (12 - turned) + turned + 1;
    QCOMPARE(written.size(), expected);
    for (int page = 0; page < written.size(); ++page) {
        QCOMPARE(written.at(page).at(0).toInt(), page + 1);
        QCOMPARE(written.at(page).at(1).toInt(), expected);
    }
    QCOMPARE(TestUtils::openPdf(pdf)->numPages(), expected);
    QCOMPARE(writer.bookReports().constFirst().pages, expected);
}

void TestBookCounts::wroteCountsPages_data()
{
    QTest::addColumn<qint64>("maxFileSize");
    QTest::addColumn<QString>("message");

    QTest::newRow("one file") << qint64(0) << "Wrote 24 pages to book.pdf (";
    QTest::newRow("in parts") << qint64(3000) << "Wrote 24 pages in ";
}

void TestBookCounts::wroteCountsPages()
{
    QFETCH(qint64, maxFileSize);
    QFETCH(QString, message);

    QVariantMap settings = { { "DisplayWidth", 60 }, { "DisplayHeight", 80 }, { "DisplayDpi", 72 },
        { "SplitSpreads", "ltr" } };
    if (maxFileSize > 0)
        settings.insert(QStringLiteral("MaxFileSize"), maxFileSize);
    openWindow(settings);
    window->insertImages(spreads(12));

    QStringList messages;
    const QString pdf = sandbox->filePath(QStringLiteral("book.pdf"));
    TestUtils::answerStart(pdf, 0, &messages);
    window->generate();
    QVERIFY2(
        statusBar->currentMessage().startsWith(message), qPrintable(statusBar->currentMessage()));
    int pages = 0;
    const QStringList files = QDir(sandbox->path()).entryList({ "book*.pdf" });
    QVERIFY(maxFileSize == 0 ? files.size() == 1 : files.size() > 1);
    for (const QString &file : files)
        pages += TestUtils::openPdf(sandbox->filePath(file))->numPages();
    QCOMPARE(pages, 24);
}

void TestBookCounts::progressKnowsTheTotalFromTheStart()
{
    openWindow({ { "DisplayWidth", 60 }, { "DisplayHeight", 80 }, { "DisplayDpi", 72 },
        { "SplitSpreads", "rtl" } });
    // The first row holds the run until the progress has been seen.
    TestUtils::HeldPicture held(sandbox->filePath(QStringLiteral("00-held.bmp")));
    window->insertImages(QStringList { held.path() } + spreads(12));

    int maximumAtFirst = -1;
    int valueAtFirst = -1;
    QStringList messages;
    TestUtils::onNextModal("QFileDialog", [&](QWidget *dialog) {
        TestUtils::onNextModal("QProgressDialog", [&](QWidget *progress) {
            maximumAtFirst = static_cast<QProgressDialog *>(progress)->maximum();
            valueAtFirst = static_cast<QProgressDialog *>(progress)->value();
            // Emptied, the held picture gives a blank page and is named after the run.
            TestUtils::answerMessageBoxes(1, &messages);
            held.release();
        });
        TestUtils::acceptSaveDialog(dialog, sandbox->filePath(QStringLiteral("book.pdf")));
    });
    window->generate();
    QCOMPARE(valueAtFirst, 0);
    QCOMPARE(maximumAtFirst, 25);
    QVERIFY2(statusBar->currentMessage().startsWith(QStringLiteral("Wrote 25 pages to book.pdf")),
        qPrintable(statusBar->currentMessage()));
}

PAGINOR_TEST_MAIN(TestBookCounts)
#include "tst_bookcounts.moc"
