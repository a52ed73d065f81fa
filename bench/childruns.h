// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CHILDRUNS_H
#define CHILDRUNS_H

#include <QList>
#include <QString>
#include <QStringList>

// One run of a program as a process of its own, measured by the system: its wall time, its CPU
// time (user and system) and its peak memory, and the size of the file it wrote.
struct Measure
{
    double wall = 0;
    double cpu = 0;
    double peakMB = 0;
    qint64 bytes = 0;
    bool ok = false;
};

// Runs `program` with `arguments`; ok when it ended with 0 and `output` is not empty.
Measure runChild(const QString &program, const QStringList &arguments, const QString &output);

double median(QList<double> values);

#endif
