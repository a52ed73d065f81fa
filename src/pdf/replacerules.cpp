// SPDX-License-Identifier: GPL-3.0-or-later
#include "replacerules.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Looks the text up in the "PdfWriter" translation context; under another context name the
// existing translations would no longer be found.
QString tr(const char *text)
{
    return QCoreApplication::translate("PdfWriter", text);
}

#ifdef Q_OS_UNIX
// stat() follows symbolic links, so a link and its target yield the same pair. On failure
// `*identity` is left unset, so callers must test the result first.
bool identityOf(const QString &path, QPair<quint64, quint64> *identity)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    *identity = { quint64(info.st_dev), quint64(info.st_ino) };
    return true;
}
#endif

} // namespace

QString replaceRefusal(const QString &file)
{
    const QFileInfo info(file);
    // exists() follows links too: a dangling link counts as no file and gives no refusal.
    if (file.isEmpty() || !info.exists())
        return QString();
    if (info.isDir())
        return tr("it is a folder");
    if (!info.isFile())
        return tr("it is not a regular file");
    // Replacing goes by the folder's permissions; a file made read-only is kept, as QSaveFile
    // keeps it, and also by a user whom the system lets write anything.
    // (The user's own permission is what the system lets this process do: left out.)
    const QFileDevice::Permissions writable
        = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // Both tests are needed: for mode 0444, isWritable() can be true for root, but no write bit is
    // set, so the file is still refused.
    if (!info.isWritable() || !(info.permissions() & writable))
        return tr("it is read-only");
    return QString();
}

#ifdef Q_OS_UNIX

bool holdsPdfOrNothing(const QString &path)
{
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return false;
    struct stat info;
    char start[5] = {};
    // The order matters: only a regular, non-empty file is read. A 3-byte file fails the length
    // test, and an empty one passes without its zeroed buffer being compared.
    const bool pdf = ::fstat(file, &info) == 0 && S_ISREG(info.st_mode)
        && (info.st_size == 0 || ::read(file, start, sizeof start) == ssize_t(sizeof start))
        && (info.st_size == 0 || QByteArray(start, sizeof start) == "%PDF-");
    ::close(file);
    return pdf;
}

void FileIdentities::add(const QString &path, const QString &name)
{
    QPair<quint64, quint64> identity;
    // The first name added for a file stays. An empty name is replaced by the path, because an
    // empty result from nameOf() means "not found".
    if (identityOf(path, &identity) && !names.contains(identity))
        names.insert(identity, name.isEmpty() ? path : name);
}

QString FileIdentities::nameOf(const QString &path) const
{
    QPair<quint64, quint64> identity;
    return identityOf(path, &identity) ? names.value(identity) : QString();
}

#else

bool holdsPdfOrNothing(const QString &path)
{
    QFile file(path);
    // A file shorter than five bytes gives a shorter array, which fails the comparison.
    return file.open(QIODevice::ReadOnly) && (file.size() == 0 || file.read(5) == "%PDF-");
}

// The canonical path stands for the file where there is no inode.
void FileIdentities::add(const QString &path, const QString &name)
{
    // Empty when the file does not exist, which keeps it out of the table.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QPair<quint64, quint64> identity { qHash(canonical), 0 };
    if (!canonical.isEmpty() && !names.contains(identity))
        names.insert(identity, name.isEmpty() ? path : name);
}

QString FileIdentities::nameOf(const QString &path) const
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // The key must be built exactly as in add(), hash first and 0 second, or lookups miss.
    return canonical.isEmpty() ? QString() : names.value({ qHash(canonical), 0 });
}

#endif

bool FileIdentities::contains(const QString &path) const
{
    // Works because add() stores the path in place of an empty name.
    return !nameOf(path).isEmpty();
}

bool FileIdentities::isEmpty() const
{
    return names.isEmpty();
}
