// Ctrl+S in the running program after one edit: the real shell with a
// generated map of 10,000 or 100,000 topics (the plain tree, no notes) open
// from a file, on the offscreen platform. Outside the timed part a sub-topic
// is inserted with the Insert key (its caption editor closed with Esc); the
// timed part presses Ctrl+S on the canvas and runs the event loop until it is
// quiet: the whole save (write, read-back of the copy, replace) and
// everything the save's notifications start. A save empties the undo
// history, so the map grows by one topic an iteration. "window ms" is the
// longest the window's thread went without handling its events during a
// save (the largest of the iterations; "window cpu ms" the same in that
// thread's own CPU time, which other programs on the machine do not
// lengthen): a window that answers within 100 ms feels immediate.
//
//   BUILD_DIR=build/bench bash scripts/bench.sh bench_save_program

#include "BenchWaitMeter.h"
#include "ProgramBenchHost.h"

#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <optional>

namespace {

using namespace brc::bench;

std::unique_ptr<TProgramHost> gHost;

TProgramHost* Host(benchmark::State& state)
{
    const int topics = int(state.range(0));
    if (!gHost || gHost->Requested != topics) {
        gHost.reset();
        gHost = std::make_unique<TProgramHost>(topics);
    }
    if (!gHost->Map || !gHost->Canvas()) {
        state.SkipWithError("the map did not open");
        return nullptr;
    }
    return gHost.get();
}

void BM_SaveByKeyAfterEdit(benchmark::State& state)
{
    TProgramHost* h = Host(state);
    if (!h)
        return;
    TmmTopic* target = MiddleTopicAtLevel(*h->Map, 3);
    double late = 0;
    double window = 0;
    double windowCpu = 0;
    int wrong = 0;
    for (auto _ : state) {
        state.PauseTiming();
        h->SelectOnly(target);
        h->PressOnCanvas(Qt::Key_Insert);
        if (QWidget* w = QApplication::focusWidget())
            QTest::keyClick(w, Qt::Key_Escape);
        DrainEvents();
        h->SelectOnly(target);
        const QDateTime before = QFileInfo(h->FileName()).lastModified();
        std::optional<TBenchWaitMeter> meter;
        meter.emplace();
        state.ResumeTiming();
        PerfControl("enable\n");
        h->PressOnCanvas(Qt::Key_S, Qt::ControlModifier);
        PerfControl("disable\n");
        state.PauseTiming();
        window = std::max(window, meter->Longest());
        windowCpu = std::max(windowCpu, meter->LongestCpu());
        meter.reset();
        late += LateWorkMs(100);
        if (h->Map->GetStatus() != dsUnmodified || QFileInfo(h->FileName()).lastModified() == before)
            ++wrong;
        state.ResumeTiming();
    }
    if (wrong)
        state.SkipWithError("Ctrl+S did not save the edited map");
    state.counters["late ms"] = benchmark::Counter(late, benchmark::Counter::kAvgIterations);
    state.counters["window ms"] = window;
    state.counters["window cpu ms"] = windowCpu;
    state.counters["topics"] = h->Topics;
}

BENCHMARK(BM_SaveByKeyAfterEdit)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunProgramBenchMain(argc, argv, [] { gHost.reset(); });
}
