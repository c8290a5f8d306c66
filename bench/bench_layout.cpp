// Layout and queries of generated mind maps (balanced, five levels, both
// sides) of 1,000, 10,000 and 100,000 topics: a full arrangement that lays out
// every topic anew, inserting one sub-topic in the middle of the map through
// the insert command (arrangement, page fitting and centring included), a
// caption that grows one topic's width, selecting all topics, and hit tests
// at a point. The insertion and the caption are also timed phase by phase:
// the command itself (arrangements only recorded), the arrangement, and the
// closing of the bracket (page fitting, centring, notification).
//
// Targets at 100,000 topics: full arrangement under 150 ms, one insertion
// under 5 ms, the caption under 5 ms, select all under 50 ms, a hit test
// under 1 ms.

#include "BenchMain.h"
#include "MapGenerator.h"

#include "model/commands/mmTopicCommandsU.h"
#include "model/commands/mtShapeCommands.h"
#include "model/topic/TmmTopic.h"

#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace {
using brc::bench::GenerateBalancedMap;
using brc::bench::MiddleTopicAtLevel;

// One map per size, built on first use and shared by the benchmarks.
TMindMap& MapOf(int n)
{
    static std::map<int, std::unique_ptr<TMindMap>> maps;
    auto& m = maps[n];
    if (!m)
        m = GenerateBalancedMap(n);
    return *m;
}

// Every topic laid out anew (nothing taken from the last arrangement).
void BM_FullArrangement(benchmark::State& state)
{
    TMindMap& map = MapOf(int(state.range(0)));
    for (auto _ : state)
        brc::bench::ArrangeWholeMap(map);
    state.counters["topics"] = double(state.range(0));
}
BENCHMARK(BM_FullArrangement)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One new sub-topic under a level-3 topic in the middle of the map, through
// the insert command as the program runs it: inserted, selected, its branch
// arranged, the page fitted to the content and the content centred, the
// observers notified (none here). Undone (not timed) so the map stays the
// same size.
void BM_InsertSubTopic(benchmark::State& state)
{
    TMindMap& map = MapOf(int(state.range(0)));
    TmmTopic* parent = MiddleTopicAtLevel(map, 3);
    int n = 0;
    for (auto _ : state) {
        auto cmd = std::make_unique<TmmAddNewTopicCmd>(
            parent, nullptr, parent->GetSide(), QStringLiteral("New %1").arg(++n));
        map.ExecuteCommand(std::move(cmd));
        state.PauseTiming();
        map.Undo();
        state.ResumeTiming();
    }
    map.GetExecutedCommands()->Clear();
    map.GetReversedCommands()->Clear();
}
BENCHMARK(BM_InsertSubTopic)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A level-3 topic in the middle of the map gets a longer caption (its width
// grows): the text command re-measures it and arranges its parent's branch,
// then the branch of its central topic is arranged as after any edit. The
// old caption comes back (not timed).
void BM_CaptionGrows(benchmark::State& state)
{
    TMindMap& map = MapOf(int(state.range(0)));
    TmmTopic* topic = MiddleTopicAtLevel(map, 3);
    const QString longer = QStringLiteral("A caption a good deal longer than before");
    const float width = topic->GetWidth();
    float grown = 0;
    for (auto _ : state) {
        map.ExecuteCommand(std::make_unique<TmtShapeTextCmd>(topic, longer));
        mmArrangeBranchOf(topic, topic->GetSide());
        state.PauseTiming();
        grown = topic->GetWidth() - width;
        map.Undo();
        mmArrangeBranchOf(topic, topic->GetSide());
        state.ResumeTiming();
    }
    state.counters["grown_in"] = double(grown);
    map.GetExecutedCommands()->Clear();
    map.GetReversedCommands()->Clear();
}
BENCHMARK(BM_CaptionGrows)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The phases of one edit, in milliseconds per edit: aEdit runs inside an
// update bracket of its own, so the arrangements it asks for are only
// recorded ("command_ms"); they run next ("arrange_ms"); closing the bracket
// fits the page, centres the content and notifies ("page_notify_ms").
// aRestore (not timed) puts the map back.
template <class TEdit, class TRestore>
void TimePhases(benchmark::State& state, TMindMap& aMap, TEdit aEdit, TRestore aRestore)
{
    using TClock = std::chrono::steady_clock;
    double command = 0;
    double arrange = 0;
    double page = 0;
    for (auto _ : state) {
        const TClock::time_point t0 = TClock::now();
        aMap.BeginUpdate();
        aEdit();
        const TClock::time_point t1 = TClock::now();
        aMap.FlushArrangements();
        const TClock::time_point t2 = TClock::now();
        aMap.EndUpdate();
        const TClock::time_point t3 = TClock::now();
        command += std::chrono::duration<double, std::milli>(t1 - t0).count();
        arrange += std::chrono::duration<double, std::milli>(t2 - t1).count();
        page += std::chrono::duration<double, std::milli>(t3 - t2).count();
        state.PauseTiming();
        aRestore();
        state.ResumeTiming();
    }
    state.counters["command_ms"] = benchmark::Counter(command, benchmark::Counter::kAvgIterations);
    state.counters["arrange_ms"] = benchmark::Counter(arrange, benchmark::Counter::kAvgIterations);
    state.counters["page_notify_ms"] = benchmark::Counter(page, benchmark::Counter::kAvgIterations);
    aMap.GetExecutedCommands()->Clear();
    aMap.GetReversedCommands()->Clear();
}

// BM_InsertSubTopic phase by phase.
void BM_InsertSubTopicPhases(benchmark::State& state)
{
    TMindMap& map = MapOf(int(state.range(0)));
    TmmTopic* parent = MiddleTopicAtLevel(map, 3);
    int n = 0;
    TimePhases(
        state, map,
        [&] {
            map.ExecuteCommand(std::make_unique<TmmAddNewTopicCmd>(
                parent, nullptr, parent->GetSide(), QStringLiteral("New %1").arg(++n)));
        },
        [&] { map.Undo(); });
}
BENCHMARK(BM_InsertSubTopicPhases)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// BM_CaptionGrows phase by phase.
void BM_CaptionGrowsPhases(benchmark::State& state)
{
    TMindMap& map = MapOf(int(state.range(0)));
    TmmTopic* topic = MiddleTopicAtLevel(map, 3);
    const QString longer = QStringLiteral("A caption a good deal longer than before");
    TimePhases(
        state, map,
        [&] {
            map.ExecuteCommand(std::make_unique<TmtShapeTextCmd>(topic, longer));
            mmArrangeBranchOf(topic, topic->GetSide());
        },
        [&] {
            map.Undo();
            mmArrangeBranchOf(topic, topic->GetSide());
        });
}
BENCHMARK(BM_CaptionGrowsPhases)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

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
