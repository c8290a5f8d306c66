/*
 * Tests a queue that runs callables later from the event loop of the thread that queued them.
 * Entries wait in a list for each thread, which Count reports for the calling thread, and run in
 * order while WaitUntil lets events through. The cases cover nested queueing, entries tied to an
 * owner object, a worker thread, and exceptions, whose report is read from TReportSink.
 */
#include "BrcTest.h"
#include "KzSysTestSupport.h"
#include "kz/uProcQueue.h"
#include "platform/mtExceptions.h"

class TestProcQueue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void entriesRunInOrderOnePerRequest()
    {
        QStringList runs;
        ProcQueue::Enqueue([&] {
            runs << QStringLiteral("1");
            // Queued while the first entry runs, this one goes behind 2 and 3, which already wait,
            // hence the result "1234".
            ProcQueue::Enqueue([&] { runs << QStringLiteral("4"); });
        });
        ProcQueue::Enqueue([&] { runs << QStringLiteral("2"); });
        ProcQueue::Enqueue([&] { runs << QStringLiteral("3"); });
        QVERIFY(runs.isEmpty());
        QCOMPARE(ProcQueue::Count(), 3);
        QVERIFY(WaitUntil([&] { return runs.size() == 4; }));
        QCOMPARE(runs.join(QString()), QStringLiteral("1234"));
        QCOMPARE(ProcQueue::Count(), 0);
    }

    void destroyedOwnerDropsOnlyItsEntry()
    {
        QStringList runs;
        auto* owner = new QObject;
        QObject keeper;
        ProcQueue::Enqueue([&] { runs << QStringLiteral("a"); }, &keeper);
        ProcQueue::Enqueue([&] { runs << QStringLiteral("b"); }, owner);
        ProcQueue::Enqueue([&] { runs << QStringLiteral("c"); });
        // The owner dies before events are processed, so its entry is dropped at once: the count
        // falls from 3 to 2, and "b" never runs.
        delete owner;
        QCOMPARE(ProcQueue::Count(), 2);
        QVERIFY(WaitUntil([&] { return runs.size() == 2; }));
        QTest::qWait(50); // the spare request finds nothing to run
        QCOMPARE(runs.join(QString()), QStringLiteral("ac"));
    }

    void runsOnTheQueueingThread()
    {
        QThread worker;
        worker.start();
        QObject context;
        context.moveToThread(&worker);
        std::atomic<QThread*> ranOn { nullptr };
        // context lives in the worker thread, so the outer call is delivered there and Enqueue
        // itself runs on the worker.
        QMetaObject::invokeMethod(
            &context, [&] { ProcQueue::Enqueue([&] { ranOn = QThread::currentThread(); }); });
        QVERIFY(WaitUntil([&] { return ranOn.load() != nullptr; }));
        QCOMPARE(ranOn.load(), &worker);
        QCOMPARE(ProcQueue::Count(), 0); // the main thread's list is untouched
        // The worker must have stopped before the locals are destroyed, since destroying a running
        // QThread aborts the program.
        worker.quit();
        QVERIFY(worker.wait(10000));
    }

    void exceptionIsReportedWithCapturedStack_data()
    {
        QTest::addColumn<bool>("capture");
        QTest::newRow("without stack") << false;
        QTest::newRow("with stack") << true;
    }
    void exceptionIsReportedWithCapturedStack()
    {
        QFETCH(bool, capture);
        TReportSink sink;
        bool after = false;
        ProcQueue::Enqueue([] { throw Exception(QStringLiteral("x")); }, nullptr, capture);
        // This entry shows that an exception doesn't stop the queue. As it runs after the throwing
        // one, the report is already in the sink when the wait ends.
        ProcQueue::Enqueue([&] { after = true; });
        QVERIFY(WaitUntil([&] { return after; }));
        const QStringList texts = sink.Texts();
        QCOMPARE(texts.size(), 1);
        const QString marker = QStringLiteral("Exception: x [Original Callstack in ProcQueue.Enqueue]: ");
        if (capture) {
            QVERIFY2(texts[0].startsWith(marker), qPrintable(texts[0]));
            QVERIFY(texts[0].size() > marker.size());
        } else {
            QCOMPARE(texts[0], QStringLiteral("Exception: x"));
        }
    }
};

BRC_TEST_MAIN(TestProcQueue)
#include "tst_uProcQueue.moc"
