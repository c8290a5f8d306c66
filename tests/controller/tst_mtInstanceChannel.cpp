// The single-instance channel as later starts of the program and other
// programs of the user meet it: hand-overs answered at once and handed on
// from the event loop one batch at a time (a message box the handler shows
// runs its own event loop), connections that send nothing, a running
// instance short of file descriptors, and the channel's name per session.

#include "BrcTest.h"
#include "controller/mtInstanceChannelU.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString UniqueServerName()
{
    return QDir::tempPath()
        + QStringLiteral("/brc-chan-%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
}

// Later starts of the program, one after the other, on a thread of their own.
class TStarts : public QThread {
public:
    TStarts(QString aServer, QStringList aTexts)
        : FServer(std::move(aServer))
        , FTexts(std::move(aTexts))
    {
    }
    QList<bool> Results;

protected:
    void run() override
    {
        for (const QString& text : std::as_const(FTexts)) {
            TmtInstanceChannel client(FServer);
            Results << client.SendToRunningInstance(text, 10000);
        }
    }

private:
    QString FServer;
    QStringList FTexts;
};

// A connection that sends nothing: a plain socket, not waited for.
int IdleConnection(const QString& aServer)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(aServer);
    std::memcpy(
        addr.sun_path, path.constData(), std::min<size_t>(size_t(path.size()), sizeof(addr.sun_path) - 1));
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// Counts the timer events delivered to aChannel and the objects it owns.
class TChannelTimerCounter : public QObject {
public:
    explicit TChannelTimerCounter(QObject* aChannel)
        : FChannel(aChannel)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~TChannelTimerCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int Count = 0;
    bool eventFilter(QObject* aObj, QEvent* aEvent) override
    {
        if (aEvent->type() == QEvent::Timer)
            for (QObject* o = aObj; o; o = o->parent())
                if (o == FChannel) {
                    ++Count;
                    break;
                }
        return false;
    }

private:
    QObject* FChannel;
};

// Runs aBody with the environment variable aName set to aValue (unset for a
// null value), restoring it afterwards.
template <class F> void WithEnv(const char* aName, const QByteArray& aValue, F aBody)
{
    const bool had = qEnvironmentVariableIsSet(aName);
    const QByteArray old = qgetenv(aName);
    if (aValue.isNull())
        qunsetenv(aName);
    else
        qputenv(aName, aValue);
    aBody();
    if (had)
        qputenv(aName, old);
    else
        qunsetenv(aName);
}

} // namespace

class TestInstanceChannel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every start is answered while the handler shows a message (its own
    // event loop runs); the handler runs from the event loop, never inside
    // another run of itself, and what came meanwhile arrives as one batch.
    void handOversWaitWhileAMessageIsShown()
    {
        TmtInstanceChannel server(UniqueServerName());
        QVERIFY(server.Listen());
        int depth = 0;
        int deepest = 0;
        QList<QStringList> batches;
        server.SetHandler([&](const QStringList&, const QStringList& aTexts) {
            ++depth;
            deepest = std::max(deepest, depth);
            batches << aTexts;
            // A modal message box for the first: its own event loop for a while.
            if (batches.size() == 1) {
                QEventLoop box;
                QTimer::singleShot(1500, &box, &QEventLoop::quit);
                box.exec();
            }
            --depth;
        });
        QTemporaryDir dir;
        QStringList maps;
        for (const char* name : { "one.vbrk", "two.vbrk", "three.vbrk" }) {
            maps << dir.filePath(QLatin1String(name));
            QFile f(maps.last());
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        TStarts starts(server.ServerName(), { maps[0], maps[1], maps[2], maps[1], u"notes.txt"_qs });
        starts.start();
        QTRY_VERIFY_WITH_TIMEOUT(starts.isFinished(), 30000);
        QCOMPARE(starts.Results, (QList<bool> { true, true, true, true, true }));
        QTRY_COMPARE_WITH_TIMEOUT(batches.size(), 2, 10000);
        QCOMPARE(deepest, 1);
        QCOMPARE(batches[0], QStringList { maps[0] });
        // A map handed over again while it waits comes once; a text that is
        // no map only asks for the window.
        QCOMPARE(batches[1], (QStringList { maps[1], maps[2], u"notes.txt"_qs }));
        QTest::qWait(300);
        QCOMPARE(batches.size(), 2);
    }

    // Connections that send nothing are closed after a while and never more
    // than a few are open; a real start is answered even while they come.
    void silentConnectionsAreCappedAndTimedOut()
    {
        TmtInstanceChannel server(UniqueServerName());
        QVERIFY(server.Listen());
        QStringList got;
        server.SetHandler([&](const QStringList&, const QStringList& aTexts) { got << aTexts; });
        QList<int> idle;
        for (int i = 0; i < 300; ++i) {
            if (const int fd = IdleConnection(server.ServerName()); fd >= 0)
                idle << fd;
            if (i % 20 == 0)
                QCoreApplication::processEvents();
        }
        QTRY_VERIFY(server.OpenConnectionCount() > 0);
        QVERIFY(server.OpenConnectionCount() <= TmtInstanceChannel::MaxOpenConnections);
        TStarts start(server.ServerName(), { u"real start"_qs });
        start.start();
        QTRY_VERIFY_WITH_TIMEOUT(start.isFinished(), 20000);
        QCOMPARE(start.Results, QList<bool> { true });
        QTRY_COMPARE(got, QStringList { u"real start"_qs });
        QTRY_COMPARE_WITH_TIMEOUT(
            server.OpenConnectionCount(), 0, TmtInstanceChannel::ConnectionTimeoutMs + 3000);
        for (int fd : std::as_const(idle))
            ::close(fd);
    }

    // A running instance with few file descriptors left, flooded with
    // connections that send nothing: it still listens afterwards, and a real
    // start reaches it.
    void floodOfAnInstanceShortOfDescriptors()
    {
        const QString name = UniqueServerName();
        QProcess running;
        running.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        running.start(QCoreApplication::applicationFilePath(),
            BrcTest::SelfArguments() + QStringList { u"--running-instance"_qs, name, u"80"_qs });
        QVERIFY(running.waitForReadyRead(30000));
        QCOMPARE(running.readLine().trimmed(), QByteArray("listening"));
        QList<int> idle;
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 150; ++i)
                if (const int fd = IdleConnection(name); fd >= 0)
                    idle << fd;
            QThread::msleep(300);
            for (int fd : std::as_const(idle))
                ::close(fd);
            idle.clear();
        }
        // Before a failed accept closes it, and after: the real start is answered.
        QThread::msleep(TmtInstanceChannel::ListenCheckMs + 500);
        TmtInstanceChannel client(name);
        QVERIFY(client.SendToRunningInstance(u"quit"_qs, 10000));
        QVERIFY(running.waitForFinished(20000));
        QCOMPARE(running.exitCode(), 0);
        QVERIFY2(running.readAllStandardOutput().contains("got quit"), "the hand-over did not arrive");
    }

    // A listening channel with nothing coming in runs no timer; a later
    // start still hands its map over, and once its connection is gone the
    // channel is quiet again.
    void idleChannelRunsNoTimer()
    {
        TmtInstanceChannel server(UniqueServerName());
        QVERIFY(server.Listen());
        QStringList got;
        server.SetHandler([&](const QStringList& aPaths, const QStringList&) { got << aPaths; });
        TChannelTimerCounter timers(&server);
        QTest::qWait(TmtInstanceChannel::ListenCheckMs + 500);
        QCOMPARE(timers.Count, 0);
        QVERIFY(!server.TimerActive());

        QTemporaryDir dir;
        const QString map = dir.filePath(u"second start.vbrk"_qs);
        QFile f(map);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        TStarts start(server.ServerName(), { map });
        start.start();
        QTRY_VERIFY_WITH_TIMEOUT(start.isFinished(), 20000);
        QCOMPARE(start.Results, QList<bool> { true });
        QTRY_COMPARE(got, QStringList { map });
        QTRY_VERIFY_WITH_TIMEOUT(!server.TimerActive(), 3 * TmtInstanceChannel::ListenCheckMs);
        timers.Count = 0;
        QTest::qWait(TmtInstanceChannel::ListenCheckMs + 500);
        QCOMPARE(timers.Count, 0);
    }

    // The socket file removed under a running instance (as a failed accept
    // does, or a clean-up of the runtime folder): it listens again at once,
    // without a poll, and a later start reaches it.
    void removedSocketFileListensAgain()
    {
        TmtInstanceChannel server(UniqueServerName());
        QVERIFY(server.Listen());
        QStringList got;
        server.SetHandler([&](const QStringList&, const QStringList& aTexts) { got << aTexts; });
        QVERIFY(QFile::remove(server.ServerName()));
        QTRY_VERIFY_WITH_TIMEOUT(
            QFileInfo::exists(server.ServerName()), TmtInstanceChannel::ListenCheckMs / 2);
        QVERIFY(server.IsListening());
        TStarts start(server.ServerName(), { u"after the removal"_qs });
        start.start();
        QTRY_VERIFY_WITH_TIMEOUT(start.isFinished(), 20000);
        QCOMPARE(start.Results, QList<bool> { true });
        QTRY_COMPARE(got, QStringList { u"after the removal"_qs });
    }

    // One channel per graphical session, in a folder only the user can enter.
    void namedPerSessionInAPrivateFolder()
    {
        QTemporaryDir dir;
        const QString runtime = dir.filePath(u"run"_qs);
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QString first, second, wayland;
        WithEnv("XDG_RUNTIME_DIR", QFile::encodeName(runtime), [&] {
            WithEnv("WAYLAND_DISPLAY", QByteArray(), [&] {
                WithEnv("DISPLAY", ":1", [&] { first = TmtInstanceChannel::DefaultServerName(); });
                WithEnv("DISPLAY", ":2", [&] { second = TmtInstanceChannel::DefaultServerName(); });
            });
            WithEnv(
                "WAYLAND_DISPLAY", "wayland-0", [&] { wayland = TmtInstanceChannel::DefaultServerName(); });
        });
        QCOMPARE(QFileInfo(first).absolutePath(), runtime);
        QVERIFY(first != second);
        QVERIFY(wayland != first && QFileInfo(wayland).absolutePath() == runtime);

        // Without a runtime folder, or with one others may enter: a private
        // folder of the user's, never the shared temporary folder.
        const QString shared = dir.filePath(u"shared"_qs);
        QVERIFY(QDir().mkpath(shared));
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 0777) == 0);
        for (const QByteArray& value : { QByteArray(), QFile::encodeName(shared) }) {
            QString name;
            WithEnv("XDG_RUNTIME_DIR", value, [&] { name = TmtInstanceChannel::DefaultServerName(); });
            QVERIFY2(!name.isEmpty(), value.constData());
            const QString folder = QFileInfo(name).absolutePath();
            QVERIFY2(folder != QDir::tempPath() && folder != shared, qPrintable(folder));
            struct stat st { };
            QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
            QCOMPARE(int(st.st_mode & 0777), 0700);
            QCOMPARE(st.st_uid, ::getuid());
        }
    }
};

namespace {
// The running instance of floodOfAnInstanceShortOfDescriptors: listens on
// argv[2] with at most argv[3] file descriptors, prints "got <text>" for what
// is handed over and ends at "quit".
int TestInstanceChannelEarlyMain(int argc, char** argv)
{
    if (argc != 4 || qstrcmp(argv[1], "--running-instance") != 0)
        return -1;
    rlimit lim {};
    ::getrlimit(RLIMIT_NOFILE, &lim);
    lim.rlim_cur = rlim_t(std::atoi(argv[3]));
    ::setrlimit(RLIMIT_NOFILE, &lim);
    QCoreApplication app(argc, argv);
    TmtInstanceChannel channel(QString::fromLocal8Bit(argv[2]));
    channel.SetHandler([](const QStringList&, const QStringList& aTexts) {
        for (const QString& t : aTexts) {
            std::printf("got %s\n", qPrintable(t));
            std::fflush(stdout);
            if (t == u"quit")
                QCoreApplication::exit(0);
        }
    });
    if (!channel.Listen())
        return 3;
    std::printf("listening\n");
    std::fflush(stdout);
    return app.exec();
}
}

BRC_TEST_MAIN_EARLY(TestInstanceChannel, TestInstanceChannelEarlyMain)

#include "tst_mtInstanceChannel.moc"
