#pragma once

// Long work that a person watches and can cancel: reading a large file,
// running a converter. The work runs on a worker thread, or on the GUI
// thread in short slices, while the GUI thread goes on handling its events,
// so the windows answer throughout; a progress window (the widget layer's,
// see SetKzProgressViewFactory) shows the text and the measure of the work
// and offers Cancel. Without a window (tests, programs without widgets) the
// work runs the same way, unseen.
//
// The window is modal to the whole application while it is shown: what the
// work reads and writes cannot be changed by the person meanwhile.

#include "platform/mtExceptions.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

// Raised where a cancelled work stops; silent (nothing to tell the person).
class EKzCancelled : public EAbort {
public:
    EKzCancelled();
};

// The state of one piece of work, shared by the work and its window. Every
// operation may be called from any thread.
class TKzProgress {
public:
    void SetText(const QString& aText);
    // aMaximum 0: the work has no measure (the window shows that it is busy).
    void SetRange(qint64 aMaximum);
    void SetPosition(qint64 aPosition);
    // Asked for by the person (the window's Cancel) or by the program.
    void Cancel() { FCancelled.store(true); }
    bool Cancelled() const { return FCancelled.load(); }
    // Raises EKzCancelled once the work is cancelled.
    void CheckCancelled() const;

    struct TState {
        QString Text;
        qint64 Range = 0;
        qint64 Position = 0;
        bool Cancelled = false;
    };
    TState State() const;

private:
    mutable QMutex FLock;
    QString FText;
    qint64 FRange = 0;
    qint64 FPosition = 0;
    std::atomic<bool> FCancelled { false };
};

// The progress of the work that runs on the calling thread (the worker of a
// TKzProgressRun, or its slices on the GUI thread); nullptr elsewhere. Lets a
// routine deep inside a work (a converter waiting for its process) stop when
// the person cancels, without every caller passing the progress down.
TKzProgress* KzCurrentProgress();

// A window that shows a TKzProgress while it lives (GUI thread). It reads the
// progress on its own and calls TKzProgress::Cancel when the person cancels.
class IKzProgressView {
public:
    virtual ~IKzProgressView() = default;
};

using TKzProgressViewFactory
    = std::function<std::unique_ptr<IKzProgressView>(const QString& aTitle, TKzProgress& aProgress)>;
// Installs the factory of progress windows (an empty one: none); returns the previous one.
TKzProgressViewFactory SetKzProgressViewFactory(TKzProgressViewFactory aFactory);

// Called on the GUI thread after each slice of a work run in slices (see
// TKzProgressRun::InSlices), the last one too, with the work's progress:
// tests hold a work there to act on its window while it runs, however fast
// the machine. An empty one: none. Returns the previous one.
using TKzSliceHook = std::function<void(TKzProgress& aProgress)>;
TKzSliceHook SetKzSliceHook(TKzSliceHook aHook);

// One piece of long work started from the GUI thread, with its window shown
// from construction to destruction. Called from another thread, or without
// an application object, the steps simply run where they are called.
class TKzProgressRun {
public:
    // aText: the progress text the window opens with. aShowAfterMs > 0: the
    // window comes up only once the work has run that long; until then this
    // thread handles every event but the person's input, which waits (the
    // window paints, nothing changes under the work).
    explicit TKzProgressRun(const QString& aTitle, const QString& aText = QString(), int aShowAfterMs = 0);
    ~TKzProgressRun();
    TKzProgressRun(const TKzProgressRun&) = delete;
    TKzProgressRun& operator=(const TKzProgressRun&) = delete;

    TKzProgress& Progress() { return FProgress; }

    // Runs aWork on a worker thread and returns when it has ended; meanwhile
    // this thread handles its events. The work's exception is raised again
    // here; a work cancelled (it should call CheckCancelled now and then)
    // raises EKzCancelled. aWork must not touch what the GUI thread owns.
    void OnWorker(const std::function<void(TKzProgress&)>& aWork);
    // Calls aSlice on this thread until it returns true, handling the
    // pending events between two calls; one call should take no more than a
    // few tens of milliseconds. Raises EKzCancelled when the work is
    // cancelled between two slices, and what aSlice raises.
    void InSlices(const std::function<bool(TKzProgress&)>& aSlice);

private:
    bool Responsive() const;
    // The window, once it is time for it (see the constructor).
    bool ViewDue() const;
    void ShowView();
    TKzProgress FProgress;
    QString FTitle;
    int FShowAfterMs = 0;
    QElapsedTimer FStarted;
    bool FViewAsked = false;
    std::unique_ptr<IKzProgressView> FView;
};
