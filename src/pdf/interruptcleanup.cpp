// SPDX-License-Identifier: GPL-3.0-or-later
#include "interruptcleanup.h"

#include <atomic>
#include <cerrno>

#ifndef Q_OS_WIN
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#endif

namespace InterruptCleanup {

#ifndef Q_OS_WIN

enum State { Free, Claimed, Armed };
enum class Action { Remove, Restore };

// Claimed (by one thread, which writes the paths) before it is armed: the handler only reads
// the paths of an armed entry, never half-written ones.
struct Entry
{
    std::atomic_int state { Claimed };
    Action action = Action::Remove;
    // `first` and `second` point into `paths`, of `capacity` bytes.
    char *paths = nullptr;
    size_t capacity = 0;
    const char *first = nullptr;
    const char *second = nullptr;
    // Set before the entry is chained and never changed: the handler may follow it at any time.
    Entry *next = nullptr;
};

static_assert(std::atomic_int::is_always_lock_free, "the signal handler needs lock-free flags");
static_assert(
    std::atomic<Entry *>::is_always_lock_free, "the signal handler needs a lock-free chain");

namespace {

std::atomic<Entry *> chain { nullptr };

// A free entry with room for `bytes`, claimed; a new one when none is free.
Entry *claim(size_t bytes)
{
    for (Entry *entry = chain.load(); entry; entry = entry->next) {
        int expected = Free;
        if (entry->capacity >= bytes && entry->state.compare_exchange_strong(expected, Claimed))
            return entry;
    }
    auto *entry = new Entry;
    entry->capacity = bytes < 512 ? 512 : bytes;
    entry->paths = new char[entry->capacity];
    entry->next = chain.load();
    while (!chain.compare_exchange_weak(entry->next, entry)) { }
    return entry;
}

Entry *arm(Action action, const QByteArray &first, const QByteArray &second)
{
    const size_t firstBytes = size_t(first.size()) + 1;
    Entry *entry = claim(firstBytes + size_t(second.size()) + 1);
    std::memcpy(entry->paths, first.constData(), firstBytes);
    std::memcpy(entry->paths + firstBytes, second.constData(), size_t(second.size()) + 1);
    entry->action = action;
    entry->first = entry->paths;
    entry->second = entry->paths + firstBytes;
    entry->state.store(Armed);
    return entry;
}

void undoAndDie(int signalNumber)
{
    const int savedErrno = errno;
    for (Entry *entry = chain.load(); entry; entry = entry->next) {
        if (entry->state.load() != Armed)
            continue;
        if (entry->action == Action::Restore)
            ::rename(entry->first, entry->second);
        ::unlink(entry->first);
    }
    errno = savedErrno;
    // SA_RESETHAND has put the default action back; the signal is blocked until the handler
    // returns, and then ends the process as if it had never been caught.
    ::raise(signalNumber);
}

} // namespace

Entry *removeOnInterrupt(const QByteArray &path)
{
    return arm(Action::Remove, path, QByteArray());
}

Entry *restoreOnInterrupt(const QByteArray &backup, const QByteArray &target)
{
    return arm(Action::Restore, backup, target);
}

void letGo(Entry *entry)
{
    if (entry)
        entry->state.store(Free);
}

void install()
{
    for (const int signalNumber : { SIGINT, SIGHUP, SIGTERM }) {
        struct sigaction old;
        if (::sigaction(signalNumber, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = undoAndDie;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signalNumber, &action, nullptr);
    }
}

#else

struct Entry
{
};

Entry *removeOnInterrupt(const QByteArray &)
{
    return nullptr;
}

Entry *restoreOnInterrupt(const QByteArray &, const QByteArray &)
{
    return nullptr;
}

void letGo(Entry *) { }

void install() { }

#endif

} // namespace InterruptCleanup
