/*
 * Runs work items on a changing set of worker threads. An item goes to an idle worker, to a new
 * one while the maximum allows, or to the end of a queue from which finishing workers fetch the
 * next. FLock guards the worker list, the queue and the thread count, while each worker has its
 * own lock and condition for its work and stop events. Threads are joined with FLock released,
 * because a worker takes it as it ends.
 */
#include "kz/KzThreadPool.h"

#include "kz/KzExceptionReportU.h"

#include <algorithm>
#include <chrono>

namespace {
const char* const kUnit = "src/kz/KzThreadPool";
}

// ---- work items ----

TKzWorkItem::TKzWorkItem(bool aIsCritical, bool aCreateCancellationToken)
    : FIsCritical(aIsCritical)
    , FCancellationToken(aCreateCancellationToken ? std::make_shared<TKzSignal>() : nullptr)
{
}

// Signals the token whether the item ran or was dropped, so a holder waiting on it is released.
// The token is shared and can outlive the item; a signal therefore does not prove a cancellation.
TKzWorkItem::~TKzWorkItem()
{
    if (FCancellationToken)
        FCancellationToken->Signal();
}

bool TKzWorkItem::IsCancellationTokenSignaled() const
{
    return FCancellationToken && FCancellationToken->IsSignaled();
}

void TKzWorkItem::SignalCancellationToken()
{
    if (FCancellationToken)
        FCancellationToken->Signal();
}

// aThread is null when the pool's destructor runs a critical item, so the procedure must accept
// that.
void TKzExecProcWorkItem::Execute(TKzWorkerThread* aThread)
{
    mtAssert(bool(AExecProc), kUnit, __LINE__);
    AExecProc(AContext, aThread);
}

void TKzAnonymousWorkItem::Execute(TKzWorkerThread* aThread)
{
    mtAssert(bool(AProc), kUnit, __LINE__);
    AProc(aThread);
}

// ---- TKzWorkerThread ----

TKzWorkerThread::TKzWorkerThread(TKzThreadPool* aOwner)
    : FPool(aOwner)
{
}

// An item still held here was neither run nor taken by TakeUnrunItem, and is freed unrun.
TKzWorkerThread::~TKzWorkerThread()
{
    StopAndJoin();
    delete FWorkItem.exchange(nullptr);
}

void TKzWorkerThread::StopAndJoin()
{
    Stop();
    if (FThread.joinable())
        FThread.join();
}

void TKzWorkerThread::Start()
{
    FThread = std::thread([this] { Execute(); });
}

// Needs an idle worker; the pool calls it with FLock held. Busy is set here and not when the
// thread wakes, so the next search for an idle worker cannot pick this one again.
void TKzWorkerThread::Perform(TKzWorkItem* aItem)
{
    mtAssert(!FIsBusy.load(), kUnit, __LINE__);
    std::lock_guard<std::mutex> g(FEventLock);
    FWorkItem = aItem;
    FIsBusy = true;
    FWorkEvent = true;
    FEventCond.notify_all();
}

// Only signals and does not wait: an item being executed runs to its end. The event is set under
// the lock so that a thread about to wait cannot miss it.
void TKzWorkerThread::Stop()
{
    FIsStopped = true;
    FTerminated = true;
    std::lock_guard<std::mutex> g(FEventLock);
    FStopEvent = true;
    FEventCond.notify_all();
}

std::unique_ptr<TKzWorkItem> TKzWorkerThread::TakeUnrunItem()
{
    return std::unique_ptr<TKzWorkItem>(FWorkItem.exchange(nullptr));
}

// Thread body: waits for an event, runs one item and repeats until stopped. When stop wins over a
// waiting item, the item stays in FWorkItem for TakeUnrunItem.
void TKzWorkerThread::Execute()
{
    try {
        for (;;) {
            bool stop;
            {
                std::unique_lock<std::mutex> l(FEventLock);
                FEventCond.wait(l, [this] { return FWorkEvent || FStopEvent; });
                stop = FStopEvent; // stop wins when both are set
                (stop ? FStopEvent : FWorkEvent) = false;
            }
            if (stop)
                break;
            RunWorkItem();
            if (Terminated())
                break;
        }
    } catch (...) {
        KzReportCurrentException(QStringLiteral("TKzWorkerThread"));
    }
    // Runs after a failed loop too, so that the running count still falls. An exception leaving
    // the thread function would end the program, hence the second catch.
    try {
        FPool->DoTerminatingWorkerThread(this);
    } catch (...) {
        KzReportCurrentException(QStringLiteral("TKzWorkerThread"));
    }
}

void TKzWorkerThread::RunWorkItem()
{
    TKzWorkItem* item = FWorkItem.load();
    if (item) {
        // An exception from an item is reported and the worker lives on, but DoFinishWorkItem is
        // then skipped.
        try {
            FPool->DoRunWorkItem(item, this);
            item->Execute(this);
            FPool->DoFinishWorkItem(item, this, Terminated());
        } catch (...) {
            KzReportCurrentException(QStringLiteral("TKzThreadPool work item"));
        }
        // The item must go before FIsBusy is cleared: from then on Perform may store a new item,
        // which this exchange would delete.
        delete FWorkItem.exchange(nullptr);
    }
    FIsBusy = false;
    if (!Terminated())
        FPool->RunNextQueuedItem();
}

// ---- TKzThreadPool ----

TKzThreadPool::TKzThreadPool(QObject* aOwner)
    : QObject(aOwner)
{
}

// Drops uncritical queued items, waits up to five seconds, then joins the threads without a time
// limit. Critical items that no worker ran are executed here, on the destroying thread: first
// those handed to workers, then those from the queue.
TKzThreadPool::~TKzThreadPool()
{
    Stop(true);
    WaitForThreadsToTerminate(5);
    std::vector<std::unique_ptr<TKzWorkerThread>> workers;
    {
        std::lock_guard<std::recursive_mutex> g(FLock);
        workers.swap(FWorkers);
    }
    std::vector<std::unique_ptr<TKzWorkItem>> leftovers;
    for (auto& w : workers) {
        w->StopAndJoin();
        if (auto item = w->TakeUnrunItem())
            leftovers.push_back(std::move(item));
    }
    workers.clear();
    for (auto& item : ExtractQueuedItems())
        leftovers.push_back(std::move(item));
    for (auto& item : leftovers) {
        if (!item->IsCritical())
            continue;
        try {
            item->Execute(nullptr);
        } catch (...) {
            KzReportCurrentException(QStringLiteral("TKzThreadPool critical item"));
        }
    }
}

TKzWorkerThread* TKzThreadPool::FirstIdleWorker() const
{
    for (const auto& w : FWorkers)
        if (!w->IsBusy())
            return w.get();
    return nullptr;
}

// Callers already hold FLock, which works because the mutex is recursive. OnCreateWorkerThread may
// supply its own worker through the reference; the pool then owns and starts it.
TKzWorkerThread* TKzThreadPool::CreateWorkerThread()
{
    std::lock_guard<std::recursive_mutex> g(FLock);
    TKzWorkerThread* worker = nullptr;
    DoCreateWorkerThread(worker);
    if (!worker)
        worker = new TKzWorkerThread(this);
    FWorkers.emplace_back(worker);
    worker->Start();
    return worker;
}

void TKzThreadPool::DoCreateWorkerThread(TKzWorkerThread*& aThread)
{
    std::lock_guard<std::recursive_mutex> g(FLock);
    ++FRunningThreadCount;
    if (OnCreateWorkerThread)
        OnCreateWorkerThread(this, aThread);
}

void TKzThreadPool::DoQueueWorkItem(TKzWorkItem* aItem)
{
    if (OnQueueWorkItem)
        OnQueueWorkItem(this, aItem);
}

void TKzThreadPool::DoRunWorkItem(TKzWorkItem* aItem, TKzWorkerThread* aThread)
{
    if (OnRunWorkItem)
        OnRunWorkItem(this, aItem, aThread);
}

void TKzThreadPool::DoFinishWorkItem(TKzWorkItem* aItem, TKzWorkerThread* aThread, bool aTerminated)
{
    if (OnFinishWorkItem)
        OnFinishWorkItem(this, aItem, aThread, aTerminated);
}

void TKzThreadPool::DoTerminatingWorkerThread(TKzWorkerThread* aThread)
{
    {
        std::lock_guard<std::recursive_mutex> g(FLock);
        --FRunningThreadCount;
    }
    if (OnTerminatingWorkerThread)
        OnTerminatingWorkerThread(this, aThread);
}

TKzWorkItem* TKzThreadPool::QueueWorkItem(std::unique_ptr<TKzWorkItem> aItem, bool aIsCritical)
{
    TKzWorkItem* item = aItem.get();
    item->SetIsCritical(aIsCritical);
    // Called while this method still owns the item; once it is handed over, a worker may run and
    // free it.
    DoQueueWorkItem(item);
    std::vector<std::unique_ptr<TKzWorkerThread>> trimmed;
    {
        std::lock_guard<std::recursive_mutex> g(FLock);
        TKzWorkerThread* worker = FirstIdleWorker();
        if (!worker && int(FWorkers.size()) < MaxThreadCount())
            worker = CreateWorkerThread();
        // With a maximum of 2 and both workers busy, a third item takes the other branch and waits
        // in FQueue.
        if (worker)
            worker->Perform(aItem.release());
        else
            FQueue.push_back(std::move(aItem));
        while (int(FWorkers.size()) < MinRunningThreadCount())
            CreateWorkerThread();
        // Idle workers beyond the minimum leave the list here; they are stopped and
        // freed after the lock is released, since a worker takes it as it ends.
        const int minCount = MinRunningThreadCount();
        // Going down from the end keeps the remaining indices valid after an erase. With a minimum
        // of 2 and four workers, only 3 and 2 are examined; a busy one stays, including the worker
        // just given the item.
        for (int i = int(FWorkers.size()) - 1; i >= minCount; --i) {
            if (!FWorkers[i]->IsBusy()) {
                trimmed.push_back(std::move(FWorkers[i]));
                FWorkers.erase(FWorkers.begin() + i);
            }
        }
    }
    trimmed.clear();
    return item;
}

TKzExecProcWorkItem* TKzThreadPool::QueueWorkItem(
    void* aContext, TKzWorkItemExecuteProc aExecProc, bool aIsCritical, bool aCreateCancellationToken)
{
    auto item = std::make_unique<TKzExecProcWorkItem>(aIsCritical, aCreateCancellationToken);
    item->AContext = aContext;
    item->AExecProc = std::move(aExecProc);
    TKzExecProcWorkItem* result = item.get(); // may be freed by a worker at any time after queueing
    QueueWorkItem(std::move(item), aIsCritical);
    return result;
}

TKzAnonymousWorkItem* TKzThreadPool::QueueAnonymousMethod(
    TKzThreadProc aAnonMethod, bool aIsCritical, bool aCreateCancellationToken)
{
    auto item = std::make_unique<TKzAnonymousWorkItem>(aIsCritical, aCreateCancellationToken);
    item->AProc = std::move(aAnonMethod);
    TKzAnonymousWorkItem* result = item.get();
    QueueWorkItem(std::move(item), aIsCritical);
    return result;
}

// Called by a worker that has just become idle, though the first idle worker in the list may be
// another one. Without a free worker the item keeps its place at the front.
void TKzThreadPool::RunNextQueuedItem()
{
    std::lock_guard<std::recursive_mutex> g(FLock);
    if (FQueue.empty())
        return;
    TKzWorkerThread* worker = FirstIdleWorker();
    if (!worker && int(FWorkers.size()) < MaxThreadCount())
        worker = CreateWorkerThread();
    if (!worker)
        return;
    std::unique_ptr<TKzWorkItem> item = std::move(FQueue.front());
    FQueue.pop_front();
    worker->Perform(item.release());
}

void TKzThreadPool::Stop(bool aKeepCriticalItems)
{
    std::lock_guard<std::recursive_mutex> g(FLock);
    if (aKeepCriticalItems)
        DeleteAllQueuedUnCriticalItems();
    else
        DeleteAllQueuedItems();
    for (auto& w : FWorkers)
        w->Stop();
}

// Polls every 20 ms, so 5 seconds are 250 rounds, and gives up silently. A count of zero does not
// replace the join: it falls before the terminating hook runs.
void TKzThreadPool::WaitForThreadsToTerminate(int aWaitMaxSeconds)
{
    int elapsed = 0;
    while (GetRunningThreadCount() > 0 && elapsed < aWaitMaxSeconds * 1000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        elapsed += 20;
    }
}

int TKzThreadPool::GetRunningThreadCount() const
{
    std::lock_guard<std::recursive_mutex> g(FLock);
    return FRunningThreadCount;
}

void TKzThreadPool::DeleteAllQueuedItems()
{
    // Declared outside the lock's block, so this method gives up its own hold before the item
    // destructors run.
    std::deque<std::unique_ptr<TKzWorkItem>> dropped;
    {
        std::lock_guard<std::recursive_mutex> g(FLock);
        dropped.swap(FQueue);
    }
}

void TKzThreadPool::DeleteAllQueuedUnCriticalItems()
{
    std::vector<std::unique_ptr<TKzWorkItem>> dropped;
    std::lock_guard<std::recursive_mutex> g(FLock);
    // Critical items stay in the queue in their old order.
    for (auto it = FQueue.begin(); it != FQueue.end();) {
        if ((*it)->IsCritical()) {
            ++it;
        } else {
            dropped.push_back(std::move(*it));
            it = FQueue.erase(it);
        }
    }
}

std::vector<std::unique_ptr<TKzWorkItem>> TKzThreadPool::ExtractQueuedItems()
{
    std::lock_guard<std::recursive_mutex> g(FLock);
    std::vector<std::unique_ptr<TKzWorkItem>> result;
    for (auto& item : FQueue)
        result.push_back(std::move(item));
    FQueue.clear();
    return result;
}

int TKzThreadPool::QueuedItemCount() const
{
    std::lock_guard<std::recursive_mutex> g(FLock);
    return int(FQueue.size());
}

int TKzThreadPool::WorkerCount() const
{
    std::lock_guard<std::recursive_mutex> g(FLock);
    return int(FWorkers.size());
}

int TKzThreadPool::BusyWorkerCount() const
{
    std::lock_guard<std::recursive_mutex> g(FLock);
    return int(std::count_if(FWorkers.begin(), FWorkers.end(), [](const auto& w) { return w->IsBusy(); }));
}

// A value outside 1 to 64 is ignored, not clamped: 0 or 65 keeps the old setting. Workers are
// added or trimmed at the next QueueWorkItem.
void TKzThreadPool::SetMinRunningThreadCount(int aValue)
{
    if (aValue >= 1 && aValue <= 64)
        FMinRunningThreadCount = aValue;
}

void TKzThreadPool::SetMaxThreadCount(int aValue)
{
    if (aValue >= 1 && aValue <= 64)
        FMaxThreadCount = aValue;
}
