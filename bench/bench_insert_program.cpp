// One keyboard insertion in the running program: the real shell (main window,
// command table, dialog service, docked panels, every registered service) on
// the offscreen platform with a generated map of 10,000 or 100,000 topics
// open from a file, a topic in the middle of the map selected. Each iteration
// presses Insert (the key of Insert Subtopic) on the map canvas and then runs
// the event loop until nothing is pending: the view's key handling, the
// command, every observer and panel that hears of the change, the layout and
// the repaint are all inside the figure.
//
// The first insertion after the open is timed apart ("first ms"). Outside
// the timed part the caption editor the insertion opens is closed
// with Esc, the insertion is undone and the topic selected again, so every
// iteration starts from the same map. Work that timers run later than the
// quiet point (within 100 ms after it) is counted apart as "late ms" (thread
// CPU time), so deferred work does not go unseen.
//
//   BUILD_DIR=build/bench bash scripts/bench.sh bench_insert_program
//       (add --benchmark_min_time=1s)

#include "BenchMain.h"
#include "MapGenerator.h"

#include "controller/mtControllerU.h"
#include "kz/widgets/KzWidgetUiServiceU.h"
#include "model/TMindMap.h"
#include "model/TmmTopic.h"
#include "platform/mtIconFont.h"
#include "shell/ActionsForm.h"
#include "shell/MMViewCntrU.h"
#include "shell/MainFormU.h"
#include "shell/mtShellU.h"
#include "storage/mmXmlStorerU.h"
#include "view/canvas/MMViewForm.h"
#include "view/canvas/mtMapCanvas.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

double InsProgThreadCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Runs the event loop until a pass finds nothing to do.
void InsProgDrain()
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
double InsProgLate(int aMs)
{
    const double cpu = InsProgThreadCpuMs();
    QEventLoop loop;
    QTimer::singleShot(aMs, &loop, &QEventLoop::quit);
    loop.exec();
    return InsProgThreadCpuMs() - cpu;
}

int InsProgTopicCount(TMindMap* aMap)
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

struct TInsProgHost {
    TmtShell Shell;
    QTemporaryDir Dir;
    TfrmMain* Main = nullptr;
    TMindMap* Map = nullptr;
    TmmTopic* Target = nullptr;
    int Topics = 0;
    int Requested = 0;
    int Children = 0; // the target's sub-topics before an insertion
    double FirstMs = 0;

    explicit TInsProgHost(int aTopics)
        : Requested(aTopics)
    {
        {
            auto map = brc::bench::GenerateBalancedMap(aTopics);
            TmmXmlStorer().SaveToFile(map.get(), Dir.filePath(QStringLiteral("big.vbrk")), 5);
        }
        Shell.CreateShell(QString());
        Main = Shell.MainForm();
        QObject::disconnect(Main, nullptr, qApp, nullptr);
        Main->resize(1280, 800);
        Main->show();
        Main->activateWindow();
        (void)QTest::qWaitForWindowExposed(Main);
        TmtShell::OpenCommandLineMap(Dir.filePath(QStringLiteral("big.vbrk")));
        InsProgLate(300);
        Map = TmtApp::Instance().ActiveMindMap();
        if (!Map)
            return;
        Topics = InsProgTopicCount(Map);
        Target = brc::bench::MiddleTopicAtLevel(*Map, 3);
        Children = Target->GetChildCount(false);
        Select();
        // The first insertion after the open, timed apart: it may pay for
        // what the open left to be done on first use.
        QElapsedTimer t;
        t.start();
        QTest::keyClick(Canvas(), Qt::Key_Insert);
        InsProgDrain();
        FirstMs = double(t.nsecsElapsed()) / 1e6;
        Restore();
    }

    ~TInsProgHost() { Shell.DestroyShell(); }

    QWidget* Canvas() const
    {
        TfrmMMViewCntr* c = Main->ActiveViewCntr();
        return c && c->GetMindMapView() ? c->GetMindMapView()->sbClient() : nullptr;
    }

    void Select()
    {
        {
            TmtUpdateScope scope(Map);
            Map->SelectSingleGlyph(Target);
        }
        if (QWidget* w = Canvas())
            w->setFocus();
        InsProgDrain();
    }

    // Back to the map as it was: the caption editor closed, the new topic
    // gone, the target selected.
    void Restore()
    {
        if (QWidget* w = QApplication::focusWidget())
            QTest::keyClick(w, Qt::Key_Escape);
        InsProgDrain();
        if (Target->GetChildCount(false) != Children)
            TmtApp::Instance().Undo();
        InsProgDrain();
        Select();
    }
};

// With BRC_PERF_CTL and BRC_PERF_ACK naming the control and answer fifos of
// `perf record -D -1 --control fifo:CTL,ACK`, only the timed part is recorded.
void InsProgPerf(const char* aCmd)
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

// One shell at a time; freed before the application object.
std::unique_ptr<TInsProgHost> gInsProgHost;

TInsProgHost& InsProgHost(int aTopics)
{
    if (!gInsProgHost || gInsProgHost->Requested != aTopics) {
        gInsProgHost.reset();
        gInsProgHost = std::make_unique<TInsProgHost>(aTopics);
    }
    return *gInsProgHost;
}

void BM_InsertSubtopicByKey(benchmark::State& state)
{
    TInsProgHost& host = InsProgHost(int(state.range(0)));
    if (!host.Map || !host.Canvas()) {
        state.SkipWithError("the map did not open");
        return;
    }
    double late = 0;
    int wrong = 0;
    for (auto _ : state) {
        const bool perfMain = !qEnvironmentVariableIsSet("BRC_PERF_LATE");
        if (perfMain)
            InsProgPerf("enable\n");
        QTest::keyClick(host.Canvas(), Qt::Key_Insert);
        InsProgDrain();
        if (perfMain)
            InsProgPerf("disable\n");
        state.PauseTiming();
        if (host.Target->GetChildCount(false) != host.Children + 1)
            ++wrong;
        if (qEnvironmentVariableIsSet("BRC_PERF_LATE"))
            InsProgPerf("enable\n");
        late += InsProgLate(100);
        if (qEnvironmentVariableIsSet("BRC_PERF_LATE"))
            InsProgPerf("disable\n");
        host.Restore();
        if (host.Target->GetChildCount(false) != host.Children)
            ++wrong;
        state.ResumeTiming();
    }
    if (wrong)
        state.SkipWithError("an insertion or its undo did not happen");
    state.counters["late ms"] = benchmark::Counter(late, benchmark::Counter::kAvgIterations);
    state.counters["topics"] = host.Topics;
    state.counters["first ms"] = host.FirstMs;
}

BENCHMARK(BM_InsertSubtopicByKey)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("TZ"))
        ::setenv("TZ", ":/etc/localtime", 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Its own home folder: the settings and recent lists of the person who
    // runs the benchmark stay untouched.
    QByteArray home = QDir::tempPath().toUtf8() + "/brc-bench-home-XXXXXX";
    const bool ownHome = mkdtemp(home.data()) != nullptr;
    if (ownHome) {
        qputenv("HOME", home);
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CACHE_HOME");
    }
    int rc = 0;
    {
        QApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Brindlecove"));
        InstallKzWidgetUiService();
        TmtIconFont::Register();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        gInsProgHost.reset();
        std::printf("peak memory: %ld MiB\n", BrcPeakRssMiB());
    }
    if (ownHome)
        QDir(QString::fromUtf8(home)).removeRecursively();
    return rc;
}
