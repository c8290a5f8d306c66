#pragma once

// The new-version check: asks the issue server whether a newer version
// exists and, when one does that the user has not chosen to skip, shows the
// server's what's-new page in the version check dialog.
//
// Wire format: GET <server>/HasNewVersion?ver=a.b.c.d&prod=<id> answering
// {"latestVer":"..."} (only status 200 with a non-empty value counts; a read
// that times out is asked once more); the page is GET
// <server>/WhatsNew?ver=...&prod=... (HTML). Parameters are URL-encoded.
//
// The server is the one the person configured (TIssueServerConfig); with
// none, nothing is asked: no check at start, and "Check for Update" says so.
// The version answer is read up to MaxVersionAnswerBytes.
//
// The versions the user skipped are kept in the parameter store (Params.ini,
// "KzVersionCheckerHelperSkippedVersions": the list, one version per line
// with CR LF, as UTF-8 then Base64).

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <functional>
#include <mutex>

class TKzVersionCheckerHelper {
public:
    // The one instance, created on first use; freed by FreeInst.
    static TKzVersionCheckerHelper& GetInst();
    static void FreeInst();

    using TNewVersionCallback = std::function<void(const QString& aRunningVersion, const QString& aHtml)>;

    // Starts a background check unless one is running (GUI thread). The
    // callback and the dialog are queued to the GUI thread; the dialog shows
    // only while aOwner (when given) still exists. A failed query or page
    // download shows, with aShowError, one error toast and no dialog.
    void AsyncCheckNewVersion(const QString& aServer, const QString& aProductId, bool aShowError,
        bool aStayOnTop, TNewVersionCallback aCallback, bool aShowDialog, QWidget* aOwner);

    // Adds a version to the skipped list and stores the list; with an empty
    // argument the latest version known (asking the server when none is).
    void IgnoreVersion(const QString& aVersion = QString());
    QStringList SkippedVersions();
    bool IsSkipped(const QString& aVersion);

    bool IsChecking() const { return FChecking.load(); }
    QString LatestVersion() const;

    // The running program's four-part version ("0.0.0.0" without version data).
    static QString RunningVersion();
    // "<server>/WhatsNew?ver=<ver>&prod=<id>", parameters URL-encoded.
    static QString WhatsNewUrl(const QString& aServer, const QString& aVersion, const QString& aProductId);
    // The latest version the server names ("" when it names none or does not
    // answer 200). Raises EMormotConnectionFailed, with the reason in words
    // for a person, when no usable answer came. Blocking: worker threads.
    static QString QueryLatestVersion(
        const QString& aServer, const QString& aProductId, const QString& aVersion);

    // The version answer is a short JSON object: anything longer is refused.
    static constexpr qint64 MaxVersionAnswerBytes = 4096;
    // The text of the error toast: what failed, in words, and what to do.
    static QString CheckErrorMessage(const QString& aReason);

    // The Params.ini the skipped list lives in ("" : the program's).
    static void SetParamsFileForTests(const QString& aFile);

private:
    TKzVersionCheckerHelper() = default;
    void LoadSkipped();
    void RunCheck(bool aShowError, bool aStayOnTop, TNewVersionCallback aCallback, bool aShowDialog,
        QPointer<QWidget> aOwner, bool aHadOwner);

    std::atomic<bool> FChecking { false };
    mutable std::mutex FLock;
    bool FSkippedLoaded = false;
    QStringList FSkipped; // sorted, no duplicates
    QString FProductId;
    QString FServer;
    QString FLatestVersion;
};

// The check at start: only when an update server is configured and the
// person's choice of how often to check (AutoCheckUpdates; "Don't Check"
// never) says one is due since the last; then one second later, over aOwner.
// Records the time of the check in the settings. True when one was started.
bool ScheduleStartupVersionCheck(QWidget* aOwner);
