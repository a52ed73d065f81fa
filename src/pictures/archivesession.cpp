// SPDX-License-Identifier: GPL-3.0-or-later
#include "archivesession.h"

#include "pictures/archivereading.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <deque>
#include <memory>
#include <utility>

namespace {

// Pictures passed on the way, for the threads that ask for them a moment later: as many as the
// PDF job has in flight, with room to spare, and never more than this much memory.
constexpr int passedKept = 8;
constexpr qint64 passedBytesKept = 128 * 1024 * 1024;

// One archive shared by the threads of a session; one thread reads it at a time.
class SharedArchive
{
public:
    explicit SharedArchive(const QString &path) : path(path) { }

    QByteArray read(const QByteArray &member, int occurrence, ArchiveProblem *problem)
    {
        const QMutexLocker locker(&mutex);
        const Key key { member, occurrence };
        for (auto it = passed.begin(); it != passed.end(); ++it) {
            if (it->first == key) {
                QByteArray bytes = std::move(it->second);
                passedBytes -= bytes.size();
                passed.erase(it);
                *problem = ArchiveProblem::None;
                return bytes;
            }
        }
        // On from where the last read ended; from the start when the member lies behind.
        const bool reopened = !cursor;
        if (!cursor)
            cursor = std::make_unique<ArchiveCursor>(path);
        QByteArray bytes = cursor->readForward(member, problem, keep(), occurrence);
        if (*problem == ArchiveProblem::None)
            return bytes;
        cursor.reset();
        if (*problem != ArchiveProblem::Missing || reopened)
            return QByteArray();
        cursor = std::make_unique<ArchiveCursor>(path);
        bytes = cursor->readForward(member, problem, keep(), occurrence);
        if (*problem != ArchiveProblem::None)
            cursor.reset();
        return bytes;
    }

private:
    // A name and which of the entries of that name it is.
    using Key = std::pair<QByteArray, int>;

    ArchiveCursor::PassedEntry keep()
    {
        return [this](const QByteArray &name, QByteArray &&bytes) {
            passedBytes += bytes.size();
            passed.emplace_back(Key { name, cursor->lastOccurrence() }, std::move(bytes));
            while (!passed.empty()
                && (int(passed.size()) > passedKept || passedBytes > passedBytesKept)) {
                passedBytes -= passed.front().second.size();
                passed.pop_front();
            }
        };
    }

    const QString path;
    QMutex mutex;
    std::unique_ptr<ArchiveCursor> cursor;
    std::deque<std::pair<Key, QByteArray>> passed;
    qint64 passedBytes = 0;
};

// Archives kept open at once. A run of a thousand one-chapter archives would otherwise hold a
// thousand files open, past the limit of open files most systems set, and their buffers; the
// PDF job reads the archives in their order, so the one least recently read is done with.
constexpr int archivesKeptOpen = 16;

struct OpenArchive
{
    std::shared_ptr<SharedArchive> archive;
    quint64 lastRead = 0;
};

struct Sessions
{
    QMutex mutex;
    int count = 0;
    quint64 reads = 0;
    QHash<QString, OpenArchive> archives;
};

Sessions &sessions()
{
    static Sessions instance;
    return instance;
}

std::shared_ptr<SharedArchive> sharedArchive(const QString &path)
{
    Sessions &all = sessions();
    const QMutexLocker locker(&all.mutex);
    if (all.count == 0)
        return nullptr;
    OpenArchive &open = all.archives[path];
    if (!open.archive)
        open.archive = std::make_shared<SharedArchive>(path);
    open.lastRead = ++all.reads;
    const std::shared_ptr<SharedArchive> archive = open.archive;
    if (all.archives.size() > archivesKeptOpen) {
        // Closed once the threads still reading it are done.
        auto oldest = all.archives.begin();
        for (auto it = all.archives.begin(); it != all.archives.end(); ++it) {
            if (it->lastRead < oldest->lastRead)
                oldest = it;
        }
        all.archives.erase(oldest);
    }
    return archive;
}

} // namespace

ArchiveReadingSession::ArchiveReadingSession()
{
    Sessions &all = sessions();
    const QMutexLocker locker(&all.mutex);
    ++all.count;
}

ArchiveReadingSession::~ArchiveReadingSession()
{
    Sessions &all = sessions();
    const QMutexLocker locker(&all.mutex);
    if (--all.count == 0)
        all.archives.clear();
}

QByteArray readArchiveMember(
    const QString &archivePath, const QByteArray &member, ArchiveProblem *problem, int occurrence)
{
    ArchiveProblem ignored;
    ArchiveProblem &result = problem ? *problem : ignored;
    if (const std::shared_ptr<SharedArchive> archive = sharedArchive(archivePath))
        return archive->read(member, occurrence, &result);
    return ArchiveCursor(archivePath).readForward(member, &result, {}, occurrence);
}
