// A topic's long stored document in the document editor of the running
// program: the real shell on the offscreen platform, the document editor
// shown. Each content is a stored document of that many paragraphs of that
// many characters ("Word19000": 19,000 paragraphs of about 40 characters, as
// a Word report inserted by Insert > File; "OneParagraph2M": a single
// paragraph of 2,000,000 characters, stored before the editor's paragraph
// limit and so shown read-only; "Runs988000": 494
// paragraphs of 2,000 runs each, bold and plain in turn, as a long RTF
// inserted). Counters:
// - "select ms", "select wait ms", "select wait cpu ms": selecting the
//   topic until its document is in the editor; the longest time the
//   window's thread handled no event meanwhile (a timer due every 5 ms notes
//   how late it comes), in the clock's and in the thread's own CPU time;
// - "writeback ms", "writeback wait ms", "writeback wait cpu ms": the
//   automatic write-back after one character typed, until the document is
//   stored in the topic; the same longest waits;
// - "switch ms", "switch wait ms", "switch wait cpu ms": one character
//   typed, then another topic selected, until the document is stored in
//   its topic;
// - "save ms", "save wait ms", "save wait cpu ms": one character typed,
//   then the document written into its topic as a save of the map does
//   first (SaveToTopic), until it is stored;
// - "open ms", "open wait ms", "open wait cpu ms": opening a map whose
//   central topic holds the document (the editor shows the central topic as
//   the map opens), until the document is in the editor; "open shown": 1
//   when the editor then shows it;
// - "editable": 0 when the document is shown read-only (a paragraph longer
//   than the editor takes), which is never written back: the write-back,
//   switch and save are then not measured.
//
//   BUILD_DIR=build/release bash scripts/bench.sh bench_docedit_stored
//   (pinned as the targets are measured: taskset -c 0,1 build/release/bench/bench_docedit_stored)

#include "BenchWaitMeter.h"
#include "ProgramBenchHost.h"

#include "controller/mtAppDocsU.h"
#include "kz/mtUiServices.h"
#include "panels/docedit/DocEditorFormU.h"

#include "storage/docxml/mmDocXmlU.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <memory>

namespace {

using namespace brc::bench;

QByteArray StoredDocument(int aParagraphs, int aCharacters)
{
    QByteArray xml = "<rvxml version=\"1\">";
    xml.reserve(aParagraphs * (aCharacters + 40));
    for (int i = 0; i < aParagraphs; ++i) {
        QByteArray text = "Paragraph " + QByteArray::number(i + 1) + " ";
        while (text.size() < aCharacters)
            text += "of a long stored document ";
        text.truncate(aCharacters);
        xml += "<p><t>" + text + "</t></p>";
    }
    return xml + "</rvxml>";
}

// aParagraphs paragraphs of aRuns runs of three characters, bold and plain in turn.
QByteArray RunsDocument(int aParagraphs, int aRuns)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    const QTextCharFormat plain;
    for (int p = 0; p < aParagraphs; ++p) {
        if (p > 0)
            c.insertBlock();
        for (int r = 0; r < aRuns; ++r)
            c.insertText(QStringLiteral("ab "), r % 2 ? plain : bold);
    }
    return TmmDocXml::Write(&doc);
}

struct TStoredBenchHost {
    TmtScriptedUiService Ui;
    TmtUiServiceGuard Guard { &Ui };
    TProgramHost Host { 20 };
    TfrmDocEditor* Editor = nullptr;

    TStoredBenchHost()
    {
        if (!Host.Map)
            return;
        Host.SelectOnly(Host.Map->GetRootTopic()->GetFirstChild());
        Host.Main->ActiveViewCntr()->ShowDocEditor(false);
        DrainEvents();
        Editor = Host.Main->ActiveViewCntr()->findChild<TfrmDocEditor*>();
    }

    TfrmDocEditor* CurrentEditor() const { return Host.Main->ActiveViewCntr()->findChild<TfrmDocEditor*>(); }

    // Runs the event loop until aDone.
    static void RunUntil(const std::function<bool()>& aDone)
    {
        QElapsedTimer limit;
        limit.start();
        while (!aDone() && limit.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        DrainEvents();
    }
};

std::unique_ptr<TStoredBenchHost> gHost;

struct TPhase {
    double Ms = 0;
    double Wait = 0;
    double WaitCpu = 0;
};

// Runs aStart, then the event loop until aDone, under a wait meter.
TPhase Measure(const std::function<void()>& aStart, const std::function<bool()>& aDone)
{
    TPhase p;
    QElapsedTimer clock;
    const TBenchWaitMeter meter;
    clock.start();
    aStart();
    TStoredBenchHost::RunUntil(aDone);
    p.Ms = double(clock.nsecsElapsed()) / 1e6;
    p.Wait = meter.Longest();
    p.WaitCpu = meter.LongestCpu();
    return p;
}

void BM_Stored(benchmark::State& state, const std::function<QByteArray()>& aXml, int aParagraphs)
{
    if (!gHost)
        gHost = std::make_unique<TStoredBenchHost>();
    if (!gHost->Editor) {
        state.SkipWithError("the document editor did not open");
        return;
    }
    const QByteArray xml = aXml();
    TPhase select;
    TPhase writeBack;
    TPhase switched;
    TPhase saved;
    TPhase open;
    int shown = 0;
    bool editable = true;
    for (auto _ : state) {
        TProgramHost& host = gHost->Host;
        TMindMap* map = host.Map;
        TmmTopic* a = map->GetRootTopic()->GetFirstChild();
        TmmTopic* b = a->GetNextSibling();
        TfrmDocEditor* editor = gHost->CurrentEditor();
        host.SelectOnly(a);
        {
            TmtUpdateScope scope(map);
            b->Document().EnsureDocContentObjectIsCreated();
            *b->Document().GetDocContent() = xml;
        }
        select = Measure([&] { host.SelectOnly(b); }, [&] { return !editor->IsLoading(); });

        // A document shown read-only (a paragraph longer than the editor
        // takes) is never written back: nothing to measure there.
        editable = !editor->Editor()->isReadOnly();
        if (editable) {
            editor->Editor()->textCursor().insertText(QStringLiteral("x"));
            writeBack = Measure(
                [&] {
                    editor->SaveTimer()->Stop();
                    editor->SaveTimer()->OnTimeout();
                },
                [&] { return !editor->IsWritingBack(); });

            // Typed, then another topic selected; then back, typed and saved.
            editor->Editor()->textCursor().insertText(QStringLiteral("y"));
            const QByteArray before = *b->Document().GetDocContent();
            switched = Measure([&] { host.SelectOnly(a); },
                [&] { return !editor->IsWritingBack() && *b->Document().GetDocContent() != before; });
            host.SelectOnly(b);
            TStoredBenchHost::RunUntil([&] { return !editor->IsLoading(); });
            editor->Editor()->textCursor().insertText(QStringLiteral("z"));
            saved = Measure([&] { editor->SaveToTopic(false); }, [&] { return !editor->IsModified(); });
        }

        // The map again, its central topic holding the document (selected as it opens).
        {
            TmtUpdateScope scope(map);
            map->GetRootTopic()->Document().EnsureDocContentObjectIsCreated();
            *map->GetRootTopic()->Document().GetDocContent() = xml;
            map->SelectSingleGlyph(map->GetRootTopic());
        }
        DrainEvents();
        const QString file = host.Dir.filePath(QStringLiteral("stored.vbrk"));
        TmmXmlStorer().SaveToFile(map, file, 5);
        AppDocs().CloseAllDocuments();
        DrainEvents();
        open = Measure([&] { TmtShell::OpenCommandLineMap(file); },
            [&] {
                TfrmDocEditor* e = host.Main->ActiveViewCntr()
                    ? host.Main->ActiveViewCntr()->findChild<TfrmDocEditor*>()
                    : nullptr;
                return e && e->Topic() && !e->IsLoading();
            });
        {
            TfrmDocEditor* e = host.Main->ActiveViewCntr()
                ? host.Main->ActiveViewCntr()->findChild<TfrmDocEditor*>()
                : nullptr;
            shown = e && e->Topic() && e->Editor()->document()->characterCount() > aParagraphs ? 1 : 0;
        }
        state.PauseTiming();
        // Back to the generated map for the next round.
        AppDocs().CloseAllDocuments();
        DrainEvents();
        host.Open();
        host.SelectOnly(host.Map->GetRootTopic()->GetFirstChild());
        host.Main->ActiveViewCntr()->ShowDocEditor(false);
        DrainEvents();
        state.ResumeTiming();
    }
    state.counters["select ms"] = select.Ms;
    state.counters["select wait ms"] = select.Wait;
    state.counters["select wait cpu ms"] = select.WaitCpu;
    state.counters["writeback ms"] = writeBack.Ms;
    state.counters["writeback wait ms"] = writeBack.Wait;
    state.counters["writeback wait cpu ms"] = writeBack.WaitCpu;
    state.counters["switch ms"] = switched.Ms;
    state.counters["switch wait ms"] = switched.Wait;
    state.counters["switch wait cpu ms"] = switched.WaitCpu;
    state.counters["save ms"] = saved.Ms;
    state.counters["save wait ms"] = saved.Wait;
    state.counters["save wait cpu ms"] = saved.WaitCpu;
    state.counters["open ms"] = open.Ms;
    state.counters["open wait ms"] = open.Wait;
    state.counters["open wait cpu ms"] = open.WaitCpu;
    state.counters["open shown"] = shown;
    state.counters["editable"] = editable ? 1 : 0;
}

BENCHMARK_CAPTURE(
    BM_Stored, Word19000, [] { return StoredDocument(19000, 40); }, 19000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(
    BM_Stored, Paragraphs20000x100, [] { return StoredDocument(20000, 100); }, 20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(
    BM_Stored, Paragraphs1000x2000, [] { return StoredDocument(1000, 2000); }, 1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
// Beyond the editor's limits (a map from elsewhere): 10,000,000 characters.
BENCHMARK_CAPTURE(
    BM_Stored, Paragraphs1000x10000, [] { return StoredDocument(1000, 10000); }, 1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(
    BM_Stored, Paragraphs20x100000, [] { return StoredDocument(20, 100000); }, 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(
    BM_Stored, OneParagraph2M, [] { return StoredDocument(1, 2000000); }, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(
    BM_Stored, Runs988000, [] { return RunsDocument(494, 2000); }, 494)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return RunProgramBenchMain(argc, argv, [] { gHost.reset(); });
}
