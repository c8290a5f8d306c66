// Ini file throughput: building, saving and re-reading a file of a few thousand
// keys (the size of a large WindowStates.ini or desktop.ini).

#include "BenchMain.h"
#include "platform/mtIniFileU.h"

#include <QTemporaryDir>

namespace {

// Times three uses of an ini file: filling and saving it, loading it and reading every key, and
// loading it to change one key and save. Fill supplies the content for all three, and each
// benchmark keeps its file in a temporary directory that lasts until the function returns. Every
// timed pass constructs its own TmtIniFile.
constexpr int kSections = 50;

void Fill(TmtIniFile& aIni, int aKeys)
{
    // Keys go round the sections: of 1000 keys each section gets 20, and key 57 lands in Section7.
    for (int i = 0; i < aKeys; ++i)
        aIni.WriteString(QStringLiteral("Section%1").arg(i % kSections), QStringLiteral("Key%1").arg(i),
            QStringLiteral("value number %1").arg(i));
}

void BM_IniWriteAndSave(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.ini"));
    for (auto _ : state) {
        TmtIniFile ini(path);
        // From the second pass on, the path already holds the file saved by the pass before.
        ini.Clear();
        Fill(ini, int(state.range(0)));
        ini.UpdateFile();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IniWriteAndSave)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_IniLoadAndReadAll(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.ini"));
    const int keys = int(state.range(0));
    {
        TmtIniFile ini(path);
        Fill(ini, keys);
        ini.UpdateFile();
    }
    for (auto _ : state) {
        TmtIniFile ini(path);
        qsizetype total = 0;
        // Section and key names differ in case from those Fill wrote, so only a case-insensitive
        // lookup finds them; a miss would add 0 to the total.
        for (int i = 0; i < keys; ++i)
            total += ini.ReadString(QStringLiteral("section%1").arg(i % kSections),
                            QStringLiteral("KEY%1").arg(i), QString())
                         .size();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * keys);
}
BENCHMARK(BM_IniLoadAndReadAll)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_IniRewriteOneKey(benchmark::State& state)
{
    // Load a large file, change one key and save: what a settings save costs.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.ini"));
    {
        TmtIniFile ini(path);
        Fill(ini, int(state.range(0)));
        ini.UpdateFile();
    }
    int n = 0;
    for (auto _ : state) {
        TmtIniFile ini(path);
        // The counter makes the value new on every pass: 1 replaces Fill's text, then 2 replaces
        // 1.
        ini.WriteInteger(QStringLiteral("Section0"), QStringLiteral("Key0"), ++n);
        ini.UpdateFile();
    }
}
BENCHMARK(BM_IniRewriteOneKey)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

BRC_BENCH_MAIN()
