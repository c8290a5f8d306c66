#pragma once

// A snapshot of the processes on the machine, read from /proc, with their threads
// and mapped modules. The snapshot changes only on UpdateList (or the timer with
// Active): items must not be kept across a refresh.
//
// Actions that end a process (CloseProcess, TerminateProcess) act on the
// processes of the user the program runs as, whoever started them; a process
// of another user, and the program itself, answer false untouched, with the
// reason in LastError. Single-thread actions (suspend, resume, terminate) do
// not exist on Linux and answer false.

#include "kz/KzTypes.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

// Memory counters of a process in bytes (0 where Linux keeps no such counter:
// the quota pool fields and PrivateWorkingSetSize).
struct TMemoryInfo {
    quint64 PageFaultCount = 0; // minor + major faults
    quint64 PeakWorkingSetSize = 0; // VmHWM
    quint64 WorkingSetSize = 0; // VmRSS
    quint64 QuotaPeakPagedPoolUsage = 0;
    quint64 QuotaPagedPoolUsage = 0;
    quint64 QuotaPeakNonPagedPoolUsage = 0;
    quint64 QuotaNonPagedPoolUsage = 0;
    quint64 PagefileUsage = 0; // private memory: RssAnon + VmSwap
    quint64 PeakPagefileUsage = 0; // VmPeak
    quint64 PrivateUsage = 0; // as PagefileUsage
    quint64 PrivateWorkingSetSize = 0;
};

// An owning list of snapshot items with the time of its last refresh.
template <class T> class TKzSnapshotCollection {
public:
    int Count() const { return int(FItems.size()); }
    T* Items(int aIndex) const { return FItems.at(size_t(aIndex)).get(); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }
    // The first item with that process, thread or module id, or null.
    T* FindByID(quint64 aID) const
    {
        for (const auto& item : FItems)
            if (item->ID() == aID)
                return item.get();
        return nullptr;
    }
    QDateTime LastUpdate() const { return FLastUpdate; }

protected:
    std::vector<std::unique_ptr<T>> FItems;
    QDateTime FLastUpdate;
};

class TThreadItem {
public:
    int BasePriority() const { return FBasePriority; }
    // Sets the thread's nice value; raises Exception when the system refuses; a
    // thread that has ended is left alone.
    void SetBasePriority(int aValue);
    quint32 OwnerProcessID() const { return FOwnerProcessID; }
    quint32 ThreadID() const { return FThreadID; }
    quint64 ID() const { return FThreadID; }
    bool ResumeThread() { return false; }
    bool SuspendThread() { return false; }
    bool TerminateThread() { return false; }
    QString ToString() const { return QString::number(FThreadID); }

private:
    friend class TThreadCollection;
    int FBasePriority = 0; // nice value
    quint32 FOwnerProcessID = 0;
    quint32 FThreadID = 0;
};

class TModuleItem {
public:
    quint64 BaseAddress() const { return FBaseAddress; }
    quint64 BaseSize() const { return FBaseSize; }
    quint64 Handle() const { return FBaseAddress; }
    int LoadCount() const { return FLoadCount; } // number of mappings of the file
    quint64 ModuleID() const { return FModuleID; }
    QString ModuleName() const { return FModuleName; }
    QString ModulePath() const { return FModulePath; }
    quint32 ProcessID() const { return FProcessID; }
    quint64 ID() const { return FModuleID; }

private:
    friend class TModuleCollection;
    quint64 FBaseAddress = 0;
    quint64 FBaseSize = 0;
    int FLoadCount = 0;
    quint64 FModuleID = 0; // the file's inode
    QString FModuleName;
    QString FModulePath;
    quint32 FProcessID = 0;
};

class TThreadCollection : public TKzSnapshotCollection<TThreadItem> {
public:
    explicit TThreadCollection(quint32 aProcessID);
    // Re-reads the threads of the owning process (an ended process leaves the list empty).
    void UpdateThreads();

private:
    quint32 FProcessID;
};

class TModuleCollection : public TKzSnapshotCollection<TModuleItem> {
public:
    explicit TModuleCollection(quint32 aProcessID);
    // Re-reads the file mappings of the owning process; empty when they cannot be read.
    void UpdateModules();
    TModuleItem* FindByName(const QString& aName) const; // ignoring case
    TModuleItem* FindByHandle(quint64 aHandle) const;

private:
    quint32 FProcessID;
};

class TProcessItem {
public:
    ~TProcessItem();
    // Name of the executable without folder (from its link in /proc, else from the
    // command line, else the kernel's short name).
    QString ExeFile() const { return FExeFile; }
    quint32 ParentProcessID() const { return FParentProcessID; }
    quint32 ProcessID() const { return FProcessID; }
    quint64 ID() const { return FProcessID; }
    int ThreadsCount() const { return FThreadsCount; }
    // The nice value; setting it raises Exception when the system refuses (a
    // process that has ended is left alone).
    int PriorityClassBase() const { return FPriorityClassBase; }
    void SetPriorityClassBase(int aValue);

    // Share of the whole machine over 50 ms, in percent; 0 when unreadable. Sleeps 50 ms.
    int CpuUsage() const;
    // Local date-time of the start; 0 when unreadable.
    TDateTime CreationTime() const;
    // CPU time spent in the kernel / in user mode, in days; 0 when unreadable.
    TDateTime KernelTime() const;
    TDateTime UserTime() const;
    // Full path of the executable; raises Exception when it cannot be read.
    QString FullPath() const;
    // Whether the process's executable link can be read (same user or privileged).
    bool IsAccessible() const;
    // From the executable's ELF class; true when it cannot be read.
    bool Is64Bits() const;
    // Raises Exception when the counters cannot be read.
    TMemoryInfo MemoryInfo() const;
    // Created on first access and owned by the item.
    TModuleCollection& Modules();
    TThreadCollection& Threads();
    // The owner's user name; empty when unknown.
    QString UserName() const;

    // Asks the process to end (SIGTERM) and waits up to CloseWaitMs; true
    // when it ended within that time.
    bool CloseProcess();
    // Asks the process to end (SIGTERM), waits up to CloseWaitMs, then kills
    // it (SIGKILL); true when it ended or the kill was sent.
    bool TerminateProcess();
    // Why the last CloseProcess or TerminateProcess refused or failed ("" after a success).
    const QString& LastError() const { return FLastError; }
    QString ToString() const { return FExeFile; }
    // The process is gone, a zombie, or its id names another process now.
    bool HasEnded() const;
    // The real user id of the process; -1 when unknown.
    qint64 UserId() const;

    static constexpr int CloseWaitMs = 1000;

private:
    friend class TProcessCollection;
    // Still the same process (not ended, not a reused id), of this program's
    // user, and not this program; otherwise false with LastError set.
    bool MayEnd();
    // Waits up to aMs for the process to end; true when it did.
    bool WaitEnded(int aMs) const;

    QString FLastError;

    QString FExeFile;
    quint32 FParentProcessID = 0;
    int FPriorityClassBase = 0;
    quint32 FProcessID = 0;
    int FThreadsCount = 0;
    quint64 FStartTicks = 0; // start time after boot in clock ticks: tells a reused id apart
    std::unique_ptr<TModuleCollection> FModules;
    std::unique_ptr<TThreadCollection> FThreads;
};

class TProcessCollection : public TKzSnapshotCollection<TProcessItem> {
public:
    // Replaces every item; raises Exception when /proc cannot be read.
    void UpdateProcesses();
    TProcessItem* FindByName(const QString& aName) const; // ignoring case
};

class TOsProcessInfo : public QObject {
public:
    explicit TOsProcessInfo(QObject* aOwner = nullptr);

    // With Active the list refreshes every UpdateInterval ms (enabling refreshes at once).
    bool Active() const { return FTimer.isActive(); }
    void SetActive(bool aValue);
    unsigned UpdateInterval() const { return unsigned(FTimer.interval()); }
    void SetUpdateInterval(unsigned aValue);

    // A handler that sets aCancel keeps the list and suppresses OnAfterUpdateList.
    std::function<void(TOsProcessInfo* aSender, bool& aCancel)> OnBeforeUpdateList;
    std::function<void(TOsProcessInfo* aSender)> OnAfterUpdateList;

    void UpdateList();
    // Refreshes first when the list is empty.
    TProcessCollection& RunningProcesses();
    // This program's own item in the current list (null when absent).
    TProcessItem* CurrentProcess();

protected:
    virtual void DoBeforeUpdateList(bool& aCancel);
    virtual void DoAfterUpdateList();

private:
    TProcessCollection FRunningProcesses;
    QTimer FTimer;
};
