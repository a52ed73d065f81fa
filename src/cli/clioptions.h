// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CLIOPTIONS_H
#define CLIOPTIONS_H

#include "pages/displaygeometry.h"
#include "pdf/pdfwriter.h"
#include "settings/appsettings.h"

#include <QMap>
#include <QStringList>

#include <optional>

// Exit statuses of paginor-cli, as documented in its --help.
enum ExitStatus {
    ExitWritten = 0, // every page written
    ExitNotWritten = 1, // the output could not be written; nothing was replaced
    ExitUsage = 2, // usage or settings error; nothing written
    ExitSomeUnreadable = 3, // written, but some pictures could not be read whole
};

// What one run of paginor-cli is asked to do.
struct CliOptions
{
    // Usage: no arguments at all, answered with how the tool is used.
    enum class Action { Convert, ListPresets, Help, Version, Usage };

    Action action = Action::Convert;
    QString output;
    QStringList inputs;
    bool keepOrder = false;
    PageOrder order = PageOrder::Name;
    bool quiet = false;
    bool verbose = false;
    bool force = false; // replace an output that is not a PDF
    int jobs = 0; // 0: every core
    DisplayGeometry display;
    AutoSelectMode landscapeRule = NoRotation;
    PageOptions pageOptions;
    // Said on standard error before the run (a settings file that was left alone).
    QStringList warnings;
    // With `each`, `output` is a folder that gets one PDF per folder or archive of the inputs.
    bool each = false;
    bool skipExisting = false;
    qint64 maxFileSize = 0; // 0: no limit
    QString title;
    QString author;
    bool sourceBookmarks = false; // the bookmarks of source PDFs become the book's
    bool comicMetadata = false; // a comic archive's ComicInfo.xml gives title, author, direction
    bool nameFromMetadata = false; // with `each`, a book's PDF is named after that title

    // The settings file asked for with --config; none at all with --no-config.
    std::optional<QString> configFile;
    bool noConfig = false;
    // The settings file that was read; empty when none was.
    QString settingsFileRead;
    // Where each setting in force came from, by its key in config.ini: "the settings file",
    // "--preset ...", "--width". A key missing here is at its default.
    QMap<QString, QString> origins;
};

// "100M" as 100000000: a number of bytes, or of thousands (K), millions (M) or billions (G) of
// them. Nothing for anything else, or for no bytes at all.
std::optional<qint64> byteCountFromText(const QString &text);

// Parses the command line. On a usage or settings error returns nothing and sets `error` to a
// message for standard error. `helpText` receives the --help text in any case.
std::optional<CliOptions> parseCommandLine(
    const QStringList &arguments, QString *error, QString *helpText);

// Sets the display (and colour) of the preset that `name` finds: a whole name or the start of
// one, in any letter case. False, with a message naming the candidates, when it finds none or
// several.
bool applyPreset(CliOptions &options, const QString &name, QString *error);

// What the books may take from their ComicInfo.xml: nothing without --comic-metadata (or the
// settings' ComicMetadata); with it, all but what the command line gives: --title, --author or
// --no-author, and a direction (--right-to-left, --no-right-to-left, --split-spreads).
PdfWriter::ComicMetadataUse comicMetadataUse(const CliOptions &options);

// The presets with their displays, one per line, for --list-presets.
QString presetListing();

#endif
