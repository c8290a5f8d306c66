// Whole-map commands in the running program (ProgramBenchHost.h: the real
// shell offscreen, a generated map of 10,000 or 100,000 topics opened from a
// file, the notes, metadata and filter panels docked and shown). Each figure
// runs from the key until the event loop is quiet again; "late ms" is the
// thread CPU time timers take in the 100 ms after that.
//
//   SelectAllByKey         Ctrl+A on the canvas, one topic selected before.
//   DeleteAllButCentral    Delete after Ctrl+A: everything but the central
//                          topic goes.
//   UndoDeleteAll          Ctrl+Z after that: the map comes back.
//   ExpandAllByKey         Shift+Alt+A on the central topic of a map
//                          collapsed to its main topics (Shift+Alt+1).
//   CollapseByKey          Shift+Alt+1 on the central topic of the whole map.
//   TypeFilter             "1234" typed into the filter panel's text box, a key
//                          every <cadence> ms, on a running event loop:
//                          "max key wait ms" is the longest a key waited for
//                          the loop (from when it was due until the box had
//                          handled it), "max loop stall ms" the longest the
//                          loop was busy from the first key until the map
//                          showed the result (what a key typed at the worst
//                          moment would wait, also while the result shows),
//                          the time is from the last key until the map shows
//                          the result.
//   FirstDateFilter        A due-date filter ("this week") applied to the
//                          map for the first time (no panel offers one: the
//                          map's filter is set as a panel would set it).
//   CloseMapByClick        A click on the close button of the map's tab
//                          (the map is reopened between iterations, not
//                          timed), nothing to save.
//
//   BUILD_DIR=build/bench bash scripts/bench.sh bench_map_commands_program
//       (add --benchmark_filter=SelectAll to run one)

#include "ProgramBenchHost.h"

#include "controller/filter/mtMapFilterItemU.h"
#include "controller/filter/mtSqlMapFilterU.h"
#include "model/filter/mmMapFilterU.h"
#include "panels/filter/FilterSidebar.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <memory>

namespace {

using namespace brc::bench;

const QStringList kPanels { QLatin1String(NotesSidebarId), QLatin1String(DocPropertiesSidebarId),
    QLatin1String(FilterSidebarId) };

// One shell at a time; freed before the application object.
std::unique_ptr<TProgramHost> gHost;

TProgramHost* Host(benchmark::State& state)
{
    const int topics = int(state.range(0));
    if (!gHost || gHost->Requested != topics) {
        gHost.reset();
        gHost = std::make_unique<TProgramHost>(topics, kPanels);
    }
    if (!gHost->Map) {
        gHost->Open();
        if (!gHost->Map) {
            state.SkipWithError("the map did not open");
            return nullptr;
        }
    }
    if (!gHost->ActivateMain()) {
        state.SkipWithError("the main window is not active: its commands would not hear the keys");
        return nullptr;
    }
    return gHost.get();
}

int SelectedTopics(const TMindMap* aMap) { return aMap->GetSelectedTopicCount(); }

void Report(benchmark::State& state, const TProgramHost& aHost, double aLate)
{
    state.counters["late ms"] = benchmark::Counter(aLate, benchmark::Counter::kAvgIterations);
    state.counters["topics"] = aHost.Topics;
}

void BM_SelectAllByKey(benchmark::State& state)
{
    TProgramHost* h = Host(state);
    if (!h)
        return;
    TmmTopic* one = MiddleTopicAtLevel(*h->Map, 3);
    double late = 0;
    int wrong = 0;
    for (auto _ : state) {
        state.PauseTiming();
        h->SelectOnly(one);
        state.ResumeTiming();
        PerfControl("enable\n");
        h->PressOnCanvas(Qt::Key_A, Qt::ControlModifier);
        PerfControl("disable\n");
        state.PauseTiming();
        late += LateWorkMs(100);
        if (SelectedTopics(h->Map) != h->Topics)
            ++wrong;
        state.ResumeTiming();
    }
    h->SelectOnly(one);
    if (wrong)
        state.SkipWithError("Select All did not select every topic");
    Report(state, *h, late);
}

// Ctrl+A in the outline view (Ctrl+Shift+O before, not timed), the tree
// focused: the tree's rows and the map's topics all end up selected.
void BM_SelectAllInOutline(benchmark::State& state)
{
    TProgramHost* h = Host(state);
    if (!h)
        return;
    TmmTopic* one = MiddleTopicAtLevel(*h->Map, 3);
    double late = 0;
    int wrong = 0;
    for (auto _ : state) {
        state.PauseTiming();
        h->SelectOnly(one);
        h->PressOnCanvas(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QWidget* tree = QApplication::focusWidget();
        if (!tree || tree == h->Canvas()) {
            state.SkipWithError("Ctrl+Shift+O did not focus the outline");
            return;
        }
        state.ResumeTiming();
        PerfControl("enable\n");
        QTest::keyClick(tree, Qt::Key_A, Qt::ControlModifier);
        DrainEvents();
        // The tree hands its selection to the map after a short delay.
        QElapsedTimer waited;
        waited.start();
        while (h->Map->GetSelectedGlyphs()->Count() < h->Topics) {
            if (waited.elapsed() > 5000)
                break;
            LateWorkMs(2);
        }
        DrainEvents();
        PerfControl("disable\n");
        state.PauseTiming();
        late += LateWorkMs(100);
        if (SelectedTopics(h->Map) != h->Topics)
            ++wrong;
        QTest::keyClick(tree, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
        DrainEvents();
        state.ResumeTiming();
    }
    h->SelectOnly(one);
    if (wrong)
        state.SkipWithError("Ctrl+A in the outline did not select every topic");
    Report(state, *h, late);
}

// Ctrl+A and Delete, then Ctrl+Z; aUndo: the undo is timed, else the delete.
void RunDeleteAll(benchmark::State& state, bool aUndo)
{
    TProgramHost* h = Host(state);
    if (!h)
        return;
    double late = 0;
    int wrong = 0;
    const auto timed = [&](Qt::Key aKey, Qt::KeyboardModifiers aMods) {
        state.ResumeTiming();
        PerfControl("enable\n");
        h->PressOnCanvas(aKey, aMods);
        PerfControl("disable\n");
        state.PauseTiming();
        late += LateWorkMs(100);
    };
    for (auto _ : state) {
        state.PauseTiming();
        h->PressOnCanvas(Qt::Key_A, Qt::ControlModifier);
        if (aUndo)
            h->PressOnCanvas(Qt::Key_Delete);
        else
            timed(Qt::Key_Delete, Qt::NoModifier);
        if (h->Map->GetRootTopic()->GetFirstChild() || CountTopics(h->Map) != 1)
            ++wrong;
        if (aUndo)
            timed(Qt::Key_Z, Qt::ControlModifier);
        else
            h->PressOnCanvas(Qt::Key_Z, Qt::ControlModifier);
        if (CountTopics(h->Map) != h->Topics)
            ++wrong;
        state.ResumeTiming();
    }
    if (wrong)
        state.SkipWithError("the delete or its undo did not happen");
    Report(state, *h, late);
}

void BM_DeleteAllButCentral(benchmark::State& state) { RunDeleteAll(state, false); }
void BM_UndoDeleteAll(benchmark::State& state) { RunDeleteAll(state, true); }

bool AllExpanded(const TMindMap* aMap)
{
    std::vector<const TmmTopic*> stack { aMap->GetRootTopic() };
    while (!stack.empty()) {
        const TmmTopic* t = stack.back();
        stack.pop_back();
        if (t->GetFirstChild() && !t->GetIsExpanded())
            return false;
        for (const TmmTopic* c = t->GetFirstChild(); c; c = c->GetNextSibling())
            stack.push_back(c);
    }
    return true;
}

// aExpand: Shift+Alt+A timed on a collapsed map; else Shift+Alt+1 timed on
// an expanded one.
void RunFolding(benchmark::State& state, bool aExpand)
{
    TProgramHost* h = Host(state);
    if (!h)
        return;
    double late = 0;
    int wrong = 0;
    const Qt::KeyboardModifiers mods = Qt::ShiftModifier | Qt::AltModifier;
    for (auto _ : state) {
        state.PauseTiming();
        h->SelectOnly(h->Map->GetRootTopic());
        h->PressOnCanvas(aExpand ? Qt::Key_1 : Qt::Key_A, mods);
        state.ResumeTiming();
        PerfControl("enable\n");
        h->PressOnCanvas(aExpand ? Qt::Key_A : Qt::Key_1, mods);
        PerfControl("disable\n");
        state.PauseTiming();
        late += LateWorkMs(100);
        if (AllExpanded(h->Map) != aExpand)
            ++wrong;
        state.ResumeTiming();
    }
    h->PressOnCanvas(Qt::Key_A, mods);
    if (wrong)
        state.SkipWithError("the folding did not change");
    Report(state, *h, late);
}

void BM_ExpandAllByKey(benchmark::State& state) { RunFolding(state, true); }
void BM_CollapseByKey(benchmark::State& state) { RunFolding(state, false); }

void BM_TypeFilter(benchmark::State& state)
{
    TProgramHost* h = Host(state);
    if (!h)
        return;
    TfrmFilterSidebar* bar = TfrmFilterSidebar::AccessInstance(0);
    if (!bar || !bar->isVisible()) {
        state.SkipWithError("the filter panel does not show");
        return;
    }
    const QString typed = QStringLiteral("1234");
    const int cadence = int(state.range(1));
    double maxWait = 0;
    double maxStall = 0;
    int wrong = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bar->ClearActiveMapFilter();
        DrainEvents();
        bar->TextBox()->setFocus();
        QElapsedTimer clock;
        QEventLoop loop;
        double lastDue = -1;
        double result = -1;
        // The end of the loop's last pass that handled a tick (see below).
        double lastTick = 0;
        const auto noteStall = [&] {
            const double now = double(clock.nsecsElapsed()) / 1e6;
            maxStall = std::max(maxStall, now - lastTick - 2);
            lastTick = now;
        };
        // The result shows when the panel has applied the whole text.
        const QMetaObject::Connection done
            = QObject::connect(bar, &TfrmFilterSidebar::FilterApplied, &loop, [&] {
                  if (lastDue >= 0 && result < 0 && bar->TextBox()->text() == typed) {
                      DrainEvents();
                      noteStall();
                      result = double(clock.nsecsElapsed()) / 1e6 - lastDue;
                      loop.quit();
                  }
              });
        clock.start();
        for (int i = 0; i < typed.size(); ++i) {
            const double due = double(i * cadence);
            QTimer::singleShot(i * cadence, Qt::PreciseTimer, &loop, [&, i, due] {
                const QString ch(typed.at(i));
                const int key = Qt::Key_0 + (typed.at(i).unicode() - u'0');
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, ch);
                QApplication::sendEvent(bar->TextBox(), &press);
                QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, ch);
                QApplication::sendEvent(bar->TextBox(), &release);
                maxWait = std::max(maxWait, double(clock.nsecsElapsed()) / 1e6 - due);
                if (i == typed.size() - 1)
                    lastDue = due;
            });
        }
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        // A tick every 2 ms while the loop runs: a longer gap between two
        // ticks is a stretch in which the loop handled nothing else.
        QTimer watch;
        watch.setTimerType(Qt::PreciseTimer);
        watch.setInterval(2);
        QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
            if (result < 0)
                noteStall();
        });
        watch.start();
        state.ResumeTiming();
        PerfControl("enable\n");
        loop.exec();
        PerfControl("disable\n");
        state.PauseTiming();
        watch.stop();
        QObject::disconnect(done);
        if (result < 0 || !h->Map->IsFiltered())
            ++wrong;
        state.SetIterationTime(std::max(result, 0.0) / 1000.0);
        state.ResumeTiming();
    }
    bar->ClearActiveMapFilter();
    DrainEvents();
    if (wrong)
        state.SkipWithError("the filter did not show after the last key");
    state.counters["max key wait ms"] = maxWait;
    state.counters["max loop stall ms"] = maxStall;
    state.counters["cadence ms"] = cadence;
    state.counters["topics"] = h->Topics;
}

void BM_FirstDateFilter(benchmark::State& state)
{
    TProgramHost* h = Host(state);
    if (!h)
        return;
    double late = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh engine: nothing of an earlier filter is kept.
        h->Map->SetCurrMapFilter(nullptr);
        TMapFilterSqlImplementor::ReleaseInstance();
        DrainEvents();
        const TmmFilterCondition condition
            = BuildFilterCondition({ &TmmTextDateRangeThisWeek::Instance() }, TmmFilterField::TaskDueDate);
        state.ResumeTiming();
        PerfControl("enable\n");
        {
            TmtUpdateScope scope(h->Map);
            auto filter = std::make_unique<TMapFilter>(&TMapFilterSqlImplementor::Instance());
            filter->SetCondition(condition);
            h->Map->SetCurrMapFilter(std::move(filter));
            h->Map->ApplyFilter();
        }
        DrainEvents();
        PerfControl("disable\n");
        state.PauseTiming();
        late += LateWorkMs(100);
        if (TfrmFilterSidebar* bar = TfrmFilterSidebar::AccessInstance(0))
            bar->ClearActiveMapFilter();
        DrainEvents();
        state.ResumeTiming();
    }
    Report(state, *h, late);
}

void BM_CloseMapByClick(benchmark::State& state)
{
    TProgramHost* h = Host(state);
    if (!h)
        return;
    double late = 0;
    int wrong = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!h->Map)
            h->Open();
        if (!h->Map) {
            ++wrong;
            break;
        }
        h->SelectOnly(h->Map->GetRootTopic());
        // Nothing to save: the earlier benchmarks' edits were undone or were
        // filters; no question comes up. The outline benchmark's switch of
        // views changed the view the map reopens with, which the close would
        // save without a question: a save of the whole map (bench_save_program
        // times that), not the close.
        h->Map->SetStatus(dsUnmodified);
        h->Map->SetMustSaveDataChanged(false);
        QTabBar* bar = h->Main->pcTabs()->tabBar();
        QWidget* close = bar->tabButton(h->Main->pcTabs()->currentIndex(), QTabBar::RightSide);
        if (!close)
            close = bar->tabButton(h->Main->pcTabs()->currentIndex(), QTabBar::LeftSide);
        if (!close) {
            ++wrong;
            break;
        }
        state.ResumeTiming();
        PerfControl("enable\n");
        QTest::mouseClick(close, Qt::LeftButton);
        DrainEvents();
        PerfControl("disable\n");
        state.PauseTiming();
        late += LateWorkMs(100);
        if (TmtApp::Instance().ActiveMindMap())
            ++wrong;
        h->Map = nullptr;
        state.ResumeTiming();
    }
    if (wrong)
        state.SkipWithError("the map did not close");
    Report(state, *h, late);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_SelectAllByKey)->Apply(Sizes);
BENCHMARK(BM_SelectAllInOutline)->Apply(Sizes)->Iterations(3);
BENCHMARK(BM_DeleteAllButCentral)->Apply(Sizes)->Iterations(3);
BENCHMARK(BM_UndoDeleteAll)->Apply(Sizes)->Iterations(3);
BENCHMARK(BM_ExpandAllByKey)->Apply(Sizes)->Iterations(3);
BENCHMARK(BM_CollapseByKey)->Apply(Sizes)->Iterations(3);
BENCHMARK(BM_TypeFilter)
    ->Args({ 10000, 80 })
    ->Args({ 10000, 200 })
    ->Args({ 100000, 80 })
    ->Args({ 100000, 200 })
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstDateFilter)->Apply(Sizes)->Iterations(3);
BENCHMARK(BM_CloseMapByClick)->Apply(Sizes)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    return RunProgramBenchMain(argc, argv, [] { gHost.reset(); });
}
