/*
 * Checks that a delayed call runs exactly once from the event loop, that calls with equal delay
 * keep their order, and that a throwing one is reported instead of repeated. The pending count
 * must return to zero in both cases.
 */
#include "BrcTest.h"
#include "KzSysTestSupport.h"
#include "kz/KzOneTimeExec.h"
#include "platform/mtExceptions.h"

class TestKzOneTimeExec : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameDelayRunsEachOnceInOrder()
    {
        QStringList runs;
        QElapsedTimer t;
        t.start();
        RunOnceAfterDelay([&] { runs << QStringLiteral("a"); }, 30);
        RunOnceAfterDelay([&] { runs << QStringLiteral("b"); }, 30);
        QCOMPARE(PendingRunOnceCount(), 2);
        QVERIFY(WaitUntil([&] { return runs.size() == 2; }));
        // The limit of 25 leaves 5 ms of tolerance for a timer that fires slightly early.
        QVERIFY(t.elapsed() >= 25);
        // Waits well beyond the 30 ms delay, so a second run would show up in the list.
        QTest::qWait(100);
        QCOMPARE(runs, (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
        QCOMPARE(PendingRunOnceCount(), 0);
    }

    void throwingProcIsReportedAndNeverRerun()
    {
        TReportSink sink;
        int calls = 0;
        RunOnceAfterDelay(
            [&] {
                ++calls;
                throw EConvertError(QStringLiteral("late failure"));
            },
            0);
        QVERIFY(WaitUntil([&] { return calls == 1; }));
        QTest::qWait(100);
        QCOMPARE(calls, 1);
        QCOMPARE(PendingRunOnceCount(), 0);
        QCOMPARE(sink.Texts(), QStringList { QStringLiteral("EConvertError: late failure") });
    }
};

BRC_TEST_MAIN(TestKzOneTimeExec)
#include "tst_KzOneTimeExec.moc"
