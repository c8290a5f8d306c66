/*
 * Talks to one REST server per client object: builds addresses under a root folder, sends blocking
 * requests and keeps the last error. CallGet, CallServiceText and SendTransactionVerb prepare a
 * request and hand it to Send, which signs it once a session is open and lets NoteResponse set or
 * clear the last error. SetUser opens that session with two unsigned GETs. Beside the clients
 * stands one process-wide state: five atomic slots of idle clients and, under a mutex, the last
 * address and sign-in. InitRoot must run before the first request, since addresses are built from
 * FRoot.
 */
#include "kz/rest/KzMormotUtils.h"

#include "kz/KzUtils.h"
#include "kz/mtUiServices.h"
#include "kz/rest/KzHttpTransportU.h"
#include "kz/rest/KzRestOrmU.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace {

constexpr int PoolSlots = 5;
// An error answer is a short text; one larger than this is not read as JSON.
constexpr qsizetype MaxErrorAnswerBytes = 64 * 1024;

// A filled slot owns its client through a raw pointer; whoever exchanges the pointer out becomes
// the owner. The pool needs no Lock because it is reached through atomic operations.
struct TProcessState {
    std::mutex Lock; // guards the texts
    QString LastUri;
    QString LastUserName;
    QString LastHashedPassword;
    std::array<std::atomic<TKzSqlHttpClient*>, PoolSlots> Pool {};

    void FreePool()
    {
        // The exchange empties the slot before the delete, so a thread taking from the same slot
        // gets either the client or nullptr, never a pointer that is being freed.
        for (auto& slot : Pool)
            delete slot.exchange(nullptr);
    }
    ~TProcessState() { FreePool(); }
};

// The start of the "errorText" of an error answer too large to parse whole
// (the answer's own start when it has none), at most a message long.
QString ErrorTextOfLargeAnswer(const QByteArray& aBody)
{
    // A UTF-8 code point takes at most four bytes, so this window holds at least
    // KzHttpMaxMessageChars unescaped code points when the body is long enough.
    constexpr qsizetype Take = 4 * KzHttpMaxMessageChars;
    static const QByteArray key = QByteArrayLiteral("\"errorText\"");
    const qsizetype at = aBody.left(MaxErrorAnswerBytes).indexOf(key);
    const qsizetype quote = at < 0 ? -1 : aBody.indexOf('"', at + key.size());
    // Only a colon may stand between the key and the next quote, which proves that the value is a
    // string. For "errorText":null,"x" the text between is ":null,", so the answer's own start is
    // returned instead.
    if (quote < 0 || aBody.mid(at + key.size(), quote - at - key.size()).trimmed() != ":")
        return QString::fromUtf8(aBody.left(Take)).trimmed();
    // The value's first characters as a JSON string of their own.
    QByteArray text = aBody.mid(quote + 1, Take);
    qsizetype end = 0;
    // Finds the closing quote. A backslash skips the character after it, so an escaped quote does
    // not end the text. If the window ends in a lone backslash, end is one past the size and the
    // truncation below drops that backslash.
    while (end < text.size() && text[end] != '"')
        end += text[end] == '\\' ? 2 : 1;
    text.truncate(std::min(end, text.size()) - (end > text.size() ? 1 : 0)); // never half an escape
    const QJsonDocument one = QJsonDocument::fromJson("[\"" + text + "\"]");
    // Text that does not parse as JSON, for instance because the window cut it in the middle of a
    // character, is returned raw with its escapes left as they are.
    return one.isArray() ? one.array().at(0).toString() : QString::fromUtf8(text);
}

TProcessState& State()
{
    static TProcessState s;
    return s;
}

// The calling thread's slot: any fixed mapping of a thread to one of the five
// slots serves; the atomic exchanges keep a shared slot safe.
std::atomic<TKzSqlHttpClient*>& MySlot()
{
    // The hash of a thread's id stays the same while the thread runs, so it takes from and returns
    // to the same slot: a hash of 12 gives slot 2.
    const size_t h = std::hash<std::thread::id>()(std::this_thread::get_id());
    return State().Pool[h % PoolSlots];
}

} // namespace

TKzSqlHttpClient::TKzSqlHttpClient(const QString& aServer, int aPort, bool aHttps)
    : FServer(aServer)
    , FPort(aPort)
    , FHttps(aHttps)
{
}

// Called after construction and not from the constructor, so that the virtual GetServerRootFolder
// reaches the subclass's override.
void TKzSqlHttpClient::InitRoot(const QString& aRootFolder)
{
    QString root = aRootFolder;
    if (root.isEmpty())
        root = GetServerRootFolder();
    if (root.isEmpty())
        throw Exception(QStringLiteral("GetServerRootFolder must return a non-empty value!"));
    // MethodUrl and RootUrl add the slashes themselves, so the root is kept without outer ones:
    // "/db/main/" becomes "db/main".
    while (root.startsWith(QLatin1Char('/')))
        root.remove(0, 1);
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    FRoot = root;
}

bool TKzSqlHttpClient::ParseUri(const QString& aUri, TUriParts& aParts)
{
    const QUrl url(aUri.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    aParts.Https = scheme == QLatin1String("https");
    aParts.Server = url.host();
    aParts.Port = url.port(aParts.Https ? 443 : 80);
    aParts.Root = url.path();
    return true;
}

void TKzSqlHttpClient::RememberUri(const QString& aUri)
{
    std::lock_guard<std::mutex> g(State().Lock);
    State().LastUri = aUri;
}

void TKzSqlHttpClient::RememberSignIn(const QString& aUserName, const QString& aHashedPassword)
{
    std::lock_guard<std::mutex> g(State().Lock);
    State().LastUserName = aUserName;
    State().LastHashedPassword = aHashedPassword;
}

void TKzSqlHttpClient::LastLogin(QString& aUri, QString& aUserName, QString& aHashedPassword)
{
    std::lock_guard<std::mutex> g(State().Lock);
    aUri = State().LastUri;
    aUserName = State().LastUserName;
    aHashedPassword = State().LastHashedPassword;
}

std::unique_ptr<TKzSqlHttpClient> TKzSqlHttpClient::TakeFromPool()
{
    // The slot is left empty, so no other thread can get the same client while the caller owns it.
    return std::unique_ptr<TKzSqlHttpClient>(MySlot().exchange(nullptr));
}

void TKzSqlHttpClient::ReturnToPool(std::unique_ptr<TKzSqlHttpClient> aClient)
{
    if (!aClient)
        return;
    std::atomic<TKzSqlHttpClient*>& slot = MySlot();
    // The client already in the slot stays; the one handed in goes when the parameter is
    // destroyed.
    if (slot.load())
        return; // occupied: aClient is freed here
    // Another thread of the same slot may have filled it meanwhile: whatever the
    // exchange takes out is freed.
    delete slot.exchange(aClient.release());
}

void TKzSqlHttpClient::ResetProcessState()
{
    // Reaches only clients lying in a slot; one that a thread has taken out belongs to that thread
    // and lives on.
    State().FreePool();
    std::lock_guard<std::mutex> g(State().Lock);
    State().LastUri.clear();
    State().LastUserName.clear();
    State().LastHashedPassword.clear();
}

QString TKzSqlHttpClient::LastUri()
{
    std::lock_guard<std::mutex> g(State().Lock);
    return State().LastUri;
}

QString TKzSqlHttpClient::LastUserName()
{
    std::lock_guard<std::mutex> g(State().Lock);
    return State().LastUserName;
}

qint64 TKzSqlHttpClient::GenUID() { return TUIDUtils::Generate64BitUUIDAndCheckDuplicate(2000); }

QString TKzSqlHttpClient::GetServerFullUrl() const
{
    return (FHttps ? QStringLiteral("https") : QStringLiteral("http")) + QStringLiteral("://") + FServer
        + QLatin1Char(':') + QString::number(FPort);
}

QUrl TKzSqlHttpClient::MethodUrl(const QString& aMethod) const
{
    QUrl url;
    url.setScheme(FHttps ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(FServer);
    url.setPort(FPort);
    // setPath takes decoded text by default, so a "?" or "%" in aMethod is encoded as part of the
    // path and cannot start a query.
    url.setPath(QLatin1Char('/') + FRoot + QLatin1Char('/') + aMethod);
    return url;
}

QUrl TKzSqlHttpClient::RootUrl() const
{
    QUrl url = MethodUrl(QString());
    // Replaces the path because MethodUrl with an empty method would end in a slash.
    url.setPath(QLatin1Char('/') + FRoot);
    return url;
}

namespace {

// {"result": "<text>"} of an answer; empty when it has none.
QString RestResultText(const QByteArray& aBody)
{
    // A "result" that is not a string, such as a number, also gives an empty text.
    const QJsonDocument doc = QJsonDocument::fromJson(aBody);
    return doc.isObject() ? doc.object().value(QLatin1String("result")).toString() : QString();
}

} // namespace

bool TKzSqlHttpClient::SetUser(const QString& aUserName, const QString& aHashedPassword)
{
    // A new sign-in starts without the old session.
    FSessionUser.clear();
    FSessionId.clear();
    // IsSignedIn tests this key, so clearing it makes Send leave both Auth requests below
    // unsigned.
    FSessionKey.clear();
    FTransactionActive = false;
    if (aUserName.isEmpty() || aHashedPassword.isEmpty()) {
        SetLastError(0, QStringLiteral("A user name and a password are needed to sign in"));
        return false;
    }
    QByteArray body;
    if (CallGet(QStringLiteral("Auth"), { { QStringLiteral("UserName"), aUserName } }, body) != 200)
        return false;
    const QString serverNonce = RestResultText(body);
    if (serverNonce.isEmpty()) {
        // The 200 answer has just cleared the last error, so it is set here; otherwise the false
        // result would come without a reason.
        SetLastError(200, QStringLiteral("The server's sign-in answer holds no challenge"));
        return false;
    }
    // Two 64-bit numbers from the system's random source, up to 32 hex digits as no zeros are
    // padded. The proof and the second request must carry this same text.
    const QString clientNonce
        = QString::fromLatin1(QByteArray::number(QRandomGenerator::system()->generate64(), 16)
            + QByteArray::number(QRandomGenerator::system()->generate64(), 16));
    const QString proof = KzSignInProof(FRoot, serverNonce, clientNonce, aUserName, aHashedPassword);
    if (CallGet(QStringLiteral("Auth"),
            { { QStringLiteral("UserName"), aUserName }, { QStringLiteral("ClientNonce"), clientNonce },
                { QStringLiteral("Password"), proof } },
            body)
        != 200)
        return false;
    const QString session = RestResultText(body);
    const qsizetype plus = session.indexOf(QLatin1Char('+'));
    // "12+A0FF" gives the id "12" and the key bytes A0 FF. Without a plus, or with nothing before
    // it, the key stays empty and the sign-in fails.
    const QByteArray key = plus > 0 ? QByteArray::fromHex(session.mid(plus + 1).toLatin1()) : QByteArray();
    if (key.isEmpty()) {
        SetLastError(200, QStringLiteral("The server's sign-in answer holds no session"));
        return false;
    }
    FSessionId = session.left(plus);
    FSessionKey = key;
    FSessionUser = aUserName;
    FLastTicks = 0;
    return true;
}

TKzHttpResponse TKzSqlHttpClient::Send(TKzHttpRequest& aRequest)
{
    if (IsSignedIn()) {
        // Strictly growing, so that the server can refuse a replayed request.
        FLastTicks = std::max(FLastTicks + 1, QDateTime::currentMSecsSinceEpoch());
        // Path and query in encoded form, such as "/db/Timestamp", without scheme, host and port.
        // Method, address and body must not change after this point, or the signature no longer
        // fits the request.
        const QByteArray target = aRequest.Url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
        const QByteArray sig
            = KzSessionSignature(FSessionKey, aRequest.Method, target, FLastTicks, aRequest.Body);
        aRequest.Headers.append({ QByteArray("X-Session-Signature"),
            FSessionId.toLatin1() + '.' + QByteArray::number(FLastTicks) + '.' + sig });
    }
    // The outcome is noted on every request, which overwrites the last error; a caller with a more
    // precise message must set it after Send returns.
    const TKzHttpResponse r = TKzHttpTransport::Send(aRequest);
    NoteResponse(r, aRequest.Url);
    return r;
}

bool TKzSqlHttpClient::SendTransactionVerb(const QByteArray& aVerb)
{
    TKzHttpRequest req;
    req.Method = aVerb;
    req.Url = RootUrl();
    req.TimeoutMs = FTimeoutMs;
    req.MaxBodyBytes = 64 * 1024;
    // Only the status counts; the body matters just for the error text that NoteResponse takes
    // from it.
    return Send(req).Status == 200;
}

bool TKzSqlHttpClient::TransactionBegin()
{
    if (FTransactionActive) {
        SetLastError(0, QStringLiteral("A transaction is active already"));
        return false;
    }
    FTransactionActive = SendTransactionVerb("BEGIN");
    return FTransactionActive;
}

bool TKzSqlHttpClient::Commit()
{
    if (!FTransactionActive) {
        SetLastError(0, QStringLiteral("No transaction is active"));
        return false;
    }
    // Whatever the answer, the transaction is over: committed, or lost and
    // rolled back by the server.
    FTransactionActive = false;
    // False means that no 200 came back; the flag is cleared already, so a second Commit is
    // refused without a request.
    return SendTransactionVerb("END");
}

bool TKzSqlHttpClient::RollBack()
{
    if (!FTransactionActive) {
        SetLastError(0, QStringLiteral("No transaction is active"));
        return false;
    }
    // Cleared before sending, as in Commit, so a failed ABORT does not block the next
    // TransactionBegin.
    FTransactionActive = false;
    return SendTransactionVerb("ABORT");
}

// Replaces all three values together, so leaving out aExceptionClass drops the class of an earlier
// error. HasLastError looks at the message and not the code, which lets errors found before any
// request use code 0.
void TKzSqlHttpClient::SetLastError(int aCode, const QString& aMsg, const QString& aExceptionClass)
{
    FLastErrorCode = aCode;
    FLastErrorMsg = KzHttpMessageText(aMsg);
    FLastErrorException = KzHttpMessageText(aExceptionClass);
}

void TKzSqlHttpClient::NoteResponse(const TKzHttpResponse& aResponse, const QUrl& aUrl)
{
    // Set for successes too, and only here: a later SetLastError does not touch this text.
    FLastFailureForPerson = KzHttpFailureForPerson(aResponse, aUrl);
    if (!aResponse.NetworkError.isEmpty())
        SetLastError(aResponse.Status, aResponse.NetworkError);
    else if (aResponse.Status < 200 || aResponse.Status >= 300) {
        // The server's own text, as much of it as a message takes; an error
        // answer larger than any error text is not parsed at all.
        const QJsonDocument doc = aResponse.Body.size() <= MaxErrorAnswerBytes
            ? QJsonDocument::fromJson(aResponse.Body)
            : QJsonDocument();
        // The second branch also serves small bodies that are not a JSON object, such as a plain
        // text or HTML page.
        QString msg = doc.isObject() ? doc.object().value(QLatin1String("errorText")).toString()
                                     : ErrorTextOfLargeAnswer(aResponse.Body);
        // Reached when the object has no "errorText" string or the body is blank; the message must
        // not stay empty, or HasLastError would report no error.
        if (msg.isEmpty())
            msg = QStringLiteral("HTTP status %1 for %2").arg(aResponse.Status).arg(aUrl.toDisplayString());
        SetLastError(aResponse.Status, KzHttpMessageText(msg));
    } else
        ClearLastError();
}

int TKzSqlHttpClient::CallGet(
    const QString& aMethod, const QList<std::pair<QString, QString>>& aParams, QByteArray& aBody)
{
    QUrl url = MethodUrl(aMethod);
    if (!aParams.isEmpty()) {
        // Every value fully percent-encoded, so that no character of a value
        // can start another parameter.
        QStringList parts;
        // A value "a&b=c" is written as "a%26b%3Dc", so it stays one value.
        for (const auto& [name, value] : aParams)
            parts << QString::fromLatin1(QUrl::toPercentEncoding(name)) + QLatin1Char('=')
                    + QString::fromLatin1(QUrl::toPercentEncoding(value));
        url.setQuery(parts.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    TKzHttpRequest req;
    req.Url = url;
    req.TimeoutMs = FTimeoutMs;
    req.RetryOnceOnTimeout = true;
    req.MaxBodyBytes = FMaxAnswerBytes;
    const TKzHttpResponse r = Send(req);
    aBody = r.Body;
    // aBody is filled even on failure, so callers must check the status before using it. A network
    // error gives 0 whatever status the response holds.
    return r.NetworkError.isEmpty() ? r.Status : 0;
}

bool TKzSqlHttpClient::ServerTimestampSynchronize()
{
    QByteArray body;
    if (CallGet(QStringLiteral("Timestamp"), {}, body) != 200)
        return false;
    bool ok = false;
    const qint64 server = body.trimmed().toLongLong(&ok);
    if (!ok) {
        SetLastError(200, QStringLiteral("The server's clock answer is not a number"));
        return false;
    }
    // Server minus local time: 5000 against 4700 gives 300, to be added to the local clock. This
    // needs the server's number to be milliseconds since the epoch as well. The local clock is
    // read after the answer arrived, so the answer's travel time lowers the result.
    FServerTimeOffsetMs = server - QDateTime::currentMSecsSinceEpoch();
    return true;
}

QJsonArray TKzSqlHttpClient::CallService(
    const QString& aInterface, const QString& aMethod, const QJsonArray& aParams)
{
    return CallServiceText(aInterface, aMethod, QJsonDocument(aParams).toJson(QJsonDocument::Compact));
}

QJsonArray TKzSqlHttpClient::CallServiceText(
    const QString& aInterface, const QString& aMethod, const QByteArray& aParamsJson)
{
    const QUrl url = MethodUrl(aInterface + QLatin1Char('.') + aMethod);
    TKzHttpRequest req;
    req.Method = "POST";
    req.Url = url;
    req.Body = aParamsJson;
    req.ContentType = "application/json; charset=UTF-8";
    req.TimeoutMs = FTimeoutMs;
    req.MaxBodyBytes = FMaxAnswerBytes;
    const TKzHttpResponse r = Send(req);
    // Tested before the status, so that an unreachable server raises its own exception class. The
    // exception has a fixed text; the detail stays in the last error that Send noted.
    if (!r.NetworkError.isEmpty())
        throw EMormotConnectionFailed(QStringLiteral("Failed connecting to the server!"));
    if (r.Status != 200)
        throw EServiceException(GetLastErrorCodeAndMsg());
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(r.Body, &pe);
    const QJsonValue result = doc.isObject() ? doc.object().value(QLatin1String("result")) : QJsonValue();
    if (pe.error != QJsonParseError::NoError || !result.isArray()) {
        // Send cleared the last error on the 200, so it must be set before the exception text is
        // built from it.
        SetLastError(r.Status, QStringLiteral("Unexpected answer of %1.%2").arg(aInterface, aMethod));
        throw EServiceException(GetLastErrorCodeAndMsg());
    }
    return result.toArray();
}

QString TKzSqlHttpClient::GetLastErrorCodeAndMsg() const
{
    // The number is filled in first, so a "%1" inside the server's message is not taken for a
    // placeholder. Code 403, message "Denied" and class "EDenied" give "Error 403:
    // (Denied)[EDenied]".
    QString s = QStringLiteral("Error %1: (%2)").arg(FLastErrorCode).arg(FLastErrorMsg);
    if (!FLastErrorException.isEmpty())
        s += QStringLiteral("[%1]").arg(FLastErrorException);
    return s;
}

bool TKzSqlHttpClient::RaiseLastErrorIfAny() const
{
    // The method either returns false or throws; it never returns true.
    if (!HasLastError())
        return false;
    throw Exception(GetLastErrorCodeAndMsg());
}

void TKzSqlHttpClient::ShowLastErrorCodeAndMessage() const
{
    // Does not ask HasLastError, so the box appears even when no error is held.
    UiService().MessageBox(GetLastErrorCodeAndMsg(), QStringLiteral("Error"), MB_OK | MB_ICONERROR);
}
