// One keyboard insertion in the running program: the real shell (main window,
// command table, dialog service, docked panels, every registered service) on
// the offscreen platform with a generated map of 10,000 or 100,000 topics
// open from a file, a topic in the middle of the map selected. Each iteration
// presses Insert (the key of Insert Subtopic) on the map canvas and then runs
// the event loop until nothing is pending: the view's key handling, the
// command, every observer and panel that hears of the change, the layout and
// the repaint are all inside the figure.
//
// The first insertion after the open is timed apart ("first ms"). Outside
// the timed part the caption editor the insertion opens is closed
// with Esc, the insertion is undone and the topic selected again, so every
// iteration starts from the same map. Work that timers run later than the
// quiet point (within 100 ms after it) is counted apart as "late ms" (thread
// CPU time), so deferred work does not go unseen.
//
//   BUILD_DIR=build/bench bash scripts/bench.sh bench_insert_program
//       (add --benchmark_min_time=1s)

#include "ProgramBenchHost.h"

#include <memory>

namespace {

using namespace brc::bench;

struct TInsProgHost {
    TProgramHost Host;
    TmmTopic* Target = nullptr;
    int Children = 0; // the target's sub-topics before an insertion
    double FirstMs = 0;

    explicit TInsProgHost(int aTopics)
        : Host(aTopics)
    {
        if (!Host.Map)
            return;
        Target = MiddleTopicAtLevel(*Host.Map, 3);
        Children = Target->GetChildCount(false);
        Host.SelectOnly(Target);
        // The first insertion after the open, timed apart: it may pay for
        // what the open left to be done on first use.
        FirstMs = Host.PressOnCanvas(Qt::Key_Insert);
        Restore();
    }

    // Back to the map as it was: the caption editor closed, the new topic
    // gone, the target selected.
    void Restore()
    {
        if (QWidget* w = QApplication::focusWidget())
            QTest::keyClick(w, Qt::Key_Escape);
        DrainEvents();
        if (Target->GetChildCount(false) != Children)
            TmtApp::Instance().Undo();
        DrainEvents();
        Host.SelectOnly(Target);
    }
};

// One shell at a time; freed before the application object.
std::unique_ptr<TInsProgHost> gInsProgHost;

TInsProgHost& InsProgHost(int aTopics)
{
    if (!gInsProgHost || gInsProgHost->Host.Requested != aTopics) {
        gInsProgHost.reset();
        gInsProgHost = std::make_unique<TInsProgHost>(aTopics);
    }
    return *gInsProgHost;
}

void BM_InsertSubtopicByKey(benchmark::State& state)
{
    TInsProgHost& ins = InsProgHost(int(state.range(0)));
    if (!ins.Host.Map || !ins.Host.Canvas()) {
        state.SkipWithError("the map did not open");
        return;
    }
    double late = 0;
    int wrong = 0;
    for (auto _ : state) {
        const bool perfMain = !qEnvironmentVariableIsSet("BRC_PERF_LATE");
        if (perfMain)
            PerfControl("enable\n");
        QTest::keyClick(ins.Host.Canvas(), Qt::Key_Insert);
        DrainEvents();
        if (perfMain)
            PerfControl("disable\n");
        state.PauseTiming();
        if (ins.Target->GetChildCount(false) != ins.Children + 1)
            ++wrong;
        if (qEnvironmentVariableIsSet("BRC_PERF_LATE"))
            PerfControl("enable\n");
        late += LateWorkMs(100);
        if (qEnvironmentVariableIsSet("BRC_PERF_LATE"))
            PerfControl("disable\n");
        ins.Restore();
        if (ins.Target->GetChildCount(false) != ins.Children)
            ++wrong;
        state.ResumeTiming();
    }
    if (wrong)
        state.SkipWithError("an insertion or its undo did not happen");
    state.counters["late ms"] = benchmark::Counter(late, benchmark::Counter::kAvgIterations);
    state.counters["topics"] = ins.Host.Topics;
    state.counters["first ms"] = ins.FirstMs;
}

BENCHMARK(BM_InsertSubtopicByKey)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunProgramBenchMain(argc, argv, [] { gInsProgHost.reset(); });
}
