// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CLIHELP_H
#define CLIHELP_H

#include <QString>

struct CliOptions;

// What paginor-cli says of itself, made from its option table: how it is used, --help, the
// report of -v and the summary after a run.

// The lines of "Usage: ...", and what the tool does, as the manual page says it too.
QString cliUsage();
QString cliDescription();

// The settings file that `options` read, or would read: a path in quotes, or why none.
QString settingsFileDescription(const CliOptions &options);

// --help: usage, every option by section, the settings file that would be read, exit statuses.
QString cliHelpText(const CliOptions &options);

// -v: the settings file read and, for each setting, its value in force and where it came from.
QString settingsReport(const CliOptions &options);

// "Wrote 120 pages to book.pdf (14.2 MB) in 3.1 s": `target` is the document (or, with
// `books`, the folder of a series), `parts` the files it was cut into.
QString writtenSummary(
    int pages, const QString &target, int parts, qint64 bytes, qint64 milliseconds, int books = 0);

// "14.2 MB", "512 KB", "812 bytes": decimal units, as --max-size counts them.
QString sizeText(qint64 bytes);

#endif
