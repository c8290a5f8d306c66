// Files dropped into the topic document editor of the running program: the
// real shell on the offscreen platform, a small map open, the document editor
// shown with a topic's document; each iteration drops one file on the
// editor as a file manager does and runs the event loop until the content
// is in (or refused). Counters:
// - "max gap ms": the longest time the window's thread handled no event
//   while the file was read and inserted (a timer ticks every 5 ms);
// - "rss MiB": the resident memory after the drop, less before it;
// - "refused": 1 when the editor refused the file (with a message);
// - "repaint ms": one repaint of the editor with the content in.
// Hostile files must be refused (or, for the device picture, inserted
// without it) within a second and a few MiB; the largest files the editor
// takes show what an accepted file costs the window.
//
//   BUILD_DIR=build/bench bash scripts/bench.sh bench_docedit_import_program
//       (one benchmark per run for its peak memory: --benchmark_filter=<name>)

#include "ProgramBenchHost.h"

#include "../tests/storage/mmDocxTestBuilder.h"
#include "kz/mtUiServices.h"
#include "panels/docedit/DocEditorFormU.h"
#include "shell/MMViewCntrU.h"

#include <QDropEvent>
#include <QImage>
#include <QMimeData>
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
    QFile f(file);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(aBytes);
    return file;
}

// A Word document of body aBody with pictures aPictures (relationships rIdImg<n>, from 1).
QString Docx(const QString& aName, const QByteArray& aBody, const QList<QByteArray>& aPictures = {})
{
    const QString file = Dir().filePath(aName);
    if (QFileInfo::exists(file))
        return file;
    TDocxTestBuilder d;
    d.Body = aBody;
    for (int i = 0; i < aPictures.size(); ++i)
        d.Media.append({ QStringLiteral("p%1.png").arg(i), aPictures[i] });
    d.Save(file);
    return file;
}

QByteArray Png(int aWidth, int aHeight)
{
    return TDocxTestBuilder::Png(QColor(0x30, 0x90, 0x40), aWidth, aHeight);
}

QByteArray PictureParagraphs(int aCount)
{
    QByteArray body;
    for (int i = 1; i <= aCount; ++i)
        body += TDocxTestBuilder::Picture(i);
    return body;
}

// The files, made once.
QString DeviceHtml()
{
    return WriteFile(
        QStringLiteral("zero.html"), "<html><body><p>a<img src=\"/dev/zero\">b</p></body></html>");
}
QString SixteenLargePictures()
{
    const QByteArray png = Png(6000, 6000); // 36 million pixels, about 100 KB
    return Docx(QStringLiteral("pictures.docx"), PictureParagraphs(16), QList<QByteArray>(16, png));
}
QString MillionEmptyParagraphs()
{
    return Docx(QStringLiteral("empty.docx"), QByteArray("<w:p/>").repeated(999999));
}
QString LargestTextTaken()
{
    QByteArray body;
    for (int i = 0; i < 19000; ++i)
        body += "<w:p><w:r><w:t>Paragraph " + QByteArray::number(i)
            + " of a long report, read whole into the editor.</w:t></w:r></w:p>";
    return Docx(QStringLiteral("long.docx"), body);
}
QString LargestPicturesTaken()
{
    const QByteArray png = Png(2400, 2400); // 5.76 million pixels
    return Docx(QStringLiteral("photos.docx"), PictureParagraphs(5), QList<QByteArray>(5, png));
}

struct TEditorBenchHost {
    TmtScriptedUiService Ui;
    TmtUiServiceGuard Guard { &Ui };
    TProgramHost Host { 20 };
    TfrmDocEditor* Editor = nullptr;

    TEditorBenchHost()
    {
        if (!Host.Map)
            return;
        Host.SelectOnly(Host.Map->GetRootTopic()->GetFirstChild());
        Host.Main->ActiveViewCntr()->ShowDocEditor(true);
        DrainEvents();
        Editor = Host.Main->ActiveViewCntr()->findChild<TfrmDocEditor*>();
    }

    void Drop(const QString& aFile)
    {
        QTextEdit* edit = Editor->Editor();
        QMimeData mime;
        mime.setUrls({ QUrl::fromLocalFile(aFile) });
        const QPoint at = edit->cursorRect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit->viewport(), &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit->viewport(), &drop);
        DrainEvents();
    }
};

std::unique_ptr<TEditorBenchHost> gHost;

void BM_Drop(benchmark::State& state, QString (*aFile)())
{
    if (!gHost)
        gHost = std::make_unique<TEditorBenchHost>();
    if (!gHost->Editor) {
        state.SkipWithError("the document editor did not open");
        return;
    }
    const QString file = aFile();
    double maxGap = 0;
    double rss = 0;
    double repaint = 0;
    int refused = 0;
    for (auto _ : state) {
        state.PauseTiming();
        gHost->Editor->Editor()->clear();
        gHost->Ui.Messages.clear();
        DrainEvents();
        const long rssBefore = BrcCurrentRssMiB();
        QElapsedTimer since;
        double gap = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            gap = std::max(gap, double(since.nsecsElapsed()) / 1e6);
            since.restart();
        });
        state.ResumeTiming();
        since.start();
        tick.start(5);
        gHost->Drop(file);
        gap = std::max(gap, double(since.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        tick.stop();
        maxGap = std::max(maxGap, gap);
        QElapsedTimer paint;
        paint.start();
        gHost->Editor->Editor()->viewport()->repaint();
        repaint = std::max(repaint, double(paint.nsecsElapsed()) / 1e6);
        rss = std::max(rss, double(BrcCurrentRssMiB() - rssBefore));
        refused = gHost->Ui.Messages.isEmpty() ? 0 : 1;
        state.ResumeTiming();
    }
    state.counters["max gap ms"] = maxGap;
    state.counters["rss MiB"] = rss;
    state.counters["refused"] = refused;
    state.counters["repaint ms"] = repaint;
}

BENCHMARK_CAPTURE(BM_Drop, DevicePictureHtml, &DeviceHtml)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Drop, SixteenLargePictures, &SixteenLargePictures)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Drop, MillionEmptyParagraphs, &MillionEmptyParagraphs)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Drop, LargestTextTaken, &LargestTextTaken)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Drop, LargestPicturesTaken, &LargestPicturesTaken)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunProgramBenchMain(argc, argv, [] { gHost.reset(); });
}
