#pragma once

// How long the window waits for its event loop while work runs on its
// thread: a timer due every 5 ms notes how late each of its ticks comes.
// Longest(): the longest gap between two ticks (or since the last one),
// milliseconds of the clock; LongestCpu(): the same in the thread's own CPU
// time, which a machine busy with other programs does not lengthen (a gap
// of the clock is the thread's work plus the time it was not scheduled).
// A window that answers within 100 ms feels immediate.

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <time.h>

class TBenchWaitMeter {
public:
    TBenchWaitMeter()
    {
        FTimer.setTimerType(Qt::PreciseTimer);
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            FLongest = std::max(FLongest, double(FClock.nsecsElapsed()) / 1e6);
            FClock.restart();
            const double cpu = CpuMs();
            FLongestCpu = std::max(FLongestCpu, cpu - FLastCpu);
            FLastCpu = cpu;
        });
        FClock.start();
        FLastCpu = CpuMs();
        FTimer.start();
    }
    double Longest() const { return std::max(FLongest, double(FClock.nsecsElapsed()) / 1e6); }
    double LongestCpu() const { return std::max(FLongestCpu, CpuMs() - FLastCpu); }

private:
    static double CpuMs()
    {
        timespec ts {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
    }
    QTimer FTimer;
    QElapsedTimer FClock;
    double FLongest = 0;
    double FLongestCpu = 0;
    double FLastCpu = 0;
};
