#pragma once

// Runs independent work items on a few threads: the map file's compression and
// decompression of many entries. The caller's thread takes part; the call
// returns when every item has run. The first exception thrown by an item is
// rethrown on the caller's thread after all threads have stopped; items not yet
// started then do not run.

#include <cstdint>
#include <functional>

// The processors this process may run on (its affinity: a process pinned to
// two of eight runs two threads at once, not eight), at most 8.
int MmWorkerThreads();

// Calls aWork(i) for every i in [0, aCount). At most aMaxThreads threads (0:
// MmWorkerThreads()); a single thread when aCount is small.
void MmParallelFor(int64_t aCount, const std::function<void(int64_t aIndex)>& aWork, int aMaxThreads = 0);
