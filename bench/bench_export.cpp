// Export of a generated 10,000-topic map (4 levels) to DOCX and to PDF, the
// whole flow after the dialogs: building the document (with the map picture)
// and writing the file. Targets: DOCX under 2 s, PDF under 5 s. "longest
// wait ms": the longest the window waited for its event loop meanwhile
// (see BenchWaitMeter.h).

#include "BenchMain.h"
#include "BenchWaitMeter.h"
#include "MapGenerator.h"

#include "export/mtDocExportersU.h"
#include "export/mtPdfExporterU.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

namespace {

TMindMap& Map()
{
    static std::unique_ptr<TMindMap> map = brc::bench::GenerateBalancedMap(10000, 4);
    return *map;
}

std::vector<TmmTopic*> Tops() { return { Map().GetRootTopic() }; }

template <class TExporter> void Export(benchmark::State& state, const char* aExt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("map") + QString::fromLatin1(aExt));
    Map();
    double longest = 0, longestCpu = 0;
    for (auto _ : state) {
        TExporter exporter(&Map());
        TBaseExportOptions options;
        options.IncludeMapAtBeginning = state.range(0) != 0;
        TBenchWaitMeter meter;
        benchmark::DoNotOptimize(exporter.PerformExport(Tops(), file, true, &options));
        longest = std::max(longest, meter.Longest());
        longestCpu = std::max(longestCpu, meter.LongestCpu());
    }
    state.counters["bytes"] = double(QFileInfo(file).size());
    state.counters["longest wait ms"] = longest;
    state.counters["longest wait cpu ms"] = longestCpu;
}

void BM_ExportDocx(benchmark::State& state) { Export<TDocxExporter>(state, ".docx"); }
void BM_ExportPdf(benchmark::State& state) { Export<TPdfExporter>(state, ".pdf"); }

} // namespace

BENCHMARK(BM_ExportDocx)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportPdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

BRC_BENCH_MAIN()
