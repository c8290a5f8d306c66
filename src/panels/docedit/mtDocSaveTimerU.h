#pragma once

// The write-back timer of a topic-document editor: one shot, started by the
// first change of a burst of edits and not restarted by later ones, so a burst
// is written kIntervalMs after its first change (not after its last). The
// editor owns one; tests give it one driven by a clock of their own.

#include <QTimer>
#include <functional>

class TmtDocSaveTimer {
public:
    static constexpr int kIntervalMs = 1500;

    virtual ~TmtDocSaveTimer() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;

    // Called on the GUI thread when the interval has passed; the timer has
    // stopped itself before.
    std::function<void()> OnTimeout;
    // Called on the worker that writes the document back, before it writes
    // (tests note the thread, or hold the writing while they edit on).
    std::function<void()> OnWriting;
};

// The program's timer: a single-shot QTimer.
class TmtQtDocSaveTimer : public TmtDocSaveTimer {
public:
    TmtQtDocSaveTimer()
    {
        FTimer.setSingleShot(true);
        FTimer.setInterval(kIntervalMs);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            if (OnTimeout)
                OnTimeout();
        });
    }
    void Start() override { FTimer.start(); }
    void Stop() override { FTimer.stop(); }
    bool IsActive() const override { return FTimer.isActive(); }

private:
    QTimer FTimer;
};
