/*
 * Parses the text files under /proc into snapshot lists of processes, threads and mapped files,
 * and changes nice values or ends processes through system calls. A refresh of the process list
 * records each process's start ticks beside its id, and the ending methods compare that pair with
 * /proc again before they signal, since the system reuses ids. CPU times, memory counters and
 * owner are read afresh on each call, while names, parents and thread counts stay as the last
 * refresh found them. Thread and module lists are filled on first access and then kept by their
 * process item. A timer or a direct call drives the refresh, which frees the previous items, so
 * pointers to them end there.
 */
#include "kz/ProcessInfo.h"

#include "kz/KzDateTimeUtilsU.h"
#include "kz/KzExceptionReportU.h"
#include "platform/mtExceptions.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Fields of /proc/<pid>/stat (or of a task's stat).
struct TStat {
    // Set last in ParseStat, so true means that the line was long enough and every field was
    // assigned.
    bool Valid = false;
    QString Comm;
    char State = '?';
    quint32 ParentPid = 0;
    // UTime, STime and StartTicks are in clock ticks, with StartTicks counted from boot;
    // ClockTicksPerSecond converts them.
    quint64 MinFlt = 0, MajFlt = 0, UTime = 0, STime = 0, StartTicks = 0;
    int Nice = 0;
    int NumThreads = 0;
};

// An unreadable file and an empty one both give an empty array, which the callers treat as "no
// such process" or "no data".
QByteArray ReadProcFile(const QString& aPath)
{
    QFile f(aPath);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

QString ProcPath(quint32 aPid, const char* aEntry)
{
    return QStringLiteral("/proc/%1/%2").arg(aPid).arg(QLatin1String(aEntry));
}

TStat ParseStat(const QByteArray& aText)
{
    TStat s;
    // "pid (comm) state ppid ...": comm may hold blanks and parentheses.
    const qsizetype open = aText.indexOf('(');
    // The last parenthesis is the right one because the name may contain some itself: "42 (a) b) S
    // 1 ..." gives Comm "a) b", and the split after it starts at "S".
    const qsizetype close = aText.lastIndexOf(')');
    if (open < 0 || close < open)
        return s;
    s.Comm = QString::fromUtf8(aText.mid(open + 1, close - open - 1));
    const QList<QByteArray> f = aText.mid(close + 2).split(' ');
    // The highest index used below is 19, so shorter text returns with Valid still false. Index n
    // holds stat field n + 3: f[11] is field 14, the user time.
    if (f.size() < 20)
        return s;
    // f[0] is field 3 of the stat line.
    s.State = f[0].isEmpty() ? '?' : f[0][0];
    s.ParentPid = f[1].toUInt();
    s.MinFlt = f[7].toULongLong();
    s.MajFlt = f[9].toULongLong();
    s.UTime = f[11].toULongLong();
    s.STime = f[12].toULongLong();
    s.Nice = f[16].toInt();
    s.NumThreads = f[17].toInt();
    s.StartTicks = f[19].toULongLong();
    s.Valid = true;
    return s;
}

TStat ReadStat(quint32 aPid) { return ParseStat(ReadProcFile(ProcPath(aPid, "stat"))); }

// "Key:   value kB" lines of /proc/<pid>/status.
QHash<QByteArray, quint64> ReadStatus(quint32 aPid, bool& aOk)
{
    // Keys are stored without the colon and sizes in bytes: "VmRSS: 1024 kB" becomes "VmRSS" ->
    // 1048576. Lines whose value is not a number, such as the name, are stored as 0.
    QHash<QByteArray, quint64> result;
    const QByteArray text = ReadProcFile(ProcPath(aPid, "status"));
    aOk = !text.isEmpty();
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QList<QByteArray> parts = line.mid(colon + 1).simplified().split(' ');
        quint64 value = parts.value(0).toULongLong();
        if (parts.value(1) == "kB")
            value *= 1024;
        result.insert(line.left(colon), value);
    }
    return result;
}

QString ReadExeLink(quint32 aPid)
{
    QString target = QFile::symLinkTarget(ProcPath(aPid, "exe"));
    // The kernel appends this suffix when the running executable was removed or replaced on disk;
    // without the cut, the file name would not match in FindByName.
    const QString deleted = QStringLiteral(" (deleted)");
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return target;
}

long ClockTicksPerSecond()
{
    // sysconf returns -1 on failure; the lower bound of 1 keeps the divisions by this value valid.
    static const long ticks = std::max(1L, sysconf(_SC_CLK_TCK));
    return ticks;
}

// Read once: the processor count that CpuUsage divides by.
const long gProcessorCount = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));

quint64 BootTimeSecs()
{
    for (const QByteArray& line : ReadProcFile(QStringLiteral("/proc/stat")).split('\n'))
        if (line.startsWith("btime "))
            return line.mid(6).trimmed().toULongLong();
    return 0;
}

// Local wall-clock fields of a Unix time as days since 1899-12-30.
TDateTime UnixMsToLocalDateTime(qint64 aUnixMs)
{
    return QDateTimeToDateTime(QDateTime::fromMSecsSinceEpoch(aUnixMs).toLocalTime());
}

// With 100 ticks per second, 8640000 ticks are 86400 seconds, which gives 1.0 day.
TDateTime TicksToDays(quint64 aTicks) { return double(aTicks) / double(ClockTicksPerSecond()) / 86400.0; }

[[noreturn]] void RaiseLastOsError(const QString& aWhat, int aErr)
{
    throw Exception(QStringLiteral("%1: %2").arg(aWhat, QString::fromLocal8Bit(std::strerror(aErr))));
}

void SetNice(quint32 aId, int aValue)
{
    if (setpriority(PRIO_PROCESS, id_t(aId), aValue) != 0) {
        // errno is saved at once because building the message may overwrite it. ESRCH means the
        // target has ended and is ignored.
        const int err = errno;
        if (err != ESRCH)
            RaiseLastOsError(QStringLiteral("setpriority"), err);
    }
}

// True when the process has ended (gone, a zombie, or its id now names another process).
bool ProcHasEnded(quint32 aPid, quint64 aStartTicks)
{
    // The start ticks tell a reused id apart: the same id with another start time is a different
    // process. A zombie still has a stat entry but no longer runs, so it counts as ended.
    const TStat s = ReadStat(aPid);
    return !s.Valid || s.State == 'Z' || s.State == 'X' || s.StartTicks != aStartTicks;
}

} // namespace

// ---- threads ----

void TThreadItem::SetBasePriority(int aValue)
{
    // Linux accepts a thread id here and changes that thread alone. The field is stored only after
    // SetNice returns, so a refusal that raises leaves the old value.
    SetNice(FThreadID, aValue);
    FBasePriority = aValue;
}

TThreadCollection::TThreadCollection(quint32 aProcessID)
    : FProcessID(aProcessID)
{
}

void TThreadCollection::UpdateThreads()
{
    FItems.clear();
    const QDir taskDir(QStringLiteral("/proc/%1/task").arg(FProcessID));
    for (const QString& name : taskDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const quint32 tid = name.toUInt(&ok);
        if (!ok)
            continue;
        // A thread can end between the folder listing and this read; its stat is then invalid and
        // the thread is skipped.
        const TStat s = ParseStat(ReadProcFile(taskDir.filePath(name) + QStringLiteral("/stat")));
        if (!s.Valid)
            continue;
        auto item = std::make_unique<TThreadItem>();
        item->FThreadID = tid;
        item->FOwnerProcessID = FProcessID;
        item->FBasePriority = s.Nice;
        FItems.push_back(std::move(item));
    }
    FLastUpdate = QDateTime::currentDateTime();
}

// ---- modules ----

TModuleCollection::TModuleCollection(quint32 aProcessID)
    : FProcessID(aProcessID)
{
}

void TModuleCollection::UpdateModules()
{
    FItems.clear();
    // Finds the item already made for a path, so a file mapped in several pieces yields one
    // module. The pointers stay good while FItems grows, because the vector moves only the owning
    // pointers.
    QHash<QString, TModuleItem*> byPath;
    // "start-end perms offset dev inode path"
    for (const QByteArray& line : ReadProcFile(ProcPath(FProcessID, "maps")).split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // Keeps mappings of real files: anonymous memory has no path, entries such as [heap] do
        // not start with a slash, and inode 0 means no file.
        if (f.size() < 6 || !f[5].startsWith('/') || f[4] == "0")
            continue;
        const QList<QByteArray> range = f[0].split('-');
        if (range.size() != 2)
            continue;
        const quint64 start = range[0].toULongLong(nullptr, 16);
        const quint64 end = range[1].toULongLong(nullptr, 16);
        // The path is cut from the original line, since the split above would break a path at its
        // blanks.
        const QString path = QString::fromUtf8(line.mid(line.indexOf(f[5].constData())).trimmed());
        TModuleItem*& item = byPath[path];
        if (!item) {
            auto owned = std::make_unique<TModuleItem>();
            item = owned.get();
            item->FModulePath = path;
            item->FModuleName = QFileInfo(path).fileName();
            item->FModuleID = f[4].toULongLong();
            item->FProcessID = FProcessID;
            item->FBaseAddress = start;
            FItems.push_back(std::move(owned));
        }
        // Widens the span to cover every mapping, gaps included. With 0x1000-0x3000 and then
        // 0x5000-0x6000, the base stays 0x1000 and the size grows from 0x2000 to 0x5000. For a new
        // item the size is 0, so oldEnd equals start.
        const quint64 oldEnd = item->FBaseAddress + item->FBaseSize;
        item->FBaseAddress = std::min(item->FBaseAddress, start);
        item->FBaseSize = std::max(oldEnd, end) - item->FBaseAddress;
        ++item->FLoadCount;
    }
    FLastUpdate = QDateTime::currentDateTime();
}

TModuleItem* TModuleCollection::FindByName(const QString& aName) const
{
    for (const auto& m : FItems)
        if (m->ModuleName().compare(aName, Qt::CaseInsensitive) == 0)
            return m.get();
    return nullptr;
}

// The handle is the lowest mapped address, whereas FindByID compares the inode.
TModuleItem* TModuleCollection::FindByHandle(quint64 aHandle) const
{
    for (const auto& m : FItems)
        if (m->Handle() == aHandle)
            return m.get();
    return nullptr;
}

// ---- processes ----

TProcessItem::~TProcessItem() = default;

void TProcessItem::SetPriorityClassBase(int aValue)
{
    SetNice(FProcessID, aValue);
    FPriorityClassBase = aValue;
}

int TProcessItem::CpuUsage() const
{
    const TStat before = ReadStat(FProcessID);
    if (!before.Valid)
        return 0;
    QThread::msleep(50);
    const TStat after = ReadStat(FProcessID);
    // Different start ticks mean that the id passed to another process during the sleep, so the
    // two readings cannot be subtracted.
    if (!after.Valid || after.StartTicks != before.StartTicks)
        return 0;
    const double ticks = double(after.UTime + after.STime) - double(before.UTime + before.STime);
    const double busySecs = ticks / double(ClockTicksPerSecond());
    // On 4 processors at 100 ticks per second, 10 ticks are 0.1 s of work; 0.1 / 0.05 * 100 / 4
    // gives 50 percent.
    return int(std::nearbyint(busySecs / 0.05 * 100.0 / double(gProcessorCount)));
}

TDateTime TProcessItem::CreationTime() const
{
    const TStat s = ReadStat(FProcessID);
    const quint64 boot = BootTimeSecs();
    if (!s.Valid || boot == 0)
        return 0;
    // Multiplying before dividing keeps the fraction of a second: 12345 ticks at 100 per second
    // are 123450 ms after boot.
    const qint64 ms = qint64(boot) * 1000 + qint64(s.StartTicks * 1000 / quint64(ClockTicksPerSecond()));
    return UnixMsToLocalDateTime(ms);
}

TDateTime TProcessItem::KernelTime() const
{
    const TStat s = ReadStat(FProcessID);
    return s.Valid ? TicksToDays(s.STime) : 0;
}

TDateTime TProcessItem::UserTime() const
{
    const TStat s = ReadStat(FProcessID);
    return s.Valid ? TicksToDays(s.UTime) : 0;
}

QString TProcessItem::FullPath() const
{
    // Cleared so that a code left by an earlier call is not reported; when the failed read sets
    // none, EACCES is used.
    errno = 0;
    const QString path = ReadExeLink(FProcessID);
    if (path.isEmpty())
        RaiseLastOsError(QStringLiteral("Cannot read the program path of process %1").arg(FProcessID),
            errno ? errno : EACCES);
    return path.trimmed();
}

bool TProcessItem::IsAccessible() const { return !ReadExeLink(FProcessID).isEmpty(); }

bool TProcessItem::Is64Bits() const
{
    // Opening the link itself reaches the running file even after its path was deleted.
    QFile exe(ProcPath(FProcessID, "exe"));
    if (!exe.open(QIODevice::ReadOnly))
        return true;
    const QByteArray head = exe.read(5);
    // The literal is split because a hex escape takes every hex digit that follows, and "E" is
    // one.
    if (head.size() < 5
        || !head.startsWith("\x7f"
                            "ELF"))
        return true;
    return head[4] == 2; // ELFCLASS64
}

TMemoryInfo TProcessItem::MemoryInfo() const
{
    TMemoryInfo m;
    bool ok = false;
    const QHash<QByteArray, quint64> st = ReadStatus(FProcessID, ok);
    const TStat s = ReadStat(FProcessID);
    // Both sources must be readable, or the counters would be partly zero. A key missing from a
    // readable status, as for kernel threads without memory lines, gives 0 instead.
    if (!ok || !s.Valid)
        throw Exception(QStringLiteral("Cannot read the memory counters of process %1").arg(FProcessID));
    m.PageFaultCount = s.MinFlt + s.MajFlt;
    m.PeakWorkingSetSize = st.value("VmHWM");
    m.WorkingSetSize = st.value("VmRSS");
    m.PagefileUsage = st.value("RssAnon") + st.value("VmSwap");
    m.PrivateUsage = m.PagefileUsage;
    m.PeakPagefileUsage = st.value("VmPeak");
    return m;
}

TModuleCollection& TProcessItem::Modules()
{
    // Later calls return the same list without reading again; call UpdateModules on it for fresh
    // data.
    if (!FModules) {
        FModules = std::make_unique<TModuleCollection>(FProcessID);
        FModules->UpdateModules();
    }
    return *FModules;
}

TThreadCollection& TProcessItem::Threads()
{
    if (!FThreads) {
        FThreads = std::make_unique<TThreadCollection>(FProcessID);
        FThreads->UpdateThreads();
    }
    return *FThreads;
}

QString TProcessItem::UserName() const
{
    bool ok = false;
    QFile f(ProcPath(FProcessID, "status"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (!line.startsWith("Uid:"))
            continue;
        // The line lists the real, effective, saved and file system ids in that order; the first
        // is taken.
        const uid_t uid = uid_t(line.mid(4).simplified().split(' ').value(0).toUInt(&ok));
        if (!ok)
            return QString();
        passwd pw {};
        passwd* found = nullptr;
        char buf[4096];
        if (getpwuid_r(uid, &pw, buf, sizeof buf, &found) != 0 || !found)
            return QString();
        // pw_name points into buf, so the text must be copied into a QString before the function
        // returns.
        return QString::fromLocal8Bit(found->pw_name).trimmed();
    }
    return QString();
}

bool TProcessItem::HasEnded() const { return ::ProcHasEnded(FProcessID, FStartTicks); }

qint64 TProcessItem::UserId() const
{
    for (const QByteArray& line : ReadProcFile(ProcPath(FProcessID, "status")).split('\n')) {
        if (!line.startsWith("Uid:"))
            continue;
        bool ok = false;
        const qint64 uid = line.mid(4).simplified().split(' ').value(0).toLongLong(&ok);
        return ok ? uid : -1;
    }
    return -1;
}

// Run before any signal is sent. The order matters: an ended process has no readable user id, so
// testing the owner first would report it as another user's.
bool TProcessItem::MayEnd()
{
    FLastError.clear();
    if (FProcessID == quint32(getpid())) {
        FLastError = QStringLiteral("The program does not end itself");
        return false;
    }
    if (ProcHasEnded(FProcessID, FStartTicks)) {
        FLastError = QStringLiteral("Process %1 (%2) has ended already").arg(FProcessID).arg(FExeFile);
        return false;
    }
    const qint64 uid = UserId();
    // An unknown owner is -1, which equals no user id, so the process is refused.
    if (uid != qint64(geteuid())) {
        const QString owner = UserName();
        FLastError = QStringLiteral("Process %1 (%2) belongs to another user (%3); only your own programs "
                                    "can be closed")
                         .arg(FProcessID)
                         .arg(FExeFile, owner.isEmpty() ? QString::number(uid) : owner);
        return false;
    }
    return true;
}

bool TProcessItem::WaitEnded(int aMs) const
{
    QElapsedTimer t;
    t.start();
    // Polls because the process need not be a child of this program, which rules out waiting on it
    // directly. The state is tested before the time, so aMs = 0 still makes one check.
    while (!ProcHasEnded(FProcessID, FStartTicks)) {
        if (t.elapsed() >= aMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

bool TProcessItem::CloseProcess()
{
    if (!MayEnd())
        return false;
    // A process may handle or ignore SIGTERM, so a successful send proves nothing; WaitEnded
    // decides the result.
    if (kill(pid_t(FProcessID), SIGTERM) != 0) {
        FLastError = QStringLiteral("Process %1 (%2) could not be asked to end: %3")
                         .arg(FProcessID)
                         .arg(FExeFile, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (WaitEnded(CloseWaitMs))
        return true;
    FLastError = QStringLiteral("Process %1 (%2) did not end within %3 ms")
                     .arg(FProcessID)
                     .arg(FExeFile)
                     .arg(CloseWaitMs);
    return false;
}

bool TProcessItem::TerminateProcess()
{
    if (!MayEnd())
        return false;
    if (kill(pid_t(FProcessID), SIGTERM) == 0 && WaitEnded(CloseWaitMs))
        return true;
    // Checked again before the kill: the process may have ended just after the wait, or before
    // SIGTERM reached it, and its id must not be signalled once it names another process.
    if (ProcHasEnded(FProcessID, FStartTicks))
        return true;
    if (kill(pid_t(FProcessID), SIGKILL) != 0) {
        FLastError = QStringLiteral("Process %1 (%2) could not be ended: %3")
                         .arg(FProcessID)
                         .arg(FExeFile, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // SIGKILL cannot be caught, but this returns without waiting, so HasEnded may still be false
    // for a moment.
    return true;
}

void TProcessCollection::UpdateProcesses()
{
    QDir proc(QStringLiteral("/proc"));
    if (!proc.exists())
        throw Exception(QStringLiteral("Cannot read the process list (/proc)"));
    // Cleared only after the folder test, so a failure there leaves the previous list in place.
    FItems.clear();
    for (const QString& name : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        // Only the folders named by a number are processes; the others hold system data.
        const quint32 pid = name.toUInt(&ok);
        if (!ok)
            continue;
        const TStat s = ReadStat(pid);
        if (!s.Valid)
            continue; // ended meanwhile
        auto item = std::make_unique<TProcessItem>();
        item->FProcessID = pid;
        item->FParentProcessID = s.ParentPid;
        item->FPriorityClassBase = s.Nice;
        item->FThreadsCount = s.NumThreads;
        item->FStartTicks = s.StartTicks;
        QString exe = ReadExeLink(pid);
        if (exe.isEmpty()) {
            const QByteArray cmdline = ReadProcFile(ProcPath(pid, "cmdline"));
            // Arguments are separated by zero bytes, so the text before the first one is the
            // program.
            exe = QString::fromLocal8Bit(cmdline.left(cmdline.indexOf('\0')));
        }
        exe = QFileInfo(exe).fileName().trimmed();
        item->FExeFile = exe.isEmpty() ? s.Comm : exe;
        FItems.push_back(std::move(item));
    }
    FLastUpdate = QDateTime::currentDateTime();
}

// Several processes can share a name; the first in list order is returned and is valid until the
// next refresh.
TProcessItem* TProcessCollection::FindByName(const QString& aName) const
{
    for (const auto& p : FItems)
        if (p->ExeFile().compare(aName, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

// ---- TOsProcessInfo ----

TOsProcessInfo::TOsProcessInfo(QObject* aOwner)
    : QObject(aOwner)
{
    FTimer.setInterval(1000);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        // Exceptions must not pass through Qt's event loop, so a failed timed refresh is reported
        // here and the timer keeps running.
        try {
            UpdateList();
        } catch (...) {
            KzReportCurrentException(QStringLiteral("TOsProcessInfo"));
        }
    });
}

void TOsProcessInfo::SetActive(bool aValue)
{
    if (aValue == FTimer.isActive())
        return;
    if (aValue) {
        // Started before the refresh, so handlers already see Active as true and the timer stays
        // on if this first UpdateList raises, which passes to the caller.
        FTimer.start();
        UpdateList();
    } else {
        FTimer.stop();
    }
}

void TOsProcessInfo::SetUpdateInterval(unsigned aValue)
{
    // Limited to INT_MAX because the timer takes an int and a larger value would turn negative.
    if (aValue != unsigned(FTimer.interval()))
        FTimer.setInterval(int(std::min<unsigned>(aValue, INT_MAX)));
}

void TOsProcessInfo::DoBeforeUpdateList(bool& aCancel)
{
    if (OnBeforeUpdateList)
        OnBeforeUpdateList(this, aCancel);
}

void TOsProcessInfo::DoAfterUpdateList()
{
    if (OnAfterUpdateList)
        OnAfterUpdateList(this);
}

void TOsProcessInfo::UpdateList()
{
    bool cancel = false;
    DoBeforeUpdateList(cancel);
    if (cancel)
        return;
    // If this raises, OnAfterUpdateList is not called.
    FRunningProcesses.UpdateProcesses();
    DoAfterUpdateList();
}

TProcessCollection& TOsProcessInfo::RunningProcesses()
{
    // The list can still be empty afterwards when a handler cancels the refresh.
    if (FRunningProcesses.Count() == 0)
        UpdateList();
    return FRunningProcesses;
}

TProcessItem* TOsProcessInfo::CurrentProcess() { return RunningProcesses().FindByID(quint64(getpid())); }
