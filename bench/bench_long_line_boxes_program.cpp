// One long line in the program's text boxes that hold free text: the
// document editor, the notes panel's editor and the map's find bar, in the
// running program (the real shell on the offscreen platform, or on X under
// bench/run_on_x.sh) with a map of 10,000 topics, none of which the line
// matches (the find bar searches all of them on every key). Each step is
// timed by how long the window waits for its event loop (BenchWaitMeter.h).
//
// "mixed" 0: a line of letters with no blank; 1: words of several scripts.
//
// BM_LongLinePasted: a line of that many characters pasted into the
// box (Ctrl+V, the clipboard holding it), then Backspace and two letters
// typed after it, as a person does (the box full, the first letter is
// taken and the second refused): "paste wait ms", "key wait ms" (the
// longest of the three keys), with the window thread's own CPU time as
// "... cpu ms"; "kept chars": the longest line the box holds afterwards.
// Target: under 100 ms each.
//
// BM_LongLinePlaced: the same line put into the box directly, the box's
// limit lifted for it, then one letter typed: "key wait ms", "key cpu ms"
// (what a key would cost without the limit: where the window begins to
// wait).
//
//   BUILD_DIR=build/bench bash scripts/bench.sh bench_long_line_boxes_program

#include "BenchWaitMeter.h"
#include "ProgramBenchHost.h"

#include "kz/mtUiServices.h"
#include "panels/docedit/DocEditorFormU.h"
#include "panels/docedit/mtDocImportU.h"
#include "panels/notes/NotesSidebar.h"
#include "panels/notes/mtNotesEditorU.h"
#include "shell/MMViewCntrU.h"
#include "shell/SearchMapForm.h"

#include <QClipboard>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextEdit>
#include <limits>
#include <memory>
#include <utility>

namespace {

using namespace brc::bench;

enum TBox { bxDocument, bxNotes, bxFind };

// A line of aChars characters: letters with no blank (aMixed false), or
// words of several scripts (Latin, Cyrillic, Greek, Arabic, CJK) and
// pictographs, one blank between two, as text copied from the web may be.
QString Line(int aChars, bool aMixed)
{
    if (!aMixed)
        return QString(aChars, u'x');
    static const QStringList words { u"word"_qs, u"\u0441\u043b\u043e\u0432\u043e"_qs,
        u"\u03bb\u03ad\u03be\u03b7"_qs, u"\u0643\u0644\u0645\u0629"_qs, u"\u5b57\u8a5e"_qs,
        u"\U0001F600"_qs };
    QString s;
    s.reserve(aChars + 8);
    for (int i = 0; s.size() < aChars; ++i)
        s += words.at(i % words.size()) + u' ';
    s.truncate(aChars);
    if (s.back().isHighSurrogate())
        s.back() = u'x';
    return s;
}

struct TBoxesHost {
    TmtScriptedUiService Ui;
    TmtUiServiceGuard Guard { &Ui };
    // The find bar searches the map's captions on every key.
    TProgramHost Host { 10000 };
};

std::unique_ptr<TBoxesHost> gHost;

// The box, emptied and focused.
QWidget* OpenBox(TBox aBox)
{
    TProgramHost& host = gHost->Host;
    TfrmMMViewCntr* cntr = host.Main->ActiveViewCntr();
    host.SelectOnly(host.Map->GetRootTopic()->GetFirstChild());
    QWidget* box = nullptr;
    switch (aBox) {
    case bxDocument: {
        cntr->ShowDocEditor(true);
        DrainEvents();
        auto* form = cntr->findChild<TfrmDocEditor*>();
        box = form ? form->Editor() : nullptr;
        break;
    }
    case bxNotes: {
        host.Main->ShowNotesPanel(true, true);
        DrainEvents();
        host.ActivateMain();
        auto* side = host.Main->findChild<TfrmNotesSidebar*>();
        box = side ? side->Editor() : nullptr;
        break;
    }
    case bxFind:
        cntr->ToggleInplaceSearchMode(true);
        DrainEvents();
        box = cntr->SearchMapForm() ? cntr->SearchMapForm()->edtFind() : nullptr;
        break;
    }
    if (!box)
        return nullptr;
    if (auto* e = qobject_cast<QTextEdit*>(box))
        e->clear();
    else if (auto* l = qobject_cast<QLineEdit*>(box))
        l->clear();
    box->setFocus(Qt::OtherFocusReason);
    DrainEvents();
    return box;
}

qsizetype LongestLine(QWidget* aBox)
{
    if (auto* l = qobject_cast<QLineEdit*>(aBox))
        return l->text().size();
    qsizetype longest = 0;
    for (QTextBlock b = static_cast<QTextEdit*>(aBox)->document()->begin(); b.isValid(); b = b.next())
        longest = std::max<qsizetype>(longest, b.length() - 1);
    return longest;
}

void BM_LongLinePasted(benchmark::State& state)
{
    if (!gHost)
        gHost = std::make_unique<TBoxesHost>();
    const auto kind = TBox(state.range(0));
    const QString line = Line(int(state.range(1)), state.range(2) != 0);
    double paste[2] = {};
    double key[2] = {};
    qsizetype kept = 0;
    for (auto _ : state) {
        QWidget* box = OpenBox(kind);
        if (!box) {
            state.SkipWithError("the box did not open");
            return;
        }
        QGuiApplication::clipboard()->setText(line);
        const auto p = StepWindowWait([&] { QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier); });
        paste[0] = std::max(paste[0], p.first);
        paste[1] = std::max(paste[1], p.second);
        for (const Qt::Key k : { Qt::Key_Backspace, Qt::Key_A, Qt::Key_B }) {
            const auto w = StepWindowWait([&] { QTest::keyClick(box, k); });
            key[0] = std::max(key[0], w.first);
            key[1] = std::max(key[1], w.second);
        }
        kept = LongestLine(box);
        state.SetIterationTime(std::max(paste[0], key[0]) / 1000.0);
    }
    state.counters["paste wait ms"] = paste[0];
    state.counters["paste cpu ms"] = paste[1];
    state.counters["key wait ms"] = key[0];
    state.counters["key cpu ms"] = key[1];
    state.counters["kept chars"] = double(kept);
}

void BM_LongLinePlaced(benchmark::State& state)
{
    if (!gHost)
        gHost = std::make_unique<TBoxesHost>();
    const auto kind = TBox(state.range(0));
    const QString line = Line(int(state.range(1)), state.range(2) != 0);
    double key[2] = {};
    MtDocImportTuning().Limits.MaxParagraphCharacters = std::numeric_limits<int>::max();
    for (auto _ : state) {
        QWidget* box = OpenBox(kind);
        if (!box) {
            state.SkipWithError("the box did not open");
            return;
        }
        if (auto* l = qobject_cast<QLineEdit*>(box)) {
            l->setMaxLength(std::max(l->maxLength(), int(line.size()) + 8));
            l->setText(line);
        } else {
            auto* e = static_cast<QTextEdit*>(box);
            QTextCursor c = e->textCursor();
            c.insertText(line);
            e->setTextCursor(c);
        }
        DrainEvents();
        const auto w = StepWindowWait([&] { QTest::keyClick(box, Qt::Key_A); });
        key[0] = std::max(key[0], w.first);
        key[1] = std::max(key[1], w.second);
        state.SetIterationTime(key[0] / 1000.0);
    }
    MtDocImportTuning() = TmtDocImportTuning();
    state.counters["key wait ms"] = key[0];
    state.counters["key cpu ms"] = key[1];
}

} // namespace

BENCHMARK(BM_LongLinePasted)
    ->ArgNames({ "box", "chars", "mixed" })
    ->ArgsProduct({ { bxDocument, bxNotes, bxFind }, { 200000 }, { 0, 1 } })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

BENCHMARK(BM_LongLinePlaced)
    ->ArgNames({ "box", "chars", "mixed" })
    ->ArgsProduct({ { bxDocument, bxNotes, bxFind }, { 1000, 10000, 30000 }, { 0, 1 } })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv)
{
    return RunProgramBenchMain(argc, argv, [] { gHost.reset(); });
}
