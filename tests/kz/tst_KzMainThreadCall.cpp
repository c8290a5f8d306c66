#include "BrcTest.h"
#include "kz/KzMainThreadCallU.h"
#include "kz/KzThreadUtilsU.h"
#include "platform/mtExceptions.h"

#include <atomic>
#include <thread>

class TestKzMainThreadCall : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runsOnMainThread()
    {
        std::atomic<bool> done { false };
        QThread* ranOn = nullptr;
        bool ran = false;
        std::thread worker([&] {
            ran = KzRunOnMainThreadAndWait([&] { ranOn = QThread::currentThread(); });
            done = true;
        });
        QTRY_VERIFY(done.load());
        worker.join();
        QVERIFY(ran);
        QCOMPARE(ranOn, QCoreApplication::instance()->thread());
    }

    void onMainThreadAtOnce()
    {
        int n = 0;
        QVERIFY(KzRunOnMainThreadAndWait([&] { ++n; }));
        QCOMPARE(n, 1);
    }

    void exceptionReachesCaller()
    {
        std::atomic<bool> done { false };
        QString message;
        std::thread worker([&] {
            try {
                KzRunOnMainThreadAndWait([] { throw Exception(QStringLiteral("boom")); });
            } catch (const Exception& e) {
                message = e.Message();
            }
            done = true;
        });
        QTRY_VERIFY(done.load());
        worker.join();
        QCOMPARE(message, QStringLiteral("boom"));
    }

    void withdrawnWhileMainThreadBlocked()
    {
        // The main thread joins the worker: the request is withdrawn, not deadlocked,
        // and never runs later.
        bool ran = true;
        bool executed = false;
        {
            TKzMainThreadBlockedScope blocked;
            QVERIFY(KzMainThreadIsBlocked());
            std::thread worker([&] { ran = KzRunOnMainThreadAndWait([&] { executed = true; }); });
            worker.join();
        }
        QVERIFY(!KzMainThreadIsBlocked());
        QVERIFY(!ran);
        QCoreApplication::processEvents();
        QVERIFY(!executed);
    }

    void requestWaitingWhenMainThreadBlocks()
    {
        // A worker already waiting wakes up when the main thread starts blocking.
        std::atomic<int> state { 0 };
        std::thread worker([&] {
            state = 1;
            state = KzRunOnMainThreadAndWait([] {}) ? 2 : 3;
        });
        while (state.load() == 0)
            QThread::msleep(1);
        QThread::msleep(30); // the request is posted and waiting
        {
            TKzMainThreadBlockedScope blocked;
            worker.join();
        }
        QCOMPARE(state.load(), 3);
        QCoreApplication::processEvents();
    }
    void threadWaitForDoesNotDeadlockOnWorkersBox()
    {
        // The main thread joins a worker that asks for a main-thread call (as a
        // message box would): the request is withdrawn and the join completes.
        class TAsker : public TKzBaseThread {
        public:
            std::atomic<int> Result { 0 };

        protected:
            void DoExecute() override
            {
                Result = KzRunOnMainThreadAndWait([] {}) ? 2 : 3;
            }
        };
        TAsker t;
        t.Start();
        QVERIFY(t.WaitFor(10000));
        QCOMPARE(t.Result.load(), 3);
        QCoreApplication::processEvents();
    }
};

BRC_TEST_MAIN(TestKzMainThreadCall)
#include "tst_KzMainThreadCall.moc"
