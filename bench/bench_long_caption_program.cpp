// Ordinary actions in the running program (ProgramBenchHost.h: the real shell
// offscreen, a generated map of 2,000 topics opened from a file, the notes and
// filter panels shown) while one of its main topics holds a pasted caption of
// 25,000 lines (1.2 MB; each line numbered, so no two are alike) and the same
// text as its notes, and a quick filter is on ("Topic 1" typed into the
// filter panel, which the long caption matches too). A second map is open in
// another tab. Each figure runs from the key or click until the event loop is
// quiet again; "late ms" is the thread CPU time timers take in the 100 ms
// after that, "cpu ms" the window thread's CPU time of both.
//
//   Click          a click on a topic (another topic selected before)
//   ShiftClick     a Shift+click on a second topic (what it selects is the
//                  select tool's concern; only its cost is measured here)
//   ClickLong      a click on the topic of the long caption
//   MoveDown       Alt+Down on the topic of the long caption (Alt+Up after,
//                  not timed)
//   ToggleLeft     F12 (the left panels hide or show)
//   NextTab        Ctrl+PageDown twice: to the other map and back
//   HandOver       the running program handed the open map's file, as a
//                  second start hands it over
//
// Target: every action under 100 ms.
//
//   BUILD_DIR=build/bench bash scripts/bench.sh bench_long_caption_program

#include "ProgramBenchHost.h"

#include "common/MyUtilsGeo.h"
#include "panels/filter/FilterSidebar.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMouseEvent>
#include <memory>

namespace {

using namespace brc::bench;

const QStringList kPanels { QLatin1String(NotesSidebarId), QLatin1String(FilterSidebarId) };

constexpr int CaptionLines = 25000;

QStringList CaptionLinesText()
{
    QStringList lines;
    lines.reserve(CaptionLines);
    for (int i = 1; i <= CaptionLines; ++i)
        lines << QStringLiteral("Topic 1 pasted line %1, the quick brown fox jumps")
                     .arg(i, 5, 10, QLatin1Char('0'));
    return lines;
}

struct TLongCaptionHost {
    TProgramHost Host { 2000, kPanels };
    QTemporaryDir OtherDir;
    QString Other;
    TmmTopic* Long = nullptr;
    TmmTopic* First = nullptr;
    TmmTopic* Second = nullptr;
    bool Ready = false;

    TLongCaptionHost()
    {
        if (!Host.Map)
            return;
        TMindMap* map = Host.Map;
        Long = map->GetRootTopic()->GetFirstChild();
        First = MiddleTopicAtLevel(*map, 2);
        if (First == Long)
            First = Long->GetNextSibling();
        Second = First ? First->GetNextSibling() : nullptr;
        if (!Long || !First || !Second)
            return;
        const QStringList lines = CaptionLinesText();
        // The caption pasted as a person pastes it: F2, Ctrl+A, Ctrl+V, Enter
        // (the topic takes the width of the automatic wrap, as pasted text does).
        QGuiApplication::clipboard()->setText(lines.join(u'\n'));
        Host.SelectOnly(Long);
        Host.PressOnCanvas(Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        if (!editor || editor == Host.Canvas())
            return;
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        DrainEvents();
        QTest::keyClick(editor, Qt::Key_Return);
        DrainEvents();
        if (Long->GetText().size() != CaptionLines)
            return;
        {
            TmtUpdateScope scope(map);
            QByteArray rtf = "{\\rtf1\\ansi ";
            for (const QString& l : lines)
                rtf += l.toLatin1() + "\\par ";
            rtf += '}';
            Long->AddExtraNotes(rtf, lines.join(QStringLiteral("\r\n")));
        }
        DrainEvents();
        // A second map in a tab of its own; the first one active again.
        {
            auto small = GenerateBalancedMap(50);
            Other = OtherDir.filePath(QStringLiteral("other.vbrk"));
            TmmXmlStorer().SaveToFile(small.get(), Other, 5);
        }
        TmtShell::OpenCommandLineMap(Other);
        LateWorkMs(300);
        TmtShell::OpenCommandLineMap(Host.FileName());
        LateWorkMs(100);
        if (TmtApp::Instance().ActiveMindMap() != map)
            return;
        TfrmFilterSidebar* bar = TfrmFilterSidebar::AccessInstance(0);
        if (!bar || !bar->isVisible())
            return;
        bar->TextBox()->setFocus();
        QTest::keyClicks(bar->TextBox(), QStringLiteral("Topic 1"));
        LateWorkMs(1000);
        if (!map->IsFiltered() || !Long->GetIsVisible() || !First->GetIsVisible() || !Second->GetIsVisible())
            return;
        Ready = Host.ActivateMain();
    }

    // The topic's middle in the canvas's viewport, as the view shows it now.
    QPoint PointOf(TmmTopic* aTopic) const
    {
        TfrmMMView* view = Host.Main->ActiveViewCntr()->GetMindMapView();
        const int dpi = TmtHelperGeo::PixPerInchX();
        TRect r = aTopic->GetRect(dpi, dpi);
        TmtHelperGeo::ZoomRect(r, view->ZoomRate());
        // A topic taller than the view: a point on its first line.
        const int y = std::min(r.Top + 8, (r.Top + r.Bottom) / 2);
        return view->sbClient()->PageToViewport(QPoint((r.Left + r.Right) / 2, y));
    }

    // Brings aTopic into view (selected, not timed) and selects aBefore.
    void Prepare(TmmTopic* aTopic, TmmTopic* aBefore)
    {
        Host.SelectOnly(aTopic);
        Host.SelectOnly(aBefore);
        LateWorkMs(50);
    }

    double Click(TmmTopic* aTopic, Qt::KeyboardModifiers aMods = Qt::NoModifier)
    {
        QWidget* vp = Host.Main->ActiveViewCntr()->GetMindMapView()->sbClient()->viewport();
        const QPoint at = PointOf(aTopic);
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(vp, Qt::LeftButton, aMods, at);
        DrainEvents();
        return double(t.nsecsElapsed()) / 1e6;
    }
};

std::unique_ptr<TLongCaptionHost> gHost;

TLongCaptionHost* Host(benchmark::State& state)
{
    if (!gHost)
        gHost = std::make_unique<TLongCaptionHost>();
    if (!gHost->Ready) {
        state.SkipWithError("the map, its long caption or the filter is not set up");
        return nullptr;
    }
    gHost->Host.ActivateMain();
    return gHost.get();
}

// Runs aAction (untimed aPrepare before, aUndo after) and reports its time.
void Run(benchmark::State& state, const std::function<void()>& aPrepare,
    const std::function<double()>& aAction, const std::function<bool()>& aDone,
    const std::function<void()>& aUndo)
{
    double late = 0;
    double cpu = 0;
    int wrong = 0;
    for (auto _ : state) {
        aPrepare();
        const double cpu0 = ThreadCpuMs();
        PerfControl("enable\n");
        const double ms = aAction();
        const double lateMs = LateWorkMs(100);
        PerfControl("disable\n");
        cpu += ThreadCpuMs() - cpu0;
        late += lateMs;
        state.SetIterationTime(ms / 1000.0);
        if (!aDone())
            ++wrong;
        aUndo();
    }
    if (wrong)
        state.SkipWithError("the action did not do what it should");
    state.counters["late ms"] = benchmark::Counter(late, benchmark::Counter::kAvgIterations);
    state.counters["cpu ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

bool OnlySelected(const TMindMap* aMap, const TmmTopic* aTopic)
{
    return aMap->GetSelectedTopicCount() == 1 && aTopic->GetIsSelected();
}

void BM_Click(benchmark::State& state)
{
    TLongCaptionHost* h = Host(state);
    if (!h)
        return;
    Run(
        state, [h] { h->Prepare(h->First, h->Second); }, [h] { return h->Click(h->First); },
        [h] { return OnlySelected(h->Host.Map, h->First); }, [] {});
}

void BM_ShiftClick(benchmark::State& state)
{
    TLongCaptionHost* h = Host(state);
    if (!h)
        return;
    Run(
        state, [h] { h->Prepare(h->Second, h->First); },
        [h] { return h->Click(h->Second, Qt::ShiftModifier); }, [] { return true; }, [] {});
}

void BM_ClickLong(benchmark::State& state)
{
    TLongCaptionHost* h = Host(state);
    if (!h)
        return;
    Run(
        state, [h] { h->Prepare(h->Long, h->First); }, [h] { return h->Click(h->Long); },
        [h] { return OnlySelected(h->Host.Map, h->Long); }, [] {});
}

void BM_MoveDown(benchmark::State& state)
{
    TLongCaptionHost* h = Host(state);
    if (!h)
        return;
    TmmTopic* next = h->Long->GetNextSibling();
    Run(
        state, [h] { h->Prepare(h->First, h->Long); },
        [h] { return h->Host.PressOnCanvas(Qt::Key_Down, Qt::AltModifier); },
        [h, next] { return h->Long->GetPrevSibling() == next; },
        [h] {
            h->Host.PressOnCanvas(Qt::Key_Up, Qt::AltModifier);
            LateWorkMs(50);
        });
}

void BM_ToggleLeft(benchmark::State& state)
{
    TLongCaptionHost* h = Host(state);
    if (!h)
        return;
    Run(
        state, [h] { h->Prepare(h->First, h->Long); }, [h] { return h->Host.PressOnCanvas(Qt::Key_F12); },
        [] { return true; },
        [h] {
            h->Host.PressOnCanvas(Qt::Key_F12);
            LateWorkMs(50);
        });
}

void BM_NextTab(benchmark::State& state)
{
    TLongCaptionHost* h = Host(state);
    if (!h)
        return;
    Run(
        state, [h] { h->Prepare(h->First, h->Long); },
        [h] {
            const double there = h->Host.PressOnCanvas(Qt::Key_PageDown, Qt::ControlModifier);
            QElapsedTimer t;
            t.start();
            QTest::keyClick(h->Host.Canvas(), Qt::Key_PageDown, Qt::ControlModifier);
            DrainEvents();
            return there + double(t.nsecsElapsed()) / 1e6;
        },
        [h] { return TmtApp::Instance().ActiveMindMap() == h->Host.Map; }, [] {});
}

void BM_HandOver(benchmark::State& state)
{
    TLongCaptionHost* h = Host(state);
    if (!h)
        return;
    Run(
        state, [h] { h->Prepare(h->First, h->Long); },
        [h] {
            QElapsedTimer t;
            t.start();
            TmtShell::OpenCommandLineMap(h->Host.FileName());
            DrainEvents();
            return double(t.nsecsElapsed()) / 1e6;
        },
        [h] { return TmtApp::Instance().ActiveMindMap() == h->Host.Map; }, [] {});
}

} // namespace

BENCHMARK(BM_Click)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShiftClick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ClickLong)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MoveDown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ToggleLeft)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NextTab)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HandOver)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    return RunProgramBenchMain(argc, argv, [] { gHost.reset(); });
}
