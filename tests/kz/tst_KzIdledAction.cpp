/*
 * Checks that queued idle actions run one per idle pass, in the order they were queued. The first
 * test drives a queue of its own by hand; the second uses the shared instance and lets the event
 * loop do the passes, with one action that throws.
 */
#include "BrcTest.h"
#include "KzSysTestSupport.h"
#include "kz/KzIdledAction.h"
#include "platform/mtExceptions.h"

class TestKzIdledAction : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onePerIdlePass()
    {
        TIdleQueue queue;
        QStringList runs;
        for (const char* s : { "a", "b", "c" })
            queue.Enqueue([&runs, s] { runs << QString::fromLatin1(s); });
        QList<bool> dones;
        for (int i = 0; i < 3; ++i) {
            // Starts as true so that the handler itself must clear it while actions remain; it
            // stays true on the third pass, which empties the queue.
            bool done = true;
            queue.AppIdleHandler(done);
            dones << done;
            QCOMPARE(runs.size(), i + 1);
        }
        QCOMPARE(dones, (QList<bool> { false, false, true }));
        QCOMPARE(runs.join(QString()), QStringLiteral("abc"));
    }

    void runsFromTheEventLoopAndReportsFailures()
    {
        TReportSink sink;
        QStringList runs;
        EnqueueIdleAction([&] { runs << QStringLiteral("1"); });
        EnqueueIdleAction([&] {
            runs << QStringLiteral("2");
            throw Exception(QStringLiteral("idle failure"));
        });
        EnqueueIdleAction([&] { runs << QStringLiteral("3"); });
        QVERIFY(runs.isEmpty());
        QVERIFY(WaitUntil([&] { return runs.size() == 3; }));
        QTest::qWait(50);
        QCOMPARE(runs.join(QString()), QStringLiteral("123"));
        QCOMPARE(TIdleQueue::Instance().Count(), 0);
        // The exception is reported as class name and message, and action 3 still runs after it.
        QCOMPARE(sink.Texts(), QStringList { QStringLiteral("Exception: idle failure") });
    }
};

BRC_TEST_MAIN(TestKzIdledAction)
#include "tst_KzIdledAction.moc"
