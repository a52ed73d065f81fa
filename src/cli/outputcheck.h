// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef OUTPUTCHECK_H
#define OUTPUTCHECK_H

#include <QString>
#include <QStringList>

// Empty when the document may be written to `output` in a run that reads `pictureFiles` (the
// files on disk: pictures, and archives by their own name); otherwise why not, for standard
// error. Never replaced: one of the inputs (the same file by whatever path or link) and a file
// whose links go round in a loop. Replaced only with `force`: an existing file that is not a
// PDF, since a mistyped name would otherwise destroy a scan or a letter. An empty file holds
// nothing to lose and may be replaced.
QString outputRefusal(const QString &output, const QStringList &pictureFiles, bool force);

#endif
