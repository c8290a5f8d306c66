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
//   switch and save are then not measured;
// - "close ms", "close wait ms", "close wait cpu ms": one character typed
//   in the document the map opened with, then the map closed without
//   saving (the document written into its topic first).
// The person's actions on a long document (the same three counters each):
// - BM_CopyAll: Ctrl+A ("select all"), Ctrl+C ("copy", until the
//   clipboard's forms are made), Ctrl+X ("cut"); "chars left" after the cut;
//   Ctrl+Z ("undo cut"), "chars back" after it; Ctrl+A, Delete ("delete") and
//   Ctrl+Z ("undo delete");
// - BM_KeyDuringLoad: a key pressed once the first slice is in, until the
//   rest is in and the key typed ("key"); "loading at key": 1 when the
//   document was still coming in;
// - BM_ReplaceAll: Replace All of 20,000 matches through the find dialog
//   ("replace all"), then Ctrl+Z ("undo"); "replaced";
// - BM_SaveLargeDocs: a map whose ten topics hold 100 MB of documents saved
//   ("save"); "file MiB".
// BRC_PERF_PHASE=<phase name> has a profiler record that phase alone.
//
//   BUILD_DIR=build/release bash scripts/bench.sh bench_docedit_stored
//   (pinned as the targets are measured: taskset -c 0,1 build/release/bench/bench_docedit_stored)

#include "BenchWaitMeter.h"
#include "ProgramBenchHost.h"

#include "controller/mtAppDocsU.h"
#include "kz/mtUiServices.h"
#include "panels/docedit/DocEditorFormU.h"
#include "panels/docedit/mtDocEditorCommandsU.h"
#include "panels/notes/NotesFindDialog.h"

#include "storage/docxml/mmDocXmlU.h"

#include <QFileInfo>
#include <QPushButton>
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
TPhase Measure(const char* aName, const std::function<void()>& aStart, const std::function<bool()>& aDone)
{
    TPhase p;
    QElapsedTimer clock;
    // BRC_PERF_PHASE names the one phase a profiler records (see ProgramBenchHost.h).
    const bool profiled = qgetenv("BRC_PERF_PHASE") == aName;
    if (profiled)
        PerfControl("enable\n");
    const TBenchWaitMeter meter;
    clock.start();
    aStart();
    TStoredBenchHost::RunUntil(aDone);
    if (profiled)
        PerfControl("disable\n");
    p.Ms = double(clock.nsecsElapsed()) / 1e6;
    p.Wait = meter.Longest();
    p.WaitCpu = meter.LongestCpu();
    return p;
}

void CountPhase(benchmark::State& state, const char* aName, const TPhase& aPhase)
{
    const std::string name(aName);
    state.counters[name + " ms"] = aPhase.Ms;
    state.counters[name + " wait ms"] = aPhase.Wait;
    state.counters[name + " wait cpu ms"] = aPhase.WaitCpu;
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
    TPhase closed;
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
        select = Measure(
            "select", [&] { host.SelectOnly(b); }, [&] { return !editor->IsLoading(); });

        // A document shown read-only (a paragraph longer than the editor
        // takes) is never written back: nothing to measure there.
        editable = !editor->Editor()->isReadOnly();
        if (editable) {
            editor->Editor()->textCursor().insertText(QStringLiteral("x"));
            writeBack = Measure(
                "writeback",
                [&] {
                    editor->SaveTimer()->Stop();
                    editor->SaveTimer()->OnTimeout();
                },
                [&] { return !editor->IsWritingBack(); });

            // Typed, then another topic selected; then back, typed and saved.
            editor->Editor()->textCursor().insertText(QStringLiteral("y"));
            const QByteArray before = *b->Document().GetDocContent();
            switched = Measure(
                "switch", [&] { host.SelectOnly(a); },
                [&] { return !editor->IsWritingBack() && *b->Document().GetDocContent() != before; });
            host.SelectOnly(b);
            TStoredBenchHost::RunUntil([&] { return !editor->IsLoading(); });
            editor->Editor()->textCursor().insertText(QStringLiteral("z"));
            saved = Measure(
                "save", [&] { editor->SaveToTopic(false); }, [&] { return !editor->IsModified(); });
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
        open = Measure(
            "open", [&] { TmtShell::OpenCommandLineMap(file); },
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
        // Typed in the document the map opened with, then the map closed
        // without saving it (the document is written into its topic first).
        if (TfrmDocEditor* e = host.Main->ActiveViewCntr()
                ? host.Main->ActiveViewCntr()->findChild<TfrmDocEditor*>()
                : nullptr;
            e && e->Topic() && !e->Editor()->isReadOnly()) {
            e->Editor()->textCursor().insertText(QStringLiteral("w"));
            gHost->Ui.MessageAnswers = { mrNo };
            closed = Measure(
                "close", [&] { AppDocs().CloseActiveViewDocument(); }, [] { return true; });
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
    CountPhase(state, "close", closed);
    state.counters["editable"] = editable ? 1 : 0;
}

// ---- the person's actions on a long document

// aParagraphs paragraphs of about 100 characters, each holding "alpha" once.
QByteArray HitsDocument(int aParagraphs)
{
    QByteArray xml = "<rvxml version=\"1\">";
    for (int i = 0; i < aParagraphs; ++i)
        xml += "<p><t>Paragraph " + QByteArray::number(i + 1)
            + " holds the word alpha once, and goes on with more words to fill its line.</t></p>";
    return xml + "</rvxml>";
}

// Text of words in no repeating order (a save compresses it as it would a
// person's text), about aBytes long, in stored form.
QByteArray WordsDocument(qsizetype aBytes, quint32 aSeed)
{
    static const char* const words[] = { "map", "topic", "branch", "idea", "note", "plan", "review", "draft",
        "chapter", "summary", "budget", "meeting", "action", "result", "question", "answer" };
    QByteArray xml = "<rvxml version=\"1\">";
    xml.reserve(aBytes + 64);
    quint32 x = aSeed * 2654435761u + 1;
    while (xml.size() < aBytes) {
        xml += "<p><t>";
        for (int w = 0; w < 14; ++w) {
            x = x * 1664525u + 1013904223u;
            xml += words[(x >> 16) % 16];
            xml += ' ';
            xml += QByteArray::number((x >> 4) % 1000);
            xml += ' ';
        }
        xml += "</t></p>";
    }
    return xml + "</rvxml>";
}

// The document editor shows aXml as B's document, the editor focused; the
// editor, or nullptr.
TfrmDocEditor* ShowInEditor(const QByteArray& aXml)
{
    TProgramHost& host = gHost->Host;
    TMindMap* map = host.Map;
    TmmTopic* a = map->GetRootTopic()->GetFirstChild();
    TmmTopic* b = a->GetNextSibling();
    TfrmDocEditor* editor = gHost->CurrentEditor();
    host.SelectOnly(a);
    {
        TmtUpdateScope scope(map);
        b->Document().EnsureDocContentObjectIsCreated();
        *b->Document().GetDocContent() = aXml;
    }
    host.SelectOnly(b);
    TStoredBenchHost::RunUntil([&] { return !editor->IsLoading(); });
    host.ActivateMain();
    editor->Editor()->setFocus(Qt::OtherFocusReason);
    DrainEvents();
    return editor;
}

// Ctrl+A, then Ctrl+C ("copy": until the clipboard's forms are made), then
// Ctrl+X ("cut": the same, and the document empty).
void BM_CopyAll(benchmark::State& state, const std::function<QByteArray()>& aXml)
{
    if (!gHost)
        gHost = std::make_unique<TStoredBenchHost>();
    if (!gHost->Editor) {
        state.SkipWithError("the document editor did not open");
        return;
    }
    const QByteArray xml = aXml();
    TPhase all;
    TPhase copy;
    TPhase cut;
    TPhase undoCut;
    TPhase erase;
    TPhase undoErase;
    for (auto _ : state) {
        TfrmDocEditor* editor = ShowInEditor(xml);
        QTextEdit* edit = editor->Editor();
        all = Measure(
            "select all", [&] { QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier); },
            [] { return true; });
        copy = Measure(
            "copy", [&] { QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier); },
            [&] { return !editor->IsCopying(); });
        cut = Measure(
            "cut", [&] { QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier); },
            [&] { return !editor->IsCopying(); });
        state.counters["chars left"] = edit->document()->characterCount() - 1;
        undoCut = Measure(
            "undo cut", [&] { QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier); }, [] { return true; });
        state.counters["chars back"] = edit->document()->characterCount() - 1;
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        erase = Measure(
            "delete", [&] { QTest::keyClick(edit, Qt::Key_Delete); }, [] { return true; });
        undoErase = Measure(
            "undo delete", [&] { QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier); },
            [] { return true; });
        editor->SaveToTopic(false);
        DrainEvents();
    }
    CountPhase(state, "select all", all);
    CountPhase(state, "copy", copy);
    CountPhase(state, "cut", cut);
    CountPhase(state, "undo cut", undoCut);
    CountPhase(state, "delete", erase);
    CountPhase(state, "undo delete", undoErase);
}

// A key pressed while the document is still coming in: until it is typed.
void BM_KeyDuringLoad(benchmark::State& state, const std::function<QByteArray()>& aXml)
{
    if (!gHost)
        gHost = std::make_unique<TStoredBenchHost>();
    if (!gHost->Editor) {
        state.SkipWithError("the document editor did not open");
        return;
    }
    const QByteArray xml = aXml();
    TPhase key;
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
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(b);
        }
        QTextEdit* edit = editor->Editor();
        // The first slice in.
        QElapsedTimer limit;
        limit.start();
        while (edit->document()->isEmpty() && editor->IsLoading() && limit.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.counters["loading at key"] = editor->IsLoading() ? 1 : 0;
        host.ActivateMain();
        edit->setFocus(Qt::OtherFocusReason);
        key = Measure(
            "key", [&] { QTest::keyClick(edit, 'Q'); },
            [&] { return !editor->IsLoading() && edit->document()->toPlainText().contains(u'Q'); });
        editor->SaveToTopic(false);
        DrainEvents();
    }
    CountPhase(state, "key", key);
}

// Replace All of "alpha" by "omega" through the find dialog's button, then
// Ctrl+Z.
void BM_ReplaceAll(benchmark::State& state, int aParagraphs)
{
    if (!gHost)
        gHost = std::make_unique<TStoredBenchHost>();
    if (!gHost->Editor) {
        state.SkipWithError("the document editor did not open");
        return;
    }
    const QByteArray xml = HitsDocument(aParagraphs);
    TPhase replace;
    TPhase undo;
    for (auto _ : state) {
        TfrmDocEditor* editor = ShowInEditor(xml);
        QTextEdit* edit = editor->Editor();
        TfrmNotesFindDialog* dlg = editor->Commands()->FindDialog();
        editor->Commands()->ShowFind(true);
        dlg->SetFindText(QStringLiteral("alpha"));
        dlg->SetReplaceText(QStringLiteral("omega"));
        DrainEvents();
        replace = Measure(
            "replace all", [&] { dlg->ReplaceAllButton()->click(); },
            [&] { return !edit->document()->find(QStringLiteral("alpha")).isNull() ? false : true; });
        state.counters["replaced"] = edit->document()->toPlainText().count(QStringLiteral("omega"));
        dlg->close();
        edit->setFocus(Qt::OtherFocusReason);
        DrainEvents();
        undo = Measure(
            "undo", [&] { QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier); }, [] { return true; });
        editor->SaveToTopic(false);
        DrainEvents();
    }
    CountPhase(state, "replace all", replace);
    CountPhase(state, "undo", undo);
}

// A map whose topics hold aMegabytes MB of documents (ten of them), saved.
void BM_SaveLargeDocs(benchmark::State& state, int aMegabytes)
{
    if (!gHost)
        gHost = std::make_unique<TStoredBenchHost>();
    TProgramHost& host = gHost->Host;
    TMindMap* map = host.Map;
    {
        TmtUpdateScope scope(map);
        TmmTopic* t = map->GetRootTopic()->GetFirstChild();
        for (int i = 0; i < 10 && t; ++i, t = t->GetNextSibling()) {
            t->Document().EnsureDocContentObjectIsCreated();
            *t->Document().GetDocContent() = WordsDocument(qsizetype(aMegabytes) * 1024 * 1024 / 10, i + 1);
        }
    }
    DrainEvents();
    const QString file = host.Dir.filePath(QStringLiteral("docs.vbrk"));
    TPhase save;
    for (auto _ : state)
        save = Measure(
            "save", [&] { AppDocs().SaveToFile(map, file, false); }, [] { return true; });
    CountPhase(state, "save", save);
    state.counters["file MiB"] = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
    {
        TmtUpdateScope scope(map);
        TmmTopic* t = map->GetRootTopic()->GetFirstChild();
        for (int i = 0; i < 10 && t; ++i, t = t->GetNextSibling())
            *t->Document().GetDocContent() = QByteArray();
    }
}

BENCHMARK_CAPTURE(BM_CopyAll, Runs988000, [] { return RunsDocument(494, 2000); })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_CopyAll, Word19000, [] { return StoredDocument(19000, 40); })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_KeyDuringLoad, Runs988000, [] { return RunsDocument(494, 2000); })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_KeyDuringLoad, Word19000, [] { return StoredDocument(19000, 40); })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_ReplaceAll, Hits20000, 20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_SaveLargeDocs, MB100, 100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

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
