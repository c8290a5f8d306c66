// "Send A Note To Inbox" in the running program (the real shell on the
// offscreen platform): a line of 200,000 characters pasted into its box
// (Ctrl+V), then "abc" typed after it. Each step is timed by how long the
// window waits for its event loop (BenchWaitMeter.h): "paste wait ms",
// "key wait ms" (the longest of the three letters), with the window
// thread's own CPU time as "... cpu ms". "kept chars": what the box holds
// afterwards. Target: under 100 ms each.
//
//   BUILD_DIR=build/bench bash scripts/bench.sh bench_inbox_capture_program

#include "BenchWaitMeter.h"
#include "ProgramBenchHost.h"

#include "panels/inbox/InboxNoteCaptureFormU.h"
#include "panels/inbox/InboxSidebarFormU.h"

#include <QClipboard>
#include <QPlainTextEdit>
#include <memory>
#include <utility>

namespace {

using namespace brc::bench;

std::unique_ptr<TProgramHost> gHost;

void BM_InboxCaptureLongLine(benchmark::State& state)
{
    if (!gHost)
        gHost = std::make_unique<TProgramHost>(10);
    const QString line(int(state.range(0)), u'x');
    double paste[2] = {};
    double key[2] = {};
    qsizetype kept = 0;
    for (auto _ : state) {
        TfrmInboxSidebar::GetInst()->ShowInboxNoteCaptureForm();
        DrainEvents();
        TfrmInboxNoteCapture* form = TfrmInboxSidebar::GetInst()->CaptureForm();
        if (!form) {
            state.SkipWithError("the window did not open");
            return;
        }
        QPlainTextEdit* box = form->edtNotes;
        QGuiApplication::clipboard()->setText(line);
        const auto p = StepWindowWait([&] { QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier); });
        paste[0] = std::max(paste[0], p.first);
        paste[1] = std::max(paste[1], p.second);
        for (const Qt::Key k : { Qt::Key_A, Qt::Key_B, Qt::Key_C }) {
            const auto w = StepWindowWait([&] { QTest::keyClick(box, k); });
            key[0] = std::max(key[0], w.first);
            key[1] = std::max(key[1], w.second);
        }
        kept = box->toPlainText().size();
        state.SetIterationTime(std::max(paste[0], key[0]) / 1000.0);
        form->close();
        DrainEvents();
    }
    state.counters["paste wait ms"] = paste[0];
    state.counters["paste cpu ms"] = paste[1];
    state.counters["key wait ms"] = key[0];
    state.counters["key cpu ms"] = key[1];
    state.counters["kept chars"] = double(kept);
}

} // namespace

BENCHMARK(BM_InboxCaptureLongLine)
    ->ArgNames({ "chars" })
    ->Args({ 200000 })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

int main(int argc, char** argv)
{
    return RunProgramBenchMain(argc, argv, [] { gHost.reset(); });
}
