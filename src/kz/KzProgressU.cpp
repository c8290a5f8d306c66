/*
 * Runs long work while the GUI thread keeps handling events, and carries its text, position and
 * cancel request in a TKzProgress. TKzProgressRun either hands the work to a worker thread and
 * waits (OnWorker) or calls it piece by piece between events (InSlices). Both make the progress
 * current for the executing thread, so KzCurrentProgress finds it deep inside the work. The view
 * factory and the slice hook are process-wide and have no lock of their own.
 */
#include "kz/KzProgressU.h"
#include "kz/KzWaitU.h"

#include "kz/KzLangUtilsU.h"
#include "kz/KzMainThreadCallU.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>
#include <algorithm>
#include <exception>
#include <thread>

namespace {

TKzProgressViewFactory& ViewFactory()
{
    static TKzProgressViewFactory factory;
    return factory;
}

TKzSliceHook& SliceHook()
{
    static TKzSliceHook hook;
    return hook;
}

thread_local TKzProgress* tCurrentProgress = nullptr;

// aProgress is the calling thread's current progress for the scope's lifetime.
class TCurrentProgressScope {
public:
    // The previous progress is kept and put back, so a work started inside another one leaves the
    // outer one current again when it ends, also by an exception.
    explicit TCurrentProgressScope(TKzProgress* aProgress)
        : FPrev(tCurrentProgress)
    {
        tCurrentProgress = aProgress;
    }
    ~TCurrentProgressScope() { tCurrentProgress = FPrev; }
    TCurrentProgressScope(const TCurrentProgressScope&) = delete;
    TCurrentProgressScope& operator=(const TCurrentProgressScope&) = delete;

private:
    TKzProgress* FPrev;
};

} // namespace

TKzProgress* KzCurrentProgress() { return tCurrentProgress; }

EKzCancelled::EKzCancelled()
    : EAbort(KzLangStr(QStringLiteral("lngOperationCancelled"), QStringLiteral("Cancelled")))
{
}

void TKzProgress::SetText(const QString& aText)
{
    QMutexLocker lock(&FLock);
    FText = aText;
}

void TKzProgress::SetRange(qint64 aMaximum)
{
    QMutexLocker lock(&FLock);
    FRange = std::max<qint64>(0, aMaximum);
}

void TKzProgress::SetPosition(qint64 aPosition)
{
    QMutexLocker lock(&FLock);
    FPosition = aPosition;
}

void TKzProgress::CheckCancelled() const
{
    if (Cancelled())
        throw EKzCancelled();
}

TKzProgress::TState TKzProgress::State() const
{
    QMutexLocker lock(&FLock);
    return { FText, FRange, FPosition, Cancelled() };
}

TKzProgressViewFactory SetKzProgressViewFactory(TKzProgressViewFactory aFactory)
{
    TKzProgressViewFactory prev = std::move(ViewFactory());
    ViewFactory() = std::move(aFactory);
    return prev;
}

TKzSliceHook SetKzSliceHook(TKzSliceHook aHook)
{
    TKzSliceHook prev = std::move(SliceHook());
    SliceHook() = std::move(aHook);
    return prev;
}

TKzProgressRun::TKzProgressRun(const QString& aTitle, const QString& aText, int aShowAfterMs)
    : FTitle(aTitle)
    , FShowAfterMs(aShowAfterMs)
{
    FProgress.SetText(aText);
    FStarted.start();
    if (ViewDue())
        ShowView();
}

// With the default FShowAfterMs of 0 this holds at once, so the constructor already shows the
// window.
bool TKzProgressRun::ViewDue() const { return FViewAsked || FStarted.elapsed() >= FShowAfterMs; }

void TKzProgressRun::ShowView()
{
    // Asked once: a factory may give no window (then the work runs without one).
    if (FViewAsked)
        return;
    FViewAsked = true;
    if (Responsive() && ViewFactory())
        FView = ViewFactory()(FTitle, FProgress);
}

TKzProgressRun::~TKzProgressRun() = default;

bool TKzProgressRun::Responsive() const
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void TKzProgressRun::OnWorker(const std::function<void(TKzProgress&)>& aWork)
{
    FProgress.CheckCancelled();
    // Off the GUI thread there are no windows to keep alive, so the work runs in place and its
    // exceptions pass straight to the caller.
    if (!Responsive()) {
        TCurrentProgressScope current(&FProgress);
        aWork(FProgress);
        return;
    }
    std::exception_ptr error;
    std::atomic<bool> done { false };
    std::thread worker([&] {
        try {
            TCurrentProgressScope current(&FProgress);
            aWork(FProgress);
        } catch (...) {
            // An exception that left the thread function would end the program, so it is carried
            // over to the waiting thread.
            error = std::current_exception();
        }
        // Set before Wake, so that the woken wait finds its condition true.
        done.store(true);
        TKzWait::Wake();
    });
    const auto workDone = [&done] { return done.load(); };
    while (!done.load()) {
        if (ViewDue()) {
            // The window is modal: the person's input reaches it alone.
            ShowView();
            TKzWait().TakeInput().Until(workDone);
            continue;
        }
        // Before the window is due the person's input waits for the work.
        TKzWait().Bound(int(std::max<qint64>(1, FShowAfterMs - FStarted.elapsed()))).Until(workDone);
    }
    {
        // The worker has nothing left to ask of this thread.
        TKzMainThreadBlockedScope blocked;
        worker.join();
    }
    // Read only after join, which makes the worker's write visible here. The work's own exception
    // goes before the cancel check below.
    if (error)
        std::rethrow_exception(error);
    FProgress.CheckCancelled();
}

void TKzProgressRun::InSlices(const std::function<bool(TKzProgress&)>& aSlice)
{
    for (;;) {
        FProgress.CheckCancelled();
        bool done = false;
        {
            // Ends before the hook and the event handling below, so that code they run on this
            // thread does not take this work's progress for its own.
            TCurrentProgressScope current(&FProgress);
            done = aSlice(FProgress);
        }
        if (Responsive() && SliceHook())
            SliceHook()(FProgress);
        // Tested before the next cancel check: a cancel that comes during the last slice no longer
        // raises, since the work is complete.
        if (done)
            return;
        if (!Responsive())
            continue;
        TKzWait wait;
        if (ViewDue()) {
            ShowView();
            wait.TakeInput();
        }
        wait.Answer();
    }
}
