// Folding on large maps: collapsing and expanding the central topic of a map
// of N topics (every topic's visibility changes), unfolding the whole map
// level by level (ExpandChild), and renumbering it. Each should grow linearly
// with N: compare the per-topic times of the sizes.

#include "BenchMain.h"

#include "model/map/mmMindMapBaseU.h"
#include "model/topic/TmmTopic.h"

#include <memory>

namespace {
class TBenchMap : public TmmMindMapBase {
public:
    TBenchMap()
        : TmmMindMapBase(true)
    {
    }
    TmmTopic* Root = nullptr;
    TmmTopic* GetRootTopic() const override { return Root; }
    bool GetEnableAutoArrangeLayout() const override { return false; }
    TmmTopic* GetMouseNearTopic() const override { return nullptr; }
    void SetMouseNearTopic(TmmTopic*) override { }
    void SelectNeighbourTopic(TmmTopic*) override { }
    TmmTopic* GetNearestTopic(TmmTopic*, TmmDirection) const override { return nullptr; }
};

// A root with 10 main topics, each with N / 1000 subtopics of 100 children:
// N topics in four levels. Built while loading, so nothing is measured.
std::unique_ptr<TBenchMap> MakeMap(int n)
{
    auto map = std::make_unique<TBenchMap>();
    map->SetStatus(dsLoading);
    {
        TmtUpdateScope scope(map.get());
        auto place = [](TmmTopic* t) {
            t->SetLeft(0);
            t->SetTop(0);
            t->SetWidth(1);
            t->SetHeight(0.3f);
        };
        map->Root = new TmmTopic(map.get(), true, false);
        place(map->Root);
        map->Root->SetLevel(1);
        const int subs = std::max(1, n / 1000);
        for (int m = 0; m < 10; ++m) {
            auto* main = new TmmTopic(map.get(), true, false);
            place(main);
            main->SetSide(m % 2 ? msLeft : msRight);
            map->Root->InsertSubTopicBefore(main, nullptr);
            for (int s = 0; s < subs; ++s) {
                auto* sub = new TmmTopic(map.get(), true, false);
                place(sub);
                main->InsertSubTopicBefore(sub, nullptr);
                for (int l = 0; l < 99; ++l) {
                    auto* leaf = new TmmTopic(map.get(), true, false);
                    place(leaf);
                    sub->InsertSubTopicBefore(leaf, nullptr);
                }
            }
        }
    }
    map->SetStatus(dsModified);
    return map;
}

void BM_CollapseAndExpandRoot(benchmark::State& state)
{
    auto map = MakeMap(int(state.range(0)));
    for (auto _ : state) {
        TmtUpdateScope scope(map.get());
        map->Root->SetIsExpanded(false);
        map->Root->SetIsExpanded(true);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CollapseAndExpandRoot)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ExpandChildLevels(benchmark::State& state)
{
    auto map = MakeMap(int(state.range(0)));
    for (auto _ : state) {
        map->Root->ExpandChild(1);
        map->Root->ExpandChild(-1);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ExpandChildLevels)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Renumber(benchmark::State& state)
{
    auto map = MakeMap(int(state.range(0)));
    map->SetStatus(dsLoading); // numbers only, no measuring
    map->Root->Numbering().SetChildNumberingFormat(QStringLiteral("1;1;;.\r\n2;2;;)\r\n3;3;;."));
    for (auto _ : state) {
        map->Root->Numbering().GetChildNumberingPropertiesFromAncestors();
        map->Root->Numbering().ForceAllChildGetNumberingPropertiesFromAncestors(true);
        map->Root->Numbering().UpdateSelfAndChildNumberingString(false);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Renumber)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
} // namespace

BRC_BENCH_MAIN()
