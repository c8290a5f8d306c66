/*
 * Qt timers drive one-shot delays here: RunOnceAfterDelay gets the calling thread's host through
 * TKzPerThread, Add starts a timer and files the procedure under its id, and timerEvent takes it
 * out again and runs it. PendingRunOnceCount counts the entries still filed.
 */
#include "kz/KzOneTimeExec.h"

#include "kz/KzExceptionReportU.h"
#include "kz/KzThreadHostU.h"
#include "platform/mtExceptions.h"

#include <QObject>
#include <QTimerEvent>
#include <climits>
#include <unordered_map>

namespace {

// Registry of the calling thread's delays by timer id.
class TKzOneShotHost : public QObject {
public:
    void Add(TOnTimerProc aProc, unsigned aDelayMs)
    {
        // startTimer takes an int: a delay of 3000000000 ms would turn negative, so it becomes
        // 2147483647.
        const int ms = aDelayMs > unsigned(INT_MAX) ? INT_MAX : int(aDelayMs);
        const int id = startTimer(ms, Qt::PreciseTimer);
        if (id == 0)
            throw Exception(QStringLiteral("RunOnceAfterDelay: the calling thread runs no event loop"));
        FProcs.emplace(id, std::move(aProc));
    }
    int Count() const { return int(FProcs.size()); }

protected:
    void timerEvent(QTimerEvent* aEvent) override
    {
        const auto it = FProcs.find(aEvent->timerId());
        if (it == FProcs.end())
            return;
        // A Qt timer repeats until killed. The entry goes before the call because proc may itself
        // add a delay and so change FProcs.
        killTimer(it->first);
        TOnTimerProc proc = std::move(it->second);
        FProcs.erase(it);
        try {
            proc();
        } catch (...) {
            KzReportCurrentException(QStringLiteral("RunOnceAfterDelay"));
        }
    }

private:
    std::unordered_map<int, TOnTimerProc> FProcs;
};

} // namespace

void RunOnceAfterDelay(TOnTimerProc aProc, unsigned aDelayMs)
{
    TKzPerThread<TKzOneShotHost>::Get().Add(std::move(aProc), aDelayMs);
}

int PendingRunOnceCount()
{
    const TKzOneShotHost* host = TKzPerThread<TKzOneShotHost>::Find();
    return host ? host->Count() : 0;
}
