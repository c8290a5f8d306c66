#pragma once

// One-shot delays: run a procedure once, later, on the thread that asked.

#include <functional>

using TOnTimerProc = std::function<void()>;

// Runs aProc once, aDelayMs milliseconds from now, on the calling thread, which
// must run an event loop (raises Exception otherwise). The entry leaves the
// registry before aProc runs, so it never runs twice; an exception of aProc is
// reported (KzReportException) and goes no further.
void RunOnceAfterDelay(TOnTimerProc aProc, unsigned aDelayMs);

// Delays of the calling thread that have not run yet.
int PendingRunOnceCount();
