/*
 * Sets when the C library maps big blocks separately, and trims its heap at once or through one
 * shared timer.
 */
#include "model/map/mmMemoryReleaseU.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void MmConfigureHeap()
{
#if defined(__GLIBC__)
    constexpr int kMmMmapThreshold = 16 << 20;
    ::mallopt(M_MMAP_THRESHOLD, kMmMmapThreshold);
#endif
}

void MmReleaseFreedMemory()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

void MmReleaseFreedMemorySoon()
{
    // Half a second: the closed map's windows and panels are gone by then.
    constexpr int kMmReleaseDelayMs = 500;
    // The application object owns the timer; the QPointer turns null with it, so the timer is made
    // anew.
    static QPointer<QTimer> timer;
    if (!QCoreApplication::instance())
        return MmReleaseFreedMemory();
    if (!timer) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setInterval(kMmReleaseDelayMs);
        QObject::connect(timer, &QTimer::timeout, [] { MmReleaseFreedMemory(); });
    }
    timer->start();
}
