// paginor-cli: the window's job from a terminal. Creates no widgets and needs no display.
#include "cli/clioptions.h"
#include "cli/picturecollection.h"
#include "cli/seriesrun.h"
#include "core/imageloading.h"
#include "core/pdfwriter.h"
#include "core/picturesource.h"

#include <QDir>
#include <QGuiApplication>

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

bool standardErrorIsTerminal()
{
#ifdef Q_OS_UNIX
    return isatty(STDERR_FILENO);
#else
    return false;
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    // Nothing is shown, so no display is needed, whatever the environment asks for.
    qputenv("QT_QPA_PLATFORM", "offscreen");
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
    switch (options->action) {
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

    if (options->each)
        return runSeries(
            *options, [](const QString &text) { printTo(stdout, text); },
            [](const QString &text) { printTo(stderr, text); },
            !options->quiet && standardErrorIsTerminal());

    QStringList missing;
    const QStringList pictures
        = collectPictures(options->inputs, options->keepOrder, options->order, &missing);
    if (!missing.isEmpty()) {
        for (const QString &input : std::as_const(missing))
            printTo(stderr, QStringLiteral("paginor-cli: \"%1\" does not exist.\n").arg(input));
        return ExitUsage;
    }

    // Archives give their pictures here; those refused are named and left out, as in the window.
    const FoundPictures found = measurePictures(pictures);
    for (const QString &refusal : found.refused)
        printTo(stderr, QStringLiteral("paginor-cli: not read: %1\n").arg(refusal));

    PdfWriter writer;
    writer.setThreadCount(options->jobs);
    writer.setTitle(options->title);
    writer.setAuthor(options->author);
    writer.setMaxFileSize(options->maxFileSize);
    if (!options->quiet && standardErrorIsTerminal())
        QObject::connect(&writer, &PdfWriter::pageWritten, [](int done, int total) {
            printTo(stderr, QStringLiteral("\rpage %1 of %2").arg(done).arg(total));
            if (done == total)
                printTo(stderr, QStringLiteral("\n"));
        });

    const PdfWriter::Result result = writer.write(pageSources(found, options->landscapeRule),
        options->display, options->output, options->pageOptions);
    if (result != PdfWriter::Result::Written) {
        printTo(stderr, QStringLiteral("paginor-cli: %1\n").arg(writer.errorString()));
        return ExitNotWritten;
    }
    // Parts are named, as their names were not asked for.
    const QStringList files = writer.writtenFiles();
    if (files.size() > 1) {
        for (const QString &file : files)
            printTo(stdout, QDir::toNativeSeparators(file) + QLatin1Char('\n'));
    }
    for (const int page : writer.oversizedPages())
        printTo(stderr,
            QStringLiteral("paginor-cli: page %1 alone is larger than the size limit; it has a "
                           "part of its own.\n")
                .arg(page));
    const QStringList unreadable = writer.unreadableFiles();
    for (const QString &path : unreadable)
        printTo(stderr,
            QStringLiteral("paginor-cli: could not read \"%1\"; its page is blank.\n")
                .arg(picturePathForDisplay(path)));
    return unreadable.isEmpty() && found.refused.isEmpty() ? ExitWritten : ExitSomeUnreadable;
}
