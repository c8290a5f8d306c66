// Layout and queries of generated mind maps (balanced, five levels, both
// sides) of 1,000, 10,000 and 100,000 topics: a full arrangement that moves
// every topic, inserting one sub-topic with the re-arrangement of its branch,
// selecting all topics, and hit tests at a point.

#include "BenchMain.h"
#include "MapGenerator.h"

#include "model/TmmTopic.h"

#include <map>
#include <memory>
#include <vector>

namespace {
using brc::bench::GenerateBalancedMap;

// One map per size, built on first use and shared by the benchmarks.
TMindMap& MapOf(int n)
{
    static std::map<int, std::unique_ptr<TMindMap>> maps;
    auto& m = maps[n];
    if (!m)
        m = GenerateBalancedMap(n);
    return *m;
}

// A topic in the middle of the map at aLevel: the middle one of that level's
// topics in glyph-list order.
TmmTopic* MiddleTopicAtLevel(TMindMap& aMap, int aLevel)
{
    std::vector<TmmTopic*> atLevel;
    for (TmtGlyph* g : *aMap.GetGlyphList())
        if (auto* t = dynamic_cast<TmmTopic*>(g); t && t->GetLevel() == aLevel)
            atLevel.push_back(t);
    return atLevel.empty() ? aMap.GetRootTopic() : atLevel[atLevel.size() / 2];
}

// The whole map re-arranged after its central topic moved: every topic moves.
void BM_FullArrangement(benchmark::State& state)
{
    TMindMap& map = MapOf(int(state.range(0)));
    TmmTopic* root = map.GetRootTopic();
    map.SetEnableAutoArrangeLayout(false);
    float shift = 0.5f;
    for (auto _ : state) {
        state.PauseTiming();
        root->SetTop(root->GetTop() + shift);
        shift = -shift;
        state.ResumeTiming();
        brc::bench::ArrangeWholeMap(map);
    }
    map.SetEnableAutoArrangeLayout(true);
    state.counters["topics"] = double(state.range(0));
}
BENCHMARK(BM_FullArrangement)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One new sub-topic under a level-3 topic, as the insert command adds it:
// inserted, selected and the map re-arranged from its central topic (the
// top-level ancestor) in one bracket. The topic is
// taken out again (not timed) so the map stays the same size.
void BM_InsertSubTopic(benchmark::State& state)
{
    TMindMap& map = MapOf(int(state.range(0)));
    TmmTopic* parent = MiddleTopicAtLevel(map, 3);
    TmmTopic* top = parent->GetTopLevelAncestor(true);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* t = new TmmTopic(&map);
        t->SetShapeText(QStringLiteral("New %1").arg(++n));
        t->SetLevel(parent->GetLevel() + 1);
        map.GetStyleMgr()->InitPropertiesForNewTopic(&map, t, ttSub, false, false);
        t->CalcSize(true, true);
        state.ResumeTiming();
        {
            TmtUpdateScope scope(&map);
            TmmAutoArrangeOff off(&map);
            t->SetSide(parent->GetSide());
            parent->InsertSubTopicBefore(t, nullptr);
            map.SelectSingleGlyph(t, false);
            top->GetChildLayoutMgr()->ArrangeSubtopicLayout(t->GetSide(), top, true, true);
        }
        state.PauseTiming();
        {
            TmtUpdateScope scope(&map);
            TmmAutoArrangeOff off(&map);
            t->Remove(true, true, true);
            top->GetChildLayoutMgr()->ArrangeSubtopicLayout(parent->GetSide(), top, true, true);
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertSubTopic)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SelectAll(benchmark::State& state)
{
    TMindMap& map = MapOf(int(state.range(0)));
    for (auto _ : state) {
        map.SelectAllTopics();
        state.PauseTiming();
        map.ClearSelection();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelectAll)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Hit tests at the centre of a topic and at an empty point, with the index warm.
void BM_HitTest(benchmark::State& state)
{
    TMindMap& map = MapOf(int(state.range(0)));
    const TmmTopic* target = MiddleTopicAtLevel(map, 4);
    const float x = target->GetMidX();
    const float y = target->GetMidY();
    map.GetGlyphAtPt(x, y);
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.GetGlyphAtPt(x, y));
        benchmark::DoNotOptimize(map.GetGlyphAtPt(-50, -50));
    }
    state.counters["hit"] = map.GetGlyphAtPt(x, y) == target ? 1 : 0;
}
BENCHMARK(BM_HitTest)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
} // namespace

BRC_BENCH_MAIN()
