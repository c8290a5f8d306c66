// Typing into the filter sidebar on a generated map of 100,000 topics
// (balanced, five levels, texts "Topic <n>"), the sidebar bound to the map:
//   - four letters ("1234") typed as key events, one every <cadence> ms,
//     into the sidebar's text box on a running event loop. Figures: the
//     longest a keystroke waited for the event loop (from the moment it was
//     due until the text box had handled it; target: 16 ms) and the time from
//     the last keystroke until the map shows the filtered result (target:
//     300 ms). At 80 ms a key (a fast typist) the keys come inside the
//     typing delay; at 200 ms filter runs start between them.
//   - the phases of one run: the query of the text condition alone, and the
//     whole run (query, visibility pass, re-arrangement) from an unfiltered map.

#include "BenchMain.h"
#include "MapGenerator.h"

#include "controller/filter/mtSqlMapFilterU.h"
#include "model/filter/mmMapFilterU.h"
#include "panels/filter/FilterSidebar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <memory>

namespace {

const QString kTyped = QStringLiteral("1234");

struct TSidebarBench {
    std::unique_ptr<TMindMap> Map;
    TfrmFilterSidebar* Bar = nullptr;
};

TSidebarBench& Bench()
{
    static TSidebarBench b;
    if (!b.Map) {
        b.Map = brc::bench::GenerateBalancedMap(100000);
        b.Map->SetStatus(dsModified);
        b.Bar = TfrmFilterSidebar::Instance();
        b.Bar->resize(300, 700);
        b.Bar->show();
        b.Bar->SetCurrentMindMap(b.Map.get());
        qAddPostRoutine([] {
            TfrmFilterSidebar::ReleaseInstance();
            Bench().Map.reset();
        });
        // The mirror written once, as the first filter of a session does.
        b.Bar->TextBox()->setText(QStringLiteral("x"));
        b.Bar->ApplyNow();
        b.Bar->ClearActiveMapFilter();
        QApplication::processEvents();
    }
    return b;
}

// Back to an unfiltered map with an empty box (not timed).
void Reset(TSidebarBench& b)
{
    b.Bar->ClearActiveMapFilter();
    QApplication::processEvents();
}

void BM_TypeFourLettersIntoSidebar(benchmark::State& state)
{
    TSidebarBench& b = Bench();
    const int cadence = int(state.range(0));
    double maxWait = 0;
    double worstResult = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Reset(b);
        b.Bar->TextBox()->setFocus();
        const int appliedBefore = b.Bar->AppliedCount();
        QElapsedTimer clock;
        QEventLoop loop;
        double lastKeyDue = -1;
        double result = -1;
        bool lastSent = false;
        QMetaObject::Connection done = QObject::connect(b.Bar, &TfrmFilterSidebar::FilterApplied, &loop, [&] {
            if (lastSent && result < 0) {
                result = double(clock.nsecsElapsed()) / 1e6 - lastKeyDue;
                loop.quit();
            }
        });
        clock.start();
        for (int i = 0; i < kTyped.size(); ++i) {
            const double due = double(i * cadence);
            QTimer::singleShot(i * cadence, Qt::PreciseTimer, &loop, [&, i, due] {
                const QString ch(kTyped.at(i));
                QKeyEvent press(
                    QEvent::KeyPress, Qt::Key_0 + (kTyped.at(i).unicode() - u'0'), Qt::NoModifier, ch);
                QApplication::sendEvent(b.Bar->TextBox(), &press);
                QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, ch);
                QApplication::sendEvent(b.Bar->TextBox(), &release);
                const double handled = double(clock.nsecsElapsed()) / 1e6;
                maxWait = std::max(maxWait, handled - due);
                if (i == kTyped.size() - 1) {
                    lastKeyDue = due;
                    lastSent = true;
                }
            });
        }
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        state.ResumeTiming();
        loop.exec();
        state.PauseTiming();
        QObject::disconnect(done);
        runs += b.Bar->AppliedCount() - appliedBefore;
        if (b.Bar->TextBox()->text() != kTyped || result < 0) {
            state.SkipWithError("the filter did not run after the last key");
            break;
        }
        state.SetIterationTime(result / 1000.0);
        worstResult = std::max(worstResult, result);
        state.ResumeTiming();
    }
    state.counters["topics"] = 100000;
    state.counters["cadence_ms"] = cadence;
    state.counters["max_key_wait_ms"] = maxWait;
    state.counters["worst_result_after_last_key_ms"] = worstResult;
    state.counters["runs_per_typing"] = double(runs) / double(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_TypeFourLettersIntoSidebar)
    ->Arg(80)
    ->Arg(200)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_SidebarRunQueryAlone(benchmark::State& state)
{
    TSidebarBench& b = Bench();
    Reset(b);
    const TmmFilterCondition condition = BuildFilterSidebarCondition(kTyped, nullptr);
    TMapFilterSqlImplementor& engine = TMapFilterSqlImplementor::Instance();
    engine.InitFilterImplementor(b.Map.get());
    qsizetype matched = 0;
    for (auto _ : state)
        matched = engine.GetMatchingTopicIds(b.Map.get(), condition).size();
    state.counters["matched"] = double(matched);
}
BENCHMARK(BM_SidebarRunQueryAlone)->Unit(benchmark::kMillisecond);

void BM_SidebarWholeRun(benchmark::State& state)
{
    TSidebarBench& b = Bench();
    for (auto _ : state) {
        state.PauseTiming();
        Reset(b);
        {
            const QSignalBlocker block(b.Bar->TextBox());
            b.Bar->TextBox()->setText(kTyped);
        }
        state.ResumeTiming();
        b.Bar->ApplyNow();
    }
}
BENCHMARK(BM_SidebarWholeRun)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("TZ"))
        ::setenv("TZ", ":/etc/localtime", 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("peak memory: %ld MiB\n", BrcPeakRssMiB());
    return 0;
}
