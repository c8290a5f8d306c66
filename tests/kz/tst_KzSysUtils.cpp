/*
 * Checks the system helpers: program and machine facts, clipboard retries, opening files and
 * links, showing a file in a file manager, and finding a process. Where a real call would start
 * programs or open windows, a launcher that records its calls is installed, and the tests compare
 * what it recorded. The clipboard, launcher and confirmation callback are global, so small guard
 * objects swap them in for one test and put the former ones back at scope end. The process search
 * and one clipboard test use the real system.
 */
#include "BrcTest.h"
#include "KzSysTestSupport.h"
#include "kz/KzShellLauncherU.h"
#include "kz/KzSysUtils.h"
#include "platform/mtExceptions.h"

#include <QClipboard>
#include <QDBusMessage>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

// Fails the first FailCount calls of each kind, then works like a clipboard.
class TFlakyClipboard : public IKzClipboardText {
public:
    // With 3, calls 1 to 3 throw and call 4 succeeds.
    int FailCount = 0;
    // Counts failed calls as well, so it shows how many tries were made.
    int Calls = 0;
    QString Text = QStringLiteral("clip");

    void SetText(const QString& aText) override
    {
        // Comes before the assignment, so a failed call leaves Text as it was.
        Fail();
        Text = aText;
    }

private:
    void Fail()
    {
        // Counted before the comparison, so the first message reads "busy 1" and the number
        // matches the try.
        ++Calls;
        if (Calls <= FailCount)
            throw EConvertError(QStringLiteral("busy %1").arg(Calls));
    }
};

// Installs a clipboard for its lifetime and restores the one that SetKzClipboardText returned. It
// does not own the object, so the clipboard must be declared before the guard: locals are
// destroyed in reverse order, and the global pointer is then reset while its target still exists.
class TClipboardGuard {
public:
    explicit TClipboardGuard(IKzClipboardText* a)
        : FPrev(SetKzClipboardText(a))
    {
    }
    ~TClipboardGuard() { SetKzClipboardText(FPrev); }

private:
    IKzClipboardText* FPrev;
};

// Does the same for the callback that approves risky targets. An empty callback is a valid
// argument and means that nobody can be asked.
class TConfirmGuard {
public:
    explicit TConfirmGuard(TKzConfirmRunProc a)
        : FPrev(SetShellOpenConfirmation(std::move(a)))
    {
    }
    ~TConfirmGuard() { SetShellOpenConfirmation(FPrev); }

private:
    TKzConfirmRunProc FPrev;
};

// Creates a file in the temporary directory and returns its full path. The file disappears with
// the directory object, so that must outlive every use of the path.
QString WriteFile(const QTemporaryDir& aDir, const QString& aName, const QByteArray& aData, bool aExecutable)
{
    const QString path = aDir.filePath(aName);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(aData);
    f.close();
    if (aExecutable)
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    return path;
}

} // namespace

class TestKzSysUtils : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void programAndMachineFacts()
    {
        // Dates are doubles that count days, with Unix second 0 at day 25569. That is why the
        // offset below is divided by 86400.
        QCOMPARE(UnixSecondsToDateTime(0), 25569.0);
        // This link leads to the running program, and QFileInfo follows it, so the time is that of
        // the program file.
        const qint64 written = QFileInfo(QStringLiteral("/proc/self/exe")).lastModified().toSecsSinceEpoch();
        QCOMPARE(GetExeLinkTime(false), UnixSecondsToDateTime(written));
        // The offset is taken for the moment the file was written, not for now, because daylight
        // saving may differ between the two. Two hours, for example, are 7200 / 86400, about 0.083
        // days. The tolerance below, 1e-6 days, is under a tenth of a second and absorbs rounding.
        const double offsetDays = QDateTime::fromSecsSinceEpoch(written).offsetFromUtc() / 86400.0;
        QVERIFY(qAbs(GetExeLinkTime(true) - GetExeLinkTime(false) - offsetDays) < 1e-6);
        QCOMPARE(GetComputerNameStr(), QSysInfo::machineHostName());
        QVERIFY(!GetUserNameStr().isEmpty());
        QCOMPARE(GetAppBitness(), bb64bit);
        QVERIFY(IsMainThread());
        // Starts as true so that the check fails if the thread never sets it. The join finishes
        // before the value is read, so the two threads do not race.
        bool otherIsMain = true;
        std::thread([&] { otherIsMain = IsMainThread(); }).join();
        QVERIFY(!otherIsMain);
        QVERIFY(!GetAppPathFromRegistry(QStringLiteral("sh")).isEmpty());
        QVERIFY(GetAppPathFromRegistry(QString()).isEmpty());
        QVERIFY(GetAppPathFromRegistry(QStringLiteral("no-such-program-brc")).isEmpty());
        // A variant that holds 0 counts as assigned; only one without a value does not.
        QVERIFY(IsVariantAssigned(QVariant(0)));
        QVERIFY(!IsVariantAssigned(QVariant()));
    }

    void chineseLangIds_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("simplified");
        QTest::addColumn<bool>("traditional");
        // All the Chinese ids leave 4 when divided by 1024: 2052 is 2 * 1024 + 4 and 1028 is 1024
        // + 4. The remainder gives only the language, so the region part must decide between
        // simplified and traditional.
        QTest::newRow("PRC") << 2052 << true << false;
        QTest::newRow("neutral") << 4 << true << false;
        QTest::newRow("Singapore") << 4100 << true << false;
        QTest::newRow("Taiwan") << 1028 << false << true;
        QTest::newRow("Hong Kong") << 3076 << false << true;
        QTest::newRow("US English") << 1033 << false << false;
    }
    void chineseLangIds()
    {
        QFETCH(int, id);
        QFETCH(bool, simplified);
        QFETCH(bool, traditional);
        QCOMPARE(IsSimplifiedChineseLangId(id), simplified);
        QCOMPARE(IsTraditionalChineseLangId(id), traditional);
    }

    void clipboardRetry_data()
    {
        QTest::addColumn<int>("tries");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("calls");
        QTest::newRow("succeeds at the 4th try") << 5 << QString() << 4;
        // Earlier failures are listed with their number and class, and the last one adds only its
        // message.
        QTest::newRow("gives up after 3")
            << 3 << QStringLiteral("1: EConvertError: busy 1; 2: EConvertError: busy 2; busy 3") << 3;
    }
    void clipboardRetry()
    {
        QFETCH(int, tries);
        QFETCH(QString, error);
        QFETCH(int, calls);
        TFlakyClipboard clip;
        clip.FailCount = 3;
        TClipboardGuard guard(&clip);
        QElapsedTimer t;
        t.start();
        // Stays empty if a try succeeds, as the first row expects. Only EConvertError is caught,
        // so the last failure must also keep its type.
        QString raised;
        try {
            SetClipboardTextRetry(QStringLiteral("new"), tries, 10);
        } catch (const EConvertError& e) {
            raised = e.Message();
        }
        QCOMPARE(raised, error);
        QCOMPARE(clip.Calls, calls);
        // Three tries have two pauses of 10 ms between them, which is the least both rows must
        // take. The upper bound catches pauses that grow far too long.
        QVERIFY(t.elapsed() >= 2 * 10 && t.elapsed() <= 1500);
        if (error.isEmpty()) {
            // Success at the 4th try means three pauses. The 2 ms allow for timer rounding.
            QVERIFY(t.elapsed() >= 3 * 10 - 2);
            QCOMPARE(clip.Text, QStringLiteral("new"));
        }
    }

    void realClipboardRoundTrip()
    {
        SetClipboardTextRetry(QStringLiteral("Brindlecove"), 5, 10);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Brindlecove"));
        QString error;
        // The exception is caught inside the thread because one that leaves a std::thread ends the
        // whole program. The message is read only after the join.
        std::thread([&] {
            try {
                SetClipboardTextRetry(QStringLiteral("elsewhere"), 1, 0);
            } catch (const Exception& e) {
                error = e.Message();
            }
        }).join();
        QCOMPARE(error, QStringLiteral("The clipboard can only be used on the GUI thread"));
    }

    void shellOpenTargets()
    {
        QTemporaryDir dir;
        const QString text = WriteFile(dir, QStringLiteral("notes.txt"), "hello", false);
        TKzRecordingShellLauncher launcher;
        TKzShellLauncherGuard guard(&launcher);

        // Results follow the ShellExecute convention: above 32 is success, and lower values are
        // error codes. The last argument chooses whether a failure throws or is returned.
        QVERIFY(ShellOpen(QStringLiteral("https://example.com/a?b=c#d"), true, true) > 32);
        QVERIFY(ShellOpen(text, false, true) > 32);
        // The web address must arrive with its query and fragment intact, and the plain path must
        // arrive as a file URL.
        QCOMPARE(launcher.OpenedUrls,
            (QList<QUrl> { QUrl(QStringLiteral("https://example.com/a?b=c#d")), QUrl::fromLocalFile(text) }));
        QVERIFY(launcher.Started.isEmpty());

        const QString missing = dir.filePath(QStringLiteral("missing.txt"));
        QCOMPARE(ShellOpen(missing, false, false), int(seFileNotFound));
        QVERIFY_THROWS_EXCEPTION(Exception, ShellOpen(missing, false, true));
        // The launcher now reports that nothing could open the file. The file exists, so the code
        // is 31, no association, not file not found.
        launcher.OpenUrlResult = false;
        QCOMPARE(ShellOpen(text, false, false), int(seNoAssociation));
        try {
            ShellOpen(text, false, true);
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), QStringLiteral("ShellExecute error: 31; URL: ") + text);
        }
    }

    void executableTargetsNeedConfirmation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<int>("answer"); // -1: no confirmation installed, 0: no, 1: yes
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("opened");
        // Having no callback counts as a refusal: the target is neither started nor opened.
        QTest::newRow("program, no confirmation")
            << "run.sh" << true << -1 << int(seAccessDenied) << false << false;
        QTest::newRow("program, declined") << "run.sh" << true << 0 << int(seAccessDenied) << false << false;
        QTest::newRow("program, agreed") << "run.sh" << true << 1 << int(seOk) << true << false;
        // A desktop entry needs approval even without the executable bit. Once approved it is
        // opened as a URL, while run.sh is started as a program.
        QTest::newRow("desktop entry, declined")
            << "app.desktop" << false << 0 << int(seAccessDenied) << false << false;
        QTest::newRow("desktop entry, agreed") << "app.desktop" << false << 1 << int(seOk) << false << true;
        QTest::newRow("python script") << "tool.py" << false << 0 << int(seAccessDenied) << false << false;
    }
    void executableTargetsNeedConfirmation()
    {
        QFETCH(QString, name);
        QFETCH(bool, executable);
        QFETCH(int, answer);
        QFETCH(int, result);
        QFETCH(bool, started);
        QFETCH(bool, opened);
        QTemporaryDir dir;
        const QString path = WriteFile(dir, name, "#!/bin/sh\n", executable);
        TKzRecordingShellLauncher launcher;
        TKzShellLauncherGuard guard(&launcher);
        QStringList asked;
        // The callback refers to asked and answer, so both are declared before the guard that
        // keeps it installed.
        TConfirmGuard confirm(answer < 0 ? TKzConfirmRunProc()
                                         : TKzConfirmRunProc([&](const QString& target, TKzOpenRisk aRisk) {
                                               // Only questions about running code are recorded, so
                                               // the check below proves that the risk was named
                                               // correctly and asked about once.
                                               if (aRisk == TKzOpenRisk::RunsCode)
                                                   asked << target;
                                               return answer == 1;
                                           }));
        QCOMPARE(ShellOpen(path, false, false), result);
        QCOMPARE(asked, answer < 0 ? QStringList() : QStringList { path });
        QCOMPARE(launcher.Started.size(), started ? 1 : 0);
        if (started) {
            QCOMPARE(launcher.Started[0].Program, path);
            QVERIFY(launcher.Started[0].Arguments.isEmpty());
        }
        QCOMPARE(launcher.OpenedUrls.size(), opened ? 1 : 0);
    }

    void showFileInExplorerSendsShowItems()
    {
        QTemporaryDir dir;
        // The name has a space and a # on purpose: unencoded, the # would begin a URL fragment and
        // cut the name short. The message must carry "a%20b%231.txt".
        const QString file = WriteFile(dir, QStringLiteral("a b#1.txt"), "x", false);
        TKzRecordingShellLauncher launcher;
        TKzShellLauncherGuard guard(&launcher);
        ShowFileInExplorer(file, true);
        QCOMPARE(launcher.DBusCalls.size(), 1);
        const QDBusMessage& m = launcher.DBusCalls[0];
        QCOMPARE(m.service(), QStringLiteral("org.freedesktop.FileManager1"));
        QCOMPARE(m.path(), QStringLiteral("/org/freedesktop/FileManager1"));
        QCOMPARE(m.interface(), QStringLiteral("org.freedesktop.FileManager1"));
        QCOMPARE(m.member(), QStringLiteral("ShowItems"));
        QCOMPARE(m.arguments().value(0).toStringList(),
            QStringList { QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) });
        QVERIFY(launcher.OpenedUrls.isEmpty());

        launcher.DBusResult = false; // no file manager answers: the folder opens
        ShowFileInExplorer(file, false);
        QCOMPARE(launcher.OpenedUrls, QList<QUrl> { QUrl::fromLocalFile(dir.path()) });
    }

    // A windowless program found by name (ignoring case) and ended. The
    // sleeper runs under a name of its own so that no other program of the
    // machine is looked at (other instances of the test program, running in
    // parallel, would be found: the program skips only itself).
    void findWindowlessProcessByName()
    {
        QTemporaryDir dir;
        // The process id keeps the names of parallel test runs apart.
        const QString name = QStringLiteral("brc-sleeper-%1").arg(QCoreApplication::applicationPid());
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), dir.filePath(name)));
        QVERIFY(QFile::setPermissions(dir.filePath(name), QFile::ReadOwner | QFile::ExeOwner));
        QProcess child;
        child.start(dir.filePath(name), { QStringLiteral("30") });
        QVERIFY(child.waitForStarted(10000));
        // Until the child has executed the copy, its exe link names the test program, and a search
        // by name would miss it.
        QVERIFY(WaitUntil([&] {
            return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(child.processId())))
                       .fileName()
                == name;
        }));
        // With false the search only reports a match, so the child must still be running. With
        // true it also ends the process.
        QVERIFY(FindWindowlessProcess(name.toUpper(), false));
        QCOMPARE(child.state(), QProcess::Running);
        QVERIFY(FindWindowlessProcess(name, true));
        // Waiting also collects the ended child, so its process entry is gone before the last
        // search expects no match.
        QVERIFY(child.waitForFinished(10000));
        QVERIFY(!FindWindowlessProcess(name, false));
    }
};

BRC_TEST_MAIN(TestKzSysUtils)
#include "tst_KzSysUtils.moc"
