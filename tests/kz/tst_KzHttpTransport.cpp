// Answers of a hostile server on a loopback port, through the REST client: a
// redirect loop is reported as one, an error text of megabytes becomes a
// message of a few lines, a gzip bomb ends the request at once, a result table
// of more values than any answer needs is refused before it is built.

#include "BrcLoopbackHttp.h"
#include "BrcTest.h"

#include "kz/rest/KzHttpTransportU.h"
#include "kz/rest/KzMormotUtils.h"

#include <QSet>
#include <QTest>
#include <zlib.h>

namespace {

// aBytes of zeros, gzip-compressed, made piece by piece.
QByteArray GzippedZeros(qint64 aBytes)
{
    z_stream z {};
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    QByteArray buf(1 << 16, Qt::Uninitialized);
    qint64 left = aBytes;
    int flush = Z_NO_FLUSH;
    while (flush != Z_FINISH) {
        const qint64 n = std::min<qint64>(left, zeros.size());
        left -= n;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = reinterpret_cast<Bytef*>(zeros.data());
        z.avail_in = uInt(n);
        do {
            z.next_out = reinterpret_cast<Bytef*>(buf.data());
            z.avail_out = uInt(buf.size());
            deflate(&z, flush);
            out.append(buf.constData(), buf.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

std::unique_ptr<TKzSqlHttpClient> ClientFor(const BrcTest::TLoopbackHttpServer& aServer)
{
    return TKzSqlHttpClient::CreateClientInstanceFromUri(aServer.BaseUrl() + QStringLiteral("/api"));
}

} // namespace

class TestKzHttpTransport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { TKzSqlHttpClient::ResetProcessState(); }

    // A server that redirects in a loop: the request follows no hop back to
    // an address it asked already, and at most five hops in all, then says
    // what happened (Qt itself ends such a loop with a status 100 and no error).
    void redirectLoopNamed_data()
    {
        QTest::addColumn<bool>("sameAddress");
        QTest::addColumn<int>("requests");
        QTest::newRow("back to itself") << true << 1;
        QTest::newRow("ever new addresses") << false << 6;
    }
    void redirectLoopNamed()
    {
        QFETCH(bool, sameAddress);
        QFETCH(int, requests);
        BrcTest::TLoopbackHttpServer server;
        server.Handler = [&](const BrcTest::THttpRequest& r) {
            const QByteArray next = sameAddress ? r.Target : r.Target + "x";
            return BrcTest::THttpAnswer { 302, "", "text/plain",
                "Location: " + server.BaseUrl().toLatin1() + next + "\r\n" };
        };
        QVERIFY(server.Listen());
        auto c = ClientFor(server);
        QByteArray body;
        QCOMPARE(c->CallGet(QStringLiteral("Loop"), {}, body), 0);
        QCOMPARE(c->LastFailureForPerson(),
            QStringLiteral("the server 127.0.0.1 sends the request round in a loop of redirects"));
        QVERIFY2(c->LastErrorMsg().startsWith(QStringLiteral("A loop of redirects")),
            qPrintable(c->LastErrorMsg()));
        // Each address asked once (a connection the server closed may make
        // Qt send a request again).
        QSet<QByteArray> asked;
        for (const BrcTest::THttpRequest& r : std::as_const(server.Requests))
            asked.insert(r.Target);
        QCOMPARE(asked.size(), requests);
    }

    // The server's error text goes into the message as its first few hundred
    // characters, whatever its size and form.
    void longErrorTextCut_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        const QByteArray text = "Disk full on the server. " + QByteArray(15 * 1000 * 1000, 'e');
        QTest::newRow("JSON error text")
            << "{\"errorCode\":507,\"errorText\":\"" + text + "\"}" << QByteArray("application/json");
        QTest::newRow("plain text") << text << QByteArray("text/plain");
    }
    void longErrorTextCut()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        BrcTest::TLoopbackHttpServer server;
        server.Handler = [&](const BrcTest::THttpRequest&) {
            return BrcTest::THttpAnswer { 507, body, contentType };
        };
        QVERIFY(server.Listen());
        auto c = ClientFor(server);
        QByteArray answer;
        QCOMPARE(c->CallGet(QStringLiteral("Fails"), {}, answer), 507);
        const QString msg = c->GetLastErrorCodeAndMsg();
        QVERIFY2(msg.startsWith(QStringLiteral("Error 507: (Disk full on the server. eee")),
            qPrintable(msg.left(200)));
        QVERIFY2(msg.endsWith(QStringLiteral("...)")), qPrintable(msg.right(100)));
        QVERIFY2(msg.size() <= KzHttpMaxMessageChars + 20, qPrintable(QString::number(msg.size())));
    }

    // A small answer that would inflate to gigabytes: answers are asked for
    // uncompressed, so one that comes compressed all the same ends the
    // request at once, without waiting for the time-out and without a retry.
    void gzipBombEndsAtOnce()
    {
        const QByteArray bomb = GzippedZeros(qint64(1) << 30);
        QVERIFY(bomb.size() < 2 * 1024 * 1024);
        BrcTest::TLoopbackHttpServer server;
        server.Handler = [&bomb](const BrcTest::THttpRequest&) {
            return BrcTest::THttpAnswer { 200, bomb, "application/json", "Content-Encoding: gzip\r\n" };
        };
        QVERIFY(server.Listen());
        auto c = ClientFor(server);
        c->SetTimeoutMs(20000);
        QByteArray body;
        QCOMPARE(c->CallGet(QStringLiteral("Bomb"), {}, body), 0);
        QVERIFY(body.isEmpty());
        QVERIFY2(!c->LastErrorMsg().startsWith(QStringLiteral("Timed out")), qPrintable(c->LastErrorMsg()));
        QCOMPARE(server.Requests.size(), 1);
        QCOMPARE(server.Requests[0].Headers.value("accept-encoding"), QByteArray("identity"));
        QCOMPARE(c->LastFailureForPerson(),
            QStringLiteral(
                "the server 127.0.0.1 answered in a compressed form that was not asked for, so the "
                "answer was not read"));
    }

    // A result table of more values than the client builds is refused before
    // it is parsed; one within the limit comes back row by row.
    void resultTableBounded_data()
    {
        QTest::addColumn<int>("cells");
        QTest::addColumn<bool>("read");
        QTest::newRow("three rows") << 3 << true;
        QTest::newRow("near the limit") << int(KzMaxRemoteTableValues) - 10 << true;
        QTest::newRow("over the limit") << int(KzMaxRemoteTableValues) << false;
    }
    void resultTableBounded()
    {
        QFETCH(int, cells);
        QFETCH(bool, read);
        QByteArray body = "{\"fieldCount\":1,\"values\":[\"N\"";
        body.reserve(20 + 2 * cells);
        for (int i = 0; i < cells; ++i)
            body += ",7";
        body += "]}";
        BrcTest::TLoopbackHttpServer server;
        server.Handler = [&body](const BrcTest::THttpRequest&) { return BrcTest::THttpAnswer { 200, body }; };
        QVERIFY(server.Listen());
        auto c = ClientFor(server);
        const std::optional<TKzRemoteTable> t = c->ExecuteList(QStringLiteral("SELECT N FROM T"));
        QCOMPARE(t.has_value(), read);
        if (read) {
            QCOMPARE(t->Fields, QStringList { QStringLiteral("N") });
            QCOMPARE(t->RowCount(), cells);
            QCOMPARE(t->Value(cells - 1, 0).toInt(), 7);
            return;
        }
        QCOMPARE(c->LastErrorMsg(), QStringLiteral("The server's answer holds more than 1000000 values"));
    }
};

BRC_TEST_MAIN(TestKzHttpTransport)
#include "tst_KzHttpTransport.moc"
