// Topic structure commands on large maps: deleting a branch of a tenth of the
// map through the document's ExecuteCommand, and undoing that deletion, for a
// map of 100,000 topics with a branch of 10,000 (target under 50 ms each) and
// a map of 10,000 with a branch of 1,000. The branch moves out and back whole;
// the arrangement lays out only the branch's ancestors, and the page follows
// by moving the map origin. The numbered variants number the main topics and
// the branch's children, so the renumbering of the map after the removal and
// after the undo has work to do.

#include "BenchMain.h"
#include "MapGenerator.h"

#include "model/commands/mmTopicCommandsU.h"

#include <memory>

namespace {
struct TBenchMap {
    std::unique_ptr<TMindMap> Map;
    TmmTopic* Branch = nullptr;
};

// A balanced map of aMapTopics - aMapTopics / 10 topics plus one main topic
// carrying a branch of aMapTopics / 10 topics (children of 100 each, less what
// rounds off), laid out once. aNumbered: the central topic and the branch
// number their children.
TBenchMap MakeMap(int aMapTopics, bool aNumbered)
{
    const int branchTopics = aMapTopics / 10;
    TBenchMap b;
    b.Map = brc::bench::GenerateBalancedMap(aMapTopics - branchTopics);
    TMindMap& map = *b.Map;
    {
        TmtUpdateScope scope(&map);
        TmmAutoArrangeOff off(&map);
        b.Branch = brc::bench::AddStyledChild(map, map.GetRootTopic(), msRight, QStringLiteral("Branch"));
        int made = 1;
        for (int c = 0; made < branchTopics; ++c) {
            TmmTopic* child
                = brc::bench::AddStyledChild(map, b.Branch, msRight, QStringLiteral("Child %1").arg(c));
            ++made;
            for (int g = 0; g < 100 && made < branchTopics; ++g, ++made)
                brc::bench::AddStyledChild(map, child, msRight, QStringLiteral("Leaf %1").arg(g));
        }
        if (aNumbered) {
            map.GetRootTopic()->Numbering().SetChildNumberingType(ns123);
            b.Branch->Numbering().SetChildNumberingType(ns123);
            map.GetRootTopic()->Numbering().UpdateSelfAndChildNumberingString(false);
        }
        brc::bench::ArrangeWholeMap(map);
    }
    map.GetExecutedCommands()->Clear();
    return b;
}

void DeleteBranch(benchmark::State& state, bool aNumbered)
{
    const int topics = int(state.range(0));
    TBenchMap b = MakeMap(topics, aNumbered);
    for (auto _ : state) {
        b.Map->ExecuteCommand(std::make_unique<TmmRemoveTopicCmd>(b.Branch));
        state.PauseTiming();
        b.Map->Undo();
        state.ResumeTiming();
    }
    state.counters["branch"] = topics / 10;
    state.counters["topics"] = topics;
}

void UndoDeleteBranch(benchmark::State& state, bool aNumbered)
{
    const int topics = int(state.range(0));
    TBenchMap b = MakeMap(topics, aNumbered);
    for (auto _ : state) {
        state.PauseTiming();
        b.Map->ExecuteCommand(std::make_unique<TmmRemoveTopicCmd>(b.Branch));
        state.ResumeTiming();
        b.Map->Undo();
    }
    state.counters["branch"] = topics / 10;
    state.counters["topics"] = topics;
}

void BM_DeleteBranch(benchmark::State& state) { DeleteBranch(state, false); }
BENCHMARK(BM_DeleteBranch)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UndoDeleteBranch(benchmark::State& state) { UndoDeleteBranch(state, false); }
BENCHMARK(BM_UndoDeleteBranch)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DeleteNumberedBranch(benchmark::State& state) { DeleteBranch(state, true); }
BENCHMARK(BM_DeleteNumberedBranch)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UndoDeleteNumberedBranch(benchmark::State& state) { UndoDeleteBranch(state, true); }
BENCHMARK(BM_UndoDeleteNumberedBranch)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
}

BRC_BENCH_MAIN()
