// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SERIESRUN_H
#define SERIESRUN_H

#include <QString>
#include <QStringList>

#include <functional>

class QElapsedTimer;
struct CliOptions;

// One document of a series: its name ("Chapter 01") and the inputs that give its pictures.
struct SeriesBook
{
    QString name;
    QStringList inputs;
};

// The books of a series in the inputs: one per folder and comic archive lying directly in an
// input folder, one for the pictures lying directly in it (named after it), one per archive given
// by itself, and one per folder for pictures given by themselves. In name order, named as
// visibleBookName() and settleBookNames() make them (`inParts`: with a size limit). Inputs that
// do not exist go to `missing`.
QList<SeriesBook> seriesBooks(
    const QStringList &inputs, QStringList *missing, bool inParts = false);

// Gives every book a name of its own as settleBookNames() does: a name that came before, in any
// case or Unicode form, gets " (2)", " (3)"; with `inParts`, so does one like another's part.
void makeNamesUnique(QList<SeriesBook> &books, bool inParts);

// The file name a book title makes: what no file system takes (/ \ : * ? " < > | and control
// characters) becomes a space, spaces are run together, leading dots are dropped.
QString fileNameFromTitle(const QString &title);

// --name-from-metadata: a book that is one comic archive is named after the title its
// ComicInfo.xml gives (comicinfo.h), where it gives one; then every name is made unique again.
void nameBooksFromMetadata(QList<SeriesBook> &books, bool inParts);

// The worse of two exit statuses: not written over some pictures unreadable over written.
int worseExitStatus(int a, int b);

// Writes the books of the inputs into the output folder, one after another with one set of
// workers, naming each on standard output as it is done, and unless quiet sums them up on
// standard error with the time since `started`. Returns the exit status.
int runSeries(const CliOptions &options, const std::function<void(const QString &)> &printOut,
    const std::function<void(const QString &)> &printError, bool showProgress,
    const QElapsedTimer &started);

#endif
