// SPDX-License-Identifier: GPL-3.0-or-later
#include "childruns.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

Measure runChild(const QString &program, const QStringList &arguments, const QString &output)
{
    Measure measure;
    QFile::remove(output);
    QList<QByteArray> storage { QFile::encodeName(program) };
    for (const QString &argument : arguments)
        storage << argument.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return measure;
    int status = 0;
    rusage usage {};
    if (wait4(child, &status, 0, &usage) != child)
        return measure;
    measure.wall = timer.nsecsElapsed() / 1e9;
    measure.cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec
        + usage.ru_stime.tv_usec / 1e6;
    measure.peakMB = usage.ru_maxrss / 1024.0;
    measure.bytes = QFileInfo(output).size();
    measure.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && measure.bytes > 0;
    return measure;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : (n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2);
}
