// SPDX-License-Identifier: GPL-3.0-or-later
// A series at once: bookmarks per folder and archive, one PDF per source, documents cut by size,
// title and author. paginor-cli is run as users run it; the PDFs are read back with poppler.
#include "archivefixtures.h"
#include "testutils.h"

#include "items/sortableitem.h"
#include "mainwindow/mainwindow.h"
#include "pictures/picturesource.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QPainter>
#include <QRandomGenerator>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <poppler-qt6.h>

namespace {

// A small display, so that the runs are quick: a picture of 40 x 40 fills a page.
const QStringList smallDisplay = { QStringLiteral("--width"), QStringLiteral("40"),
    QStringLiteral("--height"), QStringLiteral("40"), QStringLiteral("--dpi"), QStringLiteral("72"),
    QStringLiteral("-q") };

TestUtils::ProgramRun runCli(const QStringList &arguments)
{
    return TestUtils::runProgram(QStringLiteral(PAGINOR_CLI_PATH), smallDisplay + arguments);
}

// Makes the pictures of `entries` below `root`: "a/b.png:70" is a picture of gray 70 in folder
// a, "x.cbz/b.png:70" a member of the archive x.cbz; "w.png:70:wide" is twice as wide as tall.
// A picture "bad.png:0" holds no picture at all.
void makeTree(const QString &root, const QStringList &entries)
{
    QMap<QString, QList<ArchiveFixtures::Entry>> archives;
    for (const QString &entry : entries) {
        const QStringList fields = entry.split(QLatin1Char(':'));
        const QString path = fields.at(0);
        const int gray = fields.value(1, QStringLiteral("128")).toInt();
        const QSize size = fields.value(2) == QLatin1String("wide") ? QSize(80, 40) : QSize(40, 40);
        const qsizetype archiveEnd = path.indexOf(QStringLiteral(".cbz/"));
        if (archiveEnd >= 0) {
            archives[path.left(archiveEnd + 4)].append(
                ArchiveFixtures::grayPicture(path.mid(archiveEnd + 5).toUtf8(), gray, size));
            continue;
        }
        const QFileInfo file(QDir(root).filePath(path));
        QVERIFY(QDir().mkpath(file.absolutePath()));
        if (path.startsWith(QLatin1String("bad")) || path.contains(QLatin1String("/bad")))
            TestUtils::writeFile(file.absolutePath(), file.fileName(), "not a picture");
        else
            TestUtils::writeImage(
                file.absolutePath(), file.fileName(), size, QColor(gray, gray, gray));
    }
    for (auto it = archives.cbegin(); it != archives.cend(); ++it) {
        const QString path = QDir(root).filePath(it.key());
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QVERIFY(ArchiveFixtures::writeArchive(path, ArchiveFixtures::Kind::Zip, it.value()));
    }
}

// A picture whose left half is of one gray (which tells the page) and whose right half is noise
// (which makes its page's size about the same as any other's, whatever the encoding).
void writeNoisyPicture(const QString &path, int gray)
{
    QImage image(60, 60, QImage::Format_Grayscale8);
    QRandomGenerator random { quint32(gray) };
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            line[x] = x < image.width() / 2 ? uchar(gray) : uchar(random.bounded(256));
    }
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(image.save(path));
}

// The gray of the left half of every page of every file, in order.
QList<int> leftHalfGrays(const QStringList &pdfs)
{
    QList<int> grays;
    for (const QString &pdf : pdfs) {
        std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(pdf);
        if (!document)
            return { -1 };
        for (int i = 0; i < document->numPages(); ++i) {
            const QImage page = TestUtils::renderPage(*document, i, 72);
            grays << qGray(page.pixel(page.width() / 4, page.height() / 2));
        }
    }
    return grays;
}

// "a@1(b@3) c@5": each bookmark's title and page (from 1), the bookmarks below it in brackets.
QString describe(const QList<Poppler::OutlineItem> &items)
{
    QStringList parts;
    for (const Poppler::OutlineItem &item : items) {
        QString text = item.name() + QLatin1Char('@')
            + (item.destination() ? QString::number(item.destination()->pageNumber())
                                  : QStringLiteral("?"));
        if (item.hasChildren())
            text += QLatin1Char('(') + describe(item.children()) + QLatin1Char(')');
        parts << text;
    }
    return parts.join(QLatin1Char(' '));
}

QString outlineOf(const QString &pdf)
{
    std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(pdf);
    return document ? describe(document->outline()) : QStringLiteral("(no PDF)");
}

// The files of `folder`, by name, with their paths.
QStringList filesIn(const QString &folder)
{
    QStringList paths;
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString &name : names)
        paths << QDir(folder).filePath(name);
    return paths;
}

// The outline of each PDF, as outlineOf() tells it, joined by " | ".
QString outlinesOf(const QStringList &pdfs)
{
    QStringList outlines;
    for (const QString &pdf : pdfs)
        outlines << outlineOf(pdf);
    return outlines.join(QStringLiteral(" | "));
}

// "Chapter 01.pdf:2, Chapter 02.pdf:3": the PDFs in a folder, by name, with their page counts.
QString booksIn(const QString &folder)
{
    QStringList books;
    const QStringList names = QDir(folder).entryList({ QStringLiteral("*.pdf") }, QDir::Files);
    for (const QString &name : names) {
        std::unique_ptr<Poppler::Document> document
            = TestUtils::openPdf(QDir(folder).filePath(name));
        books << name + QLatin1Char(':')
                + (document ? QString::number(document->numPages()) : QStringLiteral("?"));
    }
    return books.join(QStringLiteral(", "));
}

// booksIn(), each name in one Unicode form, sorted: "Café (2).pdf:1, Café.pdf:1".
QString normalizedBooksIn(const QString &folder)
{
    QStringList books = booksIn(folder).normalized(QString::NormalizationForm_C).split(", ");
    books.sort();
    return books.join(QStringLiteral(", "));
}

// The lines of standard output, sorted.
QStringList sortedLines(const QString &output)
{
    QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.sort();
    return lines;
}

// Three chapter folders and two comic archives, each chapter in a gray of its own.
const QStringList series = { QStringLiteral("Chapter 01/001.png:20"),
    QStringLiteral("Chapter 02/001.png:60"), QStringLiteral("Chapter 02/002.png:60"),
    QStringLiteral("Chapter 03/001.png:100"), QStringLiteral("Chapter 03/002.png:100"),
    QStringLiteral("Chapter 03/003.png:100"), QStringLiteral("Chapter 04.cbz/001.png:140"),
    QStringLiteral("Chapter 04.cbz/002.png:140"), QStringLiteral("Chapter 05.cbz/001.png:180") };

} // namespace

class TestSeries : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void eachWritesOneBookPerSource_data();
    void eachWritesOneBookPerSource();
    void bookmarksOfOneBook_data();
    void bookmarksOfOneBook();
    void titleAndAuthor_data();
    void titleAndAuthor();
    void exitStatusIsTheWorstBooks_data();
    void exitStatusIsTheWorstBooks();
    void skipExistingLeavesWrittenBooks();
    void eachNamesBooksAsTheyLook_data();
    void eachNamesBooksAsTheyLook();
    void eachGivesEveryFileOneOwner_data();
    void eachGivesEveryFileOneOwner();
    void eachKeepsWhatIsNoBook();
    void maxSizeCutsBetweenPages_data();
    void maxSizeCutsBetweenPages();
    void maxSizePrefersAChapterStart_data();
    void maxSizePrefersAChapterStart();
    void maxSizeBookmarksInterleavedFolders_data();
    void maxSizeBookmarksInterleavedFolders();
    void windowBookmarksFollowTheRows();
    void windowWritesPartsUnderTheLimit();
    void windowKeepsWhatIsNoPdfUnderAPartsName();

private:
    // The size of a book of `pages` noisy pictures with no limit, in one folder.
    qint64 unlimitedSize(int pages);
    // A size limit for parts of `pages` noisy pictures, with most of a page to spare for what
    // parts differ in (their bookmarks).
    qint64 limitFitting(int pages);
    // The window's settings file: the small display, the sandbox to start in, and `key`.
    QString writeWindowSettings(const QString &key, const QVariant &value);
    // The window of `configPath` with a row for each of `colours`: a 40 x 40 picture of that
    // colour, "0.png" on, in the sandbox.
    std::unique_ptr<MainWindow> windowWithPictures(
        const QString &configPath, const QList<QColor> &colours);

    std::unique_ptr<QTemporaryDir> sandbox;
};

void TestSeries::init()
{
    sandbox = std::make_unique<QTemporaryDir>();
    QVERIFY(sandbox->isValid());
}

void TestSeries::eachWritesOneBookPerSource_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("books");

    QTest::newRow("folders and archives")
        << series
        << "Chapter 01.pdf:1, Chapter 02.pdf:2, Chapter 03.pdf:3, "
           "Chapter 04.pdf:2, Chapter 05.pdf:1";
    QTest::newRow("loose pictures are a book of the folder's name") << QStringList { "cover.png",
        "back.png", "Chapter 01/001.png" } << "Chapter 01.pdf:1, series.pdf:2";
    QTest::newRow("folders below a chapter stay in it") << QStringList { "Chapter 01/001.png",
        "Chapter 01/extra/001.png", "Chapter 01/extra/more.cbz/001.png" }
                                                        << "Chapter 01.pdf:3";
    QTest::newRow("a folder and an archive of one name") << QStringList { "Extra/001.png",
        "Extra.cbz/001.png", "Extra.cbz/002.png" } << "Extra (2).pdf:2, Extra.pdf:1";
    QTest::newRow("a folder without pictures gives no book")
        << QStringList { "Chapter 01/001.png", "Empty/notes.txt" } << "Chapter 01.pdf:1";
}

void TestSeries::eachWritesOneBookPerSource()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, books);
    const QString root = sandbox->filePath(QStringLiteral("series"));
    makeTree(root, tree);
    const QString out = sandbox->filePath(QStringLiteral("out"));

    const TestUtils::ProgramRun run = runCli({ "--each", "-o", out, root });

    QVERIFY2(run.exitCode == 0, qPrintable(run.standardError));
    QCOMPARE(booksIn(out), books);
    // A summary line per book, named as its file.
    for (const QString &book : books.split(QStringLiteral(", ")))
        QVERIFY2(run.standardOutput.contains(book.section(QLatin1Char(':'), 0, 0) + ": "),
            qPrintable(run.standardOutput));
    // Each book starts at its own first page, and no book has the bookmarks of the others.
    if (books.startsWith(QLatin1String("Chapter 01.pdf:1, Chapter 02"))) {
        QCOMPARE(TestUtils::pageCentreGrays(QDir(out).filePath("Chapter 04.pdf"), 72),
            QList<int>({ 140, 140 }));
        QCOMPARE(outlineOf(QDir(out).filePath("Chapter 03.pdf")), QString());
    }
}

void TestSeries::bookmarksOfOneBook_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("outline");

    const QStringList folders = { "--order", "folders" };
    QTest::newRow("one folder: none") << QStringList { "a/1.png", "a/2.png" } << QStringList { "a" }
                                      << QStringList() << QString();
    QTest::newRow("one archive: none") << QStringList { "a.cbz/1.png", "a.cbz/2.png" }
                                       << QStringList { "a.cbz" } << QStringList() << QString();
    QTest::newRow("three folders and two archives")
        << series << QStringList { "." }
        << folders
        // Folder by folder: the archives lie in the top folder, so their pages come first.
        << "Chapter 04@1 Chapter 05@3 Chapter 01@4 Chapter 02@5 Chapter 03@7";
    QTest::newRow("nested folders nest")
        << QStringList { "book/a/1.png", "book/a/2.png", "book/a/b/1.png", "book/c/1.png" }
        << QStringList { "book" } << folders << "a@1(b@3) c@4";
    QTest::newRow("pictures beside folders: the folder holds them") << QStringList { "book/1.png",
        "book/sub/1.png" } << QStringList { "book" } << folders << "book@1(sub@2)";
    QTest::newRow("a split spread: the next source after both halves")
        << QStringList { "a/1.png:100:wide", "b/1.png" } << QStringList { "a", "b" }
        << QStringList { "--split-spreads", "ltr" } << "a@1 b@3";
    QTest::newRow("sources interleaved by name: each at its first page")
        << QStringList { "x/1.png", "x/2.png", "y/1.png" } << QStringList { "x", "y" }
        << QStringList { "--order", "name" } << "x@1 y@2";
}

void TestSeries::bookmarksOfOneBook()
{
    QFETCH(QStringList, tree);
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, options);
    QFETCH(QString, outline);
    makeTree(sandbox->path(), tree);
    QStringList paths;
    for (const QString &input : inputs)
        paths << sandbox->filePath(input);
    const QString pdf = sandbox->filePath(QStringLiteral("book.pdf"));

    const TestUtils::ProgramRun run = runCli(options + QStringList { "-o", pdf } + paths);

    QVERIFY2(run.exitCode == 0, qPrintable(run.standardError));
    QCOMPARE(outlineOf(pdf), outline);
}

void TestSeries::titleAndAuthor_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("pdf");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("author");

    QTest::newRow("defaults: the file's name, no author")
        << QStringList { "-o", "book.pdf" } << "book.pdf"
        << "book" << QString();
    QTest::newRow("given, in any script")
        << QStringList { "-o", "book.pdf", "--title", "Łódź 東京", "--author", "Zoë Ärger" }
        << "book.pdf"
        << "Łódź 東京"
        << "Zoë Ärger";
    QTest::newRow("each: the source's name")
        << QStringList { "--each", "-o", "out", "--author", "Ann" } << "out/Chapter 02.pdf"
        << "Chapter 02"
        << "Ann";
}

void TestSeries::titleAndAuthor()
{
    QFETCH(QStringList, options);
    QFETCH(QString, pdf);
    QFETCH(QString, title);
    QFETCH(QString, author);
    const QString root = sandbox->filePath(QStringLiteral("series"));
    makeTree(root, series);
    for (QString &option : options) {
        if (option.endsWith(QLatin1String(".pdf")) || option == QLatin1String("out"))
            option = sandbox->filePath(option);
    }

    const TestUtils::ProgramRun run = runCli(options + QStringList { root });

    QVERIFY2(run.exitCode == 0, qPrintable(run.standardError));
    std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(sandbox->filePath(pdf));
    QVERIFY(document);
    QCOMPARE(document->info(QStringLiteral("Title")), title);
    QCOMPARE(document->info(QStringLiteral("Author")), author);
}

void TestSeries::exitStatusIsTheWorstBooks_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("options");
    // A folder in the place of a book's PDF makes that book impossible to write.
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("books");

    const QStringList three = { "Chapter 01/1.png", "Chapter 02/1.png", "Chapter 03/1.png" };
    QTest::newRow("all written") << three << QStringList() << QString() << 0
                                 << "Chapter 01.pdf:1, Chapter 02.pdf:1, Chapter 03.pdf:1";
    QTest::newRow("one unreadable picture in one book")
        << three + QStringList { "Chapter 02/bad.png" } << QStringList() << QString() << 3
        << "Chapter 01.pdf:1, Chapter 02.pdf:2, Chapter 03.pdf:1";
    QTest::newRow("one book not written")
        << three << QStringList() << "Chapter 02.pdf" << 1 << "Chapter 01.pdf:1, Chapter 03.pdf:1";
    QTest::newRow("not written is worse than unreadable")
        << three + QStringList { "Chapter 03/bad.png" } << QStringList() << "Chapter 01.pdf" << 1
        << "Chapter 02.pdf:1, Chapter 03.pdf:2";
}

void TestSeries::exitStatusIsTheWorstBooks()
{
    QFETCH(QStringList, tree);
    QFETCH(QStringList, options);
    QFETCH(QString, blocked);
    QFETCH(int, exitCode);
    QFETCH(QString, books);
    const QString root = sandbox->filePath(QStringLiteral("series"));
    makeTree(root, tree);
    const QString out = sandbox->filePath(QStringLiteral("out"));
    if (!blocked.isEmpty())
        QVERIFY(QDir().mkpath(QDir(out).filePath(blocked)));

    const TestUtils::ProgramRun run = runCli(options + QStringList { "--each", "-o", out, root });

    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(booksIn(out), books);
    if (!blocked.isEmpty())
        QVERIFY2(run.standardOutput.contains(blocked + QStringLiteral(": not written")),
            qPrintable(run.standardOutput));
}

void TestSeries::skipExistingLeavesWrittenBooks()
{
    const QString root = sandbox->filePath(QStringLiteral("series"));
    makeTree(root, { "Chapter 01/1.png", "Chapter 02/1.png", "Chapter 03/1.png" });
    const QDir out(sandbox->filePath(QStringLiteral("out")));
    QVERIFY(out.mkpath(QStringLiteral(".")));
    // A book written before, and one written before in parts. They start as PDFs do: anything
    // else is not replaced without --force.
    TestUtils::writeFile(out.path(), QStringLiteral("Chapter 01.pdf"), "%PDF-1.4 written before");
    TestUtils::writeFile(
        out.path(), QStringLiteral("Chapter 02 (1 of 2).pdf"), "%PDF-1.4 part before");

    const TestUtils::ProgramRun run
        = runCli({ "--each", "--skip-existing", "-o", out.path(), root });

    QVERIFY2(run.exitCode == 0, qPrintable(run.standardError));
    QCOMPARE(ArchiveFixtures::readAll(out.filePath("Chapter 01.pdf")),
        QByteArray("%PDF-1.4 written before"));
    QVERIFY(!out.exists(QStringLiteral("Chapter 02.pdf")));
    QVERIFY(TestUtils::openPdf(out.filePath(QStringLiteral("Chapter 03.pdf"))));
    QVERIFY2(run.standardOutput.contains(QStringLiteral("Chapter 01.pdf: skipped")),
        qPrintable(run.standardOutput));

    // Without it, the book is replaced.
    QCOMPARE(runCli({ "--each", "-o", out.path(), root }).exitCode, 0);
    QVERIFY(TestUtils::openPdf(out.filePath(QStringLiteral("Chapter 01.pdf"))));
}

void TestSeries::eachNamesBooksAsTheyLook_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("inputs"); // below the series folder; none: the folder itself
    QTest::addColumn<QString>("books"); // as normalizedBooksIn() gives them
    QTest::addColumn<QStringList>("lines"); // standard output, sorted

    QTest::newRow("a newline in a chapter's name")
        << QStringList { "Chap\n1/1.png", "Chap 2/1.png" } << QStringList()
        << "Chap\n1.pdf:1, Chap 2.pdf:1"
        << QStringList { "\"Chap\\n1.pdf\": 1 page", "Chap 2.pdf: 1 page" };
    QTest::newRow("one name in two Unicode forms")
        << QStringList { "Cafe\u0301/1.png", "Caf\u00e9/1.png" } << QStringList()
        << "Caf\u00e9 (2).pdf:1, Caf\u00e9.pdf:1" << QStringList();
    QTest::newRow("archives named .cbz and ..cbz")
        << QStringList { ".cbz/1.png", "..cbz/1.png:90" } << QStringList { ".cbz", "..cbz" }
        << "cbz (2).pdf:1, cbz.pdf:1" << QStringList { "cbz (2).pdf: 1 page", "cbz.pdf: 1 page" };
    QTest::newRow("a PDF named .pdf") << QStringList() << QStringList { ".pdf" } << "pdf.pdf:1"
                                      << QStringList { "pdf.pdf: 1 page" };
    QTest::newRow("a hidden folder")
        << QStringList { ".scans/1.png", ".scans/2.png" } << QStringList { ".scans" }
        << "scans.pdf:2" << QStringList { "scans.pdf: 2 pages" };
}

void TestSeries::eachNamesBooksAsTheyLook()
{
    QFETCH(QStringList, tree);
    QFETCH(QStringList, inputs);
    QFETCH(QString, books);
    QFETCH(QStringList, lines);
    const QString root = sandbox->filePath(QStringLiteral("series"));
    QVERIFY(QDir().mkpath(root));
    makeTree(root, tree);
    QStringList arguments { "--each", "-o", sandbox->filePath(QStringLiteral("out")) };
    for (const QString &input : std::as_const(inputs)) {
        const QString path = QDir(root).filePath(input);
        // A PDF to take the pages of, written from a picture.
        if (input.endsWith(QLatin1String(".pdf")))
            QCOMPARE(runCli({ "-o", path,
                                TestUtils::writeImage(sandbox->path(), "p.png", QSize(40, 40)) })
                         .exitCode,
                0);
        arguments << path;
    }
    if (inputs.isEmpty())
        arguments << root;

    const TestUtils::ProgramRun run = runCli(arguments);

    QVERIFY2(run.exitCode == 0, qPrintable(run.standardError));
    // Every book is a file the file manager shows, titled as it is named.
    const QString out = sandbox->filePath(QStringLiteral("out"));
    QCOMPARE(normalizedBooksIn(out), books);
    const QStringList all = QDir(out).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(all.size(), books.count(QStringLiteral(".pdf:")));
    for (const QString &name : all) {
        std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(QDir(out).filePath(name));
        QVERIFY(document);
        QCOMPARE(document->info(QStringLiteral("Title")), QFileInfo(name).completeBaseName());
    }
    // One line a book, whatever its name holds.
    QCOMPARE(run.standardOutput.count(QLatin1Char('\n')), all.size());
    if (!lines.isEmpty())
        QCOMPARE(sortedLines(run.standardOutput), lines);
}

void TestSeries::eachGivesEveryFileOneOwner_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("links"); // in the output folder, "name>target"
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("books");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("firstPage"); // "file:gray", the gray of that file's first page

    // With a size limit, book X is written as X (1 of 3).pdf and so on: the chapter named so
    // gets a number, and X's parts stay X's.
    QTest::newRow("a chapter named like another's part")
        << QStringList { "X/1.png:40", "X/2.png:80", "X/3.png:120", "X (1 of 3)/1.png:200" }
        << QStringList() << QStringList { "--max-size", "1" } << 0
        << "X (1 of 3) (2).pdf:1, X (1 of 3).pdf:1, X (2 of 3).pdf:1, X (3 of 3).pdf:1"
        << QStringList { "X (1 of 3) (2).pdf: 1 page", "X.pdf: 3 pages in 3 parts" }
        << "X (1 of 3).pdf:40";
    QTest::newRow("without a limit, no part to meet")
        << QStringList { "X/1.png:40", "X (1 of 3)/1.png:200" } << QStringList() << QStringList()
        << 0 << "X (1 of 3).pdf:1, X.pdf:1"
        << QStringList { "X (1 of 3).pdf: 1 page", "X.pdf: 1 page" } << "X (1 of 3).pdf:200";
    // A.pdf leads to B.pdf: B's own file is B's.
    QTest::newRow("a book's name is a link to another's file")
        << QStringList { "A/1.png:50", "B/1.png:90" } << QStringList { "A.pdf>B.pdf" }
        << QStringList() << 1 << "A.pdf:1, B.pdf:1"
        << QStringList { "A.pdf: not written", "B.pdf: 1 page" } << "B.pdf:90";
}

void TestSeries::eachGivesEveryFileOneOwner()
{
    QFETCH(QStringList, tree);
    QFETCH(QStringList, links);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QString, books);
    QFETCH(QStringList, lines);
    QFETCH(QString, firstPage);
    const QString root = sandbox->filePath(QStringLiteral("series"));
    makeTree(root, tree);
    const QDir out(sandbox->filePath(QStringLiteral("out")));
    QVERIFY(out.mkpath(QStringLiteral(".")));
    for (const QString &link : std::as_const(links))
        QVERIFY(
            QFile::link(link.section(QLatin1Char('>'), 1), out.filePath(link.section('>', 0, 0))));

    const TestUtils::ProgramRun run
        = runCli(QStringList { "--each", "-o", out.path() } + options + QStringList { root });

    QCOMPARE(run.exitCode, status);
    QCOMPARE(normalizedBooksIn(out.path()), books);
    QCOMPARE(sortedLines(run.standardOutput), lines);
    QCOMPARE(TestUtils::pageCentreGrays(out.filePath(firstPage.section(':', 0, 0)), 72).value(0),
        firstPage.section(':', 1).toInt());
    for (const QString &link : std::as_const(links))
        QVERIFY(QFileInfo(out.filePath(link.section('>', 0, 0))).isSymLink());
}

void TestSeries::eachKeepsWhatIsNoBook()
{
    const QString root = sandbox->filePath(QStringLiteral("guarded"));
    makeTree(root, { "Chapter 01/1.png", "Chapter 02/1.png" });
    const QDir out(sandbox->filePath(QStringLiteral("guarded-out")));
    QVERIFY(out.mkpath(QStringLiteral(".")));
    // A letter that happens to have a book's name is no book to replace.
    const QByteArray letter("Dear reader,");
    TestUtils::writeFile(out.path(), QStringLiteral("Chapter 01.pdf"), letter);

    TestUtils::ProgramRun run = runCli({ "--each", "-o", out.path(), root });
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(ArchiveFixtures::readAll(out.filePath("Chapter 01.pdf")), letter);
    QVERIFY(TestUtils::openPdf(out.filePath(QStringLiteral("Chapter 02.pdf"))));
    QVERIFY2(run.standardOutput.contains(QStringLiteral("Chapter 01.pdf: not written")),
        qPrintable(run.standardOutput));

    run = runCli({ "--each", "--force", "-o", out.path(), root });
    QVERIFY2(run.exitCode == 0, qPrintable(run.standardError));
    QVERIFY(TestUtils::openPdf(out.filePath(QStringLiteral("Chapter 01.pdf"))));

    // A series without a single picture writes nothing.
    const QString empty = sandbox->filePath(QStringLiteral("no-pictures"));
    QVERIFY(QDir().mkpath(empty));
    TestUtils::writeFile(empty, QStringLiteral("notes.txt"), "text");
    const QDir emptyOut(sandbox->filePath(QStringLiteral("empty-out")));
    run = runCli({ "--each", "-o", emptyOut.path(), empty });
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.standardError.contains(QStringLiteral("no pictures found")),
        qPrintable(run.standardError));
}

qint64 TestSeries::limitFitting(int pages)
{
    // A page's share of the size and what the file has besides its pages.
    const qint64 two = unlimitedSize(2);
    const qint64 page = (unlimitedSize(10) - two) / 8;
    return two - 2 * page + pages * page + page * 7 / 10;
}

qint64 TestSeries::unlimitedSize(int pages)
{
    QTemporaryDir folder;
    for (int i = 0; i < pages; ++i)
        writeNoisyPicture(
            folder.filePath(QStringLiteral("p/%1.png").arg(i, 2, 10, QLatin1Char('0'))),
            40 + 10 * i);
    const QString pdf = folder.filePath(QStringLiteral("all.pdf"));
    if (runCli({ "-o", pdf, folder.filePath(QStringLiteral("p")) }).exitCode != 0)
        return -1;
    return QFileInfo(pdf).size();
}

void TestSeries::maxSizeCutsBetweenPages_data()
{
    QTest::addColumn<int>("perMille"); // the limit, in thousandths of the book's size
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("oversized");

    const QStringList three = { "book (1 of 3).pdf", "book (2 of 3).pdf", "book (3 of 3).pdf" };
    QTest::newRow("three parts") << 400 << three << 0;
    QTest::newRow("the whole book fits: no parts") << 1000 << QStringList { "book.pdf" } << 0;
    QStringList alone;
    for (int i = 1; i <= 12; ++i)
        alone << QStringLiteral("book (%1 of 12).pdf").arg(i);
    QTest::newRow("every page over the limit: a part each") << 30 << alone << 12;
}

void TestSeries::maxSizeCutsBetweenPages()
{
    QFETCH(int, perMille);
    QFETCH(QStringList, files);
    QFETCH(int, oversized);
    const int pages = 12;
    QList<int> grays;
    for (int i = 0; i < pages; ++i) {
        writeNoisyPicture(
            sandbox->filePath(QStringLiteral("book/%1.png").arg(i, 2, 10, QLatin1Char('0'))),
            40 + 15 * i);
        grays << 40 + 15 * i;
    }
    const qint64 whole = unlimitedSize(pages);
    QVERIFY(whole > 0);
    const qint64 limit = whole * perMille / 1000;
    QVERIFY(QDir().mkpath(sandbox->filePath(QStringLiteral("out"))));

    const TestUtils::ProgramRun run = runCli({ "--max-size", QString::number(limit), "-o",
        sandbox->filePath(QStringLiteral("out/book.pdf")),
        sandbox->filePath(QStringLiteral("book")) });

    QVERIFY2(run.exitCode == 0, qPrintable(run.standardError));
    const QDir out(sandbox->filePath(QStringLiteral("out")));
    // No part file left behind ("book (10 of 12)" sorts before "book (2 of 12)").
    QStringList sortedFiles = files;
    sortedFiles.sort();
    QCOMPARE(out.entryList(QDir::Files | QDir::Hidden, QDir::Name), sortedFiles);
    QStringList paths;
    for (const QString &file : std::as_const(files)) {
        paths << out.filePath(file);
        std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(paths.constLast());
        QVERIFY(document);
        QVERIFY2(QFileInfo(paths.constLast()).size() <= limit || document->numPages() == 1,
            qPrintable(file));
    }
    // Every page once, in order, across the parts.
    QCOMPARE(leftHalfGrays(paths), grays);
    QCOMPARE(
        run.standardError.count(QStringLiteral("alone is larger than the size limit")), oversized);
}

void TestSeries::maxSizePrefersAChapterStart_data()
{
    QTest::addColumn<int>("first"); // pages of the first chapter
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("fitting"); // pages that fit in one part
    QTest::addColumn<QString>("outlines"); // of each part, joined by " | "

    QTest::newRow("a chapter starts in the last fifth: cut there") << 9 << 9 << 10 << "A@1 | B@1";
    QTest::newRow("a chapter starts too early: the part is filled")
        << 5 << 12 << 10 << "A@1 B@6 | B@1";
    QTest::newRow("a chapter starts right at the limit") << 10 << 5 << 10 << "A@1 | B@1";
}

void TestSeries::maxSizePrefersAChapterStart()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, fitting);
    QFETCH(QString, outlines);
    QList<int> grays;
    for (int i = 0; i < first + second; ++i) {
        const QString chapter = i < first ? QStringLiteral("A") : QStringLiteral("B");
        writeNoisyPicture(
            sandbox->filePath(
                QStringLiteral("book/%1/%2.png").arg(chapter).arg(i, 2, 10, QLatin1Char('0'))),
            20 + 10 * i);
        grays << 20 + 10 * i;
    }
    const qint64 limit = limitFitting(fitting);
    QVERIFY(QDir().mkpath(sandbox->filePath(QStringLiteral("out"))));

    const TestUtils::ProgramRun run = runCli({ "--max-size", QString::number(limit), "--order",
        "folders", "-o", sandbox->filePath(QStringLiteral("out/book.pdf")),
        sandbox->filePath(QStringLiteral("book")) });

    QVERIFY2(run.exitCode == 0, qPrintable(run.standardError));
    const QStringList paths = filesIn(sandbox->filePath(QStringLiteral("out")));
    for (const QString &path : paths)
        QVERIFY2(QFileInfo(path).size() <= limit, qPrintable(path));
    QCOMPARE(outlinesOf(paths), outlines);
    QCOMPARE(leftHalfGrays(paths), grays);
}

// Folders whose pictures share names mix in the name order. Each part lists the folders of the
// pages it holds, each at its first page there.
void TestSeries::maxSizeBookmarksInterleavedFolders_data()
{
    QTest::addColumn<QStringList>("pages"); // the pictures, in name order
    QTest::addColumn<int>("fitting"); // pages that fit in one part
    QTest::addColumn<QString>("outlines"); // of each part, joined by " | "

    QStringList sharedNames;
    for (int picture = 1; picture <= 4; ++picture)
        for (const char *folder : { "A", "B", "C" })
            sharedNames
                << QStringLiteral("%1/%2.png").arg(folder).arg(picture, 3, 10, QLatin1Char('0'));
    QTest::newRow("three folders of the same names")
        << sharedNames << 5 << "A@1 B@2 C@3 | C@1 A@2 B@3 | B@1 C@2";
    QTest::newRow("nested folders") << QStringList { "x/a/001.png", "x/b/002.png", "y/003.png",
        "x/a/004.png", "x/b/005.png", "y/006.png" }
                                    << 4 << "x@1(a@1 b@2) y@3 | x@1(b@1) y@2";
}

void TestSeries::maxSizeBookmarksInterleavedFolders()
{
    QFETCH(QStringList, pages);
    QFETCH(int, fitting);
    QFETCH(QString, outlines);
    QList<int> grays;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        grays << 20 + 15 * int(i);
        writeNoisyPicture(sandbox->filePath(QStringLiteral("book/") + pages.at(i)), grays.last());
    }
    const qint64 limit = limitFitting(fitting);
    QVERIFY(QDir().mkpath(sandbox->filePath(QStringLiteral("out"))));

    const TestUtils::ProgramRun run = runCli({ "--max-size", QString::number(limit), "--order",
        "name", "-o", sandbox->filePath(QStringLiteral("out/book.pdf")),
        sandbox->filePath(QStringLiteral("book")) });

    QVERIFY2(run.exitCode == 0, qPrintable(run.standardError));
    const QStringList paths = filesIn(sandbox->filePath(QStringLiteral("out")));
    QCOMPARE(outlinesOf(paths), outlines);
    QCOMPARE(leftHalfGrays(paths), grays);
}

QString TestSeries::writeWindowSettings(const QString &key, const QVariant &value)
{
    const QString configPath = sandbox->filePath(QStringLiteral("config/config.ini"));
    QSettings ini(configPath, QSettings::IniFormat);
    ini.setValue(QStringLiteral("DisplayDpi"), 72);
    ini.setValue(QStringLiteral("DisplayWidth"), 40);
    ini.setValue(QStringLiteral("DisplayHeight"), 40);
    ini.setValue(QStringLiteral("LastDirectory"), sandbox->path());
    ini.setValue(key, value);
    return configPath;
}

std::unique_ptr<MainWindow> TestSeries::windowWithPictures(
    const QString &configPath, const QList<QColor> &colours)
{
    auto window = std::make_unique<MainWindow>(configPath);
    auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    for (qsizetype i = 0; i < colours.size(); ++i) {
        auto *row = new SortableItem(tree);
        row->setText(ColPath,
            TestUtils::writeImage(
                sandbox->path(), QStringLiteral("%1.png").arg(i), QSize(40, 40), colours.at(i)));
    }
    return window;
}

void TestSeries::windowBookmarksFollowTheRows()
{
    const QString configPath = writeWindowSettings(QStringLiteral("Author"), QStringLiteral("Ann"));
    makeTree(sandbox->path(), { "x/1.png:50", "x/2.png:50", "y.cbz/1.png:90", "z/1.png:130" });
    auto window = std::make_unique<MainWindow>(configPath);
    auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    // The rows in an order of the user's: a folder's rows need not stand together.
    const QStringList rows = { sandbox->filePath("z/1.png"), sandbox->filePath("x/1.png"),
        memberReference(sandbox->filePath("y.cbz"), "1.png"), sandbox->filePath("x/2.png") };
    for (const QString &path : rows) {
        auto *row = new SortableItem(tree);
        row->setText(ColFilename, QFileInfo(path).fileName());
        row->setText(ColPath, path);
    }
    const QString target = sandbox->filePath(QStringLiteral("book.pdf"));
    TestUtils::onNextModal([&](QWidget *dialog) { TestUtils::acceptSaveDialog(dialog, target); });
    window->generate();

    QCOMPARE(outlineOf(target), QStringLiteral("z@1 x@2 y@3"));
    std::unique_ptr<Poppler::Document> document = TestUtils::openPdf(target);
    QVERIFY(document);
    QCOMPARE(document->info(QStringLiteral("Title")), QStringLiteral("book"));
    QCOMPARE(document->info(QStringLiteral("Author")), QStringLiteral("Ann"));
}

void TestSeries::windowWritesPartsUnderTheLimit()
{
    // Smaller than any page: each page is a part of its own.
    const QString configPath = writeWindowSettings(QStringLiteral("MaxFileSize"), 100);
    auto window = windowWithPictures(
        configPath, { QColor(0, 0, 0), QColor(60, 60, 60), QColor(120, 120, 120) });
    const QString target = sandbox->filePath(QStringLiteral("book.pdf"));
    TestUtils::onNextModal([&](QWidget *dialog) { TestUtils::acceptSaveDialog(dialog, target); });
    window->generate();

    QVERIFY(!QFileInfo::exists(target));
    QStringList parts;
    for (int i = 1; i <= 3; ++i)
        parts << sandbox->filePath(QStringLiteral("book (%1 of 3).pdf").arg(i));
    QCOMPARE(leftHalfGrays(parts), QList<int>({ 0, 60, 120 }));
    const QString message = window->statusBar()->currentMessage();
    QVERIFY2(message.contains(QStringLiteral("in 3 parts, the first book (1 of 3).pdf")),
        qPrintable(message));
}

void TestSeries::windowKeepsWhatIsNoPdfUnderAPartsName()
{
    // The save dialog asked about book.pdf only: a letter under the second part's name stays,
    // and so does the older first part, since nothing is put in place.
    const QString configPath = writeWindowSettings(QStringLiteral("MaxFileSize"), 100);
    auto window = windowWithPictures(configPath, { Qt::gray, Qt::gray, Qt::gray });
    const QByteArray letter("Dear reader,");
    const QByteArray oldPart("%PDF-1.4 an older part");
    const QString second
        = TestUtils::writeFile(sandbox->path(), QStringLiteral("book (2 of 3).pdf"), letter);
    const QString first
        = TestUtils::writeFile(sandbox->path(), QStringLiteral("book (1 of 3).pdf"), oldPart);
    QStringList messages;
    TestUtils::answerStart(sandbox->filePath(QStringLiteral("book.pdf")), 1, &messages);
    window->generate();

    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.constFirst().contains(QStringLiteral("\"%1\": it exists and is not a PDF")
                                                .arg(QDir::toNativeSeparators(second))),
        qPrintable(messages.constFirst()));
    QCOMPARE(ArchiveFixtures::readAll(second), letter);
    QCOMPARE(ArchiveFixtures::readAll(first), oldPart);
    QVERIFY(!QFileInfo::exists(sandbox->filePath(QStringLiteral("book (3 of 3).pdf"))));
}

PAGINOR_TEST_MAIN(TestSeries)
#include "tst_series.moc"
