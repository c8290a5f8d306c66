/*
 * Runs thread bodies under a fixed life cycle and carries calls from those threads to the main
 * thread. Start registers the object and launches ThreadProc, which runs Execute, then
 * DoTerminate, and last marks the object finished, which is what WaitFor and the destructor wait
 * for. Synchronize and Queue put calls into one process-wide queue that CheckSynchronize empties
 * on the main thread, either from a posted event or from the loops in WaitFor and
 * NotifyAllThreadsToTerminate. The sync queue, the registry and each thread object have their own
 * non-recursive lock.
 */
#include "kz/KzThreadUtilsU.h"

#include "kz/KzMainThreadCallU.h"

#include "kz/KzExceptionReportU.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <deque>
#include <optional>

// ---- TKzSignal ----

bool TKzSignal::IsSignaled() const
{
    std::lock_guard<std::mutex> g(FLock);
    return FSet;
}

void TKzSignal::Reset()
{
    std::lock_guard<std::mutex> g(FLock);
    FSet = false;
}

void TKzSignal::Signal()
{
    std::lock_guard<std::mutex> g(FLock);
    FSet = true;
    FCond.notify_all();
}

bool TKzSignal::WaitFor(int aTimeoutMs) const
{
    std::unique_lock<std::mutex> l(FLock);
    if (aTimeoutMs < 0) {
        FCond.wait(l, [this] { return FSet; });
        return true;
    }
    // The wait returns the flag as it stands at the end, so a Signal that arrives just at the
    // timeout still gives true, and a timeout of 0 is a plain check.
    return FCond.wait_for(l, std::chrono::milliseconds(aTimeoutMs), [this] { return FSet; });
}

// ---- main-thread calls ----

namespace {

// Set during static initialisation and consulted only while no application object exists.
const std::thread::id gLoadThread = std::this_thread::get_id();

bool OnMainThread()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    return std::this_thread::get_id() == gLoadThread;
}

// Shared between the caller and the main thread. Done and Error are written and read under the
// queue's lock; Blocking decides whether an exception travels back to the caller or is reported.
struct TSyncCall {
    std::function<void()> Proc;
    bool Blocking = false;
    bool Done = false;
    std::exception_ptr Error;
};

// Never destroyed: threads still running at exit may synchronise late.
struct TSyncQueue {
    std::mutex Lock;
    std::condition_variable Cond;
    std::deque<std::shared_ptr<TSyncCall>> Calls;
};

TSyncQueue& SyncQueue()
{
    static TSyncQueue* q = new TSyncQueue;
    return *q;
}

// False when there is no application object to run the call.
bool PostSyncCall(const std::shared_ptr<TSyncCall>& aCall)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    {
        std::lock_guard<std::mutex> g(SyncQueue().Lock);
        SyncQueue().Calls.push_back(aCall);
    }
    // One event may run several queued calls, since CheckSynchronize empties the whole queue; the
    // events left over then find nothing to do.
    QMetaObject::invokeMethod(
        app, [] { TKzBaseThread::CheckSynchronize(); }, Qt::QueuedConnection);
    return true;
}

// The wait is read when the routine runs, so a change made after the hook was registered still
// counts.
void ExitRoutine() { TKzBaseThread::NotifyAllThreadsToTerminate(TKzBaseThread::ExitWaitMilliSecs.load()); }

} // namespace

std::atomic<int> TKzBaseThread::ExitWaitMilliSecs { 1000 };

void TKzBaseThread::Synchronize(const std::function<void()>& aProc)
{
    if (OnMainThread()) {
        aProc();
        return;
    }
    auto call = std::make_shared<TSyncCall>();
    call->Proc = aProc;
    call->Blocking = true;
    if (!PostSyncCall(call)) {
        aProc();
        return;
    }
    std::unique_lock<std::mutex> l(SyncQueue().Lock);
    // All blocked callers share one condition variable, so each checks its own Done. Done is set
    // under this lock, so a call that finished before the wait began is not missed.
    SyncQueue().Cond.wait(l, [&] { return call->Done; });
    if (call->Error)
        std::rethrow_exception(call->Error);
}

void TKzBaseThread::Queue(std::function<void()> aProc)
{
    auto call = std::make_shared<TSyncCall>();
    call->Proc = std::move(aProc);
    if (!PostSyncCall(call)) {
        try {
            call->Proc();
        } catch (...) {
            KzReportCurrentException(QStringLiteral("TKzBaseThread.Queue"));
        }
    }
}

bool TKzBaseThread::CheckSynchronize()
{
    if (!OnMainThread())
        return false;
    bool ranAny = false;
    for (;;) {
        std::shared_ptr<TSyncCall> call;
        {
            std::lock_guard<std::mutex> g(SyncQueue().Lock);
            if (SyncQueue().Calls.empty())
                break;
            call = SyncQueue().Calls.front();
            // Taken off the queue before it runs and run without the lock. Proc may therefore
            // queue further calls, or wait for a thread and so enter CheckSynchronize again,
            // without this call running twice.
            SyncQueue().Calls.pop_front();
        }
        ranAny = true;
        std::exception_ptr error;
        try {
            call->Proc();
        } catch (...) {
            error = std::current_exception();
        }
        if (call->Blocking) {
            std::lock_guard<std::mutex> g(SyncQueue().Lock);
            call->Error = error;
            call->Done = true;
            SyncQueue().Cond.notify_all();
        } else if (error) {
            KzReportException(error, QStringLiteral("TKzBaseThread.Queue"));
        }
    }
    return ranAny;
}

// ---- TKzBaseThread ----

TKzBaseThread::TKzBaseThread() = default;

TKzBaseThread::~TKzBaseThread()
{
    bool started;
    {
        // The lock is released before WaitFor, which takes it again itself.
        std::lock_guard<std::mutex> g(FLock);
        started = FStarted;
    }
    if (started) {
        Terminate();
        WaitFor(-1);
        // Not joinable when the thread is deleting itself: ThreadProc has detached it and set
        // FFinished, so the WaitFor above returned at once.
        if (FThread.joinable())
            FThread.join();
    }
}

void TKzBaseThread::Start()
{
    // Held to the end of Start, so the new thread, which takes this lock first, cannot run its
    // body before FThread and FStarted are set.
    std::lock_guard<std::mutex> g(FLock);
    mtAssert(!FStarted, "src/kz/KzThreadUtilsU", __LINE__);
    // Registered before the body starts, so a stop request made right after Start
    // cannot miss the thread.
    TKzBaseThreadList::Instance().Add(this);
    static std::once_flag exitHook;
    // Without an application object the once flag stays unused, so a later Start can still
    // register the hook.
    if (QCoreApplication::instance())
        std::call_once(exitHook, [] { qAddPostRoutine(&ExitRoutine); });
    try {
        FThread = std::thread(&TKzBaseThread::ThreadProc, this);
    } catch (...) {
        // No body will run to take the entry out again. FStarted stays false, so the destructor
        // does not wait for an end that never comes.
        TKzBaseThreadList::Instance().Remove(this);
        throw;
    }
    FStarted = true;
}

void TKzBaseThread::Terminate()
{
    // Set before TerminatedSet, so that a body woken by an override already finds Terminated true.
    FTerminated = true;
    TerminatedSet();
}

bool TKzBaseThread::Finished() const
{
    std::lock_guard<std::mutex> g(FLock);
    return FFinished;
}

bool TKzBaseThread::WaitFor(int aTimeoutMs)
{
    using namespace std::chrono;
    const bool mainThread = OnMainThread();
    // While the main thread waits here, a worker's blocking request for a
    // message box would never run: mark the main thread blocked so such
    // requests are withdrawn instead of deadlocking.
    std::optional<TKzMainThreadBlockedScope> blocked;
    if (mainThread)
        blocked.emplace();
    const auto deadline = steady_clock::now() + milliseconds(std::max(aTimeoutMs, 0));
    std::unique_lock<std::mutex> l(FLock);
    while (!FFinished) {
        if (aTimeoutMs >= 0 && steady_clock::now() >= deadline)
            return false;
        if (mainThread) {
            // Released because a pending call may ask this thread for Finished, and because the
            // ending thread needs the lock to set FFinished.
            l.unlock();
            CheckSynchronize();
            l.lock();
            // Short slices keep pending calls served. With a timeout of 25 ms the deadline is
            // tested at about 0, 10, 20 and 30 ms, so the wait ends near 30 ms.
            FCond.wait_for(l, milliseconds(10));
        } else if (aTimeoutMs < 0) {
            FCond.wait(l);
        } else {
            FCond.wait_until(l, deadline);
        }
    }
    return true;
}

std::exception_ptr TKzBaseThread::FatalException() const
{
    std::lock_guard<std::mutex> g(FLock);
    return FFatalException;
}

void TKzBaseThread::Execute()
{
    // Only Exception and its descendants stop here. Other types, and whatever DoHandleException or
    // DoAfterExecute throw, go on to ThreadProc.
    try {
        DoExecute();
    } catch (const Exception& E) {
        DoHandleException(E);
    }
    DoAfterExecute();
}

void TKzBaseThread::DoHandleException(const Exception&)
{
    KzReportCurrentException(QStringLiteral("TKzBaseThread"));
}

void TKzBaseThread::DoTerminate()
{
    TKzBaseThreadList::Instance().Remove(this);
    if (OnTerminate) {
        try {
            // FFinished is still false while the handler runs and this thread waits for it, so a
            // handler that waits without limit for the thread, or deletes it, would block forever.
            Synchronize([this] { OnTerminate(this); });
        } catch (...) {
            KzReportCurrentException(QStringLiteral("TKzBaseThread.OnTerminate"));
        }
    }
}

void TKzBaseThread::ThreadProc(TKzBaseThread* aThread)
{
    {
        // Start holds the lock until FThread is assigned.
        std::lock_guard<std::mutex> g(aThread->FLock);
    }
    std::exception_ptr fatal;
    try {
        if (!aThread->Terminated())
            aThread->Execute();
    } catch (...) {
        fatal = std::current_exception();
        KzReportException(fatal, QStringLiteral("TKzBaseThread"));
    }
    try {
        aThread->DoTerminate();
    } catch (...) {
        KzReportCurrentException(QStringLiteral("TKzBaseThread.DoTerminate"));
        // Covers an override that threw before it reached the base; a second removal does nothing.
        TKzBaseThreadList::Instance().Remove(aThread);
    }
    std::unique_lock<std::mutex> l(aThread->FLock);
    aThread->FFatalException = fatal;
    aThread->FFinished = true;
    aThread->FCond.notify_all();
    if (aThread->FFreeOnTerminate.load()) {
        // Destroying a joinable std::thread ends the process, and destroying a locked mutex is
        // undefined, hence detach and unlock before the delete.
        aThread->FThread.detach();
        l.unlock();
        delete aThread;
    }
}

// ---- TKzBaseThreadList ----

TKzBaseThreadList& TKzBaseThreadList::Instance()
{
    static TKzBaseThreadList* list = new TKzBaseThreadList;
    return *list;
}

void TKzBaseThreadList::Add(TKzBaseThread* aThread)
{
    std::lock_guard<std::mutex> g(FLock);
    if (std::find(FItems.begin(), FItems.end(), aThread) != FItems.end())
        throw Exception(QStringLiteral("Duplicates not allowed"));
    FItems.push_back(aThread);
}

void TKzBaseThreadList::Remove(TKzBaseThread* aThread)
{
    std::lock_guard<std::mutex> g(FLock);
    FItems.erase(std::remove(FItems.begin(), FItems.end(), aThread), FItems.end());
}

int TKzBaseThreadList::Count() const
{
    std::lock_guard<std::mutex> g(FLock);
    return int(FItems.size());
}

int TKzBaseThreadList::CountIf(const std::function<bool(TKzBaseThread*)>& aPred) const
{
    std::lock_guard<std::mutex> g(FLock);
    return int(std::count_if(FItems.begin(), FItems.end(), aPred));
}

void TKzBaseThreadList::TerminateAll()
{
    std::lock_guard<std::mutex> g(FLock);
    // The lock keeps threads from leaving the registry, and so from ending, while their pointers
    // are used. A TerminatedSet override runs under it and must not call the registry.
    for (TKzBaseThread* t : FItems)
        t->Terminate();
}

int TKzBaseThread::GetThreadCount() { return TKzBaseThreadList::Instance().Count(); }

void TKzBaseThread::NotifyAllThreadsToTerminate(int aWaitMilliSecs)
{
    TKzBaseThreadList::Instance().TerminateAll();
    if (aWaitMilliSecs <= 0)
        return;
    const bool mainThread = OnMainThread();
    std::optional<TKzMainThreadBlockedScope> blocked;
    if (mainThread)
        blocked.emplace();
    // Counts only the sleeps; time spent in CheckSynchronize comes on top. With a wait of 100 ms
    // and one call that takes 300 ms, about 400 ms pass.
    int elapsed = 0;
    while (elapsed < aWaitMilliSecs && GetThreadCount() > 0) {
        // A thread that synchronises with the main thread cannot end while the
        // main thread only sleeps.
        if (mainThread)
            CheckSynchronize();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        elapsed += 50;
    }
}

namespace {

class TKzAnonymousThread : public TKzBaseThread {
public:
    TKzAnonymousThread(std::function<void()> aWork, const QString& aWhat)
        : FWork(std::move(aWork))
        , FWhat(aWhat)
    {
    }

protected:
    void DoExecute() override
    {
        // Catches every type, so exceptions of the work reach neither DoHandleException nor
        // FatalException.
        try {
            FWork();
        } catch (...) {
            KzReportCurrentException(FWhat);
        }
    }

private:
    std::function<void()> FWork;
    QString FWhat;
};

} // namespace

void KzRunAnonymousThread(std::function<void()> aWork, const QString& aWhat)
{
    auto* t = new TKzAnonymousThread(std::move(aWork), aWhat);
    // Must precede Start, as short work may end before Start returns; after Start the pointer may
    // already be dangling.
    t->SetFreeOnTerminate(true);
    t->Start();
}
