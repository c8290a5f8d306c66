// The caption editor of the map canvas on the longest captions it takes, in
// the running program: the real shell on the offscreen platform with a small
// generated map, one of whose main topics holds a caption of 99,999
// characters (a letter short of the most the editor takes: lines of words,
// the same two lines over and over, or each line numbered so that no two are
// alike), or one paragraph of 39,999 (a letter short of the longest line it
// takes). Each iteration selects that topic, presses F2
// and runs the event loop until it is quiet ("open ms"), types a letter at
// the end and presses Enter, until quiet again ("commit ms": the edit stored
// as a command, the topic measured anew and the map repainted). Outside the
// timed part the edit is undone. "first commit ms" is the first iteration's
// commit: with distinct lines, every line is laid out for the first time.
// Target: open and commit under 100 ms.
//
// BM_CaptionEditWindowWait: the same captions, with each step timed by how
// long the window waits for its event loop (BenchWaitMeter.h): F2, a letter
// typed at the end, Return. "<step> wait ms" is the longest wait of the
// clock, "<step> cpu ms" of the window thread's own CPU time (which other
// programs on a busy machine do not lengthen). Target: under 100 ms each.
// A caption longer than the editor takes (1,200,000 and 5,000,000
// characters, as a file of another program may hold) is not opened: F2 says
// so, and only F2 is measured.
//
// BM_CaptionEditorIdle opens the editor on a caption of one paragraph of
// 39,999 characters (or of lines of 99,999) with the caret at its end and lets the
// event loop run for two seconds: "idle cpu ms/s" is the processor time the
// window's thread used per second meanwhile (the caret blinks). Target: about
// nothing, as with no editor open.
//
//   BUILD_DIR=build/bench bash scripts/bench.sh bench_caption_edit_program

#include "BenchWaitMeter.h"
#include "ProgramBenchHost.h"

#include "kz/mtUiServices.h"
#include "view/canvas/mtCaptionEditor.h"

#include <memory>
#include <string>
#include <utility>

namespace {

using namespace brc::bench;

struct TCaptionHost {
    TProgramHost Host;
    TmmTopic* Target = nullptr;
    int Chars = 0;
    bool Distinct = false;
    bool Paragraph = false;

    // aParagraph: no line breaks at all.
    TCaptionHost(int aChars, bool aDistinct, bool aParagraph = false)
        : Host(10)
        , Chars(aChars)
        , Distinct(aDistinct)
        , Paragraph(aParagraph)
    {
        if (!Host.Map)
            return;
        Target = Host.Map->GetRootTopic()->GetFirstChild();
        const QString line
            = QStringLiteral("The quick brown fox jumps over the lazy dog while the caption goes on ");
        QString text;
        text.reserve(aChars);
        for (int n = 1; text.size() < aChars; ++n) {
            if (aDistinct)
                text += QString::number(n) + u' ';
            text += line;
            if (n % 2 == 0 && !aParagraph)
                text += u'\n';
        }
        text.truncate(aChars);
        {
            TmtUpdateScope scope(Host.Map);
            Target->SetShapeText(text);
        }
        DrainEvents();
    }
};

std::unique_ptr<TCaptionHost> gCaptionHost;

TCaptionHost& CaptionHost(int aChars, bool aDistinct, bool aParagraph = false)
{
    if (!gCaptionHost || gCaptionHost->Chars != aChars || gCaptionHost->Distinct != aDistinct
        || gCaptionHost->Paragraph != aParagraph) {
        gCaptionHost.reset();
        gCaptionHost = std::make_unique<TCaptionHost>(aChars, aDistinct, aParagraph);
    }
    return *gCaptionHost;
}

void BM_CaptionEditOpenCommit(benchmark::State& state)
{
    TCaptionHost& h = CaptionHost(int(state.range(0)), state.range(1) != 0);
    if (!h.Target || !h.Host.Canvas()) {
        state.SkipWithError("the map did not open");
        return;
    }
    double openMs = 0;
    double commitMs = 0;
    double firstCommitMs = 0;
    int runs = 0;
    for (auto _ : state) {
        h.Host.SelectOnly(h.Target);
        openMs += h.Host.PressOnCanvas(Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        if (!editor || editor == h.Host.Canvas()) {
            state.SkipWithError("no caption editor opened");
            return;
        }
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_X);
        DrainEvents();
        QElapsedTimer t;
        t.start();
        QTest::keyClick(editor, Qt::Key_Return);
        DrainEvents();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (runs == 0)
            firstCommitMs = ms;
        commitMs += ms;
        state.SetIterationTime((openMs + commitMs) / 1000.0 / std::max(1, runs + 1));
        ++runs;
        if (h.Target->GetText().join(u'\n').size() != h.Chars + 1) {
            state.SkipWithError("the typed letter was not stored");
            return;
        }
        TmtApp::Instance().Undo();
        DrainEvents();
    }
    state.counters["open ms"] = openMs / std::max(runs, 1);
    state.counters["commit ms"] = commitMs / std::max(runs, 1);
    state.counters["first commit ms"] = firstCommitMs;
    state.counters["peak MiB"] = double(BrcPeakRssMiB());
}

void BM_CaptionEditWindowWait(benchmark::State& state)
{
    TCaptionHost& h = CaptionHost(int(state.range(0)), state.range(1) != 0, state.range(2) != 0);
    if (!h.Target || !h.Host.Canvas()) {
        state.SkipWithError("the map did not open");
        return;
    }
    const bool opens = h.Chars <= TmtCaptionEditor::MaxTextLength;
    const char* const names[] = { "F2", "key", "Return" };
    double wait[3] = {};
    double cpu[3] = {};
    int runs = 0;
    for (auto _ : state) {
        h.Host.SelectOnly(h.Target);
        // The notice of a caption the editor does not take, told to no one.
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        const auto f2 = StepWindowWait([&] { QTest::keyClick(h.Host.Canvas(), Qt::Key_F2); });
        QWidget* editor = QApplication::focusWidget();
        const bool opened = editor && editor != h.Host.Canvas();
        if (opened != opens) {
            state.SkipWithError(opens ? "no caption editor opened" : "the editor took a caption too long");
            return;
        }
        wait[0] = std::max(wait[0], f2.first);
        cpu[0] = std::max(cpu[0], f2.second);
        state.SetIterationTime(f2.first / 1000.0);
        ++runs;
        if (!opens)
            continue;
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        DrainEvents();
        const auto key = StepWindowWait([&] { QTest::keyClick(editor, Qt::Key_X); });
        const auto ret = StepWindowWait([&] { QTest::keyClick(editor, Qt::Key_Return); });
        const std::pair<double, double> steps[] = { f2, key, ret };
        double longest = 0;
        for (int i = 1; i < 3; ++i) {
            wait[i] = std::max(wait[i], steps[i].first);
            cpu[i] = std::max(cpu[i], steps[i].second);
        }
        for (const auto& step : steps)
            longest = std::max(longest, step.first);
        state.SetIterationTime(longest / 1000.0);
        if (h.Target->GetText().join(u'\n').size() != h.Chars + 1) {
            state.SkipWithError("the typed letter was not stored");
            return;
        }
        TmtApp::Instance().Undo();
        DrainEvents();
    }
    for (int i = 0; i < (opens ? 3 : 1); ++i) {
        state.counters[std::string(names[i]) + " wait ms"] = wait[i];
        state.counters[std::string(names[i]) + " cpu ms"] = cpu[i];
    }
}

void BM_CaptionEditorIdle(benchmark::State& state)
{
    TCaptionHost& h = CaptionHost(int(state.range(0)), false, state.range(1) != 0);
    if (!h.Target || !h.Host.Canvas()) {
        state.SkipWithError("the map did not open");
        return;
    }
    constexpr int IdleMs = 2000;
    double cpuMs = 0;
    int runs = 0;
    for (auto _ : state) {
        h.Host.SelectOnly(h.Target);
        h.Host.PressOnCanvas(Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        if (!editor || editor == h.Host.Canvas()) {
            state.SkipWithError("no caption editor opened");
            return;
        }
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        DrainEvents();
        const double ms = LateWorkMs(IdleMs);
        cpuMs += ms;
        state.SetIterationTime(ms / 1000.0);
        ++runs;
        QTest::keyClick(editor, Qt::Key_Escape);
        DrainEvents();
    }
    state.counters["idle cpu ms/s"] = cpuMs / std::max(runs, 1) * 1000.0 / IdleMs;
}

} // namespace

BENCHMARK(BM_CaptionEditorIdle)
    ->ArgNames({ "chars", "paragraph" })
    ->Args({ 39999, 1 })
    ->Args({ 99999, 0 })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

BENCHMARK(BM_CaptionEditOpenCommit)
    ->ArgNames({ "chars", "distinct" })
    ->Args({ 99999, 0 })
    ->Args({ 99999, 1 })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

BENCHMARK(BM_CaptionEditWindowWait)
    ->ArgNames({ "chars", "distinct", "paragraph" })
    ->Args({ 99999, 1, 0 })
    ->Args({ 39999, 0, 1 })
    ->Args({ 1200000, 1, 0 })
    ->Args({ 5000000, 1, 0 })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

int main(int argc, char** argv)
{
    return RunProgramBenchMain(argc, argv, [] { gCaptionHost.reset(); });
}
