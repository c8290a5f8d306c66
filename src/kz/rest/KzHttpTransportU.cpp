/*
 * Carries out blocking HTTP requests under fixed address, certificate, size and time limits, and
 * turns failures into readable text. Send runs SendOnce, which checks an address, lets SendHop
 * make a single exchange, and either returns the result or moves on to the redirect target.
 * SendHop builds its network objects locally; the state shared between threads is the list of
 * extra certificates, kept under a mutex, and an atomic request counter. The download helpers sit
 * on top of Send and throw when the response is not Ok.
 */
#include "kz/rest/KzHttpTransportU.h"

#include "kz/KzWaitU.h"
#include "platform/mtExceptions.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <mutex>

namespace {

struct TTrust {
    std::mutex Lock;
    QList<QSslCertificate> Extra;
};

TTrust& Trust()
{
    static TTrust* t = new TTrust; // never destroyed: worker threads may still ask at exit
    return *t;
}

// Returns a copy taken under the lock, so a request works on its own list while another thread
// adds or clears certificates.
QList<QSslCertificate> ExtraCas()
{
    std::lock_guard<std::mutex> g(Trust().Lock);
    return Trust().Extra;
}

constexpr int MaxRedirects = 5;

// Counts hops, not calls to Send: a GET that is redirected once adds two, and a retry after a
// time-out adds its hops again.
std::atomic<quint64> gRequestsSent { 0 };

bool IsHttps(const QUrl& aUrl)
{
    return aUrl.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// One request to aRequest.Url, within aTimeoutMs, without following a
// redirect: for one, aLocation is where it points (resolved) and the status
// is the redirect's.
TKzHttpResponse SendHop(const TKzHttpRequest& aRequest, int aTimeoutMs, QUrl& aLocation)
{
    TKzHttpResponse r;
    ++gRequestsSent;

    QNetworkAccessManager nam;
    // Qt must not follow redirects itself, because SendOnce has to check each target before
    // anything is sent to it.
    nam.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest req(aRequest.Url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QList<QSslCertificate> extra = ExtraCas();
    if (!extra.isEmpty())
        ssl.addCaCertificates(extra);
    req.setSslConfiguration(ssl);

    // Set here, the header also keeps Qt from inflating the answer itself.
    req.setRawHeader("Accept-Encoding", "identity");
    // A caller's own Accept-Encoding is dropped, whatever its case, so that it cannot replace the
    // "identity" set above.
    for (const auto& [name, value] : aRequest.Headers)
        if (name.compare("Accept-Encoding", Qt::CaseInsensitive) != 0)
            req.setRawHeader(name, value);

    QNetworkReply* reply = nullptr;
    if (aRequest.Method == "GET") {
        reply = nam.get(req);
    } else {
        if (!aRequest.ContentType.isEmpty())
            req.setHeader(QNetworkRequest::ContentTypeHeader, aRequest.ContentType);
        reply = aRequest.Method == "POST" ? nam.post(req, aRequest.Body)
                                          : nam.sendCustomRequest(req, aRequest.Method, aRequest.Body);
    }
    // The body is taken as it arrives, never more than the cap: Qt's own
    // buffer stays small and an endless answer ends the request.
    const qint64 cap = std::max<qint64>(0, aRequest.MaxBodyBytes);
    // Qt reads a buffer size of 0 as unlimited, so the extra byte keeps the buffer bounded even
    // for a cap of 0. It also leaves room for the one byte that shows a small cap was exceeded.
    reply->setReadBufferSize(std::min<qint64>(cap + 1, 64 * 1024));
    bool tooLarge = false;
    const auto takeBody = [&r, &tooLarge, reply, cap] {
        if (tooLarge)
            return;
        const qint64 available = reply->bytesAvailable();
        if (available <= 0)
            return;
        // Checked before reading, so Body never grows past the cap. With a cap of 100 and 90 bytes
        // held, 10 more fit exactly, while 11 make 101 and abort the request.
        if (r.Body.size() + available > cap) {
            tooLarge = true;
            reply->abort();
            return;
        }
        r.Body += reply->read(available);
    };

    QStringList sslErrors;
    bool timedOut = false;
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [&](const QList<QSslError>& aErrors) {
        // Never ignored: the request fails with these reasons.
        for (const QSslError& e : aErrors)
            sslErrors << e.errorString();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&r, &tooLarge, reply, cap] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A declared length above the cap ends the request before its body is collected. Answers
        // without a declared length are left to the check in takeBody.
        if (length.isValid() && length.toLongLong() > cap && !tooLarge) {
            tooLarge = true;
            reply->abort();
        } else if (length.isValid() && length.toLongLong() > 0) {
            r.Body.reserve(length.toLongLong()); // grown once, not by doubling
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, takeBody);
    // The deadline's timer needs the thread's events (a pool's worker has
    // none of its own until then).
    TKzWait::EnsureEvents();
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&, reply] {
        timedOut = true;
        reply->abort();
    });
    deadline.start(qMax(1, aTimeoutMs));
    // (The deadline aborts the reply, which finishes it.)
    TKzWait().Until([reply] { return reply->isFinished(); });
    deadline.stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    r.Status = status.isValid() ? status.toInt() : 0;
    // Picks up bytes still buffered when the reply finished. An aborted reply is already closed
    // and is skipped.
    if (reply->isOpen())
        takeBody();
    r.ContentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    const QVariant target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    // The target may be relative: "z" received from the path /x/y becomes /x/z on the same host.
    aLocation = target.isValid() ? aRequest.Url.resolved(target.toUrl()) : QUrl();
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    // The order of these branches matters. An abort by the deadline or the size cap also leaves an
    // error on the reply, so the specific causes are tested before the general reply->error()
    // branch. Status is set to 0 in the failure branches so that a status received before the
    // failure is not taken for an answer.
    if (timedOut) {
        r.TimedOut = true;
        r.Status = 0;
        // Reports the limit of the whole request, not the smaller remainder this hop was given in
        // aTimeoutMs.
        r.NetworkError = QStringLiteral("Timed out after %1 ms: %2")
                             .arg(aRequest.TimeoutMs)
                             .arg(KzHttpMessageText(aRequest.Url.toDisplayString()));
    } else if (tooLarge) {
        r.TooLarge = true;
        r.Status = 0;
        r.Body.clear();
        r.NetworkError
            = QStringLiteral("The answer of %1 is larger than %2 bytes").arg(aRequest.Url.host()).arg(cap);
    } else if (!sslErrors.isEmpty()) {
        r.CertificateFailed = true;
        r.Status = 0;
        r.NetworkError
            = QStringLiteral("Certificate check failed for %1: %2")
                  .arg(aRequest.Url.host(), KzHttpMessageText(sslErrors.join(QStringLiteral("; "))));
    } else if (!encoding.isEmpty() && encoding != "identity") {
        r.EncodingRefused = true;
        r.Status = 0;
        r.Body.clear();
        r.NetworkError
            = QStringLiteral("The answer of %1 came in the encoding \"%2\", which was not asked for")
                  .arg(aRequest.Url.host(), KzHttpMessageText(QString::fromLatin1(encoding)));
    } else if (r.Status == 0 && reply->error() != QNetworkReply::NoError) {
        // Qt also reports an error for statuses such as 404. Those have a non-zero Status and do
        // not come here, so they reach the caller as answers with NetworkError empty.
        r.NetworkError = KzHttpMessageText(reply->errorString());
    } else if (r.Status > 0 && r.Status < 200) {
        // An interim status is no answer.
        r.NetworkError
            = QStringLiteral("No final answer from %1 (status %2)").arg(aRequest.Url.host()).arg(r.Status);
        r.Status = 0;
        r.Body.clear();
    }
    // Deleted while the manager and the locals captured by the connected lambdas still exist.
    delete reply;
    return r;
}

// The request and the redirects it is sent on, each hop under the rules of
// CheckUrlAllowed, never from https to http, never back to an address asked
// already and at most MaxRedirects of them; all hops within the time-out.
TKzHttpResponse SendOnce(const TKzHttpRequest& aRequest)
{
    // The working copy changes from hop to hop; aRequest keeps the original address and time limit
    // for the messages and the time budget.
    TKzHttpRequest hop = aRequest;
    QSet<QUrl> visited;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        TKzHttpResponse r;
        const QString refused = TKzHttpTransport::CheckUrlAllowed(hop.Url);
        if (!refused.isEmpty()) {
            r.NetworkError = refused;
            return r;
        }
        visited.insert(hop.Url);
        QUrl location;
        // Hops share one budget: with a limit of 30000 ms and 12000 ms spent, this hop gets 18000.
        // The minimum of 1 ms makes a used-up budget end as an ordinary time-out.
        r = SendHop(hop, int(std::max<qint64>(1, aRequest.TimeoutMs - clock.elapsed())), location);
        // A 3xx status without a usable target, such as 304, is returned as the final answer.
        if (!r.NetworkError.isEmpty() || r.Status < 300 || r.Status >= 400 || !location.isValid())
            return r;
        // A redirect: its own body is not the answer.
        const int redirect = r.Status;
        r.Body.clear();
        r.Status = 0;
        // The set includes the first address, so after five followed redirects it holds six
        // entries, 6 > 5 holds, and a sixth redirect is refused.
        if (visited.contains(location) || visited.size() > MaxRedirects) {
            r.RedirectLoop = true;
            r.NetworkError = QStringLiteral("A loop of redirects (back to an address already asked, or more "
                                            "than %1): %2")
                                 .arg(MaxRedirects)
                                 .arg(KzHttpMessageText(aRequest.Url.toDisplayString()));
            return r;
        }
        // CheckUrlAllowed alone would accept plain http to a loopback address; this test refuses
        // even that when the redirect comes from https.
        if (IsHttps(hop.Url) && !IsHttps(location)) {
            r.NetworkError = QStringLiteral("Refused redirect from https to %1")
                                 .arg(KzHttpMessageText(location.toDisplayString()));
            return r;
        }
        // As browsers do: "see other", and a POST moved for good or found
        // elsewhere, go on as a GET without the body.
        if (redirect == 303 || ((redirect == 301 || redirect == 302) && hop.Method == "POST")) {
            // The change lasts for the rest of the chain, so a later 307 is followed with GET too.
            // A 307 or 308 that arrives before any such change skips this block and repeats the
            // method and body.
            hop.Method = "GET";
            hop.Body.clear();
            hop.ContentType.clear();
        }
        hop.Url = location;
    }
}

} // namespace

// Works on the text of the host without any name lookup: apart from "localhost", only a literal IP
// address can pass, and a name that would resolve to a loopback address does not.
bool TKzHttpTransport::IsLoopbackHost(const QString& aHost)
{
    if (aHost.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress a;
    return a.setAddress(aHost) && a.isLoopback();
}

QString TKzHttpTransport::CheckUrlAllowed(const QUrl& aUrl)
{
    if (!aUrl.isValid() || aUrl.host().isEmpty())
        return QStringLiteral("Not a valid server address: %1").arg(aUrl.toDisplayString());
    const QString scheme = aUrl.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return QString();
    if (scheme == QLatin1String("http")) {
        if (IsLoopbackHost(aUrl.host()))
            return QString();
        return QStringLiteral("Plain http is allowed only for this computer's own (loopback) address; use "
                              "https for %1")
            .arg(aUrl.host());
    }
    return QStringLiteral("Unsupported address scheme \"%1\": %2").arg(aUrl.scheme(), aUrl.toDisplayString());
}

// The retry starts again from the original address with a fresh clock, so a call limited to 30000
// ms may take about 60000. Other methods are not repeated even when the flag is set.
TKzHttpResponse TKzHttpTransport::Send(const TKzHttpRequest& aRequest)
{
    TKzHttpResponse r = SendOnce(aRequest);
    if (r.TimedOut && aRequest.RetryOnceOnTimeout && aRequest.Method == "GET")
        r = SendOnce(aRequest);
    return r;
}

quint64 TKzHttpTransport::RequestsSent() { return gRequestsSent.load(); }

void TKzHttpTransport::AddTrustedCaCertificates(const QList<QSslCertificate>& aCertificates)
{
    std::lock_guard<std::mutex> g(Trust().Lock);
    Trust().Extra += aCertificates;
}

void TKzHttpTransport::ClearTrustedCaCertificates()
{
    std::lock_guard<std::mutex> g(Trust().Lock);
    Trust().Extra.clear();
}

QByteArray KzDownloadBytes(const QUrl& aUrl, int aTimeoutMs, qint64 aMaxBytes)
{
    // The remaining fields keep their defaults, so this is a GET without a retry on time-out.
    TKzHttpRequest req;
    req.Url = aUrl;
    req.TimeoutMs = aTimeoutMs;
    req.MaxBodyBytes = aMaxBytes;
    const TKzHttpResponse r = TKzHttpTransport::Send(req);
    if (!r.Ok())
        throw Exception(KzHttpFailureForPerson(r, aUrl));
    return r.Body;
}

QString KzDownloadHtmlPageAsString(const QUrl& aUrl, int aTimeoutMs)
{
    return QString::fromUtf8(KzDownloadBytes(aUrl, aTimeoutMs, KzHttpMaxPageBytes));
}

QString KzHttpMessageText(const QString& aText)
{
    if (aText.size() <= KzHttpMaxMessageChars)
        return aText;
    // The dots count towards the limit: 301 characters become 297 plus "...", which is 300, while
    // a text of exactly 300 is returned whole.
    return aText.left(KzHttpMaxMessageChars - 3) + QStringLiteral("...");
}

QString KzHttpFailureForPerson(const TKzHttpResponse& aResponse, const QUrl& aUrl)
{
    const QString host = aUrl.host();
    // The flags are tested before NetworkError because SendHop and SendOnce fill in that text for
    // these failures as well, and the general wording below would hide the cause.
    if (aResponse.RedirectLoop)
        return QStringLiteral("the server %1 sends the request round in a loop of redirects").arg(host);
    if (aResponse.EncodingRefused)
        return QStringLiteral(
            "the server %1 answered in a compressed form that was not asked for, so the answer "
            "was not read")
            .arg(host);
    if (aResponse.TooLarge)
        return QStringLiteral("the answer of the server %1 was far larger than expected, so it was not read")
            .arg(host);
    if (aResponse.TimedOut)
        return QStringLiteral("the server %1 did not answer in time").arg(host);
    if (!aResponse.NetworkError.isEmpty()) {
        // Checks the address again to tell a refused one from a failed connection, and returns the
        // refusal text itself. A refused redirect from an allowed address falls through to the
        // "could not be reached" wording with its reason.
        if (!TKzHttpTransport::CheckUrlAllowed(aUrl).isEmpty())
            return TKzHttpTransport::CheckUrlAllowed(aUrl);
        if (aResponse.CertificateFailed)
            return QStringLiteral("the server %1 could not prove that it is the server of that address (%2)")
                .arg(host, aResponse.NetworkError);
        return QStringLiteral("the server %1 could not be reached (%2)").arg(host, aResponse.NetworkError);
    }
    // Reached only when NetworkError is empty, so the server did answer. A 404 gives the error
    // text here, and a 2xx status falls through to the empty string.
    if (aResponse.Status < 200 || aResponse.Status >= 300)
        return QStringLiteral("the server %1 answered with an error (HTTP status %2)")
            .arg(host)
            .arg(aResponse.Status);
    return QString();
}
