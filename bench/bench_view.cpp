// The map view on a generated 100,000-topic map in a 1920 x 1080 window: the
// time from scrolling by 40 pixels, and from zooming by 0.1, to the next
// painted frame of the canvas (the viewport repainted from the painter's back
// buffer). Target: under 16 ms each (one frame at 60 Hz).
//
//   bench_view [--png FILE] [benchmark options]
//
// With --png the window is also saved to FILE after the first frame.

#include "BenchMain.h"
#include "MapGenerator.h"

#include "common/MyUtilsGeo.h"
#include "controller/mtControllerU.h"
#include "view/canvas/MMViewForm.h"
#include "view/canvas/mtMapCanvas.h"

#include <QApplication>
#include <QBoxLayout>
#include <QScrollBar>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int ViewWidth = 1920;
constexpr int ViewHeight = 1080;
constexpr int Topics = 100000;

// One tab of a main window holding the view, so that the controller sees the
// map as active and the mind-map view as the active view.
class TBenchHost : public IAppMainForm, public IMMViewCntr {
public:
    std::unique_ptr<TMindMap> Map;
    QWidget* Window = nullptr;
    TfrmMMView* View = nullptr;

    explicit TBenchHost(std::unique_ptr<TMindMap> aMap)
        : Map(std::move(aMap))
    {
        TmtAppServices services;
        services.MainForm = this;
        TmtApp::Instance().SetServices(services);
        Window = new QWidget;
        Window->resize(ViewWidth, ViewHeight);
        auto* layout = new QVBoxLayout(Window);
        layout->setContentsMargins(0, 0, 0, 0);
        View = new TfrmMMView(Window, Map.get(), this);
        layout->addWidget(View);
        Window->show();
        QApplication::processEvents();
        // Centre the canvas on the central topic.
        const TFloatPoint c = Map->GetRootTopic()->GetCenterPoint();
        TmtMapCanvas* sb = View->sbClient();
        const QPoint pc(TmtHelperGeo::CanvasXToScreen(c.X, 1), TmtHelperGeo::CanvasYToScreen(c.Y, 1));
        sb->horizontalScrollBar()->setValue(pc.x() - sb->viewport()->width() / 2);
        sb->verticalScrollBar()->setValue(pc.y() - sb->viewport()->height() / 2);
        sb->viewport()->repaint();
    }
    ~TBenchHost() override
    {
        TmtApp::Instance().SetServices(TmtAppServices {});
        delete Window;
        Map.reset();
    }

    bool AddDocToPageControl(TMindMap*) override { return false; }
    int GetTabCount() const override { return 1; }
    IMMViewCntr* GetTabViewCntr(int aIndex) const override
    {
        return aIndex == 0 ? const_cast<TBenchHost*>(this) : nullptr;
    }
    int GetActiveTabIndex() const override { return 0; }
    void SetActiveTabIndex(int) override { }
    int FindTab(const IMMViewCntr* aViewCntr) const override { return aViewCntr == this ? 0 : -1; }
    void RemoveMapTab(IMMViewCntr*) override { }
    bool SetTabCaption(IMMViewCntr*, const QString&) override { return true; }
    void UpdateWindowTitle() override { }
    void LoadMruList(bool) override { }
    void AddToMruList(const QString&) override { }
    void ShowHideWelcomePage(bool, bool) override { }
    void ShowNotesPanel(bool, bool) override { }
    void HideNotesPanel_WhenFloating() override { }
    void ShowHyperlinksPanel() override { }
    void ShowAttachPanel() override { }
    void ShowTaskInfoSidebar(bool, bool) override { }
    void ShowResInfoSidebar(bool, bool) override { }
    bool IsMainFormVisible() const override { return true; }
    void ShowBusyIndicator(bool) override { }
    void BringToFront() override { }

    TMindMap* MindMapPtr() const override { return Map.get(); }
    IBaseMMView* ActiveViewPtr() const override { return static_cast<IMMView*>(View); }
    IMMView* MindMapView() const override { return View; }
    void EnsureMindMapViewIsCreated() override { }
    IGanttView* GanttView() const override { return nullptr; }
    bool IsMindMapViewActive() const override { return true; }
    bool IsSchedulerViewActive() const override { return false; }
    bool IsGanttViewActive() const override { return false; }
    bool IsCalendarViewActive() const override { return false; }
    bool SwitchToMindMapView() override { return true; }
    bool SwitchToOutlineView() override { return false; }
    bool SwitchToGanttView() override { return false; }
    bool SwitchToCalendarView() override { return false; }
    void FocusActiveView() override { }
    void EnsureLastSelectedTopicVisibleInCurrentView() override { }
    void ToggleInplaceSearchMode(bool) override { }
    void SearchMapFindNext() override { }
    void EnsureDocEditorTabsCreated() override { }
    void ShowDocEditor(bool) override { }
    IDocEditor* GetActiveDocEditor() override { return nullptr; }
    void CloseViews() override { }
};

// Made on first use; freed before the application object ends.
std::unique_ptr<TBenchHost> TheHost;

TBenchHost& Host()
{
    if (!TheHost)
        TheHost = std::make_unique<TBenchHost>(brc::bench::GenerateBalancedMap(Topics));
    return *TheHost;
}

// Scrolls by 40 pixels along one bar at the zoom given in per cent. The
// generated page is narrower than the window at 100 % and too tall to zoom in
// past 100 %, so only the vertical bar has room to scroll (a bar without room
// is reported as an error rather than timing frames that show nothing new).
void BM_ScrollBy40(benchmark::State& state)
{
    TBenchHost& host = Host();
    host.View->SetZoomRate(float(state.range(1)) / 100);
    TmtMapCanvas* sb = host.View->sbClient();
    QScrollBar* bar = state.range(0) == 0 ? sb->horizontalScrollBar() : sb->verticalScrollBar();
    sb->viewport()->repaint();
    if (bar->maximum() - bar->minimum() < 80) {
        state.SkipWithError("no room to scroll along this bar at this zoom");
        return;
    }
    int step = 40;
    for (auto _ : state) {
        if (bar->value() + step > bar->maximum() || bar->value() + step < bar->minimum())
            step = -step;
        bar->setValue(bar->value() + step);
        sb->viewport()->repaint(); // the next frame, painted now
    }
    state.counters["viewport_px"] = double(sb->viewport()->width()) * sb->viewport()->height();
}

// The painter's share of a scroll frame: the viewport moved by 40 pixels and
// redrawn into the back buffer, without handing it to the screen.
void BM_ScrollBy40_PainterOnly(benchmark::State& state)
{
    TBenchHost& host = Host();
    host.View->SetZoomRate(1.0f);
    TmtMapCanvas* sb = host.View->sbClient();
    QScrollBar* bar = sb->verticalScrollBar();
    sb->viewport()->repaint();
    int step = 40;
    for (auto _ : state) {
        if (bar->value() + step > bar->maximum() || bar->value() + step < bar->minimum())
            step = -step;
        bar->setValue(bar->value() + step);
        host.View->FullDrawMindMap({}, false, false, false);
    }
    sb->viewport()->repaint();
}

void BM_ZoomBy01(benchmark::State& state)
{
    TBenchHost& host = Host();
    TmtMapCanvas* sb = host.View->sbClient();
    host.View->SetZoomRate(1.0f);
    sb->viewport()->repaint();
    // Out and back in: the generated page is too tall to zoom in past 100 %.
    float step = -0.1f;
    for (auto _ : state) {
        host.View->SetZoomRate(host.View->ZoomRate() + step);
        sb->viewport()->repaint();
        step = -step;
    }
}

} // namespace

BENCHMARK(BM_ScrollBy40)
    ->ArgNames({ "vertical", "zoom_pct" })
    ->Args({ 1, 100 })
    ->Args({ 1, 50 })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollBy40_PainterOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomBy01)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const char* png = nullptr;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc)
            png = argv[++i];
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    QApplication app(argc, argv);
    if (png && !Host().Window->grab().save(QString::fromLocal8Bit(png)))
        std::fprintf(stderr, "could not write %s\n", png);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TheHost.reset();
    std::printf("peak memory: %ld MiB\n", BrcPeakRssMiB());
    return 0;
}
