// The one wait of the window's thread: it runs the thread's events until its
// condition holds, ends as soon as an object it guards is gone, wakes for
// what a worker changes, keeps its bound, and nests.

#include "BrcTest.h"
#include "kz/KzWaitU.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <memory>
#include <thread>

namespace {

// Runs aCall on the calling thread once its events are handled next.
void Later(QObject* aContext, std::function<void()> aCall)
{
    QMetaObject::invokeMethod(aContext, std::move(aCall), Qt::QueuedConnection);
}

// Counts the key presses that reach it.
class TKeyWindow : public QWindow {
public:
    int Presses = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++Presses; }
};

// A key event of Escape at the window system's moment aTime (ms).
void SendKey(QWindow* aTo, QEvent::Type aType, quint64 aTime, bool aRepeat = false)
{
    QKeyEvent key(aType, Qt::Key_Escape, Qt::NoModifier, 9, 9, 0, QString(), aRepeat);
    key.setTimestamp(aTime);
    QCoreApplication::sendEvent(aTo, &key);
}

} // namespace

class TestKzWait : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Queued calls and timers run inside the wait; it returns once the
    // condition they make true holds, checking it no more after that.
    void untilRunsTheEventsThatEndIt()
    {
        bool done = false;
        int ticks = 0;
        QTimer timer;
        timer.setInterval(1);
        connect(&timer, &QTimer::timeout, this, [&] {
            // The third tick ends the wait through an event of its own; the
            // timer stops there, whenever the wait gets round to that event.
            if (++ticks == 3) {
                timer.stop();
                Later(this, [&] { done = true; });
            }
        });
        timer.start();
        int checks = 0;
        const TKzWaitEnd end = TKzWait().Until([&] {
            ++checks;
            return done;
        });
        QCOMPARE(end, TKzWaitEnd::Done);
        QVERIFY(done);
        QCOMPARE(ticks, 3);
        // A condition that holds at once: no event runs.
        bool ran = false;
        Later(this, [&] { ran = true; });
        QCOMPARE(TKzWait().Until([] { return true; }), TKzWaitEnd::Done);
        QVERIFY(!ran);
        QCoreApplication::processEvents();
        QVERIFY(ran);
    }

    // An object the wait guards dies in its events: the wait ends with Gone
    // at once, without asking its condition again (which would read it).
    void guardedObjectDiesMeanwhile_data()
    {
        QTest::addColumn<int>("guards");
        QTest::addColumn<int>("dying");
        QTest::newRow("the only guard") << 1 << 0;
        QTest::newRow("the second of three") << 3 << 1;
        QTest::newRow("the last of three") << 3 << 2;
    }
    void guardedObjectDiesMeanwhile()
    {
        QFETCH(int, guards);
        QFETCH(int, dying);
        std::vector<std::unique_ptr<QObject>> objects;
        TKzWait wait;
        for (int i = 0; i < guards; ++i) {
            objects.push_back(std::make_unique<QObject>());
            objects.back()->setObjectName(QStringLiteral("o%1").arg(i));
            wait.Guard(objects.back().get());
        }
        Later(this, [&] { objects[size_t(dying)].reset(); });
        int readsAfterDeath = 0;
        const TKzWaitEnd end = wait.Until([&] {
            if (!objects[size_t(dying)])
                ++readsAfterDeath;
            return false;
        });
        QCOMPARE(end, TKzWaitEnd::Gone);
        QCOMPARE(readsAfterDeath, 0);
        // Gone before the wait begins: no event runs, the condition is not asked.
        bool asked = false;
        bool ran = false;
        Later(this, [&] { ran = true; });
        QCOMPARE(TKzWait().Guard(nullptr).Until([&] { return asked = true; }), TKzWaitEnd::Gone);
        QCOMPARE(TKzWait().Guard(this).Guard(nullptr).Answer(), TKzWaitEnd::Gone);
        QVERIFY(!asked);
        QVERIFY(!ran);
        QCoreApplication::processEvents();
    }

    // What a worker changes wakes the waiting thread through Wake; no other
    // event of the thread is needed for the wait to see it.
    void workerWakesTheWait()
    {
        std::atomic<bool> done { false };
        std::atomic<bool> waiting { false };
        std::thread worker([&] {
            while (!waiting.load())
                std::this_thread::yield();
            done.store(true);
            TKzWait::Wake();
        });
        const TKzWaitEnd end = TKzWait().Until([&] {
            waiting.store(true);
            return done.load();
        });
        worker.join();
        QCOMPARE(end, TKzWaitEnd::Done);
    }

    // A bound ends a wait whose condition never holds, once that time has passed.
    void boundEndsTheWait()
    {
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(TKzWait().Bound(30).Until([] { return false; }), TKzWaitEnd::TimedOut);
        QVERIFY(clock.elapsed() >= 30);
    }

    // A wait begun in the events of another returns first; each knows its depth.
    void waitsNest()
    {
        QCOMPARE(TKzWait::Depth(), 0);
        bool innerDone = false;
        bool outerDone = false;
        int innerDepth = -1;
        QList<QString> order;
        Later(this, [&] {
            innerDepth = TKzWait::Depth();
            Later(this, [&] { innerDone = true; });
            QCOMPARE(TKzWait().Until([&] { return innerDone; }), TKzWaitEnd::Done);
            order << QStringLiteral("inner");
            Later(this, [&] { outerDone = true; });
        });
        QCOMPARE(TKzWait().Until([&] {
            if (outerDone)
                order << QStringLiteral("outer");
            return outerDone;
        }),
            TKzWaitEnd::Done);
        QCOMPARE(innerDepth, 1);
        QCOMPARE(order, (QList<QString> { QStringLiteral("inner"), QStringLiteral("outer") }));
        QCOMPARE(TKzWait::Depth(), 0);
    }

    // Before a message after a wait: the keys queued meanwhile go unheard,
    // and so do the repeats of a key still held down, until a key is
    // pressed anew; from then on keys, repeats too, come through.
    void droppedInputAnswersNothing()
    {
        TKeyWindow target;
        QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        TKzWait::DropHeldInput();
        QCoreApplication::processEvents();
        QCOMPARE(target.Presses, 0);
        // The X server's repeats: a release and a press of the same moment,
        // whether or not Qt took the press for a repeat.
        SendKey(&target, QEvent::KeyPress, 90, true);
        SendKey(&target, QEvent::KeyRelease, 100, true);
        SendKey(&target, QEvent::KeyPress, 100);
        SendKey(&target, QEvent::KeyRelease, 140);
        QCOMPARE(target.Presses, 0);
        // Pressed anew.
        SendKey(&target, QEvent::KeyPress, 400);
        QCOMPARE(target.Presses, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SendKey(&target, QEvent::KeyPress, 450, true);
        QCOMPARE(target.Presses, 2);
    }

    // One round of the queued events, for work done in slices: what is
    // queued runs, and a guard that dies in it is told.
    void answerRunsOneRound()
    {
        auto doomed = std::make_unique<QObject>();
        bool ran = false;
        Later(this, [&] { ran = true; });
        QCOMPARE(TKzWait().Guard(doomed.get()).Answer(), TKzWaitEnd::Done);
        QVERIFY(ran);
        Later(this, [&] { doomed.reset(); });
        QCOMPARE(TKzWait().Guard(doomed.get()).Answer(), TKzWaitEnd::Gone);
        QVERIFY(!doomed);
    }
};

BRC_TEST_MAIN(TestKzWait)

#include "tst_KzWait.moc"
