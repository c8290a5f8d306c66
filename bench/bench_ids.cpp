// Identifier generation: short GUIDs and process-unique 64-bit record ids.

#include "BenchMain.h"
#include "kz/KzUtils.h"

// Times one generator call per iteration; the 64-bit ids are also drawn by four threads at once,
// so the cost of concurrent callers shows in the figure.
static void BM_GenShortGUID(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GenShortGUID(true));
}
BENCHMARK(BM_GenShortGUID);

static void BM_Generate64BitUUID(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TUIDUtils::Generate64BitUUIDAndCheckDuplicate(2000));
}
BENCHMARK(BM_Generate64BitUUID);
BENCHMARK(BM_Generate64BitUUID)->Threads(4);

BRC_BENCH_MAIN()
