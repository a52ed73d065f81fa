// SPDX-License-Identifier: GPL-3.0-or-later
// Comic book archives as users add them: rows in the window, the kept list, paginor-cli, and the
// hostile archives through both.
#include "archivefixtures.h"
#include "hostilecorpus.h"
#include "testutils.h"

#include "items/sortableitem.h"
#include "mainwindow/mainwindow.h"
#include "pictures/archivereading.h"
#include "pictures/listsources.h"
#include "pictures/picturesource.h"
#include "settings/lastlist.h"

#include <QAction>
#include <QFile>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>

#include <poppler-qt6.h>

using namespace ArchiveFixtures;

namespace {

// A series as downloads give it: two chapters as archives, a cover, an archive that a folder
// search leaves alone and one that is no comic at all.
void writeSeries(const QString &folder)
{
    QDir().mkpath(folder);
    writeArchive(folder + QStringLiteral("/Chapter 02.cbz"), Kind::Zip,
        { grayPicture("002.png", 100, QSize(40, 30)), grayPicture("001.png", 80),
            { "ComicInfo.xml", "<ComicInfo/>" } });
    writeArchive(folder + QStringLiteral("/Chapter 01.cbt"), Kind::Tar,
        { grayPicture("b/1.png", 60), grayPicture("a.png", 40) });
    writeArchive(folder + QStringLiteral("/Bonus.zip"), Kind::Zip, { grayPicture("x.png", 160) });
    TestUtils::writeImage(folder, QStringLiteral("Cover.png"), QSize(30, 40), QColor(20, 20, 20));
    TestUtils::writeImage(folder, QStringLiteral("Z.png"), QSize(30, 40), QColor(140, 140, 140));
}

// Every row's name, dimension and orientation, in list order.
QStringList rows(const QTreeWidget *tree)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = tree->topLevelItem(i);
        texts << row->text(ColFilename) + QLatin1Char('|') + row->text(ColDimension)
                + QLatin1Char('|') + row->text(ColOrientation);
    }
    return texts;
}

} // namespace

class TestArchiveInputs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowRows();
    void restoredRows();
    void commandLine();
    void droppedArchives();
    void hostileArchivesInTheWindowAndTheTool();

private:
    QTemporaryDir hostileDir;
    QList<HostileCorpus::HostileArchive> hostile;
};

void TestArchiveInputs::initTestCase()
{
    QVERIFY(hostileDir.isValid());
    hostile = HostileCorpus::writeHostileArchives(hostileDir.path());
    for (const HostileCorpus::HostileArchive &archive : std::as_const(hostile))
        QVERIFY2(QFileInfo::exists(archive.path), archive.name);
}

void TestArchiveInputs::windowRows()
{
    QTemporaryDir sandbox;
    const QString series = sandbox.filePath(QStringLiteral("series"));
    writeSeries(series);
    MainWindow window(sandbox.filePath(QStringLiteral("config.ini")));
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));

    TestUtils::answerFileDialog(series);
    window.addFolder();
    const QStringList folderRows = { QString::fromUtf8("Chapter 01.cbt \u203A a.png|30x40|V"),
        QString::fromUtf8("Chapter 01.cbt \u203A b/1.png|30x40|V"),
        QString::fromUtf8("Chapter 02.cbz \u203A 001.png|30x40|V"),
        QString::fromUtf8("Chapter 02.cbz \u203A 002.png|40x30|H"), "Cover.png|30x40|V",
        "Z.png|30x40|V" };
    QCOMPARE(rows(tree), folderRows);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(pictureName(tree->topLevelItem(i)->text(ColPath)),
            tree->topLevelItem(i)->text(ColFilename));

    // A plain ZIP is taken when picked by name, and its rows sort where it does.
    TestUtils::answerFileDialog(series, { QStringLiteral("Bonus.zip") });
    window.addImages();
    QCOMPARE(rows(tree).first(), QString::fromUtf8("Bonus.zip \u203A x.png|30x40|V"));
    QCOMPARE(window.findChild<QStatusBar *>()->currentMessage(),
        QStringLiteral("Inserted images: 1 | Total images: 7"));

    // Adding is one step: undone and made again like the adding of files.
    QAction *undo = window.findChild<QAction *>(QStringLiteral("actionUndo"));
    QAction *redo = window.findChild<QAction *>(QStringLiteral("actionRedo"));
    undo->trigger();
    QCOMPARE(rows(tree), folderRows);
    undo->trigger();
    QCOMPARE(tree->topLevelItemCount(), 0);
    redo->trigger();
    QCOMPARE(rows(tree), folderRows);
}

void TestArchiveInputs::droppedArchives()
{
    QTemporaryDir sandbox;
    const QString series = sandbox.filePath(QStringLiteral("series"));
    writeSeries(series);
    const QString notes = TestUtils::writeFile(series, QStringLiteral("notes.txt"), "notes");
    MainWindow window(sandbox.filePath(QStringLiteral("config.ini")));
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));

    // Archives dropped by name give their pictures as Open Images does; the rest is named.
    window.addDroppedUrls({ QUrl::fromLocalFile(series + QStringLiteral("/Chapter 02.cbz")),
        QUrl::fromLocalFile(series + QStringLiteral("/Bonus.zip")), QUrl::fromLocalFile(notes) });
    QCOMPARE(rows(tree),
        QStringList({ QString::fromUtf8("Bonus.zip \u203A x.png|30x40|V"),
            QString::fromUtf8("Chapter 02.cbz \u203A 001.png|30x40|V"),
            QString::fromUtf8("Chapter 02.cbz \u203A 002.png|40x30|H") }));
    QCOMPARE(window.findChild<QStatusBar *>()->currentMessage(),
        QStringLiteral("Inserted images: 3; skipped: notes.txt | Total images: 3"));
}

void TestArchiveInputs::restoredRows()
{
    QTemporaryDir sandbox;
    const QString series = sandbox.filePath(QStringLiteral("series"));
    writeSeries(series);
    const QString kept = memberReference(series + QStringLiteral("/Chapter 02.cbz"), "001.png");
    const QString gone = memberReference(series + QStringLiteral("/Gone.cbz"), "1.png");
    QFile::remove(lastListFilePath());
    QVERIFY(saveLastList({ { kept, pictureName(kept), "30x40", "V", "", "" },
                             { gone, pictureName(gone), "30x40", "V", "", "" } },
        lastListFilePath()));

    MainWindow window(sandbox.filePath(QStringLiteral("config.ini")));
    window.restoreLastList();
    QFile::remove(lastListFilePath());
    QCOMPARE(window.findChild<QStatusBar *>()->currentMessage(),
        QString::fromUtf8("Restored the last list: 2 pictures; not found (1): Gone.cbz \u203A "
                          "1.png | Total images: 2"));
    QCOMPARE(folderToShow(kept), series);
    QCOMPARE(folderToShow(gone), series);
}

void TestArchiveInputs::commandLine()
{
    QTemporaryDir sandbox;
    const QString series = sandbox.filePath(QStringLiteral("series"));
    writeSeries(series);
    const QString config = TestUtils::writeFile(sandbox.path(), QStringLiteral("config.ini"),
        "[General]\nDisplayDpi=100\nDisplayWidth=300\nDisplayHeight=400\nAutoSelect=NONE\n");
    const QString pdf = sandbox.filePath(QStringLiteral("out.pdf"));

    // The folder gives its comic archives and pictures; the ZIP counts only when named.
    QProcess cli;
    cli.start(QStringLiteral(PAGINOR_CLI_PATH),
        { "--config", config, "-o", pdf, series, series + QStringLiteral("/Bonus.zip") });
    QVERIFY(cli.waitForFinished(120000));
    QCOMPARE(cli.exitCode(), 0);

    QList<int> grays;
    const std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(pdf);
    QVERIFY(document);
    for (int i = 0; i < document->numPages(); ++i) {
        const QImage page = TestUtils::renderPage(*document, i, 100);
        grays << qGray(page.pixel(page.width() / 2, page.height() / 2)) / 10 * 10;
    }
    // Bonus.zip, Chapter 01.cbt (a.png, b/1.png), Chapter 02.cbz (001, 002), Cover, Z.
    QCOMPARE(grays, QList<int>({ 160, 40, 60, 80, 100, 20, 140 }));
}

void TestArchiveInputs::hostileArchivesInTheWindowAndTheTool()
{
    QTemporaryDir sandbox;
    QStringList inputs
        = { TestUtils::writeImage(sandbox.path(), QStringLiteral("good.png"), QSize(30, 40)) };
    int pictures = 1;
    int refusals = 0;
    for (const HostileCorpus::HostileArchive &archive : std::as_const(hostile)) {
        inputs << archive.path;
        pictures += archive.picturesKept;
        refusals += archive.problem == ArchiveProblem::None ? 0 : qMax(1, archive.membersRefused);
    }

    MainWindow window(sandbox.filePath(QStringLiteral("config.ini")));
    window.insertImages(inputs);
    QCOMPARE(window.findChild<QTreeWidget *>()->topLevelItemCount(), pictures);
    const QString message = window.findChild<QStatusBar *>()->currentMessage();
    // The first few reasons are named; the status bar counts the rest.
    QVERIFY2(message.contains(QStringLiteral("; not read: truncated.cbz: ")
                 + archiveProblemText(ArchiveProblem::Damaged) + QStringLiteral(", "))
            && message.contains(QStringLiteral(", bomb.cbz \u203A bomb.bmp: ")
                + archiveProblemText(ArchiveProblem::CompressionBomb)),
        qPrintable(message));

    const QString config = TestUtils::writeFile(sandbox.path(), QStringLiteral("config.ini"),
        "[General]\nDisplayDpi=100\nDisplayWidth=300\nDisplayHeight=400\n");
    const QString pdf = sandbox.filePath(QStringLiteral("out.pdf"));
    QProcess cli;
    cli.start(QStringLiteral(PAGINOR_CLI_PATH),
        QStringList({ "-q", "--config", config, "-o", pdf }) + inputs);
    QVERIFY(cli.waitForFinished(120000));
    QCOMPARE(cli.exitCode(), 3); // written, with some pictures left out
    const QStringList errors = QString::fromUtf8(cli.readAllStandardError())
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(errors.size(), refusals);
    for (const QString &line : errors)
        QVERIFY2(line.startsWith(QStringLiteral("paginor-cli: not read: ")), qPrintable(line));
    const std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(pdf);
    QVERIFY(document);
    QCOMPARE(document->numPages(), pictures);
}

PAGINOR_TEST_MAIN(TestArchiveInputs)
#include "tst_archiveinputs.moc"
