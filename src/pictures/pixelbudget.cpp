// SPDX-License-Identifier: GPL-3.0-or-later
#include "pixelbudget.h"

#include <QMutexLocker>

#include <utility>

PixelBudget::Claim::Claim(Claim &&other) noexcept :
    budget(std::exchange(other.budget, nullptr)), bytes(std::exchange(other.bytes, 0))
{ }

PixelBudget::Claim &PixelBudget::Claim::operator=(Claim &&other) noexcept
{
    if (this != &other) {
        release();
        budget = std::exchange(other.budget, nullptr);
        bytes = std::exchange(other.bytes, 0);
    }
    return *this;
}

PixelBudget::Claim::~Claim()
{
    release();
}

void PixelBudget::Claim::release()
{
    if (budget)
        budget->giveBack(bytes);
    budget = nullptr;
    bytes = 0;
}

PixelBudget::PixelBudget(qint64 bytes) : size(qMax<qint64>(1, bytes)) { }

PixelBudget::Claim PixelBudget::claim(qint64 bytes)
{
    const qint64 wanted = qBound<qint64>(0, bytes, size);
    QMutexLocker locker(&mutex);
    while (inUse + wanted > size)
        freed.wait(&mutex);
    inUse += wanted;
    return Claim(this, wanted);
}

qint64 PixelBudget::held() const
{
    QMutexLocker locker(&mutex);
    return inUse;
}

void PixelBudget::giveBack(qint64 bytes)
{
    {
        QMutexLocker locker(&mutex);
        inUse -= bytes;
    }
    freed.wakeAll();
}

PixelBudget &PixelBudget::decoding()
{
    static PixelBudget budget(qint64(1) << 30);
    return budget;
}
