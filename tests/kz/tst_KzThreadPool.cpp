/*
 * Checks how the pool shares queued items among its workers, grows and trims their number, stops,
 * reports errors and fires its events. Items that block on gates hold workers busy, so a test can
 * read the counts while the state stands still, then open the gates and wait for the outcome. The
 * queued procedures run on worker threads and write to atomics on the test's stack, so those must
 * live until the procedures are through. Declaration order therefore matters: where the pool is
 * declared before the gated items, the items' destructor opens the gates before the pool's
 * destructor runs.
 */
#include "BrcTest.h"
#include "KzSysTestSupport.h"
#include "kz/KzThreadPool.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <array>
#include <thread>

namespace {

// Items that block on their own gate and record the worker that ran them.
struct TGatedItems {
    // One more than the pool's default maximum of 5 workers, so with six gated items exactly one
    // has to stay queued.
    static constexpr int N = 6;
    std::array<std::shared_ptr<TKzSignal>, N> Gates;
    // Null until item i has started. The pointers are only compared to see which worker ran what,
    // not followed, because the worker may have left the pool by then.
    std::array<std::atomic<TKzWorkerThread*>, N> Workers {};
    std::atomic<int> Started { 0 };
    std::atomic<int> Finished { 0 };
    std::atomic<int> Queued { 0 };

    // The gates are made here, before the first item is queued, since a running item uses its gate
    // without a null check.
    TGatedItems()
    {
        for (auto& g : Gates)
            g = std::make_shared<TKzSignal>();
    }
    // The items still running use the gates and this record: they are let
    // through and waited for (a pool declared first outlives its items).
    ~TGatedItems()
    {
        // The gates must open before the wait, or the loop would idle until the items' own 20 s
        // limit ran out. An item that the pool drops never raises Finished, so dropping a gated
        // one would cost the full 60 s here.
        ReleaseAll();
        QDeadlineTimer until(60000);
        while (Finished.load() < Queued.load() && !until.hasExpired())
            std::this_thread::yield();
    }
    void ReleaseAll()
    {
        for (auto& g : Gates)
            g->Signal();
    }
    void Queue(TKzThreadPool& aPool, int i, bool aCritical = false)
    {
        // Counted before the pool gets the item, so Finished cannot overtake Queued and the
        // destructor knows how many to wait for.
        ++Queued;
        aPool.QueueAnonymousMethod(
            [this, i](TKzWorkerThread* t) {
                // Stored before Started goes up: a test that has seen the new count can rely on
                // the worker pointer being there.
                Workers[i] = t;
                ++Started;
                // The limit lets an item end by itself after 20 s if a failed check leaves its
                // gate shut.
                Gates[i]->WaitFor(20000);
                // Has to stay the item's last use of this record, because the destructor lets the
                // record go once this count is reached.
                ++Finished;
            },
            aCritical);
    }
};

} // namespace

class TestKzThreadPool : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sixLongItemsUseFiveWorkers()
    {
        TKzThreadPool pool;
        TGatedItems items;
        for (int i = 0; i < TGatedItems::N; ++i)
            items.Queue(pool, i);
        QVERIFY(WaitUntil([&] { return items.Started == 5; }));
        QCOMPARE(pool.WorkerCount(), 5);
        QCOMPARE(pool.QueuedItemCount(), 1);
        QCOMPARE(pool.GetRunningThreadCount(), 5);
        // Item 5, the last one queued, is the one left waiting.
        QVERIFY(!items.Workers[5]);

        // Only the worker of item 2 becomes free, so it must be the one that takes item 5, without
        // a new worker being made.
        items.Gates[2]->Signal();
        QVERIFY(WaitUntil([&] { return items.Started == 6; }));
        QCOMPARE(items.Workers[5].load(), items.Workers[2].load());
        QCOMPARE(pool.WorkerCount(), 5);

        // Once all are idle, one more item runs on the first worker and the idle
        // workers beyond the minimum of 1 leave the pool.
        items.ReleaseAll();
        // Finished goes up while the item is still inside its worker, so the busy count must be
        // awaited too before the workers count as idle.
        QVERIFY(WaitUntil([&] { return items.Finished == 6 && pool.BusyWorkerCount() == 0; }));
        std::atomic<TKzWorkerThread*> last { nullptr };
        pool.QueueAnonymousMethod([&](TKzWorkerThread* t) { last = t; });
        // Read without waiting: the drop from 5 workers to 1 must be done by the time the queueing
        // call returns.
        QCOMPARE(pool.WorkerCount(), 1);
        QVERIFY(WaitUntil([&] { return last.load() != nullptr; }));
        QCOMPARE(last.load(), items.Workers[0].load());
    }

    // Values out of range are ignored, not clamped: 0 and 65 both leave the maximum at 5, while 64
    // is accepted. In the same way a minimum of 0 leaves the 3 set before it.
    void countSetters()
    {
        TKzThreadPool pool;
        QCOMPARE(pool.MaxThreadCount(), 5);
        QCOMPARE(pool.MinRunningThreadCount(), 1);
        pool.SetMaxThreadCount(0);
        pool.SetMaxThreadCount(65);
        QCOMPARE(pool.MaxThreadCount(), 5);
        pool.SetMaxThreadCount(64);
        QCOMPARE(pool.MaxThreadCount(), 64);
        pool.SetMinRunningThreadCount(3);
        pool.SetMinRunningThreadCount(0);
        QCOMPARE(pool.MinRunningThreadCount(), 3);
        pool.SetMinRunningThreadCount(1);
        QCOMPARE(pool.MinRunningThreadCount(), 1);
    }

    // A single empty item is enough to bring up three workers, although the maximum is 2.
    void minimumAboveMaximumKeepsMinimum()
    {
        TKzThreadPool pool;
        pool.SetMinRunningThreadCount(3);
        pool.SetMaxThreadCount(2);
        pool.QueueAnonymousMethod([](TKzWorkerThread*) {});
        QCOMPARE(pool.WorkerCount(), 3);
    }

    void stopAndCriticalItems_data()
    {
        QTest::addColumn<bool>("keepCritical");
        QTest::addColumn<bool>("extract");
        QTest::addColumn<int>("queuedAfterStop");
        QTest::addColumn<bool>("criticalRunsAtDestroy");
        QTest::newRow("keep critical") << true << false << 1 << true;
        QTest::newRow("keep critical, handed back") << true << true << 1 << false;
        QTest::newRow("drop all") << false << false << 0 << false;
    }
    void stopAndCriticalItems()
    {
        QFETCH(bool, keepCritical);
        QFETCH(bool, extract);
        QFETCH(int, queuedAfterStop);
        QFETCH(bool, criticalRunsAtDestroy);
        TGatedItems items;
        std::atomic<bool> normalRan { false };
        std::atomic<bool> criticalRan { false };
        // Starts as true, so a false at the end can only come from the critical item having run
        // with a null worker.
        bool criticalHadWorker = true;
        {
            TKzThreadPool pool;
            pool.SetMaxThreadCount(1);
            items.Queue(pool, 0);
            // The only worker must be inside the gated item before the other two are queued;
            // otherwise the count of 2 below could include the gated item.
            QVERIFY(WaitUntil([&] { return items.Started == 1; }));
            pool.QueueAnonymousMethod([&](TKzWorkerThread*) { normalRan = true; });
            pool.QueueAnonymousMethod(
                [&](TKzWorkerThread* t) {
                    criticalRan = true;
                    criticalHadWorker = t != nullptr;
                },
                true);
            QCOMPARE(pool.QueuedItemCount(), 2);
            pool.Stop(keepCritical);
            QCOMPARE(pool.QueuedItemCount(), queuedAfterStop);
            items.ReleaseAll();
            pool.WaitForThreadsToTerminate(20);
            QCOMPARE(pool.GetRunningThreadCount(), 0);
            // The stopped worker leaves the kept item alone even after its gate opens. Running it
            // is left to the pool's destructor.
            QVERIFY(!criticalRan);
            // Taking the items out moves their ownership to the caller, so the critical one is
            // freed unrun with this vector and the pool's end finds nothing to run.
            if (extract) {
                auto back = pool.ExtractQueuedItems();
                QCOMPARE(int(back.size()), 1);
                QVERIFY(back[0]->IsCritical());
            }
        }
        QVERIFY(!normalRan);
        QCOMPARE(criticalRan.load(), criticalRunsAtDestroy);
        if (criticalRunsAtDestroy)
            QVERIFY(!criticalHadWorker);
    }

    void throwingItemIsReportedAndWorkerGoesOn()
    {
        TReportSink sink;
        TKzThreadPool pool;
        pool.SetMaxThreadCount(1);
        TGatedItems items;
        // Holds the single worker until both the throwing item and its successor are queued behind
        // it.
        items.Queue(pool, 0);
        pool.QueueAnonymousMethod([](TKzWorkerThread*) { throw EConvertError(QStringLiteral("boom")); });
        std::atomic<bool> nextRan { false };
        pool.QueueAnonymousMethod([&](TKzWorkerThread*) { nextRan = true; });
        items.ReleaseAll();
        QVERIFY(WaitUntil([&] { return nextRan.load(); }));
        QCOMPARE(sink.Texts(), QStringList { QStringLiteral("EConvertError: boom") });
        // Still one worker and one running thread: the exception ended the item, not the thread.
        QCOMPARE(pool.WorkerCount(), 1);
        QCOMPARE(pool.GetRunningThreadCount(), 1);
    }

    void itemWithoutProcedureIsReported()
    {
        TReportSink sink;
        TKzThreadPool pool;
        std::atomic<bool> after { false };
        pool.QueueWorkItem(std::make_unique<TKzAnonymousWorkItem>(), false);
        pool.QueueAnonymousMethod([&](TKzWorkerThread*) { after = true; });
        // Both conditions are needed, as the second item may run on another worker and finish
        // before the first one's report is made.
        QVERIFY(WaitUntil([&] { return after.load() && !sink.Reports().empty(); }));
        QVERIFY(sink.Texts().first().startsWith(QStringLiteral("EAssertionFailed: Assertion failure")));
    }

    void cancellationToken_data()
    {
        QTest::addColumn<bool>("withToken");
        QTest::newRow("without") << false;
        QTest::newRow("with") << true;
    }
    // Without a token, signalling does nothing and the item goes on answering false; no token is
    // made on demand.
    void cancellationToken()
    {
        QFETCH(bool, withToken);
        TKzAnonymousWorkItem item(false, withToken);
        QVERIFY(!item.IsCancellationTokenSignaled());
        item.SignalCancellationToken();
        QCOMPARE(item.IsCancellationTokenSignaled(), withToken);
        QCOMPARE(bool(item.CancellationToken()), withToken);
    }

    void tokenOutlivesFreedItem()
    {
        std::shared_ptr<TKzSignal> token;
        {
            TKzThreadPool pool;
            std::atomic<bool> ran { false };
            auto* item = pool.QueueAnonymousMethod([&](TKzWorkerThread*) { ran = true; }, false, true);
            token = item->CancellationToken();
            // The flag is set while the item is still running, so the token is checked only after
            // the pool's scope has closed.
            QVERIFY(WaitUntil([&] { return ran.load(); }));
        }
        QVERIFY(token->IsSignaled()); // the freed item woke its waiters
    }

    void waitZeroReturnsAtOnce()
    {
        TKzThreadPool pool;
        TGatedItems items;
        items.Queue(pool, 0);
        QElapsedTimer t;
        t.start();
        pool.WaitForThreadsToTerminate(0); // the gated item never ends by itself
        QVERIFY2(t.elapsed() < 500, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(pool.GetRunningThreadCount(), 1);
    }

    void eventsFire()
    {
        // Declared outside the pool's scope because the terminating event fires as late as the
        // pool's destruction.
        std::atomic<int> created { 0 }, queued { 0 }, run { 0 }, finished { 0 }, terminating { 0 };
        {
            TKzThreadPool pool;
            // The handler may put a worker of its own into the reference, which arrives null. Left
            // null, as here, the pool still gets a worker and the item runs.
            pool.OnCreateWorkerThread = [&](TKzThreadPool*, TKzWorkerThread*& w) {
                QVERIFY(!w);
                ++created;
            };
            pool.OnQueueWorkItem = [&](TKzThreadPool*, TKzWorkItem*) { ++queued; };
            pool.OnRunWorkItem = [&](TKzThreadPool*, TKzWorkItem*, TKzWorkerThread*) { ++run; };
            pool.OnFinishWorkItem = [&](TKzThreadPool*, TKzWorkItem*, TKzWorkerThread*, bool) { ++finished; };
            pool.OnTerminatingWorkerThread = [&](TKzThreadPool*, TKzWorkerThread*) { ++terminating; };
            pool.QueueAnonymousMethod([](TKzWorkerThread*) {});
            QVERIFY(WaitUntil([&] { return finished == 1; }));
        }
        QCOMPARE(created.load(), 1);
        QCOMPARE(queued.load(), 1);
        QCOMPARE(run.load(), 1);
        QCOMPARE(terminating.load(), 1);
    }
};

BRC_TEST_MAIN(TestKzThreadPool)
#include "tst_KzThreadPool.moc"
