// The map view on a generated 100,000-topic map in a 1920 x 1080 window: the
// time from scrolling by 40 pixels, and from zooming by 0.1, to the next
// painted frame of the canvas (the viewport repainted from the painter's back
// buffer, or for a zoom step the last exact picture scaled). Target: under
// 16 ms each (one frame at 60 Hz). The exact redraw that follows a zoom step
// is timed on its own.
//
//   bench_view [--png FILE [--zoom PCT]] [benchmark options]
//
// With --png the window is also saved to FILE after the first frame, at the
// zoom PCT per cent when given (reached by one exact redraw).

#include "../tests/view/MapViewHost.h"
#include "BenchMain.h"
#include "MapGenerator.h"

#include "common/MyUtilsGeo.h"
#include "painter/mmPainterU.h"
#include "view/canvas/MMViewForm.h"
#include "view/canvas/mtMapCanvas.h"

#include <QApplication>
#include <QScrollBar>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int ViewWidth = 1920;
constexpr int ViewHeight = 1080;
constexpr int Topics = 100000;

// The view in a 1920 x 1080 window, centred on the central topic.
std::unique_ptr<MapViewHost::TMainForm> MakeHost()
{
    auto host = std::make_unique<MapViewHost::TMainForm>(brc::bench::GenerateBalancedMap(Topics));
    host->Register();
    host->ShowView(QSize(ViewWidth, ViewHeight), [](QWidget* aParent, TMindMap* aMap, IAppMainForm* aMain) {
        return new TfrmMMView(aParent, aMap, aMain);
    });
    const TFloatPoint c = host->Map->GetRootTopic()->GetCenterPoint();
    TmtMapCanvas* sb = host->View->sbClient();
    const QPoint pc(TmtHelperGeo::CanvasXToScreen(c.X, 1), TmtHelperGeo::CanvasYToScreen(c.Y, 1));
    sb->horizontalScrollBar()->setValue(pc.x() - sb->viewport()->width() / 2);
    sb->verticalScrollBar()->setValue(pc.y() - sb->viewport()->height() / 2);
    sb->viewport()->repaint();
    return host;
}

// Made on first use; freed before the application object ends.
std::unique_ptr<MapViewHost::TMainForm> TheHost;

MapViewHost::TMainForm& Host()
{
    if (!TheHost)
        TheHost = MakeHost();
    return *TheHost;
}

// Scrolls by 40 pixels along one bar at the zoom given in per cent. The
// generated page is narrower than the window at 100 % and too tall to zoom in
// past 100 %, so only the vertical bar has room to scroll (a bar without room
// is reported as an error rather than timing frames that show nothing new).
void BM_ScrollBy40(benchmark::State& state)
{
    MapViewHost::TMainForm& host = Host();
    host.View->SetZoomRate(float(state.range(1)) / 100);
    TmtMapCanvas* sb = host.View->sbClient();
    QScrollBar* bar = state.range(0) == 0 ? sb->horizontalScrollBar() : sb->verticalScrollBar();
    sb->viewport()->repaint();
    if (bar->maximum() - bar->minimum() < 80) {
        state.SkipWithError("no room to scroll along this bar at this zoom");
        return;
    }
    int step = 40;
    for (auto _ : state) {
        if (bar->value() + step > bar->maximum() || bar->value() + step < bar->minimum())
            step = -step;
        bar->setValue(bar->value() + step);
        sb->viewport()->repaint(); // the next frame, painted now
    }
    state.counters["viewport_px"] = double(sb->viewport()->width()) * sb->viewport()->height();
}

// The painter's share of a scroll frame: the viewport moved by 40 pixels (the
// back buffer's pixels shifted and the strip that came into view drawn),
// without handing it to the screen.
void BM_ScrollBy40_PainterOnly(benchmark::State& state)
{
    MapViewHost::TMainForm& host = Host();
    host.View->SetZoomRate(1.0f);
    TmtMapCanvas* sb = host.View->sbClient();
    QScrollBar* bar = sb->verticalScrollBar();
    sb->viewport()->repaint();
    int step = 40;
    for (auto _ : state) {
        if (bar->value() + step > bar->maximum() || bar->value() + step < bar->minimum())
            step = -step;
        bar->setValue(bar->value() + step);
        host.View->FullDrawMindMap({}, false, false, false);
    }
    sb->viewport()->repaint();
}

// A zoom step of 0.1 (as the wheel and the zoom keys make it) from an exact
// picture to the next presented frame: the view shows the last exact picture
// scaled and leaves the full redraw for when the steps pause. The exact redraw
// after each step is not timed here (see BM_ZoomBy01_ExactRedraw).
void BM_ZoomBy01(benchmark::State& state)
{
    MapViewHost::TMainForm& host = Host();
    TmtMapCanvas* sb = host.View->sbClient();
    host.View->SetZoomRate(1.0f);
    sb->viewport()->repaint();
    // Out and back in: the generated page is too tall to zoom in past 100 %.
    float step = -0.1f;
    for (auto _ : state) {
        host.View->ZoomIn(step);
        sb->viewport()->repaint();
        state.PauseTiming();
        if (!host.View->ZoomPreviewShown())
            state.SkipWithError("the zoom step drew the exact picture at once");
        host.View->FinishZoomPreview();
        sb->viewport()->repaint();
        state.ResumeTiming();
        step = -step;
    }
}

// The exact picture at the new zoom: a zoom step, its full redraw (as when
// the steps pause) and the frame that shows it.
void BM_ZoomBy01_ExactRedraw(benchmark::State& state)
{
    MapViewHost::TMainForm& host = Host();
    TmtMapCanvas* sb = host.View->sbClient();
    host.View->SetZoomRate(1.0f);
    sb->viewport()->repaint();
    float step = -0.1f;
    const size_t before = host.View->Painter().FullRedraws();
    for (auto _ : state) {
        host.View->ZoomIn(step);
        host.View->FinishZoomPreview();
        sb->viewport()->repaint();
        step = -step;
    }
    state.counters["full_redraws_per_step"]
        = double(host.View->Painter().FullRedraws() - before) / double(state.iterations());
}

} // namespace

BENCHMARK(BM_ScrollBy40)
    ->ArgNames({ "vertical", "zoom_pct" })
    ->Args({ 1, 100 })
    ->Args({ 1, 50 })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollBy40_PainterOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomBy01)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomBy01_ExactRedraw)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const char* png = nullptr;
    int zoomPct = 100;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc)
            png = argv[++i];
        else if (std::strcmp(argv[i], "--zoom") == 0 && i + 1 < argc)
            zoomPct = std::atoi(argv[++i]);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    QApplication app(argc, argv);
    if (png && zoomPct != 100) {
        Host().View->SetZoomRate(float(zoomPct) / 100);
        Host().View->sbClient()->viewport()->repaint();
    }
    if (png && !Host().Window->grab().save(QString::fromLocal8Bit(png)))
        std::fprintf(stderr, "could not write %s\n", png);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TheHost.reset();
    std::printf("peak memory: %ld MiB\n", BrcPeakRssMiB());
    return 0;
}
