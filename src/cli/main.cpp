// SPDX-License-Identifier: GPL-3.0-or-later
// paginor-cli: the window's job from a terminal. Creates no widgets and needs no display.
#include "cli/booknames.h"
#include "cli/clihelp.h"
#include "cli/clioptions.h"
#include "cli/outputcheck.h"
#include "cli/picturecollection.h"
#include "cli/seriesrun.h"
#include "pdf/partfile.h"
#include "pdf/pdfwriter.h"
#include "pictures/imageloading.h"
#include "pictures/picturesource.h"
#include "pictures/timelimit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

void printTo(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Qt's own warnings (a missing runtime folder, a picture library's complaints about a file) are
// noise on a terminal; what goes wrong with a picture or the output is reported by this tool.
QtMessageHandler qtMessageHandler = nullptr;

void quietQtWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        qtMessageHandler(type, context, message);
}

// The arguments whose bytes do not come back unchanged from decoding (names that are not valid
// UTF-8), as QCoreApplication::arguments() holds them: used as a file name, such an argument
// would name another file than the one meant.
QStringList garbledArguments(int argc, char *argv[])
{
    QStringList garbled;
    for (int i = 1; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        const QString decoded = QFile::decodeName(bytes);
        if (QFile::encodeName(decoded) != bytes)
            garbled << decoded;
    }
    return garbled;
}

bool standardErrorIsTerminal()
{
#ifdef Q_OS_UNIX
    return isatty(STDERR_FILENO);
#else
    return false;
#endif
}

// Names that are not valid UTF-8 cannot be written or read through Qt: the output is refused
// and so is each such input, named. True when the run may go on.
bool namesRoundTrip(int argc, char *argv[], const CliOptions &options)
{
    // Qt has taken its own options out of argv by now: what is left is what arguments() holds.
    // "--output=NAME" and "-oNAME" hold the name at their end.
    const QStringList garbled = garbledArguments(argc, argv);
    const auto isGarbled = [&garbled](const QString &value) {
        return std::any_of(garbled.cbegin(), garbled.cend(),
            [&value](const QString &argument) { return argument.endsWith(value); });
    };
    if (isGarbled(options.output)) {
        printTo(stderr,
            QStringLiteral("paginor-cli: the output name \"%1\" is not valid UTF-8; no file of "
                           "exactly that name can be written.\n")
                .arg(options.output));
        return false;
    }
    bool inputGarbled = false;
    for (const QString &input : std::as_const(options.inputs)) {
        if (isGarbled(input)) {
            printTo(stderr,
                QStringLiteral("paginor-cli: the input name \"%1\" is not valid UTF-8; it "
                               "cannot be read.\n")
                    .arg(input));
            inputGarbled = true;
        }
    }
    return !inputGarbled;
}

// Names what the writer left out or cut apart, and gives the run's exit status.
int reportWritten(const PdfWriter &writer, const FoundPictures &found, bool unlistable)
{
    // Parts are named, as their names were not asked for.
    const QStringList files = writer.writtenFiles();
    if (files.size() > 1) {
        for (const QString &file : files)
            printTo(stdout, lineSafeName(QDir::toNativeSeparators(file)) + QLatin1Char('\n'));
    }
    for (const int page : writer.oversizedPages())
        printTo(stderr,
            QStringLiteral("paginor-cli: page %1 alone is larger than the size limit; it has a "
                           "part of its own.\n")
                .arg(page));
    const QStringList unreadable = writer.unreadableFiles();
    printTo(stderr, unreadableReport(unreadable, writer.unreadableFaults()));
    return unreadable.isEmpty() && found.refused.isEmpty() && !unlistable ? ExitWritten
                                                                          : ExitSomeUnreadable;
}

// One document of all the inputs' pictures.
int writeOneBook(const CliOptions &options, const QElapsedTimer &started)
{
    QStringList missing;
    QStringList unreadableFolders;
    QStringList unlistable;
    const QStringList pictures = collectPictures(options.inputs, options.keepOrder, options.order,
        &missing, &unreadableFolders, &unlistable);
    if (!missing.isEmpty()) {
        for (const QString &input : std::as_const(missing))
            printTo(stderr, QStringLiteral("paginor-cli: \"%1\" does not exist.\n").arg(input));
        return ExitUsage;
    }
    printTo(stderr, passedOverReport(unreadableFolders, unlistable));
    const QString outputProblem = outputRefusal(options.output, pictures, options.force);
    if (!outputProblem.isEmpty()) {
        printTo(stderr, QStringLiteral("paginor-cli: %1\n").arg(outputProblem));
        return ExitUsage;
    }

    // Archives give their pictures here; those refused are named and left out, as in the window.
    const FoundPictures found = measurePictures(pictures);
    for (const QString &refusal : found.refused)
        printTo(stderr, QStringLiteral("paginor-cli: not read: %1\n").arg(refusal));
    // A blank page in place of a mistyped or empty folder would replace a book for nothing.
    if (found.paths.isEmpty()) {
        printTo(stderr, noPicturesReport(options.inputs));
        return ExitUsage;
    }

    PdfWriter writer;
    writer.setThreadCount(options.jobs);
    writer.setTitle(options.title);
    writer.setAuthor(options.author);
    writer.setMaxFileSize(options.maxFileSize);
    writer.setReplaceOtherFiles(options.force);
    writer.setInputFiles(pictures);
    writer.setSourceBookmarks(options.sourceBookmarks);
    writer.setComicMetadata(comicMetadataUse(options));
    if (!options.quiet && standardErrorIsTerminal())
        QObject::connect(&writer, &PdfWriter::pageWritten, [](int done, int total) {
            printTo(stderr, QStringLiteral("\rpage %1 of %2").arg(done).arg(total));
            if (done == total)
                printTo(stderr, QStringLiteral("\n"));
        });

    const PdfWriter::Result result = writer.write(pageSources(found, options.landscapeRule),
        options.display, options.output, options.pageOptions);
    if (result != PdfWriter::Result::Written) {
        printTo(stderr, QStringLiteral("paginor-cli: %1\n").arg(writer.errorString()));
        return ExitNotWritten;
    }
    const int status = reportWritten(writer, found, !unlistable.isEmpty());
    if (!options.quiet) {
        qint64 bytes = 0;
        for (const QString &file : writer.writtenFiles())
            bytes += QFileInfo(file).size();
        const QList<PdfWriter::BookReport> reports = writer.bookReports();
        printTo(stderr,
            writtenSummary(reports.isEmpty() ? 0 : reports.constFirst().pages, options.output,
                int(writer.writtenFiles().size()), bytes, started.elapsed()));
    }
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer started;
    started.start();
    // Nothing is shown, so no display is needed, whatever the environment asks for.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Ctrl-C leaves no half-written document behind.
    removePartFilesOnInterrupt();
    if (qEnvironmentVariableIsEmpty("PAGINOR_CLI_QT_WARNINGS"))
        qtMessageHandler = qInstallMessageHandler(quietQtWarnings);
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Paginor"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    QCoreApplication::setOrganizationName(QStringLiteral("Orlventa"));
    setUpImageReading();

    QString error;
    QString helpText;
    const std::optional<CliOptions> options
        = parseCommandLine(QCoreApplication::arguments(), &error, &helpText);
    if (!options) {
        printTo(stderr, QStringLiteral("paginor-cli: %1\n").arg(error));
        return ExitUsage;
    }
    for (const QString &warning : options->warnings)
        printTo(stderr, QStringLiteral("paginor-cli: %1\n").arg(warning));
    switch (options->action) {
    case CliOptions::Action::Usage:
        printTo(stderr, cliUsage() + QStringLiteral("paginor-cli --help lists every option.\n"));
        return ExitUsage;
    case CliOptions::Action::Help:
        printTo(stdout, helpText);
        return ExitWritten;
    case CliOptions::Action::Version:
        printTo(stdout, QStringLiteral("paginor-cli 1.0\n"));
        return ExitWritten;
    case CliOptions::Action::ListPresets:
        printTo(stdout, presetListing());
        return ExitWritten;
    case CliOptions::Action::Convert:
        break;
    }

    if (options->verbose)
        printTo(stderr, settingsReport(*options));
    if (!namesRoundTrip(argc, argv, *options))
        return ExitUsage;
    if (options->each)
        return TimeLimit::exitStatus(runSeries(
            *options, [](const QString &text) { printTo(stdout, text); },
            [](const QString &text) { printTo(stderr, text); },
            !options->quiet && standardErrorIsTerminal(), started));
    return TimeLimit::exitStatus(writeOneBook(*options, started));
}
