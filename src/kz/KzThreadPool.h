#pragma once

// A small pool of worker threads: at most MaxThreadCount workers (at least
// MinRunningThreadCount are kept), a first-in-first-out queue for items that find
// no idle worker, critical items that survive a soft stop, optional cancellation
// tokens and events around the life of workers and items.
//
// Locking: one recursive lock per pool guards the worker list, the queue and the
// running-thread count. Nobody waits for a worker thread while holding it (a
// worker takes it in its last step). Handlers run on whichever thread fires them
// and synchronise with the GUI themselves.

#include "kz/KzThreadUtilsU.h"

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TKzWorkerThread;
class TKzThreadPool;

class TKzWorkItem {
public:
    // The token is created only when asked for.
    explicit TKzWorkItem(bool aIsCritical = false, bool aCreateCancellationToken = false);
    // Signals the token, so that anybody waiting on it wakes.
    virtual ~TKzWorkItem();
    TKzWorkItem(const TKzWorkItem&) = delete;
    TKzWorkItem& operator=(const TKzWorkItem&) = delete;

    // Runs on a worker. aThread is null when the pool's destructor runs a critical
    // item that no worker took, on the destroying thread.
    virtual void Execute(TKzWorkerThread* aThread) = 0;

    // A critical item stays queued when the pool is stopped with aKeepCriticalItems,
    // and is never dropped silently (see ~TKzThreadPool).
    bool IsCritical() const { return FIsCritical.load(); }
    void SetIsCritical(bool aValue) { FIsCritical = aValue; }

    // False for an item without a token, even after SignalCancellationToken.
    bool IsCancellationTokenSignaled() const;
    void SignalCancellationToken();
    // The token itself (null without one). Holding it is safe after the pool has
    // freed the item, unlike holding the item.
    std::shared_ptr<TKzSignal> CancellationToken() const { return FCancellationToken; }

private:
    std::atomic<bool> FIsCritical;
    std::shared_ptr<TKzSignal> FCancellationToken;
};

// aContext is not owned by the item.
using TKzWorkItemExecuteProc = std::function<void(void* aContext, TKzWorkerThread* aThread)>;
using TKzThreadProc = std::function<void(TKzWorkerThread* aThread)>;

class TKzExecProcWorkItem : public TKzWorkItem {
public:
    using TKzWorkItem::TKzWorkItem;
    void* AContext = nullptr;
    TKzWorkItemExecuteProc AExecProc;
    // Raises EAssertionFailed without a method.
    void Execute(TKzWorkerThread* aThread) override;
};

class TKzAnonymousWorkItem : public TKzWorkItem {
public:
    using TKzWorkItem::TKzWorkItem;
    TKzThreadProc AProc;
    // Raises EAssertionFailed without a procedure.
    void Execute(TKzWorkerThread* aThread) override;
};

// One worker of a pool; the pool's worker list owns it.
class TKzWorkerThread {
public:
    explicit TKzWorkerThread(TKzThreadPool* aOwner);
    // Stops the worker and waits for its thread, then frees an item it never ran.
    virtual ~TKzWorkerThread();
    TKzWorkerThread(const TKzWorkerThread&) = delete;
    TKzWorkerThread& operator=(const TKzWorkerThread&) = delete;

    // Hands aItem (owned from now on) to the idle worker and wakes it. Raises
    // EAssertionFailed when the worker is busy. Called under the pool's lock.
    void Perform(TKzWorkItem* aItem);
    // Terminates the worker and wakes it; an item in progress is finished first,
    // no further item is taken.
    void Stop();

    TKzThreadPool* Pool() const { return FPool; }
    bool IsBusy() const { return FIsBusy.load(); }
    bool IsStopped() const { return FIsStopped.load(); }
    bool Terminated() const { return FTerminated.load(); }
    // The item it runs or is about to run, or null.
    TKzWorkItem* WorkItem() const { return FWorkItem.load(); }

protected:
    // The worker's loop: wait for work or stop (stop wins when both are set), run
    // the item, report its exceptions, free it, ask the pool for the next one.
    virtual void Execute();

private:
    friend class TKzThreadPool;
    void Start();
    void StopAndJoin();
    void RunWorkItem();
    // The item Perform handed over but the thread never ran (ownership passes).
    std::unique_ptr<TKzWorkItem> TakeUnrunItem();

    TKzThreadPool* FPool;
    std::mutex FEventLock;
    std::condition_variable FEventCond;
    bool FWorkEvent = false; // auto-reset
    bool FStopEvent = false; // auto-reset
    std::atomic<bool> FIsBusy { false };
    std::atomic<bool> FIsStopped { false };
    std::atomic<bool> FTerminated { false };
    std::atomic<TKzWorkItem*> FWorkItem { nullptr };
    std::thread FThread;
};

class TKzThreadPool : public QObject {
public:
    explicit TKzThreadPool(QObject* aOwner = nullptr);
    // Stop(true), up to 5 s for the workers to end, then frees them. Critical items
    // that no worker ran are run here, on the destroying thread, one after the
    // other (their exceptions are reported); everything else still queued is freed.
    // A subclass that overrides the Do* steps must Stop and wait in its own destructor.
    ~TKzThreadPool() override;

    // Hands aItem to the pool, which owns it from now on; returns it (valid only
    // while the pool has not freed it).
    TKzWorkItem* QueueWorkItem(std::unique_ptr<TKzWorkItem> aItem, bool aIsCritical);
    TKzExecProcWorkItem* QueueWorkItem(void* aContext, TKzWorkItemExecuteProc aExecProc,
        bool aIsCritical = false, bool aCreateCancellationToken = false);
    TKzAnonymousWorkItem* QueueAnonymousMethod(
        TKzThreadProc aAnonMethod, bool aIsCritical = false, bool aCreateCancellationToken = false);

    // Drops queued items (all, or only the non-critical ones) and stops every
    // worker. Afterwards the pool runs no further items.
    void Stop(bool aKeepCriticalItems);
    // Polls every 20 ms until no worker runs or aWaitMaxSeconds are used up.
    void WaitForThreadsToTerminate(int aWaitMaxSeconds);
    // Workers created and not yet ended.
    int GetRunningThreadCount() const;
    void DeleteAllQueuedItems();
    void DeleteAllQueuedUnCriticalItems();
    // Hands every queued item back to the caller, oldest first.
    std::vector<std::unique_ptr<TKzWorkItem>> ExtractQueuedItems();
    int QueuedItemCount() const;
    int WorkerCount() const;
    int BusyWorkerCount() const;

    int MinRunningThreadCount() const { return FMinRunningThreadCount.load(); }
    // 1 to 64; other values are ignored. Applies at the next queueing.
    void SetMinRunningThreadCount(int aValue);
    int MaxThreadCount() const { return FMaxThreadCount.load(); }
    // 1 to 64; other values are ignored. Applies at the next queueing.
    void SetMaxThreadCount(int aValue);

    // Under the lock; the handler may supply a worker built with this pool as owner.
    std::function<void(TKzThreadPool* aSender, TKzWorkerThread*& aThread)> OnCreateWorkerThread;
    // Before the lock is taken, on the queueing thread.
    std::function<void(TKzThreadPool* aSender, TKzWorkItem* aItem)> OnQueueWorkItem;
    // On the worker, without the lock.
    std::function<void(TKzThreadPool* aSender, TKzWorkItem* aItem, TKzWorkerThread* aThread)> OnRunWorkItem;
    std::function<void(
        TKzThreadPool* aSender, TKzWorkItem* aItem, TKzWorkerThread* aThread, bool aTerminated)>
        OnFinishWorkItem;
    std::function<void(TKzThreadPool* aSender, TKzWorkerThread* aThread)> OnTerminatingWorkerThread;

protected:
    // Creates a worker (under the lock), appends it to the list and starts it.
    virtual TKzWorkerThread* CreateWorkerThread();
    virtual void DoCreateWorkerThread(TKzWorkerThread*& aThread);
    virtual void DoQueueWorkItem(TKzWorkItem* aItem);
    virtual void DoRunWorkItem(TKzWorkItem* aItem, TKzWorkerThread* aThread);
    virtual void DoFinishWorkItem(TKzWorkItem* aItem, TKzWorkerThread* aThread, bool aTerminated);
    virtual void DoTerminatingWorkerThread(TKzWorkerThread* aThread);

private:
    friend class TKzWorkerThread;
    // Called by a worker that has just finished an item.
    void RunNextQueuedItem();
    TKzWorkerThread* FirstIdleWorker() const;

    mutable std::recursive_mutex FLock;
    std::vector<std::unique_ptr<TKzWorkerThread>> FWorkers;
    std::deque<std::unique_ptr<TKzWorkItem>> FQueue; // front = oldest
    std::atomic<int> FMinRunningThreadCount { 1 };
    std::atomic<int> FMaxThreadCount { 5 };
    int FRunningThreadCount = 0;
};
