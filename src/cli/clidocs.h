// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CLIDOCS_H
#define CLIDOCS_H

#include <QString>

// The manual pages and the shell completion, made from paginor-cli's option table at build
// time, so that they cannot drift from what the parser takes.

// paginor-cli(1) and paginor(1) in man(7) format; `version` and `date` go in their title line.
QString cliManPage(const QString &version, const QString &date);
QString windowManPage(const QString &version, const QString &date);

// A bash completion script for paginor-cli: options, preset names, the words an option takes,
// files and folders.
QString bashCompletion();

#endif
