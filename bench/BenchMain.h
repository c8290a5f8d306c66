#pragma once

// Benchmarks run with a QGuiApplication on the offscreen platform so that fonts
// and images work without a display. Peak memory is printed after the run.

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

inline long BrcPeakRssMiB()
{
    rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss / 1024; // ru_maxrss is in KiB on Linux
}

// The resident memory of the process now (VmRSS), MiB; 0 when unknown.
inline long BrcCurrentRssMiB()
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1)
            break;
    std::fclose(f);
    return kib / 1024;
}

// The kernel's resident peak of the process (VmHWM) starts again from its
// current size, so that one case can read its own peak.
inline void BrcResetPeakRss()
{
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// The process's resident peak since the last BrcResetPeakRss (VmHWM), MiB;
// -1 when unknown.
inline long BrcPeakRssSinceResetMiB()
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1)
            break;
    std::fclose(f);
    return kib < 0 ? -1 : kib / 1024;
}

#define BRC_BENCH_MAIN()                                                                                     \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        /* As the application does: the system time zone loaded once. */                                     \
        if (!std::getenv("TZ"))                                                                              \
            ::setenv("TZ", ":/etc/localtime", 0);                                                            \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                                  \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                         \
        QGuiApplication app(argc, argv);                                                                     \
        benchmark::Initialize(&argc, argv);                                                                  \
        benchmark::RunSpecifiedBenchmarks();                                                                 \
        benchmark::Shutdown();                                                                               \
        std::printf("peak memory: %ld MiB\n", BrcPeakRssMiB());                                              \
        return 0;                                                                                            \
    }
