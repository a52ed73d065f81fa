// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PIXELBUDGET_H
#define PIXELBUDGET_H

#include <QMutex>
#include <QWaitCondition>

// Memory for decoded pictures, shared by the threads that prepare pages: a thread claims what its
// picture will take before decoding it and waits while the others hold too much. A claim larger
// than the whole budget waits until nothing else is held and then runs alone.
class PixelBudget
{
public:
    // What one thread holds; given back when destroyed.
    class Claim
    {
    public:
        Claim() = default;
        Claim(Claim &&other) noexcept;
        Claim &operator=(Claim &&other) noexcept;
        Claim(const Claim &) = delete;
        Claim &operator=(const Claim &) = delete;
        ~Claim();

        void release();

    private:
        friend class PixelBudget;
        Claim(PixelBudget *budget, qint64 bytes) : budget(budget), bytes(bytes) { }

        PixelBudget *budget = nullptr;
        qint64 bytes = 0;
    };

    explicit PixelBudget(qint64 bytes);
    PixelBudget(const PixelBudget &) = delete;
    PixelBudget &operator=(const PixelBudget &) = delete;

    // Waits until `bytes` (at most the whole budget) are free and holds them.
    Claim claim(qint64 bytes);

    qint64 total() const
    {
        return size;
    }
    qint64 held() const;

    // The budget that page preparation decodes within: 1 GiB, as much as one picture may take.
    static PixelBudget &decoding();

private:
    void giveBack(qint64 bytes);

    const qint64 size;
    qint64 inUse = 0;
    mutable QMutex mutex;
    QWaitCondition freed;
};

#endif
