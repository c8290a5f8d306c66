#pragma once

// TKzSqlHttpClient: the base of the program's clients of remote REST servers.
//
// A client addresses one server ("http(s)://server:port") and one REST root
// folder under it; requests go to "<server>/<root>/<method>" through the
// blocking transport of KzHttpTransportU (certificate checks always on, an
// https address never downgraded, plain http only for loopback addresses).
// Read-only requests (GET) are sent once more after a time-out; writes never.
//
// Wire conventions of the servers this program talks to:
//   - clock:   GET  <root>/Timestamp           -> the server time as a decimal number
//   - service: POST <root>/<Interface>.<Method> with a JSON array of the
//              parameters -> {"result":[<out parameters...>, <return value>]}
//
// Remote records (servers with an ORM of the same kind as the local
// databases of KzMormotUtils in kz/db):
//   - sign-in, without the password on the wire:
//       GET <root>/Auth?UserName=<u>                 -> {"result":"<server nonce>"}
//       GET <root>/Auth?UserName=<u>&ClientNonce=<c>&Password=<proof>
//                                                     -> {"result":"<session id>+<session key, hex>"}
//     proof = hex SHA-256 of root, server nonce, client nonce, user name and
//     the hashed password (UTF-8, in that order); a refusal answers 403.
//     Every later request of a signed-in client carries the header
//     "X-Session-Signature: <session id>.<ticks>.<hex HMAC-SHA256>" keyed
//     with the session key over method, path and query, ticks and the hex
//     SHA-256 of the body (one line each); ticks grow with every request.
//   - list query: GET <root>?sql=<SELECT ...>&params=<JSON array> (values
//     bound by the server, never spliced into the text) -> the table as
//     {"fieldCount":n,"values":[names..., row values...],"rowCount":m}
//   - batch: POST <root>/Batch with ["automaticTransaction",<rows per
//     transaction>, "POST@<Table>",{record}, "PUT@<Table>",{ID and fields},
//     "DELETE@<Table>",<id>, ...] -> 200 and one result per operation (the id
//     of an add, the rows changed by an update or delete). The server runs all of them in
//     one transaction: when one fails none is written, and the answer is an
//     error status with {"errorCode":..,"errorText":".."}.
//   - transaction of the session: verbs BEGIN, END (commit) and ABORT on <root>.
// An error answer's "errorText" becomes the last error's message.
//
// A client serves one thread at a time. The process-wide pool hands ready
// clients to threads (one slot per thread group, atomic exchanges), and the
// last client created from an address (with its sign-in) is remembered so
// that a thread with an empty slot can get a new one for the same server.

#include "platform/mtExceptions.h"

#include <QJsonArray>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtGlobal>
#include <memory>
#include <optional>

class TKzBaseRecord;
class TKzRecordClass;
class TKzSqlHttpClient;
struct TKzHttpRequest;
struct TKzHttpResponse;

// The rows of a remote list query: column names and the values row after
// row in one list (one list per row would cost a table of small values some
// fifty times its answer).
struct TKzRemoteTable {
    QStringList Fields;
    QVariantList Cells;
    int RowCount() const { return Fields.isEmpty() ? 0 : int(Cells.size() / Fields.size()); }
    QVariant Value(int aRow, int aField) const
    {
        return Cells.value(qsizetype(aRow) * Fields.size() + aField);
    }
};

// The most values (names and cells) a remote table may hold: a server's
// answer with more is refused before it is parsed, so that a table never
// costs more than a small multiple of its answer.
constexpr qsizetype KzMaxRemoteTableValues = 1000 * 1000;

// Writes collected on the client and sent to the server as one request, which
// runs them in one transaction: all of them or none.
class TKzRestBatch {
public:
    explicit TKzRestBatch(TKzSqlHttpClient& aClient);
    TKzRestBatch(const TKzRestBatch&) = delete;
    TKzRestBatch& operator=(const TKzRestBatch&) = delete;

    // Each returns the operation's index. Add sends every field, and the
    // record's id when it is valid (else the server assigns one). Update sends
    // the id and the named fields (empty: all).
    int Add(const TKzBaseRecord& aRecord);
    int Update(const TKzBaseRecord& aRecord, const QStringList& aFields = QStringList());
    int Delete(const TKzRecordClass& aClass, qint64 aId);
    int Count() const { return FCount; }

    // Sends the queue. 200 when the server ran every operation: aResults holds
    // one value per operation. Otherwise aResults is empty, the status is the
    // server's (0: no answer) and the client's last error says why. The queue
    // is emptied in every case; an empty queue sends nothing and answers 200.
    int Send(QList<qint64>& aResults);

private:
    TKzSqlHttpClient& FClient;
    QJsonArray FOps;
    int FCount = 0;
};

// The base of the REST client's own exceptions.
class EBaseMormotException : public Exception {
public:
    using Exception::Exception;
};

// The server cannot be reached; raised with "Failed connecting to the server!".
class EMormotConnectionFailed : public EBaseMormotException {
public:
    using EBaseMormotException::EBaseMormotException;
};

// The server answered a service call, but not as the service's contract says
// (unknown service or method, HTTP error, malformed answer).
class EServiceException : public EBaseMormotException {
public:
    using EBaseMormotException::EBaseMormotException;
};

class TKzSqlHttpClient {
public:
    virtual ~TKzSqlHttpClient() = default;
    TKzSqlHttpClient(const TKzSqlHttpClient&) = delete;
    TKzSqlHttpClient& operator=(const TKzSqlHttpClient&) = delete;

    // ---- Creation ("class operations": T is the class they are called on) ----

    // A new client of class T. aRootFolder empty: T's GetServerRootFolder;
    // when that is empty too, raises Exception("GetServerRootFolder must return
    // a non-empty value!").
    template <class T = TKzSqlHttpClient>
    static std::unique_ptr<T> CreateClientInstance(
        const QString& aServer, int aPort, const QString& aRootFolder, bool aHttps)
    {
        std::unique_ptr<T> c(new T(aServer, aPort, aHttps));
        c->InitRoot(aRootFolder);
        return c;
    }

    // A new client for aUri ("https://server:port/root"), optionally signed in.
    // nullptr when the URI does not parse or the sign-in fails. A successful
    // creation is remembered as the last URI (and the sign-in as the last
    // sign-in). Port: the URI's, else 443 for https and 80 for http.
    template <class T = TKzSqlHttpClient>
    static std::unique_ptr<T> CreateClientInstanceFromUri(
        const QString& aUri, const QString& aUserName = QString(), const QString& aHashedPassword = QString())
    {
        TUriParts p;
        if (!ParseUri(aUri, p))
            return nullptr;
        std::unique_ptr<T> c = CreateClientInstance<T>(p.Server, p.Port, p.Root, p.Https);
        if (!aUserName.isEmpty() && !aHashedPassword.isEmpty()) {
            if (!c->SetUser(aUserName, aHashedPassword))
                return nullptr;
            RememberSignIn(aUserName, aHashedPassword);
        }
        RememberUri(aUri);
        return c;
    }

    // A new client of class T for the last sign-in; nullptr when no URI is
    // remembered (or the sign-in now fails).
    template <class T = TKzSqlHttpClient> static std::unique_ptr<T> TryCreateClientInstanceFromLastLogin()
    {
        QString uri, user, pass;
        LastLogin(uri, user, pass);
        if (uri.isEmpty())
            return nullptr;
        return CreateClientInstanceFromUri<T>(uri, user, pass);
    }

    // Takes the calling thread's pooled client; with an empty slot and a
    // remembered URI, a new one of class T for the last sign-in; else nullptr.
    template <class T = TKzSqlHttpClient> static std::unique_ptr<TKzSqlHttpClient> AllocFromPool()
    {
        if (std::unique_ptr<TKzSqlHttpClient> c = TakeFromPool())
            return c;
        return TryCreateClientInstanceFromLastLogin<T>();
    }
    // Gives a client back to the calling thread's slot; when the slot is
    // occupied the client is freed. nullptr is ignored.
    static void ReturnToPool(std::unique_ptr<TKzSqlHttpClient> aClient);
    // Frees the pooled clients and forgets the last URI and sign-in (the
    // program's end; tests between cases).
    static void ResetProcessState();
    static QString LastUri();
    static QString LastUserName();

    // A new 64-bit record id (base year 2000).
    static qint64 GenUID();

    // "http" or "https", "://", the server, ":" and the port.
    QString GetServerFullUrl() const;
    const QString& Server() const { return FServer; }
    int Port() const { return FPort; }
    bool Https() const { return FHttps; }
    const QString& Root() const { return FRoot; }
    // The address of a method: the full URL, "/", the root, "/", the method.
    QUrl MethodUrl(const QString& aMethod) const;

    // The server's REST root; empty in the base (a subclass names its root here).
    virtual QString GetServerRootFolder() const { return QString(); }
    // Hook for subclasses after creation; the base does not call it.
    virtual void DoAfterCreateClient() { }
    // Signs in with a user and an already hashed password (the challenge of
    // the wire conventions above). False when the server refuses or cannot be
    // reached; the last error says why. A new sign-in replaces the session.
    virtual bool SetUser(const QString& aUserName, const QString& aHashedPassword);
    bool IsSignedIn() const { return !FSessionKey.isEmpty(); }
    const QString& SessionUser() const { return FSessionUser; }

    // ---- Requests (blocking; worker threads) ----------------------------------

    // Time-out of one request in ms (default 30000).
    int TimeoutMs() const { return FTimeoutMs; }
    void SetTimeoutMs(int aMs) { FTimeoutMs = aMs; }
    // The largest answer body read, in bytes (default 16 MiB); a longer answer
    // fails the request (see TKzHttpRequest::MaxBodyBytes).
    qint64 MaxAnswerBytes() const { return FMaxAnswerBytes; }
    void SetMaxAnswerBytes(qint64 aBytes) { FMaxAnswerBytes = aBytes; }

    // GET of aMethod with URL-encoded parameters (pairs name, value). The
    // answer's status (0 when none came); the body in aBody. The last error is
    // set for a missing answer or a status other than 2xx, cleared otherwise.
    int CallGet(const QString& aMethod, const QList<std::pair<QString, QString>>& aParams, QByteArray& aBody);
    // GET <root>/Timestamp; true when the server answered 200 with a number,
    // whose difference to the local clock is kept (ServerTimeOffsetMs).
    bool ServerTimestampSynchronize();
    qint64 ServerTimeOffsetMs() const { return FServerTimeOffsetMs; }
    // A service call: POST of aParams as JSON to <root>/<aInterface>.<aMethod>;
    // returns the "result" array. Raises EMormotConnectionFailed when no answer
    // came, EServiceException for a status other than 200 or an answer without
    // a "result" array.
    QJsonArray CallService(const QString& aInterface, const QString& aMethod, const QJsonArray& aParams);
    // The same with the parameters already written as a JSON array text (a
    // caller that must keep the order of an object's keys).
    QJsonArray CallServiceText(
        const QString& aInterface, const QString& aMethod, const QByteArray& aParamsJson);

    // ---- Remote records (blocking; the wire conventions above) -------------------

    // Runs a remote list query: aSql is code's own text with "?" for each value
    // of aParams. Nothing (and the last error) when no table came back.
    std::optional<TKzRemoteTable> ExecuteList(const QString& aSql, const QVariantList& aParams = {});
    // "SELECT COUNT(ID) FROM <aTableName>", with " WHERE " and aWhereClause
    // (code's text, "?" for each value of aParams) when one is given. -1 when
    // the query failed, the answer held no row, or aTableName is not a plain
    // identifier.
    qint64 QueryRowCount(
        const QString& aTableName, const QString& aWhereClause = QString(), const QVariantList& aParams = {});

    // Single-record batches (one request, one transaction each). With
    // aGenIdBeforeSend and an invalid id the record first gets GenUID. The
    // record's id when valid, else the id the server gave; 0 on failure.
    qint64 BatchAddSingleRecord(TKzBaseRecord& aRecord, bool aGenIdBeforeSend);
    // The fields named in aCustomFieldsCsv (empty: all). The records of this
    // program have no fields the server computes, so
    // aDoNotUpdateAutoComputedFields changes nothing they send.
    bool BatchUpdateSingleRecord(
        const TKzBaseRecord& aRecord, const QString& aCustomFieldsCsv, bool aDoNotUpdateAutoComputedFields);
    // True when the server ran the batch (also when there was no such row).
    bool BatchDeleteSingleRecord(const TKzBaseRecord& aRecord);
    bool BatchDeleteSingleRecord(const TKzRecordClass& aClass, qint64 aId);
    // False at once, sending nothing, for an empty aIds.
    bool BatchDeleteMultipleRecords(const TKzRecordClass& aClass, const QList<qint64>& aIds);
    // The client's own pending batch (see TKzBaseRecord::AddToBatchDeleteQueue).
    TKzRestBatch& PendingBatch();

    // The remote options table "KzOptionRecord" (OptionId, OptionValue).
    bool ReadStringOption(const QString& aOptionId, QString& aValue);
    bool ContainsOption(const QString& aOptionId);
    // False first; when read, true exactly when the text is the integer 1.
    bool ReadBoolOption(const QString& aOptionId, bool& aBoolValue);
    // Always adds a new row: where the server keeps OptionId unique, an id
    // that exists already is refused and the result is false.
    bool SaveStringOption(const QString& aOptionKey, const QString& aValue);
    bool SaveIntegerOption(const QString& aOptionKey, int aValue);
    bool SaveBoolOption(const QString& aOptionKey, bool aValue);

    // The session's transaction on the server. Begin fails when one is active
    // already. After a commit or rollback, and after one that failed (no
    // answer, or a server that no longer knows the transaction), none is
    // active: the server rolls back a transaction it loses.
    bool TransactionBegin();
    bool Commit();
    bool RollBack();
    bool IsTransactionActive() const { return FTransactionActive; }

    // ---- Last error -----------------------------------------------------------

    bool HasLastError() const { return !FLastErrorMsg.isEmpty(); }
    int LastErrorCode() const { return FLastErrorCode; }
    const QString& LastErrorMsg() const { return FLastErrorMsg; }
    const QString& LastErrorException() const { return FLastErrorException; }
    // The last failed request in words for a person (KzHttpFailureForPerson);
    // empty after a success.
    const QString& LastFailureForPerson() const { return FLastFailureForPerson; }
    // Records an error (what a request does; tests and subclasses too).
    void SetLastError(int aCode, const QString& aMsg, const QString& aExceptionClass = QString());
    void ClearLastError() { SetLastError(0, QString()); }
    // "Error <code>: (<message>)", then "[<exception class>]" when one was kept.
    QString GetLastErrorCodeAndMsg() const;
    // False without an error; else raises Exception with that text.
    bool RaiseLastErrorIfAny() const;
    // That text in an error message box with one OK button.
    void ShowLastErrorCodeAndMessage() const;

protected:
    TKzSqlHttpClient(const QString& aServer, int aPort, bool aHttps);

private:
    struct TUriParts {
        QString Server;
        int Port = 0;
        QString Root;
        bool Https = false;
    };
    static bool ParseUri(const QString& aUri, TUriParts& aParts);
    static void RememberUri(const QString& aUri);
    static void RememberSignIn(const QString& aUserName, const QString& aHashedPassword);
    static void LastLogin(QString& aUri, QString& aUserName, QString& aHashedPassword);
    static std::unique_ptr<TKzSqlHttpClient> TakeFromPool();
    void InitRoot(const QString& aRootFolder);
    // Records the outcome of a request in the last error.
    void NoteResponse(const TKzHttpResponse& aResponse, const QUrl& aUrl);
    // Sends aRequest, signed when a session is open, and notes the outcome.
    TKzHttpResponse Send(TKzHttpRequest& aRequest);
    // The root's own address ("<server>/<root>").
    QUrl RootUrl() const;
    bool SendTransactionVerb(const QByteArray& aVerb);

    friend class TKzRestBatch;

    QString FServer;
    int FPort = 0;
    bool FHttps = false;
    QString FRoot;
    int FTimeoutMs = 30000;
    qint64 FMaxAnswerBytes = 16 * 1024 * 1024;
    qint64 FServerTimeOffsetMs = 0;
    int FLastErrorCode = 0;
    QString FLastErrorMsg;
    QString FLastErrorException;
    QString FLastFailureForPerson;
    QString FSessionUser;
    QString FSessionId;
    QByteArray FSessionKey;
    qint64 FLastTicks = 0;
    bool FTransactionActive = false;
    std::unique_ptr<TKzRestBatch> FPendingBatch;
};
