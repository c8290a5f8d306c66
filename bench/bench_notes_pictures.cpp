// The caret blinking beside a picture at the editors' budget, in the running
// program: an HTML file holding one picture of 6,500 x 4,900 pixels (31.85
// million, just under the budget of 32 million) followed by a few words,
// dropped on the document editor ("DocEditor") or loaded into the notes
// panel by Load From File ("Notes"); then the caret stands after the words,
// in the picture's line, the editor focused, and blinks for 30 seconds
// (BRC_BENCH_BLINK_SECONDS). Counters:
// - "insert ms", "insert wait ms": until the file is in, and the longest
//   time the window's thread handled no event meanwhile (a timer due every
//   5 ms notes how late it comes);
// - "blink wait ms", "blink wait cpu ms": the longest such time while the
//   caret blinked, in the clock's and in the thread's own CPU time;
//   "blink waits over 100 ms": how many of them were longer than 100 ms;
//   "blink busy %": the share of the blinking time the thread worked;
// - "rss MiB": the resident memory after, less before the file went in.
// Measured as a person meets it: under Xvfb with a window manager
// (QT_QPA_PLATFORM=xcb), pinned: taskset -c 0,1 build/release/bench/bench_notes_pictures

#include "BenchWaitMeter.h"
#include "ProgramBenchHost.h"

#include "controller/mtAppDocsU.h"
#include "kz/mtUiServices.h"
#include "panels/docedit/DocEditorFormU.h"
#include "panels/notes/NotesSidebar.h"
#include "panels/notes/mtNotesEditorU.h"

#include <QAction>
#include <QBuffer>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QTextEdit>
#include <QUrl>
#include <memory>

namespace {

using namespace brc::bench;

QString PictureFile()
{
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("picture.html"));
    if (QFileInfo::exists(file))
        return file;
    QImage image(6500, 4900, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 6500, 4900);
    g.setColorAt(0, QColor(20, 90, 200));
    g.setColorAt(1, QColor(230, 180, 40));
    p.fillRect(image.rect(), g);
    p.end();
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    QFile f(file);
    if (f.open(QIODevice::WriteOnly))
        f.write("<html><body><p><img src=\"data:image/png;base64," + png.toBase64()
            + "\"> and the words after it</p></body></html>");
    return file;
}

// The longest gaps of the window's thread while it idles for aMs: every gap
// over 100 ms counted, and the share of the time it worked.
struct TBlinks {
    double Longest = 0;
    double LongestCpu = 0;
    int Over100 = 0;
    double BusyPercent = 0;
};

TBlinks Blink(int aMs)
{
    TBlinks b;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QElapsedTimer gap;
    gap.start();
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double ms = double(gap.nsecsElapsed()) / 1e6;
        if (ms > 100)
            ++b.Over100;
        gap.restart();
    });
    tick.start(5);
    const double cpu = ThreadCpuMs();
    {
        const TBenchWaitMeter meter;
        QEventLoop loop;
        QTimer::singleShot(aMs, &loop, &QEventLoop::quit);
        loop.exec();
        b.Longest = meter.Longest();
        b.LongestCpu = meter.LongestCpu();
    }
    b.BusyPercent = 100.0 * (ThreadCpuMs() - cpu) / aMs;
    return b;
}

struct THost {
    TmtScriptedUiService Ui;
    TmtUiServiceGuard Guard { &Ui };
    TProgramHost Host { 20 };
};

std::unique_ptr<THost> gHost;

void BM_Blink(benchmark::State& state, bool aNotes)
{
    if (!gHost)
        gHost = std::make_unique<THost>();
    TProgramHost& host = gHost->Host;
    if (!host.Map) {
        state.SkipWithError("the map did not open");
        return;
    }
    const QString file = PictureFile();
    const int seconds = qEnvironmentVariableIsSet("BRC_BENCH_BLINK_SECONDS")
        ? qEnvironmentVariableIntValue("BRC_BENCH_BLINK_SECONDS")
        : 30;
    double insert = 0, insertWait = 0, rss = 0;
    TBlinks blinks;
    for (auto _ : state) {
        state.PauseTiming();
        // Every map closed, none saved.
        gHost->Ui.MessageAnswers = QList<int>(8, mrNo);
        AppDocs().CloseAllDocuments();
        gHost->Ui.MessageAnswers.clear();
        DrainEvents();
        host.Open();
        host.SelectOnly(host.Map->GetRootTopic()->GetFirstChild());
        QTextEdit* edit = nullptr;
        if (aNotes) {
            host.Main->ShowNotesPanel(true, true);
            DrainEvents();
            edit = host.Main->findChild<TmtNotesEditor*>();
        } else {
            host.Main->ActiveViewCntr()->ShowDocEditor(true);
            DrainEvents();
            if (auto* e = host.Main->ActiveViewCntr()->findChild<TfrmDocEditor*>())
                edit = e->Editor();
        }
        if (!edit) {
            state.SkipWithError("no editor");
            return;
        }
        const long rssBefore = BrcCurrentRssMiB();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        {
            const TBenchWaitMeter meter;
            if (aNotes) {
                gHost->Ui.FileAnswers = { file };
                host.Main->findChild<TfrmNotesSidebar*>()->ActionByName(QStringLiteral("actOpen"))->trigger();
            } else {
                QMimeData mime;
                mime.setUrls({ QUrl::fromLocalFile(file) });
                const QPoint at = edit->cursorRect().center();
                QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(edit->viewport(), &enter);
                QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(edit->viewport(), &drop);
            }
            DrainEvents();
            insertWait = meter.Longest();
        }
        insert = double(clock.nsecsElapsed()) / 1e6;
        // The caret after the words, in the picture's line, blinking.
        edit->window()->activateWindow();
        edit->setFocus();
        QTextCursor c = edit->document()->find(QStringLiteral("the words after it"));
        c.setPosition(c.selectionEnd());
        edit->setTextCursor(c);
        DrainEvents();
        blinks = Blink(seconds * 1000);
        rss = double(BrcCurrentRssMiB() - rssBefore);
    }
    state.counters["insert ms"] = insert;
    state.counters["insert wait ms"] = insertWait;
    state.counters["blink wait ms"] = blinks.Longest;
    state.counters["blink wait cpu ms"] = blinks.LongestCpu;
    state.counters["blink waits over 100 ms"] = blinks.Over100;
    state.counters["blink busy %"] = blinks.BusyPercent;
    state.counters["rss MiB"] = rss;
}

BENCHMARK_CAPTURE(BM_Blink, DocEditor, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Blink, Notes, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return RunProgramBenchMain(argc, argv, [] { gHost.reset(); });
}
