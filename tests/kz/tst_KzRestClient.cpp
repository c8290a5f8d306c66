// The REST client base against a stand-in server on a loopback port: address
// parsing, the remembered sign-in and the client pool, error texts, query
// encoding, service calls, the retry rule and the connection rules (TLS
// always checked, no downgrade, plain http only for loopback), the cap on an
// answer's size, and the remote records against a stand-in record server on a
// real database: sign-in, row counts, batches, options and transactions.

#include "BrcLoopbackHttp.h"
#include "BrcTest.h"
#include "KzRestOrmTestServer.h"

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
    // Lets the factory templates of the base class reach the non-public constructors of this
    // class.
    friend class TKzSqlHttpClient;

public:
    // Shared by the instances of the process, so a test sets it to 0 just before the step it wants
    // to count.
    static inline int Destroyed = 0;
    ~TSignedClient() override { ++Destroyed; }
    // Decides without contacting a server, which is why the pool test can use an https address
    // where nothing listens.
    bool SetUser(const QString&, const QString& aHashedPassword) override
    {
        return aHashedPassword != QLatin1String("wrong");
    }

protected:
    using TKzSqlHttpClient::TKzSqlHttpClient;
};

// Supplies its own root folder, "svc", so that a client can be created with an empty root
// argument.
class TRootedClient : public TKzSqlHttpClient {
    friend class TKzSqlHttpClient;

public:
    QString GetServerRootFolder() const override { return QStringLiteral("svc"); }

protected:
    using TKzSqlHttpClient::TKzSqlHttpClient;
};

// The server's user table and the signing-in client are given this same string; the tests do no
// hashing of their own.
const QString AnnPassword = QStringLiteral("5eb0e44d336ba0dd888ff4d2b0742f36597f4b23");

// The stand-in record server (root "orm", user "ann") on a database in aDir.
std::unique_ptr<KzRestTest::TRestOrmServer> MakeOrmServer(const QTemporaryDir& aDir)
{
    // The database file lives in aDir, so the directory object must outlive the server: the tests
    // declare it first. The server does not answer until the caller runs Listen().
    auto s = std::make_unique<KzRestTest::TRestOrmServer>(aDir.filePath(QStringLiteral("remote.db")),
        QList<const TKzRecordClass*> { &TSQLKzOptionRecord::Class() }, QStringLiteral("orm"));
    s->Users.insert(QStringLiteral("ann"), AnnPassword);
    return s;
}

// Gives null when the sign-in is refused or the server is not listening, so callers check the
// result before using it.
std::unique_ptr<TKzSqlHttpClient> SignedInClient(const KzRestTest::TRestOrmServer& aServer)
{
    return TKzSqlHttpClient::CreateClientInstanceFromUri(aServer.Uri(), QStringLiteral("ann"), AnnPassword);
}

// Builds a record in memory only. With aRecId left at 0 it carries no id yet, and the way it is
// sent decides who assigns one.
std::unique_ptr<TSQLKzOptionRecord> Option(const QString& aId, const QString& aValue, qint64 aRecId = 0)
{
    auto r = std::make_unique<TSQLKzOptionRecord>();
    r->ID = aRecId;
    r->OptionId = aId;
    r->OptionValue = aValue;
    return r;
}

// The option rows of the server's database as "id=value,...", ordered by OptionId.
QString StoredOptions(KzRestTest::TRestOrmServer& aServer)
{
    // Reads the server's database directly instead of asking through the client, so it shows what
    // was really stored. The ordering makes the text independent of insertion order, and a table
    // without rows gives an empty string.
    QStringList out;
    for (const QVariantList& row : aServer.Db->SelectRows(
             QStringLiteral("SELECT OptionId, OptionValue FROM KzOptionRecord ORDER BY OptionId")))
        out << row.value(0).toString() + QLatin1Char('=') + row.value(1).toString();
    return out.join(QLatin1Char(','));
}

} // namespace

class TestKzRestClient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row, failed ones included. The
    // remembered sign-in, the pool and the trusted certificates belong to the process: left in
    // place, the address of one row would break the empty LastUri() check of a later one.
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
        // The scheme is recognised whatever its case and comes out in small letters in the full
        // URL, while LastUri() keeps the address as it was typed.
        QTest::newRow("scheme in capitals") << "HTTPS://issues.example.org:8443/root" << true << true
                                            << "issues.example.org" << 8443 << "root"
                                            << "https://issues.example.org:8443";
        QTest::newRow("plain http") << "http://127.0.0.1:8000/api" << true << false << "127.0.0.1" << 8000
                                    << "api"
                                    << "http://127.0.0.1:8000";
        // No port is given, so 443 is filled in and appears in the full URL; the slash after the
        // root is dropped.
        QTest::newRow("https default port")
            << "https://issues.example.org/api/" << true << true << "issues.example.org" << 443 << "api"
            << "https://issues.example.org:443";
        // For rows that create no client, the columns after "created" are placeholders that the
        // test does not compare.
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
        // Without a user name there is no sign-in, so the client is created although no server
        // runs at these addresses.
        const auto c = TKzSqlHttpClient::CreateClientInstanceFromUri(uri);
        QCOMPARE(bool(c), created);
        if (!c) {
            // A refused address must not be remembered, or a later request to the pool would try
            // to use it.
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
        // A try block is used because the message matters too. QFAIL leaves the function by
        // returning, so the handler below does not catch it.
        try {
            (void)TKzSqlHttpClient::CreateClientInstance(QStringLiteral("127.0.0.1"), 80, QString(), false);
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), QStringLiteral("GetServerRootFolder must return a non-empty value!"));
        }
        // A class that names its root serves without one.
        const auto c = TKzSqlHttpClient::CreateClientInstance<TRootedClient>(
            QStringLiteral("127.0.0.1"), 80, QString(), false);
        // The URL is made of server, root and method name, and the port is written out even where
        // it is the default of the scheme.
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
        // Remembering a refused sign-in would let the pool hand out clients built from credentials
        // that do not work.
        QVERIFY(TKzSqlHttpClient::LastUri().isEmpty());

        auto signedIn = TKzSqlHttpClient::CreateClientInstanceFromUri<TSignedClient>(
            uri, QStringLiteral("ann"), QStringLiteral("0a1b"));
        QVERIFY(signedIn);
        QCOMPARE(TKzSqlHttpClient::LastUri(), uri);
        QCOMPARE(TKzSqlHttpClient::LastUserName(), QStringLiteral("ann"));

        // An empty slot: a new client for the same server and user.
        auto fresh = TKzSqlHttpClient::AllocFromPool<TSignedClient>();
        // The pool holds nothing yet, so this client is built from the address, user and password
        // remembered at the sign-in. The signed-in client still exists, which makes two clients in
        // use at once.
        QVERIFY(fresh);
        QCOMPARE(fresh->GetServerFullUrl(), QStringLiteral("https://issues.example.org:8443"));
        QCOMPARE(fresh->Root(), QStringLiteral("root"));

        // Returning two clients: the second finds the slot occupied and is freed.
        TKzSqlHttpClient* first = signedIn.get();
        // The client of the failed sign-in has been destroyed already and was counted, so the
        // count restarts here.
        TSignedClient::Destroyed = 0;
        TKzSqlHttpClient::ReturnToPool(std::move(signedIn));
        TKzSqlHttpClient::ReturnToPool(std::move(fresh));
        // The pool has one slot: the first client stays alive in it and only the second is
        // destroyed.
        QCOMPARE(TSignedClient::Destroyed, 1);
        // Returning null is allowed and leaves the pooled client in its slot, as the next request
        // shows.
        TKzSqlHttpClient::ReturnToPool(nullptr);

        // Taking twice: the pooled client once, then a new one.
        auto a = TKzSqlHttpClient::AllocFromPool<TSignedClient>();
        // The same address proves that the client was reused and not built again.
        QCOMPARE(a.get(), first);
        auto b = TKzSqlHttpClient::AllocFromPool<TSignedClient>();
        QVERIFY(b);
        QVERIFY(b.get() != first);
    }

    // Covers the two forms of the error text: the class name in square brackets is added only when
    // there is one.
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
        // Nothing is sent in this test, so port 1 needs no listener; the error is set by hand.
        auto c = TKzSqlHttpClient::CreateClientInstance(
            QStringLiteral("127.0.0.1"), 1, QStringLiteral("api"), false);
        QVERIFY(!c->HasLastError());
        // Without an error the call returns false; with one it throws, as the try block below
        // checks.
        QVERIFY(!c->RaiseLastErrorIfAny());
        c->SetLastError(code, msg, exceptionClass);
        QVERIFY(c->HasLastError());
        QCOMPARE(c->GetLastErrorCodeAndMsg(), text);
        try {
            c->RaiseLastErrorIfAny();
            QFAIL("no exception");
        } catch (const Exception& e) {
            // The exception carries the same text as GetLastErrorCodeAndMsg(), so a log of either
            // reads alike.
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
        // Each special character would damage an unencoded query: & would start a second prod
        // parameter, # would cut off the rest, and + or %20 would arrive as a space. The ü checks
        // text outside ASCII.
        const QString tricky = QStringLiteral("1.2&prod=evil #x=ü+%20");
        QCOMPARE(c->CallGet(QStringLiteral("HasNewVersion"),
                     { { QStringLiteral("ver"), tricky }, { QStringLiteral("prod"), QStringLiteral("P 1") } },
                     body),
            200);
        QVERIFY(!c->HasLastError());
        // Makes sure that the checks below look at the one request just sent.
        QCOMPARE(server.Requests.size(), 1);
        QCOMPARE(server.Requests[0].Path(), QStringLiteral("/api/HasNewVersion"));
        // Query() gives the decoded value, so equality covers the whole way from encoding in the
        // client to decoding in the server.
        QCOMPARE(server.Requests[0].Query(QStringLiteral("ver")), tricky);
        QCOMPARE(server.Requests[0].Query(QStringLiteral("prod")), QStringLiteral("P 1"));

        // CallGet returns the HTTP status itself and does not throw; the body of the answer
        // becomes the message in brackets.
        QCOMPARE(c->CallGet(QStringLiteral("Missing"), {}, body), 404);
        QCOMPARE(c->GetLastErrorCodeAndMsg(), QStringLiteral("Error 404: (No such method)"));
    }

    void serviceCall()
    {
        BrcTest::TLoopbackHttpServer server;
        server.Handler = [](const BrcTest::THttpRequest& r) {
            // Service and method travel as one path part joined by a dot. The request body goes
            // back as base64 because its quotation marks would otherwise need escaping inside the
            // JSON answer.
            if (r.Path() == QLatin1String("/api/Echo.Call"))
                return BrcTest::THttpAnswer { 200, "{\"result\":[\"" + r.Body.toBase64() + "\",true]}" };
            if (r.Path() == QLatin1String("/api/Bad.Call"))
                return BrcTest::THttpAnswer { 200, "{\"other\":1}" };
            return BrcTest::THttpAnswer { 400, "Unknown service", "text/plain" };
        };
        QVERIFY(server.Listen());
        auto c = TKzSqlHttpClient::CreateClientInstanceFromUri(server.BaseUrl() + QStringLiteral("/api"));
        const QJsonArray params { QStringLiteral("key"), 7 };
        // CallService returns the array found under "result", so the test sees the echoed body
        // first and the literal true second.
        const QJsonArray result = c->CallService(QStringLiteral("Echo"), QStringLiteral("Call"), params);
        QCOMPARE(result.size(), 2);
        // The parameters are sent as a bare JSON array without spaces.
        QCOMPARE(QByteArray::fromBase64(result[0].toString().toLatin1()), QByteArray(R"(["key",7])"));
        QCOMPARE(result[1].toBool(), true);
        QCOMPARE(server.Requests[0].Method, QByteArray("POST"));
        QVERIFY(server.Requests[0].Headers.value("content-type").startsWith("application/json"));

        // A status of 400 raises here, unlike CallGet, which hands the status back. The code stays
        // readable on the client afterwards.
        QVERIFY_THROWS_EXCEPTION(
            EServiceException, c->CallService(QStringLiteral("Nope"), QStringLiteral("Call"), {}));
        QCOMPARE(c->LastErrorCode(), 400);
        // A status of 200 is not enough: an answer without "result" raises the same exception as a
        // refused call.
        QVERIFY_THROWS_EXCEPTION(
            EServiceException, c->CallService(QStringLiteral("Bad"), QStringLiteral("Call"), {}));

        // With the listener closed the call fails before there is an HTTP answer, and a different
        // exception type tells callers that the server was not reached.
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
            // The request is already recorded when the handler runs, so the first one sees a size
            // of 1 and stays unanswered; the second sees 2 and gets the timestamp.
            a.Silent = server.Requests.size() == 1;
            return a;
        };
        QVERIFY(server.Listen());
        auto c = TKzSqlHttpClient::CreateClientInstanceFromUri(server.BaseUrl() + QStringLiteral("/api"));
        // Kept short because the test waits out this limit twice: once for the first read and once
        // for the service call.
        c->SetTimeoutMs(700);
        QVERIFY(c->ServerTimestampSynchronize());
        // Two requests with one successful result show that the timeout was followed by exactly
        // one repeat, hidden from the caller.
        QCOMPARE(server.Requests.size(), 2);

        // Cleared so that the count below covers the service call alone.
        server.Requests.clear();
        server.Handler = [](const BrcTest::THttpRequest&) {
            BrcTest::THttpAnswer a;
            a.Silent = true;
            return a;
        };
        // A service call is a POST and may already have taken effect on the server when the answer
        // is late, so repeating it could do the work twice.
        QVERIFY_THROWS_EXCEPTION(
            EMormotConnectionFailed, c->CallService(QStringLiteral("Echo"), QStringLiteral("Call"), {}));
        // Keeps the event loop running a little longer, so that a wrongly repeated request would
        // still arrive and be counted.
        QTest::qWait(200);
        QCOMPARE(server.Requests.size(), 1);
        QVERIFY(c->LastErrorMsg().startsWith(QStringLiteral("Timed out")));
    }

    void timestampMustBeNumber()
    {
        BrcTest::TLoopbackHttpServer server;
        // The status is 200 but the text is no number: the answer must count as failed and set the
        // last error although the transfer went well.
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
        // The whole 127 range is loopback, so the rule must look further than 127.0.0.1.
        QTest::newRow("http loopback range") << "http://127.5.6.7/api" << true;
        QTest::newRow("http localhost") << "http://LocalHost:8000/api" << true;
        QTest::newRow("http loopback v6") << "http://[::1]:8000/api" << true;
        QTest::newRow("http remote name") << "http://issues.example.org/api" << false;
        QTest::newRow("http private net") << "http://10.0.0.1/api" << false;
        // The name merely begins with localhost; the rule has to compare the whole host name.
        QTest::newRow("http local-looking name") << "http://localhost.example.org/api" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/x" << false;
    }
    void addressRules()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        // CheckUrlAllowed returns the reason for a refusal, so an empty text means allowed.
        QCOMPARE(TKzHttpTransport::CheckUrlAllowed(QUrl(url)).isEmpty(), allowed);
        // Only refused addresses go on to Send, which must apply the rule itself: status 0 and an
        // error text. Allowed rows stop at the check, so the test does not depend on a server at
        // those addresses.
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
        // Holds the generated certificate files and removes them when the test ends.
        QTemporaryDir dir;
        QByteArray cert, key;
        QVERIFY(BrcTest::MakeSelfSignedCertificate(dir.path(), cert, key));
        BrcTest::TLoopbackHttpServer plain;
        plain.Handler = [](const BrcTest::THttpRequest&) {
            return BrcTest::THttpAnswer { 200, "downgraded" };
        };
        QVERIFY(plain.Listen());
        BrcTest::TLoopbackHttpServer server;
        // The handler refers to the plain server for its current address, so that server must be
        // declared first and stay alive as long as this one.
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

        // The certificate is self-signed and not yet trusted, so the connection must fail before
        // the timestamp is read.
        QVERIFY(!c->ServerTimestampSynchronize());
        QVERIFY2(c->LastErrorMsg().startsWith(QStringLiteral("Certificate check failed")),
            qPrintable(c->LastErrorMsg()));

        // A self-signed certificate is its own issuer, so adding it as an authority is enough. The
        // setting holds for the process until cleanup() clears it.
        TKzHttpTransport::AddTrustedCaCertificates(QSslCertificate::fromData(cert, QSsl::Pem));
        QVERIFY2(c->ServerTimestampSynchronize(), qPrintable(c->LastErrorMsg()));
        QVERIFY(!c->HasLastError());

        QByteArray body;
        // Status 0 and not 302: a refused redirect counts as a failed transfer and is not handed
        // to the caller as an answer.
        QCOMPARE(c->CallGet(QStringLiteral("Down"), {}, body), 0);
        QVERIFY2(c->LastErrorMsg().startsWith(QStringLiteral("Refused redirect from https")),
            qPrintable(c->LastErrorMsg()));
        // The redirect must be refused before it is followed; a request seen here would have gone
        // out unencrypted already.
        QVERIFY(plain.Requests.isEmpty());
    }

    // ---- remote records ---------------------------------------------------------------

    // The sign-in proves the password without sending it; a refusal gives no
    // client and the server's reason.
    void signIn_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << "ann" << AnnPassword << true;
        QTest::newRow("wrong password") << "ann"
                                        << "0000" << false;
        QTest::newRow("unknown user") << "bob" << AnnPassword << false;
    }
    void signIn()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        auto server = MakeOrmServer(dir);
        QVERIFY(server->Listen());
        auto c = TKzSqlHttpClient::CreateClientInstanceFromUri(server->Uri(), user, password);
        QCOMPARE(bool(c), accepted);
        // Looks at the target and body of each request that reached the server, in the refused
        // rows as well as the accepted one.
        for (const BrcTest::THttpRequest& r : server->Http.Requests) {
            QVERIFY(!r.Target.contains(password.toLatin1()));
            QVERIFY(!r.Body.contains(password.toLatin1()));
        }
        if (accepted) {
            QCOMPARE(TKzSqlHttpClient::LastUserName(), user);
            QVERIFY(c->IsSignedIn());
            // Proves that the session works: an empty table gives 0, while a refused query would
            // give -1.
            QCOMPARE(c->QueryRowCount(QStringLiteral("KzOptionRecord")), 0);
            return;
        }
        QVERIFY(TKzSqlHttpClient::LastUri().isEmpty());
        // The same sign-in on a client kept by the test shows the reason.
        auto kept = TKzSqlHttpClient::CreateClientInstanceFromUri(server->Uri());
        QVERIFY(!kept->SetUser(user, password));
        QVERIFY(!kept->IsSignedIn());
        QCOMPARE(kept->GetLastErrorCodeAndMsg(), QStringLiteral("Error 403: (Authentication failed)"));
    }

    // Without a session, or with a request replayed by someone else, the
    // server refuses; the client reports -1 and the reason.
    void unsignedAndReplayedRequestsRefused()
    {
        QTemporaryDir dir;
        auto server = MakeOrmServer(dir);
        QVERIFY(server->Listen());
        auto anonymous = TKzSqlHttpClient::CreateClientInstanceFromUri(server->Uri());
        // The result -1 keeps a refusal apart from a table without rows, which gives 0.
        QCOMPARE(anonymous->QueryRowCount(QStringLiteral("KzOptionRecord")), -1);
        QCOMPARE(
            anonymous->GetLastErrorCodeAndMsg(), QStringLiteral("Error 403: (Invalid session signature)"));

        auto c = SignedInClient(*server);
        QVERIFY(c);
        QCOMPARE(c->QueryRowCount(QStringLiteral("KzOptionRecord")), 0);
        // Taken as a copy because the replay below adds a request to the same list.
        const BrcTest::THttpRequest seen = server->Http.Requests.last();
        TKzHttpRequest replay;
        replay.Url = QUrl(server->Http.BaseUrl() + QString::fromLatin1(seen.Target));
        // The replay goes through the bare transport with the original target and signature, but
        // without the other headers of the first request.
        replay.Headers = { { "X-Session-Signature", seen.Headers.value("x-session-signature") } };
        // The same request was accepted a moment ago, so a valid signature alone must not be
        // enough for a second use.
        QCOMPARE(TKzHttpTransport::Send(replay).Status, 403);
    }

    void rowCount_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<qint64>("count");
        QTest::newRow("whole table") << "KzOptionRecord"
                                     << "" << QVariantList() << qint64(3);
        QTest::newRow("where with a value")
            << "KzOptionRecord"
            << "OptionValue = ?" << QVariantList { QStringLiteral("on") } << qint64(2);
        // The text is bound as a value, so it is compared as an ordinary id and matches nothing.
        // Pasted into the SQL, its OR part would match the three rows.
        QTest::newRow("where matching none")
            << "KzOptionRecord"
            << "OptionId = ?" << QVariantList { QStringLiteral("x' OR 1=1 --") } << qint64(0);
        QTest::newRow("unknown table") << "Nothing"
                                       << "" << QVariantList() << qint64(-1);
        // A table name cannot be bound like a value, so text that is not a plain name has to be
        // refused.
        QTest::newRow("not a table name") << "KzOptionRecord; DROP TABLE KzOptionRecord"
                                          << "" << QVariantList() << qint64(-1);
    }
    void rowCount()
    {
        QFETCH(QString, table);
        QFETCH(QString, where);
        QFETCH(QVariantList, params);
        QFETCH(qint64, count);
        QTemporaryDir dir;
        auto server = MakeOrmServer(dir);
        QVERIFY(server->Listen());
        auto c = SignedInClient(*server);
        QVERIFY(c);
        // The three rows behind the expected counts: two are "on", one is "off".
        QVERIFY(c->SaveStringOption(QStringLiteral("a"), QStringLiteral("on")));
        QVERIFY(c->SaveStringOption(QStringLiteral("b"), QStringLiteral("off")));
        QVERIFY(c->SaveStringOption(QStringLiteral("c"), QStringLiteral("on")));
        QCOMPARE(c->QueryRowCount(table, where, params), count);
        // An error is set exactly when the count is negative, so a count of 0 is a proper answer.
        QCOMPARE(c->HasLastError(), count < 0);
        // Read from the database itself, this also shows that the odd table name and the odd value
        // changed nothing.
        QCOMPARE(StoredOptions(*server), QStringLiteral("a=on,b=off,c=on"));
    }

    // 1,000 rows in one batch; a second batch of 1,000 whose 500th row breaks
    // the unique option id is refused whole: none of its rows is written.
    void batchOfThousandRowsAllOrNone()
    {
        QTemporaryDir dir;
        auto server = MakeOrmServer(dir);
        QVERIFY(server->Listen());
        auto c = SignedInClient(*server);
        QVERIFY(c);
        TKzRestBatch batch(*c);
        QList<qint64> ids;
        for (int i = 0; i < 1000; ++i) {
            // The ids are chosen here, 1000 to 1999, so that the results of the batch can be
            // compared one by one.
            ids << 1000 + i;
            // The record is a temporary that is gone after this statement, long before Send, so
            // Add must take what it needs at once.
            batch.Add(*Option(QStringLiteral("first%1").arg(i), QString::number(i), ids.last()));
        }
        QList<qint64> results;
        QCOMPARE(batch.Send(results), 200);
        // One result per row, in the order the rows were added.
        QCOMPARE(results, ids);
        QCOMPARE(c->QueryRowCount(QStringLiteral("KzOptionRecord")), 1000);

        for (int i = 0; i < 1000; ++i)
            batch.Add(*Option(i == 499 ? QStringLiteral("first7") : QStringLiteral("second%1").arg(i), {}));
        QCOMPARE(batch.Count(), 1000);
        QCOMPARE(batch.Send(results), 500);
        // The list still held the 1,000 ids of the first batch, so a failed Send has to empty it.
        QVERIFY(results.isEmpty());
        // The batch is emptied even when sending fails, so the rows are not sent again with the
        // next Send.
        QCOMPARE(batch.Count(), 0);
        QVERIFY2(c->GetLastErrorCodeAndMsg().startsWith(QStringLiteral("Error 500: (")),
            qPrintable(c->GetLastErrorCodeAndMsg()));
        // The database's own reason travels through the HTTP answer into the client's message.
        QVERIFY2(c->LastErrorMsg().contains(QStringLiteral("UNIQUE"), Qt::CaseInsensitive),
            qPrintable(c->LastErrorMsg()));
        QCOMPARE(c->QueryRowCount(QStringLiteral("KzOptionRecord")), 1000);
        // The 499 rows ahead of the bad one, second0 to second498, were acceptable by themselves
        // and must be undone too.
        QCOMPARE(
            c->QueryRowCount(QStringLiteral("KzOptionRecord"), QStringLiteral("OptionId LIKE 'second%'")), 0);
    }

    void singleRecordBatches()
    {
        QTemporaryDir dir;
        auto server = MakeOrmServer(dir);
        QVERIFY(server->Listen());
        auto c = SignedInClient(*server);
        QVERIFY(c);

        // Generated before sending: the record carries the id it was sent with.
        auto own = Option(QStringLiteral("own"), QStringLiteral("1"));
        const qint64 ownId = c->BatchAddSingleRecord(*own, true);
        // The table is still empty, so a number this large cannot be a first row number handed out
        // by the server.
        QVERIFY(ownId > 1000000);
        QCOMPARE(own->ID, ownId);
        // Not generated: the server's id comes back, the record keeps 0.
        auto assigned = Option(QStringLiteral("assigned"), QStringLiteral("2"));
        const qint64 serverId = c->BatchAddSingleRecord(*assigned, false);
        QVERIFY(serverId > 0);
        QCOMPARE(assigned->ID, 0);
        // Compares the returned id with the stored row, since the record itself does not learn it.
        QCOMPARE(server->Db
                     ->SelectRows(QStringLiteral("SELECT ID FROM KzOptionRecord WHERE OptionId = 'assigned'"))
                     .value(0)
                     .value(0)
                     .toLongLong(),
            serverId);

        // An update of the named field only.
        auto change = Option(QStringLiteral("renamed"), QStringLiteral("changed"), ownId);
        QVERIFY(c->BatchUpdateSingleRecord(*change, QStringLiteral("OptionValue"), true));
        QCOMPARE(StoredOptions(*server), QStringLiteral("assigned=2,own=changed"));
        // A name that is not a field of the record is refused instead of being ignored.
        QVERIFY(!c->BatchUpdateSingleRecord(*change, QStringLiteral("NoSuchField"), true));
        // A row that does not exist is not updated.
        change->ID = 42;
        QVERIFY(!c->BatchUpdateSingleRecord(*change, QString(), true));

        // Deletes: an empty list sends nothing.
        const qsizetype sent = server->Http.Requests.size();
        // An empty list gives false although nothing went wrong, so callers cannot take false as
        // proof of a server error.
        QVERIFY(!c->BatchDeleteMultipleRecords(TSQLKzOptionRecord::Class(), {}));
        QCOMPARE(server->Http.Requests.size(), sent);
        QVERIFY(c->BatchDeleteSingleRecord(*own));
        QCOMPARE(StoredOptions(*server), QStringLiteral("assigned=2"));
        // No row 777 exists, yet the call succeeds: deleting an absent row is accepted, whereas
        // updating one is reported as failed.
        QVERIFY(c->BatchDeleteMultipleRecords(TSQLKzOptionRecord::Class(), { serverId, 777 }));
        QCOMPARE(StoredOptions(*server), QString());

        // The record side: rows prepared from a table, deleted remotely; a
        // delete queued on the client's pending batch.
        for (const QString& id : { QStringLiteral("p"), QStringLiteral("q"), QStringLiteral("r") })
            QVERIFY(c->BatchAddSingleRecord(*Option(id, id), true) > 0);
        TSQLKzOptionRecord prepared;
        // The rows are picked straight from the server's database, p and q here; only the deletion
        // below goes through the client.
        QVERIFY(prepared.FillPrepare(*server->Db, QStringLiteral("OptionId <> ?"), { QStringLiteral("r") }));
        QVERIFY(prepared.BatchDeleteAllPreparedRows(*c));
        QCOMPARE(StoredOptions(*server), QStringLiteral("r=r"));
        TSQLKzOptionRecord last;
        // Row r is the only one left, so this selects it without a condition.
        QVERIFY(last.FillPrepare(*server->Db));
        // Only queues the delete on the client's pending batch; the row stays until that batch is
        // sent.
        last.AddToBatchDeleteQueue(*c);
        QList<qint64> results;
        QCOMPARE(c->PendingBatch().Send(results), 200);
        QCOMPARE(StoredOptions(*server), QString());
    }

    void remoteOptions()
    {
        QTemporaryDir dir;
        auto server = MakeOrmServer(dir);
        QVERIFY(server->Listen());
        auto c = SignedInClient(*server);
        QVERIFY(c);
        QVERIFY(c->SaveStringOption(QStringLiteral("Theme"), QStringLiteral("dark")));
        // Booleans are stored as text, true as "1", which the comparison of the stored rows below
        // shows.
        QVERIFY(c->SaveBoolOption(QStringLiteral("Sync"), true));
        QVERIFY(c->SaveIntegerOption(QStringLiteral("Level"), 2));
        // The id exists: refused, the value stays.
        QVERIFY(!c->SaveStringOption(QStringLiteral("Theme"), QStringLiteral("light")));
        QCOMPARE(StoredOptions(*server), QStringLiteral("Level=2,Sync=1,Theme=dark"));

        QString text;
        QVERIFY(c->ReadStringOption(QStringLiteral("theme"), text)); // ids ignore case
        QCOMPARE(text, QStringLiteral("dark"));
        QVERIFY(c->ContainsOption(QStringLiteral("Level")));
        QVERIFY(!c->ContainsOption(QStringLiteral("Missing")));
        bool flag = false;
        QVERIFY(c->ReadBoolOption(QStringLiteral("Sync"), flag));
        QVERIFY(flag);
        // Set to true before the next reads, so that false can only come from the read itself.
        flag = true;
        // The option exists, so the call succeeds, and only the stored text "1" counts as true.
        // The registry helpers differ: there -42 reads as true.
        QVERIFY(c->ReadBoolOption(QStringLiteral("Level"), flag)); // 2 is not 1
        QVERIFY(!flag);
        flag = true;
        // The result says whether the option was found; the flag is set to false either way.
        QVERIFY(!c->ReadBoolOption(QStringLiteral("Missing"), flag));
        QVERIFY(!flag);

        server->Http.Close();
        QVERIFY(!c->ReadStringOption(QStringLiteral("Theme"), text));
        QVERIFY(!c->SaveStringOption(QStringLiteral("Other"), QStringLiteral("x")));
        // Code 0 stands for a request that got no HTTP answer, followed by the reason from the
        // network layer.
        QVERIFY2(c->GetLastErrorCodeAndMsg().startsWith(QStringLiteral("Error 0: (Connection refused")),
            qPrintable(c->GetLastErrorCodeAndMsg()));
    }

    // A transaction committed, rolled back, lost by the server, and cut off
    // by a server that went away: only the commit writes; afterwards no
    // transaction is active and a new one works.
    void transaction_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("stored");
        // The last column is what the database must hold at the end; only this row expects the two
        // inserts to be there.
        QTest::newRow("commit") << "commit" << true << "" << QStringLiteral("t1=1,t2=2");
        QTest::newRow("rollback") << "rollback" << true << "" << QString();
        QTest::newRow("lost by the server")
            << "lost" << false << "Error 404: (This session has no open transaction)" << QString();
        QTest::newRow("server gone") << "gone" << false << "Error 0: (Connection refused" << QString();
    }
    void transaction()
    {
        QFETCH(QString, ending);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        QFETCH(QString, stored);
        QTemporaryDir dir;
        auto server = MakeOrmServer(dir);
        QVERIFY(server->Listen());
        auto c = SignedInClient(*server);
        QVERIFY(c);
        QVERIFY(!c->IsTransactionActive());
        QVERIFY(c->TransactionBegin());
        QVERIFY(c->IsTransactionActive());
        // The refused second begin must not end the transaction already running, hence the check
        // that follows.
        QVERIFY(!c->TransactionBegin()); // one at a time
        QVERIFY(c->IsTransactionActive());
        QVERIFY(c->BatchAddSingleRecord(*Option(QStringLiteral("t1"), QStringLiteral("1")), true) > 0);
        QVERIFY(c->BatchAddSingleRecord(*Option(QStringLiteral("t2"), QStringLiteral("2")), true) > 0);
        // Inside the transaction the client sees its rows.
        QCOMPARE(c->QueryRowCount(QStringLiteral("KzOptionRecord")), 2);

        // The server forgets the transaction but keeps the session, so the commit is understood
        // and answered with 404.
        if (ending == QLatin1String("lost"))
            server->LoseTransaction();
        // Closing the listener makes the server unreachable. The sessions are dropped as well, and
        // the two uncommitted rows must be gone afterwards.
        if (ending == QLatin1String("gone")) {
            server->Http.Close();
            server->LoseSessions();
        }
        // Only the rollback row rolls back; the lost and gone rows try to commit and have to fail.
        const bool result = ending == QLatin1String("rollback") ? c->RollBack() : c->Commit();
        QCOMPARE(result, ok);
        // Holds after a failed commit too: otherwise the client would stay stuck and refuse each
        // later begin.
        QVERIFY(!c->IsTransactionActive());
        // Compared by its beginning only, because the network text may go on after the expected
        // part.
        if (!ok)
            QVERIFY2(c->GetLastErrorCodeAndMsg().startsWith(error), qPrintable(c->GetLastErrorCodeAndMsg()));
        QCOMPARE(StoredOptions(*server), stored);
        QVERIFY(!c->Commit()); // nothing left to commit
        // The client decides this without asking the server: in the gone row the listener is
        // closed, yet the message is not about a refused connection.
        QCOMPARE(c->GetLastErrorCodeAndMsg(), QStringLiteral("Error 0: (No transaction is active)"));
    }

    // The answer is read up to the cap, never further.
    void answerSizeCapped_data()
    {
        QTest::addColumn<int>("bodyBytes");
        QTest::addColumn<int>("capBytes");
        QTest::addColumn<bool>("read");
        // Exactly as large as the cap, so the cap itself is still allowed; the next row goes over
        // it by a single byte.
        QTest::newRow("within the cap") << 4096 << 4096 << true;
        QTest::newRow("one byte over") << 4097 << 4096 << false;
        QTest::newRow("huge") << 64 * 1024 * 1024 << 4096 << false;
    }
    void answerSizeCapped()
    {
        QFETCH(int, bodyBytes);
        QFETCH(int, capBytes);
        QFETCH(bool, read);
        BrcTest::TLoopbackHttpServer server;
        server.Handler = [bodyBytes](const BrcTest::THttpRequest&) {
            return BrcTest::THttpAnswer { 200, QByteArray(bodyBytes, 'x'), "text/plain" };
        };
        QVERIFY(server.Listen());
        auto c = TKzSqlHttpClient::CreateClientInstanceFromUri(server.BaseUrl() + QStringLiteral("/api"));
        // The cap belongs to this client and has to be set before the request it should limit.
        c->SetMaxAnswerBytes(capBytes);
        QByteArray body;
        const int status = c->CallGet(QStringLiteral("HasNewVersion"), {}, body);
        if (read) {
            QCOMPARE(status, 200);
            QCOMPARE(body.size(), bodyBytes);
            return;
        }
        // The server answered 200, but an answer that is too large counts as a failed transfer
        // with status 0.
        QCOMPARE(status, 0);
        // The caller gets nothing, not the first 4096 bytes, so a cut-off answer cannot be
        // mistaken for a whole one.
        QVERIFY(body.isEmpty());
        // The text names the host without its port and holds the cap as a number, so a refused row
        // with another cap would need another text here.
        QCOMPARE(c->LastErrorMsg(), QStringLiteral("The answer of 127.0.0.1 is larger than 4096 bytes"));
    }
};

BRC_TEST_MAIN(TestKzRestClient)
#include "tst_KzRestClient.moc"
