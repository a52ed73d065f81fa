// SPDX-License-Identifier: GPL-3.0-or-later
#include "partplacement.h"

#include "pdf/interruptcleanup.h"
#include "pdf/partfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Swaps finished files in one by one while keeping the way back open for the whole set. place()
// secures the old file under a random second name, registers an undo for signals, moves the new
// file in and records the step. commit() then drops the second names, while rollBack(), also run
// by the destructor, works through the records to bring the old files back.
QString backupName(const QString &target)
{
    return QFileInfo(target).dir().filePath(
        QStringLiteral(".paginor-%1.old")
            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
}

bool exists(const QString &path)
{
#ifndef Q_OS_WIN
    // lstat() does not follow links, so a link that leads nowhere still counts as existing.
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
#else
    return QFileInfo::exists(path);
#endif
}

// A second name for the file at `target`, so that it can come back; false when none could be
// made. `movedAside` tells that the file had to be moved (no hard links here).
bool keepOld(const QString &target, QString *backup, bool *movedAside)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString candidate = backupName(target);
#ifndef Q_OS_WIN
        if (::link(QFile::encodeName(target).constData(), QFile::encodeName(candidate).constData())
            == 0) {
            *backup = candidate;
            *movedAside = false;
            return true;
        }
        // Only this random name is taken, so another is tried; any other error falls through to
        // moving the file.
        if (errno == EEXIST)
            continue;
#endif
        if (exists(candidate))
            continue;
        if (!QFile::rename(target, candidate))
            return false;
        *backup = candidate;
        *movedAside = true;
        return true;
    }
    return false;
}

// Puts the old file back over `target`.
void restore(const QString &backup, const QString &target)
{
#ifdef Q_OS_WIN
    // QFile::rename() does not replace an existing file, so the target has to go first.
    QFile::remove(target);
    QFile::rename(backup, target);
#else
    ::rename(QFile::encodeName(backup).constData(), QFile::encodeName(target).constData());
    ::unlink(QFile::encodeName(backup).constData());
#endif
}

} // namespace

PartPlacement::~PartPlacement()
{
    rollBack();
}

bool PartPlacement::place(PartFile &file, const QString &target, QString *reason)
{
    Placed entry { target, QString(), nullptr };
    bool movedAside = false;
    if (exists(target)) {
        if (!keepOld(target, &entry.backup, &movedAside)) {
            *reason = qt_error_string(errno);
            return false;
        }
        // Registered before the new file moves in, so that a signal just after the move finds its
        // undo.
        entry.undo = InterruptCleanup::restoreOnInterrupt(
            QFile::encodeName(entry.backup), QFile::encodeName(target));
    } else {
        entry.undo = InterruptCleanup::removeOnInterrupt(QFile::encodeName(target));
    }
    file.setTarget(target);
    // Moved aside, the old file still gives its permissions to the new one.
    if (!file.moveOverTarget(reason, movedAside ? entry.backup : QString())) {
        InterruptCleanup::letGo(entry.undo);
        // After a failed move, a linked old file still has its own name and only the second one
        // goes; a moved one must return.
        if (movedAside)
            restore(entry.backup, target);
        else if (!entry.backup.isEmpty())
            QFile::remove(entry.backup);
        return false;
    }
    placed.push_back(entry);
    return true;
}

void PartPlacement::commit()
{
    for (const Placed &entry : placed) {
        InterruptCleanup::letGo(entry.undo);
        if (!entry.backup.isEmpty())
            QFile::remove(entry.backup);
    }
    // With no records left, the destructor's rollBack() has nothing to undo.
    placed.clear();
}

void PartPlacement::rollBack()
{
    // Newest first: had one target been placed twice, the second backup would hold the first new
    // file, and the original must come back last.
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        if (it->backup.isEmpty())
            QFile::remove(it->target);
        else
            restore(it->backup, it->target);
        InterruptCleanup::letGo(it->undo);
    }
    placed.clear();
}
