// Content within the document editor's limits put into the running program,
// each the way a person puts it in: a file dropped on the editor, the
// clipboard pasted with Ctrl+V or through Edit > Paste Special..., RTF pasted
// into the notes editor, a file loaded into the notes panel (Load From
// File). The real shell on the offscreen platform, a small
// map open, the editor showing a topic's short document. Each iteration runs
// the event loop until the content is in (or refused, or cancelled).
// Counters:
// - "wait ms": the longest time the window's thread handled no event (a
//   timer due every 5 ms notes how late it comes); "wait cpu ms": the same
//   in the thread's own CPU time, which other programs on the machine do not
//   lengthen;
// - "cancel ms" (the cases named ...Cancel): from the press of the progress
//   window's Cancel to the end of the work, the document back as it was;
//   -1 when the work ended before the window showed;
// - "refused": 1 when the editor refused the content (with a message);
// - "chars": the characters the editor's document holds afterwards;
// - "rss MiB": the resident memory after, less before.
// The cases named Paragraph/<N>/<R> measure what one paragraph of N
// characters costs the window (the editor's limits for one paragraph raised
// to take it for the case), as text (R 0; -1: every word misspelt; -2: no blank) or as RTF in
// runs of R characters, bold and plain in turn: "wait ms" while it goes in, "blink ms" the longest wait in
// the 1.2 s after, the editor focused and its caret blinking in the paragraph. Measured as a person meets it:
// under Xvfb with a window manager (QT_QPA_PLATFORM=xcb) and live spelling on, the program's default.
//
//   BUILD_DIR=build/release bash scripts/bench.sh bench_docedit_import_inputs
//   (one case: --benchmark_filter=OneLine2MB; pinned as the targets are
//   measured: taskset -c 0,1 build/release/bench/bench_docedit_import_inputs)

#include "BenchWaitMeter.h"
#include "ProgramBenchHost.h"

#include "../tests/storage/mmDocxTestBuilder.h"
#include "kz/mtUiServices.h"
#include "kz/widgets/KzProgressWindowU.h"
#include "panels/docedit/DocEditorFormU.h"
#include "panels/docedit/mtDocImportU.h"
#include "panels/notes/NotesSidebar.h"
#include "panels/notes/mtNotesEditorU.h"
#include "shell/MMViewCntrU.h"

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>
#include <memory>

namespace {

using namespace brc::bench;

QTemporaryDir& Dir()
{
    static QTemporaryDir dir;
    return dir;
}

QString WriteFile(const QString& aName, const QByteArray& aBytes)
{
    const QString file = Dir().filePath(aName);
    if (QFileInfo::exists(file))
        return file;
    QFile f(file);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(aBytes);
    return file;
}

// Words, no line end: aChars characters.
QByteArray OneLine(qsizetype aChars)
{
    QByteArray line;
    line.reserve(aChars + 16);
    const char* words[] = { "alpha ", "beta ", "gamma ", "delta ", "epsilon " };
    for (int i = 0; line.size() < aChars; ++i)
        line += words[i % 5];
    line.truncate(aChars);
    return line;
}

QByteArray Png(int aWidth, int aHeight)
{
    return TDocxTestBuilder::Png(QColor(0x30, 0x90, 0x40), aWidth, aHeight);
}

// ---------------------------------------------------------------- the inputs

enum class THow { Drop, Paste, PasteSpecial, NotesPaste, NotesLoad };

struct TInput {
    THow How;
    QString File; // Drop
    QString Format; // the clipboard's format for the pastes
    QByteArray Bytes;
};

TInput DropOf(const QString& aName, const QByteArray& aBytes)
{
    return { THow::Drop, WriteFile(aName, aBytes), {}, {} };
}

// A text file of one line of 2,000,000 characters: the most the editor takes.
TInput OneLine2MB() { return DropOf(QStringLiteral("line2m.txt"), OneLine(2000000)); }
TInput OneLine500KB() { return DropOf(QStringLiteral("line500k.txt"), OneLine(500000)); }
TInput PasteOneLine2MB() { return { THow::Paste, {}, QStringLiteral("text/plain"), OneLine(2000000) }; }

// HTML of exactly 200,000 tags: 10,000 paragraphs of 9 bold and italic words.
QByteArray Tags200k()
{
    QByteArray html;
    for (int p = 0; p < 10000; ++p) {
        html += "<p>";
        for (int w = 0; w < 9; ++w)
            html += w % 2 ? "<i>word</i> " : "<b>word</b> ";
        html += "</p>";
    }
    return html;
}
TInput HtmlTags200k() { return DropOf(QStringLiteral("tags.html"), Tags200k()); }
// 2 MB of HTML in 15,000 paragraphs.
TInput Html15kParagraphs()
{
    QByteArray html = "<html><body>";
    for (int p = 0; p < 15000; ++p)
        html += "<p>Paragraph " + QByteArray::number(p)
            + " of a long page that was saved from a browser, with its text in plain words "
              "and nothing else.</p>\n";
    return DropOf(QStringLiteral("paras.html"), html + "</body></html>");
}

// RTF of 990,000 runs (99 in each of 10,000 paragraphs), bold and plain in turn.
TInput Rtf990kRuns()
{
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    for (int p = 0; p < 10000; ++p) {
        for (int r = 0; r < 99; ++r)
            rtf += r % 2 ? "\\b0 ab" : "\\b ab";
        rtf += "\\par\n";
    }
    return DropOf(QStringLiteral("runs.rtf"), rtf + "}");
}
// One picture of 31,995,992 pixels (within the 32 million).
TInput RtfPicture32M()
{
    return DropOf(QStringLiteral("picture.rtf"),
        "{\\rtf1 before{\\pict\\pngblip " + Png(5656, 5657).toHex() + "}after}");
}
// A Word document of 20 paragraphs of 99,950 characters.
TInput Docx20LongParagraphs()
{
    const QString file = Dir().filePath(QStringLiteral("long20.docx"));
    if (!QFileInfo::exists(file)) {
        TDocxTestBuilder d;
        for (int i = 0; i < 20; ++i)
            d.Body += "<w:p><w:r><w:t>" + OneLine(99950) + "</w:t></w:r></w:p>";
        d.Save(file);
    }
    return { THow::Drop, file, {}, {} };
}
// 400 KB of Markdown brackets and emphasis marks.
TInput MarkdownBrackets()
{
    return DropOf(QStringLiteral("brackets.md"), QByteArray("[a](").repeated(100000));
}
TInput MarkdownEmphasis() { return DropOf(QStringLiteral("emphasis.md"), QByteArray("*a").repeated(4000)); }

// Paste Special of HTML of 200,001 tags (one more than Ctrl+V takes).
TInput PasteSpecialTags200001()
{
    return { THow::PasteSpecial, {}, QStringLiteral("text/html"), Tags200k() + "<br>" };
}
TInput PasteSpecialTags200k() { return { THow::PasteSpecial, {}, QStringLiteral("text/html"), Tags200k() }; }
// 2 MB of RTF with 8 pictures of 5,700 x 5,700 into the notes editor.
TInput NotesRtf8Pictures()
{
    QByteArray rtf = "{\\rtf1 ";
    const QByteArray hex = Png(5700, 5700).toHex();
    for (int i = 0; i < 8; ++i)
        rtf += "picture " + QByteArray::number(i) + "{\\pict\\pngblip " + hex + "}\\par ";
    rtf += OneLine(2000000 - rtf.size());
    return { THow::NotesPaste, {}, QStringLiteral("text/rtf"), rtf + "}" };
}
// Files loaded into the notes panel (Load From File): a line of 2,000,000
// characters, 60 MB of text, RTF of 8 pictures of 5,700 x 5,700, and the
// longest paragraph the notes take.
TInput NotesLoadOf(const QString& aName, const QByteArray& aBytes)
{
    return { THow::NotesLoad, WriteFile(aName, aBytes), {}, {} };
}
TInput NotesLoadLine2MB() { return NotesLoadOf(QStringLiteral("noteline.txt"), OneLine(2000000)); }
TInput NotesLoadText60MB()
{
    return NotesLoadOf(QStringLiteral("notes60.txt"), QByteArray(OneLine(99) + "\n").repeated(600000));
}
TInput NotesLoadRtf8Pictures()
{
    QByteArray rtf = "{\\rtf1 ";
    const QByteArray hex = Png(5700, 5700).toHex();
    for (int i = 0; i < 8; ++i)
        rtf += "picture " + QByteArray::number(i) + "{\\pict\\pngblip " + hex + "}\\par ";
    return NotesLoadOf(QStringLiteral("notes8.rtf"), rtf + "}");
}
TInput NotesLoadParagraph40k() { return NotesLoadOf(QStringLiteral("note40k.txt"), OneLine(40000)); }
// A Word file of a few hundred kilobytes that holds far more characters
// than the editor takes, in field objects and in one long text.
TInput DocxManyCharacters()
{
    const QString file = Dir().filePath(QStringLiteral("chars.docx"));
    if (!QFileInfo::exists(file)) {
        TDocxTestBuilder d;
        d.Body = "<w:p>" + QByteArray("<w:fldSimple w:instr=\"PAGE\"/>").repeated(2100000) + "</w:p>";
        d.Save(file);
    }
    return { THow::Drop, file, {}, {} };
}
TInput DocxOneLongText()
{
    const QString file = Dir().filePath(QStringLiteral("longtext.docx"));
    if (!QFileInfo::exists(file)) {
        TDocxTestBuilder d;
        d.Body = "<w:p><w:r><w:t>" + OneLine(40000000) + "</w:t></w:r></w:p>";
        d.Save(file);
    }
    return { THow::Drop, file, {}, {} };
}
// A Word file of 19,999 paragraphs of 100 characters: 1,999,900 characters
// of text, 2,019,898 with the paragraph ends, more than the editor takes.
TInput DocxParagraphEndsOverLimit()
{
    const QString file = Dir().filePath(QStringLiteral("ends.docx"));
    if (!QFileInfo::exists(file)) {
        TDocxTestBuilder d;
        const QByteArray paragraph = "<w:p><w:r><w:t>" + OneLine(100) + "</w:t></w:r></w:p>";
        d.Body = paragraph.repeated(19999);
        d.Save(file);
    }
    return { THow::Drop, file, {}, {} };
}
// The paragraphs of a long Word report (the most a file of them holds).
TInput Docx19kParagraphs()
{
    const QString file = Dir().filePath(QStringLiteral("long.docx"));
    if (!QFileInfo::exists(file)) {
        TDocxTestBuilder d;
        for (int i = 0; i < 19000; ++i)
            d.Body += "<w:p><w:r><w:t>Paragraph " + QByteArray::number(i)
                + " of a long report, read whole into the editor.</w:t></w:r></w:p>";
        d.Save(file);
    }
    return { THow::Drop, file, {}, {} };
}

// ---------------------------------------------------------------- the host

struct THost {
    TmtScriptedUiService Ui;
    TmtUiServiceGuard Guard { &Ui };
    TProgramHost Host { 20 };
    TfrmDocEditor* Editor = nullptr;

    THost()
    {
        SetKzProgressViewFactory(TKzProgressWindow::Factory());
        if (!Host.Map)
            return;
        Host.SelectOnly(Host.Map->GetRootTopic()->GetFirstChild());
        Host.Main->ActiveViewCntr()->ShowDocEditor(true);
        DrainEvents();
        Editor = Host.Main->ActiveViewCntr()->findChild<TfrmDocEditor*>();
    }

    TmtNotesEditor* Notes()
    {
        if (auto* n = Host.Main->findChild<TmtNotesEditor*>(); n && n->isVisible())
            return n;
        if (QAction* a = Host.Main->findChild<QAction*>(QStringLiteral("actTopicNotes")))
            a->trigger();
        DrainEvents();
        return Host.Main->findChild<TmtNotesEditor*>();
    }

    void Put(const TInput& aInput)
    {
        QTextEdit* edit = Editor->Editor();
        if (aInput.How == THow::NotesLoad) {
            if (auto* side = Host.Main->findChild<TfrmNotesSidebar*>(); side && Notes()) {
                Ui.FileAnswers = { aInput.File };
                side->ActionByName(QStringLiteral("actOpen"))->trigger();
            }
            DrainEvents();
            return;
        }
        if (aInput.How == THow::Drop) {
            QMimeData mime;
            mime.setUrls({ QUrl::fromLocalFile(aInput.File) });
            const QPoint at = edit->cursorRect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit->viewport(), &enter);
            QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit->viewport(), &drop);
            DrainEvents();
            return;
        }
        auto* mime = new QMimeData;
        if (aInput.Format == u"text/plain")
            mime->setText(QString::fromUtf8(aInput.Bytes));
        else if (aInput.Format == u"text/html")
            mime->setHtml(QString::fromUtf8(aInput.Bytes));
        else
            mime->setData(aInput.Format, aInput.Bytes);
        QApplication::clipboard()->setMimeData(mime);
        if (aInput.How == THow::NotesPaste) {
            if (TmtNotesEditor* n = Notes()) {
                n->setFocus();
                QTest::keyClick(n, Qt::Key_V, Qt::ControlModifier);
            }
        } else if (aInput.How == THow::PasteSpecial) {
            // The dialog's first choice (HTML) taken, as Enter does.
            QTimer answer;
            QObject::connect(&answer, &QTimer::timeout, [&answer] {
                if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    answer.stop();
                    d->accept();
                }
            });
            answer.start(5);
            // The editor's commands answer while it has the keyboard.
            Host.ActivateMain();
            edit->setFocus();
            DrainEvents();
            Editor->Action(QStringLiteral("actPasteSpecial"))->trigger();
        } else {
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        }
        DrainEvents();
    }
};

std::unique_ptr<THost> gHost;

void BM_Put(benchmark::State& state, TInput (*aInput)(), int aCancelAfterMs)
{
    if (!gHost)
        gHost = std::make_unique<THost>();
    if (!gHost->Editor) {
        state.SkipWithError("the document editor did not open");
        return;
    }
    const TInput input = aInput();
    double wait = 0, waitCpu = 0, cancel = -1, rss = 0, chars = 0;
    int refused = 0;
    for (auto _ : state) {
        state.PauseTiming();
        gHost->Editor->Editor()->setHtml(QStringLiteral("<p>Before and after</p>"));
        if (TmtNotesEditor* n
            = input.How == THow::NotesPaste || input.How == THow::NotesLoad ? gHost->Notes() : nullptr)
            n->clear();
        gHost->Ui.Messages.clear();
        DrainEvents();
        const long rssBefore = BrcCurrentRssMiB();
        QElapsedTimer since;
        QElapsedTimer cancelled;
        QTimer cancelTimer;
        QObject::connect(&cancelTimer, &QTimer::timeout, [&] {
            if (since.elapsed() < aCancelAfterMs)
                return;
            if (auto* w = qobject_cast<TKzProgressWindow*>(QApplication::activeModalWidget())) {
                cancelTimer.stop();
                cancelled.start();
                w->btnCancel->click();
            }
        });
        state.ResumeTiming();
        since.start();
        if (aCancelAfterMs > 0)
            cancelTimer.start(5);
        {
            TBenchWaitMeter meter;
            gHost->Put(input);
            wait = std::max(wait, meter.Longest());
            waitCpu = std::max(waitCpu, meter.LongestCpu());
        }
        state.PauseTiming();
        if (cancelled.isValid())
            cancel = std::max(cancel, double(cancelled.nsecsElapsed()) / 1e6);
        cancelTimer.stop();
        rss = std::max(rss, double(BrcCurrentRssMiB() - rssBefore));
        refused = gHost->Ui.Messages.isEmpty() ? 0 : 1;
        chars = (input.How == THow::NotesPaste || input.How == THow::NotesLoad) && gHost->Notes()
            ? gHost->Notes()->document()->characterCount()
            : gHost->Editor->Editor()->document()->characterCount();
        state.ResumeTiming();
    }
    state.counters["wait ms"] = wait;
    state.counters["wait cpu ms"] = waitCpu;
    state.counters["cancel ms"] = cancel;
    state.counters["refused"] = refused;
    state.counters["chars"] = chars;
    state.counters["rss MiB"] = rss;
}

// One paragraph of aChars characters dropped as a text file; then the caret
// blinks in it.
void BM_Paragraph(benchmark::State& state)
{
    if (!gHost)
        gHost = std::make_unique<THost>();
    if (!gHost->Editor) {
        state.SkipWithError("the document editor did not open");
        return;
    }
    const qsizetype chars = state.range(0);
    const qsizetype run = state.range(1);
    QByteArray rtf = "{\\rtf1 \\par ";
    for (qsizetype i = 0; run > 0 && i < chars; i += run)
        rtf += (i / run % 2 ? "\\b0 " : "\\b ") + OneLine(std::min(run, chars - i));
    // R -1: every word misspelt, so that live spelling marks each; -2: no
    // blank, a line breaks only where it must.
    QByteArray text = OneLine(chars);
    if (run == -1)
        text.replace("a", "q").replace("e", "x");
    if (run == -2)
        text.replace(" ", "x");
    const TInput input = run > 0
        ? DropOf(QStringLiteral("paragraph%1-%2.rtf").arg(chars).arg(run), rtf + "\\par }")
        : DropOf(QStringLiteral("paragraph%1%2.txt").arg(chars).arg(run), text.prepend("\n").append("\n"));
    TmmRichImportLimits& limits = MtDocImportTuning().Limits;
    const TmmRichImportLimits kept = limits;
    limits.MaxParagraphCharacters = std::max<qint64>(limits.MaxParagraphCharacters, chars);
    limits.MaxParagraphRuns = std::max<int>(limits.MaxParagraphRuns, int(chars));
    double wait = 0, waitCpu = 0, blink = 0, blinkCpu = 0;
    int refused = 0;
    for (auto _ : state) {
        state.PauseTiming();
        gHost->Editor->Editor()->setHtml(QStringLiteral("<p>Before and after</p>"));
        gHost->Ui.Messages.clear();
        DrainEvents();
        state.ResumeTiming();
        {
            TBenchWaitMeter meter;
            gHost->Put(input);
            wait = std::max(wait, meter.Longest());
            waitCpu = std::max(waitCpu, meter.LongestCpu());
        }
        state.PauseTiming();
        refused = gHost->Ui.Messages.isEmpty() ? 0 : 1;
        // The caret in the long paragraph, the editor focused: it blinks.
        QTextEdit* edit = gHost->Editor->Editor();
        gHost->Host.ActivateMain();
        edit->setFocus();
        QTextCursor c = edit->textCursor();
        c.setPosition(2);
        edit->setTextCursor(c);
        DrainEvents();
        {
            TBenchWaitMeter meter;
            LateWorkMs(1200);
            blink = std::max(blink, meter.Longest());
            blinkCpu = std::max(blinkCpu, meter.LongestCpu());
        }
        state.ResumeTiming();
    }
    limits = kept;
    state.counters["wait ms"] = wait;
    state.counters["wait cpu ms"] = waitCpu;
    state.counters["blink ms"] = blink;
    state.counters["blink cpu ms"] = blinkCpu;
    state.counters["refused"] = refused;
}
BENCHMARK(BM_Paragraph)
    ->Args({ 10000, 0 })
    ->Args({ 40000, 0 })
    ->Args({ 100000, 0 })
    ->Args({ 500000, 0 })
    ->Args({ 40000, -1 })
    ->Args({ 25000, -2 })
    ->Args({ 40000, -2 })
    ->Args({ 50000, -2 })
    ->Args({ 100000, -2 })
    ->Args({ 2000, 1 })
    ->Args({ 3000, 1 })
    ->Args({ 5000, 1 })
    ->Args({ 40000, 13 })
    ->Args({ 50000, 1 })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

#define BRC_PUT(name, cancel)                                                                                \
    BENCHMARK_CAPTURE(BM_Put, name, &name, cancel)                                                           \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->UseRealTime()                                                                                      \
        ->Iterations(1)
#define BRC_PUT_CANCEL(name, cancel)                                                                         \
    BENCHMARK_CAPTURE(BM_Put, name##Cancel, &name, cancel)                                                   \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->UseRealTime()                                                                                      \
        ->Iterations(1)

BRC_PUT(OneLine500KB, 0);
BRC_PUT(OneLine2MB, 0);
BRC_PUT(PasteOneLine2MB, 0);
BRC_PUT(HtmlTags200k, 0);
BRC_PUT_CANCEL(HtmlTags200k, 600);
BRC_PUT(Html15kParagraphs, 0);
BRC_PUT_CANCEL(Html15kParagraphs, 600);
BRC_PUT(Rtf990kRuns, 0);
BRC_PUT_CANCEL(Rtf990kRuns, 600);
BRC_PUT(RtfPicture32M, 0);
BRC_PUT(Docx20LongParagraphs, 0);
BRC_PUT(Docx19kParagraphs, 0);
BRC_PUT_CANCEL(Docx19kParagraphs, 600);
BRC_PUT(MarkdownBrackets, 0);
BRC_PUT(MarkdownEmphasis, 0);
BRC_PUT_CANCEL(MarkdownEmphasis, 600);
BRC_PUT(PasteSpecialTags200k, 0);
BRC_PUT(PasteSpecialTags200001, 0);
BRC_PUT(NotesRtf8Pictures, 0);
BRC_PUT(DocxManyCharacters, 0);
BRC_PUT(DocxOneLongText, 0);
BRC_PUT(DocxParagraphEndsOverLimit, 0);
BRC_PUT(NotesLoadLine2MB, 0);
BRC_PUT(NotesLoadText60MB, 0);
BRC_PUT(NotesLoadRtf8Pictures, 0);
BRC_PUT(NotesLoadParagraph40k, 0);

} // namespace

int main(int argc, char** argv)
{
    return RunProgramBenchMain(argc, argv, [] { gHost.reset(); });
}
