#include "kz/rest/KzHttpTransportU.h"

#include "platform/mtExceptions.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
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

QList<QSslCertificate> ExtraCas()
{
    std::lock_guard<std::mutex> g(Trust().Lock);
    return Trust().Extra;
}

constexpr int MaxRedirects = 5;

std::atomic<quint64> gRequestsSent { 0 };

TKzHttpResponse SendOnce(const TKzHttpRequest& aRequest)
{
    TKzHttpResponse r;
    const QString refused = TKzHttpTransport::CheckUrlAllowed(aRequest.Url);
    if (!refused.isEmpty()) {
        r.NetworkError = refused;
        return r;
    }
    ++gRequestsSent;

    QNetworkAccessManager nam;
    nam.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkRequest req(aRequest.Url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    req.setMaximumRedirectsAllowed(MaxRedirects);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QList<QSslCertificate> extra = ExtraCas();
    if (!extra.isEmpty())
        ssl.addCaCertificates(extra);
    req.setSslConfiguration(ssl);

    for (const auto& [name, value] : aRequest.Headers)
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
    reply->setReadBufferSize(std::min<qint64>(cap + 1, 64 * 1024));
    bool tooLarge = false;
    const auto takeBody = [&r, &tooLarge, reply, cap] {
        if (tooLarge)
            return;
        const qint64 available = reply->bytesAvailable();
        if (available <= 0)
            return;
        if (r.Body.size() + available > cap) {
            tooLarge = true;
            reply->abort();
            return;
        }
        r.Body += reply->read(available);
    };

    QEventLoop loop;
    QString refusal;
    QStringList sslErrors;
    bool timedOut = false;
    QUrl current = aRequest.Url; // the address the last hop went to
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&, reply](const QUrl& aRelative) {
        const QUrl aTarget = current.resolved(aRelative);
        const QUrl from = current;
        QString why = TKzHttpTransport::CheckUrlAllowed(aTarget);
        if (why.isEmpty() && from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
            && aTarget.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
            why = QStringLiteral("Refused redirect from https to %1").arg(aTarget.toDisplayString());
        if (why.isEmpty()) {
            current = aTarget;
            r.Body.clear(); // the redirect's own body is not the answer
            Q_EMIT reply->redirectAllowed();
        } else {
            refusal = why;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [&](const QList<QSslError>& aErrors) {
        // Never ignored: the request fails with these reasons.
        for (const QSslError& e : aErrors)
            sslErrors << e.errorString();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&tooLarge, reply, cap] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > cap && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, takeBody);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&, reply] {
        timedOut = true;
        reply->abort();
    });
    deadline.start(qMax(1, aRequest.TimeoutMs));
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    r.Status = status.isValid() ? status.toInt() : 0;
    if (reply->isOpen())
        takeBody();
    r.ContentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    if (timedOut) {
        r.TimedOut = true;
        r.Status = 0;
        r.NetworkError = QStringLiteral("Timed out after %1 ms: %2")
                             .arg(aRequest.TimeoutMs)
                             .arg(aRequest.Url.toDisplayString());
    } else if (tooLarge) {
        r.TooLarge = true;
        r.Status = 0;
        r.Body.clear();
        r.NetworkError
            = QStringLiteral("The answer of %1 is larger than %2 bytes").arg(aRequest.Url.host()).arg(cap);
    } else if (!refusal.isEmpty()) {
        r.Status = 0;
        r.NetworkError = refusal;
    } else if (!sslErrors.isEmpty()) {
        r.CertificateFailed = true;
        r.Status = 0;
        r.NetworkError = QStringLiteral("Certificate check failed for %1: %2")
                             .arg(aRequest.Url.host(), sslErrors.join(QStringLiteral("; ")));
    } else if (r.Status == 0 && reply->error() != QNetworkReply::NoError) {
        r.NetworkError = reply->errorString();
    }
    delete reply;
    return r;
}

} // namespace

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

QString KzHttpFailureForPerson(const TKzHttpResponse& aResponse, const QUrl& aUrl)
{
    const QString host = aUrl.host();
    if (aResponse.TooLarge)
        return QStringLiteral("the answer of the server %1 was far larger than expected, so it was not read")
            .arg(host);
    if (aResponse.TimedOut)
        return QStringLiteral("the server %1 did not answer in time").arg(host);
    if (!aResponse.NetworkError.isEmpty()) {
        if (!TKzHttpTransport::CheckUrlAllowed(aUrl).isEmpty())
            return TKzHttpTransport::CheckUrlAllowed(aUrl);
        if (aResponse.CertificateFailed)
            return QStringLiteral("the server %1 could not prove that it is the server of that address (%2)")
                .arg(host, aResponse.NetworkError);
        return QStringLiteral("the server %1 could not be reached (%2)").arg(host, aResponse.NetworkError);
    }
    if (aResponse.Status < 200 || aResponse.Status >= 300)
        return QStringLiteral("the server %1 answered with an error (HTTP status %2)")
            .arg(host)
            .arg(aResponse.Status);
    return QString();
}
