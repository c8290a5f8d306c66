#include "BrcTest.h"
#include "KzSysTestSupport.h"
#include "kz/ProcessInfo.h"

#include <QFileInfo>
#include <QProcess>
#include <unistd.h>

namespace {

// Starts "sh -c <script>" whose last step execs sleep, and waits for the exec.
bool StartSleeper(QProcess& aProc, const QString& aScript)
{
    aProc.start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), aScript });
    if (!aProc.waitForStarted(10000))
        return false;
    const QString exe = QStringLiteral("/proc/%1/exe").arg(aProc.processId());
    return WaitUntil(
        [&] { return QFileInfo(QFile::symLinkTarget(exe)).fileName() == QStringLiteral("sleep"); });
}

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
        TProcessItem* byName = list.FindByName(exe.toUpper());
        QVERIFY(byName);
        QCOMPARE(byName->ExeFile(), exe);
        QCOMPARE(self->ParentProcessID(), quint32(getppid()));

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
        const double age = QDateTime::currentDateTime().toMSecsSinceEpoch() / 86400000.0 + 25569.0
            + QDateTime::currentDateTime().offsetFromUtc() / 86400.0 - self->CreationTime();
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
            QVERIFY(item->TerminateProcess());
            QVERIFY(child.waitForFinished(10000));
        }
        child.waitForFinished(10000);
    }

    void foreignProcessesAreLeftAlone()
    {
        TOsProcessInfo info;
        for (quint32 pid : { quint32(getppid()), quint32(getpid()) }) {
            TProcessItem* item = info.RunningProcesses().FindByID(pid);
            QVERIFY(item);
            QVERIFY(!item->CloseProcess());
            QVERIFY(!item->TerminateProcess());
        }
        QCOMPARE(getppid() > 1, true); // the parent is still there
    }
};

BRC_TEST_MAIN(TestProcessInfo)
#include "tst_ProcessInfo.moc"
