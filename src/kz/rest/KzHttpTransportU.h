#pragma once

// Blocking HTTP requests for worker threads (and tests), over
// QNetworkAccessManager.
//
// Each request builds its own network manager and event loop on the calling
// thread, so any thread may call, and no manager is shared between threads.
// On the GUI thread the local loop keeps events running while the request
// waits; callers there should prefer a worker thread.
//
// The connection rules, the same for every request and every redirect:
//   - "https": the server's certificate is always checked (system trust store
//     plus the certificates added with AddTrustedCaCertificates); a failed
//     check fails the request and is never ignored;
//   - an https address is never downgraded: a redirect from https to http is
//     refused;
//   - plain "http" is allowed only for loopback addresses (127.0.0.0/8, ::1,
//     "localhost"); any other http address is refused before a byte is sent;
//   - other schemes are refused.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

class QSslCertificate;

// What came back. Status is the HTTP status (0 when no answer arrived).
struct TKzHttpResponse {
    int Status = 0;
    QByteArray Body;
    QString ContentType;
    // Empty when an answer with any status arrived. Otherwise the reason:
    // refused address, connection failure, certificate error, time-out...
    QString NetworkError;
    bool TimedOut = false;
    bool Ok() const { return NetworkError.isEmpty() && Status >= 200 && Status < 300; }
};

struct TKzHttpRequest {
    QByteArray Method = "GET"; // "GET" or "POST"
    QUrl Url;
    QByteArray Body; // POST only
    QByteArray ContentType; // POST only, e.g. "application/json; charset=utf-8"
    int TimeoutMs = 30000; // for the whole transfer without progress
    // A request that timed out is sent once more. Only for requests that change
    // nothing on the server (a write is never repeated behind the user's back).
    bool RetryOnceOnTimeout = false;
};

class TKzHttpTransport {
public:
    TKzHttpTransport() = delete;

    // Sends aRequest and waits for the answer (bounded by its time-out; a
    // redirect chain is bounded at 5).
    static TKzHttpResponse Send(const TKzHttpRequest& aRequest);

    // Empty when aUrl may be requested under the rules above; otherwise why not.
    static QString CheckUrlAllowed(const QUrl& aUrl);
    // True for 127.0.0.0/8, ::1 and "localhost" (any case).
    static bool IsLoopbackHost(const QString& aHost);

    // Certificates trusted in addition to the system's store, for this process
    // (a test's own certificate authority). Thread-safe.
    static void AddTrustedCaCertificates(const QList<QSslCertificate>& aCertificates);
    static void ClearTrustedCaCertificates();
};

// The body of aUrl as text (UTF-8) through one GET. Raises Exception with the
// reason when the request fails or the status is not 2xx.
QString KzDownloadHtmlPageAsString(const QUrl& aUrl, int aTimeoutMs = 30000);
