/*
 * Limits how often a handler runs by timing each event against the last call. DebouncedEvent
 * either calls at once or restarts a single-shot timer for the rest of the interval. The timer and
 * ForcePendingCall both end in Call, which records the time later events are measured from.
 */
#include "kz/KzEventThrottlingU.h"

#include "kz/KzExceptionReportU.h"
#include "platform/mtExceptions.h"

TEventThrottling::TEventThrottling(QObject* aOwner, TNotifyEvent aSourceEvent, int aInterval)
    : QObject(aOwner)
    , FSourceEvent(std::move(aSourceEvent))
    , FInterval(aInterval)
{
    FTimer.setSingleShot(true);
    FTimer.setTimerType(Qt::PreciseTimer);
    FTimer.setInterval(aInterval);
    connect(&FTimer, &QTimer::timeout, this, [this] { Call(FPendingSender); });
    FClock.start();
}

void TEventThrottling::DebouncedEvent(QObject* aSender)
{
    // Before the first call the whole interval counts as elapsed. With an interval of 100 and a
    // last call at 1000, an event at 1030 gives 30, so the timer waits 70.
    const qint64 sinceLast = FLastCallMs < 0 ? qint64(FInterval) : FClock.elapsed() - FLastCallMs;
    if (sinceLast < FInterval) {
        FTimer.stop();
        FTimer.start(int(FInterval - sinceLast));
        FPendingSender = aSender;
    } else {
        Call(aSender);
    }
}

void TEventThrottling::ForcePendingCall()
{
    if (FTimer.isActive() && FPendingSender) {
        FTimer.stop();
        Call(FPendingSender);
    }
}

void TEventThrottling::Call(QObject* aSender)
{
    if (!aSender)
        return;
    // Set before the handler runs, so events it raises itself are already measured against this
    // call.
    FLastCallMs = FClock.elapsed();
    try {
        if (FSourceEvent)
            FSourceEvent(aSender);
    } catch (...) {
        KzReportCurrentException(QStringLiteral("TEventThrottling"));
    }
}

TNotifyEvent TEventThrottling::Wrap(TNotifyEvent aSourceEvent, int aInterval, QObject* aOwner)
{
    mtAssert(aOwner != nullptr, "src/kz/KzEventThrottlingU", __LINE__);
    QPointer<TEventThrottling> throttle = new TEventThrottling(aOwner, std::move(aSourceEvent), aInterval);
    return [throttle](QObject* aSender) {
        if (throttle)
            throttle->DebouncedEvent(aSender);
    };
}
