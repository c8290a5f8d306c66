// One frame of dragging about 1,000 topics (sibling branches) across a 100,000-topic map: the
// drag-move overlay redrawn (old rectangles erased from their patch, the moved
// rectangles of every dragged topic drawn) in a 1920 x 1080 buffer, without
// redrawing the map. Target: under 16 ms (one frame at 60 Hz).
//
// BM_DragMoveMouseMove: one mouse move of the same drag as the user makes it:
// the drag-move tool records the shift and finds what is under the mouse (or
// where the dragged topic would go among its siblings), the map notifies once,
// and an observer standing in for the view redraws the overlay for that change.
//
//   bench_dragmove [benchmark options]

#include "BenchMain.h"
#include "MapGenerator.h"

#include "common/MyUtilsGeo.h"
#include "painter/mmPainterU.h"
#include "platform/mtScreenDpi.h"
#include "view/tools/mmTopicMoveDragTool.h"
#include "view/tools/mmTopicSelectTool.h"

#include <QGuiApplication>
#include <cstdio>
#include <vector>

namespace {

constexpr int ViewportWidth = 1920;
constexpr int ViewportHeight = 1080;
constexpr int Topics = 100000;

int CountDescendants(const TmmTopic* t)
{
    int n = 0;
    for (int i = 0; i < t->GetChildCount(false); ++i)
        n += 1 + CountDescendants(t->GetChildByIndex(i, true));
    return n;
}

// Sibling branches of one topic, taken in order until they hold at least
// aSize topics together (the generated tree has no single branch of that size).
std::vector<TmmTopic*> BranchesOfSize(TmmTopic* aRoot, int aSize)
{
    TmmTopic* parent = aRoot;
    for (;;) {
        TmmTopic* next = nullptr;
        for (int i = 0; i < parent->GetChildCount(false) && !next; ++i)
            if (CountDescendants(parent->GetChildByIndex(i, true)) + 1 >= aSize)
                next = parent->GetChildByIndex(i, true);
        if (!next)
            break;
        parent = next;
    }
    std::vector<TmmTopic*> result;
    int total = 0;
    for (int i = 0; i < parent->GetChildCount(false) && total < aSize; ++i) {
        TmmTopic* t = parent->GetChildByIndex(i, true);
        result.push_back(t);
        total += CountDescendants(t) + 1;
    }
    return result;
}

void BM_DragMoveFrame(benchmark::State& state)
{
    auto map = brc::bench::GenerateBalancedMap(Topics);
    const std::vector<TmmTopic*> branches = BranchesOfSize(map->GetRootTopic(), 1000);
    TmmTopic* branch = branches.front();
    int dragged = 0;
    {
        TmtUpdateScope scope(map.get());
        map->ClearSelection();
        for (TmmTopic* t : branches) {
            map->SelectOneMoreGlyph(t);
            dragged += CountDescendants(t) + 1;
        }
        map->SetLeftBtnDownGlyph(branch);
    }
    TMMPainter painter;
    map->RegisterObserver(&painter);
    TmmPaintBuffer buffer;
    const int dpiX = TmtScreenDpi::PixPerInchX();
    const int dpiY = TmtScreenDpi::PixPerInchY();
    buffer.SetPageSize(QSize(int(map->GetPageWidth() * dpiX), int(map->GetPageHeight() * dpiY)));
    const TFloatPoint c = branch->GetCenterPoint();
    const int cx = TmtHelperGeo::CanvasXToScreen(c.X, 1, dpiX);
    const int cy = TmtHelperGeo::CanvasYToScreen(c.Y, 1, dpiY);
    const TRect clip { cx - ViewportWidth / 2, cy - ViewportHeight / 2, cx + ViewportWidth / 2,
        cy + ViewportHeight / 2 };
    TUpdateStatusTypes full { ustDocModified };
    painter.DrawMindMap(full, map.get(), buffer, 1, clip, false, false, false);
    int shift = 0;
    for (auto _ : state) {
        shift = (shift + 7) % 300;
        map->SetDragXShift(shift + 1);
        map->SetDragYShift(shift / 2 + 1);
        TUpdateStatusTypes s { ustDraggingTopic };
        painter.DrawMindMap(s, map.get(), buffer, 1, clip, false, false, false);
    }
    state.counters["dragged_topics"] = double(dragged);
    map->UnregisterObserver(&painter);
}

// Redraws the overlays for every change pass, as the map view does.
class TDrawOnChange : public IMindMapViewObserver {
public:
    TDrawOnChange(TMMPainter& aPainter, TmmPaintBuffer& aBuffer, const TRect& aClip)
        : FPainter(aPainter)
        , FBuffer(aBuffer)
        , FClip(aClip)
    {
    }
    void OnMindMapViewStateChanged(TUpdateStatusTypes& aStatus, TmtGlyphList*, TmtDrawingDoc* aDoc) override
    {
        TUpdateStatusTypes s = aStatus;
        FPainter.DrawMindMap(s, dynamic_cast<TMindMap*>(aDoc), FBuffer, 1, FClip, false, false, false);
        ++Passes;
    }
    int Passes = 0;

private:
    TMMPainter& FPainter;
    TmmPaintBuffer& FBuffer;
    TRect FClip;
};

void BM_DragMoveMouseMove(benchmark::State& state)
{
    auto map = brc::bench::GenerateBalancedMap(Topics);
    const std::vector<TmmTopic*> branches = BranchesOfSize(map->GetRootTopic(), 1000);
    TmmTopic* branch = branches.front();
    {
        TmtUpdateScope scope(map.get());
        map->ClearSelection();
        for (TmmTopic* t : branches)
            map->SelectOneMoreGlyph(t);
    }
    TMMPainter painter;
    TmmPaintBuffer buffer;
    const int dpiX = TmtScreenDpi::PixPerInchX();
    const int dpiY = TmtScreenDpi::PixPerInchY();
    buffer.SetPageSize(QSize(int(map->GetPageWidth() * dpiX), int(map->GetPageHeight() * dpiY)));
    const TFloatPoint c = branch->GetCenterPoint();
    const int cx = TmtHelperGeo::CanvasXToScreen(c.X, 1, dpiX);
    const int cy = TmtHelperGeo::CanvasYToScreen(c.Y, 1, dpiY);
    const TRect clip { cx - ViewportWidth / 2, cy - ViewportHeight / 2, cx + ViewportWidth / 2,
        cy + ViewportHeight / 2 };
    TDrawOnChange view(painter, buffer, clip);
    map->RegisterObserver(&painter);
    map->RegisterObserver(&view);
    TUpdateStatusTypes full { ustDocModified };
    painter.DrawMindMap(full, map.get(), buffer, 1, clip, false, false, false);

    // The press on the branch, then the drag tool takes the mouse state over.
    TmmTopicSelectTool select;
    select.HandleMouseDown(map.get(), 1, nullptr, tmbLeft, ssLeft, cx, cy);
    TmmTopicMoveDragTool tool;
    tool.AssignData(&select);
    int shift = 0;
    view.Passes = 0;
    for (auto _ : state) {
        shift = (shift + 7) % 300;
        tool.HandleMouseMove(map.get(), 1, nullptr, ssLeft, cx + shift + 1, cy + shift / 2 + 1);
    }
    state.counters["passes_per_move"] = double(view.Passes) / double(state.iterations());
    {
        TmtUpdateScope scope(map.get());
        map->SetDragXShift(0);
        map->SetDragYShift(0);
    }
    map->UnregisterObserver(&view);
    map->UnregisterObserver(&painter);
}

} // namespace

BENCHMARK(BM_DragMoveFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragMoveMouseMove)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("peak memory: %ld MiB\n", BrcPeakRssMiB());
    return 0;
}
