/*
 * Checks a throttle that passes the first event of a burst on at once, holds back the later ones
 * and delivers the last of them when the interval ends or the pending call is forced. The tests
 * work in real time: they sleep between events without running the event loop, then let it run so
 * the timer can fire.
 */
#include "BrcTest.h"
#include "KzSysTestSupport.h"
#include "kz/KzEventThrottlingU.h"
#include "platform/mtExceptions.h"

namespace {

struct TCall {
    qint64 AtMs;
    QObject* Sender;
};

// Sleeps until aMs after the start of aClock, without running events.
void SleepUntil(const QElapsedTimer& aClock, qint64 aMs)
{
    const qint64 left = aMs - aClock.elapsed();
    if (left > 0)
        QThread::msleep(left);
}

} // namespace

class TestKzEventThrottling : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Events at 0, 50 and 120 ms into a 200 ms throttle; with forceAt, ForcePendingCall then.
    void burstIsMerged_data()
    {
        QTest::addColumn<int>("forceAt");
        QTest::newRow("timer") << -1;
        QTest::newRow("forced at 150 ms") << 150;
    }
    void burstIsMerged()
    {
        QFETCH(int, forceAt);
        QObject owner, s0, s50, s120;
        QElapsedTimer clock;
        std::vector<TCall> calls;
        // Not deleted here, because the throttle belongs to owner and goes with it.
        auto* throttle = new TEventThrottling(
            &owner,
            [&](QObject* s) {
                calls.push_back({ clock.elapsed(), s });
            },
            200);
        clock.start();
        throttle->DebouncedEvent(&s0);
        SleepUntil(clock, 50);
        throttle->DebouncedEvent(&s50);
        SleepUntil(clock, 120);
        throttle->DebouncedEvent(&s120);
        // Past about 180 of the 200 ms the last event might fall into the next interval, so a slow
        // machine skips the test instead of failing it.
        if (clock.elapsed() >= 180)
            QSKIP("machine too slow to feed the events inside the interval");
        QCOMPARE(int(calls.size()), 1);
        QCOMPARE(calls[0].Sender, &s0);
        if (forceAt >= 0) {
            SleepUntil(clock, forceAt);
            throttle->ForcePendingCall();
            QCOMPARE(int(calls.size()), 2);
        } else {
            QVERIFY(WaitUntil([&] { return calls.size() == 2; }));
            // The lower bound tolerates a timer that is 10 ms early, the upper one a busy machine.
            QVERIFY2(
                calls[1].AtMs >= 190 && calls[1].AtMs <= 1500, qPrintable(QString::number(calls[1].AtMs)));
        }
        QCOMPARE(calls[1].Sender, &s120);
        // Waits longer than one interval, so a wrong third call would have time to show up.
        QTest::qWait(300);
        QCOMPARE(int(calls.size()), 2);
        QVERIFY(!throttle->HasPendingCall());
    }

    void nullSenderRearmsButCallsNothing()
    {
        QObject owner, s0;
        int calls = 0;
        auto* throttle = new TEventThrottling(
            &owner, [&](QObject*) { ++calls; }, 100);
        throttle->DebouncedEvent(&s0);
        // The null sender takes the pending place, yet when the interval ends the handler is not
        // called and the count stays at 1.
        throttle->DebouncedEvent(nullptr);
        QVERIFY(throttle->HasPendingCall());
        QVERIFY(WaitUntil([&] { return !throttle->HasPendingCall(); }));
        QCOMPARE(calls, 1);
    }

    void wrappedHandlerReportsAndOutlivesOwner()
    {
        TReportSink sink;
        TNotifyEvent handler;
        QObject s0;
        {
            QObject owner;
            handler = TEventThrottling::Wrap(
                [](QObject*) { throw Exception(QStringLiteral("handler")); }, 100, &owner);
            // The exception does not leave the wrapped handler; it ends up as a report in the
            // sink.
            handler(&s0);
            QCOMPARE(sink.Texts(), QStringList { QStringLiteral("Exception: handler") });
        }
        handler(&s0); // the throttle died with its owner: nothing happens
        QCOMPARE(int(sink.Reports().size()), 1);
    }
};

BRC_TEST_MAIN(TestKzEventThrottling)
#include "tst_KzEventThrottlingU.moc"
