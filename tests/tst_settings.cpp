// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include "settings/appsettings.h"
#include "settings/settingsfile.h"

#include <QSettings>
#include <QTemporaryDir>

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void missingFileGivesDefaults();
    void load_data();
    void load();
    void saveWritesExactlyTheSixKeys();
    void roundTrip();
    void pageOrderIsWrittenOnlyWhenNotByName_data();
    void pageOrderIsWrittenOnlyWhenNotByName();
    void outputKeysAreWrittenOnlyWhenSet_data();
    void outputKeysAreWrittenOnlyWhenSet();
    void sourceBookmarksWrittenOnlyWhenOn();
    void comicMetadataWrittenOnlyWhenOn();
    void windowKeysAreWrittenOnlyWhenSet_data();
    void windowKeysAreWrittenOnlyWhenSet();
    void saveReportsAFileThatCannotBeWritten();
    void pageTreatmentKeys_data();
    void pageTreatmentKeys();
    void onlyRegularFilesAreOpened_data();
    void onlyRegularFilesAreOpened();
    void whereSettingsAreReadAndSaved_data();
    void whereSettingsAreReadAndSaved();
    void valuesThatAreNoNumbers_data();
    void valuesThatAreNoNumbers();
};

void TestSettings::missingFileGivesDefaults()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    const AppSettings settings = loadSettings(path);
    QCOMPARE(settings.autoSelect, NoRotation);
    QCOMPARE(settings.fastPreview, false);
    QCOMPARE(settings.displayDpi, 157.52);
    QCOMPARE(settings.displayHeight, 935);
    QCOMPARE(settings.displayWidth, 768);
    QCOMPARE(settings.lastDirectory, QDir::homePath());
    QVERIFY(settings.pageOptions.treatments == PageTreatments());
    QVERIFY2(!QFileInfo::exists(path), "loading must not create the file");
}

void TestSettings::load_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");

    const QVariant none = int(NoRotation);
    QTest::newRow("AutoSelect RR")
        << QByteArray("AutoSelect=RR") << "autoSelect" << QVariant(int(RotateRight));
    QTest::newRow("AutoSelect RL")
        << QByteArray("AutoSelect=RL") << "autoSelect" << QVariant(int(RotateLeft));
    QTest::newRow("AutoSelect rr") << QByteArray("AutoSelect=rr") << "autoSelect" << none;
    QTest::newRow("AutoSelect LEFT") << QByteArray("AutoSelect=LEFT") << "autoSelect" << none;
    QTest::newRow("LastDirectory empty")
        << QByteArray("LastDirectory=") << "lastDirectory" << QVariant(QDir::homePath());
    QTest::newRow("LastDirectory set") << QByteArray("LastDirectory=/srv/scans") << "lastDirectory"
                                       << QVariant(QStringLiteral("/srv/scans"));
    QTest::newRow("DisplayHeight abc")
        << QByteArray("DisplayHeight=abc") << "displayHeight" << QVariant(0);
    QTest::newRow("DisplayHeight empty")
        << QByteArray("DisplayHeight=") << "displayHeight" << QVariant(0);
    QTest::newRow("DisplayWidth negative")
        << QByteArray("DisplayWidth=-5") << "displayWidth" << QVariant(-5);
    QTest::newRow("DisplayDpi comma")
        << QByteArray("DisplayDpi=157,52") << "displayDpi" << QVariant(0.0);
    QTest::newRow("DisplayDpi zero") << QByteArray("DisplayDpi=0") << "displayDpi" << QVariant(0.0);
    QTest::newRow("DisplayDpi negative")
        << QByteArray("DisplayDpi=-300.5") << "displayDpi" << QVariant(-300.5);
    QTest::newRow("FastPreview yes")
        << QByteArray("FastPreview=yes") << "fastPreview" << QVariant(true);
    QTest::newRow("FastPreview no")
        << QByteArray("FastPreview=no") << "fastPreview" << QVariant(true);
    QTest::newRow("FastPreview true")
        << QByteArray("FastPreview=true") << "fastPreview" << QVariant(true);
    QTest::newRow("FastPreview 0")
        << QByteArray("FastPreview=0") << "fastPreview" << QVariant(false);
    QTest::newRow("FastPreview False")
        << QByteArray("FastPreview=False") << "fastPreview" << QVariant(false);
    QTest::newRow("FastPreview empty")
        << QByteArray("FastPreview=") << "fastPreview" << QVariant(false);
    QTest::newRow("PageEncoding gray16")
        << QByteArray("PageEncoding=gray16") << "pageEncoding" << QVariant("gray16");
    QTest::newRow("PageEncoding JPEG")
        << QByteArray("PageEncoding=JPEG") << "pageEncoding" << QVariant("jpeg");
    QTest::newRow("PageEncoding unknown")
        << QByteArray("PageEncoding=png") << "pageEncoding" << QVariant("lossless");
    QTest::newRow("PageEncoding missing") << QByteArray() << "pageEncoding" << QVariant("lossless");
    QTest::newRow("Dither true") << QByteArray("Dither=true") << "dither" << QVariant(true);
    QTest::newRow("Dither missing") << QByteArray() << "dither" << QVariant(false);
    QTest::newRow("JpegQuality 60")
        << QByteArray("JpegQuality=60") << "jpegQuality" << QVariant(60);
    QTest::newRow("JpegQuality missing") << QByteArray() << "jpegQuality" << QVariant(88);
    const QVariant byName = int(PageOrder::Name);
    QTest::newRow("PageOrder numeric")
        << QByteArray("PageOrder=numeric") << "pageOrder" << QVariant(int(PageOrder::Numeric));
    QTest::newRow("PageOrder folders")
        << QByteArray("PageOrder=folders") << "pageOrder" << QVariant(int(PageOrder::Folders));
    QTest::newRow("PageOrder name") << QByteArray("PageOrder=name") << "pageOrder" << byName;
    QTest::newRow("PageOrder Numeric") << QByteArray("PageOrder=Numeric") << "pageOrder" << byName;
    QTest::newRow("PageOrder unknown") << QByteArray("PageOrder=date") << "pageOrder" << byName;
    QTest::newRow("PageOrder missing") << QByteArray("AutoSelect=RR") << "pageOrder" << byName;
    QTest::newRow("Author") << QByteArray("Author=Ann Lee") << "author" << QVariant("Ann Lee");
    QTest::newRow("Author missing") << QByteArray() << "author" << QVariant("");
    QTest::newRow("MaxFileSize 50 MB")
        << QByteArray("MaxFileSize=50000000") << "maxFileSize" << QVariant(qint64(50000000));
    QTest::newRow("MaxFileSize beyond 32 bits")
        << QByteArray("MaxFileSize=5000000000") << "maxFileSize" << QVariant(qint64(5000000000));
    QTest::newRow("MaxFileSize junk")
        << QByteArray("MaxFileSize=50M") << "maxFileSize" << QVariant(qint64(0));
    QTest::newRow("MaxFileSize missing") << QByteArray() << "maxFileSize" << QVariant(qint64(0));
    QTest::newRow("MaxFileSize largest offered") << QByteArray("MaxFileSize=100000000000")
                                                 << "maxFileSize" << QVariant(qint64(100000000000));
    QTest::newRow("MaxFileSize beyond what is offered")
        << QByteArray("MaxFileSize=100000000001") << "maxFileSize" << QVariant(qint64(0));
    QTest::newRow("MaxFileSize at the 64-bit limit")
        << QByteArray("MaxFileSize=9223372036854775807") << "maxFileSize" << QVariant(qint64(0));
    QTest::newRow("MaxFileSize negative")
        << QByteArray("MaxFileSize=-1") << "maxFileSize" << QVariant(qint64(0));
    QTest::newRow("SourceBookmarks true")
        << QByteArray("SourceBookmarks=true") << "sourceBookmarks" << QVariant(true);
    QTest::newRow("SourceBookmarks missing")
        << QByteArray() << "sourceBookmarks" << QVariant(false);
    QTest::newRow("ComicMetadata true")
        << QByteArray("ComicMetadata=true") << "comicMetadata" << QVariant(true);
    QTest::newRow("ComicMetadata missing") << QByteArray() << "comicMetadata" << QVariant(false);
    QTest::newRow("PreviewShows page")
        << QByteArray("PreviewShows=page") << "previewShows" << QVariant("page");
    QTest::newRow("PreviewShows unknown")
        << QByteArray("PreviewShows=both") << "previewShows" << QVariant("picture");
    QTest::newRow("PreviewShows missing") << QByteArray() << "previewShows" << QVariant("picture");
    QTest::newRow("ColumnWidths") << QByteArray("ColumnWidths=420, 140, 30, 30") << "columnWidths"
                                  << QVariant("420 140 30 30");
    QTest::newRow("ColumnWidths with junk")
        << QByteArray("ColumnWidths=420, wide, 30") << "columnWidths" << QVariant("");
    QTest::newRow("ColumnWidths negative")
        << QByteArray("ColumnWidths=420, -5, 30, 30") << "columnWidths" << QVariant("");
    QTest::newRow("ListPreviewSplit")
        << QByteArray("ListPreviewSplit=500, 700") << "listPreviewSplit" << QVariant("500 700");
    QTest::newRow("ColumnWidths beyond any widget")
        << QByteArray("ColumnWidths=420, 2147483647, 30, 30") << "columnWidths" << QVariant("");
    QTest::newRow("ListPreviewSplit beyond any widget")
        << QByteArray("ListPreviewSplit=2147483647, 2147483647") << "listPreviewSplit"
        << QVariant("");
    QTest::newRow("ListPreviewSplit of one width")
        << QByteArray("ListPreviewSplit=500") << "listPreviewSplit" << QVariant("");
}

void TestSettings::load()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);

    QTemporaryDir dir;
    const QString path = TestUtils::writeFile(
        dir.path(), QStringLiteral("config.ini"), "[General]\n" + line + "\n");
    const AppSettings s = loadSettings(path);
    QVariant actual;
    if (field == QLatin1String("autoSelect"))
        actual = int(s.autoSelect);
    else if (field == QLatin1String("lastDirectory"))
        actual = s.lastDirectory;
    else if (field == QLatin1String("displayHeight"))
        actual = s.displayHeight;
    else if (field == QLatin1String("displayWidth"))
        actual = s.displayWidth;
    else if (field == QLatin1String("displayDpi"))
        actual = s.displayDpi;
    else if (field == QLatin1String("pageEncoding"))
        actual = pageEncodingToText(s.pageOptions.encoding);
    else if (field == QLatin1String("dither"))
        actual = s.pageOptions.dither;
    else if (field == QLatin1String("jpegQuality"))
        actual = s.pageOptions.jpegQuality;
    else if (field == QLatin1String("pageOrder"))
        actual = int(s.pageOrder);
    else if (field == QLatin1String("author"))
        actual = s.author;
    else if (field == QLatin1String("maxFileSize"))
        actual = s.maxFileSize;
    else if (field == QLatin1String("sourceBookmarks"))
        actual = s.sourceBookmarks;
    else if (field == QLatin1String("comicMetadata"))
        actual = s.comicMetadata;
    else if (field == QLatin1String("previewShows"))
        actual = previewShowsToText(s.previewShows);
    else if (field == QLatin1String("columnWidths") || field == QLatin1String("listPreviewSplit")) {
        QStringList widths;
        for (const int width :
            field == QLatin1String("columnWidths") ? s.columnWidths : s.listPreviewSplit)
            widths << QString::number(width);
        actual = widths.join(QLatin1Char(' '));
    } else
        actual = s.fastPreview;
    QCOMPARE(actual, expected);
}

void TestSettings::saveWritesExactlyTheSixKeys()
{
    QTemporaryDir dir;
    const QString path = TestUtils::writeFile(dir.path(), QStringLiteral("config.ini"),
        "[General]\nAutoSelect=LEFT\nMyOwnKey=1\n[Other]\nx=2\n");
    AppSettings settings = loadSettings(path);
    QVERIFY(saveSettings(settings, path));

    QSettings ini(path, QSettings::IniFormat);
    QStringList keys = ini.allKeys();
    keys.sort();
    QCOMPARE(keys,
        QStringList({ "AutoSelect", "DisplayDpi", "DisplayHeight", "DisplayWidth", "FastPreview",
            "LastDirectory" }));
    QCOMPARE(ini.value("AutoSelect").toString(), QStringLiteral("NONE"));
    QCOMPARE(ini.value("DisplayDpi").toString(), QStringLiteral("157.52"));
    QCOMPARE(ini.value("DisplayHeight").toString(), QStringLiteral("935"));
    QCOMPARE(ini.value("DisplayWidth").toString(), QStringLiteral("768"));
    QCOMPARE(ini.value("FastPreview").toString(), QStringLiteral("false"));
    QCOMPARE(ini.value("LastDirectory").toString(), QDir::homePath());
}

void TestSettings::roundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    AppSettings settings;
    settings.autoSelect = RotateRight;
    settings.displayDpi = 226.25;
    settings.displayHeight = 1872;
    settings.displayWidth = 1404;
    settings.fastPreview = true;
    settings.lastDirectory = QStringLiteral("/tmp/some folder/ü");
    settings.pageOptions.encoding = PageEncoding::Gray16;
    settings.pageOptions.dither = true;
    settings.pageOptions.jpegQuality = 70;
    QVERIFY(saveSettings(settings, path));
    QSettings ini(path, QSettings::IniFormat);
    QCOMPARE(ini.value("PageEncoding").toString(), QStringLiteral("gray16"));
    const AppSettings loaded = loadSettings(path);
    QCOMPARE(loaded.pageOptions.encoding, PageEncoding::Gray16);
    QCOMPARE(loaded.pageOptions.dither, true);
    QCOMPARE(loaded.pageOptions.jpegQuality, 70);
    QCOMPARE(loaded.autoSelect, RotateRight);
    QCOMPARE(loaded.displayDpi, 226.25);
    QCOMPARE(loaded.displayHeight, 1872);
    QCOMPARE(loaded.displayWidth, 1404);
    QCOMPARE(loaded.fastPreview, true);
    QCOMPARE(loaded.lastDirectory, settings.lastDirectory);
}

void TestSettings::pageOrderIsWrittenOnlyWhenNotByName_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("written"); // empty: no key

    QTest::newRow("name") << int(PageOrder::Name) << QString();
    QTest::newRow("numeric") << int(PageOrder::Numeric) << "numeric";
    QTest::newRow("folders") << int(PageOrder::Folders) << "folders";
}

void TestSettings::pageOrderIsWrittenOnlyWhenNotByName()
{
    QFETCH(int, order);
    QFETCH(QString, written);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    AppSettings settings;
    settings.pageOrder = PageOrder(order);
    QVERIFY(saveSettings(settings, path));

    const QSettings ini(path, QSettings::IniFormat);
    QCOMPARE(ini.contains(QStringLiteral("PageOrder")), !written.isEmpty());
    QCOMPARE(ini.value(QStringLiteral("PageOrder")).toString(), written);
    QCOMPARE(ini.allKeys().size(), written.isEmpty() ? 6 : 7);
    QCOMPARE(int(loadSettings(path).pageOrder), order);
}

void TestSettings::outputKeysAreWrittenOnlyWhenSet_data()
{
    QTest::addColumn<QString>("author");
    QTest::addColumn<qint64>("maxFileSize");
    QTest::addColumn<QStringList>("keys"); // beyond the six

    QTest::newRow("defaults") << QString() << qint64(0) << QStringList();
    QTest::newRow("author") << "Ann" << qint64(0) << QStringList { "Author" };
    QTest::newRow("size limit") << QString() << qint64(100000000) << QStringList { "MaxFileSize" };
    QTest::newRow("both") << "Ann" << qint64(1) << QStringList { "Author", "MaxFileSize" };
}

void TestSettings::sourceBookmarksWrittenOnlyWhenOn()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    AppSettings settings;
    for (const bool on : { false, true }) {
        settings.sourceBookmarks = on;
        QVERIFY(saveSettings(settings, path));
        const QSettings ini(path, QSettings::IniFormat);
        QCOMPARE(ini.allKeys().size(), on ? 7 : 6);
        QCOMPARE(loadSettings(path).sourceBookmarks, on);
    }
}

void TestSettings::comicMetadataWrittenOnlyWhenOn()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    AppSettings settings;
    for (const bool on : { false, true }) {
        settings.comicMetadata = on;
        QVERIFY(saveSettings(settings, path));
        const QSettings ini(path, QSettings::IniFormat);
        QCOMPARE(ini.allKeys().size(), on ? 7 : 6);
        QCOMPARE(ini.contains(QStringLiteral("ComicMetadata")), on);
        QCOMPARE(loadSettings(path).comicMetadata, on);
    }
}

void TestSettings::outputKeysAreWrittenOnlyWhenSet()
{
    QFETCH(QString, author);
    QFETCH(qint64, maxFileSize);
    QFETCH(QStringList, keys);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    AppSettings settings;
    settings.author = author;
    settings.maxFileSize = maxFileSize;
    QVERIFY(saveSettings(settings, path));

    const QSettings ini(path, QSettings::IniFormat);
    QCOMPARE(ini.allKeys().size(), 6 + keys.size());
    for (const QString &key : std::as_const(keys))
        QVERIFY2(ini.contains(key), qPrintable(key));
    const AppSettings loaded = loadSettings(path);
    QCOMPARE(loaded.author, author);
    QCOMPARE(loaded.maxFileSize, maxFileSize);
}

void TestSettings::windowKeysAreWrittenOnlyWhenSet_data()
{
    QTest::addColumn<bool>("pages");
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<QList<int>>("split");
    QTest::addColumn<QStringList>("keys"); // beyond the six

    QTest::newRow("defaults") << false << QList<int>() << QList<int>() << QStringList();
    QTest::newRow("page preview") << true << QList<int>() << QList<int>()
                                  << QStringList { "PreviewShows" };
    QTest::newRow("columns and split")
        << false << QList<int> { 420, 100, 30, 30 } << QList<int> { 500, 700 }
        << QStringList { "ColumnWidths", "ListPreviewSplit" };
}

void TestSettings::windowKeysAreWrittenOnlyWhenSet()
{
    QFETCH(bool, pages);
    QFETCH(QList<int>, columns);
    QFETCH(QList<int>, split);
    QFETCH(QStringList, keys);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    AppSettings settings;
    settings.previewShows = pages ? PreviewShows::Page : PreviewShows::Picture;
    settings.columnWidths = columns;
    settings.listPreviewSplit = split;
    QVERIFY(saveSettings(settings, path));

    const QSettings ini(path, QSettings::IniFormat);
    QCOMPARE(ini.allKeys().size(), 6 + keys.size());
    for (const QString &key : std::as_const(keys))
        QVERIFY2(ini.contains(key), qPrintable(key));
    const AppSettings loaded = loadSettings(path);
    QCOMPARE(loaded.previewShows, settings.previewShows);
    QCOMPARE(loaded.columnWidths, columns);
    QCOMPARE(loaded.listPreviewSplit, split);
}

void TestSettings::saveReportsAFileThatCannotBeWritten()
{
    QTemporaryDir dir;
    // A folder standing where the file should be cannot be replaced by any user.
    QDir(dir.path()).mkdir(QStringLiteral("config.ini"));
    QString error;
    QVERIFY(!saveSettings(AppSettings(), dir.filePath(QStringLiteral("config.ini")), &error));
    QVERIFY(!error.isEmpty());
}

// Each page treatment alone: read from its key, and written back as the only key beyond the six.
void TestSettings::pageTreatmentKeys_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("written"); // empty: the key is the default and is not written
    QTest::addColumn<QString>("loaded");

    QTest::newRow("SplitSpreads ltr") << QByteArray("SplitSpreads=ltr") << "ltr"
                                      << "ltr";
    QTest::newRow("SplitSpreads rtl") << QByteArray("SplitSpreads=rtl") << "rtl"
                                      << "rtl";
    QTest::newRow("SplitSpreads off") << QByteArray("SplitSpreads=off") << ""
                                      << "off";
    QTest::newRow("SplitSpreads Rtl") << QByteArray("SplitSpreads=Rtl") << ""
                                      << "off";
    QTest::newRow("TrimMargins true") << QByteArray("TrimMargins=true") << "true"
                                      << "trim";
    QTest::newRow("AutoContrast true") << QByteArray("AutoContrast=true") << "true"
                                       << "contrast";
    QTest::newRow("Gamma 0.7") << QByteArray("Gamma=0.7") << "0.7"
                               << "gamma 0.7";
    QTest::newRow("Gamma 1") << QByteArray("Gamma=1") << ""
                             << "gamma 1";
    // Outside 0.5 to 2.0, or no number at all, the gamma is the default: "nan" would make every
    // page black.
    QTest::newRow("Gamma abc") << QByteArray("Gamma=abc") << ""
                               << "gamma 1";
    QTest::newRow("Gamma nan") << QByteArray("Gamma=nan") << ""
                               << "gamma 1";
    QTest::newRow("Gamma inf") << QByteArray("Gamma=inf") << ""
                               << "gamma 1";
    QTest::newRow("Gamma 5") << QByteArray("Gamma=5") << ""
                             << "gamma 1";
    QTest::newRow("Gamma 0.5") << QByteArray("Gamma=0.5") << "0.5"
                               << "gamma 0.5";
    QTest::newRow("Colour true") << QByteArray("Colour=true") << "true"
                                 << "colour";
    QTest::newRow("RightToLeft true") << QByteArray("RightToLeft=true") << "true"
                                      << "rtl reading";
    QTest::newRow("Enlarge false") << QByteArray("Enlarge=false") << "false"
                                   << "no enlarge";
    QTest::newRow("Enlarge true") << QByteArray("Enlarge=true") << ""
                                  << "off";
    QTest::newRow("SplitSpreads rotate") << QByteArray("SplitSpreads=rotate") << "rotate"
                                         << "rotate";
    QTest::newRow("SplitSpreads both") << QByteArray("SplitSpreads=both") << "both"
                                       << "both";
    QTest::newRow("SplitSpreads Both") << QByteArray("SplitSpreads=Both") << ""
                                       << "off";
    QTest::newRow("PageBorder black") << QByteArray("PageBorder=black") << "black"
                                      << "black border";
    QTest::newRow("PageBorder auto") << QByteArray("PageBorder=auto") << "auto"
                                     << "auto border";
    QTest::newRow("PageBorder white") << QByteArray("PageBorder=white") << ""
                                      << "off";
    QTest::newRow("PageBorder grey") << QByteArray("PageBorder=grey") << ""
                                     << "off";
    QTest::newRow("LongStrips true") << QByteArray("LongStrips=true") << "true"
                                     << "long strips";
    QTest::newRow("LongStrips false") << QByteArray("LongStrips=false") << ""
                                      << "off";
}

void TestSettings::pageTreatmentKeys()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, written);
    QFETCH(QString, loaded);

    QTemporaryDir dir;
    const QString path = TestUtils::writeFile(
        dir.path(), QStringLiteral("config.ini"), "[General]\n" + line + "\n");
    const PageTreatments pages = loadSettings(path).pageOptions.treatments;
    PageTreatments expected;
    if (loaded == QLatin1String("ltr"))
        expected.splitSpreads = SpreadSplit::LeftToRight;
    else if (loaded == QLatin1String("rtl"))
        expected.splitSpreads = SpreadSplit::RightToLeft;
    else if (loaded == QLatin1String("trim"))
        expected.trimMargins = true;
    else if (loaded == QLatin1String("contrast"))
        expected.autoContrast = true;
    else if (loaded.startsWith(QLatin1String("gamma ")))
        expected.gamma = loaded.mid(6).toDouble();
    else if (loaded == QLatin1String("colour"))
        expected.colour = true;
    else if (loaded == QLatin1String("rtl reading"))
        expected.rightToLeft = true;
    else if (loaded == QLatin1String("no enlarge"))
        expected.enlarge = false;
    else if (loaded == QLatin1String("rotate"))
        expected.splitSpreads = SpreadSplit::Rotate;
    else if (loaded == QLatin1String("both"))
        expected.splitSpreads = SpreadSplit::Both;
    else if (loaded == QLatin1String("black border"))
        expected.border = PageBorder::Black;
    else if (loaded == QLatin1String("auto border"))
        expected.border = PageBorder::Auto;
    else if (loaded == QLatin1String("long strips"))
        expected.longStrips = true;
    QVERIFY(pages == expected);

    AppSettings settings;
    settings.pageOptions.treatments = pages;
    QVERIFY(saveSettings(settings, path));
    QSettings ini(path, QSettings::IniFormat);
    const QString key = QString::fromLatin1(line.left(line.indexOf('=')));
    QCOMPARE(ini.allKeys().size(), written.isEmpty() ? 6 : 7);
    QCOMPARE(ini.value(key).toString(), written);
    QVERIFY(loadSettings(path).pageOptions.treatments == pages);
}

// A settings path holding something other than a regular file is never opened: reading a pipe
// would wait for ever, and saving through a link would replace what it points to. A link to a
// regular file is used as the file.
void TestSettings::onlyRegularFilesAreOpened_data()
{
    QTest::addColumn<QString>("entry"); // what stands at config.ini
    QTest::addColumn<bool>("regular");

    QTest::newRow("regular file") << "file" << true;
    QTest::newRow("link to a regular file") << "link to file" << true;
    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("named pipe") << "pipe" << false;
    QTest::newRow("link to a folder") << "link to folder" << false;
    QTest::newRow("link to a named pipe") << "link to pipe" << false;
    QTest::newRow("dangling link") << "link to nothing" << false;
    QTest::newRow("link to itself") << "link to itself" << false;
    // Read whole, it could fill the memory; it is no settings file of ours.
    QTest::newRow("larger than 64 MiB") << "huge" << false;
}

void TestSettings::onlyRegularFilesAreOpened()
{
    QFETCH(QString, entry);
    QFETCH(bool, regular);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    TestUtils::PlacedEntry placed;
    if (entry == QLatin1String("link to itself")) {
        QVERIFY(QFile::link(path, path));
        placed.valid = true;
        placed.target = path;
    } else if (entry == QLatin1String("huge")) {
        placed = TestUtils::placeEntry(
            path, QStringLiteral("file"), "[General]\nDisplayHeight=1111\n");
        // A hole after the settings: no disk is spent on it.
        QVERIFY(QFile::resize(path, maxStateFileBytes + 1));
    } else {
        placed = TestUtils::placeEntry(path, entry, "[General]\nDisplayHeight=1111\n");
    }
    if (!placed.valid)
        QSKIP("named pipes are not available here");
    const QString before = TestUtils::entryKind(path);

    const SettingsFileKind expectedKind = regular ? SettingsFileKind::Regular
        : entry == QLatin1String("missing")       ? SettingsFileKind::Missing
                                                  : SettingsFileKind::Other;
    QCOMPARE(settingsFileKind(path), expectedKind);
    QCOMPARE(loadSettings(path).displayHeight, regular ? 1111 : 935);

    AppSettings changed;
    changed.displayHeight = 2222;
    QString error;
    // A missing file is simply made.
    QCOMPARE(saveSettings(changed, path, &error), expectedKind != SettingsFileKind::Other);
    if (expectedKind == SettingsFileKind::Other) {
        QCOMPARE(error, QStringLiteral("not a regular file"));
        QCOMPARE(TestUtils::entryKind(path), before);
    } else {
        // Saved through a link into the file it names; the link stays.
        QCOMPARE(TestUtils::entryKind(path),
            entry == QLatin1String("missing") ? QStringLiteral("file") : before);
        QCOMPARE(loadSettings(path).displayHeight, 2222);
    }
    // What a link points to is left as it was too.
    if (placed.target != path) {
        const QString kind = entry.mid(8);
        QCOMPARE(TestUtils::entryKind(placed.target),
            kind == QLatin1String("nothing") ? QStringLiteral("missing") : kind);
    }
    if (entry.endsWith(QLatin1String("folder")))
        QVERIFY(QDir(placed.target).isEmpty());
    if (placed.pipe)
        QVERIFY2(!placed.pipe->wasRead(), "the pipe was opened");
    if (entry == QLatin1String("huge"))
        QCOMPARE(QFileInfo(path).size(), maxStateFileBytes + 1);
}

// The file beside the application (or the installed copy's file) is used while it can be
// written; otherwise the user's copy takes over for saving, and for reading once it exists.
void TestSettings::whereSettingsAreReadAndSaved_data()
{
    // Kinds: "missing", "file", "other" (not a regular file); "ro" appended: cannot be written.
    QTest::addColumn<QString>("beside");
    QTest::addColumn<QString>("user"); // "same": the preferred file is the user's copy
    QTest::addColumn<QString>("read"); // "beside", "user" or "" (defaults)
    QTest::addColumn<QString>("saved"); // "beside", "user" or "" (not kept)
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("unwritable"); // the file named as one that cannot be written

    QTest::newRow("writable file") << "file"
                                   << "missing"
                                   << "beside"
                                   << "beside"
                                   << ""
                                   << "";
    QTest::newRow("writable file over a user copy") << "file"
                                                    << "file"
                                                    << "beside"
                                                    << "beside"
                                                    << ""
                                                    << "";
    QTest::newRow("first start") << "missing"
                                 << "missing"
                                 << ""
                                 << "beside"
                                 << ""
                                 << "";
    QTest::newRow("read-only file") << "file ro"
                                    << "missing"
                                    << "beside"
                                    << "user"
                                    << ""
                                    << "beside";
    QTest::newRow("read-only file, user copy written since") << "file ro"
                                                             << "file"
                                                             << "user"
                                                             << "user"
                                                             << ""
                                                             << "beside";
    QTest::newRow("read-only file, user folder read-only") << "file ro"
                                                           << "missing ro"
                                                           << "beside"
                                                           << ""
                                                           << ""
                                                           << "beside";
    QTest::newRow("read-only folder, user copy read-only") << "file ro"
                                                           << "file ro"
                                                           << "user"
                                                           << ""
                                                           << ""
                                                           << "beside";
    QTest::newRow("pipe") << "other"
                          << "missing"
                          << ""
                          << "user"
                          << "beside"
                          << "";
    QTest::newRow("pipe, user copy written since") << "other"
                                                   << "file"
                                                   << "user"
                                                   << "user"
                                                   << "beside"
                                                   << "";
    QTest::newRow("pipe beside and in the user folder") << "other"
                                                        << "other"
                                                        << ""
                                                        << ""
                                                        << "beside user"
                                                        << "";
    QTest::newRow("read-only file, pipe in the user folder") << "file ro"
                                                             << "other"
                                                             << "beside"
                                                             << ""
                                                             << "user"
                                                             << "beside";
    QTest::newRow("read-only application folder") << "missing ro"
                                                  << "file"
                                                  << "user"
                                                  << "user"
                                                  << ""
                                                  << "";
    QTest::newRow("installed, first start") << "missing"
                                            << "same"
                                            << ""
                                            << "beside"
                                            << ""
                                            << "";
    QTest::newRow("installed, read-only") << "file ro"
                                          << "same"
                                          << "beside"
                                          << ""
                                          << ""
                                          << "beside";
    QTest::newRow("installed, read-only user folder") << "missing ro"
                                                      << "same"
                                                      << ""
                                                      << ""
                                                      << ""
                                                      << "beside";
    QTest::newRow("read-only application and user folders") << "missing ro"
                                                            << "missing ro"
                                                            << ""
                                                            << ""
                                                            << ""
                                                            << "user";
    QTest::newRow("read-only application folder, user copy read-only") << "missing ro"
                                                                       << "file ro"
                                                                       << "user"
                                                                       << ""
                                                                       << ""
                                                                       << "user";
    QTest::newRow("pipe, user folder read-only") << "other"
                                                 << "missing ro"
                                                 << ""
                                                 << ""
                                                 << "beside"
                                                 << "user";
    QTest::newRow("installed, pipe") << "other"
                                     << "same"
                                     << ""
                                     << ""
                                     << "beside"
                                     << "";
}

void TestSettings::whereSettingsAreReadAndSaved()
{
    QFETCH(QString, beside);
    QFETCH(QString, user);
    QFETCH(QString, read);
    QFETCH(QString, saved);
    QFETCH(QString, refused);
    QFETCH(QString, unwritable);

    const auto state = [](const QString &path, const QString &kind) {
        SettingsFileState file;
        file.path = path;
        file.kind = kind.startsWith(QLatin1String("file")) ? SettingsFileKind::Regular
            : kind.startsWith(QLatin1String("other"))      ? SettingsFileKind::Other
                                                           : SettingsFileKind::Missing;
        file.writable = kind != QLatin1String("other") && !kind.endsWith(QLatin1String(" ro"));
        return file;
    };
    const QString besidePath = QStringLiteral("/opt/paginor/config.ini");
    const QString userPath = user == QLatin1String("same")
        ? besidePath
        : QStringLiteral("/home/reader/.config/Orlventa/Paginor/config.ini");
    const SettingsLocation location
        = chooseSettingsLocation(state(besidePath, beside), state(userPath, user));

    const auto named = [&](const QString &which) {
        if (which.isEmpty())
            return QString();
        return which == QLatin1String("user") ? userPath : besidePath;
    };
    QCOMPARE(location.readPath, named(read));
    QCOMPARE(location.savePath, named(saved));
    QStringList refusedPaths;
    for (const QString &which : refused.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        refusedPaths << named(which);
    QCOMPARE(location.refused, refusedPaths);
    QCOMPARE(location.unwritable, named(unwritable));
}

// A number key holding no number loads as 0, as the window has always read it, and is reported
// with the text found for whoever wants to refuse it.
void TestSettings::valuesThatAreNoNumbers_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QStringList>("reported"); // "Key=text found"

    QTest::newRow("all numbers") << QByteArray("DisplayDpi=1e3\nDisplayWidth=-5\nGamma= 0.7 ")
                                 << QStringList();
    QTest::newRow("word") << QByteArray("DisplayHeight=tall")
                          << QStringList { "DisplayHeight=tall" };
    QTest::newRow("decimal comma")
        << QByteArray("DisplayDpi=157,52") << QStringList { "DisplayDpi=157,52" };
    QTest::newRow("empty") << QByteArray("DisplayWidth=") << QStringList { "DisplayWidth=" };
    QTest::newRow("unit") << QByteArray("JpegQuality=88%\nGamma=abc")
                          << QStringList { "JpegQuality=88%", "Gamma=abc" };
    QTest::newRow("not a finite number") << QByteArray("Gamma=nan\nDisplayDpi=-inf")
                                         << QStringList { "DisplayDpi=-inf", "Gamma=nan" };
    QTest::newRow("not a number key")
        << QByteArray("FastPreview=yes\nAutoSelect=3") << QStringList();
}

void TestSettings::valuesThatAreNoNumbers()
{
    QFETCH(QByteArray, lines);
    QFETCH(QStringList, reported);

    QTemporaryDir dir;
    const QString path = TestUtils::writeFile(
        dir.path(), QStringLiteral("config.ini"), "[General]\n" + lines + "\n");
    QList<NotANumber> notNumbers;
    const AppSettings settings = loadSettings(path, &notNumbers);
    QStringList found;
    for (const NotANumber &value : std::as_const(notNumbers))
        found << value.key + QLatin1Char('=') + value.text;
    QCOMPARE(found, reported);
    if (reported.contains(QStringLiteral("DisplayHeight=tall")))
        QCOMPARE(settings.displayHeight, 0);
}

PAGINOR_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
