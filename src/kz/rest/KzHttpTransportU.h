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
// Answers are asked for uncompressed ("Accept-Encoding: identity") and
// nothing is inflated: an answer that comes compressed all the same fails at
// once, so a small answer can never unpack into gigabytes.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <utility>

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
    bool TooLarge = false; // the answer was longer than MaxBodyBytes
    bool CertificateFailed = false; // the server's certificate did not pass the check
    bool RedirectLoop = false; // the server redirected more often than a request follows
    bool EncodingRefused = false; // the answer came compressed although it was asked for plain
    bool Ok() const { return NetworkError.isEmpty() && Status >= 200 && Status < 300; }
};

// The largest answer body read by default (bytes); a request that expects a
// small answer sets its own, smaller cap.
constexpr qint64 KzHttpDefaultMaxBodyBytes = 16 * 1024 * 1024;

struct TKzHttpRequest {
    // "GET", "POST", or a verb of the servers' own (sent with its body, e.g.
    // "BEGIN", "END", "ABORT" of a remote transaction).
    QByteArray Method = "GET";
    QUrl Url;
    QByteArray Body; // not for GET
    QByteArray ContentType; // with a body, e.g. "application/json; charset=utf-8"
    // Extra request headers (name, value).
    QList<std::pair<QByteArray, QByteArray>> Headers;
    // The answer's body is read up to this many bytes; a longer answer (by its
    // declared length or by what arrives) is cut off and the request fails
    // with TooLarge, so a server cannot make the program hold an unbounded body.
    qint64 MaxBodyBytes = KzHttpDefaultMaxBodyBytes;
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
    // How many requests were sent to a server since the process began (refused
    // addresses are not counted). Tests check that a start reaches nothing.
    static quint64 RequestsSent();

    static void AddTrustedCaCertificates(const QList<QSslCertificate>& aCertificates);
    static void ClearTrustedCaCertificates();
};

// The largest web page read (bytes).
constexpr qint64 KzHttpMaxPageBytes = 4 * 1024 * 1024;

// The body of aUrl through one GET, at most aMaxBytes. Raises Exception with
// the reason in words (KzHttpFailureForPerson) when the request fails or the
// status is not 2xx.
QByteArray KzDownloadBytes(
    const QUrl& aUrl, int aTimeoutMs = 30000, qint64 aMaxBytes = KzHttpDefaultMaxBodyBytes);
// The same for a web page (at most KzHttpMaxPageBytes), decoded as UTF-8.
QString KzDownloadHtmlPageAsString(const QUrl& aUrl, int aTimeoutMs = 30000);

// The longest text of a server (an error text, an address it redirects to)
// or of the network layer that goes into a message, in characters: a server
// cannot make a message, a log or a dialog hold megabytes.
constexpr qsizetype KzHttpMaxMessageChars = 300;
// aText cut to KzHttpMaxMessageChars (with "..." where it was cut).
QString KzHttpMessageText(const QString& aText);

// What a failed request means to a person, in words and without codes: "the
// server <host> could not be reached (<reason>)", "the server <host> answered
// with an error (status 500)", "the answer of <host> was too large"...
// Empty for a successful response.
QString KzHttpFailureForPerson(const TKzHttpResponse& aResponse, const QUrl& aUrl);
