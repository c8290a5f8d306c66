/*
 * Checks the thread base class and its signal: starting, asking threads to end, the exception
 * policy, calls made on the main thread, self-freeing and a program exit with a thread still
 * running. Small thread classes play the cases, and their atomics tell the test how far the body
 * has come. The count of running threads is shared by the whole process, so a test must leave none
 * behind or the exact counts in later tests fail. The exit case needs a process of its own, so the
 * program starts itself again with a special argument, which the early main catches.
 */
#include "BrcTest.h"
#include "KzSysTestSupport.h"
#include "kz/KzExceptionReportU.h"
#include "kz/KzThreadUtilsU.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <cstdio>
#include <stdexcept>

namespace {

// Ignores Terminate until Release is called (or never, in the exit test).
class TStubbornThread : public TKzBaseThread {
public:
    // The loop looks at this flag alone and not at Terminated(), which is what makes the thread
    // deaf to Terminate.
    std::atomic<bool> Release { false };
    std::atomic<bool> Running { false };
    ~TStubbornThread() override
    {
        // Release comes first, or WaitFor would never return. The wait belongs in this destructor
        // because the running body still reads this class's members.
        Release = true;
        WaitFor();
    }

protected:
    void DoExecute() override
    {
        // Tells a test that the body is really looping, so that a request to end does not reach a
        // thread that has yet to begin.
        Running = true;
        while (!Release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};

class TPoliteThread : public TKzBaseThread {
public:
    // Stopped here, while DoExecute is still this class's: the base's
    // destructor would stop it only after this part is gone.
    ~TPoliteThread() override
    {
        Terminate();
        WaitFor();
    }

protected:
    void DoExecute() override
    {
        while (!Terminated())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
};

// Records the steps of the exception policy.
class TThrowingThread : public TKzBaseThread {
public:
    // The kinds are an error of the Exception family, a plain standard error, and an Exception
    // whose handler throws in its turn.
    enum TKind { tkException, tkStdError, tkHandlerThrows };
    explicit TThrowingThread(TKind aKind)
        : FKind(aKind)
    {
    }
    ~TThrowingThread() override { WaitFor(); }
    std::atomic<bool> Handled { false };
    std::atomic<bool> After { false };

protected:
    void DoExecute() override
    {
        if (FKind == tkStdError)
            throw std::runtime_error("plain");
        throw EConvertError(QStringLiteral("body failed"));
    }
    void DoHandleException(const Exception& E) override
    {
        // Set before the possible throw, so a handler that fails still counts as called.
        Handled = true;
        if (FKind == tkHandlerThrows)
            throw Exception(QStringLiteral("handler failed"));
        // The base's handler makes the report, so a handled error is reported through this call.
        TKzBaseThread::DoHandleException(E);
    }
    void DoAfterExecute() override { After = true; }

private:
    TKind FKind;
};

class TSelfFreeingThread : public TKzBaseThread {
public:
    // Static because the object is gone when the test asks. It keeps its value between uses, so it
    // has to be cleared before a new thread starts.
    static inline std::atomic<bool> Destroyed { false };
    ~TSelfFreeingThread() override { Destroyed = true; }

protected:
    void DoExecute() override { }
};

// Child mode: leaves a thread running when the program ends.
int RunChildWithRunningThread(int argc, char** argv)
{
    {
        QCoreApplication app(argc, argv);
        TKzBaseThread::ExitWaitMilliSecs = 200;
        // Not deleted on purpose: the destructor would release the loop and wait for it, and
        // nothing would be left running.
        auto* t = new TStubbornThread; // never released: it is still running at exit
        t->Start();
        while (!t->Running)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } // the application object's end asks the thread to stop and waits 200 ms
    std::printf("still running: %d\n", TKzBaseThread::GetThreadCount());
    // The parent reads this line through a pipe, where output is buffered, so it is pushed out
    // before the exit begins.
    std::fflush(stdout);
    return 0;
}

} // namespace

class TestKzThreadUtils : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void signal()
    {
        TKzSignal s;
        QVERIFY(!s.IsSignaled());
        s.Signal();
        QVERIFY(s.IsSignaled());
        // Asking twice shows that a query does not use the signal up; only Reset clears it.
        QVERIFY(s.IsSignaled());
        QVERIFY(s.WaitFor(0));
        s.Reset();
        QVERIFY(!s.IsSignaled());
        QVERIFY(!s.WaitFor(10));
    }

    void notifyWaitsBounded_data()
    {
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<int>("minMs");
        QTest::addColumn<int>("maxMs");
        QTest::newRow("zero") << 0 << 0 << 40;
        QTest::newRow("negative") << -5 << 0 << 40;
        // The wait goes by whole sleeps, so asking for 120 ms takes at least 140. The wide upper
        // limit leaves room for a busy machine.
        QTest::newRow("120 ms sleeps three times") << 120 << 140 << 1500;
    }
    void notifyWaitsBounded()
    {
        QFETCH(int, waitMs);
        QFETCH(int, minMs);
        QFETCH(int, maxMs);
        TStubbornThread t;
        t.Start();
        QVERIFY(WaitUntil([&] { return t.Running.load(); }));
        QCOMPARE(TKzBaseThread::GetThreadCount(), 1);
        QElapsedTimer timer;
        timer.start();
        TKzBaseThread::NotifyAllThreadsToTerminate(waitMs);
        const qint64 ms = timer.elapsed();
        QVERIFY2(ms >= minMs && ms <= maxMs, qPrintable(QString::number(ms)));
        // The request to end is made even when the wait is zero or negative. The thread ignores it
        // and therefore stays in the count.
        QVERIFY(t.Terminated());
        QCOMPARE(TKzBaseThread::GetThreadCount(), 1);
    }

    void notifyEndsPoliteThreads()
    {
        QElapsedTimer timer;
        timer.start();
        TKzBaseThread::NotifyAllThreadsToTerminate(1000); // nothing registered
        QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed()))); // not the whole second
        TPoliteThread a, b;
        a.Start();
        b.Start();
        // Returns with the count already at 0, as both threads leave their loops about 2 ms after
        // being asked.
        TKzBaseThread::NotifyAllThreadsToTerminate(5000);
        QCOMPARE(TKzBaseThread::GetThreadCount(), 0);
        QVERIFY(a.WaitFor(5000) && b.WaitFor(5000));
    }

    void exceptionPolicy_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("after");
        QTest::addColumn<bool>("fatal");
        QTest::addColumn<QString>("reported");
        QTest::newRow("Exception is handled") << int(TThrowingThread::tkException) << true << false
                                              << QStringLiteral("EConvertError: body failed");
        QTest::newRow("other object is fatal") << int(TThrowingThread::tkStdError) << false << true
                                               << QStringLiteral("std::runtime_error: plain");
        QTest::newRow("handler that throws is fatal") << int(TThrowingThread::tkHandlerThrows) << false
                                                      << true << QStringLiteral("Exception: handler failed");
    }
    // An Exception that its handler copes with lets DoAfterExecute run and leaves no fatal
    // exception. An error of another type skips the handler, and a throwing handler replaces the
    // first error with its own; both end as fatal, without DoAfterExecute. Each row expects
    // exactly one report, and the thread leaves the count either way.
    void exceptionPolicy()
    {
        QFETCH(int, kind);
        QFETCH(bool, after);
        QFETCH(bool, fatal);
        QFETCH(QString, reported);
        TReportSink sink;
        TThrowingThread t { TThrowingThread::TKind(kind) };
        t.Start();
        QVERIFY(t.WaitFor(5000));
        QCOMPARE(t.Handled.load(), kind != TThrowingThread::tkStdError);
        QCOMPARE(t.After.load(), after);
        QCOMPARE(bool(t.FatalException()), fatal);
        QCOMPARE(TKzBaseThread::GetThreadCount(), 0);
        QCOMPARE(sink.Texts(), QStringList { reported });
    }

    void startTwiceIsRejected()
    {
        TPoliteThread t;
        t.Start();
        // The second Start throws in the caller and leaves the running thread untouched, so it
        // still has to be ended in the normal way.
        QVERIFY_THROWS_EXCEPTION(EAssertionFailed, t.Start());
        t.Terminate();
        QVERIFY(t.WaitFor(5000));
    }

    void countByType()
    {
        TStubbornThread s1, s2;
        TPoliteThread p;
        s1.Start();
        s2.Start();
        p.Start();
        auto& list = TKzBaseThreadList::Instance();
        // Counting by the base class takes in threads of derived classes, here 2 stubborn and 1
        // polite, so it must equal the total.
        QCOMPARE(list.GetCountByThreadType<TKzBaseThread>(), TKzBaseThread::GetThreadCount());
        QCOMPARE(list.GetCountByThreadType<TStubbornThread>(), 2);
        QCOMPARE(list.GetCountByThreadType<TPoliteThread>(), 1);
    }

    void synchronizeAndOnTerminateRunOnMainThread()
    {
        class TSyncThread : public TKzBaseThread {
        public:
            std::atomic<bool> SyncOnMain { false };
            ~TSyncThread() override { WaitFor(); }

        protected:
            void DoExecute() override
            {
                // The main thread sits in WaitFor meanwhile, so that wait has to carry out the
                // calls sent to it; otherwise both threads would wait for each other until the 5 s
                // ran out.
                Synchronize([this] {
                    SyncOnMain = QThread::currentThread() == QCoreApplication::instance()->thread();
                });
            }
        };
        TSyncThread t;
        bool terminateOnMain = false;
        t.OnTerminate = [&](TKzBaseThread*) {
            terminateOnMain = QThread::currentThread() == QCoreApplication::instance()->thread();
        };
        t.Start();
        QVERIFY(t.WaitFor(5000));
        QVERIFY(t.SyncOnMain);
        QVERIFY(terminateOnMain);
    }

    void freeOnTerminate()
    {
        TSelfFreeingThread::Destroyed = false;
        auto* t = new TSelfFreeingThread;
        t->SetFreeOnTerminate(true);
        // From here on the thread may delete itself at any moment, so the pointer must not be used
        // again. The static flag is watched instead.
        t->Start();
        QVERIFY(WaitUntil([] { return TSelfFreeingThread::Destroyed.load(); }));
        QCOMPARE(TKzBaseThread::GetThreadCount(), 0);
    }

    void programExitsWithThreadStillRunning()
    {
        QProcess child;
        // Error output joins the normal output, so the checks below also see messages that a
        // sanitizer or an abort writes there.
        child.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer timer;
        timer.start();
        child.start(QCoreApplication::applicationFilePath(),
            BrcTest::SelfArguments() << QStringLiteral("--exit-with-running-thread"));
        QVERIFY(child.waitForFinished(60000));
        const QByteArray out = child.readAll();
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 0, out.constData());
        QVERIFY2(!out.contains("Sanitizer") && !out.contains("terminate"), out.constData());
        QVERIFY2(out.contains("still running: 1"), out.constData());
        QVERIFY(timer.elapsed() >= 200); // the bounded exit wait ran
    }
};

namespace {
int TestKzThreadUtilsEarlyMain(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--exit-with-running-thread") == 0)
        return RunChildWithRunningThread(argc, argv);
    // Means that no child mode was asked for, as opposed to the 0 that a finished child run
    // returns.
    return -1;
}
}

BRC_TEST_MAIN_EARLY(TestKzThreadUtils, TestKzThreadUtilsEarlyMain)

#include "tst_KzThreadUtils.moc"
