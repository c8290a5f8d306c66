// The topic tree of a large map: building 100,000 topics under one root,
// moving a main topic with its whole branch out of the tree and back (the
// undo path of removal and every drag move), appending to a long sibling
// chain, and freeing the map.

#include "BenchMain.h"

#include "model/map/mmMindMapBaseU.h"
#include "model/topic/TmmTopic.h"

#include <memory>

namespace {
// Times structural work on a topic tree with no view attached: TBenchMap stubs out the mouse and
// selection hooks and reports automatic layout as off. MakeMap supplies the tree for the build,
// move and free benchmarks, while the append benchmark grows its own chain directly under the
// root. Work that should not count is kept outside the loop or between PauseTiming and
// ResumeTiming.
class TBenchMap : public TmmMindMapBase {
public:
    TmmTopic* Root = nullptr;
    TmmTopic* GetRootTopic() const override { return Root; }
    bool GetEnableAutoArrangeLayout() const override { return false; }
    TmmTopic* GetMouseNearTopic() const override { return nullptr; }
    void SetMouseNearTopic(TmmTopic*) override { }
    void SelectNeighbourTopic(TmmTopic*) override { }
    TmmTopic* GetNearestTopic(TmmTopic*, TmmDirection) const override { return nullptr; }
};

// A root with aMains main topics, each with aPerMain children.
std::unique_ptr<TBenchMap> MakeMap(int aMains, int aPerMain)
{
    auto map = std::make_unique<TBenchMap>();
    // The scope keeps a raw map pointer, which stays valid because returning the unique_ptr does
    // not move the map object itself.
    TmtUpdateScope scope(map.get());
    map->Root = new TmmTopic(map.get());
    map->Root->SetLevel(1);
    // With 100 and 999 this gives 100 main topics and 99,900 children, so 100,001 topics with the
    // root.
    for (int m = 0; m < aMains; ++m) {
        auto* main = new TmmTopic(map.get());
        main->SetSide(m % 2 ? msLeft : msRight);
        map->Root->InsertSubTopicBefore(main, nullptr);
        for (int c = 0; c < aPerMain; ++c)
            main->InsertSubTopicBefore(new TmmTopic(map.get()), nullptr);
    }
    return map;
}

void BM_BuildMap(benchmark::State& state)
{
    for (auto _ : state) {
        auto map = MakeMap(100, int(state.range(0)));
        benchmark::DoNotOptimize(map->GetGlyphList()->Count());
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildMap)->Arg(999)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_RemoveAndReinsertBranch(benchmark::State& state)
{
    auto map = MakeMap(100, 999);
    TmmTopic* branch = map->Root->GetFirstChild()->GetNextSibling();
    for (auto _ : state) {
        // Read before Remove, while the branch is still linked; inserting after this sibling
        // restores the old position, so the next pass starts from the same order.
        TmmTopic* prev = branch->GetPrevSibling();
        TmtUpdateScope scope(map.get());
        branch->Remove(true, true, false);
        map->Root->InsertSubTopicAfter(branch, prev);
    }
    state.counters["branch topics"] = double(branch->GetChildCount(false) + 1);
}
BENCHMARK(BM_RemoveAndReinsertBranch)->Unit(benchmark::kMicrosecond);

void BM_AppendToLongChain(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        auto map = std::make_unique<TBenchMap>();
        {
            // The inner block ends the scope while the clock still runs, so its closing work is
            // timed, and before map.reset() destroys the map it points to.
            TmtUpdateScope scope(map.get());
            map->Root = new TmmTopic(map.get());
            map->Root->SetLevel(1);
            for (int i = 0; i < n; ++i)
                map->Root->InsertSubTopicBefore(new TmmTopic(map.get()), nullptr);
        }
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AppendToLongChain)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_FreeMap(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto map = MakeMap(100, 999);
        state.ResumeTiming();
        map.reset();
    }
}
BENCHMARK(BM_FreeMap)->Unit(benchmark::kMillisecond)->Iterations(2);
}

BRC_BENCH_MAIN()
