// Whole-document operations on a large drawing document: one update bracket
// that changes every glyph (with its single notification), selecting and
// unselecting everything, and removing every glyph front to back.

#include "BenchMain.h"

#include "model/map/mtDrawingDocU.h"

#include <memory>
#include <vector>

namespace {
// Adds up the length of each glyph list it is notified with, across however many notifications
// arrive; a notification without a list adds nothing.
class TCountingObserver : public IMindMapViewObserver {
public:
    qsizetype Glyphs = 0;
    void OnMindMapViewStateChanged(TUpdateStatusTypes&, TmtGlyphList* related, TmtDrawingDoc*) override
    {
        if (related)
            Glyphs += related->Count();
    }
};

std::unique_ptr<TmtDrawingDoc> MakeDoc(int n)
{
    auto doc = std::make_unique<TmtDrawingDoc>(true);
    // The scope keeps a raw pointer, which stays good on return: the unique_ptr is moved out, the
    // document itself stays where it is, and only then does the scope close.
    TmtUpdateScope scope(doc.get());
    doc->SetPageWidth(1e6f);
    doc->SetPageHeight(1e6f);
    for (int i = 0; i < n; ++i) {
        auto* g = new TmtGlyph(doc.get(), true, false);
        // Rows of 1000, one unit apart: glyph 2500 gets left 500 and top 2. At half a unit in
        // size, no two overlap.
        g->SetLeft(float(i % 1000));
        g->SetTop(float(i / 1000));
        g->SetWidth(0.5f);
        g->SetHeight(0.5f);
    }
    return doc;
}

void BM_BracketChangesEveryGlyph(benchmark::State& state)
{
    const int n = int(state.range(0));
    auto doc = MakeDoc(n);
    TCountingObserver obs;
    doc->RegisterObserver(&obs);
    const std::vector<TmtGlyph*> glyphs = doc->GetGlyphList()->ToVector();
    float shift = 0;
    for (auto _ : state) {
        // The step grows each round, so a glyph from left 0 goes to 1, 3, then 6, and each round
        // sets a new value.
        shift += 1;
        // Opened inside the loop, so the bracket's closing is timed with the changes.
        TmtUpdateScope scope(doc.get());
        for (TmtGlyph* g : glyphs)
            g->SetLeft(g->GetLeft() + shift);
    }
    doc->UnregisterObserver(&obs);
    // The sum covers all rounds, hence the division: 100000 when each bracket reports each glyph
    // once.
    state.counters["glyphs notified"] = double(obs.Glyphs) / double(state.iterations());
}
BENCHMARK(BM_BracketChangesEveryGlyph)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SelectAllThenClear(benchmark::State& state)
{
    const int n = int(state.range(0));
    auto doc = MakeDoc(n);
    for (auto _ : state) {
        doc->SelectGlyphs(doc->GetGlyphList());
        doc->ClearSelection();
    }
}
BENCHMARK(BM_SelectAllThenClear)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_UnselectFrontToBack(benchmark::State& state)
{
    const int n = int(state.range(0));
    auto doc = MakeDoc(n);
    const std::vector<TmtGlyph*> glyphs = doc->GetGlyphList()->ToVector();
    for (auto _ : state) {
        state.PauseTiming();
        doc->SelectGlyphs(doc->GetGlyphList());
        state.ResumeTiming();
        TmtUpdateScope scope(doc.get());
        for (TmtGlyph* g : glyphs)
            doc->UnselectGlyph(g);
    }
}
BENCHMARK(BM_UnselectFrontToBack)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RemoveEveryGlyphFrontToBack(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = MakeDoc(n);
        // The removal loop walks this copy, not the list it is emptying.
        const std::vector<TmtGlyph*> glyphs = doc->GetGlyphList()->ToVector();
        state.ResumeTiming();
        {
            // The inner block closes the scope before doc.reset() destroys the document it points
            // to.
            TmtUpdateScope scope(doc.get());
            for (TmtGlyph* g : glyphs)
                g->Remove(true);
        }
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RemoveEveryGlyphFrontToBack)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
}

BRC_BENCH_MAIN()
