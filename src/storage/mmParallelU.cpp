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
        if (sched_getaffinity(0, sizeof set, &set) == 0)
            n = CPU_COUNT(&set);
        if (n <= 0)
            n = int(std::thread::hardware_concurrency());
        return std::clamp(n, 1, 8);
    }();
    return count;
}

void MmParallelFor(int64_t aCount, const std::function<void(int64_t aIndex)>& aWork, int aMaxThreads)
{
    if (aCount <= 0)
        return;
    int threads = aMaxThreads > 0 ? aMaxThreads : MmWorkerThreads();
    threads = int(std::min<int64_t>(threads, aCount));
    if (threads <= 1) {
        for (int64_t i = 0; i < aCount; ++i)
            aWork(i);
        return;
    }
    std::atomic<int64_t> next { 0 };
    std::atomic<bool> failed { false };
    std::exception_ptr firstError;
    std::mutex errorLock;
    auto run = [&] {
        for (;;) {
            if (failed.load(std::memory_order_relaxed))
                return;
            const int64_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= aCount)
                return;
            try {
                aWork(i);
            } catch (...) {
                std::lock_guard<std::mutex> guard(errorLock);
                if (!firstError)
                    firstError = std::current_exception();
                failed = true;
                return;
            }
        }
    };
    std::vector<std::thread> pool;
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
    if (firstError)
        std::rethrow_exception(firstError);
}
