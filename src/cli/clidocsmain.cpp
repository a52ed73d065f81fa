// SPDX-License-Identifier: GPL-3.0-or-later
// Writes paginor-cli's and paginor's manual pages and paginor-cli's bash completion from the
// option table, at build time:  paginor-cli-docs FOLDER VERSION DATE
#include "cli/clidocs.h"

#include <QDir>
#include <QSaveFile>

#include <cstdio>

namespace {

bool writeText(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        std::fprintf(
            stderr, "paginor-cli-docs: %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fputs("usage: paginor-cli-docs FOLDER VERSION DATE\n", stderr);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QString version = QString::fromLocal8Bit(argv[2]);
    const QString date = QString::fromLocal8Bit(argv[3]);
    if (!QDir().mkpath(folder.path()))
        return 1;
    const bool written
        = writeText(folder.filePath(QStringLiteral("paginor-cli.1")), cliManPage(version, date))
        && writeText(folder.filePath(QStringLiteral("paginor.1")), windowManPage(version, date))
        && writeText(folder.filePath(QStringLiteral("paginor-cli")), bashCompletion());
    return written ? 0 : 1;
}
