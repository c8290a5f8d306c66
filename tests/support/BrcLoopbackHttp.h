#pragma once

// A stand-in HTTP(S) server for tests: listens on an ephemeral port of
// 127.0.0.1, reads one request per connection (request line, headers,
// Content-Length body), answers it through the test's handler and closes the
// connection. Every request is recorded. After MaxRequests requests further
// connections are closed unanswered, so that a client looping by mistake
// ends. Runs on the thread that created it (the test's), which must spin its
// event loop while a client waits (QTRY_*, QTest::qWait or a blocking
// request's own local loop on the same thread).

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <memory>

namespace BrcTest {

struct THttpRequest {
    QByteArray Method;
    QByteArray Target; // path and query as sent
    QHash<QByteArray, QByteArray> Headers; // names in lower case
    QByteArray Body;
    QString Path() const { return QUrl(QString::fromLatin1(Target)).path(); }
    QString Query(const QString& aName) const
    {
        return QUrlQuery(QUrl(QString::fromLatin1(Target)).query(QUrl::FullyEncoded))
            .queryItemValue(aName, QUrl::FullyDecoded);
    }
};

struct THttpAnswer {
    THttpAnswer() = default;
    THttpAnswer(int aStatus, QByteArray aBody, QByteArray aContentType = "application/json; charset=utf-8",
        QByteArray aExtraHeaders = {})
        : Status(aStatus)
        , Body(std::move(aBody))
        , ContentType(std::move(aContentType))
        , ExtraHeaders(std::move(aExtraHeaders))
    {
    }
    int Status = 200;
    QByteArray Body;
    QByteArray ContentType = "application/json; charset=utf-8";
    QByteArray ExtraHeaders; // each line ending with "\r\n"
    bool Silent = false; // accept and never answer (time-outs)
};

class TLoopbackHttpServer : public QObject {
public:
    std::function<THttpAnswer(const THttpRequest&)> Handler;
    QList<THttpRequest> Requests;
    int MaxRequests = 20;

    // Plain http on 127.0.0.1, any free port.
    bool Listen()
    {
        FServer = std::make_unique<QTcpServer>();
        Wire();
        return FServer->listen(QHostAddress::LocalHost, 0);
    }
    // TLS with the given certificate and key (PEM).
    bool ListenTls(const QByteArray& aCertPem, const QByteArray& aKeyPem)
    {
        auto ssl = std::make_unique<QSslServer>();
        QSslConfiguration cfg = QSslConfiguration::defaultConfiguration();
        cfg.setLocalCertificate(QSslCertificate(aCertPem, QSsl::Pem));
        cfg.setPrivateKey(QSslKey(aKeyPem, QSsl::Rsa, QSsl::Pem));
        cfg.setPeerVerifyMode(QSslSocket::VerifyNone); // the client needs no certificate
        ssl->setSslConfiguration(cfg);
        FServer = std::move(ssl);
        Wire();
        return FServer->listen(QHostAddress::LocalHost, 0);
    }
    void Close()
    {
        if (FServer)
            FServer->close();
    }
    quint16 Port() const { return FServer ? FServer->serverPort() : 0; }
    QString BaseUrl(const QString& aScheme = QStringLiteral("http")) const
    {
        return QStringLiteral("%1://127.0.0.1:%2").arg(aScheme).arg(Port());
    }

private:
    void Wire()
    {
        QObject::connect(FServer.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* s = FServer->nextPendingConnection())
                Serve(s);
        });
    }

    void Serve(QTcpSocket* aSocket)
    {
        aSocket->setParent(this);
        auto buffer = std::make_shared<QByteArray>();
        QPointer<QTcpSocket> sock(aSocket);
        QObject::connect(aSocket, &QTcpSocket::disconnected, aSocket, &QObject::deleteLater);
        QObject::connect(aSocket, &QTcpSocket::readyRead, this, [this, sock, buffer] {
            if (!sock)
                return;
            buffer->append(sock->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            THttpRequest req;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            req.Method = first.value(0);
            req.Target = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    req.Headers.insert(
                        lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            const qsizetype length = req.Headers.value("content-length", "0").toLongLong();
            if (buffer->size() - (end + 4) < length)
                return; // the body is still arriving
            req.Body = buffer->mid(end + 4, length);
            buffer->clear();
            if (Requests.size() >= MaxRequests) {
                sock->abort();
                return;
            }
            Requests << req;
            const THttpAnswer a = Handler ? Handler(req) : THttpAnswer {};
            if (a.Silent)
                return;
            QByteArray out = "HTTP/1.1 " + QByteArray::number(a.Status) + " X\r\nContent-Type: "
                + a.ContentType + "\r\nContent-Length: " + QByteArray::number(a.Body.size())
                + "\r\nConnection: close\r\n" + a.ExtraHeaders + "\r\n" + a.Body;
            sock->write(out);
            sock->flush();
            sock->disconnectFromHost();
        });
    }

    std::unique_ptr<QTcpServer> FServer;
};

// A self-signed certificate for 127.0.0.1 made with the openssl command in
// aDir (cert.pem, key.pem); false when openssl failed.
inline bool MakeSelfSignedCertificate(const QString& aDir, QByteArray& aCertPem, QByteArray& aKeyPem)
{
    QProcess p;
    p.setWorkingDirectory(aDir);
    p.start(QStringLiteral("openssl"),
        { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
            QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
            QStringLiteral("key.pem"), QStringLiteral("-out"), QStringLiteral("cert.pem"),
            QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
            QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
            QStringLiteral("subjectAltName=IP:127.0.0.1") });
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return false;
    QFile c(aDir + QStringLiteral("/cert.pem"));
    QFile k(aDir + QStringLiteral("/key.pem"));
    if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly))
        return false;
    aCertPem = c.readAll();
    aKeyPem = k.readAll();
    return !aCertPem.isEmpty() && !aKeyPem.isEmpty();
}

} // namespace BrcTest
