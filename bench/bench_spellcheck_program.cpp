// Tools > Spellcheck (F7) of a whole map, in the running program: the real
// shell on the offscreen platform with a generated map of 2,000 or 10,000
// topics ("Topic N", every word in the dictionary), the real Hunspell
// checker and its dictionary. Each iteration presses F7 on the canvas and
// runs the event loop until it is quiet: the check walks every caption and
// finds nothing to correct. "longest wait ms" is the longest time the
// window's thread did not get to its event loop meanwhile (a timer due
// every 5 ms, TBenchWaitMeter): the window answers while the check runs.
// "dialogs" counts spelling dialogs that opened (0 expected).
// Target: the window answers within 100 ms throughout, at 10,000 topics.
//
//   BUILD_DIR=build/bench bash scripts/bench.sh bench_spellcheck_program

#include "BenchWaitMeter.h"
#include "ProgramBenchHost.h"

#include <QDialog>
#include <memory>

namespace {

using namespace brc::bench;

std::unique_ptr<TProgramHost> gSpellHost;

TProgramHost& SpellHost(int aTopics)
{
    if (!gSpellHost || gSpellHost->Requested != aTopics) {
        gSpellHost.reset();
        gSpellHost = std::make_unique<TProgramHost>(aTopics);
    }
    return *gSpellHost;
}

void BM_SpellcheckMapByKey(benchmark::State& state)
{
    TProgramHost& host = SpellHost(int(state.range(0)));
    if (!host.Map || !host.Canvas()) {
        state.SkipWithError("the map did not open");
        return;
    }
    // A spelling dialog would wait for a person: it is counted and closed.
    int dialogs = 0;
    QTimer closer;
    closer.setInterval(50);
    QObject::connect(&closer, &QTimer::timeout, [&dialogs] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++dialogs;
            d->reject();
        }
    });
    closer.start();
    double longest = 0;
    for (auto _ : state) {
        host.SelectOnly(host.Map->GetRootTopic());
        host.ActivateMain();
        TBenchWaitMeter meter;
        QTest::keyClick(host.Canvas(), Qt::Key_F7);
        DrainEvents();
        longest = std::max(longest, meter.Longest());
    }
    state.counters["longest wait ms"] = longest;
    state.counters["dialogs"] = dialogs;
    state.counters["topics"] = host.Topics;
}

BENCHMARK(BM_SpellcheckMapByKey)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunProgramBenchMain(argc, argv, [] { gSpellHost.reset(); });
}
