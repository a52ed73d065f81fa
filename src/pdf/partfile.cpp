// SPDX-License-Identifier: GPL-3.0-or-later
#include "partfile.h"

#include "pdf/interruptcleanup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <climits>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const char partFilePrefix[] = ".paginor-";
const char partFileSuffix[] = ".part";

QString newPartFileName()
{
    // Short, so that whatever name the target has leaves room for it.
    return QLatin1String(partFilePrefix)
        + QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
        + QLatin1String(partFileSuffix);
}

#ifndef Q_OS_WIN

// The permissions a new file gets: 0666 less the process's umask. Linux tells the umask without
// changing it; elsewhere it is set and put back, under a lock.
mode_t newFileMode()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!status.atEnd()) {
            const QByteArray line = status.readLine();
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(0666 & ~mask);
            }
        }
    }
    static std::mutex umaskLock;
    const std::lock_guard<std::mutex> lock(umaskLock);
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return 0666 & ~mask;
}

#endif

// Part files of ours that a run killed outright (no handler catches SIGKILL or a power cut) left
// beside `folder`'s targets. Only our exact name, only regular files of our own, and only those
// untouched for a day: a run writing now touches its part file with every page.
void removeStalePartFiles(const QDir &folder)
{
#ifndef Q_OS_WIN
    static const QRegularExpression ours(QStringLiteral("^\\.paginor-[0-9a-f]{8}\\.part$"));
    const QStringList names
        = folder.entryList({ QStringLiteral(".paginor-*.part") }, QDir::Files | QDir::Hidden);
    const time_t dayAgo = time_t(QDateTime::currentSecsSinceEpoch() - 24 * 60 * 60);
    for (const QString &name : names) {
        if (!ours.match(name).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        struct stat info;
        if (::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode)
            && info.st_uid == ::geteuid() && info.st_mtime < dayAgo)
            ::unlink(path.constData());
    }
#else
    Q_UNUSED(folder);
#endif
}

} // namespace

PartFile::PartFile(const QString &target) : target(target) { }

PartFile::~PartFile()
{
    if (!path.isEmpty())
        QFile::remove(path);
    InterruptCleanup::letGo(interrupt);
}

bool PartFile::create(QString *reason)
{
    const QDir folder = QFileInfo(target).absoluteDir();
    removeStalePartFiles(folder);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString candidate = folder.filePath(newPartFileName());
#ifdef Q_OS_WIN
        QFile file(candidate);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            path = file.fileName();
            return true;
        }
        if (!file.exists()) {
            *reason = file.errorString();
            return false;
        }
#else
        const QByteArray nativePath = QFile::encodeName(candidate);
        // Armed before the file exists: a signal between creating it and arming would leave it
        // behind. The name is new and random, so one that exists already is all but unheard of.
        InterruptCleanup::Entry *armed = InterruptCleanup::removeOnInterrupt(nativePath);
        const int descriptor
            = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor >= 0) {
            ::close(descriptor);
            path = candidate;
            interrupt = armed;
            return true;
        }
        const int openError = errno;
        InterruptCleanup::letGo(armed);
        if (openError != EEXIST) {
            *reason = qt_error_string(openError);
            return false;
        }
#endif
    }
    *reason = QCoreApplication::translate("PdfWriter", "no temporary file could be created");
    return false;
}

bool PartFile::flushToDisk(QString *reason) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        *reason = file.errorString();
        return false;
    }
#ifdef Q_OS_WIN
    const bool synced = ::_commit(file.handle()) == 0;
#else
    const bool synced = ::fsync(file.handle()) == 0;
#endif
    if (!synced) {
        *reason = qt_error_string(errno);
        return false;
    }
    return true;
}

bool PartFile::moveOverTarget(QString *reason, const QString &permissionsOf)
{
#ifdef Q_OS_WIN
    const QString modeSource = permissionsOf.isEmpty() ? target : permissionsOf;
    if (QFile::exists(modeSource))
        QFile::setPermissions(path, QFile::permissions(modeSource));
    const bool moved
        = ::MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
            reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(target).utf16()),
            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!moved) {
        *reason = qt_error_string(int(::GetLastError()));
        return false;
    }
#else
    const QByteArray nativePath = QFile::encodeName(path);
    const QByteArray nativeTarget = QFile::encodeName(target);
    // The set-user and set-group bits of a replaced file are not handed on to a document.
    struct stat old;
    const QByteArray modeSource
        = permissionsOf.isEmpty() ? nativeTarget : QFile::encodeName(permissionsOf);
    const mode_t mode
        = ::stat(modeSource.constData(), &old) == 0 ? mode_t(old.st_mode & 0777) : newFileMode();
    if (::chmod(nativePath.constData(), mode) != 0
        || ::rename(nativePath.constData(), nativeTarget.constData()) != 0) {
        *reason = qt_error_string(errno);
        return false;
    }
    InterruptCleanup::letGo(interrupt);
    interrupt = nullptr;
    // The rename itself is durable only once the folder is written.
    const int folder
        = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
#endif
    path.clear();
    return true;
}

QString PartFile::fileName() const
{
    return path;
}

QString writeTargetOf(const QString &path, QString *reason)
{
    const QFileInfo info(path);
#ifdef Q_OS_WIN
    if (info.isSymLink() && info.exists())
        return info.symLinkTarget();
    return info.absoluteFilePath();
#else
    // As many links as the system itself follows before it gives up with ELOOP.
    constexpr int maxLinks = 40;
    QByteArray current = QFile::encodeName(info.absoluteFilePath());
    for (int links = 0; links <= maxLinks; ++links) {
        struct stat entry;
        if (::lstat(current.constData(), &entry) != 0 || !S_ISLNK(entry.st_mode)) {
            // The part file goes into the real folder, so that a relative link's ".." means
            // what it meant to the link.
            const qsizetype slash = current.lastIndexOf('/');
            const QByteArray folder = slash > 0 ? current.left(slash) : QByteArray("/");
            char real[PATH_MAX];
            if (::realpath(folder.constData(), real) == nullptr)
                return QFile::decodeName(current);
            const QByteArray realFolder(real);
            return QFile::decodeName((realFolder.endsWith('/') ? realFolder : realFolder + '/')
                + current.mid(slash + 1));
        }
        QByteArray next(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(current.constData(), next.data(), size_t(next.size()));
        if (length < 0 || length >= next.size())
            return QFile::decodeName(current);
        next.truncate(length);
        if (!next.startsWith('/'))
            next = current.left(current.lastIndexOf('/') + 1) + next;
        current = next;
    }
    *reason = QCoreApplication::translate("PdfWriter", "its links go round in a loop");
    return QString();
#endif
}

void removePartFilesOnInterrupt()
{
    InterruptCleanup::install();
}

void PartFile::setTarget(const QString &name)
{
    target = name;
}
