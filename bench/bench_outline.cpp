// The outline view on a generated 100,000-topic map in a 1920 x 1080 window:
// the time to open it (create the view, build the rows, lay out and paint the
// first page) and to scroll one page down and paint it. Targets: open under
// 300 ms, one page under 16 ms.
//
//   bench_outline [--png FILE] [benchmark options]
//
// With --png the window is also saved to FILE after the first page.

#include "BenchMain.h"
#include "MapGenerator.h"

#include "view/outline/OutlineViewFormU.h"

#include <QApplication>
#include <QBoxLayout>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int ViewWidth = 1920;
constexpr int ViewHeight = 1080;
constexpr int Topics = 100000;

TMindMap& BenchMap()
{
    static std::unique_ptr<TMindMap> map = brc::bench::GenerateBalancedMap(Topics);
    return *map;
}

// A window holding a new outline view of the map, painted once.
struct TOutlineWindow {
    QWidget* Window = nullptr;
    TfrmOutlineView* View = nullptr;
    TOutlineWindow()
    {
        Window = new QWidget;
        Window->resize(ViewWidth, ViewHeight);
        auto* layout = new QVBoxLayout(Window);
        layout->setContentsMargins(0, 0, 0, 0);
        View = new TfrmOutlineView(Window, &BenchMap(), nullptr);
        layout->addWidget(View);
        Window->show();
        View->treeList()->viewport()->repaint();
    }
    ~TOutlineWindow() { delete Window; }
};

void BM_OpenOutline(benchmark::State& state)
{
    BenchMap();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto w = std::make_unique<TOutlineWindow>();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        w.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(Topics - 1);
}

void BM_ScrollOnePage(benchmark::State& state)
{
    TOutlineWindow w;
    QScrollBar* sb = w.View->treeList()->verticalScrollBar();
    QWidget* vp = w.View->treeList()->viewport();
    const int page = vp->height();
    // The offscreen platform does not paint an unexposed window on repaint():
    // render the viewport into an image, which runs the full paint.
    QImage frame(vp->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        int next = sb->value() + page;
        if (next >= sb->maximum())
            next = 0;
        sb->setValue(next);
        vp->render(&frame);
    }
    state.counters["page_px"] = page;
}

} // namespace

BENCHMARK(BM_OpenOutline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ScrollOnePage)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const char* png = nullptr;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc)
            png = argv[++i];
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    QApplication app(argc, argv);
    if (png) {
        TOutlineWindow w;
        if (!w.Window->grab().save(QString::fromLocal8Bit(png)))
            std::fprintf(stderr, "could not write %s\n", png);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("peak memory: %ld MiB\n", BrcPeakRssMiB());
    return 0;
}
