// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef BOOKNAMES_H
#define BOOKNAMES_H

#include <QString>
#include <QStringList>

// The name of a series' book made from `name` (a folder's name, an archive's without its
// extension) that its PDF shows in a file manager: the dots that would hide it are taken off
// (".scans" gives "scans"); when nothing is left (".cbz", "..cbz", ".pdf"), the source's
// `fileName` gives it without its dots ("cbz", "pdf"), and a name of dots only gives "unnamed".
QString visibleBookName(const QString &name, const QString &fileName);

// Makes the books' names (in their order) such that no two files of the run meet: a name that
// comes again, in any letter case or Unicode normalisation (an "é" as one character or as "e"
// and an accent, which look the same), gets a number ("Extra (2)"); with `inParts` (a size
// limit), so does a name that another book's part would have ("X (1 of 3)" beside "X").
void settleBookNames(QStringList *names, bool inParts);

// `name` as one line of standard output says it: as it is, unless it holds a character that
// would break the line or hide itself (a control character, a line or paragraph separator);
// then as a JSON string, in double quotes with backslash escapes, which any script can read
// back.
QString lineSafeName(const QString &name);

#endif
