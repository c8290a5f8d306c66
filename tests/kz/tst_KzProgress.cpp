// Long work under a progress run: the work runs on a worker thread while the
// calling thread goes on with its events, or in slices on the calling
// thread; what it raises comes back to the caller; a cancel stops it where it
// looks; the work's progress is found by the routines deep inside it.

#include "BrcTest.h"
#include "kz/KzProgressU.h"

#include <QThread>
#include <QTimer>
#include <atomic>

class TestKzProgress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The work runs elsewhere; meanwhile the calling thread's timers fire.
    void workRunsOffTheCallingThread()
    {
        TKzProgressRun run(QStringLiteral("Work"));
        std::atomic<int> ticks { 0 };
        QTimer timer;
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        timer.start();
        QThread* worker = nullptr;
        TKzProgress* current = nullptr;
        run.OnWorker([&](TKzProgress&) {
            worker = QThread::currentThread();
            current = KzCurrentProgress();
            // Until the calling thread has turned its loop a few times.
            while (ticks.load() < 5)
                QThread::msleep(5);
        });
        QVERIFY(worker && worker != QThread::currentThread());
        QVERIFY(ticks.load() >= 5);
        QCOMPARE(current, &run.Progress());
        QCOMPARE(KzCurrentProgress(), nullptr);
    }

    // What the work raises is raised to the caller.
    void failuresReachTheCaller()
    {
        TKzProgressRun run(QStringLiteral("Work"));
        try {
            run.OnWorker([](TKzProgress&) { throw Exception(QStringLiteral("The file is damaged")); });
            QFAIL("no error");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), QStringLiteral("The file is damaged"));
        }
    }

    // A cancel stops the work where it looks, and the slices between two calls.
    void cancelStops()
    {
        TKzProgressRun run(QStringLiteral("Work"));
        bool wentOn = false;
        QVERIFY_THROWS_EXCEPTION(EKzCancelled, run.OnWorker([&](TKzProgress& aProgress) {
            aProgress.Cancel();
            aProgress.CheckCancelled();
            wentOn = true;
        }));
        QVERIFY(!wentOn);
        TKzProgressRun sliced(QStringLiteral("Slices"));
        int calls = 0;
        QVERIFY_THROWS_EXCEPTION(EKzCancelled, sliced.InSlices([&](TKzProgress& aProgress) {
            if (++calls == 3)
                aProgress.Cancel();
            return false;
        }));
        QCOMPARE(calls, 3);
        // A work cancelled before it starts does not start.
        bool started = false;
        QVERIFY_THROWS_EXCEPTION(EKzCancelled, sliced.OnWorker([&](TKzProgress&) { started = true; }));
        QVERIFY(!started);
    }

    // Slices run on the calling thread until one says it is done.
    void slicesRunUntilDone()
    {
        TKzProgressRun run(QStringLiteral("Slices"));
        int calls = 0;
        bool found = true;
        run.InSlices([&](TKzProgress& aProgress) -> bool {
            found = found && KzCurrentProgress() == &aProgress;
            return ++calls == 4;
        });
        QCOMPARE(calls, 4);
        QVERIFY(found);
    }
};

BRC_TEST_MAIN(TestKzProgress)
#include "tst_KzProgress.moc"
