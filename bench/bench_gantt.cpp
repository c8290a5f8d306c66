// The Gantt view with its task tree over 10,000 task topics in a 1920 x 1080
// window: the time to open it (create the view, fill the event store from the
// map, build the tree's rows, lay out and paint the first frame of the chart
// and the tree) and one scroll frame (the chart moves one page of rows, the
// tree follows, both are painted). Targets: open under 300 ms, a frame under
// 16 ms.
//
//   bench_gantt [--png FILE] [benchmark options]
//
// With --png the window is also saved to FILE after it opened.

#include "BenchMain.h"
#include "MapGenerator.h"

#include "common/mtAppServicesU.h"
#include "kz/KzDateTimeUtilsU.h"
#include "model/services/mmTopicMapServicesU.h"
#include "panels/tasks/GanttOutlineViewForm.h"
#include "panels/tasks/GanttViewForm.h"

#include <QApplication>
#include <QBoxLayout>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QTreeWidget>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int ViewWidth = 1920;
constexpr int ViewHeight = 1080;
constexpr int Topics = 10001; // the central topic and 10,000 tasks

// Every topic but the central one is a task here.
// Every topic but the central one is a task.
struct TBenchTasks : ImmTopicServices {
    bool IsChineseUI() override { return false; }
    bool IsTask(const TmmTopic* aTopic) override { return !aTopic->IsRoot(); }
};

TMindMap& BenchMap()
{
    static std::unique_ptr<TMindMap> map = [] {
        auto m = brc::bench::GenerateBalancedMap(Topics, 4);
        // Dates spread over half a year, one to five days long.
        const TDateTime first = EncodeDate(2026, 3, 2);
        int i = 0;
        TmtUpdateScope scope(m.get());
        for (TmtGlyph* g : *m->GetGlyphList())
            if (auto* t = dynamic_cast<TmmTopic*>(g); t && !t->IsRoot()) {
                t->Task().SetTaskStartDate(first + (i % 180));
                t->Task().SetTaskDueDate(first + (i % 180) + 1 + (i % 5));
                ++i;
            }
        return m;
    }();
    return *map;
}

// A window holding a new Gantt view of the map, painted once.
struct TGanttWindow {
    QWidget* Window = nullptr;
    TfrmGanttView* View = nullptr;
    QImage Chart;
    QImage Tree;
    TGanttWindow()
    {
        Window = new QWidget;
        Window->resize(ViewWidth, ViewHeight);
        auto* layout = new QVBoxLayout(Window);
        layout->setContentsMargins(0, 0, 0, 0);
        View = new TfrmGanttView(Window, &BenchMap(), nullptr);
        layout->addWidget(View);
        Window->show();
        Paint();
    }
    ~TGanttWindow() { delete Window; }
    // The offscreen platform does not paint an unexposed window on repaint():
    // render the chart and the tree into images, which runs the full paint.
    void Paint()
    {
        QWidget* chart = View->Scheduler()->Surface();
        QWidget* tree = View->GanttOutline()->Grid()->viewport();
        if (Chart.size() != chart->size())
            Chart = QImage(chart->size(), QImage::Format_ARGB32_Premultiplied);
        if (Tree.size() != tree->size())
            Tree = QImage(tree->size(), QImage::Format_ARGB32_Premultiplied);
        chart->render(&Chart);
        tree->render(&Tree);
    }
};

void BM_OpenGantt(benchmark::State& state)
{
    BenchMap();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto w = std::make_unique<TGanttWindow>();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        state.counters["rows"] = double(w->View->Scheduler()->Rows().size());
        w.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_ScrollFrame(benchmark::State& state)
{
    TGanttWindow w;
    TmtScheduler* s = w.View->Scheduler();
    const int page = s->VisibleRowCount();
    const int rows = int(s->Rows().size());
    for (auto _ : state) {
        int next = s->TopRow() + page;
        if (next + page >= rows)
            next = 0;
        s->SetTopRow(next);
        w.Paint();
    }
    state.counters["rows_per_page"] = page;
    state.counters["tree_row"] = w.View->GanttOutline()->FirstVisibleRow();
}

} // namespace

BENCHMARK(BM_OpenGantt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMillisecond);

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
    TBenchTasks tasks;
    const TmtServiceScope<ImmTopicServices> taskScope(&TmtAppServices::Topics, &tasks);
    if (png) {
        TGanttWindow w;
        if (!w.Window->grab().save(QString::fromLocal8Bit(png)))
            std::fprintf(stderr, "could not write %s\n", png);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("peak memory: %ld MiB\n", BrcPeakRssMiB());
    return 0;
}
