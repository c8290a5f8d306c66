// A topic's long stored notes in the notes panel of the running program: the
// real shell (offscreen, or on X under Xvfb with QT_QPA_PLATFORM=xcb), the
// notes panel shown. Each case is notes in RTF ("OneParagraph2M": one
// paragraph of 2,000,000 characters of words, longer than the notes editor
// takes and so shown read-only; "Paragraphs1000x1000Runs": 1,000 paragraphs
// of 1,000 runs, bold and plain in turn; "Paragraphs20000x100": 20,000
// paragraphs of 100 characters). Counters:
// - "open ms", "open wait ms", "open wait cpu ms": opening a map whose
//   central topic holds the notes (selected as the map opens, the notes
//   panel shown), until the notes are in the panel; the longest time the
//   window's thread handled no event meanwhile (a timer due every 5 ms notes
//   how late it comes), in the clock's and in the thread's own CPU time;
// - "hidden open ms", "hidden open wait ms": the same with the notes panel
//   hidden, until the map is open (nothing is read for a hidden panel);
// - "select ms", "select wait ms", "select wait cpu ms": selecting the
//   topic, the panel shown, until the notes are in;
// - "write ms", "write wait ms", "write wait cpu ms": one character typed
//   into the notes, then another topic selected, until the notes are in
//   their topic (notes shown read-only are never written: not measured);
//   long notes are copied in slices and written on a worker;
// - "write at once ms", "write at once wait ms": the same with the notes
//   written in one step on the window's thread, as short notes are;
// - "editable": 0 when the notes are shown read-only.
//
//   BUILD_DIR=build/release bash scripts/bench.sh bench_notes_stored
//   (on X, pinned as the targets are measured: QT_QPA_PLATFORM=xcb taskset -c 0,1
//   build/release/bench/bench_notes_stored, under Xvfb with a window manager)

#include "BenchWaitMeter.h"
#include "ProgramBenchHost.h"

#include "controller/mtAppDocsU.h"
#include "kz/mtUiServices.h"
#include "panels/notes/NotesSidebar.h"
#include "panels/notes/mtNotesEditorU.h"
#include "panels/notes/mtNotesLoaderU.h"
#include "platform/rtf/mtRtfUtils.h"
#include "shell/chrome/mtDockAreasU.h"

#include <QAction>
#include <QDockWidget>
#include <limits>
#include <memory>

namespace {

using namespace brc::bench;

QByteArray Words(qsizetype aCharacters)
{
    QByteArray text;
    text.reserve(aCharacters + 32);
    for (int i = 1; text.size() < aCharacters; ++i)
        text += "word" + QByteArray::number(i) + ' ';
    text.truncate(aCharacters);
    return text;
}

QByteArray OneParagraph(qsizetype aCharacters) { return "{\\rtf1\\ansi " + Words(aCharacters) + "}"; }

QByteArray Paragraphs(int aParagraphs, int aCharacters)
{
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int p = 0; p < aParagraphs; ++p)
        rtf += Words(aCharacters) + "\\par ";
    return rtf + "}";
}

// aParagraphs paragraphs of aRuns runs of three characters, bold and plain in turn.
QByteArray Runs(int aParagraphs, int aRuns)
{
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int p = 0; p < aParagraphs; ++p) {
        for (int r = 0; r < aRuns; ++r)
            rtf += r % 2 ? "ab " : "{\\b ab }";
        rtf += "\\par ";
    }
    return rtf + "}";
}

struct TNotesBenchHost {
    TmtScriptedUiService Ui;
    TmtUiServiceGuard Guard { &Ui };
    TProgramHost Host { 20 };

    TfrmNotesSidebar* Side() const { return Host.Main->findChild<TfrmNotesSidebar*>(); }
    QDockWidget* Panel() const { return Host.Main->Docks()->Sidebar(QLatin1String(NotesSidebarId)); }
    void ShowPanel(bool aShow)
    {
        if (aShow)
            Host.Main->ShowNotesPanel(true, false);
        else if (QDockWidget* d = Panel())
            d->hide();
        DrainEvents();
        Host.ActivateMain();
    }
    bool NotesIn(const TmmTopic* aTopic) const
    {
        TfrmNotesSidebar* s = Side();
        return s && s->Topic() == aTopic && s->NotesRead() && !s->Editor()->Loader()->Loading();
    }
    // The maps closed (aFile's only, or all), none saved.
    void Close(const QString& aFile = QString())
    {
        Ui.MessageAnswers = QList<int>(8, mrNo);
        if (aFile.isEmpty())
            AppDocs().CloseAllDocuments();
        else
            AppDocs().CloseMapByFilePath(aFile);
        Ui.MessageAnswers.clear();
        DrainEvents();
    }
    static void RunUntil(const std::function<bool()>& aDone)
    {
        QElapsedTimer limit;
        limit.start();
        while (!aDone() && limit.elapsed() < 300000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        DrainEvents();
    }
};

std::unique_ptr<TNotesBenchHost> gHost;

struct TPhase {
    double Ms = 0;
    double Wait = 0;
    double WaitCpu = 0;
};

TPhase Measure(const std::function<void()>& aStart, const std::function<bool()>& aDone)
{
    TPhase p;
    QElapsedTimer clock;
    const TBenchWaitMeter meter;
    clock.start();
    aStart();
    TNotesBenchHost::RunUntil(aDone);
    p.Ms = double(clock.nsecsElapsed()) / 1e6;
    p.Wait = meter.Longest();
    p.WaitCpu = meter.LongestCpu();
    return p;
}

void BM_Notes(benchmark::State& state, const std::function<QByteArray()>& aRtf)
{
    if (!gHost)
        gHost = std::make_unique<TNotesBenchHost>();
    if (!gHost->Host.Map) {
        state.SkipWithError("the map did not open");
        return;
    }
    const QByteArray rtf = aRtf();
    const QString text = RtfToPlainText(rtf);
    TPhase open, hidden, select, write, writeAtOnce;
    bool editable = true;
    for (auto _ : state) {
        TProgramHost& host = gHost->Host;
        const QString file = host.Dir.filePath(QStringLiteral("notes.vbrk"));
        // The notes in the central topic, selected as the map opens; in the
        // map that stays open meanwhile another topic is selected (the
        // panel, shown, needs a map to show at).
        {
            TMindMap* map = host.Map;
            TmtUpdateScope scope(map);
            map->GetRootTopic()->AddExtraNotes(rtf, text);
            map->SelectSingleGlyph(map->GetRootTopic());
        }
        DrainEvents();
        TmmXmlStorer().SaveToFile(host.Map, file, 5);
        host.SelectOnly(host.Map->GetRootTopic()->GetFirstChild());
        const auto opened = [&] {
            TMindMap* m = TmtApp::Instance().ActiveMindMap();
            return m && m->GetFileName() == file;
        };

        // Opened with the panel hidden, then shown.
        gHost->ShowPanel(false);
        hidden = Measure([&] { TmtShell::OpenCommandLineMap(file); }, opened);
        gHost->Close(file);
        gHost->ShowPanel(true);
        open = Measure([&] { TmtShell::OpenCommandLineMap(file); },
            [&] { return opened() && gHost->NotesIn(TmtApp::Instance().ActiveMindMap()->GetRootTopic()); });

        // Selected with the panel shown.
        TMindMap* map = TmtApp::Instance().ActiveMindMap();
        host.Map = map;
        TmmTopic* root = map->GetRootTopic();
        TmmTopic* other = root->GetFirstChild();
        host.SelectOnly(other);
        select = Measure([&] { host.SelectOnly(root); }, [&] { return gHost->NotesIn(root); });
        editable = !gHost->Side()->Editor()->isReadOnly();
        if (editable) {
            gHost->Side()->Editor()->textCursor().insertText(QStringLiteral("x"));
            const QString before = root->GetExtraNotesText();
            write = Measure(
                [&] { host.SelectOnly(other); }, [&] { return root->GetExtraNotesText() != before; });
            // The same written in one step on the window's thread, as short
            // notes are, beside it.
            host.SelectOnly(root);
            TNotesBenchHost::RunUntil([&] { return gHost->NotesIn(root); });
            gHost->Side()->Editor()->textCursor().insertText(QStringLiteral("y"));
            const QString typed = root->GetExtraNotesText();
            TmtNotesLoader::Tuning().WriteAtOnceCharacters = std::numeric_limits<int>::max();
            writeAtOnce = Measure(
                [&] { host.SelectOnly(other); }, [&] { return root->GetExtraNotesText() != typed; });
            TmtNotesLoader::Tuning() = TmtNotesLoadTuning();
        }
        state.PauseTiming();
        gHost->Close();
        host.Open();
        state.ResumeTiming();
    }
    state.counters["open ms"] = open.Ms;
    state.counters["open wait ms"] = open.Wait;
    state.counters["open wait cpu ms"] = open.WaitCpu;
    state.counters["hidden open ms"] = hidden.Ms;
    state.counters["hidden open wait ms"] = hidden.Wait;
    state.counters["select ms"] = select.Ms;
    state.counters["select wait ms"] = select.Wait;
    state.counters["select wait cpu ms"] = select.WaitCpu;
    state.counters["write ms"] = write.Ms;
    state.counters["write wait ms"] = write.Wait;
    state.counters["write wait cpu ms"] = write.WaitCpu;
    state.counters["write at once ms"] = writeAtOnce.Ms;
    state.counters["write at once wait ms"] = writeAtOnce.Wait;
    state.counters["editable"] = editable ? 1 : 0;
}

BENCHMARK_CAPTURE(BM_Notes, OneParagraph2M, [] { return OneParagraph(2000000); })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_Notes, Paragraphs1000x1000Runs, [] { return Runs(1000, 1000); })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_Notes, Paragraphs20000x100, [] { return Paragraphs(20000, 100); })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return RunProgramBenchMain(argc, argv, [] { gHost.reset(); });
}
