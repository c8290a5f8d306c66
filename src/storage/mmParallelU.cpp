/*
 * Shares numbered work items among threads through one atomic counter, with the caller's thread
 * working too. MmParallelFor makes and joins its threads in each call; TMmWorkers keeps them
 * asleep between calls and hands them a job through fields under one lock. In both, the items live
 * on the caller's stack, so a call must not return while a thread still uses them.
 */
#include "storage/mmParallelU.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

TMmThreadStartHook& ThreadStartHook()
{
    static TMmThreadStartHook hook;
    return hook;
}

} // namespace

TMmThreadStartHook SetMmThreadStartHook(TMmThreadStartHook aHook)
{
    TMmThreadStartHook prev = std::move(ThreadStartHook());
    ThreadStartHook() = std::move(aHook);
    return prev;
}

int MmWorkerThreads()
{
    static const int count = [] {
        int n = 0;
        cpu_set_t set;
        CPU_ZERO(&set);
        // When the affinity cannot be read, n stays 0 and the hardware count is taken; that may be
        // 0 as well, and the clamp then gives 1.
        if (sched_getaffinity(0, sizeof set, &set) == 0)
            n = CPU_COUNT(&set);
        if (n <= 0)
            n = int(std::thread::hardware_concurrency());
        return std::clamp(n, 1, 8);
    }();
    return count;
}

namespace {

// The items of one call, taken in turn by every thread that runs it.
struct TItems {
    TItems(int64_t aCount, const std::function<void(int64_t)>& aWork)
        : Count(aCount)
        , Work(aWork)
    {
    }
    int64_t Count;
    const std::function<void(int64_t)>& Work;
    std::atomic<int64_t> Next { 0 };
    std::atomic<bool> Failed { false };
    std::exception_ptr FirstError;
    std::mutex ErrorLock;

    void Run()
    {
        for (;;) {
            if (Failed.load(std::memory_order_relaxed))
                return;
            // Gives each index to one thread: with Count 3 and two threads, 0, 1 and 2 are worked,
            // and 3 and 4 end the two loops.
            const int64_t i = Next.fetch_add(1, std::memory_order_relaxed);
            if (i >= Count)
                return;
            try {
                Work(i);
            } catch (...) {
                // Errors after the first to get here are dropped. The callers read FirstError
                // without this lock, but only once no thread runs the items.
                std::lock_guard<std::mutex> guard(ErrorLock);
                if (!FirstError)
                    FirstError = std::current_exception();
                Failed = true;
                return;
            }
        }
    }
};

} // namespace

void MmParallelFor(int64_t aCount, const std::function<void(int64_t aIndex)>& aWork, int aMaxThreads)
{
    if (aCount <= 0)
        return;
    int threads = aMaxThreads > 0 ? aMaxThreads : MmWorkerThreads();
    // Eight threads for 3 items become 3: the caller's and two more.
    threads = int(std::min<int64_t>(threads, aCount));
    if (threads <= 1) {
        for (int64_t i = 0; i < aCount; ++i)
            aWork(i);
        return;
    }
    TItems items(aCount, aWork);
    const auto run = [&items] { items.Run(); };
    std::vector<std::thread> pool;
    // An exception must not leave while the pool holds running threads: destroying a joinable
    // std::thread ends the process.
    try {
        pool.reserve(size_t(threads - 1));
        for (int t = 1; t < threads; ++t) {
            if (const TMmThreadStartHook& hook = ThreadStartHook())
                hook(t);
            pool.emplace_back(run);
        }
    } catch (...) {
        // No more threads (std::thread raises std::system_error): those
        // started go on, and are joined below like the rest.
    }
    run();
    for (std::thread& t : pool)
        t.join();
    if (items.FirstError)
        std::rethrow_exception(items.FirstError);
}

struct TMmWorkers::TJob {
    TItems Items;
};

TMmWorkers::TMmWorkers(int aMaxThreads)
    : FMax(aMaxThreads > 0 ? aMaxThreads : MmWorkerThreads())
{
}

TMmWorkers::~TMmWorkers()
{
    {
        // Set under the lock, so that a worker between its test and its sleep cannot miss the
        // wake-up.
        std::lock_guard<std::mutex> guard(FLock);
        FQuit = true;
    }
    FWake.notify_all();
    for (std::thread& t : FThreads)
        t.join();
}

void TMmWorkers::Start()
{
    // Set before the attempt: threads that could not be made are not asked for again by later
    // calls.
    FStarted = true;
    try {
        FThreads.reserve(size_t(FMax - 1));
        for (int t = 1; t < FMax; ++t) {
            if (const TMmThreadStartHook& hook = ThreadStartHook())
                hook(t);
            FThreads.emplace_back([this] { Serve(); });
        }
    } catch (...) {
        // No more threads: those started and the caller's do the work.
    }
}

void TMmWorkers::Serve()
{
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(FLock);
    for (;;) {
        // The generation tells a new job from a stray wake-up or a job already served: after job
        // 1, seen is 1 and the thread sleeps until the number changes.
        FWake.wait(lock, [&] { return FQuit || FGeneration != seen; });
        if (FQuit)
            return;
        seen = FGeneration;
        TJob* job = FJob;
        if (!job)
            continue;
        // Counted under the same hold of the lock that read FJob, so For() either waits for this
        // thread or has already cleared the job.
        ++FBusy;
        lock.unlock();
        job->Items.Run();
        lock.lock();
        if (--FBusy == 0)
            FDone.notify_one();
    }
}

void TMmWorkers::For(int64_t aCount, const std::function<void(int64_t aIndex)>& aWork)
{
    if (aCount <= 0)
        return;
    if (aCount == 1 || FMax <= 1) {
        for (int64_t i = 0; i < aCount; ++i)
            aWork(i);
        return;
    }
    if (!FStarted)
        Start();
    TJob job { TItems(aCount, aWork) };
    {
        std::lock_guard<std::mutex> guard(FLock);
        FJob = &job;
        ++FGeneration;
    }
    FWake.notify_all();
    job.Items.Run();
    // The job ends once no thread runs it any more; a thread that wakes
    // after this finds no job and waits for the next.
    {
        std::unique_lock<std::mutex> lock(FLock);
        FJob = nullptr;
        // Waiting gives up FLock, which the workers need to lower FBusy.
        FDone.wait(lock, [&] { return FBusy == 0; });
    }
    if (job.Items.FirstError)
        std::rethrow_exception(job.Items.FirstError);
}
