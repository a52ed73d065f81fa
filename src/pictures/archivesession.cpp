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

    QByteArray read(const QByteArray &member, ArchiveProblem *problem)
    {
        const QMutexLocker locker(&mutex);
        for (auto it = passed.begin(); it != passed.end(); ++it) {
            if (it->first == member) {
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
        QByteArray bytes = cursor->readForward(member, problem, keep());
        if (*problem == ArchiveProblem::None)
            return bytes;
        cursor.reset();
        if (*problem != ArchiveProblem::Missing || reopened)
            return QByteArray();
        cursor = std::make_unique<ArchiveCursor>(path);
        bytes = cursor->readForward(member, problem, keep());
        if (*problem != ArchiveProblem::None)
            cursor.reset();
        return bytes;
    }

private:
    ArchiveCursor::PassedEntry keep()
    {
        return [this](const QByteArray &name, QByteArray &&bytes) {
            passedBytes += bytes.size();
            passed.emplace_back(name, std::move(bytes));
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
    std::deque<std::pair<QByteArray, QByteArray>> passed;
    qint64 passedBytes = 0;
};

struct Sessions
{
    QMutex mutex;
    int count = 0;
    QHash<QString, std::shared_ptr<SharedArchive>> archives;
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
    std::shared_ptr<SharedArchive> &archive = all.archives[path];
    if (!archive)
        archive = std::make_shared<SharedArchive>(path);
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
    const QString &archivePath, const QByteArray &member, ArchiveProblem *problem)
{
    ArchiveProblem ignored;
    ArchiveProblem &result = problem ? *problem : ignored;
    if (const std::shared_ptr<SharedArchive> archive = sharedArchive(archivePath))
        return archive->read(member, &result);
    return ArchiveCursor(archivePath).readForward(member, &result);
}
