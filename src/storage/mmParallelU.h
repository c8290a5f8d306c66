#pragma once

// Runs independent work items on a few threads: the map file's compression and
// decompression of many entries. The caller's thread takes part; the call
// returns when every item has run. The first exception thrown by an item is
// rethrown on the caller's thread after all threads have stopped; items not yet
// started then do not run. A thread that cannot be made (the process is at
// its limit of threads or memory) is done without: the threads started so far
// and the caller's own do every item.

#include <cstdint>
#include <functional>

// The processors this process may run on (its affinity: a process pinned to
// two of eight runs two threads at once, not eight), at most 8.
int MmWorkerThreads();

// Calls aWork(i) for every i in [0, aCount). At most aMaxThreads threads (0:
// MmWorkerThreads()); a single thread when aCount is small.
void MmParallelFor(int64_t aCount, const std::function<void(int64_t aIndex)>& aWork, int aMaxThreads = 0);

// Called on the caller's thread before each thread beside it is made, with
// its number (1 for the first); what it throws is taken as that thread's
// failure to start. Tests make the system refuse threads with it. An empty
// one: none. Returns the previous one.
using TMmThreadStartHook = std::function<void(int aThread)>;
TMmThreadStartHook SetMmThreadStartHook(TMmThreadStartHook aHook);
