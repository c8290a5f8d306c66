#include "model/mmMemoryReleaseU.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void MmConfigureHeap()
{
#if defined(__GLIBC__)
    // A fixed threshold keeps the large buffers of a save or an open in
    // their own mappings, which go back to the system when freed. Fixing it
    // also fixes the trim threshold at its small default, which would make
    // every free near the top of the heap hand pages back: keep that high
    // and trim once after a map closes instead.
    constexpr int kMmMmapThreshold = 16 << 20;
    constexpr int kMmTrimThreshold = 128 << 20;
    ::mallopt(M_MMAP_THRESHOLD, kMmMmapThreshold);
    ::mallopt(M_TRIM_THRESHOLD, kMmTrimThreshold);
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
