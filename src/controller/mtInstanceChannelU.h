#pragma once

// The single-instance channel: a local socket (QLocalServer) with a per-user
// name and user-only access. The first start of the program listens on it; a
// later start connects, hands over the absolute path of the map named on its
// command line (or an empty text, which only asks the running instance to come
// to the front) and ends.
//
// The channel is open to anything the user runs, so both sides check: the
// socket peer must run as the same user (SO_PEERCRED), a message is one line
// of at most MaxMessageBytes of UTF-8, and the running instance opens only an
// absolute path to an existing regular file with the map extension
// (AcceptHandedOverPath); anything else is refused and logged, never opened.
// GUI thread only.

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

class TmtInstanceChannel : public QObject {
    Q_OBJECT
public:
    // aServerName "": DefaultServerName().
    explicit TmtInstanceChannel(const QString& aServerName = QString(), QObject* aParent = nullptr);
    ~TmtInstanceChannel() override;

    // A full socket path in the user's runtime folder ($XDG_RUNTIME_DIR) when
    // there is one, else a name that Qt places in the temporary folder, made
    // per user by the user id.
    static QString DefaultServerName();
    const QString& ServerName() const { return FServerName; }

    // Client side. True when a running instance of the same user took the
    // text (it then answered, or at least accepted the connection within
    // aTimeoutMs); False when none runs.
    bool SendToRunningInstance(const QString& aText, int aTimeoutMs = 3000);

    // Server side. Starts listening (a stale socket left by a crashed
    // instance is replaced); False when the name is taken by a live instance
    // or cannot be used.
    bool Listen();
    bool IsListening() const;

    // What the running instance does with a message that arrived: the path
    // AcceptHandedOverPath accepted ("" for a refused or empty text). The
    // default hands it to TmtApp::HandOverFromOtherInstance.
    using THandler = std::function<void(const QString& aAcceptedPath, const QString& aRawText)>;
    void SetHandler(THandler aHandler) { FHandler = std::move(aHandler); }

    // Lines joined, blanks and control characters trimmed at both ends; the
    // result when it is an absolute path to an existing regular file whose
    // extension, lower-cased, is the map extension; else "".
    static QString AcceptHandedOverPath(const QString& aText);

    static constexpr int MaxMessageBytes = 16 * 1024;

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* aSocket);

    QString FServerName;
    QLocalServer* FServer = nullptr;
    THandler FHandler;
};

// True when the peer of the connected local socket aFd runs as this process's user.
bool MtLocalSocketPeerIsSameUser(qintptr aFd);
