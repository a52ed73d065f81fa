// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/outputcheck.h"

#include "pdf/partfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

#ifdef Q_OS_UNIX

// Device and inode tell the same file apart from a copy, whatever path, link or hard link
// leads to it.
bool sameFile(const struct stat &a, const QString &path)
{
    struct stat b;
    return ::stat(QFile::encodeName(path).constData(), &b) == 0 && a.st_dev == b.st_dev
        && a.st_ino == b.st_ino;
}

// True when the regular file at `path` starts as every PDF does, or holds nothing at all. A file
// that cannot be read cannot be shown to be a PDF. Opened without blocking: a FIFO put in the
// file's place meanwhile is not waited on.
bool holdsPdfOrNothing(const QString &path)
{
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return false;
    struct stat info;
    char start[5] = {};
    const bool pdf = ::fstat(file, &info) == 0 && S_ISREG(info.st_mode)
        && (info.st_size == 0 || ::read(file, start, sizeof start) == ssize_t(sizeof start))
        && (info.st_size == 0 || QByteArray(start, sizeof start) == "%PDF-");
    ::close(file);
    return pdf;
}

#else

bool holdsPdfOrNothing(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && (file.size() == 0 || file.read(5) == "%PDF-");
}

#endif

} // namespace

QString outputRefusal(const QString &output, const QStringList &pictureFiles, bool force)
{
    QString reason;
    const QString target = writeTargetOf(output, &reason);
    if (target.isEmpty())
        return QCoreApplication::translate("PdfWriter", "Could not write \"%1\": %2.")
            .arg(shown(output), reason);
#ifdef Q_OS_UNIX
    struct stat targetInfo;
    if (::stat(QFile::encodeName(target).constData(), &targetInfo) != 0)
        return QString(); // a new file: it cannot be one of the inputs, which all exist
    if (!S_ISREG(targetInfo.st_mode))
        return QString(); // the writer refuses folders and devices in its own words
    for (const QString &picture : pictureFiles)
        if (sameFile(targetInfo, picture))
            return QStringLiteral("The output \"%1\" is the input \"%2\"; it is not replaced.")
                .arg(shown(output), shown(picture));
#else
    const QFileInfo targetInfo(target);
    if (!targetInfo.isFile())
        return QString();
    for (const QString &picture : pictureFiles)
        if (QFileInfo(picture).canonicalFilePath() == targetInfo.canonicalFilePath())
            return QStringLiteral("The output \"%1\" is the input \"%2\"; it is not replaced.")
                .arg(shown(output), shown(picture));
#endif
    if (!force && !holdsPdfOrNothing(target))
        return QStringLiteral("\"%1\" exists and is not a PDF; give --force to replace it.")
            .arg(shown(output));
    return QString();
}
