// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TIMELIMIT_H
#define TIMELIMIT_H

#include <QDeadlineTimer>

#include <atomic>
#include <functional>
#include <memory>

// Work that a library does without a time limit of its own (poppler draws a page as long as it
// takes, and may never end on a file made to hang it), run so that the caller waits no longer
// than it allows.
//
// The work runs on a thread of its own while the caller waits. Work that checks `expired` (for
// instance from poppler's abort callback) ends soon after the deadline; the caller then gets
// its result as usual. Work that does not end within a short grace after the deadline is left
// behind: the caller goes on without it, and the thread finishes (and frees what it holds) on its
// own, whenever that is. While `mostLeftBehind` such threads are still running, new work is
// refused at once, so that a file which hangs the library on every page does not take one core
// after another.
class TimeLimit
{
public:
    // Tells the work whether its time is up: past the deadline, or left behind.
    class Expiry
    {
    public:
        bool expired() const;
        QDeadlineTimer deadline() const
        {
            return timer;
        }

    private:
        friend class TimeLimit;
        explicit Expiry(QDeadlineTimer timer) : timer(timer) { }
        QDeadlineTimer timer;
        std::atomic_bool abandoned { false };
    };

    // How the work ended.
    enum class Outcome {
        Finished, // it returned (possibly with less than asked, having seen it expired)
        LeftBehind, // it had not returned by the deadline and the grace after it
        Refused, // too many threads left behind earlier are still running; not started
    };

    // Runs `work` and waits until it returns or until `limit` (ms) and the grace after it have
    // passed. Whatever `work` must keep alive while it runs (its input, its result, memory claimed
    // for it) it holds itself, by value or shared pointer: the caller may be gone before it ends.
    static Outcome run(const std::function<void(const Expiry &)> &work, int limit);

    // The threads left behind that are still running.
    static int leftBehind();

    // For the end of main(): when threads left behind still run, ends the process at once with
    // `status` (output flushed), since the libraries they run in would be taken apart under them
    // as the process ends; otherwise returns `status`.
    static int exitStatus(int status);

    static constexpr int mostLeftBehind = 2;
    // How long past the deadline a run is waited for before it is left behind.
    static constexpr int graceMs = 2000;
};

#endif
