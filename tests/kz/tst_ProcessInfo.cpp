/*
 * Tests the process list against live Linux processes: it reads the program's own entry, then
 * closes or terminates sleepers through their list items or by name. The helpers read /proc
 * directly, so a sleeper's state is judged apart from the classes under test. StartSleeper makes a
 * direct child and TForeignSleeper a detached program; both report success only once the sleeping
 * program has replaced the shell. The tests build or refresh the list after that point, so the
 * lookup can find the sleeper under its final name.
 */
#include "BrcTest.h"
#include "KzSysTestSupport.h"
#include "kz/KzSysUtils.h"
#include "kz/ProcessInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <unistd.h>

namespace {

// Starts "sh -c <script>" whose last step execs sleep, and waits for the exec.
bool StartSleeper(QProcess& aProc, const QString& aScript)
{
    // The script must end in exec: sleep then takes over the shell's process, so aProc.processId()
    // is the id of the sleeper itself and not of a shell waiting for it.
    aProc.start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), aScript });
    if (!aProc.waitForStarted(10000))
        return false;
    // waitForStarted only proves that the shell runs. Once the exe link points to sleep, a trap
    // placed earlier in the script is already in force, so a signal sent from here on meets the
    // intended behaviour.
    const QString exe = QStringLiteral("/proc/%1/exe").arg(aProc.processId());
    return WaitUntil(
        [&] { return QFileInfo(QFile::symLinkTarget(exe)).fileName() == QStringLiteral("sleep"); });
}

// The state letter of a process ("" when it is gone).
QString ProcState(qint64 aPid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(aPid));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray text = f.readAll();
    // The program name stands in parentheses and may itself hold spaces or ')', so the last ')' is
    // the one to count from. For "12 (a) b) S 1" the offset of 2 skips ") " and yields "S". If the
    // process vanished before the read, the text is empty and so is the result.
    return QString::fromLatin1(text.mid(text.lastIndexOf(')') + 2, 1));
}

// A zombie keeps its /proc entry until its parent reaps it, so the states Z and X count as gone
// just like a missing entry.
bool Gone(qint64 aPid)
{
    const QString st = ProcState(aPid);
    return st.isEmpty() || st == QLatin1String("Z") || st == QLatin1String("X");
}

// Another program of the same user, not started by this one: a copy of
// sleep under a name of its own, started in a session of its own by setsid,
// whose parent leaves at once (so it is nobody's child here).
class TForeignSleeper {
public:
    QString Name;
    qint64 Pid = 0;

    // aTrapTerm: the program ignores the request to end (SIGTERM).
    bool Start(bool aTrapTerm)
    {
        static int serial = 0;
        // The process id and the counter keep names distinct between test runs and between data
        // rows, so a lookup by name can't hit a sleeper of another row.
        Name = QStringLiteral("brc-other-%1-%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        const QString exe = FDir.filePath(Name);
        if (!QFile::copy(QStringLiteral("/bin/sleep"), exe)
            || !QFile::setPermissions(exe, QFile::ReadOwner | QFile::ExeOwner))
            return false;
        // The argument after the script, here the copied program's path, becomes $0. An ignored
        // signal stays ignored across exec, so the sleeper inherits the trap. The 60 seconds bound
        // its life should the destructor never run.
        const QString script
            = aTrapTerm ? QStringLiteral("trap '' TERM; exec \"$0\" 60") : QStringLiteral("exec \"$0\" 60");
        QProcess launcher;
        launcher.setStandardOutputFile(QProcess::nullDevice());
        launcher.setStandardErrorFile(QProcess::nullDevice());
        // With -f setsid forks and returns without waiting for the program, so the launcher
        // finishes quickly and its process id is of no use. Exit code 0 doesn't prove that the
        // sleeper runs either; the search below does.
        launcher.start(QStringLiteral("setsid"),
            { QStringLiteral("-f"), QStringLiteral("/bin/sh"), QStringLiteral("-c"), script, exe });
        if (!launcher.waitForFinished(10000) || launcher.exitCode() != 0)
            return false;
        return WaitUntil([this] {
            // Entries that are not processes do no harm: their exe link gives no matching file
            // name, and "self" leads to the test program. Until the exec the link still shows the
            // shell, so a match also means that the trap is set.
            for (const QString& d : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
                if (QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(d))).fileName()
                    == Name) {
                    Pid = d.toLongLong();
                    return true;
                }
            }
            return false;
        });
    }
    ~TForeignSleeper()
    {
        // Pid stays 0 when Start failed before finding the sleeper, and kill with 0 would signal
        // the test's own process group. The body runs before FDir is destroyed, so the sleeper is
        // killed before its directory is removed.
        if (Pid > 0 && !Gone(Pid))
            ::kill(pid_t(Pid), SIGKILL);
    }

private:
    QTemporaryDir FDir;
};

} // namespace

class TestProcessInfo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listHoldsOwnProcess()
    {
        TOsProcessInfo info;
        TProcessCollection& list = info.RunningProcesses();
        QVERIFY(list.Count() > 1);
        TProcessItem* self = info.CurrentProcess();
        QVERIFY(self);
        QCOMPARE(self->ProcessID(), quint32(getpid()));
        QCOMPARE(list.FindByID(quint64(getpid())), self);
        const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QCOMPARE(self->ExeFile(), exe);
        // The upper-case name shows that the lookup ignores case. Another running instance of the
        // same program could be found first, so only the file name is compared, not the item
        // pointer.
        TProcessItem* byName = list.FindByName(exe.toUpper());
        QVERIFY(byName);
        QCOMPARE(byName->ExeFile(), exe);
        QCOMPARE(self->ParentProcessID(), quint32(getppid()));

        // self is not used after the refresh; the item is fetched again and must be one that the
        // refreshed list owns.
        info.UpdateList();
        TProcessItem* again = info.CurrentProcess();
        QVERIFY(again);
        QVERIFY(std::any_of(list.begin(), list.end(), [&](const auto& p) { return p.get() == again; }));
    }

    void cancelledUpdateKeepsList()
    {
        TOsProcessInfo info;
        info.UpdateList();
        TProcessItem* before = info.CurrentProcess();
        int after = 0;
        // The handlers are set after the first update, so that one fills the list normally.
        // Setting cancel through the reference must then keep the very same item and also suppress
        // OnAfterUpdateList.
        info.OnBeforeUpdateList = [](TOsProcessInfo*, bool& cancel) { cancel = true; };
        info.OnAfterUpdateList = [&](TOsProcessInfo*) { ++after; };
        info.UpdateList();
        QCOMPARE(info.CurrentProcess(), before);
        QCOMPARE(after, 0);
    }

    void ownProcessDetails()
    {
        TOsProcessInfo info;
        TProcessItem* self = info.CurrentProcess();
        QVERIFY(self);
        QCOMPARE(self->FullPath(), QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
        QVERIFY(self->IsAccessible());
        QVERIFY(self->Is64Bits());
        QVERIFY(self->MemoryInfo().WorkingSetSize > 0);
        QVERIFY(!self->UserName().isEmpty());
        // The current time is brought to the scale of CreationTime, days in local time:
        // milliseconds since 1970 become days, are shifted by 25569, and the UTC offset is added
        // as a fraction of a day, for example 7200 / 86400 = 0.083 for two hours.
        const double age = QDateTime::currentDateTime().toMSecsSinceEpoch() / 86400000.0 + 25569.0
            + QDateTime::currentDateTime().offsetFromUtc() / 86400.0 - self->CreationTime();
        // The lower bound allows the start to seem up to 0.01 day, about 14 minutes, in the
        // future.
        QVERIFY2(age > -0.01 && age < 1, qPrintable(QString::number(age)));
        QVERIFY(self->CpuUsage() >= 0);

        TThreadCollection& threads = self->Threads();
        QVERIFY(threads.FindByID(quint64(getpid()))); // the main thread's id is the process id
        for (const auto& t : threads)
            QCOMPARE(t->OwnerProcessID(), quint32(getpid()));
        TModuleCollection& modules = self->Modules();
        QVERIFY(std::any_of(modules.begin(), modules.end(),
            [](const auto& m) { return m->ModuleName().startsWith(QStringLiteral("libQt6Core.so")); }));
    }

    void closeProcess_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("minMs");
        QTest::newRow("ends on request") << QStringLiteral("exec sleep 30") << true << 0;
        // CloseProcess gives up after 1000 ms, so 900 proves that it waited, with a margin for
        // timer inaccuracy.
        QTest::newRow("ignores the request") << QStringLiteral("trap '' TERM; exec sleep 30") << false << 900;
    }
    void closeProcess()
    {
        QFETCH(QString, script);
        QFETCH(bool, closed);
        QFETCH(int, minMs);
        QProcess child;
        QVERIFY(StartSleeper(child, script));
        TOsProcessInfo info;
        TProcessItem* item = info.RunningProcesses().FindByID(quint64(child.processId()));
        QVERIFY(item);
        QCOMPARE(item->ParentProcessID(), quint32(getpid()));
        QElapsedTimer t;
        t.start();
        QCOMPARE(item->CloseProcess(), closed);
        QVERIFY(t.elapsed() >= minMs && t.elapsed() <= 5000);
        if (!closed) {
            // A refused close leaves the child running, and the same item must still be able to
            // end it by force.
            QVERIFY(item->TerminateProcess());
            QVERIFY(child.waitForFinished(10000));
        }
        // Collects the child that closed on request. A terminated one has already finished, so the
        // call returns false at once, and the result is ignored.
        child.waitForFinished(10000);
    }

    // A program of the same user that this one did not start, ended by id
    // (close, terminate) and by name; one that ignores the request to end is
    // not closed (after the wait) but terminated.
    void otherProgramEnded_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("trapTerm");
        QTest::addColumn<bool>("result");
        QTest::newRow("close by id") << "close" << false << true;
        QTest::newRow("terminate by id") << "terminate" << false << true;
        QTest::newRow("terminate by name") << "name" << false << true;
        // The only row that expects failure: a close merely asks, whereas both ways of terminating
        // go on to force after the wait.
        QTest::newRow("close refused, waits") << "close" << true << false;
        QTest::newRow("terminate after the wait") << "terminate" << true << true;
        QTest::newRow("by name after the wait") << "name" << true << true;
    }
    void otherProgramEnded()
    {
        QFETCH(QString, how);
        QFETCH(bool, trapTerm);
        QFETCH(bool, result);
        TForeignSleeper other;
        QVERIFY(other.Start(trapTerm));
        TOsProcessInfo info;
        TProcessItem* item = info.RunningProcesses().FindByName(other.Name.toUpper());
        QVERIFY(item);
        QCOMPARE(qint64(item->ProcessID()), other.Pid);
        QVERIFY(item->ParentProcessID() != quint32(getpid()));
        QVERIFY(FindWindowlessProcess(other.Name, false)); // found, left running
        QVERIFY(!Gone(other.Pid));

        QElapsedTimer t;
        t.start();
        bool ended = false;
        if (how == QLatin1String("close"))
            ended = item->CloseProcess();
        else if (how == QLatin1String("terminate"))
            ended = item->TerminateProcess();
        else
            ended = FindWindowlessProcess(other.Name, true);
        QCOMPARE(ended, result);
        if (trapTerm)
            QVERIFY(t.elapsed() >= 900); // it had its chance to end by itself
        // The sleeper is meant to survive here, so the checks for its end are skipped and the
        // destructor of other kills it.
        if (!result) {
            QCOMPARE(item->LastError(),
                QStringLiteral("Process %1 (%2) did not end within 1000 ms").arg(other.Pid).arg(other.Name));
            QVERIFY(!Gone(other.Pid));
            return;
        }
        // Gone accepts a zombie too, so the lookup by name must miss even a sleeper that its new
        // parent hasn't reaped yet.
        QVERIFY(WaitUntil([&] { return Gone(other.Pid); }));
        QVERIFY(!FindWindowlessProcess(other.Name, false));
    }

    // The program never ends itself; another user's process is refused with
    // the reason.
    void refusedProcesses()
    {
        TOsProcessInfo info;
        TProcessItem* self = info.CurrentProcess();
        QVERIFY(self);
        QVERIFY(!self->CloseProcess());
        QVERIFY(!self->TerminateProcess());
        QCOMPARE(self->LastError(), QStringLiteral("The program does not end itself"));

        // Another user's process: as root, a sleeper run as "nobody"; otherwise
        // the first process of another user there is.
        QProcess nobody;
        qint64 pid = 0;
        if (geteuid() == 0) {
            nobody.start(QStringLiteral("setpriv"),
                { QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                    QStringLiteral("--clear-groups"), QStringLiteral("sleep"), QStringLiteral("30") });
            QVERIFY(nobody.waitForStarted(10000));
            pid = nobody.processId();
            // setpriv changes the user and then execs sleep under the same id, so right after the
            // start the process may still belong to root. A new list is built on each try until
            // both user and name are final.
            QVERIFY(WaitUntil([&] {
                TOsProcessInfo i;
                TProcessItem* p = i.RunningProcesses().FindByID(quint64(pid));
                return p && p->UserId() == 65534 && p->ExeFile() == QLatin1String("sleep");
            }));
        } else {
            // Negative user ids are passed over, as they can't name another user.
            for (const auto& p : info.RunningProcesses())
                if (p->UserId() >= 0 && p->UserId() != qint64(geteuid())) {
                    pid = p->ProcessID();
                    break;
                }
            if (pid == 0)
                QSKIP("no process of another user to try");
        }
        // The list in info may predate the sleeper started above, so it is refreshed before the
        // lookup. Items fetched earlier are not used from here on.
        info.UpdateList();
        TProcessItem* foreign = info.RunningProcesses().FindByID(quint64(pid));
        QVERIFY(foreign);
        QVERIFY(!foreign->CloseProcess());
        QVERIFY(!foreign->TerminateProcess());
        QVERIFY2(foreign->LastError().contains(QStringLiteral("belongs to another user")),
            qPrintable(foreign->LastError()));
        QVERIFY(foreign->LastError().endsWith(QStringLiteral("only your own programs can be closed")));
        QVERIFY(!Gone(pid));
        // Without root the sleeper was never started, and there is nothing to stop.
        if (nobody.state() != QProcess::NotRunning) {
            nobody.kill();
            nobody.waitForFinished(10000);
        }
    }
};

BRC_TEST_MAIN(TestProcessInfo)
#include "tst_ProcessInfo.moc"
