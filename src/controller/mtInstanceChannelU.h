#pragma once

// The single-instance channel: a local socket (QLocalServer) with user-only
// access, one per user and graphical session. The first start of the program
// listens on it; a later start connects, hands over the absolute path of the
// map named on its command line (or an empty text, which only asks the running
// instance to come to the front) and ends.
//
// The channel is open to anything the user runs, so both sides check: the
// socket peer must run as the same user (SO_PEERCRED), a message is one line
// of at most MaxMessageBytes of UTF-8, and the running instance opens only an
// absolute path to an existing regular file with the map extension
// (AcceptHandedOverPath); anything else is refused and logged, never opened.
//
// The running instance stays answerable whatever the other side does: a
// connection that has not sent its line within ConnectionTimeoutMs is closed;
// at most MaxOpenConnections are open at once (the one idle longest makes
// room for a new one); and should the server ever stop listening (a failed
// accept closes it and removes its socket file) or its socket file be
// removed, it listens again. Nothing runs while nothing happens: the socket
// file is watched through inotify, and timers run only while a connection is
// open or while listening again has to be retried. Messages are answered at once and
// queued; the handler runs later from the event loop, never inside a
// socket's signal, never re-entered: what arrives while it runs (a message
// box it shows has its own event loop) waits and is handed over as one batch
// when it returns. GUI thread only.

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QLocalServer;
class QLocalSocket;
class QTimer;

class TmtInstanceChannel : public QObject {
    Q_OBJECT
public:
    // aServerName "": DefaultServerName().
    explicit TmtInstanceChannel(const QString& aServerName = QString(), QObject* aParent = nullptr);
    ~TmtInstanceChannel() override;

    // A socket path in a folder only this user can enter, named after the
    // graphical session (the Wayland or X display), so that a start on
    // another display or in another session runs its own instance: in the
    // session's runtime folder ($XDG_RUNTIME_DIR) when there is one, else in
    // a private folder of the user's cache folder (never in a folder other
    // users can write to). Empty when no such folder can be made; there is
    // then no single-instance guarantee.
    static QString DefaultServerName();
    const QString& ServerName() const { return FServerName; }

    // Client side. True when a running instance of the same user took the
    // text (it answered, or at least accepted the connection within
    // aTimeoutMs); False when none runs. A connection closed before the
    // answer (a busy instance making room) is tried again until aTimeoutMs.
    bool SendToRunningInstance(const QString& aText, int aTimeoutMs = 5000);

    // Server side. Starts listening (a stale socket left by a crashed
    // instance is replaced); False when the name is taken by a live instance
    // or cannot be used.
    bool Listen();
    bool IsListening() const;

    // What the running instance does with the messages that arrived: the
    // paths AcceptHandedOverPath accepted ("" for a refused or empty text,
    // which still asks for the window) and the texts as received, in arrival
    // order, one entry per message (a path handed over again while the
    // earlier one waits is left out). The default hands the paths to
    // TmtAppDocs::HandOverFromOtherInstance.
    using THandler = std::function<void(const QStringList& aAcceptedPaths, const QStringList& aRawTexts)>;
    void SetHandler(THandler aHandler) { FHandler = std::move(aHandler); }

    // Lines joined, blanks and control characters trimmed at both ends; the
    // result when it is an absolute path to an existing regular file whose
    // extension, lower-cased, is the map extension; else "".
    static QString AcceptHandedOverPath(const QString& aText);

    static constexpr int MaxMessageBytes = 16 * 1024;
    static constexpr int ConnectionTimeoutMs = 5000;
    static constexpr int MaxOpenConnections = 32;
    // Messages waiting for the handler; more are answered and dropped.
    static constexpr int MaxQueuedMessages = 10000;
    // How often open connections are checked for their time-out, and how
    // soon listening again is retried when it failed (or, where the socket
    // file cannot be watched, how often the server checks that it still
    // listens).
    static constexpr int ListenCheckMs = 1000;

    // For tests: the number of connections open now.
    int OpenConnectionCount() const { return int(FConnections.size()); }
    // For tests: a timer of the channel is running.
    bool TimerActive() const;

private:
    struct TConnection {
        QLocalSocket* Socket;
        QElapsedTimer Since;
    };
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* aSocket);
    void Forget(QLocalSocket* aSocket);
    // Closes the idle connection open longest; false when none is idle.
    bool DropOldestIdle();
    void CloseExpired();
    void EnsureListening();
    void DropServer();
    // Watches the socket file for its removal; false when it cannot.
    bool WatchSocketFile();
    void DropSocketWatch();
    void OnSocketFileEvent();
    // Runs the check timer only while there is something to check.
    void UpdateWatchTimer();
    void ScheduleDrain();
    void Drain();

    QString FServerName;
    QLocalServer* FServer = nullptr;
    QTimer* FWatch = nullptr;
    int FInotify = -1;
    class QSocketNotifier* FInotifyNotifier = nullptr;
    bool FFileWatched = false;
    QList<TConnection> FConnections;
    QStringList FQueuedPaths;
    QStringList FQueuedTexts;
    bool FDrainScheduled = false;
    bool FDraining = false;
    THandler FHandler;
};

// True when the peer of the connected local socket aFd runs as this process's user.
bool MtLocalSocketPeerIsSameUser(qintptr aFd);
