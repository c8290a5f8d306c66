// The new-version check against a stand-in issue server on a loopback port:
// the dialog with the what's-new page and "Skip This Version", the skipped
// list in Params.ini, the check on demand, a server that is down, answers
// that name no version, an answer far too large, and the TLS rules (a
// self-signed certificate trusted only by the test's configuration). On the
// real shell: a start with the default settings reaches nothing, the check at
// start follows the configured server and the person's choice, "Check for
// Update" without a server says so, and Options takes the server's address
// (tst_AppSetting: the settings file keeps it).

#include "BrcLoopbackHttp.h"
#include "BrcModalWatch.h"
#include "BrcShellHost.h"
#include "BrcTest.h"

#include "kz/KzDateTimeUtilsU.h"
#include "kz/mtUiServices.h"
#include "kz/rest/KzHttpTransportU.h"
#include "model/settings/AppSettingU.h"
#include "platform/mtIniFileU.h"
#include "shell/ActionsForm.h"
#include "shell/options/OptionsForm.h"
#include "shell/support/IssueUploadCommonsU.h"
#include "shell/support/KzVersionCheckFormU.h"
#include "shell/support/KzVersionCheckHelperU.h"

#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSslCertificate>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QString Advice
    = QStringLiteral("Check the update server address in Options (Startup page), or try again later.");

// The settings as the person left them before the start (the test's program
// has read its settings already: they are set in memory).
struct TStartSettings {
    QString Server;
    TAutoCheckUpdatePeriod Period;
    TDateTime LastCheck;
    explicit TStartSettings(const QString& aServer, int aPeriod, double aDaysSinceCheck)
    {
        TmmAppSetting& s = GetAppSetting();
        Server = std::exchange(s.UpdateServerUrl, aServer);
        Period = std::exchange(s.AutoCheckUpdates, TAutoCheckUpdatePeriod(aPeriod));
        LastCheck = std::exchange(s.LastCheckedUpdatesOn, Now() - aDaysSinceCheck);
    }
    ~TStartSettings()
    {
        TmmAppSetting& s = GetAppSetting();
        s.UpdateServerUrl = Server;
        s.AutoCheckUpdates = Period;
        s.LastCheckedUpdatesOn = LastCheck;
    }
};

const QByteArray WhatsNewPage = "<html><body><h2>Brindlecove 9.9.9.9</h2><p>What is new: faster maps.</p>"
                                "<p><img src=\"file:///etc/hostname\"> <a "
                                "href=\"https://example.org/download\">Download</a></p></body></html>";

// What the test saw of the dialog that opened (polled while it is modal).
struct TSeenDialog {
    bool Shown = false;
    bool SkipVisible = false;
    QString Text;
};

} // namespace

class TestVersionCheck : public QObject {
    Q_OBJECT

    TmtScriptedUiService FUi;
    std::unique_ptr<TmtUiServiceGuard> FGuard;
    std::unique_ptr<QTemporaryDir> FDir;
    BrcTest::TLoopbackHttpServer* FServer = nullptr;
    QByteArray FVersionAnswer;
    int FVersionStatus = 200;
    int FPageStatus = 200;
    const QByteArray FEnvServer = qgetenv("BRC_ISSUE_SERVER_URL"); // as CTest set it

    QString ParamsFile() const { return FDir->filePath(QStringLiteral("Params.ini")); }

    std::unique_ptr<BrcTest::TLoopbackHttpServer> MakeServer()
    {
        auto s = std::make_unique<BrcTest::TLoopbackHttpServer>();
        s->Handler = [this](const BrcTest::THttpRequest& r) {
            if (r.Path() == QLatin1String("/api/HasNewVersion"))
                return BrcTest::THttpAnswer(FVersionStatus, FVersionAnswer);
            if (r.Path() == QLatin1String("/api/WhatsNew"))
                return BrcTest::THttpAnswer(FPageStatus, WhatsNewPage, "text/html; charset=utf-8");
            return BrcTest::THttpAnswer(404, "", "text/plain");
        };
        return s;
    }

    int Count(const BrcTest::TLoopbackHttpServer& aServer, const QString& aPath) const
    {
        int n = 0;
        for (const auto& r : aServer.Requests)
            n += r.Path() == aPath;
        return n;
    }

    // Polls for the version dialog; aAct runs once on it (it must close it).
    void WatchDialog(QTimer& aPoll, TSeenDialog& aSeen, std::function<void(TfrmKzVersionCheck*)> aAct,
        bool aWaitForPage = false)
    {
        BrcTest::WhenShown<TfrmKzVersionCheck>(
            aPoll, &TfrmKzVersionCheck::Current,
            [&aSeen, aAct](TfrmKzVersionCheck* d) {
                aSeen.Shown = true;
                aSeen.SkipVisible = d->btnSkip->isVisible();
                aSeen.Text = d->pnlBrowser->toPlainText();
                aAct(d);
            },
            [aWaitForPage](TfrmKzVersionCheck* d) { return !aWaitForPage || !d->IsLoading(); });
    }

    // Runs the automatic check against aServerUrl and waits for it to end.
    void RunAutomaticCheck(const QString& aServerUrl)
    {
        TKzVersionCheckerHelper::GetInst().AsyncCheckNewVersion(
            aServerUrl, QStringLiteral("PROD-1"), true, false, nullptr, true, nullptr);
    }

private Q_SLOTS:
    void init()
    {
        FUi = TmtScriptedUiService();
        FGuard = std::make_unique<TmtUiServiceGuard>(&FUi);
        FDir = std::make_unique<QTemporaryDir>();
        TKzVersionCheckerHelper::SetParamsFileForTests(ParamsFile());
        TKzVersionCheckerHelper::FreeInst();
        TIssueUploadGlobalSettings::Init();
        TIssueUploadGlobalSettings::SetProductVersion(QStringLiteral("1.0.0.0"));
        FVersionAnswer = R"({"latestVer":"9.9.9.9"})";
        FVersionStatus = 200;
        FPageStatus = 200;
    }

    void cleanup()
    {
        TKzVersionCheckerHelper::FreeInst();
        TKzVersionCheckerHelper::SetParamsFileForTests(QString());
        TKzHttpTransport::ClearTrustedCaCertificates();
        qputenv("BRC_ISSUE_SERVER_URL", FEnvServer);
        qunsetenv("BRC_ISSUE_PRODUCT_ID");
        FGuard.reset();
    }

    // A newer version: the dialog with the page and the skip button; skipping
    // stores the version, and the next start shows nothing for it.
    void newVersionAndSkip()
    {
        auto server = MakeServer();
        QVERIFY(server->Listen());
        const QString url = server->BaseUrl() + QStringLiteral("/api");
        FUi.MessageAnswers << mrYes; // "Confirm to skip this version?"

        QTimer poll;
        TSeenDialog seen;
        WatchDialog(poll, seen, [](TfrmKzVersionCheck* d) {
            d->grab().save(BrcTest::ShotPath(QStringLiteral("version_check_dialog.png")));
            QTest::mouseClick(d->btnSkip, Qt::LeftButton);
        });
        RunAutomaticCheck(url);
        QTRY_VERIFY_WITH_TIMEOUT(seen.Shown, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!TKzVersionCheckerHelper::GetInst().IsChecking(), 5000);
        QVERIFY(seen.SkipVisible);
        QVERIFY(seen.Text.contains(QStringLiteral("What is new: faster maps.")));
        QCOMPARE(FUi.Messages.size(), 1);
        QCOMPARE(FUi.Messages[0].Text,
            QStringLiteral(
                "Confirm to skip this version? You won't be notified again for this specific version."));
        QVERIFY(FUi.Toasts.isEmpty());
        // The query named the running version and the product.
        QCOMPARE(server->Requests[0].Path(), QStringLiteral("/api/HasNewVersion"));
        QCOMPARE(server->Requests[0].Query(QStringLiteral("ver")), QStringLiteral("1.0.0.0"));
        QCOMPARE(server->Requests[0].Query(QStringLiteral("prod")), QStringLiteral("PROD-1"));
        QCOMPARE(Count(*server, QStringLiteral("/api/WhatsNew")), 1);

        // Params.ini holds the list as UTF-8 then Base64.
        QCOMPARE(TmtIniFile(ParamsFile())
                     .ReadString(QStringLiteral("Params"),
                         QStringLiteral("KzVersionCheckerHelperSkippedVersions"), {}),
            QStringLiteral("OS45LjkuOQ=="));

        // The next start: the skipped version shows nothing and no page is fetched.
        TKzVersionCheckerHelper::FreeInst();
        server->Requests.clear();
        QTimer poll2;
        TSeenDialog seen2;
        WatchDialog(poll2, seen2, [](TfrmKzVersionCheck* d) { d->reject(); });
        RunAutomaticCheck(url);
        QTRY_VERIFY_WITH_TIMEOUT(Count(*server, QStringLiteral("/api/HasNewVersion")) == 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!TKzVersionCheckerHelper::GetInst().IsChecking(), 5000);
        QTest::qWait(200);
        QVERIFY(!seen2.Shown);
        poll2.stop();
        QCOMPARE(Count(*server, QStringLiteral("/api/WhatsNew")), 0);
        QVERIFY(FUi.Toasts.isEmpty());

        // On demand the page still shows, without the skip button.
        qputenv("BRC_ISSUE_SERVER_URL", url.toUtf8());
        qputenv("BRC_ISSUE_PRODUCT_ID", "PROD-1");
        QTimer poll3;
        TSeenDialog seen3;
        WatchDialog(
            poll3, seen3,
            [](TfrmKzVersionCheck* d) {
                d->actCopyUrl->trigger();
                QTest::mouseClick(d->btnClose, Qt::LeftButton);
            },
            true);
        ShowVersionCheckOnDemand();
        QVERIFY(seen3.Shown);
        QVERIFY(!seen3.SkipVisible);
        QVERIFY(seen3.Text.contains(QStringLiteral("What is new: faster maps.")));
        QCOMPARE(
            QGuiApplication::clipboard()->text(), url + QStringLiteral("/WhatsNew?ver=1.0.0.0&prod=PROD-1"));
    }

    // Help > Check for Update in the real main window: the dialog opens at
    // once and shows the page of the configured server.
    void helpMenuOpensTheDialog()
    {
        auto server = MakeServer();
        QVERIFY(server->Listen());
        qputenv("BRC_ISSUE_SERVER_URL", (server->BaseUrl() + QStringLiteral("/api")).toUtf8());
        ShellTest::TShellHost h;
        QAction* act = h.Act("actHelpCheckUpdate");
        QVERIFY(act && act->isEnabled() && act->isVisible());
        QCOMPARE(act->text().remove(QLatin1Char('&')), QStringLiteral("Check for Update..."));
        QTimer poll;
        TSeenDialog seen;
        bool onTop = false;
        WatchDialog(
            poll, seen,
            [&onTop](TfrmKzVersionCheck* d) {
                onTop = d->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                QTest::keyClick(d, Qt::Key_Escape);
            },
            true);
        act->trigger();
        QVERIFY(seen.Shown);
        QVERIFY(onTop);
        QVERIFY(!seen.SkipVisible);
        QVERIFY(seen.Text.contains(QStringLiteral("What is new: faster maps.")));
        QVERIFY(!TfrmKzVersionCheck::Current());
    }

    // The server is down: one error toast, no dialog.
    void serverDown()
    {
        auto server = MakeServer();
        QVERIFY(server->Listen());
        const QString url = server->BaseUrl() + QStringLiteral("/api");
        server->Close();
        QTimer poll;
        TSeenDialog seen;
        WatchDialog(poll, seen, [](TfrmKzVersionCheck* d) { d->reject(); });
        RunAutomaticCheck(url);
        QTRY_COMPARE_WITH_TIMEOUT(FUi.Toasts.size(), 1, 15000);
        QCOMPARE(FUi.Toasts[0].Msg,
            QStringLiteral(
                "Error checking new version: the server 127.0.0.1 could not be reached (Connection "
                "refused). ")
                + Advice);
        QCOMPARE(FUi.Toasts[0].Type, ntError);
        QCOMPARE(FUi.Toasts[0].CloseTimeoutMs, 5000);
        // A second automatic check in the same run does nothing.
        RunAutomaticCheck(url);
        QTest::qWait(300);
        QCOMPARE(FUi.Toasts.size(), 1);
        QVERIFY(!seen.Shown);
    }

    void nothingNew_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("status 404") << 404 << QByteArray(R"({"latestVer":"9.9.9.9"})");
        QTest::newRow("empty object") << 200 << QByteArray("{}");
        QTest::newRow("empty value") << 200 << QByteArray(R"({"latestVer":""})");
        QTest::newRow("not json") << 200 << QByteArray("<html>maintenance</html>");
    }
    void nothingNew()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        FVersionStatus = status;
        FVersionAnswer = answer;
        auto server = MakeServer();
        QVERIFY(server->Listen());
        QTimer poll;
        TSeenDialog seen;
        WatchDialog(poll, seen, [](TfrmKzVersionCheck* d) { d->reject(); });
        RunAutomaticCheck(server->BaseUrl() + QStringLiteral("/api"));
        QTRY_VERIFY_WITH_TIMEOUT(Count(*server, QStringLiteral("/api/HasNewVersion")) == 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!TKzVersionCheckerHelper::GetInst().IsChecking(), 5000);
        QTest::qWait(100);
        QVERIFY(!seen.Shown);
        QVERIFY(FUi.Toasts.isEmpty());
        QCOMPARE(Count(*server, QStringLiteral("/api/WhatsNew")), 0);
    }

    // The page cannot be fetched on demand: the panel says why and offers the browser.
    void onDemandPageError()
    {
        FPageStatus = 500;
        auto server = MakeServer();
        QVERIFY(server->Listen());
        const QString url = server->BaseUrl() + QStringLiteral("/api");
        qputenv("BRC_ISSUE_SERVER_URL", url.toUtf8());
        QTimer poll;
        TSeenDialog seen;
        QString html;
        WatchDialog(
            poll, seen,
            [&html](TfrmKzVersionCheck* d) {
                html = d->HtmlMessage();
                d->grab().save(BrcTest::ShotPath(QStringLiteral("version_check_error.png")));
                d->reject();
            },
            true);
        ShowVersionCheckOnDemand();
        QVERIFY(seen.Shown);
        QVERIFY(seen.Text.startsWith(
            QStringLiteral("Error downloading new version info (Press Ctrl+C to copy the error message):")));
        QVERIFY(seen.Text.contains(QStringLiteral("HTTP status 500")));
        QVERIFY(seen.Text.contains(QStringLiteral("Make sure your Internet is not blocked. Click here")));
        QVERIFY(html.contains(url + QStringLiteral("/WhatsNew?ver=1.0.0.0&amp;prod=")));
    }

    // https with the test's own certificate: trusted by the test's
    // configuration the check succeeds; untrusted it fails on the certificate.
    void tls_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("trusted") << true;
        QTest::newRow("untrusted") << false;
    }
    void tls()
    {
        QFETCH(bool, trusted);
        QByteArray cert, key;
        QVERIFY(BrcTest::MakeSelfSignedCertificate(FDir->path(), cert, key));
        auto server = MakeServer();
        QVERIFY(server->ListenTls(cert, key));
        if (trusted)
            TKzHttpTransport::AddTrustedCaCertificates(QSslCertificate::fromData(cert, QSsl::Pem));
        QTimer poll;
        TSeenDialog seen;
        WatchDialog(poll, seen, [](TfrmKzVersionCheck* d) { d->reject(); });
        RunAutomaticCheck(server->BaseUrl(QStringLiteral("https")) + QStringLiteral("/api"));
        if (trusted) {
            QTRY_VERIFY_WITH_TIMEOUT(seen.Shown, 15000);
            QVERIFY(seen.Text.contains(QStringLiteral("What is new: faster maps.")));
            QVERIFY(FUi.Toasts.isEmpty());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(FUi.Toasts.size(), 1, 15000);
            QVERIFY2(FUi.Toasts[0].Msg.startsWith(QStringLiteral(
                         "Error checking new version: the server 127.0.0.1 could not prove that it is the "
                         "server of that address (Certificate check failed for 127.0.0.1: ")),
                qPrintable(FUi.Toasts[0].Msg));
            QVERIFY(FUi.Toasts[0].Msg.endsWith(Advice));
            QVERIFY(server->Requests.isEmpty());
            QVERIFY(!seen.Shown);
        }
    }

    // An answer far larger than a version answer is not read: one toast that
    // says so, no dialog.
    void hugeVersionAnswerRefused()
    {
        FVersionAnswer = "{\"latestVer\":\"" + QByteArray(8 * 1024 * 1024, '9') + "\"}";
        auto server = MakeServer();
        QVERIFY(server->Listen());
        QTimer poll;
        TSeenDialog seen;
        WatchDialog(poll, seen, [](TfrmKzVersionCheck* d) { d->reject(); });
        RunAutomaticCheck(server->BaseUrl() + QStringLiteral("/api"));
        QTRY_COMPARE_WITH_TIMEOUT(FUi.Toasts.size(), 1, 15000);
        QCOMPARE(FUi.Toasts[0].Msg,
            QStringLiteral(
                "Error checking new version: the answer of the server 127.0.0.1 was far larger than "
                "expected, so it was not read. ")
                + Advice);
        QVERIFY(!seen.Shown);
        QCOMPARE(Count(*server, QStringLiteral("/api/WhatsNew")), 0);
    }

    // The start of the real program: a check only with a configured server
    // and when the person's choice says one is due.
    void startupCheck_data()
    {
        QTest::addColumn<bool>("withServer");
        QTest::addColumn<int>("period"); // 0 don't check, 1 every day, 2 every week
        QTest::addColumn<double>("daysSinceCheck");
        QTest::addColumn<bool>("asks");
        // The defaults: no server, weekly checks, the last one long ago.
        QTest::newRow("default settings") << false << 2 << 40000.0 << false;
        QTest::newRow("no server, check due") << false << 1 << 30.0 << false;
        QTest::newRow("server, check due") << true << 1 << 2.0 << true;
        QTest::newRow("server, don't check") << true << 0 << 400.0 << false;
        QTest::newRow("server, checked this week") << true << 2 << 1.0 << false;
    }
    void startupCheck()
    {
        QFETCH(bool, withServer);
        QFETCH(int, period);
        QFETCH(double, daysSinceCheck);
        QFETCH(bool, asks);
        qunsetenv("BRC_ISSUE_SERVER_URL");
        auto server = MakeServer();
        QVERIFY(server->Listen());
        TStartSettings settings(
            withServer ? server->BaseUrl() + QStringLiteral("/api") : QString(), period, daysSinceCheck);
        const quint64 sentBefore = TKzHttpTransport::RequestsSent();
        QTimer poll;
        TSeenDialog seen;
        WatchDialog(poll, seen, [](TfrmKzVersionCheck* d) { d->reject(); });
        ShellTest::TShellHost h;
        QTRY_VERIFY(h.Shell.StartupRuns() >= 1);
        if (asks) {
            QTRY_VERIFY_WITH_TIMEOUT(seen.Shown, 15000);
            QTRY_VERIFY_WITH_TIMEOUT(!TKzVersionCheckerHelper::GetInst().IsChecking(), 5000);
            QCOMPARE(Count(*server, QStringLiteral("/api/HasNewVersion")), 1);
            QVERIFY(Now() - GetAppSetting().LastCheckedUpdatesOn < 0.01);
        } else {
            QTest::qWait(1500); // the check would start one second after the start
            QVERIFY(server->Requests.isEmpty());
            QCOMPARE(TKzHttpTransport::RequestsSent(), sentBefore);
            QVERIFY(!seen.Shown);
        }
        QVERIFY(h.Ui.Toasts.isEmpty());
    }

    // "Check for Update" without a server: it says so and asks nobody.
    void checkForUpdateWithoutServer()
    {
        qunsetenv("BRC_ISSUE_SERVER_URL");
        TStartSettings settings(QString(), 2, 40000.0);
        const quint64 sentBefore = TKzHttpTransport::RequestsSent();
        ShellTest::TShellHost h;
        QTimer poll;
        TSeenDialog seen;
        WatchDialog(poll, seen, [](TfrmKzVersionCheck* d) { d->reject(); });
        h.Act("actHelpCheckUpdate")->trigger();
        QCOMPARE(h.Ui.Messages.size(), 1);
        QCOMPARE(h.Ui.Messages[0].Text,
            QStringLiteral(
                "No update server is configured, so the program cannot check for a newer version.\n"
                "An update server can be set in Options, on the Startup page."));
        QTest::qWait(100);
        QVERIFY(!seen.Shown);
        QCOMPARE(TKzHttpTransport::RequestsSent(), sentBefore);
    }

    // Options, Startup page: an https address is kept in the settings; an
    // address the program could never use is refused with the reason.
    void optionsKeepUpdateServer()
    {
        qunsetenv("BRC_ISSUE_SERVER_URL");
        TStartSettings settings(QString(), 2, 0);
        ShellTest::TShellHost h;
        TfrmOptions dlg(h.Main);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        dlg.tcOptions()->setCurrentWidget(dlg.edtUpdateServer()->parentWidget());
        QVERIFY(dlg.edtUpdateServer()->isVisible());
        QVERIFY(dlg.edtUpdateServer()->text().isEmpty());
        dlg.edtUpdateServer()->setFocus();
        QTest::keyClicks(dlg.edtUpdateServer(), QStringLiteral("http://updates.example.org/api"));
        dlg.grab().save(BrcTest::ShotPath(QStringLiteral("options_update_server.png")));
        dlg.accept();
        QCOMPARE(h.Ui.Messages.size(), 1);
        QVERIFY2(h.Ui.Messages[0].Text.startsWith(
                     QStringLiteral("The update server address cannot be used: Plain http is allowed only")),
            qPrintable(h.Ui.Messages[0].Text));
        QVERIFY(dlg.isVisible()); // still open to correct it
        QVERIFY(GetAppSetting().UpdateServerUrl.isEmpty());

        dlg.edtUpdateServer()->setText(QStringLiteral("  https://updates.example.org/api "));
        dlg.cmbCheckUpdatesUnit()->setCurrentIndex(1);
        dlg.accept();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(GetAppSetting().UpdateServerUrl, QStringLiteral("https://updates.example.org/api"));
        QCOMPARE(TIssueServerConfig::ServerUrl(), QStringLiteral("https://updates.example.org/api"));
        QCOMPARE(int(GetAppSetting().AutoCheckUpdates), int(acEveryDay));
    }
};

BRC_TEST_MAIN_WIDGETS(TestVersionCheck)
#include "tst_VersionCheck.moc"
