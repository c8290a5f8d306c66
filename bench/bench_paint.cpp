// Full redraw of a 1920 x 1080 viewport of generated maps of 1,000, 10,000
// and 100,000 topics at zoom 0.25, 1 and 2, centred on the central topic, the
// redraw after one insertion (target under 20 ms at 100,000 topics), and a
// scroll by 40 pixels (the painter's share of a scroll frame).
//
//   bench_paint [--png FILE] [benchmark options]
//
// With --png the viewport of the 1,000-topic map at zoom 1 is also written to
// FILE, so the drawing can be looked at. Peak memory is printed at the end.

#include "BenchMain.h"
#include "MapGenerator.h"

#include "common/MyUtils.h"
#include "model/commands/mmTopicCommandsU.h"
#include "painter/mmPainterU.h"
#include "platform/mtScreenDpi.h"

#include <QImage>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int ViewportWidth = 1920;
constexpr int ViewportHeight = 1080;

// One generated map at a time, so the peak memory is that of the largest.
TMindMap& MapOf(int aTopicCount)
{
    static std::unique_ptr<TMindMap> map;
    static int count = 0;
    if (count != aTopicCount) {
        map.reset();
        map = brc::bench::GenerateBalancedMap(aTopicCount);
        count = aTopicCount;
    }
    return *map;
}

// The page at zoom z and a viewport of the benchmark's size centred on the
// central topic (cut to the page).
TRect PrepareBuffer(TMindMap& aMap, TmmPaintBuffer& aBuffer, float z)
{
    const int dpiX = TmtScreenDpi::PixPerInchX();
    const int dpiY = TmtScreenDpi::PixPerInchY();
    aBuffer.SetPageSize(QSize(int(aMap.GetPageWidth() * dpiX * z), int(aMap.GetPageHeight() * dpiY * z)));
    const TFloatPoint c = aMap.GetRootTopic()->GetCenterPoint();
    const int cx = TmtHelperGeo::CanvasXToScreen(c.X, z, dpiX);
    const int cy = TmtHelperGeo::CanvasYToScreen(c.Y, z, dpiY);
    return { cx - ViewportWidth / 2, cy - ViewportHeight / 2, cx + ViewportWidth / 2,
        cy + ViewportHeight / 2 };
}

void BM_FullRedraw(benchmark::State& state)
{
    const int topics = int(state.range(0));
    const float z = float(state.range(1)) / 100.0f;
    TMindMap& map = MapOf(topics);
    TMMPainter painter;
    // As in the map view: the painter observes the map, so it learns which
    // glyphs each change touched.
    map.RegisterObserver(&painter);
    TmmPaintBuffer buffer;
    const TRect clip = PrepareBuffer(map, buffer, z);
    TUpdateStatusTypes status { ustDocModified };
    painter.DrawMindMap(status, &map, buffer, z, clip, false, false, false); // caches warm
    for (auto _ : state) {
        TUpdateStatusTypes s { ustDocModified };
        painter.DrawMindMap(s, &map, buffer, z, clip, false, false, false);
        benchmark::DoNotOptimize(buffer.Image().constBits());
    }
    map.UnregisterObserver(&painter);
    state.counters["viewport_px"] = double(buffer.Image().width()) * buffer.Image().height();
    state.counters["cached_topics"] = double(painter.Cache().TopicCount());
    state.counters["peak_MiB"] = double(BrcPeakRssMiB());
}

// The redraw after one sub-topic was inserted in the middle of the map
// (through the insert command, the painter observing the map as in the map
// view): the part of the map beside the centre moved and was not named glyph
// by glyph. Timed: the drawing; the insertion and its undo are not. The
// counter says how often the parent-link boxes were rebuilt (never for a map:
// its spatial index answers for the links).
void BM_RedrawAfterInsert(benchmark::State& state)
{
    const int topics = int(state.range(0));
    const float z = float(state.range(1)) / 100.0f;
    TMindMap& map = MapOf(topics);
    TMMPainter painter;
    map.RegisterObserver(&painter);
    TmmPaintBuffer buffer;
    const TRect clip = PrepareBuffer(map, buffer, z);
    TUpdateStatusTypes status { ustDocModified };
    painter.DrawMindMap(status, &map, buffer, z, clip, false, false, false);
    TmmTopic* parent = brc::bench::MiddleTopicAtLevel(map, 3);
    const size_t rebuilds = painter.Query().LinkBoxRebuilds();
    for (auto _ : state) {
        state.PauseTiming();
        map.ExecuteCommand(
            std::make_unique<TmmAddNewTopicCmd>(parent, nullptr, parent->GetSide(), QString()));
        state.ResumeTiming();
        TUpdateStatusTypes s { ustGlyphInserted, ustDocModified, ustGlyphVisualPropModified };
        painter.DrawMindMap(s, &map, buffer, z, clip, false, false, false);
        benchmark::DoNotOptimize(buffer.Image().constBits());
        state.PauseTiming();
        map.Undo();
        TUpdateStatusTypes back { ustGlyphRemoved, ustDocModified, ustGlyphVisualPropModified };
        painter.DrawMindMap(back, &map, buffer, z, clip, false, false, false);
        state.ResumeTiming();
    }
    map.GetExecutedCommands()->Clear();
    map.GetReversedCommands()->Clear();
    map.UnregisterObserver(&painter);
    state.counters["link_box_rebuilds"] = double(painter.Query().LinkBoxRebuilds() - rebuilds);
}

// A scroll frame of the painter alone: the viewport moved by 40 pixels down
// and back up with no change of the map, so the buffer's pixels are shifted
// and only the strip that came into view is drawn (with the overlays put back).
void BM_ScrollBy40(benchmark::State& state)
{
    const int topics = int(state.range(0));
    const float z = float(state.range(1)) / 100.0f;
    TMindMap& map = MapOf(topics);
    TMMPainter painter;
    map.RegisterObserver(&painter);
    TmmPaintBuffer buffer;
    TRect clip = PrepareBuffer(map, buffer, z);
    TUpdateStatusTypes status { ustDocModified };
    painter.DrawMindMap(status, &map, buffer, z, clip, false, false, false);
    int step = 40;
    for (auto _ : state) {
        clip.Top += step;
        clip.Bottom += step;
        step = -step;
        TUpdateStatusTypes nothing;
        painter.DrawMindMap(nothing, &map, buffer, z, clip, false, false, false);
        benchmark::DoNotOptimize(buffer.Image().constBits());
    }
    map.UnregisterObserver(&painter);
}

void WritePng(const char* aFileName)
{
    TMindMap& map = MapOf(1000);
    TMMPainter painter;
    TmmPaintBuffer buffer;
    const TRect clip = PrepareBuffer(map, buffer, 1);
    TUpdateStatusTypes status { ustDocModified };
    painter.DrawMindMap(status, &map, buffer, 1, clip, false, true, false);
    if (!buffer.Image().save(QString::fromLocal8Bit(aFileName), "PNG"))
        std::fprintf(stderr, "could not write %s\n", aFileName);
}

} // namespace

BENCHMARK(BM_FullRedraw)
    ->ArgNames({ "topics", "zoom%" })
    ->ArgsProduct({ { 1000, 10000, 100000 }, { 25, 100, 200 } })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollBy40)
    ->ArgNames({ "topics", "zoom%" })
    ->ArgsProduct({ { 100000 }, { 50, 100 } })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawAfterInsert)
    ->ArgNames({ "topics", "zoom%" })
    ->ArgsProduct({ { 10000, 100000 }, { 100 } })
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // --png FILE is ours; the rest goes to the benchmark library.
    const char* png = nullptr;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc)
            png = argv[++i];
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    QGuiApplication app(argc, argv);
    if (png)
        WritePng(png);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("peak memory: %ld MiB\n", BrcPeakRssMiB());
    return 0;
}
