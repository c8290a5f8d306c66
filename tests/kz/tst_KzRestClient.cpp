// The REST client base against a stand-in server on a loopback port: address
// parsing, the remembered sign-in and the client pool, error texts, query
// encoding, service calls, the retry rule and the connection rules (TLS
// always checked, no downgrade, plain http only for loopback).

#include "BrcLoopbackHttp.h"
#include "BrcTest.h"

#include "kz/rest/KzHttpTransportU.h"
#include "kz/rest/KzMormotUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A client of a server with accounts: the sign-in succeeds unless the
// password is "wrong". Counts destroyed instances to see the pool free one.
class TSignedClient : public TKzSqlHttpClient {
    friend class TKzSqlHttpClient;

public:
    static inline int Destroyed = 0;
    ~TSignedClient() override { ++Destroyed; }
    bool SetUser(const QString&, const QString& aHashedPassword) override
    {
        return aHashedPassword != QLatin1String("wrong");
    }

protected:
    using TKzSqlHttpClient::TKzSqlHttpClient;
};

class TRootedClient : public TKzSqlHttpClient {
    friend class TKzSqlHttpClient;

public:
    QString GetServerRootFolder() const override { return QStringLiteral("svc"); }

protected:
    using TKzSqlHttpClient::TKzSqlHttpClient;
};

} // namespace

class TestKzRestClient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        TKzSqlHttpClient::ResetProcessState();
        TKzHttpTransport::ClearTrustedCaCertificates();
    }

    void createFromUri_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<bool>("created");
        QTest::addColumn<bool>("https");
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("fullUrl");
        QTest::newRow("https with port") << "https://issues.example.org:8443/root" << true << true
                                         << "issues.example.org" << 8443 << "root"
                                         << "https://issues.example.org:8443";
        QTest::newRow("scheme in capitals") << "HTTPS://issues.example.org:8443/root" << true << true
                                            << "issues.example.org" << 8443 << "root"
                                            << "https://issues.example.org:8443";
        QTest::newRow("plain http") << "http://127.0.0.1:8000/api" << true << false << "127.0.0.1" << 8000
                                    << "api"
                                    << "http://127.0.0.1:8000";
        QTest::newRow("https default port")
            << "https://issues.example.org/api/" << true << true << "issues.example.org" << 443 << "api"
            << "https://issues.example.org:443";
        QTest::newRow("other scheme") << "ftp://issues.example.org/api" << false << false << "" << 0 << ""
                                      << "";
        QTest::newRow("not an address") << "just some words" << false << false << "" << 0 << ""
                                        << "";
        QTest::newRow("empty") << "" << false << false << "" << 0 << ""
                               << "";
    }
    void createFromUri()
    {
        QFETCH(QString, uri);
        QFETCH(bool, created);
        const auto c = TKzSqlHttpClient::CreateClientInstanceFromUri(uri);
        QCOMPARE(bool(c), created);
        if (!c) {
            QVERIFY(TKzSqlHttpClient::LastUri().isEmpty());
            return;
        }
        QTEST(c->Https(), "https");
        QTEST(c->Server(), "server");
        QTEST(c->Port(), "port");
        QTEST(c->Root(), "root");
        QTEST(c->GetServerFullUrl(), "fullUrl");
        QCOMPARE(TKzSqlHttpClient::LastUri(), uri);
    }

    void rootFolderRequired()
    {
        try {
            (void)TKzSqlHttpClient::CreateClientInstance(QStringLiteral("127.0.0.1"), 80, QString(), false);
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), QStringLiteral("GetServerRootFolder must return a non-empty value!"));
        }
        // A class that names its root serves without one.
        const auto c = TKzSqlHttpClient::CreateClientInstance<TRootedClient>(
            QStringLiteral("127.0.0.1"), 80, QString(), false);
        QCOMPARE(c->MethodUrl(QStringLiteral("Timestamp")).toString(),
            QStringLiteral("http://127.0.0.1:80/svc/Timestamp"));
    }

    void lastSignInAndPool()
    {
        // Nothing remembered yet: the pool has nothing to give.
        QVERIFY(!TKzSqlHttpClient::AllocFromPool<TSignedClient>());

        // A failed sign-in gives no client and remembers nothing.
        const QString uri = QStringLiteral("https://issues.example.org:8443/root");
        QVERIFY(!TKzSqlHttpClient::CreateClientInstanceFromUri<TSignedClient>(
            uri, QStringLiteral("ann"), QStringLiteral("wrong")));
        QVERIFY(TKzSqlHttpClient::LastUri().isEmpty());

        auto signedIn = TKzSqlHttpClient::CreateClientInstanceFromUri<TSignedClient>(
            uri, QStringLiteral("ann"), QStringLiteral("0a1b"));
        QVERIFY(signedIn);
        QCOMPARE(TKzSqlHttpClient::LastUri(), uri);
        QCOMPARE(TKzSqlHttpClient::LastUserName(), QStringLiteral("ann"));

        // An empty slot: a new client for the same server and user.
        auto fresh = TKzSqlHttpClient::AllocFromPool<TSignedClient>();
        QVERIFY(fresh);
        QCOMPARE(fresh->GetServerFullUrl(), QStringLiteral("https://issues.example.org:8443"));
        QCOMPARE(fresh->Root(), QStringLiteral("root"));

        // Returning two clients: the second finds the slot occupied and is freed.
        TKzSqlHttpClient* first = signedIn.get();
        TSignedClient::Destroyed = 0;
        TKzSqlHttpClient::ReturnToPool(std::move(signedIn));
        TKzSqlHttpClient::ReturnToPool(std::move(fresh));
        QCOMPARE(TSignedClient::Destroyed, 1);
        TKzSqlHttpClient::ReturnToPool(nullptr);

        // Taking twice: the pooled client once, then a new one.
        auto a = TKzSqlHttpClient::AllocFromPool<TSignedClient>();
        QCOMPARE(a.get(), first);
        auto b = TKzSqlHttpClient::AllocFromPool<TSignedClient>();
        QVERIFY(b);
        QVERIFY(b.get() != first);
    }

    void lastErrorText_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("exceptionClass");
        QTest::addColumn<QString>("text");
        QTest::newRow("no class") << 404 << "Not Found"
                                  << ""
                                  << "Error 404: (Not Found)";
        QTest::newRow("with class") << 500 << "Internal"
                                    << "EServiceException"
                                    << "Error 500: (Internal)[EServiceException]";
    }
    void lastErrorText()
    {
        QFETCH(int, code);
        QFETCH(QString, msg);
        QFETCH(QString, exceptionClass);
        QFETCH(QString, text);
        auto c = TKzSqlHttpClient::CreateClientInstance(
            QStringLiteral("127.0.0.1"), 1, QStringLiteral("api"), false);
        QVERIFY(!c->HasLastError());
        QVERIFY(!c->RaiseLastErrorIfAny());
        c->SetLastError(code, msg, exceptionClass);
        QVERIFY(c->HasLastError());
        QCOMPARE(c->GetLastErrorCodeAndMsg(), text);
        try {
            c->RaiseLastErrorIfAny();
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), text);
        }
    }

    // Parameters arrive exactly as given, whatever characters they hold, and a
    // status other than 2xx becomes the last error with the server's text.
    void getEncodesParameters()
    {
        BrcTest::TLoopbackHttpServer server;
        server.Handler = [](const BrcTest::THttpRequest& r) {
            if (r.Path() == QLatin1String("/api/Missing"))
                return BrcTest::THttpAnswer { 404, "No such method", "text/plain" };
            return BrcTest::THttpAnswer { 200, "{}" };
        };
        QVERIFY(server.Listen());
        auto c = TKzSqlHttpClient::CreateClientInstanceFromUri(server.BaseUrl() + QStringLiteral("/api"));
        QByteArray body;
        const QString tricky = QStringLiteral("1.2&prod=evil #x=ü+%20");
        QCOMPARE(c->CallGet(QStringLiteral("HasNewVersion"),
                     { { QStringLiteral("ver"), tricky }, { QStringLiteral("prod"), QStringLiteral("P 1") } },
                     body),
            200);
        QVERIFY(!c->HasLastError());
        QCOMPARE(server.Requests.size(), 1);
        QCOMPARE(server.Requests[0].Path(), QStringLiteral("/api/HasNewVersion"));
        QCOMPARE(server.Requests[0].Query(QStringLiteral("ver")), tricky);
        QCOMPARE(server.Requests[0].Query(QStringLiteral("prod")), QStringLiteral("P 1"));

        QCOMPARE(c->CallGet(QStringLiteral("Missing"), {}, body), 404);
        QCOMPARE(c->GetLastErrorCodeAndMsg(), QStringLiteral("Error 404: (No such method)"));
    }

    void serviceCall()
    {
        BrcTest::TLoopbackHttpServer server;
        server.Handler = [](const BrcTest::THttpRequest& r) {
            if (r.Path() == QLatin1String("/api/Echo.Call"))
                return BrcTest::THttpAnswer { 200, "{\"result\":[\"" + r.Body.toBase64() + "\",true]}" };
            if (r.Path() == QLatin1String("/api/Bad.Call"))
                return BrcTest::THttpAnswer { 200, "{\"other\":1}" };
            return BrcTest::THttpAnswer { 400, "Unknown service", "text/plain" };
        };
        QVERIFY(server.Listen());
        auto c = TKzSqlHttpClient::CreateClientInstanceFromUri(server.BaseUrl() + QStringLiteral("/api"));
        const QJsonArray params { QStringLiteral("key"), 7 };
        const QJsonArray result = c->CallService(QStringLiteral("Echo"), QStringLiteral("Call"), params);
        QCOMPARE(result.size(), 2);
        QCOMPARE(QByteArray::fromBase64(result[0].toString().toLatin1()), QByteArray(R"(["key",7])"));
        QCOMPARE(result[1].toBool(), true);
        QCOMPARE(server.Requests[0].Method, QByteArray("POST"));
        QVERIFY(server.Requests[0].Headers.value("content-type").startsWith("application/json"));

        QVERIFY_THROWS_EXCEPTION(
            EServiceException, c->CallService(QStringLiteral("Nope"), QStringLiteral("Call"), {}));
        QCOMPARE(c->LastErrorCode(), 400);
        QVERIFY_THROWS_EXCEPTION(
            EServiceException, c->CallService(QStringLiteral("Bad"), QStringLiteral("Call"), {}));

        server.Close();
        try {
            c->CallService(QStringLiteral("Echo"), QStringLiteral("Call"), params);
            QFAIL("no exception");
        } catch (const EMormotConnectionFailed& e) {
            QCOMPARE(e.Message(), QStringLiteral("Failed connecting to the server!"));
        }
        QVERIFY(c->HasLastError());
    }

    // A read that times out is asked once more; a write never is.
    void retryOnlyReadsOnTimeout()
    {
        BrcTest::TLoopbackHttpServer server;
        server.Handler = [&server](const BrcTest::THttpRequest&) {
            BrcTest::THttpAnswer a { 200, "1700000000000", "text/plain" };
            a.Silent = server.Requests.size() == 1;
            return a;
        };
        QVERIFY(server.Listen());
        auto c = TKzSqlHttpClient::CreateClientInstanceFromUri(server.BaseUrl() + QStringLiteral("/api"));
        c->SetTimeoutMs(700);
        QVERIFY(c->ServerTimestampSynchronize());
        QCOMPARE(server.Requests.size(), 2);

        server.Requests.clear();
        server.Handler = [](const BrcTest::THttpRequest&) {
            BrcTest::THttpAnswer a;
            a.Silent = true;
            return a;
        };
        QVERIFY_THROWS_EXCEPTION(
            EMormotConnectionFailed, c->CallService(QStringLiteral("Echo"), QStringLiteral("Call"), {}));
        QTest::qWait(200);
        QCOMPARE(server.Requests.size(), 1);
        QVERIFY(c->LastErrorMsg().startsWith(QStringLiteral("Timed out")));
    }

    void timestampMustBeNumber()
    {
        BrcTest::TLoopbackHttpServer server;
        server.Handler = [](const BrcTest::THttpRequest&) { return BrcTest::THttpAnswer { 200, "soon" }; };
        QVERIFY(server.Listen());
        auto c = TKzSqlHttpClient::CreateClientInstanceFromUri(server.BaseUrl() + QStringLiteral("/api"));
        QVERIFY(!c->ServerTimestampSynchronize());
        QVERIFY(c->HasLastError());
    }

    void addressRules_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https anywhere") << "https://issues.example.org/api" << true;
        QTest::newRow("http loopback v4") << "http://127.0.0.1:8000/api" << true;
        QTest::newRow("http loopback range") << "http://127.5.6.7/api" << true;
        QTest::newRow("http localhost") << "http://LocalHost:8000/api" << true;
        QTest::newRow("http loopback v6") << "http://[::1]:8000/api" << true;
        QTest::newRow("http remote name") << "http://issues.example.org/api" << false;
        QTest::newRow("http private net") << "http://10.0.0.1/api" << false;
        QTest::newRow("http local-looking name") << "http://localhost.example.org/api" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/x" << false;
    }
    void addressRules()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(TKzHttpTransport::CheckUrlAllowed(QUrl(url)).isEmpty(), allowed);
        if (!allowed) {
            TKzHttpRequest req;
            req.Url = QUrl(url);
            const TKzHttpResponse r = TKzHttpTransport::Send(req);
            QCOMPARE(r.Status, 0);
            QVERIFY(!r.NetworkError.isEmpty());
        }
    }

    // The test's own certificate: trusted by its configuration the request
    // succeeds; untrusted it fails with the certificate reason. A redirect
    // from the https server to plain http is refused.
    void tlsCertificateChecked()
    {
        QTemporaryDir dir;
        QByteArray cert, key;
        QVERIFY(BrcTest::MakeSelfSignedCertificate(dir.path(), cert, key));
        BrcTest::TLoopbackHttpServer plain;
        plain.Handler = [](const BrcTest::THttpRequest&) {
            return BrcTest::THttpAnswer { 200, "downgraded" };
        };
        QVERIFY(plain.Listen());
        BrcTest::TLoopbackHttpServer server;
        server.Handler = [&plain](const BrcTest::THttpRequest& r) {
            if (r.Path() == QLatin1String("/api/Down"))
                return BrcTest::THttpAnswer { 302, "", "text/plain",
                    "Location: " + plain.BaseUrl().toLatin1() + "/api/Timestamp\r\n" };
            return BrcTest::THttpAnswer { 200, "1700000000000", "text/plain" };
        };
        QVERIFY(server.ListenTls(cert, key));
        auto c = TKzSqlHttpClient::CreateClientInstanceFromUri(
            server.BaseUrl(QStringLiteral("https")) + QStringLiteral("/api"));
        c->SetTimeoutMs(10000);

        QVERIFY(!c->ServerTimestampSynchronize());
        QVERIFY2(c->LastErrorMsg().startsWith(QStringLiteral("Certificate check failed")),
            qPrintable(c->LastErrorMsg()));

        TKzHttpTransport::AddTrustedCaCertificates(QSslCertificate::fromData(cert, QSsl::Pem));
        QVERIFY2(c->ServerTimestampSynchronize(), qPrintable(c->LastErrorMsg()));
        QVERIFY(!c->HasLastError());

        QByteArray body;
        QCOMPARE(c->CallGet(QStringLiteral("Down"), {}, body), 0);
        QVERIFY2(c->LastErrorMsg().startsWith(QStringLiteral("Refused redirect from https")),
            qPrintable(c->LastErrorMsg()));
        QVERIFY(plain.Requests.isEmpty());
    }
};

BRC_TEST_MAIN(TestKzRestClient)
#include "tst_KzRestClient.moc"
