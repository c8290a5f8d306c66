/*
 * Hands a procedure from a worker to the main thread and makes the worker wait for the outcome.
 * Both sides share a TRequest whose State goes from pending either to running and done or to
 * withdrawn. State changes are made under gWakeLock, so a request is either started or withdrawn,
 * not both. A blocked scope raises gBlockedCount and wakes the waiting workers, which then
 * withdraw requests that have not started.
 */
#include "kz/KzMainThreadCallU.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace {

std::atomic<int> gBlockedCount { 0 };
// Wakes every waiting worker when the main thread becomes blocked.
std::mutex gWakeLock;
std::condition_variable gWake;

struct TRequest {
    enum TState { rsPending, rsRunning, rsDone, rsWithdrawn };
    TState State = rsPending;
    std::function<void()> Proc;
    std::exception_ptr Error;
};

} // namespace

TKzMainThreadBlockedScope::TKzMainThreadBlockedScope()
{
    {
        // Counting under the lock keeps a worker from missing the wake-up between its check and
        // its wait.
        std::lock_guard<std::mutex> lk(gWakeLock);
        ++gBlockedCount;
    }
    gWake.notify_all();
}

TKzMainThreadBlockedScope::~TKzMainThreadBlockedScope() { --gBlockedCount; }

bool KzMainThreadIsBlocked() { return gBlockedCount.load() > 0; }

bool KzRunOnMainThreadAndWait(const std::function<void()>& aProc)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    if (QThread::currentThread() == app->thread()) {
        aProc();
        return true;
    }
    if (QCoreApplication::closingDown())
        return false;

    // Ownership is shared because the queued call may still run after the caller has withdrawn and
    // returned; it then finds State changed and does nothing.
    auto req = std::make_shared<TRequest>();
    req->Proc = aProc;
    QMetaObject::invokeMethod(
        app,
        [req] {
            {
                std::lock_guard<std::mutex> lk(gWakeLock);
                if (req->State != TRequest::rsPending)
                    return; // withdrawn by the waiting thread
                req->State = TRequest::rsRunning;
            }
            try {
                // Runs without gWakeLock, since the procedure may open a
                // TKzMainThreadBlockedScope, which takes that lock.
                req->Proc();
            } catch (...) {
                req->Error = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lk(gWakeLock);
                req->State = TRequest::rsDone;
            }
            gWake.notify_all();
        },
        Qt::QueuedConnection);

    std::unique_lock<std::mutex> lk(gWakeLock);
    for (;;) {
        if (req->State == TRequest::rsDone)
            break;
        if (req->State == TRequest::rsPending
            && (gBlockedCount.load() > 0 || QCoreApplication::closingDown())) {
            req->State = TRequest::rsWithdrawn;
            return false;
        }
        // The timed wait also notices an application that goes away meanwhile.
        gWake.wait_for(lk, std::chrono::milliseconds(20));
    }
    lk.unlock();
    // Error is stored before rsDone is set under the lock, so it can be read here after unlocking.
    if (req->Error)
        std::rethrow_exception(req->Error);
    return true;
}
