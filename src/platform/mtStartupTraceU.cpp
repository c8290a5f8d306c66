#include "platform/mtStartupTraceU.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

enum TStartupTraceMode { stmUnread, stmOff, stmPrint, stmQuit, stmClose };
TStartupTraceMode gStartupTraceMode = stmUnread;
double gStartupTraceStartMs = -1; // process start on the boot clock
double gStartupTraceLastMs = 0;

double StartupTraceBootClockMs()
{
    timespec ts {};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// The process's start on the boot clock: field 22 of /proc/self/stat, in clock
// ticks since boot (the command name before it may hold blanks and brackets,
// so the fields are counted after its last ')').
double StartupTraceProcessStartMs()
{
    FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f)
        return -1;
    char buf[1024];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    const char* p = std::strrchr(buf, ')');
    if (!p)
        return -1;
    ++p;
    // Fields 3..22: skip 19 blank-separated fields to reach the 22nd.
    for (int field = 3; field < 22; ++field) {
        while (*p == ' ')
            ++p;
        while (*p && *p != ' ')
            ++p;
    }
    char* end = nullptr;
    const unsigned long long ticks = std::strtoull(p, &end, 10);
    const long hz = sysconf(_SC_CLK_TCK);
    if (end == p || hz <= 0)
        return -1;
    return double(ticks) * 1000.0 / double(hz);
}

// The process's resident and peak resident memory in MiB (VmRSS and VmHWM of
// /proc/self/status); -1 when unknown.
void StartupTraceMemory(long& aRssMiB, long& aPeakMiB)
{
    aRssMiB = aPeakMiB = -1;
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1)
            aRssMiB = kib / 1024;
        else if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1)
            aPeakMiB = kib / 1024;
    }
    std::fclose(f);
}

TStartupTraceMode StartupTraceMode()
{
    if (gStartupTraceMode == stmUnread) {
        const char* v = std::getenv("BRC_STARTUP_TRACE");
        gStartupTraceMode = !v || !*v      ? stmOff
            : std::strcmp(v, "quit") == 0  ? stmQuit
            : std::strcmp(v, "close") == 0 ? stmClose
                                           : stmPrint;
    }
    return gStartupTraceMode;
}

} // namespace

bool TmtStartupTrace::Enabled() { return StartupTraceMode() != stmOff; }

bool TmtStartupTrace::QuitAfterPaint()
{
    return StartupTraceMode() == stmQuit || StartupTraceMode() == stmClose;
}

bool TmtStartupTrace::CloseAfterPaint() { return StartupTraceMode() == stmClose; }

double TmtStartupTrace::ElapsedMs()
{
    const double now = StartupTraceBootClockMs();
    if (gStartupTraceStartMs < 0) {
        gStartupTraceStartMs = StartupTraceProcessStartMs();
        if (gStartupTraceStartMs < 0 || gStartupTraceStartMs > now)
            gStartupTraceStartMs = now;
    }
    return now - gStartupTraceStartMs;
}

void TmtStartupTrace::Stop()
{
    if (!QuitAfterPaint())
        gStartupTraceMode = stmOff;
}

void TmtStartupTrace::Mark(const char* aStep)
{
    if (StartupTraceMode() == stmOff)
        return;
    const double ms = ElapsedMs();
    long rss = 0;
    long peak = 0;
    StartupTraceMemory(rss, peak);
    // The processor time of all the process's threads: what the start costs
    // apart from waiting for a processor on a loaded machine.
    timespec cpu {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    const double cpuMs = double(cpu.tv_sec) * 1000.0 + double(cpu.tv_nsec) / 1e6;
    std::fprintf(stderr, "startup: %s %.1f ms (+%.1f) cpu %.1f ms rss %ld MiB peak %ld MiB\n", aStep, ms,
        ms - gStartupTraceLastMs, cpuMs, rss, peak);
    std::fflush(stderr);
    gStartupTraceLastMs = ms;
}
