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

TKzHttpResponse SendOnce(const TKzHttpRequest& aRequest)
{
    TKzHttpResponse r;
    const QString refused = TKzHttpTransport::CheckUrlAllowed(aRequest.Url);
    if (!refused.isEmpty()) {
        r.NetworkError = refused;
        return r;
    }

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

    QNetworkReply* reply = nullptr;
    if (aRequest.Method == "POST") {
        req.setHeader(QNetworkRequest::ContentTypeHeader, aRequest.ContentType);
        reply = nam.post(req, aRequest.Body);
    } else {
        reply = nam.get(req);
    }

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
        r.Body = reply->readAll();
    r.ContentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    if (timedOut) {
        r.TimedOut = true;
        r.Status = 0;
        r.NetworkError = QStringLiteral("Timed out after %1 ms: %2")
                             .arg(aRequest.TimeoutMs)
                             .arg(aRequest.Url.toDisplayString());
    } else if (!refusal.isEmpty()) {
        r.Status = 0;
        r.NetworkError = refusal;
    } else if (!sslErrors.isEmpty()) {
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
    if (r.TimedOut && aRequest.RetryOnceOnTimeout && aRequest.Method != "POST")
        r = SendOnce(aRequest);
    return r;
}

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

QString KzDownloadHtmlPageAsString(const QUrl& aUrl, int aTimeoutMs)
{
    TKzHttpRequest req;
    req.Url = aUrl;
    req.TimeoutMs = aTimeoutMs;
    const TKzHttpResponse r = TKzHttpTransport::Send(req);
    if (!r.NetworkError.isEmpty())
        throw Exception(r.NetworkError);
    if (!r.Ok())
        throw Exception(QStringLiteral("HTTP status %1 for %2").arg(r.Status).arg(aUrl.toDisplayString()));
    return QString::fromUtf8(r.Body);
}
