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

// The worse of two exit statuses: not written over some pictures unreadable over written.
int worseExitStatus(int a, int b);

// Writes the books of the inputs into the output folder, one after another with one set of
// workers, naming each on standard output as it is done, and unless quiet sums them up on
// standard error with the time since `started`. Returns the exit status.
int runSeries(const CliOptions &options, const std::function<void(const QString &)> &printOut,
    const std::function<void(const QString &)> &printError, bool showProgress,
    const QElapsedTimer &started);

#endif
