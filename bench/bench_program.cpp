// The whole program as a person starts it: the Release binary of the program
// run with a map file as its argument, from the moment the process is created
// until the map view has been painted the first time, and the child's peak
// memory. The maps are the generated benchmark maps of 1,000, 10,000 and
// 100,000 topics (bench/MapGenerator.h), saved once into a temporary folder.
// Targets: 1,000 topics with a peak under 70 MiB; 10,000 topics painted under
// 0.4 s; 100,000 topics under 2 s with a peak under 500 MB.
//
// The program reports its own steps when BRC_STARTUP_TRACE is set ("quit":
// and ends after that first paint); this driver reads them from the child's
// stderr and shows each step's milliseconds as a counter:
//   main      process start and library loading, until main() runs
//   application the application object (platform plugin, system fonts)
//   settings  instance channel, settings, topic and icon fonts
//   window    main window, command table, skin, language, menus and toolbars
//   panels    the docked sidebars
//   shown     services wired, saved bounds applied, window shown
//   loop      the event loop's first pass (the window laid out and painted)
//   parsed    map file read and its document parsed (the map opens once the
//             window is on screen: exposed and painted)
//   read      topic sizes and layout of the map read
//   view      its tab and view
//   opened    the rest of the open (update scope closed, observers, start page)
//   painted   the first paint of the map view, until the event loop runs again
// "frame ms" is when the window was first painted (since the process began):
// the person sees the window, with the progress of the opening in its status
// bar, while the map is read. Target at 100,000 topics: under 300 ms.
// The iteration time is the time from before the child was spawned until its
// "painted" line arrived. "cpu ms" is the processor time the program used
// until then (all its threads; on a loaded machine the wall time also holds
// the waits for a processor), "peak MiB" its peak resident memory until then
// (the program's own VmHWM: the child's ru_maxrss is no measure here, since
// exec keeps the high-water mark of the spawning process's memory in it).
//
// BM_CloseMapTab closes the map's tab after that first paint, as the tab's
// close button does (BRC_STARTUP_TRACE=close), and times it until the event
// loop runs again ("close ms"; target at 100,000 topics: under 300 ms).
//
//   bash scripts/bench.sh bench_program [--benchmark_filter=/100000]
//
// Each case runs the program once first, unmeasured (its settings exist and
// the file is in the page cache afterwards: a person's second start). Every
// run has a private home, XDG folders and runtime folder (its own instance
// channel); BRC_BENCH_MAP_DIR keeps the generated maps in that folder. The
// child's platform is "offscreen" unless BRC_PROGRAM_PLATFORM
// names another (e.g. "xcb" under xvfb-run -a). BRC_PROGRAM overrides the
// program binary.

#include "BenchMain.h"
#include "MapGenerator.h"

#include "storage/mmXmlStorerU.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// The build names the program's binary (bench/CMakeLists.txt).
#ifndef BRC_PROGRAM_FILE
#define BRC_PROGRAM_FILE "brindlecove"
#endif

namespace {

// The steps the program reports, in their order.
const char* const ProgramSteps[] = { "main", "application", "settings", "window", "panels", "shown", "loop",
    "parsed", "read", "view", "opened", "paint", "painted" };

// A map of a central topic and one main topic whose caption holds aChars
// characters: lines of words, as a pasted text of pages would be. Its file is
// small (the text repeats), its caption long.
std::unique_ptr<TMindMap> HugeCaptionMap(int aChars)
{
    auto map = brc::bench::GenerateBalancedMap(2);
    const QString line
        = QStringLiteral("The quick brown fox jumps over the lazy dog while the caption goes on ");
    QString text;
    text.reserve(aChars);
    int n = 0;
    while (text.size() < aChars) {
        text += line;
        if (++n % 2 == 0)
            text += u'\n';
    }
    text.truncate(aChars);
    {
        TmtUpdateScope scope(map.get());
        map->GetRootTopic()->GetFirstChild()->SetShapeText(text);
    }
    return map;
}

struct TProgramCase {
    QTemporaryDir Dir;
    QString MapFile;
};

TProgramCase& ProgramCase(int aTopics)
{
    static std::map<int, std::unique_ptr<TProgramCase>> cases;
    auto& c = cases[aTopics];
    if (!c) {
        c = std::make_unique<TProgramCase>();
        // BRC_BENCH_MAP_DIR keeps the maps there, for profiling the program
        // on them; an existing one is used again.
        const QString keep = qEnvironmentVariable("BRC_BENCH_MAP_DIR");
        c->MapFile = (keep.isEmpty() ? c->Dir.path() : keep) + QStringLiteral("/map%1.vbrk").arg(aTopics);
        if (keep.isEmpty() || !QFile::exists(c->MapFile)) {
            auto map = aTopics > 0 ? brc::bench::GenerateBalancedMap(aTopics) : HugeCaptionMap(-aTopics);
            TmmXmlStorer().SaveToFile(map.get(), c->MapFile, 5);
        }
    }
    return *c;
}

std::string ProgramFile()
{
    if (const char* p = std::getenv("BRC_PROGRAM"); p && *p)
        return p;
    return BRC_PROGRAM_FILE;
}

struct TProgramRun {
    bool Ok = false;
    int ExitCode = -1;
    double TotalMs = 0; // spawn until the "painted" line
    std::map<std::string, double> StepMs; // the program's own figure, since its start
    double PaintedCpuMs = 0; // processor time of the program until "painted"
    long PaintedPeakMiB = 0; // its peak resident memory until then
    std::string Error;
};

// Runs the program once on aMapFile with a private session under aSession;
// aTrace is the start-up trace's mode ("quit" or "close").
TProgramRun RunProgram(const QString& aMapFile, const QString& aSession, const char* aTrace = "quit")
{
    TProgramRun run;
    for (const char* sub : { "home/Documents", "config", "data", "cache", "run" })
        QDir().mkpath(aSession + QLatin1Char('/') + QLatin1String(sub));
    QFile::setPermissions(aSession + QStringLiteral("/run"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const char* platform = std::getenv("BRC_PROGRAM_PLATFORM");
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        const std::string name = v.substr(0, v.find('='));
        if (name != "HOME" && name.rfind("XDG_", 0) != 0 && name != "QT_QPA_PLATFORM"
            && name != "BRC_STARTUP_TRACE")
            env.push_back(v);
    }
    const std::string s = aSession.toStdString();
    env.push_back("HOME=" + s + "/home");
    env.push_back("XDG_CONFIG_HOME=" + s + "/config");
    env.push_back("XDG_DATA_HOME=" + s + "/data");
    env.push_back("XDG_CACHE_HOME=" + s + "/cache");
    env.push_back("XDG_RUNTIME_DIR=" + s + "/run");
    env.push_back(std::string("QT_QPA_PLATFORM=") + (platform && *platform ? platform : "offscreen"));
    env.push_back(std::string("BRC_STARTUP_TRACE=") + aTrace);
    env.push_back("BRC_ISSUE_SERVER_URL=http://127.0.0.1:9/api");
    std::vector<char*> envp;
    for (std::string& v : env)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = ProgramFile();
    std::string map = aMapFile.toStdString();
    char* argv[] = { program.data(), map.data(), nullptr };

    int pipeFd[2];
    if (pipe(pipeFd) != 0) {
        run.Error = "no pipe";
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFd[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFd[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFd[1]);
    if (rc != 0) {
        close(pipeFd[0]);
        run.Error = "cannot start " + program + ": " + std::strerror(rc);
        return run;
    }
    // The child's stderr, line by line; the time the "painted" line arrives.
    std::string pending;
    std::string tail; // its last lines, for the error message
    char buf[4096];
    for (;;) {
        const ssize_t n = read(pipeFd[0], buf, sizeof buf);
        if (n <= 0)
            break;
        pending.append(buf, size_t(n));
        for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            char step[64];
            double ms = 0;
            double delta = 0;
            double cpu = 0;
            long rss = 0;
            long peak = 0;
            if (std::sscanf(line.c_str(), "startup: %63s %lf ms (+%lf) cpu %lf ms rss %ld MiB peak %ld MiB",
                    step, &ms, &delta, &cpu, &rss, &peak)
                == 6) {
                run.StepMs[step] = ms;
                if (std::strcmp(step, "painted") == 0) {
                    run.TotalMs
                        = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                              .count();
                    run.PaintedCpuMs = cpu;
                    run.PaintedPeakMiB = peak;
                }
            } else {
                tail = (tail + line + "\n").substr(tail.size() > 2000 ? tail.size() - 2000 : 0);
            }
        }
    }
    close(pipeFd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.Ok = run.ExitCode == 0 && run.TotalMs > 0;
    if (!run.Ok)
        run.Error
            = "exit " + std::to_string(run.ExitCode) + (run.TotalMs > 0 ? "" : ", no paint") + ":\n" + tail;
    return run;
}

// A first start, not measured (it writes the session's settings); False
// when the program did not paint, which skips the benchmark with its output.
bool FirstStart(benchmark::State& state, const TProgramCase& aCase, const QString& aSession)
{
    const TProgramRun first = RunProgram(aCase.MapFile, aSession);
    if (!first.Ok)
        state.SkipWithError(first.Error.c_str());
    return first.Ok;
}

void BM_StartToPainted(benchmark::State& state)
{
    const int topics = int(state.range(0));
    TProgramCase& c = ProgramCase(topics);
    const QString session = c.Dir.filePath(QStringLiteral("session"));
    if (!FirstStart(state, c, session))
        return;
    std::map<std::string, double> stepSum;
    double peakMiB = 0;
    double cpuMs = 0;
    double frameMs = 0;
    int runs = 0;
    for (auto _ : state) {
        TProgramRun run = RunProgram(c.MapFile, session);
        if (!run.Ok) {
            state.SkipWithError(run.Error.c_str());
            return;
        }
        state.SetIterationTime(run.TotalMs / 1000.0);
        double before = 0;
        for (const char* step : ProgramSteps) {
            const auto it = run.StepMs.find(step);
            if (it == run.StepMs.end())
                continue;
            stepSum[step] += it->second - before;
            before = it->second;
        }
        peakMiB = std::max(peakMiB, double(run.PaintedPeakMiB));
        cpuMs += run.PaintedCpuMs;
        frameMs += run.StepMs["frame"];
        ++runs;
    }
    state.counters["frame ms"] = frameMs / std::max(runs, 1);
    // The steps' own milliseconds (each since the one before), on average.
    for (const char* step : ProgramSteps)
        if (std::strcmp(step, "paint") != 0)
            state.counters[step] = stepSum[step] / std::max(runs, 1);
    // "painted" counts from the start of the paint: the whole first paint.
    state.counters["painted"] += stepSum["paint"] / std::max(runs, 1);
    state.counters["peak MiB"] = peakMiB;
    state.counters["cpu ms"] = cpuMs / std::max(runs, 1);
    state.SetLabel((topics > 0 ? QStringLiteral("%1 topics").arg(topics)
                               : QStringLiteral("a caption of %1 characters").arg(-topics))
                       .toStdString());
}

// The map's tab closed after the first paint, until the event loop runs again.
void BM_CloseMapTab(benchmark::State& state)
{
    const int topics = int(state.range(0));
    TProgramCase& c = ProgramCase(topics);
    const QString session = c.Dir.filePath(QStringLiteral("session"));
    if (!FirstStart(state, c, session))
        return;
    for (auto _ : state) {
        TProgramRun run = RunProgram(c.MapFile, session, "close");
        const auto closed = run.StepMs.find("closed");
        if (!run.Ok || closed == run.StepMs.end()) {
            state.SkipWithError(run.Ok ? "the tab did not close" : run.Error.c_str());
            return;
        }
        state.SetIterationTime((closed->second - run.StepMs["painted"]) / 1000.0);
    }
    state.SetLabel(QStringLiteral("%1 topics").arg(topics).toStdString());
}

// The same file read by the storage alone in this process (parsed and laid
// out), to set beside the program's "parsed" and "read" steps.
void BM_ReadMapInProcess(benchmark::State& state)
{
    TProgramCase& c = ProgramCase(int(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<TMindMap> map = TmmXmlStorer().LoadFromFile(c.MapFile, QString());
        benchmark::DoNotOptimize(map.get());
    }
    state.counters["peak MiB"] = double(BrcPeakRssMiB());
}

} // namespace

BENCHMARK(BM_ReadMapInProcess)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToPainted)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// A negative argument: the map of one caption of that many characters.
BENCHMARK(BM_StartToPainted)->Arg(-20000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CloseMapTab)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BRC_BENCH_MAIN();
