/*
 * Routes each request through Answer: the sign-in path first, then the signature check, then
 * transaction verbs, list queries and batches, with 404 for the rest. SignIn puts a session into
 * Sessions, CheckSignature finds it there and hands its id on, and TransactionVerb compares that
 * id with TransactionSession. ListQuery and Batch work on the same Db as the transaction verbs.
 * Refusals are built by Error, so a client meets one JSON shape for them.
 */
#pragma once

// A stand-in for a remote record server: the loopback HTTP server of the
// tests in front of a real local database (TKzSQLRestServerDB on a file of
// the test's own folder). It speaks the wire conventions of the REST client
// (KzMormotUtils.h): the sign-in challenge, signed requests, list queries,
// batches in one transaction, and the session's transaction verbs.
//
// It runs on the test's thread, so the database work (and its transaction)
// happens on that thread's connection.

#include "BrcLoopbackHttp.h"

#include "kz/db/KzMormotUtils.h"
#include "kz/rest/KzRestOrmU.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>

namespace KzRestTest {

// The status goes out twice, as the HTTP status and in the body: Error(404, "x") answers 404 with
// {"errorCode":404,"errorText":"x"}.
inline BrcTest::THttpAnswer Error(int aStatus, const QString& aText)
{
    QJsonObject o { { QStringLiteral("errorCode"), aStatus }, { QStringLiteral("errorText"), aText } };
    return BrcTest::THttpAnswer(aStatus, QJsonDocument(o).toJson(QJsonDocument::Compact));
}

class TRestOrmServer {
public:
    struct TSession {
        QString User;
        QByteArray Key;
        // Highest ticks accepted so far. A request must exceed it, so the first needs at least 1
        // and a repeated request is refused.
        qint64 LastTicks = 0;
    };

    // Users and their hashed passwords.
    QHash<QString, QString> Users;
    // Requests other than the sign-in must carry a valid session signature.
    bool RequireSignIn = true;
    QHash<QString, TSession> Sessions;
    QString TransactionSession; // the session whose transaction is open
    BrcTest::TLoopbackHttpServer Http;
    std::unique_ptr<TKzSQLRestServerDB> Db;

    TRestOrmServer(const QString& aDbFile, QList<const TKzRecordClass*> aModel, const QString& aRoot)
        : FRoot(aRoot)
        , FModel(aModel)
    {
        Db = std::make_unique<TKzSQLRestServerDB>(aModel, aDbFile);
        Db->Open();
        Http.MaxRequests = 100000;
        // The lambda keeps a raw this. The unique_ptr member and the declared destructor rule out
        // copying and moving, so the pointer holds for the server's life.
        Http.Handler = [this](const BrcTest::THttpRequest& r) { return Answer(r); };
    }
    // Rolls back what a test left open while Db still exists; the members are destroyed after this
    // body.
    ~TRestOrmServer() { LoseSessions(); }

    bool Listen() { return Http.Listen(); }
    QString Uri() const { return Http.BaseUrl() + QLatin1Char('/') + FRoot; }

    // An open transaction rolled back (a server that gave up on it).
    void LoseTransaction()
    {
        if (Db && Db->IsTransactionActive())
            Db->SilentRollback(true);
        // The sign-in survives, but a later END or ABORT of that session now gets 404.
        TransactionSession.clear();
    }
    // What a restarted server knows: no session, no open transaction.
    void LoseSessions()
    {
        LoseTransaction();
        // Requests signed for an old session now fail at the lookup in CheckSignature and get 403,
        // until the client signs in again.
        Sessions.clear();
    }

private:
    QString FRoot;
    QList<const TKzRecordClass*> FModel;
    QHash<QString, QString> FNonces; // user -> the server nonce of the first sign-in step
    // Goes on counting after LoseSessions, so an old id never comes to name a new session.
    int FSessionSerial = 0;

    // Ignores case, so "part" finds a table named Part. Gives null for a table outside the model,
    // which Batch turns into a 400.
    const TKzRecordClass* ClassOf(const QString& aTable) const
    {
        for (const TKzRecordClass* c : FModel)
            if (c->TableName.compare(aTable, Qt::CaseInsensitive) == 0)
                return c;
        return nullptr;
    }

    BrcTest::THttpAnswer Answer(const BrcTest::THttpRequest& r)
    {
        const QString root = QLatin1Char('/') + FRoot;
        // Comes before the signature check, because a client signing in has no session to sign
        // with yet.
        if (r.Path() == root + QStringLiteral("/Auth"))
            return SignIn(r);
        QString session;
        if (RequireSignIn && !CheckSignature(r, session))
            return Error(403, QStringLiteral("Invalid session signature"));
        if (r.Method == "BEGIN" || r.Method == "END" || r.Method == "ABORT")
            return TransactionVerb(r.Method, session);
        if (r.Method == "GET" && r.Path() == root)
            return ListQuery(r);
        if (r.Method == "POST" && r.Path() == root + QStringLiteral("/Batch"))
            return Batch(r);
        return Error(404, QStringLiteral("No such method"));
    }

    // Runs twice for one sign-in. Without a Password it stores and returns a fresh nonce, even for
    // an unknown user; with one it recomputes the proof from root, both nonces, user and stored
    // hash, and opens a session if they match.
    BrcTest::THttpAnswer SignIn(const BrcTest::THttpRequest& r)
    {
        const QString user = r.Query(QStringLiteral("UserName"));
        const QString proof = r.Query(QStringLiteral("Password"));
        if (proof.isEmpty()) {
            const QString nonce = QString::number(QRandomGenerator::global()->generate64(), 16);
            FNonces.insert(user, nonce);
            return BrcTest::THttpAnswer(200, "{\"result\":\"" + nonce.toLatin1() + "\"}");
        }
        // take removes the nonce whatever the outcome, so each nonce serves one attempt and a
        // second try must start with a new one.
        const QString nonce = FNonces.take(user);
        if (nonce.isEmpty() || !Users.contains(user)
            || proof
                != KzSignInProof(
                    FRoot, nonce, r.Query(QStringLiteral("ClientNonce")), user, Users.value(user)))
            return Error(403, QStringLiteral("Authentication failed"));
        TSession s;
        s.User = user;
        s.Key = QByteArray::number(QRandomGenerator::global()->generate64(), 16)
            + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        const QString id = QString::number(++FSessionSerial);
        Sessions.insert(id, s);
        // The key is itself hex text and is hex-encoded once more here, so the client must decode
        // one layer: a key beginning "a1" in session 1 goes out as 1+6131 and so on.
        return BrcTest::THttpAnswer(200, "{\"result\":\"" + id.toLatin1() + '+' + s.Key.toHex() + "\"}");
    }

    // The header reads id.ticks.signature. Ticks that are no number become 0, which fails because
    // LastTicks starts at 0. aSession is set on success only.
    bool CheckSignature(const BrcTest::THttpRequest& r, QString& aSession)
    {
        const QList<QByteArray> parts = r.Headers.value("x-session-signature").split('.');
        if (parts.size() != 3)
            return false;
        auto it = Sessions.find(QString::fromLatin1(parts[0]));
        const qint64 ticks = parts[1].toLongLong();
        if (it == Sessions.end() || ticks <= it->LastTicks
            || parts[2] != KzSessionSignature(it->Key, r.Method, r.Target, ticks, r.Body))
            return false;
        // Raised only after the signature matched, so a request with a wrong one does not use up
        // ticks of the session.
        it->LastTicks = ticks;
        aSession = it.key();
        return true;
    }

    BrcTest::THttpAnswer TransactionVerb(const QByteArray& aVerb, const QString& aSession)
    {
        if (aVerb == "BEGIN") {
            // The owner is tested first, so a second BEGIN, even from the same session, gets 409
            // without waiting for the database.
            if (!TransactionSession.isEmpty() || !Db->TransactionBeginWait(1000, 10))
                return Error(409, QStringLiteral("A transaction is already open"));
            TransactionSession = aSession;
            return BrcTest::THttpAnswer(200, "{}");
        }
        // Only the session that began the transaction may end it; END or ABORT from another gets
        // 404 and changes nothing.
        if (TransactionSession.isEmpty() || TransactionSession != aSession)
            return Error(404, QStringLiteral("This session has no open transaction"));
        TransactionSession.clear();
        if (aVerb == "END")
            return Db->Commit() ? BrcTest::THttpAnswer(200, "{}")
                                : Error(500, QStringLiteral("Commit failed: %1").arg(Db->LastErrorMessage()));
        Db->SilentRollback(true);
        return BrcTest::THttpAnswer(200, "{}");
    }

    // The answer is one flat list, column names first and then the rows. Columns ID and Name with
    // one row give fieldCount 2, values ["ID","Name",5,"nut"] and rowCount 1.
    BrcTest::THttpAnswer ListQuery(const BrcTest::THttpRequest& r)
    {
        QSqlQuery q(Db->Connection());
        if (!q.prepare(r.Query(QStringLiteral("sql"))))
            return Error(400, q.lastError().text());
        // Missing or unreadable params become an empty array, so nothing is bound; otherwise
        // values are bound by position.
        const QJsonArray params = QJsonDocument::fromJson(r.Query(QStringLiteral("params")).toUtf8()).array();
        for (const QJsonValue& v : params)
            q.addBindValue(v.toVariant());
        if (!q.exec())
            return Error(400, q.lastError().text());
        const QSqlRecord rec = q.record();
        QJsonArray values;
        for (int i = 0; i < rec.count(); ++i)
            values << rec.fieldName(i);
        int rows = 0;
        while (q.next()) {
            ++rows;
            for (int i = 0; i < rec.count(); ++i)
                values << QJsonValue::fromVariant(q.value(i));
        }
        const QJsonObject o { { QStringLiteral("fieldCount"), rec.count() },
            { QStringLiteral("values"), values }, { QStringLiteral("rowCount"), rows } };
        return BrcTest::THttpAnswer(200, QJsonDocument(o).toJson(QJsonDocument::Compact));
    }

    // The body is an array of pairs, such as ["automaticTransaction", n, "POST@Part", {...},
    // "DELETE@Part", 5]. The first pair is the header, whose second item is not read, so
    // operations start at index 2 and the length must be even.
    BrcTest::THttpAnswer Batch(const BrcTest::THttpRequest& r)
    {
        const QJsonArray a = QJsonDocument::fromJson(r.Body).array();
        if (a.size() < 2 || a[0].toString() != QLatin1String("automaticTransaction") || a.size() % 2 != 0)
            return Error(400, QStringLiteral("Not a batch"));
        TKzBatch batch(*Db);
        std::vector<std::unique_ptr<TKzBaseRecord>> records; // alive until sent
        for (qsizetype i = 2; i < a.size(); i += 2) {
            const QString verb = a[i].toString();
            const qsizetype at = verb.indexOf(QLatin1Char('@'));
            // For "POST@Part" at is 4. Both a missing @ (-1) and a leading one (0) leave cls null
            // and end in the 400 below.
            const TKzRecordClass* cls = at > 0 ? ClassOf(verb.mid(at + 1)) : nullptr;
            if (!cls)
                return Error(400, QStringLiteral("Unknown table in %1").arg(verb));
            const QString kind = verb.left(at);
            // Handled before a record is made, because the item after it is a bare id and not an
            // object.
            if (kind == QLatin1String("DELETE")) {
                batch.Delete(*cls, a[i + 1].toInteger());
                continue;
            }
            // Growing the vector moves only the pointers; the records already made stay where they
            // are.
            records.push_back(cls->NewRecord());
            QStringList fields;
            QString error;
            if (!KzRecordFromJson(*records.back(), a[i + 1].toObject(), &fields, error))
                return Error(400, error);
            if (kind == QLatin1String("POST"))
                batch.Add(*records.back());
            else if (kind == QLatin1String("PUT"))
                batch.Update(*records.back(), fields);
            else
                return Error(400, QStringLiteral("Unknown operation %1").arg(kind));
        }
        QList<TID> results;
        const int status = batch.Send(results);
        if (status != 200)
            return Error(status, Db->LastErrorMessage());
        QJsonArray out;
        for (TID id : results)
            out << QJsonValue(id);
        return BrcTest::THttpAnswer(200, QJsonDocument(out).toJson(QJsonDocument::Compact));
    }
};

} // namespace KzRestTest
