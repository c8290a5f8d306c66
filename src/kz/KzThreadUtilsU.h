#pragma once

// The program's own background threads derive from TKzBaseThread. Every started
// thread is kept in one process-wide registry until its body has ended, so the
// program can ask all of them to stop and wait a bounded time for them (also at
// exit, see ExitWaitMilliSecs). The body runs in fixed steps with a fixed
// exception policy; no exception ever leaves a thread.

#include "platform/mtExceptions.h"

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A manual-reset event: starts non-signalled; Signal wakes every waiter and the
// event stays set until Reset. Usable from any thread.
class TKzSignal {
public:
    TKzSignal() = default;
    virtual ~TKzSignal() = default;
    TKzSignal(const TKzSignal&) = delete;
    TKzSignal& operator=(const TKzSignal&) = delete;

    // Whether the event is set; the check does not reset it.
    bool IsSignaled() const;
    void Reset();
    void Signal();
    // Waits up to aTimeoutMs (negative: without limit); true when the event is set.
    bool WaitFor(int aTimeoutMs) const;

private:
    mutable std::mutex FLock;
    mutable std::condition_variable FCond;
    bool FSet = false;
};

class TKzBaseThread;

// A stop request handed from an upstream thread to a downstream one.
class TTerminationEvent : public TKzSignal {
public:
    TKzBaseThread* ParentThread() const { return FParentThread; }
    void SetParentThread(TKzBaseThread* aThread) { FParentThread = aThread; }

private:
    TKzBaseThread* FParentThread = nullptr; // not owned
};

// aMsgData is not owned by the callback unless aMainThreadFreeData says so.
using TMainThreadCallBackProc = std::function<void(int aMsgId, QObject* aMsgData, bool aMainThreadFreeData)>;

class TKzBaseThread {
public:
    // Threads are always created suspended: Start runs the body. (A C++ base
    // constructor cannot start a body whose class is not constructed yet.)
    TKzBaseThread();
    // Terminates and waits for a started thread that has not ended yet. Must not
    // be called on the thread itself (use FreeOnTerminate instead).
    virtual ~TKzBaseThread();
    TKzBaseThread(const TKzBaseThread&) = delete;
    TKzBaseThread& operator=(const TKzBaseThread&) = delete;

    // Registers the thread and starts its body. Raises EAssertionFailed when
    // started twice.
    void Start();
    // Asks the body to stop (sets Terminated, then calls TerminatedSet). The body
    // decides when to end.
    void Terminate();
    bool Terminated() const { return FTerminated.load(); }
    // True once the body and DoTerminate have ended.
    bool Finished() const;
    // Waits up to aTimeoutMs (negative: without limit) for the end; true when
    // ended. On the main thread pending Synchronize calls run while it waits.
    bool WaitFor(int aTimeoutMs = -1);

    // With FreeOnTerminate the thread deletes its own object after DoTerminate;
    // nobody else may delete or wait for it then.
    bool FreeOnTerminate() const { return FFreeOnTerminate.load(); }
    void SetFreeOnTerminate(bool aValue) { FFreeOnTerminate = aValue; }
    // Runs on the main thread (synchronised) after the thread left the registry.
    std::function<void(TKzBaseThread* aThread)> OnTerminate;
    // What escaped the body's exception policy (also reported), or null.
    std::exception_ptr FatalException() const;

    TMainThreadCallBackProc MainThreadCallback;
    // Owned events; empty after construction.
    std::vector<std::unique_ptr<TTerminationEvent>>& UpstreamThreadTerminationFlags()
    {
        return FUpstreamThreadTerminationFlags;
    }

    // Runs aProc on the main thread and waits for it; on the main thread itself, or
    // when no application object exists, it runs at once. An exception of aProc is
    // raised again in the caller. The main thread must not block waiting for a
    // thread that synchronises (WaitFor and NotifyAllThreadsToTerminate serve the
    // pending calls while they wait).
    static void Synchronize(const std::function<void()>& aProc);
    // Runs aProc later on the main thread without waiting; its exceptions are reported.
    static void Queue(std::function<void()> aProc);
    // Main thread: runs the pending Synchronize and Queue calls; true when any ran.
    static bool CheckSynchronize();

    // Number of registered threads.
    static int GetThreadCount();
    // Terminate on every registered thread; then, with a positive wait, sleeps in
    // steps of 50 ms while threads remain and the wait is not used up (a wait of
    // 120 ms sleeps three times). Threads still running afterwards are left alone.
    static void NotifyAllThreadsToTerminate(int aWaitMilliSecs);
    // Bounded wait used when the application object is destroyed: registered
    // threads are asked to stop and waited for this long; the rest keep running
    // detached until the process ends. Default 1000 ms.
    static std::atomic<int> ExitWaitMilliSecs;

protected:
    // The fixed steps; a subclass overrides DoExecute and, when it wants, the others.
    // Execute: DoExecute; an Exception (or descendant) goes to DoHandleException;
    // then DoAfterExecute. Anything else leaves Execute at once (DoAfterExecute does
    // not run), becomes the fatal exception and is reported.
    virtual void Execute();
    virtual void DoExecute() { }
    // The base reports the exception (KzReportException); a subclass that handles
    // it itself need not call the base.
    virtual void DoHandleException(const Exception& E);
    virtual void DoAfterExecute() { }
    // Called by Terminate.
    virtual void TerminatedSet() { }
    // Runs in the thread after Execute (also after an escaped exception, and when
    // the thread was terminated before its body started): leaves the registry, then
    // runs OnTerminate. An override must call the base.
    virtual void DoTerminate();

private:
    static void ThreadProc(TKzBaseThread* aThread);

    mutable std::mutex FLock;
    std::condition_variable FCond;
    std::thread FThread;
    bool FStarted = false;
    bool FFinished = false;
    std::atomic<bool> FTerminated { false };
    std::atomic<bool> FFreeOnTerminate { false };
    std::exception_ptr FFatalException;
    std::vector<std::unique_ptr<TTerminationEvent>> FUpstreamThreadTerminationFlags;
};

// The registry of running TKzBaseThread objects (one per process, never freed so
// that threads still running at exit can leave it). Its own lock guards every call.
class TKzBaseThreadList {
public:
    static TKzBaseThreadList& Instance();

    // Raises Exception("Duplicates not allowed") for an instance already present.
    void Add(TKzBaseThread* aThread);
    // An instance that is not present is ignored.
    void Remove(TKzBaseThread* aThread);
    int Count() const;
    // Threads for which aPred holds, counted under the lock.
    int CountIf(const std::function<bool(TKzBaseThread*)>& aPred) const;
    // Threads whose class is T or derives from it.
    template <class T> int GetCountByThreadType() const
    {
        return CountIf([](TKzBaseThread* t) { return dynamic_cast<T*>(t) != nullptr; });
    }
    // Terminate on each registered thread in list order, under the lock.
    void TerminateAll();

private:
    TKzBaseThreadList() = default;
    mutable std::mutex FLock;
    std::vector<TKzBaseThread*> FItems;
};

// Runs aWork on a new worker thread of its own that frees itself when done
// (a registered TKzBaseThread, so that the program's end asks it to stop).
// Exceptions of aWork are reported under aWhat.
void KzRunAnonymousThread(
    std::function<void()> aWork, const QString& aWhat = QStringLiteral("KzRunAnonymousThread"));
