// The "Software Error Report" window on real widgets and its upload against a
// stand-in issue server on a loopback port: what the server receives, the
// toasts, the clipboard fall-back only on Copy, the remembered e-mail address,
// and the window a caught exception opens.

#include "BrcLoopbackHttp.h"
#include "BrcModalWatch.h"
#include "BrcTest.h"

#include "kz/KzExceptionReportU.h"
#include "kz/KzOneTimeExec.h"
#include "kz/KzRegistryUtilsU.h"
#include "kz/KzThreadUtilsU.h"
#include "kz/mtUiServices.h"
#include "shell/support/IssueUploadCommonsU.h"
#include "shell/support/IssueUploadFormU.h"
#include "shell/support/IssueUploadThreadU.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The keys of the report object at its top level, in the order of the text.
QStringList TopLevelKeys(const QByteArray& aObjectText)
{
    // The text is scanned by hand because QJsonObject sorts its keys, so the order in which they
    // were sent would be lost. depth counts open braces and brackets outside strings: in
    // {"a":1,"b":{"c":2}} the keys a and b are met at depth 1 and returned, while c is at depth 2
    // and left out.
    QStringList keys;
    int depth = 0;
    bool inString = false;
    QByteArray current;
    for (qsizetype i = 0; i < aObjectText.size(); ++i) {
        const char c = aObjectText[i];
        if (inString) {
            // A backslash is taken together with the character after it, so an escaped quote
            // inside a value does not end the string, and braces in report text do not disturb
            // depth. Escapes are copied as they stand, not decoded.
            if (c == '\\') {
                current += aObjectText.mid(i, 2);
                ++i;
            } else if (c == '"') {
                inString = false;
                // Whether a string is a key is known only once it has ended: a key is followed by
                // a colon, a value by a comma or a closing brace. Blanks before the colon are
                // skipped, but tabs and line breaks are not.
                qsizetype j = i + 1;
                while (j < aObjectText.size() && aObjectText[j] == ' ')
                    ++j;
                if (depth == 1 && j < aObjectText.size() && aObjectText[j] == ':')
                    keys << QString::fromUtf8(current);
            } else
                current += c;
        } else if (c == '"') {
            // current is emptied here and not at the closing quote, so it still holds the finished
            // string when the colon test looks at it.
            inString = true;
            current.clear();
        } else if (c == '{' || c == '[')
            ++depth;
        else if (c == '}' || c == ']')
            --depth;
    }
    return keys;
}

// The object text inside the array "[key, {...}, msg]".
QByteArray ReportObjectText(const QByteArray& aBody)
{
    // The span from the first opening to the last closing brace is the whole object, nested ones
    // included. This relies on the elements around it having no braces, which holds for the key
    // "public-test-key" and the empty message used here.
    const qsizetype start = aBody.indexOf('{');
    const qsizetype end = aBody.lastIndexOf('}');
    return aBody.mid(start, end - start + 1);
}

// ConfigureServer and the check of the copy offer use this constant, but the expected clipboard
// headers and the mailto check spell the address out, so a change has to be made in those literals
// too.
const QString Support = QStringLiteral("support@example.org");

} // namespace

// Tests drive a real TfrmIssueUpload by mouse clicks and read the outcome from three places: the
// toasts collected in FUi, the system clipboard and the requests the loopback server recorded.
// init and cleanup put the shared settings, the stored address and the UI service back between
// tests, so no test depends on the one before it.
class TestIssueReport : public QObject {
    Q_OBJECT

    TmtScriptedUiService FUi;
    // The guard is given the address of FUi. It is declared after FUi, so it is destroyed first
    // and does not outlive the service it points to.
    std::unique_ptr<TmtUiServiceGuard> FGuard;
    std::unique_ptr<QWidget> FMainWindow;

    // A report as the hook builds it for an exception caught in a timer, with
    // the stand-in main window as screenshot.
    std::unique_ptr<TEndUserBug> CaughtReport()
    {
        // The three fields come back in the checks below: Context as the "Where:" line, ClassName
        // as "Exception class:" and Message as both the error label and the subject of the upload.
        // FMainWindow must already exist, which initTestCase sees to.
        TKzExceptionReport r;
        r.Context = QStringLiteral("RunOnceAfterDelay");
        r.ClassName = QStringLiteral("EAccessViolation");
        r.Message = QStringLiteral("Access violation at address 00000000");
        return IssueReportFromException(r, FMainWindow.get());
    }

    void ConfigureServer(const QString& aRoot)
    {
        // Init runs before the setters, because cleanup uses the same call to clear what a test
        // has configured; called after them it would undo these values.
        TIssueUploadGlobalSettings::Init();
        TIssueUploadGlobalSettings::SetIssueServerUrl(aRoot);
        TIssueUploadGlobalSettings::SetSupportEmail(Support);
        TIssueUploadGlobalSettings::SetApiKey(QStringLiteral("public-test-key"));
        TIssueUploadGlobalSettings::SetProductName(QStringLiteral("Brindlecove"));
        TIssueUploadGlobalSettings::SetProductVersion(QStringLiteral("1.2.3.4"));
    }

    bool HasToast(const QString& aMsg, TNotificationType aType) const
    {
        // Text and type must both match exactly, but the position does not matter and further
        // toasts are ignored. A true result therefore says that the toast was shown at least once,
        // not that it was the last or the only one.
        for (const auto& t : FUi.Toasts)
            if (t.Msg == aMsg && t.Type == aType)
                return true;
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // One window serves the whole run. It must be really on screen before a report is built
        // from it, and its size is what the decoded screenshot is measured against later.
        FMainWindow = std::make_unique<QWidget>();
        FMainWindow->resize(320, 200);
        FMainWindow->setStyleSheet(QStringLiteral("background: #3a6ea5"));
        FMainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FMainWindow.get()));
    }

    void init()
    {
        // Assigning a new service drops the toasts, prompts and queued answers of the previous
        // test. The empty address does the same for the e-mail store, which would otherwise carry
        // over from one test to the next.
        FUi = TmtScriptedUiService();
        FGuard = std::make_unique<TmtUiServiceGuard>(&FUi);
        TfrmIssueUpload::StoreEmail(QString());
    }

    void cleanup()
    {
        // The offer box is not owned by the test, and a test that fails before pressing Copy
        // leaves it open. It is closed while the guard is still in place, before the UI service is
        // taken away.
        if (QMessageBox* box = TIssueUploadThread::CopyOfferBox())
            box->close();
        FGuard.reset();
        TIssueUploadGlobalSettings::Init();
    }

    void windowShowsTheReport()
    {
        // Nothing is sent in this test, as only Copy and Ignore are pressed. The address just
        // feeds the server label, where the https scheme accounts for the word "encrypted".
        ConfigureServer(QStringLiteral("https://issues.example.org/api"));
        TfrmIssueUpload w(CaughtReport());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The title is the product name and the version from ConfigureServer, joined by a blank.
        QCOMPARE(w.windowTitle(), QStringLiteral("Brindlecove 1.2.3.4"));
        QCOMPARE(w.lblErrorMsg->text(), QStringLiteral("Access violation at address 00000000"));
        // Only the beginning is compared, since what follows the "Where:" line depends on the
        // machine and the run.
        QVERIFY(w.memDetails->toPlainText().startsWith(QStringLiteral(
            "Exception class: EAccessViolation\nException message: Access violation at address "
            "00000000\nWhere: RunOnceAfterDelay\n")));
        QVERIFY(w.lblServerAddr->text().contains(
            QStringLiteral("<a href = 'https://issues.example.org/api'>https://issues.example.org/api</a> "
                           "<b>encrypted</b>")));
        QVERIFY(w.lblSupportEmail->text().contains(QStringLiteral("mailto:support@example.org")));
        // The screenshot is shown beside its box, which starts ticked.
        QVERIFY(w.lblScreenshot->isVisible());
        // Enabled and ticked are checked apart, because a disabled box can be ticked as well and
        // the user could then not refuse the screenshot.
        QVERIFY(w.chkIncludeScreenshot->isEnabled());
        QVERIFY(w.chkIncludeScreenshot->isChecked());
        QVERIFY(w.grab().save(BrcTest::ShotPath(QStringLiteral("issue_report_window.png"))));

        // Copy puts the marked report on the clipboard, the support address first.
        QTest::mouseClick(w.btnCopy, Qt::LeftButton);
        // The header lines end in CR LF while the report's own lines keep a bare LF. The
        // comparison is exact, so turning either kind into the other would fail here.
        const QString clip = QGuiApplication::clipboard()->text();
        QVERIFY(clip.startsWith(
            QStringLiteral("Please send the following error messages to: support@example.org\r\n"
                           "Don't change the text below\r\n\r\n\r\n"
                           "{{{gorvashReportStart source=madExcept}}}\r\n"
                           "Exception class: EAccessViolation\n")));
        // The end marker must be the very last text, without a line break after it.
        QVERIFY(clip.endsWith(QStringLiteral("\r\n{{{gorvashReportEnd}}}")));
        QVERIFY(
            HasToast(QStringLiteral("Copied the error messages to clipboard, send it to our support email "
                                    "(included in the copied messages)"),
                ntInfo));
        // Ignore ends the dialog as Rejected, whereas the upload test expects Accepted after
        // Upload.
        QTest::mouseClick(w.btnIgnore, Qt::LeftButton);
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }

    void uploadToStandIn_data()
    {
        // Null and empty are different answers here: QString() means the prompt was cancelled,
        // QStringLiteral("") means it was confirmed with nothing in it. The first keeps the stored
        // address and the second clears it, so code that tests just isEmpty() would mix them up.
        QTest::addColumn<QString>("emailAnswer"); // null: the box is cancelled
        QTest::addColumn<bool>("sendScreenshot");
        QTest::addColumn<QString>("sentEmail");
        QTest::addColumn<QString>("storedEmail");
        // The typed address has a blank at either end; both the sent and the stored one are
        // expected without them.
        QTest::newRow("address typed, no screenshot")
            << QStringLiteral(" ann@example.org ") << false << "ann@example.org"
            << "ann@example.org";
        // Cancelling the address prompt does not cancel the upload: the report goes out with an
        // empty UserEmail, and the old address stays stored for next time.
        QTest::newRow("box cancelled, screenshot kept") << QString() << true << ""
                                                        << "old@example.org";
        QTest::newRow("empty address forgets the stored one") << QStringLiteral("") << false << ""
                                                              << "";
    }
    void uploadToStandIn()
    {
        QFETCH(QString, emailAnswer);
        QFETCH(bool, sendScreenshot);
        QFETCH(QString, sentEmail);
        QFETCH(QString, storedEmail);
        BrcTest::TLoopbackHttpServer server;
        server.Handler = [](const BrcTest::THttpRequest& r) {
            if (r.Path() == QLatin1String("/api/Timestamp"))
                return BrcTest::THttpAnswer(200, "1765670000000", "text/plain");
            if (r.Path() == QLatin1String("/api/EndUserBugApi.UploadBugReport"))
                return BrcTest::THttpAnswer(200, R"({"result":["Thank you",true]})");
            return BrcTest::THttpAnswer(404, "", "text/plain");
        };
        // The server has to listen before its base address is put into the settings, as that
        // address names the port it was given.
        QVERIFY(server.Listen());
        ConfigureServer(server.BaseUrl() + QStringLiteral("/api"));
        // This replaces the empty address stored by init, so that the three rows can be told
        // apart: overwritten, kept or cleared.
        TfrmIssueUpload::StoreEmail(QStringLiteral("old@example.org"));
        // The answer is queued before the click, because the prompt is asked and answered while
        // the click on Upload is being handled.
        FUi.InputAnswers << emailAnswer;

        TfrmIssueUpload w(CaughtReport());
        w.show();
        // The box starts ticked: a person who wants no screenshot unticks it.
        if (!sendScreenshot)
            QTest::mouseClick(w.chkIncludeScreenshot, Qt::LeftButton);
        // This makes sure the click really hit the check box, so that a missing screenshot later
        // on is due to the box and not to chance.
        QCOMPARE(w.chkIncludeScreenshot->isChecked(), sendScreenshot);
        QTest::mouseClick(w.btnUpload, Qt::LeftButton);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // The box proposed the stored address.
        QCOMPARE(FUi.InputPrompts.size(), 1);
        QVERIFY(FUi.InputPrompts[0].startsWith(QStringLiteral("Email address (optional")));

        // The window has already closed by now and the upload goes on without it, so its end is
        // awaited by way of the final toast. The request list is read after that, when both
        // requests have been made.
        QTRY_VERIFY_WITH_TIMEOUT(HasToast(QStringLiteral("Uploaded 1 bug report(s)"), ntSuccess), 15000);
        QVERIFY(HasToast(QStringLiteral("Uploading, don't quit now..."), ntInfo));
        QVERIFY(!TIssueUploadThread::CopyOfferBox());
        // The size is checked before the list is indexed. The order matters as well: the timestamp
        // is fetched first and the report posted second.
        QCOMPARE(server.Requests.size(), 2);
        QCOMPARE(server.Requests[0].Method, QByteArray("GET"));
        QCOMPARE(server.Requests[0].Path(), QStringLiteral("/api/Timestamp"));
        const BrcTest::THttpRequest& up = server.Requests[1];
        QCOMPARE(up.Method, QByteArray("POST"));

        // The body is an array of three: the API key, the report object and a message, which is
        // empty here.
        const QJsonArray body = QJsonDocument::fromJson(up.Body).array();
        QCOMPARE(body.size(), 3);
        QCOMPARE(body[0].toString(), QStringLiteral("public-test-key"));
        QCOMPARE(body[2].toString(), QString());
        // Comparing lists checks the names, their order and that there is no extra key. A field
        // added to the report has to be added here at the same place.
        QCOMPARE(TopLevelKeys(ReportObjectText(up.Body)),
            QStringLiteral(
                "IssueSubject IssueBody ProdVerDigits RawTextByExceptionCatcher UserEmail AttachmentData "
                "AttachmentFileName ReportDate ErrorMsg IssueReportChannel ExceptionEngine "
                "OSNameAndVersion CpuInfoString BiosInfoString OsVersionNum IssueType ExceptionClassName "
                "ScreenshotPngBase64 ExceptionLocationCrc CallStackCrc")
                .split(QLatin1Char(' ')));
        const QJsonObject bug = body[1].toObject();
        QCOMPARE(bug.value(QLatin1String("IssueSubject")).toString(),
            QStringLiteral("Access violation at address 00000000"));
        QCOMPARE(bug.value(QLatin1String("ErrorMsg")).toString(),
            QStringLiteral("Access violation at address 00000000"));
        QCOMPARE(
            bug.value(QLatin1String("ExceptionClassName")).toString(), QStringLiteral("EAccessViolation"));
        QCOMPARE(bug.value(QLatin1String("ProdVerDigits")).toString(), QStringLiteral("1.2.3.4"));
        QCOMPARE(bug.value(QLatin1String("IssueBody")).toString(), QString());
        // The default of -1 makes a missing or non-numeric value fail; with toInt() alone it would
        // read as 0 and pass.
        QCOMPARE(bug.value(QLatin1String("IssueReportChannel")).toInt(-1), 0);
        QCOMPARE(bug.value(QLatin1String("IssueType")).toInt(-1), 0);
        QCOMPARE(bug.value(QLatin1String("UserEmail")).toString(), sentEmail);
        const QString shot = bug.value(QLatin1String("ScreenshotPngBase64")).toString();
        if (sendScreenshot) {
            const QImage img = QImage::fromData(QByteArray::fromBase64(shot.toLatin1()), "PNG");
            // The picture is in device pixels: the 320 x 200 window gives 640 x 400 on a display
            // with a pixel ratio of 2.
            QCOMPARE(img.size(), FMainWindow->size() * FMainWindow->devicePixelRatio());
        } else {
            // Without a screenshot the field is still sent, as the key list above demands, but
            // holds an empty string.
            QCOMPARE(shot, QString());
        }
        QCOMPARE(TfrmIssueUpload::StoredEmail(), storedEmail);
        // The mask picks out the read and write bits of group and others, and none of them may be
        // set on the file that holds the address. The check is skipped for the row that ends with
        // no address stored.
        if (!storedEmail.isEmpty())
            QCOMPARE(QFile::permissions(TKzRegistryUtils::StoreFileName())
                    & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                QFile::Permissions());
    }

    void failedUpload_data()
    {
        // mode picks the point of failure: "stopped" fails to connect, "refused" gets a proper
        // answer with the flag false, and "unknown" gets HTTP status 400.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("reason"); // "%root%" stands for the API root
        QTest::newRow("server stopped")
            << "stopped"
            << "Failed connecting to the bug-report server (%root%). Try sending it via email.";
        QTest::newRow("report refused") << "refused"
                                        << "Invalid API key";
        QTest::newRow("unknown service")
            << "unknown"
            << "Connected, but the API versions don't match. Try use email instead.";
    }
    void failedUpload()
    {
        QFETCH(QString, mode);
        QFETCH(QString, reason);
        BrcTest::TLoopbackHttpServer server;
        // In the refused and unknown modes the timestamp is still answered normally, so the
        // failure comes from the report's own request. In the stopped mode the handler is not
        // reached.
        server.Handler = [mode](const BrcTest::THttpRequest& r) {
            if (r.Path() == QLatin1String("/api/Timestamp"))
                return BrcTest::THttpAnswer(200, "1765670000000", "text/plain");
            if (mode == QLatin1String("refused"))
                return BrcTest::THttpAnswer(200, R"({"result":["Invalid API key",false]})");
            return BrcTest::THttpAnswer(400, "Unknown interface", "text/plain");
        };
        QVERIFY(server.Listen());
        // The address is read while the server still listens, and it stays in use after Close, so
        // the upload goes to a real port on which nobody answers.
        const QString root = server.BaseUrl() + QStringLiteral("/api");
        if (mode == QLatin1String("stopped"))
            server.Close();
        ConfigureServer(root);
        QGuiApplication::clipboard()->setText(QStringLiteral("what the user copied before"));

        TfrmIssueUpload w(CaughtReport());
        w.show();
        QTest::mouseClick(w.btnUpload, Qt::LeftButton);
        // The toasts are checked without any further wait, so they have to be up by the time the
        // offer box exists.
        QTRY_VERIFY_WITH_TIMEOUT(TIssueUploadThread::CopyOfferBox(), 15000);
        QVERIFY(HasToast(QStringLiteral("Uploaded 0 bug report(s)"), ntError));
        // The port differs from run to run, so the address is filled in here. Rows without the
        // placeholder are left as they are.
        reason.replace(QStringLiteral("%root%"), root);
        // On a failure the text of the last toast is printed, which shows the reason that was
        // given instead.
        QVERIFY2(HasToast(reason, ntError), qPrintable(FUi.Toasts.last().Msg));
        // Nothing on the clipboard until the user presses Copy.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("what the user copied before"));
        QMessageBox* box = TIssueUploadThread::CopyOfferBox();
        QVERIFY(box->text().contains(QStringLiteral("Press Copy")));
        QVERIFY(box->text().contains(Support));
        // The picture is taken in one mode only, as the three rows would otherwise write the same
        // file one after another.
        if (mode == QLatin1String("stopped"))
            QVERIFY(box->grab().save(BrcTest::ShotPath(QStringLiteral("issue_report_copy_offer.png"))));
        // The button is found by its object name, so renaming btnCopy in the box breaks this test
        // even if the caption stays the same.
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("btnCopy")), Qt::LeftButton);
        const QString clip = QGuiApplication::clipboard()->text();
        QVERIFY(clip.startsWith(
            QStringLiteral("Please send the following error messages to: support@example.org\r\n"
                           "Don't change the text below\r\n\r\n\r\n"
                           "{{{gorvashReportStart source=madExcept}}}\r\n")));
        QVERIFY(clip.contains(QStringLiteral("Access violation at address 00000000")));
        // Nothing was sent twice.
        QVERIFY(server.Requests.size() <= 2);
    }

    void bugListAndStackJson()
    {
        TEndUserBugList list(true);
        auto* a
            = new TEndUserBug(QStringLiteral("a"), QStringLiteral("first report"), QStringLiteral("1.0.0.0"));
        auto* b = new TEndUserBug(
            QStringLiteral("b"), QStringLiteral("second report"), QStringLiteral("1.0.0.0"));
        // The tags differ only in case. Since a comes first in the list, a search that ignored
        // case would return a instead of b below.
        a->FTagValue = QStringLiteral("x");
        b->FTagValue = QStringLiteral("X");
        list.Add(a);
        list.Add(b);
        QCOMPARE(list.GetBugCount(), 2);
        // The texts are joined by an empty line, with nothing after the last one.
        QCOMPARE(list.GetAllRawTextByExceptionCatcher(), QStringLiteral("first report\r\n\r\nsecond report"));
        QCOMPARE(list.FindByTagValue(QStringLiteral("X")), b);
        QCOMPARE(list.FindByTagValue(QStringLiteral("y")), nullptr);
        TEndUserBug copy;
        copy.AssignFrom(*b);
        QCOMPARE(copy.RawTextByExceptionCatcher, QStringLiteral("second report"));
        QCOMPARE(copy.FTagValue, QStringLiteral("X"));

        // The text is composed and then read back, so the two functions are checked against each
        // other: the frames, the engine and the class must survive the round trip. The message and
        // the last argument are not among the values read back.
        const QString json = TIssueUploadUtils::ComposeJsonStringForStackTraceForLogging(
            { QStringLiteral("f1"), QStringLiteral("f2") }, QStringLiteral("eng"), QStringLiteral("EFoo"),
            QStringLiteral("msg"), QStringLiteral("main"));
        QStringList frames;
        QString engine, cls;
        QVERIFY(TIssueUploadUtils::ExtractStaceTraceFromJsonString(json, frames, engine, cls));
        QCOMPARE(frames, QStringList({ QStringLiteral("f1"), QStringLiteral("f2") }));
        QCOMPARE(engine, QStringLiteral("eng"));
        QCOMPARE(cls, QStringLiteral("EFoo"));
        // Valid JSON of another shape must be turned down with false, not read as an empty stack.
        QVERIFY(!TIssueUploadUtils::ExtractStaceTraceFromJsonString(
            QStringLiteral(R"({"dataType":"log"})"), frames, engine, cls));
    }

    // An exception a timer callback lets escape opens the window (after the
    // catch block, on the GUI thread); Ignore lets the program go on.
    void caughtExceptionOpensWindow()
    {
        ConfigureServer(QStringLiteral("https://issues.example.org/api"));
        RegisterIssueReportExceptionHandler();
        QVERIFY(IssueReportExceptionHandlerRegistered());
        // A failing QVERIFY or QCOMPARE returns from the test at once. The destructor still runs
        // then, so the handler does not stay registered for whatever comes next.
        struct TUnregister {
            ~TUnregister() { UnregisterIssueReportExceptionHandler(); }
        } unregister;

        FMainWindow->activateWindow();
        QString seenMsg, seenDetails;
        bool shotShown = false;
        QTimer poll;
        // The watcher is set up before the exception is thrown, as nobody else would answer the
        // window. It copies the texts into locals, because the window is gone once Ignore has been
        // pressed.
        BrcTest::WhenShown<TfrmIssueUpload>(poll, &TfrmIssueUpload::Current, [&](TfrmIssueUpload* w) {
            seenMsg = w->lblErrorMsg->text();
            seenDetails = w->memDetails->toPlainText();
            shotShown = w->lblScreenshot->isVisible() && w->chkIncludeScreenshot->isChecked();
            QTest::mouseClick(w->btnIgnore, Qt::LeftButton);
        });
        bool later = false;
        // The first callback throws and the second, 50 ms later, sets a flag. The flag shows that
        // timers still run after the exception was handled.
        RunOnceAfterDelay([] { throw Exception(QStringLiteral("Boom in a timer")); }, 0);
        RunOnceAfterDelay([&later] { later = true; }, 50);
        // seenMsg serves as the signal that the window was there. The watcher runs inside this
        // waiting loop, so its other values are set as well when the loop goes on.
        QTRY_VERIFY_WITH_TIMEOUT(!seenMsg.isEmpty(), 10000);
        QCOMPARE(seenMsg, QStringLiteral("Boom in a timer"));
        QVERIFY(seenDetails.startsWith(QStringLiteral(
            "Exception class: Exception\nException message: Boom in a timer\nWhere: RunOnceAfterDelay")));
        QVERIFY(shotShown);
        QTRY_VERIFY(later);
        QVERIFY(!TfrmIssueUpload::Current());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the output of moc has to be included below
// it, where the full class is known.
BRC_TEST_MAIN_WIDGETS(TestIssueReport)
#include "tst_IssueReport.moc"
