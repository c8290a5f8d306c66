#pragma once

// The running program for whole-program benchmarks: the real shell (main
// window, command table, dialog service, docked panels, every registered
// service) on the offscreen platform with a generated map of the given size
// (balanced, five levels) saved to a file and opened from it, as a person
// opens a map. Keys go to the real widgets as key events; after a key the
// event loop runs until nothing is pending (DrainEvents), so the view's key
// handling, the command, every observer and panel that hears of the change,
// the layout and the repaint are all inside a figure. Work that timers run
// later is measured apart (LateWorkMs: thread CPU time while the loop waits).
//
// The window's shortcuts (Ctrl+A, Delete, Ctrl+Z...) answer keys only while
// the main window is the active window. On the offscreen platform every
// window that shows takes the activation, a floating panel (the notes
// pop-up) too, and that activation arrives through the window system's queue
// after the show: the host makes the main window active again and waits for
// it (ActivateMain) after the map opened and before a benchmark's keys, so a
// key never goes to a window whose shortcuts cannot hear it.
//
// With BRC_PERF_CTL and BRC_PERF_ACK naming the control and answer fifos of
// `perf record -D -1 --control fifo:CTL,ACK`, PerfControl("enable\n") and
// ("disable\n") record only the part between them.

#include "BenchMain.h"
#include "BenchWaitMeter.h"
#include "MapGenerator.h"

#include "controller/mtControllerU.h"
#include "kz/widgets/KzWidgetUiServiceU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "platform/mtIconFont.h"
#include "shell/ActionsForm.h"
#include "shell/MMViewCntrU.h"
#include "shell/MainFormU.h"
#include "shell/chrome/mtDockAreasU.h"
#include "shell/mtShellU.h"
#include "storage/mmXmlStorerU.h"
#include "view/canvas/MMViewForm.h"
#include "view/canvas/mtMapCanvas.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <functional>
#include <utility>
#include <vector>

namespace brc::bench {

inline double ThreadCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Runs the event loop until a pass finds nothing to do.
inline void DrainEvents()
{
    QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
    for (int i = 0; i < 10000; ++i) {
        QCoreApplication::sendPostedEvents();
        if (!d->processEvents(QEventLoop::AllEvents))
            break;
    }
}

// Lets timers due within aMs run (the thread sleeps between them), and
// returns the thread CPU time they took.
inline double LateWorkMs(int aMs)
{
    const double cpu = ThreadCpuMs();
    QEventLoop loop;
    QTimer::singleShot(aMs, &loop, &QEventLoop::quit);
    loop.exec();
    return ThreadCpuMs() - cpu;
}

// Runs aStep and the event loop until quiet, and the event loop a little
// more; the window's longest wait meanwhile (clock and CPU ms).
template <class TStep> std::pair<double, double> StepWindowWait(TStep&& aStep)
{
    TBenchWaitMeter meter;
    LateWorkMs(20);
    aStep();
    DrainEvents();
    LateWorkMs(20);
    return { meter.Longest(), meter.LongestCpu() };
}

inline int CountTopics(const TMindMap* aMap)
{
    int n = 0;
    std::vector<const TmmTopic*> stack { aMap->GetRootTopic() };
    while (!stack.empty()) {
        const TmmTopic* t = stack.back();
        stack.pop_back();
        ++n;
        for (const TmmTopic* c = t->GetFirstChild(); c; c = c->GetNextSibling())
            stack.push_back(c);
    }
    return n;
}

inline void PerfControl(const char* aCmd)
{
    static FILE* ctl = qEnvironmentVariableIsEmpty("BRC_PERF_CTL")
        ? nullptr
        : std::fopen(qgetenv("BRC_PERF_CTL").constData(), "w");
    static FILE* ack = ctl ? std::fopen(qgetenv("BRC_PERF_ACK").constData(), "r") : nullptr;
    if (!ctl)
        return;
    std::fputs(aCmd, ctl);
    std::fflush(ctl);
    char answer[16];
    if (ack)
        (void)std::fgets(answer, sizeof answer, ack);
}

// The shell with the generated map open. Map is nullptr when it did not open.
struct TProgramHost {
    TmtShell Shell;
    QTemporaryDir Dir;
    TfrmMain* Main = nullptr;
    TMindMap* Map = nullptr;
    int Topics = 0;
    int Requested = 0;
    // The panels shown besides the default ones (ids of TfrmMain's sidebars).
    explicit TProgramHost(int aTopics, const QStringList& aPanels = {})
        : Requested(aTopics)
    {
        {
            auto map = GenerateBalancedMap(aTopics);
            TmmXmlStorer().SaveToFile(map.get(), FileName(), 5);
        }
        Shell.CreateShell(QString());
        Main = Shell.MainForm();
        QObject::disconnect(Main, nullptr, qApp, nullptr);
        Main->resize(1280, 800);
        Main->show();
        Main->activateWindow();
        (void)QTest::qWaitForWindowExposed(Main);
        for (const QString& id : aPanels)
            Main->Docks()->ShowSidebar(id, false);
        Open();
    }

    ~TProgramHost() { Shell.DestroyShell(); }

    QString FileName() const { return Dir.filePath(QStringLiteral("big.vbrk")); }

    // Opens the map file (again) and waits for it to settle, with the main
    // window active.
    void Open()
    {
        TmtShell::OpenCommandLineMap(FileName());
        LateWorkMs(300);
        Map = TmtApp::Instance().ActiveMindMap();
        Topics = Map ? CountTopics(Map) : 0;
        ActivateMain();
    }

    bool IsMainActive() const { return QApplication::activeWindow() == Main; }

    // Makes the main window the active window again when another one (a
    // floating panel) took it, and waits until it is (at most 5 s). The
    // activations still queued are delivered first: one that arrives later
    // would take the keys away again.
    bool ActivateMain()
    {
        DrainEvents();
        if (!IsMainActive()) {
            Main->raise();
            Main->activateWindow();
            (void)QTest::qWaitForWindowActive(Main, 5000);
            DrainEvents();
        }
        return IsMainActive();
    }

    QWidget* Canvas() const
    {
        TfrmMMViewCntr* c = Main->ActiveViewCntr();
        return c && c->GetMindMapView() ? c->GetMindMapView()->sbClient() : nullptr;
    }

    // aTopic alone selected and the canvas focused, as a click leaves it.
    void SelectOnly(TmmTopic* aTopic)
    {
        {
            TmtUpdateScope scope(Map);
            Map->SelectSingleGlyph(aTopic);
        }
        if (QWidget* w = Canvas())
            w->setFocus();
        DrainEvents();
    }

    // A key on the canvas, then the event loop until it is quiet; the
    // milliseconds it took.
    double PressOnCanvas(Qt::Key aKey, Qt::KeyboardModifiers aMods = Qt::NoModifier)
    {
        QElapsedTimer t;
        t.start();
        QTest::keyClick(Canvas(), aKey, aMods);
        DrainEvents();
        return double(t.nsecsElapsed()) / 1e6;
    }
};

// main() of a program benchmark: the application, its own home folder (the
// settings and recent lists of the person who runs it stay untouched), the
// benchmarks, then aRelease (which frees the shells) before the application goes.
inline int RunProgramBenchMain(int argc, char** argv, const std::function<void()>& aRelease)
{
    if (!std::getenv("TZ"))
        ::setenv("TZ", ":/etc/localtime", 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QByteArray home = QDir::tempPath().toUtf8() + "/brc-bench-home-XXXXXX";
    const bool ownHome = mkdtemp(home.data()) != nullptr;
    if (ownHome) {
        qputenv("HOME", home);
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CACHE_HOME");
    }
    {
        QApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Brindlecove"));
        InstallKzWidgetUiService();
        TmtIconFont::Register();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        aRelease();
        std::printf("peak memory: %ld MiB\n", BrcPeakRssMiB());
    }
    if (ownHome)
        QDir(QString::fromUtf8(home)).removeRecursively();
    return 0;
}

} // namespace brc::bench
