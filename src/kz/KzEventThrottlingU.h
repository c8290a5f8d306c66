#pragma once

// Throttling of notify events: the first event after a quiet interval passes at
// once; events that arrive within the interval after the last call are merged
// into one deferred call at (last call + interval), with the most recent sender.
// GUI thread only.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

using TNotifyEvent = std::function<void(QObject* aSender)>;

class TEventThrottling : public QObject {
public:
    // Owned by aOwner (may be null); aInterval in milliseconds.
    TEventThrottling(QObject* aOwner, TNotifyEvent aSourceEvent, int aInterval);

    // The throttled handler.
    void DebouncedEvent(QObject* aSender);
    // Makes the deferred call now, when one is pending.
    void ForcePendingCall();
    bool HasPendingCall() const { return FTimer.isActive(); }

    // A throttle owned by aOwner (required: EAssertionFailed for null); the
    // returned handler does nothing once the throttle is gone.
    static TNotifyEvent Wrap(TNotifyEvent aSourceEvent, int aInterval, QObject* aOwner);

private:
    // Calls the source event with aSender (nothing for a null sender); its
    // exceptions are reported and go no further.
    void Call(QObject* aSender);

    TNotifyEvent FSourceEvent;
    int FInterval;
    QTimer FTimer;
    // The sender of the latest merged event; null once that object is destroyed.
    // Not cleared after a call.
    QPointer<QObject> FPendingSender;
    QElapsedTimer FClock; // monotonic, unlike the wall clock
    qint64 FLastCallMs = -1; // -1: no call yet
};
