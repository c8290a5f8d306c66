#include "kz/KzProgressU.h"

#include "kz/KzLangUtilsU.h"
#include "kz/KzMainThreadCallU.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>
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
    if (!Responsive()) {
        TCurrentProgressScope current(&FProgress);
        aWork(FProgress);
        return;
    }
    std::exception_ptr error;
    QEventLoop loop;
    std::atomic<bool> done { false };
    std::thread worker([&] {
        try {
            TCurrentProgressScope current(&FProgress);
            aWork(FProgress);
        } catch (...) {
            error = std::current_exception();
        }
        done.store(true);
        // Wakes the loop below; queued, so it also ends a loop not yet started.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    while (!done.load()) {
        if (ViewDue()) {
            ShowView();
            loop.exec();
            continue;
        }
        // Before the window is due the person's input waits for the work.
        QTimer due;
        due.setSingleShot(true);
        QObject::connect(&due, &QTimer::timeout, &loop, &QEventLoop::quit);
        due.start(int(std::max<qint64>(1, FShowAfterMs - FStarted.elapsed())));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    {
        // The worker has nothing left to ask of this thread.
        TKzMainThreadBlockedScope blocked;
        worker.join();
    }
    // The quit posted last may still be queued for the loop that is gone.
    QCoreApplication::removePostedEvents(&loop);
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
            TCurrentProgressScope current(&FProgress);
            done = aSlice(FProgress);
        }
        if (Responsive() && SliceHook())
            SliceHook()(FProgress);
        if (done)
            return;
        if (!Responsive())
            continue;
        if (ViewDue()) {
            ShowView();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        } else {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
}
