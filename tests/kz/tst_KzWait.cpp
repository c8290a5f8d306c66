// The one wait of the window's thread: it runs the thread's events until its
// condition holds, ends as soon as an object it guards is gone, wakes for
// what a worker changes, keeps its bound, and nests.

#include "BrcTest.h"
#include "kz/KzWaitU.h"

#include <QDrag>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMimeData>
#include <QShortcut>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <memory>
#include <optional>
#include <qpa/qwindowsysteminterface.h>
#include <qpa/qwindowsysteminterface_p.h>
#include <thread>

namespace {

// Runs aCall on the calling thread once its events are handled next.
void Later(QObject* aContext, std::function<void()> aCall)
{
    QMetaObject::invokeMethod(aContext, std::move(aCall), Qt::QueuedConnection);
}

// A window that writes down the input reaching it ("main press A"). Like
// a text box it takes Ctrl+V itself (at the shortcut override) and pastes;
// its Ctrl+S and Ctrl+V are shortcuts of the window as well.
class TLogWindow : public QWindow {
public:
    std::function<void()> OnEscape;

    TLogWindow(const QString& aName, QStringList& aLog)
        : FName(aName)
        , FLog(aLog)
    {
        resize(200, 100);
        for (const QKeyCombination keys : { Qt::CTRL | Qt::Key_S, Qt::CTRL | Qt::Key_V }) {
            auto* shortcut = new QShortcut(QKeySequence(keys), this);
            connect(shortcut, &QShortcut::activated, this, [this, keys] {
                FLog << FName + QStringLiteral(" shortcut ") + QKeySequence(keys).toString();
            });
        }
    }

protected:
    bool event(QEvent* aEvent) override
    {
        if (aEvent->type() == QEvent::ShortcutOverride
            && static_cast<QKeyEvent*>(aEvent)->keyCombination() == (Qt::CTRL | Qt::Key_V)) {
            aEvent->accept();
            return true;
        }
        return QWindow::event(aEvent);
    }
    void keyPressEvent(QKeyEvent* aKey) override
    {
        if (aKey->keyCombination() == (Qt::CTRL | Qt::Key_V))
            FLog << FName + QStringLiteral(" paste");
        else
            FLog << FName + QStringLiteral(" press ") + QKeySequence(aKey->key()).toString();
        if (aKey->key() == Qt::Key_Escape && OnEscape)
            OnEscape();
    }
    void keyReleaseEvent(QKeyEvent* aKey) override
    {
        if (aKey->key() != Qt::Key_Control)
            FLog << FName + QStringLiteral(" release ") + QKeySequence(aKey->key()).toString();
    }
    void mousePressEvent(QMouseEvent* aMouse) override
    {
        FLog << FName
                + QStringLiteral(" click %1,%2").arg(aMouse->position().x()).arg(aMouse->position().y());
    }

private:
    QString FName;
    QStringList& FLog;
};

// A window whose button press runs a loop of its own until the button is
// let go, as a drag does (QDrag::exec).
class TDragWindow : public QWindow {
public:
    explicit TDragWindow(QStringList& aLog)
        : FLog(aLog)
    {
        resize(200, 100);
    }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        FLog << QStringLiteral("press");
        QEventLoop loop;
        FLoop = &loop;
        QTimer::singleShot(10000, &loop, [this, &loop] {
            FLog << QStringLiteral("never let go");
            loop.quit();
        });
        loop.exec();
        FLoop = nullptr;
        FLog << QStringLiteral("drag ended");
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        FLog << QStringLiteral("release");
        if (FLoop)
            FLoop->quit();
    }
    void keyPressEvent(QKeyEvent* aKey) override
    {
        FLog << QStringLiteral("key ") + QKeySequence(aKey->key()).toString();
    }

private:
    QStringList& FLog;
    QEventLoop* FLoop = nullptr;
};

// A window that writes down its button's presses and releases and the keys
// typed in it, and starts a drag (QDrag::exec, the window system's own) when
// asked, as a text box does when a move reaches it with the button down.
class TDragSourceWindow : public QWindow {
public:
    explicit TDragSourceWindow(QStringList& aLog)
        : FLog(aLog)
    {
        resize(200, 100);
    }

    Qt::DropAction Drag()
    {
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setText(QStringLiteral("dragged"));
        drag->setMimeData(data);
        return drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    }

protected:
    void mousePressEvent(QMouseEvent*) override { FLog << QStringLiteral("press"); }
    void mouseReleaseEvent(QMouseEvent*) override { FLog << QStringLiteral("release"); }
    void keyPressEvent(QKeyEvent* aKey) override
    {
        FLog << QStringLiteral("key ") + QKeySequence(aKey->key()).toString();
    }

private:
    QStringList& FLog;
};

// A key pressed (and released) on aTo as the window system hands it over:
// queued, to be delivered by the thread's next round of events.
void Type(
    QWindow* aTo, int aKey, Qt::KeyboardModifiers aMods = Qt::NoModifier, const QString& aText = QString())
{
    using W = QWindowSystemInterface;
    W::handleKeyEvent<W::AsynchronousDelivery>(aTo, QEvent::KeyPress, aKey, aMods, aText);
    W::handleKeyEvent<W::AsynchronousDelivery>(aTo, QEvent::KeyRelease, aKey, aMods, aText);
}

// One key event of the window system at its moment aTime (ms).
void TypeAt(QWindow* aTo, QEvent::Type aType, int aKey, ulong aTime, bool aRepeat = false)
{
    using W = QWindowSystemInterface;
    W::handleKeyEvent<W::AsynchronousDelivery>(aTo, aTime, aType, aKey, Qt::NoModifier, QString(), aRepeat);
}

void Click(QWindow* aTo, QPointF aAt)
{
    using W = QWindowSystemInterface;
    const QPointF global = aTo->mapToGlobal(aAt);
    W::handleMouseEvent<W::AsynchronousDelivery>(
        aTo, aAt, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    W::handleMouseEvent<W::AsynchronousDelivery>(
        aTo, aAt, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
}

// Everything the window system queued has been handed over.
bool Drained() { return QWindowSystemInterfacePrivate::windowSystemEventsQueued() == 0; }

// A bound that only a fault reaches: the wait never sees its input otherwise.
constexpr int kFaultBoundMs = 10000;

// Where the keys come while no window is active: the window in front of
// theirs destroyed, the activation taken away, or the window in front
// hidden (a dialog closed) and named by the keys.
enum TFront { FrontDestroyed, ActivationTaken, FrontHidden };
// The keys come outside work, in work that lets input through, in work that holds it.
enum TWork { NoWork, WorkTakingInput, WorkHoldingInput };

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

    // Input typed in the window while work runs, first with the window
    // answering and then behind the work's modal progress window: none of
    // it reaches the window during the work, none goes to the progress
    // window (which takes its own Esc at once), and all of it comes in
    // after the work, in its order, as typed keys do: a held Ctrl+V is
    // taken by the window as a paste, a held Ctrl+S runs its shortcut.
    void heldInputLandsWhereTypedAfterTheWork()
    {
        QStringList log;
        TLogWindow main(QStringLiteral("main"), log);
        main.show();
        main.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        bool typed = false;
        Later(this, [&] {
            Type(&main, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            Type(&main, Qt::Key_V, Qt::ControlModifier);
            Click(&main, QPointF(7, 9));
            typed = true;
        });
        QCOMPARE(TKzWait().Bound(kFaultBoundMs).Until([&] { return typed && Drained(); }), TKzWaitEnd::Done);
        QCOMPARE(log, QStringList());
        // The progress window shows, modal, and takes the activation.
        std::unique_ptr<TLogWindow> progress;
        int step = 0;
        const TKzWaitEnd end = TKzWait().TakeInput().Bound(kFaultBoundMs).Until([&] {
            if (!Drained())
                return false;
            if (step == 0) {
                progress = std::make_unique<TLogWindow>(QStringLiteral("progress"), log);
                progress->setModality(Qt::ApplicationModal);
                progress->show();
                Type(&main, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
                Type(progress.get(), Qt::Key_Escape);
                Type(&main, Qt::Key_S, Qt::ControlModifier);
            } else if (step == 1) {
                // The work ends: its window goes, the window behind it is active again.
                progress.reset();
                main.requestActivate();
            } else {
                return QGuiApplication::focusWindow() == &main;
            }
            ++step;
            TKzWait::Wake();
            return false;
        });
        QCOMPARE(end, TKzWaitEnd::Done);
        QCOMPARE(log,
            (QStringList { QStringLiteral("progress press Esc"), QStringLiteral("progress release Esc") }));
        log.clear();
        QTRY_COMPARE(log,
            (QStringList { QStringLiteral("main press A"), QStringLiteral("main release A"),
                QStringLiteral("main paste"), QStringLiteral("main release V"),
                QStringLiteral("main click 7,9"), QStringLiteral("main press B"),
                QStringLiteral("main release B"), QStringLiteral("main shortcut Ctrl+S"),
                QStringLiteral("main release S") }));
    }

    // A click held while the program worked starts a drag when it is handed
    // on: the drag's own loop waits for the button to be let go, which was
    // held with it. The rest of the held input goes on inside that loop (it
    // stayed held behind the press for good, and every click and key after
    // it with it: the window took no input any more).
    void heldInputGoesOnInsideALoopItOpens()
    {
        QStringList log;
        TDragWindow window(log);
        window.show();
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        bool typed = false;
        Later(this, [&] {
            Click(&window, QPointF(5, 5));
            Type(&window, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            typed = true;
        });
        QCOMPARE(TKzWait().Bound(kFaultBoundMs).Until([&] { return typed && Drained(); }), TKzWaitEnd::Done);
        QCOMPARE(log, QStringList());
        // (The key typed after comes in its order, inside the drag's loop or after it.)
        QTRY_VERIFY_WITH_TIMEOUT(
            log.contains(QStringLiteral("drag ended")) && log.contains(QStringLiteral("key A")),
            kFaultBoundMs + 5000);
        log.removeOne(QStringLiteral("drag ended"));
        QCOMPARE(log,
            (QStringList { QStringLiteral("press"), QStringLiteral("release"), QStringLiteral("key A") }));
    }

    // The button went down before the work and is let go during it (the
    // release is held); inside the work a timer moves the selection as
    // with the button down and starts a drag, as a text box scrolling its
    // selection does. The drag's loop waited for a release that came only
    // after the work, which waited behind the loop: the window took no
    // click or key any more. The drag is not the person's and ends at
    // once, as cancelled; the held release and the keys typed meanwhile
    // come after the work. (Only a real window system's drag waits for the
    // button: the stand-in platform's drag ends as soon as it begins.)
    void aDragBegunInsideTheWorkEndsWithIt()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("only an X server's drag waits for the button to be let go");
        QStringList log;
        TDragSourceWindow window(log);
        window.show();
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        using W = QWindowSystemInterface;
        const QPointF at(20, 20);
        W::handleMouseEvent<W::SynchronousDelivery>(
            &window, at, window.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
        QCOMPARE(log, QStringList { QStringLiteral("press") });
        // A drag still running after this long is one that never ends:
        // the test cancels it itself and fails.
        QTimer neverEnds;
        neverEnds.setSingleShot(true);
        bool stuck = false;
        connect(&neverEnds, &QTimer::timeout, this, [&stuck] {
            stuck = true;
            QDrag::cancel();
        });
        std::optional<Qt::DropAction> dropped;
        int step = 0;
        const TKzWaitEnd end = TKzWait().Bound(3 * kFaultBoundMs).Until([&] {
            if (!Drained())
                return false;
            if (step == 0) {
                W::handleMouseEvent<W::AsynchronousDelivery>(&window, at, window.mapToGlobal(at),
                    Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
                Type(&window, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            } else if (step == 1) {
                Later(this, [&] {
                    neverEnds.start(kFaultBoundMs);
                    dropped = window.Drag();
                    neverEnds.stop();
                    TKzWait::Wake();
                });
            } else {
                return dropped.has_value();
            }
            ++step;
            TKzWait::Wake();
            return false;
        });
        QCOMPARE(end, TKzWaitEnd::Done);
        QVERIFY2(!stuck, "the drag begun inside the work waited for the held release");
        QCOMPARE(*dropped, Qt::IgnoreAction);
        QCOMPARE(log, QStringList { QStringLiteral("press") });
        QTRY_COMPARE(log,
            (QStringList { QStringLiteral("press"), QStringLiteral("release"), QStringLiteral("key A") }));
        Type(&window, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
        QTRY_COMPARE(log.size(), 4);
        QCOMPARE(log.last(), QStringLiteral("key B"));
    }

    // The work's modal window closes and nothing gives the window behind it
    // the keyboard back (the window manager is slow): the held keys make it
    // the active window themselves, at once, so that its shortcuts see them
    // (a held Ctrl+S saves, as it would with the window active).
    void heldKeysGiveTheirWindowTheKeyboard()
    {
        QStringList log;
        TLogWindow main(QStringLiteral("main"), log);
        main.show();
        main.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        std::unique_ptr<TLogWindow> progress;
        int step = 0;
        const TKzWaitEnd end = TKzWait().TakeInput().Bound(kFaultBoundMs).Until([&] {
            if (!Drained())
                return false;
            if (step == 0) {
                progress = std::make_unique<TLogWindow>(QStringLiteral("progress"), log);
                progress->setModality(Qt::ApplicationModal);
                progress->show();
                progress->requestActivate();
            } else if (step == 1) {
                if (QGuiApplication::focusWindow() != progress.get())
                    return false;
                Type(&main, Qt::Key_Right);
                Type(&main, Qt::Key_S, Qt::ControlModifier);
            } else {
                // The work ends: its window goes; nothing activates the main one.
                progress.reset();
                return true;
            }
            ++step;
            TKzWait::Wake();
            return false;
        });
        QCOMPARE(end, TKzWaitEnd::Done);
        QCOMPARE(log, QStringList());
        QTRY_COMPARE(log.size(), 4);
        QCOMPARE(log,
            (QStringList { QStringLiteral("main press Right"), QStringLiteral("main release Right"),
                QStringLiteral("main shortcut Ctrl+S"), QStringLiteral("main release S") }));
        QCOMPARE(QGuiApplication::focusWindow(), &main);
    }

    // Keys the window system sends while none of the program's windows is
    // active (the one in front closed, or the window system took the
    // activation away, and nothing has activated the window behind yet)
    // reach the window as typed keys do, its shortcuts included: outside
    // any wait (between a dialog's close and the work it starts), during
    // work that lets input through, and held by work that does not. Keys
    // the window system still names a closed dialog for (typed right
    // after the key that closed it) go to the window behind it.
    void keysWhileNoWindowIsActiveReachTheirWindow_data()
    {
        QTest::addColumn<int>("front");
        QTest::addColumn<int>("work");
        QTest::newRow("the window in front closed") << int(FrontDestroyed) << int(NoWork);
        QTest::newRow("the activation taken away") << int(ActivationTaken) << int(NoWork);
        QTest::newRow("the window in front closed, during work")
            << int(FrontDestroyed) << int(WorkTakingInput);
        QTest::newRow("keys for the closed dialog") << int(FrontHidden) << int(NoWork);
        QTest::newRow("keys for the closed dialog, held by work")
            << int(FrontHidden) << int(WorkHoldingInput);
    }
    void keysWhileNoWindowIsActiveReachTheirWindow()
    {
        QFETCH(int, front);
        QFETCH(int, work);
        // (The program has waited before: what the window system hands over passes the wait's holder.)
        QCOMPARE(TKzWait().Answer(), TKzWaitEnd::Done);
        QStringList log;
        TLogWindow main(QStringLiteral("main"), log);
        main.show();
        main.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        auto dialog = std::make_unique<TLogWindow>(QStringLiteral("dialog"), log);
        if (front == ActivationTaken) {
            QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(
                nullptr);
        } else {
            if (front == FrontHidden)
                dialog->setTransientParent(&main);
            dialog->show();
            dialog->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
            if (front == FrontDestroyed) {
                dialog.reset();
            } else {
                dialog->hide();
                // (Qt hands the activation to the window behind; the window
                // manager has not yet.)
                QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(
                    nullptr);
            }
        }
        QCOMPARE(QGuiApplication::focusWindow(), nullptr);
        QWindow* to = front == FrontHidden ? static_cast<QWindow*>(dialog.get()) : &main;
        const auto type = [to] {
            Type(to, Qt::Key_Right);
            Type(to, Qt::Key_S, Qt::ControlModifier);
        };
        if (work == NoWork) {
            type();
        } else {
            bool typed = false;
            Later(this, [&] {
                type();
                typed = true;
            });
            TKzWait wait;
            if (work == WorkTakingInput)
                wait.TakeInput();
            QCOMPARE(wait.Bound(kFaultBoundMs).Until([&] { return typed && Drained(); }), TKzWaitEnd::Done);
            if (work == WorkHoldingInput)
                QCOMPARE(log, QStringList());
        }
        QTRY_COMPARE(log,
            (QStringList { QStringLiteral("main press Right"), QStringLiteral("main release Right"),
                QStringLiteral("main shortcut Ctrl+S"), QStringLiteral("main release S") }));
        QCOMPARE(QGuiApplication::focusWindow(), &main);
    }

    // A dialog answered by a key whose answer starts work (Esc here): the
    // keys the window system hands over with that key, still naming the
    // dialog, come after the work, to the window behind the dialog, its
    // shortcuts included; none reaches it before the work has ended.
    void keysWithADialogsAnswerComeAfterItsWork()
    {
        QCOMPARE(TKzWait().Answer(), TKzWaitEnd::Done);
        QStringList log;
        TLogWindow main(QStringLiteral("main"), log);
        main.show();
        main.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        TLogWindow dialog(QStringLiteral("dialog"), log);
        dialog.setTransientParent(&main);
        dialog.show();
        dialog.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.OnEscape = [&dialog] {
            dialog.hide();
            TKzWait::HoldInputTillEvents();
        };
        Type(&dialog, Qt::Key_Escape);
        Type(&dialog, Qt::Key_Right);
        Type(&dialog, Qt::Key_S, Qt::ControlModifier);
        // The batch with the answer, as the dialog's own loop hands it over;
        // the work begins right after.
        QWindowSystemInterface::sendWindowSystemEvents(QEventLoop::AllEvents);
        QCOMPARE(log, QStringList { QStringLiteral("dialog press Esc") });
        bool worked = false;
        Later(this, [&] { worked = true; });
        QCOMPARE(TKzWait().Bound(kFaultBoundMs).Until([&] { return worked; }), TKzWaitEnd::Done);
        QCOMPARE(log, QStringList { QStringLiteral("dialog press Esc") });
        QTRY_COMPARE(log,
            (QStringList { QStringLiteral("dialog press Esc"), QStringLiteral("main release Esc"),
                QStringLiteral("main press Right"), QStringLiteral("main release Right"),
                QStringLiteral("main shortcut Ctrl+S"), QStringLiteral("main release S") }));
        QCOMPARE(QGuiApplication::focusWindow(), &main);
    }

    // Input held for a window that is gone once the work has ended is not
    // applied anywhere, and the person is told how many keys and clicks.
    void inputForAGoneWindowIsToldOf()
    {
        QStringList log;
        auto gone = std::make_unique<TLogWindow>(QStringLiteral("gone"), log);
        TLogWindow other(QStringLiteral("other"), log);
        gone->show();
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(gone.get()));
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        int told = -1;
        TKzWait::SetDroppedInputTeller([&told](int aCount) { told = aCount; });
        bool typed = false;
        Later(this, [&] {
            Type(gone.get(), Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            Click(gone.get(), QPointF(2, 2));
            Type(&other, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
            typed = true;
        });
        QCOMPARE(TKzWait().Bound(kFaultBoundMs).Until([&] {
            if (typed && Drained() && gone)
                gone.reset();
            return typed && Drained();
        }),
            TKzWaitEnd::Done);
        QTRY_COMPARE(told, 2);
        QCOMPARE(log, (QStringList { QStringLiteral("other press Y"), QStringLiteral("other release Y") }));
        TKzWait::SetDroppedInputTeller(nullptr);
    }

    // A message about the work, asked for inside its wait, shows once the
    // wait has returned. The keys typed during the work do not answer it:
    // they reach their window after it closes. The repeats of a key held
    // down since the work do not answer it either, but its releases go
    // through, and a key pressed anew does.
    void messageAfterTheWorkIsNotAnsweredByHeldKeys()
    {
        QStringList log;
        TLogWindow main(QStringLiteral("main"), log);
        main.show();
        main.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        int depthShown = -1;
        QStringList logAtShow;
        QStringList logInBox;
        bool typed = false;
        Later(this, [&] {
            Type(&main, Qt::Key_Return);
            Type(&main, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            TKzWait::AfterWaits([&] {
                depthShown = TKzWait::Depth();
                logAtShow = log;
                TLogWindow box(QStringLiteral("box"), log);
                box.setModality(Qt::ApplicationModal);
                box.show();
                // The person: a held Return repeats, is let go; then Esc.
                TypeAt(&box, QEvent::KeyPress, Qt::Key_Return, 500, true);
                TypeAt(&box, QEvent::KeyRelease, Qt::Key_Return, 530, true);
                TypeAt(&box, QEvent::KeyPress, Qt::Key_Return, 530);
                TypeAt(&box, QEvent::KeyRelease, Qt::Key_Return, 560);
                TypeAt(&box, QEvent::KeyPress, Qt::Key_Escape, 900);
                // As a message box runs until it is answered.
                QEventLoop loop;
                box.OnEscape = [&loop] { loop.quit(); };
                QTimer::singleShot(kFaultBoundMs, &loop, &QEventLoop::quit);
                loop.exec();
                logInBox = log;
            });
            typed = true;
        });
        QCOMPARE(TKzWait().Bound(kFaultBoundMs).Until([&] { return typed && Drained(); }), TKzWaitEnd::Done);
        QCOMPARE(depthShown, -1);
        QTRY_VERIFY(depthShown >= 0);
        QCOMPARE(depthShown, 0);
        QCOMPARE(logAtShow, QStringList());
        QCOMPARE(logInBox,
            (QStringList { QStringLiteral("box release Return"), QStringLiteral("box release Return"),
                QStringLiteral("box press Esc") }));
        main.requestActivate();
        QTRY_COMPARE(log.mid(logInBox.size()),
            (QStringList { QStringLiteral("main press Return"), QStringLiteral("main release Return"),
                QStringLiteral("main press X"), QStringLiteral("main release X") }));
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
