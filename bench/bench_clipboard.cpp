// Copy and paste of a branch of 10,000 topics in a map of 100,000 through the
// controller and the clipboard manager: the copy (deep copies kept by the
// manager, relinked through one hash pass, plus the indented text on the
// system clipboard) and the paste (copies of the kept copies in the map, one
// command, one undo step). Target under 300 ms each way.
//
// The controller reaches the map through the fakes of the shell its tests use
// (one tab, no view), so what is measured is the controller's own road.

#include "BenchMain.h"
#include "MapGenerator.h"

#include "../tests/controller/mtControllerFakes.h"
#include "controller/mtAppClipboardU.h"
#include "controller/mtCbMgrU.h"
#include "controller/mtControllerU.h"
#include "model/commands/mmTopicCommandsU.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicListU.h"

#include <QElapsedTimer>
#include <cstdio>
#include <memory>

namespace {
constexpr int kMapTopics = 100000;
constexpr int kBranchTopics = 10000;

struct TBenchMap {
    std::unique_ptr<TFakeShell> Shell;
    TMindMap* Map = nullptr; // the tab's
    TmmTopic* Branch = nullptr;
    TmmTopic* Target = nullptr;
};

// A balanced map of kMapTopics - kBranchTopics - 1 topics, one main topic
// carrying a branch of kBranchTopics topics (children of 100 leaves each) and
// an empty main topic on the left to paste into, laid out once and opened in
// a tab of the fake shell.
TBenchMap MakeMap()
{
    TBenchMap b;
    TmtApp::InstallModelHooks();
    auto map = brc::bench::GenerateBalancedMap(kMapTopics - kBranchTopics - 1);
    {
        TmtUpdateScope scope(map.get());
        TmmAutoArrangeOff off(map.get());
        b.Branch = brc::bench::AddStyledChild(*map, map->GetRootTopic(), msRight, QStringLiteral("Branch"));
        int made = 1;
        for (int c = 0; made < kBranchTopics; ++c) {
            TmmTopic* child
                = brc::bench::AddStyledChild(*map, b.Branch, msRight, QStringLiteral("Child %1").arg(c));
            ++made;
            for (int g = 0; g < 100 && made < kBranchTopics; ++g, ++made)
                brc::bench::AddStyledChild(*map, child, msRight, QStringLiteral("Leaf %1").arg(g));
        }
        b.Target = brc::bench::AddStyledChild(*map, map->GetRootTopic(), msLeft, QStringLiteral("Target"));
        brc::bench::ArrangeWholeMap(*map);
    }
    map->GetExecutedCommands()->Clear();
    b.Shell = std::make_unique<TFakeShell>();
    b.Map = map.get();
    b.Shell->Main.AddDocToPageControl(map.release());
    TmtCbMgr::Instance().OpenClipboard();
    return b;
}

void SelectOnly(TMindMap* aMap, TmmTopic* aTopic)
{
    TmtUpdateScope scope(aMap);
    aMap->SelectSingleGlyph(aTopic);
}

void BM_CopyBranch(benchmark::State& state)
{
    TBenchMap b = MakeMap();
    SelectOnly(b.Map, b.Branch);
    for (auto _ : state)
        AppClipboard().CopySelectedTopics(true, true, true, 0);
    const TmmTopicList* kept = TmtCbMgr::Instance().GetAsTopics();
    state.counters["kept"] = kept ? double(kept->Count()) : 0;
    state.counters["topics"]
        = double(b.Map->GetTopicList(0, false, true, true, false, false, false)->Count());
    b.Shell.reset();
    TmtCbMgr::ReleaseInstance();
}
BENCHMARK(BM_CopyBranch)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PasteBranch(benchmark::State& state)
{
    TBenchMap b = MakeMap();
    SelectOnly(b.Map, b.Branch);
    AppClipboard().CopySelectedTopics(true, true, true, 0);
    qsizetype steps = 0;
    qsizetype pasted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SelectOnly(b.Map, b.Target);
        const qsizetype before = b.Map->GetExecutedCommands()->Count();
        state.ResumeTiming();
        AppClipboard().PasteAsTopic();
        state.PauseTiming();
        steps = b.Map->GetExecutedCommands()->Count() - before;
        pasted = b.Target->GetChildCount(false);
        TmtApp::Instance().Undo();
        state.ResumeTiming();
    }
    state.counters["undo_steps"] = double(steps);
    state.counters["pasted_children"] = double(pasted); // before the undo
    b.Shell.reset();
    TmtCbMgr::ReleaseInstance();
}
BENCHMARK(BM_PasteBranch)->Unit(benchmark::kMillisecond)->Iterations(3);

// The paste's phases, printed as counters (the last run): copying the kept
// copies into the map, building the paste command (it parks the copies with
// the map), running it, and closing the update bracket (the deferred
// arrangement of the branch's side, the page size, the notification).
void BM_PastePhases(benchmark::State& state)
{
    TBenchMap b = MakeMap();
    SelectOnly(b.Map, b.Branch);
    AppClipboard().CopySelectedTopics(true, false, true, 0);
    const TmmTopicList* kept = TmtCbMgr::Instance().GetAsTopics();
    double copyMs = 0;
    double buildMs = 0;
    double runMs = 0;
    double settleMs = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        {
            TmtUpdateScope outer(b.Map);
            t.start();
            auto list = std::make_unique<TmmTopicList>(b.Map, false);
            {
                TmmAutoArrangeOff off(b.Map);
                list->DeepCopy(kept, true);
            }
            copyMs = t.nsecsElapsed() / 1e6;
            t.restart();
            auto cmd = std::make_unique<TmmPasteTopicListCmd>(b.Target, std::move(list), false);
            buildMs = t.nsecsElapsed() / 1e6;
            t.restart();
            b.Map->ExecuteCommand(std::move(cmd));
            runMs = t.nsecsElapsed() / 1e6;
            t.restart();
        }
        settleMs = t.nsecsElapsed() / 1e6;
        state.PauseTiming();
        b.Map->Undo();
        state.ResumeTiming();
    }
    state.counters["deep_copy_ms"] = copyMs;
    state.counters["build_ms"] = buildMs;
    state.counters["run_ms"] = runMs;
    state.counters["settle_ms"] = settleMs;
    b.Shell.reset();
    TmtCbMgr::ReleaseInstance();
}
BENCHMARK(BM_PastePhases)->Unit(benchmark::kMillisecond)->Iterations(3);
}

BRC_BENCH_MAIN()
