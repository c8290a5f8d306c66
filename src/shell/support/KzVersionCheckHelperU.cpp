/*
 * Finds out whether the server has a newer version and shows its news page unless the user skipped
 * that version. ScheduleStartupVersionCheck decides whether a check is due, AsyncCheckNewVersion
 * starts a thread, and RunCheck does the network work there and queues everything visible for the
 * GUI thread. FChecking keeps these checks from overlapping, while FLock guards the server,
 * product, latest version and skipped list. The skipped list lives in the parameter file as a
 * single Base64 value.
 */
#include "shell/support/KzVersionCheckHelperU.h"

#include "kz/KzDateTimeUtilsU.h"
#include "kz/KzExceptionReportU.h"
#include "kz/KzLangUtilsU.h"
#include "kz/KzThreadUtilsU.h"
#include "kz/KzUIScaleHelperU.h"
#include "kz/KzUtils.h"
#include "kz/mtUiServices.h"
#include "kz/rest/KzHttpTransportU.h"
#include "kz/rest/KzMormotUtils.h"
#include "model/settings/AppSettingU.h"
#include "platform/mtIniFileU.h"
#include "shell/support/IssueUploadCommonsU.h"
#include "shell/support/KzVersionCheckFormU.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace {

const QString SkippedParam = QStringLiteral("KzVersionCheckerHelperSkippedVersions");

TKzVersionCheckerHelper* gInst = nullptr;
QString gParamsFile;

QString ParamsFile() { return gParamsFile.isEmpty() ? KzParamsIniFileName() : gParamsFile; }

} // namespace

TKzVersionCheckerHelper& TKzVersionCheckerHelper::GetInst()
{
    if (!gInst)
        gInst = new TKzVersionCheckerHelper;
    return *gInst;
}

// Clearing the pointer lets a later GetInst build a new instance, which reads the skipped list
// again.
void TKzVersionCheckerHelper::FreeInst()
{
    delete gInst;
    gInst = nullptr;
}

// Has to come before the first use of the skipped list, which each instance reads just once.
void TKzVersionCheckerHelper::SetParamsFileForTests(const QString& aFile) { gParamsFile = aFile; }

QString TKzVersionCheckerHelper::RunningVersion() { return TIssueUploadGlobalSettings::GetProductVersion(); }

QString TKzVersionCheckerHelper::WhatsNewUrl(
    const QString& aServer, const QString& aVersion, const QString& aProductId)
{
    QString server = aServer;
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    // One arg call fills all three marks in a single pass. "1.0 beta" is encoded as "1.0%20beta",
    // and in chained calls that "%20" could be taken for another place mark.
    return QStringLiteral("%1/WhatsNew?ver=%2&prod=%3")
        .arg(server, QString::fromLatin1(QUrl::toPercentEncoding(aVersion)),
            QString::fromLatin1(QUrl::toPercentEncoding(aProductId)));
}

// Throws when the server cannot be reached. An empty result means that it answered without naming
// a version.
QString TKzVersionCheckerHelper::QueryLatestVersion(
    const QString& aServer, const QString& aProductId, const QString& aVersion)
{
    std::unique_ptr<TKzSqlHttpClient> client;
    try {
        client = TKzSqlHttpClient::CreateClientInstanceFromUri(aServer);
    } catch (const Exception&) {
    }
    // A failed creation is swallowed above, so an exception and a null client both end in this one
    // message.
    if (!client)
        throw EMormotConnectionFailed(QStringLiteral("\"%1\" is not a usable server address").arg(aServer));
    client->SetMaxAnswerBytes(MaxVersionAnswerBytes);
    QByteArray body;
    const int status = client->CallGet(QStringLiteral("HasNewVersion"),
        { { QStringLiteral("ver"), aVersion }, { QStringLiteral("prod"), aProductId } }, body);
    if (status == 0)
        throw EMormotConnectionFailed(client->LastFailureForPerson());
    if (status != 200)
        return QString();
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    // Text that is not a JSON object, a missing "latestVer" and a value that is not a string all
    // give an empty result.
    return doc.isObject() ? doc.object().value(QLatin1String("latestVer")).toString().trimmed() : QString();
}

QString TKzVersionCheckerHelper::LatestVersion() const
{
    std::lock_guard<std::mutex> g(FLock);
    return FLatestVersion;
}

// Does not lock by itself: its callers hold FLock already, and a std::mutex must not be locked
// twice by one thread.
void TKzVersionCheckerHelper::LoadSkipped()
{
    // FLock held by the caller.
    if (FSkippedLoaded)
        return;
    FSkippedLoaded = true;
    const TmtIniFile ini(ParamsFile());
    const QByteArray raw
        = QByteArray::fromBase64(ini.ReadString(KzParamsSection(), SkippedParam, QString()).toLatin1());
    FSkipped.clear();
    // Blank lines and repeats are dropped: "2.1", an empty line and "2.1 " give the single entry
    // "2.1".
    for (const QString& v : QString::fromUtf8(raw).split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
        if (!v.trimmed().isEmpty() && !FSkipped.contains(v.trimmed()))
            FSkipped << v.trimmed();
    FSkipped.sort();
}

QStringList TKzVersionCheckerHelper::SkippedVersions()
{
    std::lock_guard<std::mutex> g(FLock);
    LoadSkipped();
    return FSkipped;
}

bool TKzVersionCheckerHelper::IsSkipped(const QString& aVersion)
{
    // The match is exact text, so skipping "2.1" does not cover "2.1.0".
    return SkippedVersions().contains(aVersion);
}

// Without a version it takes the one the last check found, and failing that asks the server, which
// may throw to the caller.
void TKzVersionCheckerHelper::IgnoreVersion(const QString& aVersion)
{
    QString version = aVersion.trimmed();
    if (version.isEmpty()) {
        version = LatestVersion();
        if (version.isEmpty()) {
            QString server, product;
            {
                // The lock covers only the copying, so other threads do not wait for the network
                // request that follows.
                std::lock_guard<std::mutex> g(FLock);
                server = FServer;
                product = FProductId;
            }
            version = QueryLatestVersion(server, product, RunningVersion());
        }
        if (version.isEmpty())
            return;
    }
    std::lock_guard<std::mutex> g(FLock);
    // The stored list must be in memory before the addition, since the write below replaces the
    // whole value.
    LoadSkipped();
    if (FSkipped.contains(version))
        return;
    FSkipped << version;
    FSkipped.sort();
    TmtIniFile ini(ParamsFile());
    ini.WriteString(KzParamsSection(), SkippedParam,
        QString::fromLatin1(FSkipped.join(QStringLiteral("\r\n")).toUtf8().toBase64()));
    ini.TryUpdateFile();
}

QString TKzVersionCheckerHelper::CheckErrorMessage(const QString& aReason)
{
    QString reason = aReason.trimmed();
    // The sentence adds its own full stop, so "Timed out..." is shown as "Timed out." before the
    // hint.
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return KzLangStr(QStringLiteral("lngNewVerCheckErr"), QStringLiteral("Error checking new version"))
        + QStringLiteral(": ") + reason + QStringLiteral(". ")
        + KzLangStr(QStringLiteral("lngNewVerCheckErrHint"),
            QStringLiteral("Check the update server address in Options (Startup page), or try again later."));
}

bool ScheduleStartupVersionCheck(QWidget* aOwner)
{
    const QString server = TIssueServerConfig::ServerUrl();
    TmmAppSetting& s = GetAppSetting();
    if (server.isEmpty() || s.AutoCheckUpdates == acNone)
        return false;
    // Indexed by the setting's value, so the order must follow that enumeration. Times count in
    // days: with index 2 and a last check 6.5 days ago, 6.5 is below 7 and no check is made.
    static const double periodDays[] = { 0, 1, 7, 30, 365 };
    const TDateTime now = Now();
    if (now - s.LastCheckedUpdatesOn < periodDays[s.AutoCheckUpdates])
        return false;
    // Noted before the check runs, so a failed check also waits for the next period.
    s.LastCheckedUpdatesOn = now; // stored with the settings
    const QString product = TIssueServerConfig::ProductId();
    QPointer<QWidget> owner(aOwner);
    // aOwner is the timer's context: if it is destroyed within that second, the check is not
    // started.
    QTimer::singleShot(1000, aOwner, [server, product, owner] {
        TKzVersionCheckerHelper::GetInst().AsyncCheckNewVersion(
            server, product, true, true, nullptr, true, owner.data());
    });
    return true;
}

void TKzVersionCheckerHelper::AsyncCheckNewVersion(const QString& aServer, const QString& aProductId,
    bool aShowError, bool aStayOnTop, TNewVersionCallback aCallback, bool aShowDialog, QWidget* aOwner)
{
    // Reading and setting the flag is one atomic step, so two callers cannot both get past it. The
    // one turned away gets no callback.
    if (FChecking.exchange(true))
        return;
    {
        std::lock_guard<std::mutex> g(FLock);
        FServer = aServer;
        FProductId = aProductId;
        LoadSkipped(); // read here, on the GUI thread
    }
    QPointer<QWidget> owner(aOwner);
    // Once the QPointer is null, this alone tells an owner that has been destroyed from a call
    // made without one.
    const bool hadOwner = aOwner != nullptr;
    KzRunAnonymousThread([this, aShowError, aStayOnTop, aCallback, aShowDialog, owner, hadOwner] {
        RunCheck(aShowError, aStayOnTop, aCallback, aShowDialog, owner, hadOwner);
    });
}

void TKzVersionCheckerHelper::RunCheck(bool aShowError, bool aStayOnTop, TNewVersionCallback aCallback,
    bool aShowDialog, QPointer<QWidget> aOwner, bool aHadOwner)
{
    QString server, product;
    {
        std::lock_guard<std::mutex> g(FLock);
        server = FServer;
        product = FProductId;
    }
    const QString running = RunningVersion();
    QString html;
    QString latest;
    try {
        latest = QueryLatestVersion(server, product, running);
        {
            // This block must end before IsSkipped is called, because that takes the same lock.
            std::lock_guard<std::mutex> g(FLock);
            FLatestVersion = latest;
        }
        if (latest.isEmpty() || IsSkipped(latest)) {
            FChecking = false;
            return;
        }
        html = KzDownloadHtmlPageAsString(QUrl(WhatsNewUrl(server, running, product)));
    } catch (const std::exception& e) {
        // The flag stays set: no second automatic check in this run.
        if (aShowError) {
            const QString msg = CheckErrorMessage(ExceptionMessage(e));
            // The text is built on the worker and copied into the lambda, as the exception is gone
            // by the time the toast is shown.
            TKzBaseThread::Queue([msg] { UiService().ShowNotification(msg, ntError, 5000); });
        }
        return;
    }
    // Queued ahead of the dialog, and reached only for a new version that is not skipped and whose
    // page has been downloaded.
    if (aCallback)
        TKzBaseThread::Queue([aCallback, running, html] { aCallback(running, html); });
    if (!aShowDialog) {
        FChecking = false;
        return;
    }
    TKzBaseThread::Queue([this, server, product, running, html, aStayOnTop, aOwner, aHadOwner] {
        // Shown without an owner if none was given, and over the owner while it exists; if the
        // owner has gone, there is no dialog.
        if (!aHadOwner || aOwner) {
            bool skip = false;
            TfrmKzVersionCheck::ShowVersionCheckDialog(
                server, product, running, true, html, aStayOnTop, aOwner.data(), skip);
            if (skip) {
                try {
                    // Called without a version, it takes the one this check stored in
                    // FLatestVersion.
                    IgnoreVersion();
                } catch (...) {
                    KzReportCurrentException(QStringLiteral("IgnoreVersion"));
                }
            }
        }
        // Cleared only after the modal dialog has closed, so no further check can start while it
        // is open.
        FChecking = false;
    });
}
