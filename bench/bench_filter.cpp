// The map filter on generated maps (balanced, five levels) of 10,000 and
// 100,000 topics, every 100th topic tagged "hot", every 50th a task due
// within three weeks of today:
//   - filtering by the tag after one edit (a tag toggled on one topic): the
//     mirror's refresh, the one query, the visibility pass and the
//     re-arrangement, as the filter sidebar runs them (the target: under
//     300 ms at 100,000 topics);
//   - the same filter applied again with no edit (no refresh);
//   - the first application of a new filter: the tag item's condition and a
//     due-date range ("this week"), which the engine evaluates on the topics
//     (no mirror), and a hand-written condition that needs the mirror (the
//     whole mirror is written);
//   - the phases apart: the mirror's refresh after one edit, the query alone.

#include "BenchMain.h"
#include "MapGenerator.h"

#include "controller/filter/mtMapFilterItemU.h"
#include "controller/filter/mtSqlMapFilterU.h"
#include "kz/KzDateTimeUtilsU.h"
#include "model/commands/mmTopicAttrCommandsU.h"
#include "model/filter/mmMapFilterU.h"
#include "model/topic/TmmTopic.h"
#include "model/types/mtCommonTypesU_Tags.h"

#include <QCoreApplication>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {
using brc::bench::GenerateBalancedMap;

const QString kTag = QStringLiteral("hot");

struct TFilterMap {
    std::unique_ptr<TMindMap> Map;
    TmmTopic* Toggled = nullptr; // a leaf whose tag the edits toggle
};

std::vector<TmmTopic*> Topics(TMindMap& aMap)
{
    std::vector<TmmTopic*> topics;
    for (TmtGlyph* g : *aMap.GetGlyphList())
        if (auto* t = dynamic_cast<TmmTopic*>(g))
            topics.push_back(t);
    return topics;
}

std::map<int, TFilterMap>& Maps()
{
    static std::map<int, TFilterMap> maps;
    return maps;
}

// One map per size: tagged, built on first use and shared. The maps (and
// with them the filters' databases) go while the application object still
// exists.
TFilterMap& MapOf(int n)
{
    static const bool cleanup = [] {
        qAddPostRoutine([] { Maps().clear(); });
        return true;
    }();
    (void)cleanup;
    TFilterMap& m = Maps()[n];
    if (!m.Map) {
        m.Map = GenerateBalancedMap(n);
        const std::vector<TmmTopic*> topics = Topics(*m.Map);
        for (size_t i = 0; i < topics.size(); i += 100)
            topics[i]->AddTag(kTag);
        // Every 50th topic is a task due in the weeks around today.
        const double today = std::floor(TKzDateTimeUtils::NowUtc());
        for (size_t i = 25; i < topics.size(); i += 50)
            topics[i]->Task().SetTaskDueDate(today - 14 + double(i / 50 % 42));
        m.Toggled = topics[topics.size() / 2 + 1];
        m.Map->SetStatus(dsModified);
    }
    return m;
}

std::unique_ptr<TMapFilter> NewTagFilter()
{
    auto filter = std::make_unique<TMapFilter>(&TMapFilterSqlImplementor::Instance());
    TTagFilterItem item(kTag, 0);
    filter->SetCondition(BuildFilterCondition({ &item }, TmmFilterField::TaskDueDate));
    return filter;
}

// The same tag written as a condition of its own: it runs on the mirror.
std::unique_ptr<TMapFilter> NewMirrorTagFilter()
{
    auto filter = std::make_unique<TMapFilter>(&TMapFilterSqlImplementor::Instance());
    filter->SetFilterSqlWhereClause(
        QStringLiteral("ObjId in (select TopicId from TopicTags where TagName = ?)"));
    filter->SetFilterSqlParams({ kTag });
    return filter;
}

// The edit between two applications: the tag of one topic on or off, as the
// tag selector does it (one command).
void ToggleTag(TFilterMap& m)
{
    const bool has = m.Toggled->GetTags() && m.Toggled->GetTags()->ContainsTag(kTag);
    if (has)
        m.Map->ExecuteCommand(std::make_unique<TmmRemoveTagCmd>(m.Toggled, kTag));
    else
        m.Map->ExecuteCommand(std::make_unique<TmmAddTagCmd>(m.Toggled, kTag));
}

// The map filtered by the tag, its mirror filled.
TFilterMap& FilteredMapOf(int n)
{
    TFilterMap& m = MapOf(n);
    if (!m.Map->GetCurrMapFilter()) {
        m.Map->SetCurrMapFilter(NewTagFilter());
        m.Map->ApplyFilter();
    }
    return m;
}

void BM_FilterByTagAfterOneEdit(benchmark::State& state)
{
    TFilterMap& m = FilteredMapOf(int(state.range(0)));
    int written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ToggleTag(m);
        state.ResumeTiming();
        m.Map->ApplyFilter();
        written = TMapFilterSqlImplementor::Instance().LastRefreshStats(m.Map.get()).TopicsWritten;
    }
    state.counters["topics"] = double(state.range(0));
    state.counters["rows_rewritten"] = double(written);
}
BENCHMARK(BM_FilterByTagAfterOneEdit)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FilterReappliedUnchanged(benchmark::State& state)
{
    TFilterMap& m = FilteredMapOf(int(state.range(0)));
    const int before = m.Map->GetCurrMapFilter()->GetRefreshCount();
    for (auto _ : state)
        m.Map->ApplyFilter();
    state.counters["topics"] = double(state.range(0));
    state.counters["refreshes"] = double(m.Map->GetCurrMapFilter()->GetRefreshCount() - before);
}
BENCHMARK(BM_FilterReappliedUnchanged)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Every topic shown again, then aNewFilter's first application (timed).
void RunFirstApplications(benchmark::State& state, std::unique_ptr<TMapFilter> (*aNewFilter)())
{
    TFilterMap& m = MapOf(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        // The old filter goes with its mirror.
        m.Map->SetCurrMapFilter(std::make_unique<TMapFilter>(&TMapFilterSqlImplementor::Instance()));
        m.Map->ApplyFilter();
        m.Map->SetCurrMapFilter(aNewFilter());
        state.ResumeTiming();
        m.Map->ApplyFilter();
    }
    state.counters["topics"] = double(state.range(0));
}

void BM_FilterFirstApplication(benchmark::State& state) { RunFirstApplications(state, &NewTagFilter); }
BENCHMARK(BM_FilterFirstApplication)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

// A due-date range ("this week") over the task dates, answered from the topics.
std::unique_ptr<TMapFilter> NewDateFilter()
{
    auto filter = std::make_unique<TMapFilter>(&TMapFilterSqlImplementor::Instance());
    filter->SetCondition(
        BuildFilterCondition({ &TmmTextDateRangeThisWeek::Instance() }, TmmFilterField::TaskDueDate));
    return filter;
}

void BM_FilterFirstDateApplication(benchmark::State& state) { RunFirstApplications(state, &NewDateFilter); }
BENCHMARK(BM_FilterFirstDateApplication)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_FilterFirstApplicationWithMirror(benchmark::State& state)
{
    RunFirstApplications(state, &NewMirrorTagFilter);
}
BENCHMARK(BM_FilterFirstApplicationWithMirror)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_MirrorRefreshAfterOneEdit(benchmark::State& state)
{
    TFilterMap& m = FilteredMapOf(int(state.range(0)));
    TMapFilterSqlImplementor& engine = TMapFilterSqlImplementor::Instance();
    // The tag filter needs no mirror: it is written once here.
    engine.InitFilterImplementor(m.Map.get());
    for (auto _ : state) {
        state.PauseTiming();
        ToggleTag(m);
        state.ResumeTiming();
        engine.InitFilterImplementor(m.Map.get());
    }
    state.counters["topics"] = double(state.range(0));
}
BENCHMARK(BM_MirrorRefreshAfterOneEdit)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_QueryByTag(benchmark::State& state)
{
    TFilterMap& m = FilteredMapOf(int(state.range(0)));
    TMapFilter* filter = m.Map->GetCurrMapFilter();
    TMapFilterSqlImplementor& engine = TMapFilterSqlImplementor::Instance();
    qsizetype matched = 0;
    for (auto _ : state)
        matched = engine.GetMatchingTopicIds(m.Map.get(), filter->GetCondition()).size();
    state.counters["topics"] = double(state.range(0));
    state.counters["matched"] = double(matched);
}
BENCHMARK(BM_QueryByTag)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BRC_BENCH_MAIN()
