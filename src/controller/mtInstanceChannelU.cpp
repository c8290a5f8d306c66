#include "controller/mtInstanceChannelU.h"

#include "controller/mtControllerU.h"
#include "kz/KzExceptionReportU.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The answer of the running instance: it took the message.
const QByteArray kAck = QByteArrayLiteral("1\n");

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
    , FHandler([](const QString& aAcceptedPath, const QString&) {
        TmtApp::Instance().HandOverFromOtherInstance(aAcceptedPath);
    })
{
}

TmtInstanceChannel::~TmtInstanceChannel() = default;

QString TmtInstanceChannel::DefaultServerName()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime + QStringLiteral("/brindlecove-instance");
    return QStringLiteral("brindlecove-instance-%1").arg(::getuid());
}

// ------------------------------------------------------------------ client side

bool TmtInstanceChannel::SendToRunningInstance(const QString& aText, int aTimeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(FServerName);
    if (!socket.waitForConnected(aTimeoutMs))
        return false;
    if (!MtLocalSocketPeerIsSameUser(socket.socketDescriptor())) {
        // Someone else holds the name: hand nothing over and run on our own.
        qWarning("Instance channel %s belongs to another user; ignored", qPrintable(FServerName));
        socket.abort();
        return false;
    }
    QByteArray msg = aText.toUtf8();
    msg.replace('\n', ' ');
    msg.append('\n');
    socket.write(msg);
    socket.waitForBytesWritten(aTimeoutMs);
    // The running instance answers once it has taken the text; a busy one
    // still counts as running, so this process ends either way.
    while (socket.bytesAvailable() < kAck.size() && socket.state() == QLocalSocket::ConnectedState)
        if (!socket.waitForReadyRead(aTimeoutMs))
            break;
    socket.disconnectFromServer();
    return true;
}

// ------------------------------------------------------------------ server side

bool TmtInstanceChannel::Listen()
{
    if (FServer && FServer->isListening())
        return true;
    delete FServer;
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!FServer->listen(FServerName)) {
        if (FServer->serverError() != QAbstractSocket::AddressInUseError)
            return false;
        // A live instance answers a connection; a socket left by a crashed
        // one does not and is replaced.
        QLocalSocket probe;
        probe.connectToServer(FServerName);
        if (probe.waitForConnected(500))
            return false;
        QLocalServer::removeServer(FServerName);
        if (!FServer->listen(FServerName))
            return false;
    }
    connect(FServer, &QLocalServer::newConnection, this, &TmtInstanceChannel::OnNewConnection);
    return true;
}

bool TmtInstanceChannel::IsListening() const { return FServer && FServer->isListening(); }

void TmtInstanceChannel::OnNewConnection()
{
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!MtLocalSocketPeerIsSameUser(socket->socketDescriptor())) {
            qWarning("Instance channel: a connection from another user was refused");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void TmtInstanceChannel::OnReadyRead(QLocalSocket* aSocket)
{
    // Runs from the event loop: nothing may escape.
    try {
        if (aSocket->property("brc_done").toBool())
            return;
        const QByteArray pending = aSocket->peek(MaxMessageBytes + 1);
        const qsizetype end = pending.indexOf('\n');
        if (end < 0) {
            if (pending.size() > MaxMessageBytes) {
                qWarning("Instance channel: an over-long message was refused");
                aSocket->setProperty("brc_done", true);
                aSocket->abort();
            }
            return; // wait for the rest of the line
        }
        aSocket->setProperty("brc_done", true);
        const QString text = QString::fromUtf8(aSocket->read(end + 1).chopped(1));
        aSocket->write(kAck);
        aSocket->flush();
        const QString accepted = AcceptHandedOverPath(text);
        if (accepted.isEmpty() && !text.trimmed().isEmpty())
            qWarning("Instance channel: refused to open \"%s\" (not an existing map file)", qPrintable(text));
        if (FHandler)
            FHandler(accepted, text);
    } catch (...) {
        KzReportCurrentException(QStringLiteral("TmtInstanceChannel"));
    }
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
    if (!TmtApp::IsMindMapDoc(path))
        return QString();
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        return QString();
    return path;
}
