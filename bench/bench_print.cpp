// Printing the generated 10,000-topic map (4 levels) into a PDF file, as a
// person does without a printer: split over the sheets it needs at 200 dpi,
// and scaled down onto one sheet. Beside the total time each run reports
// the longest the window waited for its event loop while printing ("longest
// wait ms", see BenchWaitMeter.h; target under 100 ms) and the sheets printed.

#include "BenchMain.h"
#include "BenchWaitMeter.h"
#include "MapGenerator.h"

#include "export/print/mtPrintMapU.h"
#include "kz/mtUiServices.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

namespace {

TMindMap& Map()
{
    static std::unique_ptr<TMindMap> map = brc::bench::GenerateBalancedMap(10000, 4);
    return *map;
}

// The pages of a PDF file: its page objects.
int Sheets(const QString& aPdf)
{
    QFile f(aPdf);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    return int(QString::fromLatin1(f.readAll()).count(page));
}

void Print(benchmark::State& state, TmtPrintMode aMode)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("map.pdf"));
    Map();
    // The question before an unreadable sheet: the person keeps the one sheet.
    TmtScriptedUiService ui;
    TmtUiServiceGuard guard(&ui);
    double longest = 0, longestCpu = 0;
    for (auto _ : state) {
        ui.MessageAnswers = { mrNo };
        TBenchWaitMeter meter;
        benchmark::DoNotOptimize(TmtPrintMM::PrintMindMap(&Map(), aMode, 200, false, true, true, pdf));
        longest = std::max(longest, meter.Longest());
        longestCpu = std::max(longestCpu, meter.LongestCpu());
    }
    state.counters["longest wait ms"] = longest;
    state.counters["longest wait cpu ms"] = longestCpu;
    state.counters["bytes"] = double(QFileInfo(pdf).size());
    state.counters["sheets"] = double(Sheets(pdf));
}

void BM_PrintSplit(benchmark::State& state) { Print(state, pmSplit); }
void BM_PrintScaled(benchmark::State& state) { Print(state, pmScale); }

} // namespace

BENCHMARK(BM_PrintSplit)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PrintScaled)->Unit(benchmark::kMillisecond)->Iterations(2);

BRC_BENCH_MAIN()
