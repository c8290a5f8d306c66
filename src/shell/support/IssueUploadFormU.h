#pragma once

// The "Software Error Report" window and the program's issue-report hook.
//
// Two roads lead to the window:
//   - an unexpected exception that a callback, timer or thread caught
//     (KzReportException): the report is built at once, with a screenshot of
//     the program's active window, and the window opens on the GUI thread
//     (queued, never inside the catch block); the program goes on afterwards;
//   - a fatal crash (signal, uncaught exception, std::terminate, qFatal): the
//     crash hook writes CrashReport.txt in the per-user data folder, and the
//     next start shows the window for it once (ShowPendingCrashReport).
//
// The screenshot is shown in the window and sent while "Screenshot" stays
// ticked (it starts ticked; a person with a private map unticks it). The e-mail address typed for an upload
// is kept in the per-user store (owner-only); confirming an empty address
// forgets it.

#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TEndUserBug;
struct TKzExceptionReport;
struct TPendingCrashReport;

class TfrmIssueUpload : public QDialog {
    Q_OBJECT
public:
    // The window for aBug (owned until the upload hands it to the upload thread).
    explicit TfrmIssueUpload(std::unique_ptr<TEndUserBug> aBug, QWidget* aParent = nullptr);
    ~TfrmIssueUpload() override;

    const TEndUserBug* Bug() const { return FBug.get(); }

    // The registry key and value of the last e-mail address entered.
    static QString EmailKeyPath() { return QStringLiteral("Software\\GorvashServer\\BugUploader\\"); }
    static QString EmailValueName() { return QStringLiteral("UserEmailAddress"); }
    static QString StoredEmail();
    // Stores aEmail (owner-only file); an empty address removes the stored one.
    static void StoreEmail(const QString& aEmail);

    // The window currently shown by the hook (nullptr when none).
    static TfrmIssueUpload* Current();

    QPushButton* btnUpload = nullptr;
    QPushButton* btnIgnore = nullptr;
    QPushButton* btnTerminate = nullptr;
    QPushButton* btnCopy = nullptr;
    QCheckBox* chkIncludeScreenshot = nullptr;
    QLabel* imgErrorIcon = nullptr;
    QLabel* lblErrorTitle = nullptr;
    QLabel* lblErrorMsg = nullptr;
    QLabel* lblScreenshot = nullptr;
    QPlainTextEdit* memDetails = nullptr;
    QLabel* lblServerAddr = nullptr;
    QLabel* lblSupportEmail = nullptr;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void BuildServerAddrLabel();
    void Upload();
    void Terminate();
    void CopyToClipboard();
    static void OpenLink(const QString& aHref);

    std::unique_ptr<TEndUserBug> FBug;
};

// Builds a report from a caught exception (subject, message, class, raw text
// with the call stack, checksums; a screenshot of aWindow when given).
std::unique_ptr<TEndUserBug> IssueReportFromException(const TKzExceptionReport& aReport, QWidget* aWindow);
// Builds a report from a crash recorded by the crash hook.
std::unique_ptr<TEndUserBug> IssueReportFromCrash(const TPendingCrashReport& aCrash);

// The crash report file: "CrashReport.txt" in the per-user data folder.
QString IssueCrashReportFileName();

// Registers the handler for caught exceptions and the fatal crash hook;
// UnregisterIssueReportExceptionHandler removes both (when registered).
void RegisterIssueReportExceptionHandler();
void UnregisterIssueReportExceptionHandler();
bool IssueReportExceptionHandlerRegistered();

// The start-up's set-up of the issue client: resets the settings, sets the
// server's API root, the support address and the API key (TIssueServerConfig)
// and registers the handler. Its reverse unregisters.
void RegisterIssueReporting();
void UnregisterIssueReporting();

// When the last run crashed: shows the window for its report (not modal; it
// frees itself when closed) and removes the report file. False when there was
// none.
bool ShowPendingCrashReport(QWidget* aParent = nullptr);
