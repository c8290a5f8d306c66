// The controller's delete road on a large map: the Delete key on a main topic
// carrying a branch of 10,000 topics in a map of 100,000 builds one removal
// command per topic of the branch (children first) in one group, runs it as
// one step, and Undo restores the branch as one step. Both must stay linear in
// the branch; target under 300 ms each. Argument 0: a branch of 99 children
// with 100 topics each; 1: a flat branch of 10,000 children.

#include "../tests/view/MapViewHost.h"
#include "BenchMain.h"
#include "MapGenerator.h"
#include "controller/mtAppEditsU.h"
#include "model/commands/mtCommandU.h"

#include <memory>
#include <vector>

namespace {
constexpr int kMapTopics = 100000;
constexpr int kBranchTopics = 10000;

// A main window whose only tab shows the map, with no view.
struct TBench {
    MapViewHost::TMainForm Main { nullptr };
    TmmTopic* Branch = nullptr;

    // aFlat: the branch's topics are all its direct children; else 99
    // children of 100 each.
    explicit TBench(bool aFlat = false)
    {
        Main.Map = brc::bench::GenerateBalancedMap(kMapTopics - kBranchTopics);
        TMindMap& map = *Main.Map;
        {
            TmtUpdateScope scope(&map);
            TmmAutoArrangeOff off(&map);
            Branch = brc::bench::AddStyledChild(map, map.GetRootTopic(), msRight, QStringLiteral("Branch"));
            int made = 1;
            for (int c = 0; made < kBranchTopics; ++c) {
                TmmTopic* child
                    = brc::bench::AddStyledChild(map, Branch, msRight, QStringLiteral("Child %1").arg(c));
                ++made;
                for (int g = 0; !aFlat && g < 100 && made < kBranchTopics; ++g, ++made)
                    brc::bench::AddStyledChild(map, child, msRight, QStringLiteral("Leaf %1").arg(g));
            }
            brc::bench::ArrangeWholeMap(map);
        }
        map.GetExecutedCommands()->Clear();
        Main.MainFormVisible = false;
        Main.Register();
    }

    void SelectBranch()
    {
        TmtUpdateScope scope(Main.Map.get());
        Main.Map->SelectSingleGlyph(Branch);
    }
};

// The map of an iteration is made and freed while the timer is paused.
void BM_DeleteSelectedBranch(benchmark::State& state)
{
    std::unique_ptr<TBench> b;
    for (auto _ : state) {
        state.PauseTiming();
        b.reset();
        b = std::make_unique<TBench>(state.range(0) != 0);
        b->SelectBranch();
        state.ResumeTiming();
        AppEdits().DeleteSelected();
        if (b->Main.Map->Contains(b->Branch))
            state.SkipWithError("the branch is still there");
    }
}
BENCHMARK(BM_DeleteSelectedBranch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UndoDeleteSelectedBranch(benchmark::State& state)
{
    std::unique_ptr<TBench> b;
    for (auto _ : state) {
        state.PauseTiming();
        b.reset();
        b = std::make_unique<TBench>(state.range(0) != 0);
        b->SelectBranch();
        AppEdits().DeleteSelected();
        state.ResumeTiming();
        TmtApp::Instance().Undo();
        if (!b->Main.Map->Contains(b->Branch))
            state.SkipWithError("the branch did not come back");
    }
}
BENCHMARK(BM_UndoDeleteSelectedBranch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BRC_BENCH_MAIN()
