#include "controller/mtInstanceChannelU.h"

#include "controller/mtAppDocsU.h"
#include "kz/KzExceptionReportU.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The answer of the running instance: it took the message.
const QByteArray kAck = QByteArrayLiteral("1\n");

// A folder that exists, is no symbolic link, belongs to this user and that no
// one else may enter.
bool IsPrivateFolder(const QString& aPath)
{
    struct stat st { };
    if (aPath.isEmpty() || ::lstat(QFile::encodeName(aPath).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// The folder the channel's socket lives in: the session's runtime folder, else
// a private folder of the user's cache folder, made with owner-only access.
QString ChannelFolder()
{
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (QDir::isAbsolutePath(runtime) && IsPrivateFolder(runtime))
        return QDir::cleanPath(runtime);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache))
        return QString();
    const QString folder = QDir::cleanPath(cache) + QStringLiteral("/brindlecove-run");
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    return IsPrivateFolder(folder) ? folder : QString();
}

// The graphical session the program shows its windows in: the Wayland
// display, else the X display, as a file-name-safe key.
QString SessionKey()
{
    QByteArray display = qgetenv("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("nodisplay");
    QByteArray key = display;
    for (char& c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
                || c == '-'))
            c = '_';
    if (key.size() > 32) // a long name keeps the socket path within its limit
        key = key.left(16) + QCryptographicHash::hash(display, QCryptographicHash::Sha1).toHex().left(16);
    return QString::fromLatin1(key);
}

} // namespace

bool MtLocalSocketPeerIsSameUser(qintptr aFd)
{
    if (aFd < 0)
        return false;
    struct ucred cred { };
    socklen_t len = sizeof(cred);
    if (::getsockopt(int(aFd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof(cred))
        return false;
    return cred.uid == ::getuid();
}

TmtInstanceChannel::TmtInstanceChannel(const QString& aServerName, QObject* aParent)
    : QObject(aParent)
    , FServerName(aServerName.isEmpty() ? DefaultServerName() : aServerName)
    , FHandler([](const QStringList& aAcceptedPaths, const QStringList&) {
        AppDocs().HandOverFromOtherInstance(aAcceptedPaths);
    })
{
}

TmtInstanceChannel::~TmtInstanceChannel()
{
    DropServer();
    DropSocketWatch();
}

void TmtInstanceChannel::DropServer()
{
    if (!FServer)
        return;
    // Its sockets are its children; none may call back any more.
    for (QLocalSocket* s : FServer->findChildren<QLocalSocket*>())
        s->disconnect(this);
    FServer->disconnect(this);
    delete FServer;
    FServer = nullptr;
    FConnections.clear();
}

QString TmtInstanceChannel::DefaultServerName()
{
    const QString folder = ChannelFolder();
    if (folder.isEmpty())
        return QString();
    return folder + QStringLiteral("/brindlecove-") + SessionKey();
}

// ------------------------------------------------------------------ client side

bool TmtInstanceChannel::SendToRunningInstance(const QString& aText, int aTimeoutMs)
{
    if (FServerName.isEmpty())
        return false;
    QByteArray msg = aText.toUtf8();
    msg.replace('\n', ' ');
    msg.append('\n');
    QElapsedTimer clock;
    clock.start();
    const auto left = [&] { return int(std::max<qint64>(1, aTimeoutMs - clock.elapsed())); };
    bool reached = false;
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(FServerName);
        if (!socket.waitForConnected(left()))
            return reached;
        reached = true;
        if (!MtLocalSocketPeerIsSameUser(socket.socketDescriptor())) {
            // Someone else holds the name: hand nothing over and run on our own.
            qWarning("Instance channel %s belongs to another user; ignored", qPrintable(FServerName));
            socket.abort();
            return false;
        }
        socket.write(msg);
        socket.waitForBytesWritten(left());
        // The running instance answers once it has taken the text.
        while (socket.bytesAvailable() < kAck.size() && socket.state() == QLocalSocket::ConnectedState
            && clock.elapsed() < aTimeoutMs)
            socket.waitForReadyRead(left());
        if (socket.bytesAvailable() >= kAck.size() && socket.read(kAck.size()) == kAck) {
            socket.disconnectFromServer();
            return true;
        }
        // Closed before the answer (a busy instance made room for others) or
        // no answer in time: a running instance either way; try again while
        // there is time.
        socket.abort();
        if (clock.elapsed() >= aTimeoutMs)
            return true;
        QThread::msleep(50);
    }
}

// ------------------------------------------------------------------ server side

bool TmtInstanceChannel::Listen()
{
    if (FServer && FServer->isListening())
        return true;
    if (FServerName.isEmpty())
        return false;
    DropServer(); // its sockets go with it
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(FServerName)) {
        if (server->serverError() != QAbstractSocket::AddressInUseError) {
            delete server;
            return false;
        }
        // A live instance answers a connection; a socket left by a crashed
        // one does not and is replaced.
        QLocalSocket probe;
        probe.connectToServer(FServerName);
        if (probe.waitForConnected(500)) {
            delete server;
            return false;
        }
        QLocalServer::removeServer(FServerName);
        if (!server->listen(FServerName)) {
            delete server;
            return false;
        }
    }
    FServer = server;
    connect(FServer, &QLocalServer::newConnection, this, &TmtInstanceChannel::OnNewConnection);
    FFileWatched = WatchSocketFile();
    UpdateWatchTimer();
    return true;
}

bool TmtInstanceChannel::IsListening() const { return FServer && FServer->isListening(); }

bool TmtInstanceChannel::TimerActive() const { return FWatch && FWatch->isActive(); }

void TmtInstanceChannel::UpdateWatchTimer()
{
    // Needed while a connection may time out, while listening has to be
    // retried, and where the socket file cannot be watched.
    const bool needed = !FConnections.isEmpty() || !IsListening() || !FFileWatched;
    if (!needed) {
        if (FWatch)
            FWatch->stop();
        return;
    }
    if (!FWatch) {
        FWatch = new QTimer(this);
        FWatch->setInterval(ListenCheckMs);
        connect(FWatch, &QTimer::timeout, this, [this] {
            CloseExpired();
            EnsureListening();
            UpdateWatchTimer();
        });
    }
    if (!FWatch->isActive())
        FWatch->start();
}

bool TmtInstanceChannel::WatchSocketFile()
{
    if (FInotify < 0) {
        FInotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (FInotify < 0)
            return false;
        FInotifyNotifier = new QSocketNotifier(FInotify, QSocketNotifier::Read, this);
        connect(FInotifyNotifier, &QSocketNotifier::activated, this, [this] { OnSocketFileEvent(); });
    }
    // A watch of a removed file ends by itself; a new one is added for each
    // socket file (adding the same file again only updates the watch).
    return ::inotify_add_watch(FInotify, QFile::encodeName(FServerName).constData(),
               IN_DELETE_SELF | IN_MOVE_SELF | IN_ATTRIB | IN_DONT_FOLLOW)
        >= 0;
}

void TmtInstanceChannel::DropSocketWatch()
{
    delete FInotifyNotifier;
    FInotifyNotifier = nullptr;
    if (FInotify >= 0)
        ::close(FInotify);
    FInotify = -1;
    FFileWatched = false;
}

void TmtInstanceChannel::OnSocketFileEvent()
{
    alignas(inotify_event) char buffer[4096];
    while (::read(FInotify, buffer, sizeof(buffer)) > 0) { }
    // The socket file went (a failed accept closed the server, or something
    // removed the file): without a file no later start finds this instance.
    if (IsListening() && QFileInfo::exists(FServerName))
        return;
    if (IsListening()) {
        qWarning(
            "Instance channel %s: its socket file was removed; listening again", qPrintable(FServerName));
        DropServer();
    }
    EnsureListening();
    UpdateWatchTimer();
}

void TmtInstanceChannel::EnsureListening()
{
    if (IsListening())
        return;
    // A failed accept (no file descriptor left, for example) closes the
    // server and removes its socket; without this no later start would find
    // the running instance.
    qWarning("Instance channel %s stopped listening; listening again", qPrintable(FServerName));
    if (!Listen())
        qWarning("Instance channel %s: cannot listen yet", qPrintable(FServerName));
}

void TmtInstanceChannel::Forget(QLocalSocket* aSocket)
{
    for (qsizetype i = 0; i < FConnections.size(); ++i)
        if (FConnections[i].Socket == aSocket) {
            FConnections.removeAt(i);
            return;
        }
}

void TmtInstanceChannel::CloseExpired()
{
    const QList<TConnection> open = FConnections;
    for (const TConnection& c : open)
        if (c.Since.hasExpired(ConnectionTimeoutMs)) {
            Forget(c.Socket);
            c.Socket->setProperty("brc_done", true);
            c.Socket->abort();
            c.Socket->deleteLater();
        }
}

bool TmtInstanceChannel::DropOldestIdle()
{
    // Connections that already sent something are read first: a real start
    // sends its line as soon as it is connected.
    const QList<TConnection> open = FConnections;
    for (const TConnection& c : open) {
        char byte = 0;
        if (::recv(int(c.Socket->socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0)
            c.Socket->waitForReadyRead(0);
    }
    if (FConnections.size() < MaxOpenConnections)
        return true;
    if (FConnections.isEmpty())
        return false;
    QLocalSocket* oldest = FConnections.first().Socket;
    Forget(oldest);
    oldest->setProperty("brc_done", true);
    oldest->abort();
    oldest->deleteLater();
    return true;
}

void TmtInstanceChannel::OnNewConnection()
{
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        if (!MtLocalSocketPeerIsSameUser(socket->socketDescriptor())) {
            qWarning("Instance channel: a connection from another user was refused");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (FConnections.size() >= MaxOpenConnections && !DropOldestIdle()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        QElapsedTimer since;
        since.start();
        FConnections.append({ socket, since });
        UpdateWatchTimer();
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            Forget(socket);
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void TmtInstanceChannel::OnReadyRead(QLocalSocket* aSocket)
{
    // Runs inside the socket's signal: it only reads, answers and queues;
    // nothing here may open a window or run an event loop.
    try {
        if (aSocket->property("brc_done").toBool())
            return;
        const QByteArray pending = aSocket->peek(MaxMessageBytes + 1);
        const qsizetype end = pending.indexOf('\n');
        if (end < 0) {
            if (pending.size() > MaxMessageBytes) {
                qWarning("Instance channel: an over-long message was refused");
                aSocket->setProperty("brc_done", true);
                Forget(aSocket);
                aSocket->abort();
            }
            return; // wait for the rest of the line
        }
        aSocket->setProperty("brc_done", true);
        Forget(aSocket);
        const QString text = QString::fromUtf8(aSocket->read(end + 1).chopped(1));
        aSocket->write(kAck);
        aSocket->disconnectFromServer();
        const QString accepted = AcceptHandedOverPath(text);
        if (accepted.isEmpty() && !text.trimmed().isEmpty())
            qWarning("Instance channel: refused to open \"%s\" (not an existing map file)", qPrintable(text));
        if (FQueuedPaths.contains(accepted))
            return; // already waiting
        if (FQueuedPaths.size() >= MaxQueuedMessages) {
            qWarning("Instance channel: too many messages waiting; \"%s\" was dropped", qPrintable(text));
            return;
        }
        FQueuedPaths << accepted;
        FQueuedTexts << text;
        ScheduleDrain();
    } catch (...) {
        KzReportCurrentException(QStringLiteral("TmtInstanceChannel"));
    }
}

void TmtInstanceChannel::ScheduleDrain()
{
    if (FDrainScheduled)
        return;
    FDrainScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FDrainScheduled = false;
            Drain();
        },
        Qt::QueuedConnection);
}

void TmtInstanceChannel::Drain()
{
    if (FDraining || FQueuedPaths.isEmpty())
        return; // the running handler's return brings the rest
    FDraining = true;
    const QStringList paths = std::exchange(FQueuedPaths, {});
    const QStringList texts = std::exchange(FQueuedTexts, {});
    try {
        if (FHandler)
            FHandler(paths, texts);
    } catch (...) {
        KzReportCurrentException(QStringLiteral("TmtInstanceChannel"));
    }
    FDraining = false;
    if (!FQueuedPaths.isEmpty())
        ScheduleDrain();
}

QString TmtInstanceChannel::AcceptHandedOverPath(const QString& aText)
{
    // The lines joined again, then blanks and control characters cut at both ends.
    QString path = aText;
    path.remove(QLatin1Char('\r'));
    path.remove(QLatin1Char('\n'));
    qsizetype b = 0;
    qsizetype e = path.size();
    while (b < e && path[b].unicode() <= 0x20)
        ++b;
    while (e > b && path[e - 1].unicode() <= 0x20)
        --e;
    path = path.mid(b, e - b);
    if (path.isEmpty() || path.contains(QChar(0)) || !QDir::isAbsolutePath(path))
        return QString();
    if (!TmtAppDocs::IsMindMapDoc(path))
        return QString();
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        return QString();
    return path;
}
