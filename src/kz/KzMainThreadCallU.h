#pragma once

// Blocking calls from worker threads onto the main (GUI) thread, without the
// classic deadlock: a worker that waits for the GUI thread while the GUI thread
// waits for that worker.
//
// Contract:
// - On the main thread the procedure runs at once.
// - On another thread the call is queued to the main thread and the caller
//   waits until it has run. While it waits, the request can be withdrawn: when
//   the main thread declares that it is blocked on other threads
//   (TKzMainThreadBlockedScope) or the application is closing down, a request
//   that has not started yet is withdrawn and the call returns false at once, so
//   the caller can answer with a safe default (a message box counts as
//   cancelled). A request that has started always runs to its end.
// - Without an application object nothing can run on a GUI thread: false.
// - An exception of the procedure is caught on the main thread (it never
//   crosses the event loop) and raised again in the calling thread.
//
// Every main-thread wait on a worker (joining a thread, waiting on a signal the
// worker sets) must be bracketed by a TKzMainThreadBlockedScope.

#include <functional>

bool KzRunOnMainThreadAndWait(const std::function<void()>& aProc);

// Marks the main thread as blocked on other threads for its lifetime. Nestable.
// Also withdraws the requests already waiting, so a worker blocked in
// KzRunOnMainThreadAndWait wakes up and can end.
class TKzMainThreadBlockedScope {
public:
    TKzMainThreadBlockedScope();
    ~TKzMainThreadBlockedScope();
    TKzMainThreadBlockedScope(const TKzMainThreadBlockedScope&) = delete;
    TKzMainThreadBlockedScope& operator=(const TKzMainThreadBlockedScope&) = delete;
};

bool KzMainThreadIsBlocked();
