// Topic structure commands on a large map: deleting a branch of 10,000 topics
// from a map of 100,000 through the document's ExecuteCommand, and undoing
// that deletion. Both must stay linear in the branch (the branch moves out and
// back whole, with one arrangement), target under 200 ms each. The numbered
// variants number the main topics and the branch's children, so the
// renumbering of the map after the removal and after the undo has work to do.

#include "BenchMain.h"
#include "MapGenerator.h"

#include "model/mmTopicCommandsU.h"

#include <memory>

namespace {
constexpr int kMapTopics = 100000;
constexpr int kBranchTopics = 10000;

struct TBenchMap {
    std::unique_ptr<TMindMap> Map;
    TmmTopic* Branch = nullptr;
};

// A balanced map of kMapTopics - kBranchTopics topics plus one main topic
// carrying a branch of kBranchTopics topics (99 children of 100 each, less
// what rounds off), laid out once. aNumbered: the central topic and the
// branch number their children.
TBenchMap MakeMap(bool aNumbered)
{
    TBenchMap b;
    b.Map = brc::bench::GenerateBalancedMap(kMapTopics - kBranchTopics);
    TMindMap& map = *b.Map;
    {
        TmtUpdateScope scope(&map);
        TmmAutoArrangeOff off(&map);
        b.Branch = brc::bench::AddStyledChild(map, map.GetRootTopic(), msRight, QStringLiteral("Branch"));
        int made = 1;
        for (int c = 0; made < kBranchTopics; ++c) {
            TmmTopic* child
                = brc::bench::AddStyledChild(map, b.Branch, msRight, QStringLiteral("Child %1").arg(c));
            ++made;
            for (int g = 0; g < 100 && made < kBranchTopics; ++g, ++made)
                brc::bench::AddStyledChild(map, child, msRight, QStringLiteral("Leaf %1").arg(g));
        }
        if (aNumbered) {
            map.GetRootTopic()->SetChildNumberingType(ns123);
            b.Branch->SetChildNumberingType(ns123);
            map.GetRootTopic()->UpdateSelfAndChildNumberingString(false);
        }
        brc::bench::ArrangeWholeMap(map);
    }
    map.GetExecutedCommands()->Clear();
    return b;
}

void DeleteBranch(benchmark::State& state, bool aNumbered)
{
    TBenchMap b = MakeMap(aNumbered);
    for (auto _ : state) {
        b.Map->ExecuteCommand(std::make_unique<TmmRemoveTopicCmd>(b.Branch));
        state.PauseTiming();
        b.Map->Undo();
        state.ResumeTiming();
    }
    state.counters["branch"] = kBranchTopics;
    state.counters["topics"] = kMapTopics;
}

void UndoDeleteBranch(benchmark::State& state, bool aNumbered)
{
    TBenchMap b = MakeMap(aNumbered);
    for (auto _ : state) {
        state.PauseTiming();
        b.Map->ExecuteCommand(std::make_unique<TmmRemoveTopicCmd>(b.Branch));
        state.ResumeTiming();
        b.Map->Undo();
    }
    state.counters["branch"] = kBranchTopics;
    state.counters["topics"] = kMapTopics;
}

void BM_DeleteBranch(benchmark::State& state) { DeleteBranch(state, false); }
BENCHMARK(BM_DeleteBranch)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UndoDeleteBranch(benchmark::State& state) { UndoDeleteBranch(state, false); }
BENCHMARK(BM_UndoDeleteBranch)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DeleteNumberedBranch(benchmark::State& state) { DeleteBranch(state, true); }
BENCHMARK(BM_DeleteNumberedBranch)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UndoDeleteNumberedBranch(benchmark::State& state) { UndoDeleteBranch(state, true); }
BENCHMARK(BM_UndoDeleteNumberedBranch)->Unit(benchmark::kMillisecond)->Iterations(3);
}

BRC_BENCH_MAIN()
