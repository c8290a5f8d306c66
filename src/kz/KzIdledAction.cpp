/*
 * Runs queued procedures one at a time from a zero-interval timer: Enqueue starts the timer, each
 * timeout runs one procedure through AppIdleHandler, and the timer stops once the queue is empty,
 * so it does not keep waking the event loop for nothing.
 */
#include "kz/KzIdledAction.h"

#include "kz/KzExceptionReportU.h"
#include "kz/KzThreadHostU.h"

TIdleQueue::TIdleQueue()
{
    FIdleTimer.setInterval(0);
    connect(&FIdleTimer, &QTimer::timeout, this, [this] {
        bool done = true;
        AppIdleHandler(done);
        if (done)
            FIdleTimer.stop();
    });
}

TIdleQueue::~TIdleQueue() = default;

TIdleQueue& TIdleQueue::Instance() { return TKzPerThread<TIdleQueue>::Get(); }

void TIdleQueue::Enqueue(std::function<void()> aProc)
{
    FQueue.push_back(std::move(aProc));
    if (!FIdleTimer.isActive())
        FIdleTimer.start();
}

void TIdleQueue::AppIdleHandler(bool& aDone)
{
    if (!FQueue.empty()) {
        std::function<void()> proc = std::move(FQueue.front());
        FQueue.pop_front();
        try {
            proc();
        } catch (...) {
            KzReportCurrentException(QStringLiteral("TIdleQueue"));
        }
    }
    // Tested after proc has run, so a procedure that proc itself enqueued keeps the timer going.
    aDone = FQueue.empty();
}

void EnqueueIdleAction(std::function<void()> aProc) { TIdleQueue::Instance().Enqueue(std::move(aProc)); }
