// SPDX-License-Identifier: GPL-3.0-or-later
#include "timelimit.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

std::atomic_int runningLeftBehind { 0 };

// Shared by the caller and the work's thread; whichever is last frees it.
struct RunState
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
};

} // namespace

bool TimeLimit::Expiry::expired() const
{
    return abandoned.load(std::memory_order_relaxed) || timer.hasExpired();
}

TimeLimit::Outcome TimeLimit::run(const std::function<void(const Expiry &)> &work, int limit)
{
    if (runningLeftBehind.load() >= mostLeftBehind)
        return Outcome::Refused;
    const auto state = std::make_shared<RunState>();
    const auto expiry = std::shared_ptr<Expiry>(new Expiry(QDeadlineTimer(limit)));
    std::thread thread([state, expiry, work] {
        work(*expiry);
        const std::lock_guard<std::mutex> lock(state->mutex);
        state->done = true;
        // Left behind: counted as running until here.
        if (expiry->abandoned)
            --runningLeftBehind;
        state->finished.notify_all();
    });

    std::unique_lock<std::mutex> lock(state->mutex);
    const auto ended = [&state] { return state->done; };
    const auto waitUntil = [&](const QDeadlineTimer &until) {
        return state->finished.wait_for(
            lock, std::chrono::milliseconds(qMax<qint64>(0, until.remainingTime())), ended);
    };
    if (waitUntil(expiry->deadline()) || waitUntil(QDeadlineTimer(graceMs))) {
        lock.unlock();
        thread.join();
        return Outcome::Finished;
    }
    expiry->abandoned = true;
    ++runningLeftBehind;
    lock.unlock();
    thread.detach();
    return Outcome::LeftBehind;
}

int TimeLimit::exitStatus(int status)
{
    if (runningLeftBehind.load() == 0)
        return status;
    std::fflush(nullptr);
    std::_Exit(status);
}

int TimeLimit::leftBehind()
{
    return runningLeftBehind.load();
}
