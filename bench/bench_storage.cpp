// Saving (with its verification) and opening map files of 10,000 and 100,000
// topics: every topic has a text and notes, one in a hundred a picture.
// Targets at 100,000 topics: open under 1.0 s, save (with its verification,
// which reads the written copy back with the map reader) under 0.8 s, peak
// memory under 1 GB (printed after the run); at 10,000 topics save under
// 0.12 s. "SavePhases" splits the save into writing the archive, verifying
// it (the read-back) and replacing the target.
//
// The "AllPictures" cases: 100,000 topics with notes and a picture on each (a
// thumbnail of 32 x 24 pixels; 200,001 entries, beyond what the reader once
// admitted), saved with its verification and opened again. Targets: open
// under 3 s, peak memory under 1.5 GB; "peak MiB" is the process's peak when
// the case ends, so run them alone to read theirs:
//   bench_storage --benchmark_filter=AllPictures
// "OpenAllPicturesAlone" measures the open on its own: the fixture's map is
// freed and the kernel's peak reset first, so its "open peak MiB" is the
// process's peak while opening (in a heap that held the fixture's map).
// "OpenAllPicturesFresh" opens the saved file in a new process of this
// executable each time: a program that starts and opens the map, with the
// heap of a new process; its "peak MiB" is that whole process's peak.

#include "BenchMain.h"

#include "storage/mmXmlStorerU.h"

#if __has_include("model/map/TMindMap.h")

#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicImageU.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <malloc.h>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace {

// A map of aCount topics: the root, ten main topics, then ten children per
// topic breadth first; a picture on every aPictureEvery-th topic (64 x 48
// pixels, or a thumbnail of 32 x 24 when every topic has one). Each text is
// measured as the program measures the topics it shows, unless aMeasured is
// false (a file whose writer stored no real text sizes: all are measured at
// open).
std::unique_ptr<TMindMap> BuildMap(int aCount, int aPictureEvery, bool aMeasured = true)
{
    auto map = std::make_unique<TMindMap>(true, true);
    TmtUpdateScope scope(map.get());
    TmmTopic* root = map->AddRootTopic();
    std::vector<TmmTopic*> parents { root };
    size_t next = 0;
    TmtBitmap32 picture;
    if (aPictureEvery == 1)
        picture.SetSize(32, 24);
    else
        picture.SetSize(64, 48);
    picture.Clear(0xFF3366AA);
    int count = 1;
    while (count < aCount) {
        TmmTopic* parent = parents[next++];
        for (int k = 0; k < 10 && count < aCount; ++k, ++count) {
            auto* t = new TmmTopic(map.get());
            t->SetShapeText(QStringLiteral("Topic %1 of the benchmark map").arg(count));
            t->SetSide(k % 2 ? msLeft : msRight);
            parent->InsertSubTopicBefore(t, nullptr);
            if (aMeasured)
                t->CalcSize(true, true);
            const QString notes
                = QStringLiteral("Notes of topic %1: a few words that the user wrote down.").arg(count);
            const QByteArray rtf
                = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 " + notes.toUtf8() + "\\par}";
            t->AddExtraNotes(rtf, notes);
            if (count % aPictureEvery == 0) {
                auto img = std::make_unique<TmmTopicImage>();
                img->Assign(picture);
                t->SetImage(std::move(img));
            }
            parents.push_back(t);
        }
    }
    return map;
}

struct TFixture {
    std::unique_ptr<TMindMap> Map;
    QTemporaryDir Dir;
    QString File;
};

TFixture& Fixture(int aCount, int aPictureEvery, bool aMeasured = true)
{
    static std::map<std::tuple<int, int, bool>, std::unique_ptr<TFixture>> fixtures;
    auto& f = fixtures[{ aCount, aPictureEvery, aMeasured }];
    if (!f) {
        f = std::make_unique<TFixture>();
        f->Map = BuildMap(aCount, aPictureEvery, aMeasured);
        f->File = f->Dir.filePath(QStringLiteral("bench.vbrk"));
        TmmXmlStorer().SaveToFile(f->Map.get(), f->File, 5);
    }
    return *f;
}

void Save(benchmark::State& state, int aPictureEvery)
{
    TFixture& f = Fixture(int(state.range(0)), aPictureEvery);
    for (auto _ : state) {
        TmmXmlStorer storer;
        benchmark::DoNotOptimize(storer.SaveToFile(f.Map.get(), f.File, 5));
    }
    state.counters["file MB"] = double(QFileInfo(f.File).size()) / (1 << 20);
    state.counters["peak MiB"] = double(BrcPeakRssMiB());
}

void Open(benchmark::State& state, int aPictureEvery, bool aMeasured = true)
{
    TFixture& f = Fixture(int(state.range(0)), aPictureEvery, aMeasured);
    int64_t entries = 0;
    for (auto _ : state) {
        TmmXmlStorer storer;
        std::unique_ptr<TMindMap> map = storer.LoadFromFile(f.File, QString());
        benchmark::DoNotOptimize(map.get());
        if (storer.LastLoadReport().DroppedParts != 0)
            state.SkipWithError("parts were dropped");
    }
    TmmZipReader zip;
    zip.OpenFile(f.File);
    entries = zip.Count();
    state.counters["entries"] = double(entries);
    state.counters["peak MiB"] = double(BrcPeakRssMiB());
}

void OpenAlone(benchmark::State& state)
{
    TFixture& f = Fixture(int(state.range(0)), 1);
    f.Map.reset(); // the last case of this fixture: only its file is needed
    malloc_trim(0);
    long peak = 0;
    double seconds = 0;
    for (auto _ : state) {
        BrcResetPeakRss();
        const auto start = std::chrono::steady_clock::now();
        {
            TmmXmlStorer storer;
            std::unique_ptr<TMindMap> map = storer.LoadFromFile(f.File, QString());
            benchmark::DoNotOptimize(map.get());
            peak = std::max(peak, BrcPeakRssSinceResetMiB());
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        malloc_trim(0);
    }
    state.counters["open s"] = seconds; // the last open, without freeing the map
    state.counters["open peak MiB"] = double(peak);
}

// The child of OpenFresh: opens the file named by this variable once and
// prints "open-child <seconds> <peak MiB>".
constexpr char OpenChildFile[] = "BRC_BENCH_OPEN_CHILD_FILE";

void OpenChild(benchmark::State& state)
{
    const QString file = qEnvironmentVariable(OpenChildFile);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        TmmXmlStorer storer;
        std::unique_ptr<TMindMap> map = storer.LoadFromFile(file, QString());
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!map || storer.LastLoadReport().DroppedParts != 0)
            state.SkipWithError("the map did not open whole");
        std::printf("open-child %.4f %ld\n", seconds, BrcPeakRssSinceResetMiB());
        std::fflush(stdout);
        std::_Exit(0); // the map is not freed: the figures are taken
    }
}

// Registered only in the child, so that no listing shows it.
[[maybe_unused]] const bool OpenChildRegistered = qEnvironmentVariableIsSet(OpenChildFile)
    && benchmark::RegisterBenchmark("OpenChild", OpenChild)->Iterations(1) != nullptr;

void OpenFresh(benchmark::State& state)
{
    TFixture& f = Fixture(int(state.range(0)), 1);
    double seconds = 0;
    long peak = 0;
    for (auto _ : state) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(OpenChildFile), f.File);
        child.setProcessEnvironment(env);
        child.start(
            QCoreApplication::applicationFilePath(), { QStringLiteral("--benchmark_filter=^OpenChild/") });
        if (!child.waitForFinished(600000)) {
            state.SkipWithError("the child did not finish");
            return;
        }
        bool found = false;
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> w = line.trimmed().split(' ');
            if (w.size() == 3 && w[0] == "open-child") {
                seconds = std::max(seconds, w[1].toDouble());
                peak = std::max(peak, w[2].toLong());
                found = true;
            }
        }
        if (!found) {
            state.SkipWithError("the child reported no open");
            return;
        }
    }
    state.counters["open s"] = seconds; // the slowest open
    state.counters["peak MiB"] = double(peak);
}

// A storer that notes when its verification starts and ends and when the
// verified file is about to replace the target.
class TPhaseStorer : public TmmXmlStorer {
public:
    using TClock = std::chrono::steady_clock;
    TClock::time_point VerifyStart;
    TClock::time_point VerifyEnd;
    TClock::time_point ReplaceStart;

protected:
    void VerifyTempFile(const QString& aTempFileName, const QString& aPassword) override
    {
        VerifyStart = TClock::now();
        TmmXmlStorer::VerifyTempFile(aTempFileName, aPassword);
        VerifyEnd = TClock::now();
    }
    void BeforeReplace(const QString&, const QString&) override { ReplaceStart = TClock::now(); }
};

// The save in its phases (the mean over the iterations, in ms): writing the
// archive (document, compression, file, flush to disk), its verification, and
// replacing the target (rename, folder flush, clean-up of stale temporaries).
void SavePhases(benchmark::State& state, int aPictureEvery)
{
    TFixture& f = Fixture(int(state.range(0)), aPictureEvery);
    double write = 0;
    double verify = 0;
    double replace = 0;
    const auto ms
        = [](auto aFrom, auto aTo) { return std::chrono::duration<double, std::milli>(aTo - aFrom).count(); };
    for (auto _ : state) {
        TPhaseStorer storer;
        const auto start = TPhaseStorer::TClock::now();
        benchmark::DoNotOptimize(storer.SaveToFile(f.Map.get(), f.File, 5));
        const auto end = TPhaseStorer::TClock::now();
        write += ms(start, storer.VerifyStart);
        verify += ms(storer.VerifyStart, storer.VerifyEnd);
        replace += ms(storer.ReplaceStart, end);
    }
    const double n = double(state.iterations());
    state.counters["write ms"] = write / n;
    state.counters["verify ms"] = verify / n;
    state.counters["replace ms"] = replace / n;
}

void BM_Save(benchmark::State& state) { Save(state, 100); }
void BM_SavePhases(benchmark::State& state) { SavePhases(state, 100); }
void BM_Open(benchmark::State& state) { Open(state, 100); }
// The texts of a file from a writer that stored no text sizes are all measured.
void BM_OpenTextsNotMeasured(benchmark::State& state) { Open(state, 100, false); }
void BM_SaveAllPictures(benchmark::State& state) { Save(state, 1); }
void BM_OpenAllPictures(benchmark::State& state) { Open(state, 1); }
void BM_OpenAllPicturesAlone(benchmark::State& state) { OpenAlone(state); }
void BM_OpenAllPicturesFresh(benchmark::State& state) { OpenFresh(state); }

} // namespace

BENCHMARK(BM_Save)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SavePhases)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Open)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenTextsNotMeasured)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveAllPictures)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenAllPictures)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenAllPicturesFresh)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenAllPicturesAlone)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

#endif

BRC_BENCH_MAIN()
