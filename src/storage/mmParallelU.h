#pragma once

// Runs independent work items on a few threads: the map file's compression and
// decompression of many entries. The caller's thread takes part; the call
// returns when every item has run. The first exception thrown by an item is
// rethrown on the caller's thread after all threads have stopped; items not yet
// started then do not run. A thread that cannot be made (the process is at
// its limit of threads or memory) is done without: the threads started so far
// and the caller's own do every item.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The processors this process may run on (its affinity: a process pinned to
// two of eight runs two threads at once, not eight), at most 8.
int MmWorkerThreads();

// Calls aWork(i) for every i in [0, aCount). At most aMaxThreads threads (0:
// MmWorkerThreads()); a single thread when aCount is small.
void MmParallelFor(int64_t aCount, const std::function<void(int64_t aIndex)>& aWork, int aMaxThreads = 0);

// Threads kept for a run of calls like MmParallelFor's (the steps of a long
// piece of work, one after the other): made on the first call that needs
// them, they wait between calls, so that a call does not wait for new
// threads to be made and to get their first turn; they end with the object.
// One call at a time, from the thread that owns the object.
class TMmWorkers {
public:
    // At most aMaxThreads threads in all, the caller's included (0:
    // MmWorkerThreads()).
    explicit TMmWorkers(int aMaxThreads = 0);
    ~TMmWorkers();
    TMmWorkers(const TMmWorkers&) = delete;
    TMmWorkers& operator=(const TMmWorkers&) = delete;

    // As MmParallelFor(aCount, aWork).
    void For(int64_t aCount, const std::function<void(int64_t aIndex)>& aWork);

private:
    struct TJob;
    void Serve();
    void Start();

    int FMax;
    bool FStarted = false;
    std::vector<std::thread> FThreads;
    std::mutex FLock;
    std::condition_variable FWake;
    std::condition_variable FDone;
    TJob* FJob = nullptr; // under FLock
    uint64_t FGeneration = 0; // under FLock
    int FBusy = 0; // threads in the current job, under FLock
    bool FQuit = false; // under FLock
};

// Called on the caller's thread before each thread beside it is made, with
// its number (1 for the first); what it throws is taken as that thread's
// failure to start. Tests make the system refuse threads with it. An empty
// one: none. Returns the previous one.
using TMmThreadStartHook = std::function<void(int aThread)>;
TMmThreadStartHook SetMmThreadStartHook(TMmThreadStartHook aHook);
