// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/seriesrun.h"

#include "cli/booknames.h"
#include "cli/clihelp.h"
#include "cli/clioptions.h"
#include "cli/outputcheck.h"
#include "cli/picturecollection.h"
#include "pdf/bookoutput.h"
#include "pdf/pdfwriter.h"
#include "pictures/archivereading.h"
#include "pictures/comicinfo.h"
#include "pictures/folderwalk.h"
#include "pictures/pdfreading.h"
#include "pictures/picturesource.h"

#include <QCollator>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// The books an output folder holds already, for --skip-existing: read once, so that a series
// of thousands of books is not thousands of readings of a folder of thousands of files.
class ExistingBooks
{
public:
    explicit ExistingBooks(const QDir &folder)
    {
        // Any part of a book cut by size counts as the book written: "Name (1 of 3).pdf".
        static const QRegularExpression firstPart(QStringLiteral("^(.*) \\(1 of [0-9]+\\)\\.pdf$"));
        const QStringList names = folder.entryList(QDir::Files | QDir::Hidden);
        for (const QString &name : names) {
            const QRegularExpressionMatch match = firstPart.match(name);
            if (match.hasMatch())
                cutBooks.insert(match.captured(1));
        }
    }

    bool contains(const QString &target) const
    {
        return QFileInfo::exists(target) || cutBooks.contains(QFileInfo(target).completeBaseName());
    }

private:
    QSet<QString> cutBooks;
};

int bookStatus(const PdfWriter::BookReport &report, bool refusals)
{
    if (report.result != PdfWriter::Result::Written)
        return ExitNotWritten;
    return report.unreadable.isEmpty() && !refusals ? ExitWritten : ExitSomeUnreadable;
}

} // namespace

int worseExitStatus(int a, int b)
{
    // Ranked by how much is missing: nothing, some pages, a whole document.
    auto rank = [](int status) {
        switch (status) {
        case ExitWritten:
            return 0;
        case ExitSomeUnreadable:
            return 1;
        default:
            return 2;
        }
    };
    return rank(a) >= rank(b) ? a : b;
}

QList<SeriesBook> seriesBooks(const QStringList &inputs, QStringList *missing, bool inParts)
{
    const QStringList picturePatterns = imageFilterPatterns().split(QLatin1Char(' '));
    const QStringList archivePatterns = comicArchivePatterns().split(QLatin1Char(' '));
    QList<SeriesBook> books;
    // Pictures given by themselves, by folder.
    QMap<QString, QStringList> loose;
    for (const QString &input : inputs) {
        const QFileInfo info(input);
        if (!info.exists()) {
            missing->append(input);
        } else if (info.isDir()) {
            const QDir folder(info.absoluteFilePath());
            QStringList pictures;
            const QFileInfoList entries
                = folder.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
            for (const QFileInfo &entry : entries) {
                if (entry.isDir())
                    books.append({ visibleBookName(entry.fileName(), entry.fileName()),
                        { entry.absoluteFilePath() } });
                else if (QDir::match(archivePatterns, entry.fileName()))
                    books.append({ visibleBookName(entry.completeBaseName(), entry.fileName()),
                        { entry.absoluteFilePath() } });
                else if (QDir::match(picturePatterns, entry.fileName()))
                    pictures.append(entry.absoluteFilePath());
            }
            const QString folderName = QFileInfo(folder.absolutePath()).fileName();
            if (!pictures.isEmpty())
                books.append({ info.absoluteFilePath() == QDir::rootPath()
                        ? QStringLiteral("root")
                        : visibleBookName(folderName, folderName),
                    pictures });
        } else if (isArchiveFileName(info.fileName()) || isPdfFileName(info.fileName())) {
            books.append({ visibleBookName(info.completeBaseName(), info.fileName()),
                { info.absoluteFilePath() } });
        } else {
            loose[info.absolutePath()].append(info.absoluteFilePath());
        }
    }
    for (auto it = loose.cbegin(); it != loose.cend(); ++it) {
        const QString name = QFileInfo(it.key()).fileName();
        books.append(
            { name.isEmpty() ? QStringLiteral("root") : visibleBookName(name, name), it.value() });
    }

    QCollator collator;
    collator.setNumericMode(true);
    std::stable_sort(books.begin(), books.end(), [&](const SeriesBook &a, const SeriesBook &b) {
        return collator.compare(a.name, b.name) < 0;
    });
    makeNamesUnique(books, inParts);
    return books;
}

void makeNamesUnique(QList<SeriesBook> &books, bool inParts)
{
    // "Extra" and "Extra.cbz" side by side both want "Extra.pdf".
    QStringList names;
    for (const SeriesBook &book : std::as_const(books))
        names.append(book.name);
    settleBookNames(&names, inParts);
    for (qsizetype i = 0; i < books.size(); ++i)
        books[i].name = names.at(i);
}

QString fileNameFromTitle(const QString &title)
{
    QString name;
    for (const QChar c : title) {
        // What no file system takes, or takes only on some: a space instead.
        name += c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c)
            ? QLatin1Char(' ')
            : c;
    }
    name = name.simplified();
    // A name of dots alone, or one starting with a dot, would be a hidden file or none at all.
    while (name.startsWith(QLatin1Char('.')))
        name = name.mid(1).trimmed();
    return name;
}

void nameBooksFromMetadata(QList<SeriesBook> &books, bool inParts)
{
    for (SeriesBook &book : books) {
        if (book.inputs.size() != 1
            || !isArchiveFileName(QFileInfo(book.inputs.constFirst()).fileName()))
            continue;
        const QString name = fileNameFromTitle(comicInfoOf(book.inputs.constFirst()).bookTitle());
        if (!name.isEmpty())
            book.name = name;
    }
    makeNamesUnique(books, inParts);
}

namespace {

using Print = std::function<void(const QString &)>;

// The books that will be written, the pictures refused in each, and the exit status so far.
struct PlannedBooks
{
    QList<PdfWriter::PdfBook> books;
    QList<bool> refusals;
    int status = ExitWritten;
};

// Collects each book's pictures and checks its target; books skipped or refused are named on
// standard output here.
PlannedBooks planBooks(const QList<SeriesBook> &found, const CliOptions &options,
    const QDir &outputFolder, const Print &printOut, const Print &printError)
{
    PlannedBooks planned;
    const ExistingBooks existing(outputFolder);
    for (const SeriesBook &book : found) {
        const QString target = outputFolder.absoluteFilePath(book.name + QStringLiteral(".pdf"));
        const QString shown = lineSafeName(QFileInfo(target).fileName());
        if (options.skipExisting && existing.contains(target)) {
            printOut(QStringLiteral("%1: skipped, it exists\n").arg(shown));
            continue;
        }
        QStringList gone;
        QStringList unreadableFolders;
        QStringList unlistable;
        const QStringList files = collectPictures(
            book.inputs, options.keepOrder, options.order, &gone, &unreadableFolders, &unlistable);
        printError(passedOverReport(unreadableFolders, unlistable));
        if (!unlistable.isEmpty())
            planned.status = worseExitStatus(planned.status, ExitSomeUnreadable);
        // The same guards as for a single document: no input is replaced, nor a file that is
        // no PDF without --force.
        const QString problem = outputRefusal(target, files, options.force);
        if (!problem.isEmpty()) {
            printError(QStringLiteral("paginor-cli: %1\n").arg(problem));
            printOut(QStringLiteral("%1: not written\n").arg(shown));
            planned.status = worseExitStatus(planned.status, ExitUsage);
            continue;
        }
        const FoundPictures pictures = measurePictures(files);
        for (const QString &refusal : pictures.refused)
            printError(QStringLiteral("paginor-cli: not read: %1\n").arg(refusal));
        if (pictures.paths.isEmpty()) {
            printOut(QStringLiteral("%1: no pictures, not written\n").arg(shown));
            if (!pictures.refused.isEmpty())
                planned.status = worseExitStatus(planned.status, ExitSomeUnreadable);
            continue;
        }
        planned.books.append(
            { pageSources(pictures, options.landscapeRule), target, book.name, QString(), files });
        planned.refusals.append(!pictures.refused.isEmpty());
    }
    return planned;
}

// What became of a written book: its unreadable pictures and oversized pages on standard error,
// its line on standard output.
void reportWrittenBook(const PdfWriter::BookReport &report, const QString &shown,
    const Print &printOut, const Print &printError)
{
    printError(unreadableReport(report.unreadable, report.faults));
    for (const int page : report.oversizedPages)
        printError(QStringLiteral("paginor-cli: %1: page %2 alone is larger than the size "
                                  "limit; it has a part of its own.\n")
                       .arg(shown)
                       .arg(page));
    QString line = QStringLiteral("%1: %2 %3")
                       .arg(shown)
                       .arg(report.pages)
                       .arg(report.pages == 1 ? QStringLiteral("page") : QStringLiteral("pages"));
    if (report.files.size() > 1)
        line += QStringLiteral(" in %1 parts").arg(report.files.size());
    if (!report.unreadable.isEmpty())
        line += QStringLiteral(", %1 unreadable").arg(report.unreadable.size());
    printOut(line + QLatin1Char('\n'));
}

} // namespace

int runSeries(const CliOptions &options, const Print &printOut, const Print &printError,
    bool showProgress, const QElapsedTimer &started)
{
    QStringList missing;
    const bool inParts = options.maxFileSize > 0;
    QList<SeriesBook> found = seriesBooks(options.inputs, &missing, inParts);
    if (options.nameFromMetadata)
        nameBooksFromMetadata(found, inParts);
    if (!missing.isEmpty()) {
        for (const QString &input : std::as_const(missing))
            printError(QStringLiteral("paginor-cli: \"%1\" does not exist.\n").arg(input));
        return ExitUsage;
    }
    // A mistyped folder, or one without a single picture or archive, is no series.
    if (found.isEmpty()) {
        printError(noPicturesReport(options.inputs));
        return ExitUsage;
    }
    const QDir outputFolder(options.output);
    if (!QDir().mkpath(options.output) || !QFileInfo(options.output).isDir()) {
        printError(QStringLiteral("paginor-cli: the output folder \"%1\" could not be made.\n")
                       .arg(QDir::toNativeSeparators(options.output)));
        return ExitNotWritten;
    }

    const PlannedBooks planned = planBooks(found, options, outputFolder, printOut, printError);
    int status = planned.status;
    struct
    {
        int books = 0;
        int pages = 0;
        qint64 bytes = 0;
    } written;
    PdfWriter writer;
    writer.setThreadCount(options.jobs);
    writer.setAuthor(options.author);
    writer.setMaxFileSize(options.maxFileSize);
    writer.setReplaceOtherFiles(options.force);
    writer.setSourceBookmarks(options.sourceBookmarks);
    writer.setComicMetadata(comicMetadataUse(options));
    if (showProgress)
        QObject::connect(&writer, &PdfWriter::pageWritten, [&](int done, int total) {
            printError(QStringLiteral("\rpage %1 of %2").arg(done).arg(total));
        });
    QObject::connect(&writer, &PdfWriter::bookFinished, [&](int index) {
        const PdfWriter::BookReport report = writer.bookReports().at(index);
        const QString shown = lineSafeName(QFileInfo(planned.books.at(index).target).fileName());
        if (showProgress)
            printError(QStringLiteral("\n"));
        status = worseExitStatus(status, bookStatus(report, planned.refusals.at(index)));
        if (report.result != PdfWriter::Result::Written) {
            printError(QStringLiteral("paginor-cli: %1\n").arg(report.error));
            printOut(QStringLiteral("%1: not written\n").arg(shown));
            return;
        }
        reportWrittenBook(report, shown, printOut, printError);
        ++written.books;
        written.pages += report.pages;
        for (const QString &file : report.files)
            written.bytes += QFileInfo(file).size();
    });
    const QList<PdfWriter::BookReport> reports
        = writer.writeBooks(planned.books, options.display, options.pageOptions);
    if (reports.size() < planned.books.size() && !writer.errorString().isEmpty()) {
        printError(QStringLiteral("paginor-cli: %1\n").arg(writer.errorString()));
        return ExitNotWritten;
    }
    if (!options.quiet && written.books > 0)
        printError(writtenSummary(
            written.pages, options.output, 1, written.bytes, started.elapsed(), written.books));
    return status;
}
