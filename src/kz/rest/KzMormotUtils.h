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
// A client serves one thread at a time. The process-wide pool hands ready
// clients to threads (one slot per thread group, atomic exchanges), and the
// last client created from an address (with its sign-in) is remembered so
// that a thread with an empty slot can get a new one for the same server.
//
// Not built here: the remote ORM operations of the framework this design
// came from (row counts, batches, the remote options table, transactions):
// no server of this program offers them.

#include "platform/mtExceptions.h"

#include <QJsonArray>
#include <QString>
#include <QUrl>
#include <QtGlobal>
#include <memory>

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
    // Signs in with a user and an already hashed password. The base class has
    // no sign-in protocol: it records the error and returns false. A subclass
    // for a server with accounts implements it.
    virtual bool SetUser(const QString& aUserName, const QString& aHashedPassword);

    // ---- Requests (blocking; worker threads) ----------------------------------

    // Time-out of one request in ms (default 30000).
    int TimeoutMs() const { return FTimeoutMs; }
    void SetTimeoutMs(int aMs) { FTimeoutMs = aMs; }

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

    // ---- Last error -----------------------------------------------------------

    bool HasLastError() const { return !FLastErrorMsg.isEmpty(); }
    int LastErrorCode() const { return FLastErrorCode; }
    const QString& LastErrorMsg() const { return FLastErrorMsg; }
    const QString& LastErrorException() const { return FLastErrorException; }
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
    void NoteResponse(const struct TKzHttpResponse& aResponse, const QUrl& aUrl);

    QString FServer;
    int FPort = 0;
    bool FHttps = false;
    QString FRoot;
    int FTimeoutMs = 30000;
    qint64 FServerTimeOffsetMs = 0;
    int FLastErrorCode = 0;
    QString FLastErrorMsg;
    QString FLastErrorException;
};
