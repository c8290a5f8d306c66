#pragma once

// TKzWait: the one way the window's thread waits with the window answering
// (for a worker, for the slices of a long edit, for a dialog shown without
// exec). No other code of the program runs the events by hand
// (processEvents, a QEventLoop of its own); a modal dialog's exec is Qt's.
//
// What runs inside a wait: every event of the thread but the person's
// input: paints, timers, queued and posted calls, the hand-backs of
// workers, deferred deletions of objects marked before the wait began, and
// the X server's requests (another program taking the clipboard, or asking
// for what it holds).
//
// What happens to the person's input while the program works (keys, mouse
// buttons, moves and wheel turns, a window's close button), as the window
// system hands it over, before any widget, shortcut or filter sees it:
//   - While a wait runs it is held, each piece with the window it was
//     typed in, in its order. Only a wait that TakeInput() lets through
//     hands input on at once, and then only to a window the modal one in
//     front leaves reachable (its own progress window, whose Cancel and Esc
//     work); input for the windows behind is held.
//   - Once the outermost wait has returned and the thread is back in its
//     event loop, what was held is delivered in its order to the window it
//     was typed in, through the window system's own dispatch, as a key
//     just typed comes in: shortcut overrides, shortcuts and the window's
//     key handling all see it (a held Ctrl+V pastes, a held Ctrl+S saves).
//     Input that comes meanwhile for a window with input still held queues
//     behind it.
//   - From the moment a dialog whose answer starts work is answered
//     (HoldInputTillEvents) until that work's wait begins, input is held
//     as in the wait: keys typed at once after the answering key come
//     after the work, as those typed during it. The window system's
//     keyboard goes to the window behind the dialog before the dialog
//     closes: under X, the keyboard of a closed window falls to the window
//     manager until it gives it to another window, and what is typed
//     meanwhile reaches no window of the program at all.
//   - Held input never goes to a window that opened meanwhile (a progress
//     window, a failure box); it waits while a modal window stands in front
//     of its own, and is delivered when that one has closed.
//   - Before a held key is delivered, its window is made the one with the
//     keyboard when it is not (the window in front of it closed and the
//     window manager has not given the keyboard back yet): Qt's active
//     window at once, the window system's input focus, the window manager
//     asked (KzTakeKeyboard). The key goes once the window has it; only a
//     window system that never lets it have it makes the keys wait longer,
//     two seconds at most, after which they go to their window anyway.
//   - A key the window system still sends to a dialog that has closed
//     (typed at once after the key that closed it) belongs to the window
//     the dialog stood in front of, and is held or handed on as that
//     window's key.
//   - A key pressed in one of the program's windows while none of them is
//     active (a window in front of it closed and the window manager has
//     not given the keyboard back yet; the keys came first) goes on at
//     once, held or not as above, but its window is first made the one
//     with the keyboard (KzTakeKeyboard), so that its shortcuts see it:
//     keys typed as a dialog closes and before the work behind it begins
//     (Return on an export's options, Ctrl+S at once) save as they would
//     a moment later. Windows behind a modal one, pop-ups and windows
//     that never take the keyboard are left as they are.
//   - It is dropped only when the window it was typed in is gone or hidden
//     by then; the person is then told how many keys and clicks were not
//     applied (SetDroppedInputTeller).
// Without a window system (no QGuiApplication) the input is left queued
// until the wait ends, as Qt leaves it.
//
// A message about work that ran in a wait (a failed save, a failed
// write-back) is shown through AfterWaits(): once no wait runs, so that it
// never opens inside the work; held keys are not for it and wait behind it
// for their own window; the repeats of a key held down since the work do
// not answer it (its releases pass).
//
// What may die meanwhile: anything those events touch. Any QObject (the
// clipboard's data, which Qt frees as soon as another program takes the
// clipboard; a menu; a widget or a whole editor being closed), any model
// object a queued call frees, any list another handler changes. So the
// caller holds nothing across a wait but
//   - the QObjects it names with Guard(): the wait ends as soon as one of
//     them is gone, and says so;
//   - what it owns itself, or shares (std::shared_ptr), or copied before
//     (the bytes or the facts it needs of Qt's data, never a pointer to it).
// No raw pointer or reference to Qt's data (QMimeData, QMenu, QTextBlock,
// iterators) and no pointer into another object's containers lives across
// Until() or Answer(); re-read them afterwards, through a guard.
//
// How the caller learns: Until() and Answer() return TKzWaitEnd: Done (the
// condition holds), Gone (a guarded object died; the caller returns at
// once and touches nothing of it), TimedOut (a bound was set and passed).
//
// The condition is checked on the window's thread, after every round of
// events; it must be cheap and must not wait itself. What a worker changes
// for a condition must be followed by Wake() (callable from any thread),
// or the thread sleeps until its next event. Waits nest: one begun inside
// another's events returns first (Depth() tells how deep the thread is).
// Exceptions thrown by the condition reach the caller.
//
// Meant for the window's thread. A worker with an event loop of its own (a
// QThread) may wait the same way for its own events (a network reply);
// Wake() wakes the window's thread only. A thread not started as a QThread
// gets its events first (EnsureEvents(), which Until() calls itself); without
// an application Until() checks the condition once and returns TimedOut when
// it does not hold.

#include <QList>
#include <QPointer>
#include <functional>

class QObject;
class QWindow;

enum class TKzWaitEnd { Done, Gone, TimedOut };

class TKzWait {
public:
    TKzWait();
    ~TKzWait();
    TKzWait(const TKzWait&) = delete;
    TKzWait& operator=(const TKzWait&) = delete;

    // The wait ends with Gone as soon as aObject is destroyed (also when it
    // is already gone, or null, when the wait begins).
    TKzWait& Guard(const QObject* aObject);
    // The person's input is delivered during the wait too, to the windows
    // a modal window of the wait's own (a progress window) leaves reachable;
    // what is typed in the windows behind it is held.
    TKzWait& TakeInput();
    // The busy cursor is shown while the wait runs.
    TKzWait& ShowBusy();
    // The wait ends with TimedOut after aMs milliseconds of the thread's time.
    TKzWait& Bound(int aMs);

    // Runs the thread's events until aDone() is true (checked first, so a
    // condition that already holds returns at once without running events).
    TKzWaitEnd Until(const std::function<bool()>& aDone);
    // One round of the events already queued, without waiting for more: for
    // work done on the window's thread in slices. Done, or Gone.
    TKzWaitEnd Answer();

    // Gives the calling thread the means to run events (and timers) if it has
    // none yet: a thread the program did not start as a QThread (a pool's
    // worker) that waits for a network reply. Without an application it does
    // nothing.
    static void EnsureEvents();
    // Wakes the window's thread where it waits, to check its condition again.
    static void Wake();
    // How many waits are running on the window's thread now.
    static int Depth();
    // Runs aShow once no wait runs on the window's thread: at once when
    // none does, else after the outermost one has returned, from the event
    // loop. The repeats of a key held down since before aShow are not
    // delivered while it runs (their releases are).
    static void AfterWaits(std::function<void()> aShow);
    // The person's input handed over from now on is held as in a wait,
    // until the thread runs its events next: in a wait, which holds it
    // on, or back in its event loop, which delivers it. Called where a
    // dialog is answered by a key whose answer starts work: the keys the
    // window system hands over with that key belong after the work.
    // aAnswered, the dialog's window, is named while it still shows: when
    // it has the keyboard, the window system's keyboard goes to the window
    // it stands in front of (its transient parent) now, before it closes.
    static void HoldInputTillEvents(QWindow* aAnswered = nullptr);
    // Told (with the number of key presses and mouse clicks) when held input
    // is dropped because the window it was typed in is gone.
    static void SetDroppedInputTeller(std::function<void(int)> aTell);

private:
    bool GuardsAlive() const;
    int Flags() const;

    QList<QPointer<const QObject>> FGuards;
    bool FHadNull = false;
    bool FTakeInput = false;
    bool FBusy = false;
    int FBoundMs = -1;
};
