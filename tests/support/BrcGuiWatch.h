#pragma once

// For the tests of long work under a progress window on the real shell:
// the progress window when one is shown, and a watch of the GUI thread's
// event loop while the work runs.

#include "kz/widgets/KzProgressWindowU.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <time.h>

namespace BrcTest {

inline qint64 ThreadCpuNs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The longest stretch of its own time the GUI thread spends away from its
// event loop while the watch runs: a 10 ms timer on that thread reads the
// thread's CPU time at every turn. CPU time, not the clock: a machine busy
// with other programs delays the turns without the window being at fault.
class TGuiWatch {
public:
    TGuiWatch()
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, &FTimer, [this] {
            const qint64 now = ThreadCpuNs();
            FWorstNs = std::max(FWorstNs, now - FLast);
            FLast = now;
            ++FTurns;
        });
    }
    void Start()
    {
        FLast = ThreadCpuNs();
        FTimer.start();
    }
    void Stop() { FTimer.stop(); }
    double WorstMs() const
    {
        qInfo("the GUI thread's longest stretch: %.1f ms of CPU over %d turns", FWorstNs / 1e6, FTurns);
        return FWorstNs / 1e6;
    }
    int Turns() const { return FTurns; }

private:
    QTimer FTimer;
    qint64 FLast = 0;
    qint64 FWorstNs = 0;
    int FTurns = 0;
};

// The progress window, when one is shown.
inline TKzProgressWindow* ProgressWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<TKzProgressWindow*>(w); p && p->isVisible())
            return p;
    return nullptr;
}

} // namespace BrcTest
