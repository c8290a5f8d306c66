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
// for what it holds). The person's keys, clicks and wheel turns are held
// back, in their order, and reach the window after the wait returns; with
// TakeInput() they are delivered as well, which is only for a wait whose
// own modal window is all the person can reach.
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
// After a wait that held the person's input, a message shown to the person
// (a failed save) must not be answered by keys pressed before it showed:
// DropHeldInput() throws away what was held, before the message is shown,
// and the repeats of a key held down meanwhile, until a key is pressed anew.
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
    // The person's input is delivered during the wait too (a modal window
    // of the wait's own limits what it can reach).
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
    // Throws away the person's input that is held back (by a wait that
    // ended, or queued before the call), once the window system has handed
    // over all it has, and the repeats of a key held down, until the next
    // key pressed anew: called before showing a message after such a wait.
    static void DropHeldInput();

private:
    bool GuardsAlive() const;
    int Flags() const;

    QList<QPointer<const QObject>> FGuards;
    bool FHadNull = false;
    bool FTakeInput = false;
    bool FBusy = false;
    int FBoundMs = -1;
};
