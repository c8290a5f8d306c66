// The start-up: the single-instance channel (with a real second process: this
// test executable started again in its "second instance" role), the icon-font
// check, and the application globals.

#include "BrcTest.h"
#include "controller/AppGlobals.h"
#include "controller/mtAppDocsU.h"
#include "controller/mtControllerU.h"
#include "controller/mtInstanceChannelU.h"
#include "controller/mtStartupU.h"
#include "kz/KzUtils.h"
#include "kz/mtUiServices.h"
#include "model/settings/AppSettingU.h"
#include "mtControllerFakes.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>

namespace {

// A shell that only says whether it was asked to build the windows.
class TRecordingShell : public IAppShell {
public:
    int Created = 0;
    QString CommandLineMap;
    bool CreateShell(const QString& aCommandLineMap) override
    {
        ++Created;
        CommandLineMap = aCommandLineMap;
        // secondProcessHandsOver searches the child's output for this text, so the wording must
        // match there. The flush gets it out even if the process ends abruptly.
        std::fputs("SHELL CREATED\n", stdout);
        std::fflush(stdout);
        // A direct exit() before the event loop runs has no effect, so the call is queued. The
        // loop then ends on its first pass, and Run comes back with 0.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        return true;
    }
    void DestroyShell() override { }
};

// A new UUID for each call keeps a channel apart from other test runs and from a copy of the
// program already running on the machine.
QString UniqueStartupServerName()
{
    return QStringLiteral("brc-test-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
}

// The role of a later start of the program: argv = exe --second-instance <server> <settings> [args...]
int RunSecondInstance(int argc, char** argv)
{
    // Relies on TestStartupEarlyMain having checked argc: argv[2] and argv[3] are read below
    // without a further test.
    QGuiApplication app(argc, argv);
    TRecordingShell shell;
    TmtStartupOptions options;
    options.Shell = &shell;
    options.InstanceServerName = QString::fromLocal8Bit(argv[2]);
    options.SettingFileName = QString::fromLocal8Bit(argv[3]);
    QStringList args;
    // Index 4 is the first argument after the executable, the role flag, the server name and the
    // settings file; with argc 4 the list stays empty.
    for (int i = 4; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return TmtAppStartup::Run(args, options);
}

// The default content "x" is no real map; it is enough where only the path is judged. QFile closes
// and flushes when f goes out of scope, so the file is complete on return.
void WriteStartupFile(const QString& aName, const QByteArray& aData = QByteArray("x"))
{
    QFile f(aName);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(aData);
}

} // namespace

// The tests share one temporary folder, which initTestCase fills before the first of them. Tests
// that open a channel or call Run take a fresh server name, so none of them meets another's
// instance.
class TestStartup : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QString Path(const QString& aName) const { return FDir.filePath(aName); }

private Q_SLOTS:
    void initTestCase()
    {
        // mkpath also creates "maps" itself, which the writes below need because QFile makes no
        // folders.
        QDir(FDir.path()).mkpath(QStringLiteral("maps/folder.vbrk"));
        WriteStartupFile(Path(QStringLiteral("maps/plan.vbrk")));
        WriteStartupFile(Path(QStringLiteral("maps/PLAN2.VBRK")));
        WriteStartupFile(Path(QStringLiteral("maps/notes.txt")));
    }

    void acceptHandedOverPath_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        const QString plan = Path(QStringLiteral("maps/plan.vbrk"));
        QTest::newRow("map file") << plan << true;
        QTest::newRow("blanks and line breaks")
            << QStringLiteral(" \t") + plan + QStringLiteral("\r\n") << true;
        // Expects the path back with its capitals intact, since the test compares it with the
        // trimmed input.
        QTest::newRow("extension in capitals") << Path(QStringLiteral("maps/PLAN2.VBRK")) << true;
        QTest::newRow("relative") << "maps/plan.vbrk" << false;
        // The path is absolute, exists and has the right extension, so only a check for a regular
        // file can refuse it.
        QTest::newRow("folder named like a map") << Path(QStringLiteral("maps/folder.vbrk")) << false;
        // This file exists, so its extension alone is the reason for the refusal.
        QTest::newRow("other extension") << Path(QStringLiteral("maps/notes.txt")) << false;
        QTest::newRow("missing") << Path(QStringLiteral("maps/none.vbrk")) << false;
        QTest::newRow("empty") << "" << false;
    }
    void acceptHandedOverPath()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        const QString result = TmtInstanceChannel::AcceptHandedOverPath(text);
        // An empty result is how a refusal is reported; no separate flag exists.
        QCOMPARE(!result.isEmpty(), accepted);
        if (accepted)
            QCOMPARE(result, text.trimmed());
    }

    void commandLineMapFile()
    {
        // Relative names are resolved against the current directory, which belongs to the whole
        // process, so the old one is kept to be put back for later tests.
        const QString old = QDir::currentPath();
        QDir::setCurrent(FDir.path());
        // The blanks go first, then the folder is added: "  maps/plan.vbrk " becomes the full path
        // of maps/plan.vbrk.
        QCOMPARE(TmtAppStartup::CommandLineMapFile({ QStringLiteral("  maps/plan.vbrk ") }),
            Path(QStringLiteral("maps/plan.vbrk")));
        QCOMPARE(TmtAppStartup::CommandLineMapFile({ QStringLiteral("maps/notes.txt") }), QString());
        QCOMPARE(TmtAppStartup::CommandLineMapFile({}), QString());
        QDir::setCurrent(old);
    }

    // A real second start of the program hands its trimmed absolute path to
    // the running instance, which opens the map, and ends without a window.
    void secondProcessHandsOver()
    {
        TFakeShell shell;
        const QString map = Path(QStringLiteral("handed.vbrk"));
        QFile::remove(map);
        // The call is expected to return false here, yet to leave the file on disk. The file must
        // exist before the handover, because a missing one is refused.
        QVERIFY(AppDocs().AddNewBlankDoc(true, map, false) == false && QFile::exists(map));

        TmtInstanceChannel channel(UniqueStartupServerName());
        // Has to listen before the child starts; otherwise the child finds no running instance and
        // builds its own shell.
        QVERIFY(channel.Listen());
        QStringList raw;
        // Keeps the raw texts for the comparison below and passes only the accepted paths on to be
        // opened.
        channel.SetHandler([&raw](const QStringList& aAccepted, const QStringList& aRawTexts) {
            raw << aRawTexts;
            AppDocs().HandOverFromOtherInstance(aAccepted);
        });

        QProcess second;
        // The child resolves "  handed.vbrk  " against this folder, which is what makes the
        // expected full path come out.
        second.setWorkingDirectory(FDir.path());
        second.start(QCoreApplication::applicationFilePath(),
            BrcTest::SelfArguments() << QStringList { QStringLiteral("--second-instance"),
                channel.ServerName(), Path(QStringLiteral("second.ini")),
                QStringLiteral("  handed.vbrk  ") });
        QVERIFY(second.waitForStarted());
        // The wait keeps this process's event loop turning, so the channel can receive the message
        // while the child runs. A blocking waitForFinished would not do that.
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 30000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // The exit code cannot prove the handover, as TRecordingShell also ends with 0; only the
        // missing marker shows that no shell was made.
        QVERIFY(!second.readAllStandardOutput().contains("SHELL CREATED"));
        QCOMPARE(raw, QStringList { map });
        QCOMPARE(shell.Main.BroughtToFront, 1);
        QCOMPARE(shell.Main.GetTabCount(), 1);
        QCOMPARE(TmtApp::Instance().ActiveMindMap()->GetFileName(), map);
        QCOMPARE(shell.Main.Mru, QStringList { map });
    }

    // A message that is not a map file only brings the window to the front.
    void refusedTextOpensNothing()
    {
        TFakeShell shell;
        TmtInstanceChannel server(UniqueStartupServerName());
        QVERIFY(server.Listen());
        TmtInstanceChannel client(server.ServerName());
        // True means the message was delivered, not that its path was accepted. No handler is set
        // on the server, so its built-in handling is what gets tested.
        QVERIFY(client.SendToRunningInstance(Path(QStringLiteral("maps/notes.txt")), 200));
        // Waiting for this count first shows that the message was dealt with, which gives the zero
        // tabs below their meaning.
        QTRY_COMPARE(shell.Main.BroughtToFront, 1);
        QCOMPARE(shell.Main.GetTabCount(), 0);
    }

    void overLongMessageIsDropped()
    {
        TmtInstanceChannel server(UniqueStartupServerName());
        QVERIFY(server.Listen());
        int calls = 0;
        server.SetHandler([&calls](const QStringList&, const QStringList&) { ++calls; });
        QLocalSocket socket;
        socket.connectToServer(server.ServerName());
        QVERIFY(socket.waitForConnected(2000));
        // Written through a bare socket, so that the server's own limit is tested and not the
        // client's sending code.
        socket.write(QByteArray(TmtInstanceChannel::MaxMessageBytes + 100, 'a'));
        socket.flush();
        // The server's hanging up marks the end of its work; calls checked any earlier could be 0
        // simply because nothing had been read yet.
        QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(calls, 0);
    }

    void noRunningInstance()
    {
        TmtInstanceChannel client(UniqueStartupServerName());
        QVERIFY(!client.SendToRunningInstance(QString(), 200));
    }

    // Without the icon font the user reads how to get it, with the program's
    // name filled in, and no window is made.
    void missingIconFont()
    {
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        TRecordingShell shell;
        TmtStartupOptions options;
        options.Shell = &shell;
        options.InstanceServerName = UniqueStartupServerName();
        options.SettingFileName = Path(QStringLiteral("font.ini"));
        options.IconFontFamily = QStringLiteral("No Such Icon Font");
        QCOMPARE(TmtAppStartup::Run({}, options), 1);
        QCOMPARE(shell.Created, 0);
        QCOMPARE(ui.Messages.size(), 1);
        QCOMPARE(ui.Messages.first().Text,
            QStringLiteral("Brindlecove uses the \"No Such Icon Font\" font to show icons but the font is "
                           "missing.\r\n\r\nPlease install Brindlecove again."));
        // Tests the one bit, since the flags may carry others such as the buttons.
        QVERIFY(ui.Messages.first().Flags & MB_ICONERROR);
        // The failed start must clean up as well, because later tests call Run again in this same
        // process.
        QVERIFY(!AppSetting); // the globals are gone again
    }

    void startsWithInstalledFont()
    {
        TRecordingShell shell;
        TmtStartupOptions options;
        options.Shell = &shell;
        options.InstanceServerName = UniqueStartupServerName();
        options.SettingFileName = Path(QStringLiteral("ok.ini"));
        const QString old = QDir::currentPath();
        QDir::setCurrent(FDir.path());
        // The 0 comes from the exit that TRecordingShell queues in CreateShell. The relative
        // argument must reach the shell as an absolute path.
        QCOMPARE(TmtAppStartup::Run({ QStringLiteral("maps/plan.vbrk") }, options), 0);
        QDir::setCurrent(old);
        QCOMPARE(shell.Created, 1);
        QCOMPARE(shell.CommandLineMap, Path(QStringLiteral("maps/plan.vbrk")));
        QVERIFY(QFile::exists(Path(QStringLiteral("ok.ini"))));
    }

    // ---- application globals ----

    void globals()
    {
        // Both spellings are replaced, so the placeholder is matched without regard to case.
        QCOMPARE(TAppGlobals::ReplaceAppNamePlaceholder(QStringLiteral("Start {{APPNAME}} and {{appName}}")),
            QStringLiteral("Start Brindlecove and Brindlecove"));
        QCOMPARE(TAppGlobals::GetUILanguageDisplayName(3076, QStringLiteral("x")),
            QStringLiteral("Traditional Chinese (繁體中文)"));
        // An id without a name of its own gives back the caller's fallback, here "x"; for 3076
        // above the fallback is ignored.
        QCOMPARE(TAppGlobals::GetUILanguageDisplayName(1031, QStringLiteral("x")), QStringLiteral("x"));
        QVERIFY(!TAppGlobals::IsStartupVersionCheckDisabled());
        QVERIFY(TAppGlobals::GetGorvashSvrUrl().startsWith(QStringLiteral("https://")));
        // Without a receiver nothing is posted and nothing leaks.
        TAppGlobals::PostKnownExceptionInfoMessage(
            QStringLiteral("E"), QStringLiteral("m"), QStringLiteral("c"));
    }

    void knownExceptionReachesReceiver()
    {
        struct TReceiver : QObject {
            QString Msg;
            bool event(QEvent* e) override
            {
                // The text is copied out here because Qt deletes a posted event once it has been
                // delivered.
                if (e->type() == TmtKnownExceptionEvent::EventType)
                    Msg = static_cast<TmtKnownExceptionEvent*>(e)->Info()->ExceptionMsg();
                return QObject::event(e);
            }
        } receiver;
        KnownExceptionReceiver = &receiver;
        TAppGlobals::PostKnownExceptionInfoMessage(
            QStringLiteral("E"), QStringLiteral("boom"), QStringLiteral("c"));
        // The message arrives through the event loop, so the comparison is repeated while events
        // are processed.
        QTRY_COMPARE(receiver.Msg, QStringLiteral("boom"));
        KnownExceptionReceiver = nullptr;
    }

    void iconCachesFollowInitAndFinalize()
    {
        TAppGlobals::Init();
        QVERIFY(AppUIScale && AppIconBitmap32Cache && AppIconPngCache);
        TMindMap map;
        // An unknown icon name gives null, not a substitute picture. The lookup sits between Init
        // and Finalize, while the caches exist.
        QVERIFY(!TAppGlobals::GetIconBitmap32ByIconGroupAndName(
            map.GetIconGroups(), TmmUserIconGroupType(0), QStringLiteral("no such icon"), 16));
        TAppGlobals::Finalize();
        QVERIFY(!AppUIScale && !AppIconBitmap32Cache && !AppIconPngCache);
    }
};

namespace {
// Decides the role before the tests start: RunSecondInstance makes its own QGuiApplication, and a
// process can have only one at a time.
int TestStartupEarlyMain(int argc, char** argv)
{
    // Four arguments are the least the role needs: executable, flag, server name and settings
    // file.
    if (argc >= 4 && qstrcmp(argv[1], "--second-instance") == 0)
        return RunSecondInstance(argc, argv);
    // Stands for "no special role", so the tests run as usual.
    return -1;
}
}

BRC_TEST_MAIN_EARLY(TestStartup, TestStartupEarlyMain)

#include "tst_mtStartup.moc"
