// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include "pictures/pixelbudget.h"

#include <QList>
#include <QThreadPool>
#include <QtConcurrent>

#include <atomic>

// The memory that threads preparing pages share: never more held than the budget, a claim larger
// than the whole budget held alone, and every claim granted in the end.
class TestPixelBudget : public QObject
{
    Q_OBJECT

private slots:
    void claimsNeverExceedTheBudget_data();
    void claimsNeverExceedTheBudget();
    void releasedClaimIsGivenBack();
};

void TestPixelBudget::claimsNeverExceedTheBudget_data()
{
    QTest::addColumn<QList<qint64>>("claims");

    QTest::newRow("each a third") << QList<qint64>(24, 34);
    QTest::newRow("each more than half") << QList<qint64>(16, 60);
    QTest::newRow("one larger than all")
        << QList<qint64>({ 10, 20, 500, 30, 10, 100, 40, 70, 1000, 5 });
    QTest::newRow("nothing") << QList<qint64>(8, 0);
}

void TestPixelBudget::claimsNeverExceedTheBudget()
{
    QFETCH(QList<qint64>, claims);

    PixelBudget budget(100);
    QThreadPool pool;
    pool.setMaxThreadCount(8);
    std::atomic<qint64> mostHeld { 0 };
    std::atomic_int alongsideAWholeClaim { 0 };
    QList<QFuture<void>> runs;
    for (const qint64 bytes : std::as_const(claims)) {
        runs << QtConcurrent::run(&pool, [&, bytes] {
            const PixelBudget::Claim claim = budget.claim(bytes);
            // Work while holding it, so that other threads come to claim meanwhile.
            volatile qint64 sum = 0;
            for (int i = 0; i < 200000; ++i)
                sum = sum + i;
            const qint64 held = budget.held();
            qint64 most = mostHeld;
            while (held > most && !mostHeld.compare_exchange_weak(most, held)) { }
            if (bytes >= budget.total() && held != budget.total())
                ++alongsideAWholeClaim;
        });
    }
    for (QFuture<void> &run : runs)
        run.waitForFinished();

    QVERIFY(mostHeld <= budget.total());
    QCOMPARE(alongsideAWholeClaim.load(), 0);
    QCOMPARE(budget.held(), 0);
}

void TestPixelBudget::releasedClaimIsGivenBack()
{
    PixelBudget budget(100);
    PixelBudget::Claim first = budget.claim(70);
    QCOMPARE(budget.held(), 70);
    PixelBudget::Claim moved = std::move(first);
    QCOMPARE(budget.held(), 70);
    first.release();
    QCOMPARE(budget.held(), 70);
    moved = budget.claim(20);
    QCOMPARE(budget.held(), 20);
    moved.release();
    QCOMPARE(budget.held(), 0);
}

PAGINOR_TEST_MAIN(TestPixelBudget)
#include "tst_pixelbudget.moc"
