// One frame of dragging a 1,000-topic branch across a 100,000-topic map: the
// drag-move overlay redrawn (old rectangles erased from their patch, the moved
// rectangles of every dragged topic drawn) in a 1920 x 1080 buffer, without
// redrawing the map. Target: under 16 ms (one frame at 60 Hz).
//
//   bench_dragmove [benchmark options]

#include "BenchMain.h"
#include "MapGenerator.h"

#include "common/MyUtilsGeo.h"
#include "painter/mmPainterU.h"
#include "platform/mtScreenDpi.h"

#include <QGuiApplication>
#include <cstdio>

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

// The first topic whose branch holds at least aSize topics and whose children do not.
TmmTopic* BranchOfSize(TmmTopic* aTopic, int aSize)
{
    for (int i = 0; i < aTopic->GetChildCount(false); ++i)
        if (CountDescendants(aTopic->GetChildByIndex(i, true)) + 1 >= aSize)
            return BranchOfSize(aTopic->GetChildByIndex(i, true), aSize);
    return aTopic;
}

void BM_DragMoveFrame(benchmark::State& state)
{
    auto map = brc::bench::GenerateBalancedMap(Topics);
    TmmTopic* branch = BranchOfSize(map->GetRootTopic(), 1000);
    {
        TmtUpdateScope scope(map.get());
        map->SelectSingleGlyph(branch);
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
    state.counters["branch_topics"] = double(CountDescendants(branch) + 1);
    map->UnregisterObserver(&painter);
}

} // namespace

BENCHMARK(BM_DragMoveFrame)->Unit(benchmark::kMillisecond);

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
