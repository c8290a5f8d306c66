// Memory and idle work of the whole program, as a person sees them in a
// system monitor.
//
// BM_MemoryAfterCloseAll: the real shell (main window, command table,
// panels, every service) offscreen in this process. Its resident memory
// after start-up (fresh), after opening a generated map and saving it under
// a new name (peak), and after File > Close All with the event loop run
// (after close); the ratio after close / fresh should stay under 1.2.
//
// BM_IdleCpu: the real program (the brindlecove executable of this build)
// started offscreen with a generated map, its own home and runtime folders;
// BM_IdleCpuOnX the same on an X server of its own (Xvfb, openbox);
// once it has settled, the processor time it uses in aIdleSeconds of doing
// nothing, per second (user + system, all threads, from /proc/<pid>/stat).
// The shell in this process also lists which objects' timers fired while it
// was idle with the map open (a timer that fires while nothing changes is a
// poll).
//
// The maps are written by a child process (--write-map), so that making them
// leaves nothing in this process's heap before the fresh figure is taken.
//
//   bash scripts/bench.sh bench_memory
//   bash scripts/bench.sh bench_memory --benchmark_filter=IdleCpu

#include "BenchMain.h"
#include "MapGenerator.h"

#include "kz/mtUiServices.h"
#include "model/map/mmMemoryReleaseU.h"
#include "shell/ActionsForm.h"
#include "shell/MainFormU.h"
#include "shell/mtShellU.h"
#include "storage/mmXmlStorerU.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#ifndef BRC_PROGRAM_PATH
#define BRC_PROGRAM_PATH "brindlecove"
#endif

namespace {

QString gWorkDir; // home, runtime folder and maps of this run

double RssMiB(qint64 aPid = 0)
{
    QFile f(aPid ? QStringLiteral("/proc/%1/statm").arg(aPid) : QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// User + system processor time of a process so far, in milliseconds.
double CpuMs(qint64 aPid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(aPid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray s = f.readAll();
    // The fields after the command name (which may hold blanks) in brackets.
    const QList<QByteArray> parts = s.mid(s.lastIndexOf(')') + 2).split(' ');
    if (parts.size() < 13)
        return -1;
    const double ticks = parts[11].toDouble() + parts[12].toDouble(); // utime, stime
    return ticks * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

QString MapPath(int aTopics) { return QDir(gWorkDir).filePath(QStringLiteral("gen-%1.vbrk").arg(aTopics)); }

// The generated map of aTopics topics, written once by a child process.
QString EnsureMap(int aTopics)
{
    const QString path = MapPath(aTopics);
    if (!QFile::exists(path))
        QProcess::execute(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--write-map"), path, QString::number(aTopics) });
    return path;
}

// Resident memory by kind (anonymous: heap and other private memory; file:
// pages of the libraries and files mapped).
QString RssKinds()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QStringList kinds;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("RssAnon") || line.startsWith("RssFile"))
            kinds << QString::fromLatin1(line.simplified());
    return kinds.join(QStringLiteral(", "));
}

// The largest resident anonymous mappings ("[heap]": the main thread's
// heap; "[anon]": other threads' heaps, thread stacks and memory mapped by
// libraries), as "name kB", largest first.
QStringList LargestAnonMappings(int aCount)
{
    QFile f(QStringLiteral("/proc/self/smaps"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QPair<qint64, QString>> maps;
    QString name;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 5 && parts[0].contains('-') && !line.endsWith(':')) {
            name = parts.size() >= 6 ? QString::fromLocal8Bit(parts[5]) : QStringLiteral("[anon]");
        } else if (line.startsWith("Anonymous:") && parts.size() >= 2) {
            const qint64 kb = parts[1].toLongLong();
            if (kb > 0)
                maps.append({ kb, name });
        }
    }
    std::sort(maps.begin(), maps.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList top;
    for (const auto& [kb, n] : maps.mid(0, aCount))
        top << QStringLiteral("%1 %2 kB").arg(n).arg(kb);
    return top;
}

// What the heap holds in use and keeps free (glibc), for the report.
QString HeapSummary()
{
#if defined(__GLIBC__)
    const struct mallinfo2 mi = ::mallinfo2();
    return QStringLiteral("heap in use %1 MiB, free kept %2 MiB, mapped %3 MiB")
        .arg(double(mi.uordblks) / 1048576.0, 0, 'f', 0)
        .arg(double(mi.fordblks) / 1048576.0, 0, 'f', 0)
        .arg(double(mi.hblkhd) / 1048576.0, 0, 'f', 0);
#else
    return QString();
#endif
}

// Runs the event loop for aMs as the program's own loop would (no polling).
void RunIdle(int aMs)
{
    QEventLoop loop;
    QTimer::singleShot(aMs, &loop, &QEventLoop::quit);
    loop.exec();
}

void Settle(int aMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < aMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(5);
    }
}

// The shell of this process, made once before any benchmark runs.
struct TShell {
    TmtScriptedUiService Ui;
    TmtUiServiceGuard Guard { &Ui };
    TmtShell Shell;
    double FreshMiB = 0;
    TShell()
    {
        Shell.CreateShell(QString());
        Shell.MainForm()->resize(1600, 1000);
        Shell.MainForm()->show();
        Settle(1500);
        FreshMiB = RssMiB();
        FreshHeap = HeapSummary() + QStringLiteral("; ") + RssKinds();
        FreshMaps = LargestAnonMappings(6);
    }
    QString FreshHeap;
    QStringList FreshMaps;
    ~TShell() { Shell.DestroyShell(); }
    void Run(const char* aAction) { Shell.Actions()->Action(QString::fromLatin1(aAction))->trigger(); }
};
TShell* gShell = nullptr;

// Counts the timer events delivered to each object while installed.
class TTimerCensus : public QObject {
public:
    QMap<QString, int> Fired;
    bool eventFilter(QObject* aObj, QEvent* aEvent) override
    {
        if (aEvent->type() == QEvent::Timer) {
            QString name = QString::fromLatin1(aObj->metaObject()->className());
            if (!aObj->objectName().isEmpty())
                name += QLatin1Char('/') + aObj->objectName();
            if (aObj->parent())
                name += QStringLiteral(" in ")
                    + QString::fromLatin1(aObj->parent()->metaObject()->className());
            ++Fired[name];
        }
        return false;
    }
};

void BM_MemoryAfterCloseAll(benchmark::State& state)
{
    const int topics = int(state.range(0));
    const QString source = EnsureMap(topics);
    double peak = 0;
    double after = 0;
    double open = 0;
    for (auto _ : state) {
        TmtShell::OpenCommandLineMap(source);
        Settle(500);
        open = RssMiB();
        const QString copy = QDir(gWorkDir).filePath(QStringLiteral("saved-as-%1.vbrk").arg(topics));
        QFile::remove(copy);
        gShell->Ui.FileAnswers << copy;
        gShell->Run("actFileSaveAs");
        Settle(500);
        peak = RssMiB();
        gShell->Run("actFileCloseAll");
        Settle(1500);
        after = RssMiB();
    }
    state.counters["fresh_MiB"] = gShell->FreshMiB;
    state.counters["opened_MiB"] = open;
    state.counters["saved_MiB"] = peak;
    state.counters["closed_MiB"] = after;
    state.counters["closed_per_fresh"] = after / gShell->FreshMiB;
    std::printf(
        "topics %d: fresh %.0f MiB, opened %.0f MiB, after Save As %.0f MiB, after Close All %.0f MiB "
        "(%.2f x fresh)\n",
        topics, gShell->FreshMiB, open, peak, after, after / gShell->FreshMiB);
    std::printf("  fresh: %s\n  after Close All: %s\n", qPrintable(gShell->FreshHeap),
        qPrintable(HeapSummary() + QStringLiteral("; ") + RssKinds()));
    std::printf("  largest anonymous mappings fresh: %s\n  after Close All: %s\n",
        qPrintable(gShell->FreshMaps.join(QStringLiteral(", "))),
        qPrintable(LargestAnonMappings(6).join(QStringLiteral(", "))));
}

// The shell of this process with a map open and nothing happening: the
// objects whose timers fire. Its processor time is the process's own.
void BM_IdleTimersInShell(benchmark::State& state)
{
    const QString source = EnsureMap(10000);
    TmtShell::OpenCommandLineMap(source);
    Settle(3000);
    TTimerCensus census;
    double cpu = 0;
    const int seconds = int(state.range(0));
    for (auto _ : state) {
        qApp->installEventFilter(&census);
        const double before = CpuMs(QCoreApplication::applicationPid());
        RunIdle(seconds * 1000);
        cpu = (CpuMs(QCoreApplication::applicationPid()) - before) / seconds;
        qApp->removeEventFilter(&census);
    }
    gShell->Run("actFileCloseAll");
    Settle(500);
    int total = 0;
    for (auto it = census.Fired.cbegin(); it != census.Fired.cend(); ++it) {
        std::printf("  timer fired while idle: %s x%d\n", qPrintable(it.key()), it.value());
        total += it.value();
    }
    state.counters["timer_events_per_s"] = double(total) / seconds;
    state.counters["cpu_ms_per_s"] = cpu;
}

// An X server of this benchmark's own (Xvfb) with the openbox window manager
// when it is installed; nothing when Xvfb is missing.
class TOwnXServer {
public:
    TOwnXServer()
    {
        // Xvfb writes the display number it chose to the given descriptor.
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        FServer.setProgram(QStringLiteral("Xvfb"));
        FServer.setArguments({ QStringLiteral("-displayfd"), QString::number(fds[1]),
            QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1600x1000x24"),
            QStringLiteral("-nolisten"), QStringLiteral("tcp") });
        FServer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FServer.setChildProcessModifier([fd = fds[0]] { ::close(fd); });
        FServer.start();
        ::close(fds[1]);
        char buf[32] = {};
        const bool started = FServer.waitForStarted(5000);
        const ssize_t n = started ? ::read(fds[0], buf, sizeof buf - 1) : -1;
        ::close(fds[0]);
        if (n <= 0)
            return;
        Display = QStringLiteral(":%1").arg(QString::fromLatin1(buf).trimmed());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), Display);
        FWm.setProcessEnvironment(env);
        FWm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FWm.start(QStringLiteral("openbox"), {});
        if (FWm.waitForStarted(5000))
            QThread::msleep(500);
    }
    ~TOwnXServer()
    {
        for (QProcess* p : { &FWm, &FServer })
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000))
                    p->kill();
                p->waitForFinished(3000);
            }
    }
    QString Display; // empty when the server did not start

private:
    QProcess FServer;
    QProcess FWm;
};

// The real program started with a map, left alone. aPlatform: the Qt
// platform it runs on ("offscreen", or "xcb" on aDisplay).
void RunIdleProgram(benchmark::State& state, const QString& aPlatform, const QString& aDisplay)
{
    const int topics = int(state.range(0));
    const int seconds = int(state.range(1));
    const QString source = EnsureMap(topics);
    const QString home = QDir(gWorkDir).filePath(QStringLiteral("program-home"));
    const QString runtime = QDir(gWorkDir).filePath(QStringLiteral("program-run"));
    QDir().mkpath(home);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    double perSecond = -1;
    double rss = 0;
    for (auto _ : state) {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        env.remove(QStringLiteral("XDG_CACHE_HOME"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), aPlatform);
        if (!aDisplay.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), aDisplay);
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(BRC_PROGRAM_PATH), { source });
        if (!program.waitForStarted(10000)) {
            state.SkipWithError("the program did not start");
            return;
        }
        const qint64 pid = program.processId();
        // Settled: a second in which it used under 20 ms (at most a minute).
        QElapsedTimer waited;
        waited.start();
        double last = CpuMs(pid);
        while (waited.elapsed() < 60000) {
            QThread::msleep(1000);
            const double now = CpuMs(pid);
            if (now < 0 || now - last < 20)
                break;
            last = now;
        }
        QThread::msleep(1000);
        const double before = CpuMs(pid);
        QThread::msleep(seconds * 1000);
        const double afterCpu = CpuMs(pid);
        rss = RssMiB(pid);
        if (before >= 0 && afterCpu >= 0)
            perSecond = (afterCpu - before) / seconds;
        program.kill();
        program.waitForFinished(10000);
    }
    state.counters["cpu_ms_per_s"] = perSecond;
    state.counters["rss_MiB"] = rss;
    state.counters["topics"] = topics;
    std::printf(
        "idle program (%s) with %d topics: %.2f ms of processor time per second over %d s, %.0f MiB\n",
        qPrintable(aPlatform), topics, perSecond, seconds, rss);
}

void BM_IdleCpu(benchmark::State& state) { RunIdleProgram(state, QStringLiteral("offscreen"), QString()); }

// The same on a real X server (Xvfb, with openbox when installed): what the
// window system adds (events, timers of the platform plugin).
void BM_IdleCpuOnX(benchmark::State& state)
{
    TOwnXServer x;
    if (x.Display.isEmpty()) {
        state.SkipWithError("Xvfb did not start");
        for (auto _ : state) { }
        return;
    }
    RunIdleProgram(state, QStringLiteral("xcb"), x.Display);
}

int WriteMap(const char* aPath, int aTopics)
{
    int argc = 1;
    char name[] = "bench_memory";
    char* argv[] = { name, nullptr };
    QGuiApplication app(argc, argv);
    auto map = brc::bench::GenerateBalancedMap(aTopics);
    return TmmXmlStorer().SaveToFile(map.get(), QString::fromLocal8Bit(aPath), 5) ? 0 : 1;
}

} // namespace

BENCHMARK(BM_MemoryAfterCloseAll)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleTimersInShell)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleCpu)->Args({ 10000, 10 })->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleCpuOnX)->Args({ 10000, 10 })->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (!std::getenv("TZ"))
        ::setenv("TZ", ":/etc/localtime", 0);
    if (argc == 4 && std::strcmp(argv[1], "--write-map") == 0)
        return WriteMap(argv[2], std::atoi(argv[3]));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program does; BRC_BENCH_DEFAULT_HEAP=1 keeps the C library's
    // defaults (and its MALLOC_ environment settings) to compare.
    if (qEnvironmentVariableIsEmpty("BRC_BENCH_DEFAULT_HEAP"))
        MmConfigureHeap();
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/brc-bench-memory-XXXXXX"));
    gWorkDir = work.path();
    // The shell's settings and recent lists go to a home of its own.
    QDir().mkpath(gWorkDir + QStringLiteral("/home"));
    qputenv("HOME", QFile::encodeName(gWorkDir + QStringLiteral("/home")));
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CACHE_HOME");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Brindlecove"));
    benchmark::Initialize(&argc, argv);
    {
        TShell shell;
        gShell = &shell;
        benchmark::RunSpecifiedBenchmarks();
        gShell = nullptr;
    }
    benchmark::Shutdown();
    std::printf("peak memory: %ld MiB\n", BrcPeakRssMiB());
    return 0;
}
