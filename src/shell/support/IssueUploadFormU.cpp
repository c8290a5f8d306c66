/*
 * Turns caught exceptions and saved crash reports into issue reports and lets the user upload,
 * copy or ignore them, or end the program. RegisterIssueReporting() fills the upload settings and
 * then installs the exception handler and the crash hook. A caught exception is queued to the GUI
 * thread, made into a report with a screenshot and shown in a modal window; a saved crash is shown
 * in a non-modal one. The window owns its report until Upload() passes it to an upload thread.
 * gCurrent tracks the open window, so that further exceptions only raise a notification.
 */
#include "shell/support/IssueUploadFormU.h"
#include "kz/widgets/KzUiUtils.h"

#include "common/mtAppPathsU.h"
#include "kz/KzExceptionReportU.h"
#include "kz/KzRegistryUtilsU.h"
#include "kz/KzThreadUtilsU.h"
#include "kz/mtUiServices.h"
#include "kz/widgets/kzChromePanelU.h"
#include "kz/widgets/mtTextEditsU.h"
#include "model/types/mtBitmap32U.h"
#include "platform/mtPictureReaderU.h"
#include "shell/support/IssueCrashHookU.h"
#include "shell/support/IssueUploadCommonsU.h"
#include "shell/support/IssueUploadThreadU.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <atomic>
#include <cstdlib>
#include <unistd.h>
#include <zlib.h>

namespace {

// Atomic, so that of several simultaneous calls to register or unregister only one does the work.
std::atomic<bool> gRegistered { false };
TKzExceptionHandlerProc gPreviousHandler; // put back when unregistered
// A QPointer turns null by itself when the window is destroyed, so no code has to reset it.
QPointer<TfrmIssueUpload> gCurrent;

// CRC-32 over the UTF-8 bytes, kept as a signed number: 0xFFFFFFFF becomes -1, and an empty text
// gives 0.
qint32 Crc32(const QString& aText)
{
    const QByteArray b = aText.toUtf8();
    return qint32(::crc32(0L, reinterpret_cast<const Bytef*>(b.constData()), uInt(b.size())));
}

// Needs the GUI thread, since grab() renders the widget itself and not the desktop. Each failure
// gives an empty text, which the window treats as "no screenshot".
QString ScreenshotBase64(QWidget* aWindow)
{
    if (!aWindow || !aWindow->isVisible())
        return QString();
    const QPixmap shot = aWindow->grab();
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    if (shot.isNull() || !shot.save(&buf, "PNG"))
        return QString();
    return QString::fromLatin1(png.toBase64());
}

// The program's window the screenshot shows: the active one, else the first
// visible top-level window that is no dialog.
QWidget* ProgramWindow()
{
    // The active window is taken whatever its kind, so this may be a dialog; only the search below
    // leaves dialogs out.
    if (QWidget* w = QApplication::activeWindow())
        return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow() && !qobject_cast<QDialog*>(w))
            return w;
    return nullptr;
}

// Shown on the GUI thread for a caught exception.
void ShowForCaughtException(const TKzExceptionReport& aReport)
{
    // Without a QApplication no widget can be created, so such a program takes this path too.
    if (gCurrent || !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // One window at a time: a second error while it is open is only noted.
        qWarning("%s: %s: %s", qUtf8Printable(aReport.Context), qUtf8Printable(aReport.ClassName),
            qUtf8Printable(aReport.Message));
        UiService().ShowNotification(aReport.Message, ntError, 5000);
        return;
    }
    // The report, with its screenshot, is built before the window exists, so the window is not in
    // the picture. exec() runs its own event loop, in which further queued exceptions arrive and
    // find gCurrent set.
    TfrmIssueUpload w(IssueReportFromException(aReport, ProgramWindow()));
    w.exec();
}

// The report is captured by value because the caller's reference may be gone by the time the
// queued call runs.
void HandleCaughtException(const TKzExceptionReport& aReport)
{
    // Never inside the catch block that reported it: queued to the GUI thread.
    TKzBaseThread::Queue([aReport] { ShowForCaughtException(aReport); });
}

// Needed for outside text placed in a rich-text label, where "<" or "&" would otherwise be read as
// markup.
QString Escaped(const QString& aText) { return aText.toHtmlEscaped(); }

} // namespace

// ------------------------------------------------------------------ reports

std::unique_ptr<TEndUserBug> IssueReportFromException(const TKzExceptionReport& aReport, QWidget* aWindow)
{
    // The stack where the exception was made, taken when it was reported.
    const QString stack = aReport.CallStack.isEmpty() ? KzGetCallStackText() : aReport.CallStack;
    const QString cls = aReport.ClassName.isEmpty() ? QStringLiteral("unknown") : aReport.ClassName;
    // One arg() call with three texts replaces the markers in a single pass. A message containing
    // "%3" therefore keeps it, where chained calls would put the context there.
    QString raw = QStringLiteral("Exception class: %1\nException message: %2\nWhere: %3\n")
                      .arg(cls, aReport.Message, aReport.Context);
    for (const QString& remark : aReport.Remarks)
        raw += QStringLiteral("Note: %1\n").arg(remark);
    raw += QStringLiteral("Product: %1 %2\nCall stack:\n%3")
               .arg(TIssueUploadGlobalSettings::GetProductName(),
                   TIssueUploadGlobalSettings::GetProductVersion(), stack);
    auto bug = std::make_unique<TEndUserBug>(
        aReport.Message, raw, TIssueUploadGlobalSettings::GetProductVersion());
    bug->ErrorMsg = aReport.Message;
    bug->IssueReportChannel = ircByExceptionCatcher;
    bug->ExceptionEngine = eceMadExcept;
    bug->ExceptionClassName = cls;
    // The message is left out, so the same class at the same place gives the same number even when
    // the wording differs. The line feed keeps the two parts apart: "ab" with "c" and "a" with
    // "bc" give different input.
    bug->ExceptionLocationCrc = Crc32(aReport.Context + QLatin1Char('\n') + cls);
    bug->CallStackCrc = Crc32(stack);
    bug->ScreenshotPngBase64 = ScreenshotBase64(aWindow);
    return bug;
}

// The channel, engine and issue type keep their defaults, and there is no screenshot. The system
// descriptions are those of the present run, filled in by the constructor.
std::unique_ptr<TEndUserBug> IssueReportFromCrash(const TPendingCrashReport& aCrash)
{
    auto bug = std::make_unique<TEndUserBug>(
        aCrash.Message, aCrash.RawText, TIssueUploadGlobalSettings::GetProductVersion());
    bug->ErrorMsg = aCrash.Message;
    bug->ExceptionClassName = aCrash.ClassName;
    // Only the first line of the stack counts as the location: "f1\nf2" is hashed as "f1".
    bug->ExceptionLocationCrc = Crc32(aCrash.CallStack.section(QLatin1Char('\n'), 0, 0));
    bug->CallStackCrc = Crc32(aCrash.CallStack);
    // Without a valid crash time the report keeps the moment it was created.
    if (aCrash.CrashTime.isValid())
        bug->ReportDate = aCrash.CrashTime;
    return bug;
}

// ------------------------------------------------------------------ window

TfrmIssueUpload::TfrmIssueUpload(std::unique_ptr<TEndUserBug> aBug, QWidget* aParent)
    : QDialog(aParent)
    , FBug(std::move(aBug))
{
    // The report must not be null: its texts are read below without a check.
    setObjectName(QStringLiteral("frmIssueUpload"));
    setWindowTitle(TIssueUploadGlobalSettings::GetProductName() + QLatin1Char(' ')
        + TIssueUploadGlobalSettings::GetProductVersion());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    resize(680, 560);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 8);

    auto* band = new TkzChromePanel(this);
    auto* bandLay = new QHBoxLayout(band);
    bandLay->setContentsMargins(12, 10, 12, 10);
    imgErrorIcon = new QLabel(band);
    imgErrorIcon->setObjectName(QStringLiteral("imgErrorIcon"));
    imgErrorIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    // QLabel has no double-click signal, so the icon's events are routed through eventFilter().
    imgErrorIcon->installEventFilter(this);
    bandLay->addWidget(imgErrorIcon, 0, Qt::AlignTop);
    lblErrorTitle = new QLabel(band);
    lblErrorTitle->setObjectName(QStringLiteral("lblErrorTitle"));
    lblErrorTitle->setTextFormat(Qt::RichText);
    lblErrorTitle->setWordWrap(true);
    lblErrorTitle->setText(QStringLiteral(
        "Sorry but the software encountered an error.You are advised to upload the error messages to our "
        "server.<b> Don't worry about privacy</b>, we'll use it for bugfixing only, all the included text "
        "are "
        "shown below."));
    bandLay->addWidget(lblErrorTitle, 1);
    root->addWidget(band);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 4, 12, 0);
    lblErrorMsg = new QLabel(this);
    lblErrorMsg->setObjectName(QStringLiteral("lblErrorMsg"));
    lblErrorMsg->setTextFormat(Qt::PlainText); // the message is the program's, never markup
    lblErrorMsg->setWordWrap(true);
    QFont bold = lblErrorMsg->font();
    bold.setBold(true);
    lblErrorMsg->setFont(bold);
    lblErrorMsg->setText(FBug->ErrorMsg);
    body->addWidget(lblErrorMsg);
    body->addWidget(new QLabel(QStringLiteral("Details:"), this));
    memDetails = new TmtPlainTextEdit(this);
    memDetails->setObjectName(QStringLiteral("memDetails"));
    memDetails->setReadOnly(true);
    memDetails->setLineWrapMode(QPlainTextEdit::NoWrap); // one call-stack frame per line
    memDetails->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memDetails->setPlainText(FBug->RawTextByExceptionCatcher);
    // Replaces the editor's built-in menu with the one made in the handler below.
    memDetails->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(memDetails, &QWidget::customContextMenuRequested, this, [this](const QPoint& aPos) {
        QMenu menu(memDetails);
        menu.addAction(QStringLiteral("Copy All Error Messages"), this, [this] { CopyToClipboard(); });
        RunItemsAfterClose(&menu);
        menu.exec(memDetails->mapToGlobal(aPos));
    });
    body->addWidget(memDetails, 1);

    // The screenshot: shown here beside its box, ticked, so the person sees
    // what would be sent and unticks it for a private map.
    auto* shotRow = new QHBoxLayout;
    chkIncludeScreenshot = new QCheckBox(QStringLiteral("Screenshot"), this);
    chkIncludeScreenshot->setObjectName(QStringLiteral("chkIncludeScreenshot"));
    chkIncludeScreenshot->setToolTip(
        QStringLiteral("Include screenshot of the program (not your entire desktop)"));
    chkIncludeScreenshot->setChecked(true);
    lblScreenshot = new QLabel(this);
    lblScreenshot->setObjectName(QStringLiteral("lblScreenshot"));
    QPixmap shot;
    // The preview is decoded from the very text that would be sent, not from a second grab.
    if (!FBug->ScreenshotPngBase64.isEmpty())
        shot = QPixmap::fromImage(
            TmtPictureReader::Read(QByteArray::fromBase64(FBug->ScreenshotPngBase64.toLatin1()),
                TmtBitmap32::MaxSide, TmtBitmap32::MaxPixels, { QByteArrayLiteral("png") }));
    // A missing picture and one that cannot be decoded end up here alike. Unticking the box also
    // matters later: Upload() then clears the screenshot text, so data that could not be shown is
    // not sent.
    if (shot.isNull()) {
        chkIncludeScreenshot->setChecked(false);
        chkIncludeScreenshot->setEnabled(false);
        lblScreenshot->hide();
    } else {
        // Fits the picture into 200 by 120 without distortion, so 1600 by 900 becomes 200 by 112.
        // Only the preview shrinks; the report keeps the full size.
        lblScreenshot->setPixmap(shot.scaled(200, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        lblScreenshot->setFrameShape(QFrame::Box);
    }
    shotRow->addWidget(chkIncludeScreenshot, 0, Qt::AlignTop);
    shotRow->addWidget(lblScreenshot, 0, Qt::AlignTop);
    shotRow->addStretch(1);
    body->addLayout(shotRow);

    auto* buttons = new QHBoxLayout;
    btnUpload = new QPushButton(QStringLiteral("&Upload"), this);
    btnUpload->setObjectName(QStringLiteral("btnUpload"));
    btnUpload->setToolTip(QStringLiteral("Upload the error messages to our support server."));
    btnCopy = new QPushButton(QStringLiteral("&Copy"), this);
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    btnCopy->setToolTip(
        QStringLiteral("Copy the error messages to clipboard, along with our support email address."));
    btnIgnore = new QPushButton(QStringLiteral("&Ignore Error"), this);
    btnIgnore->setObjectName(QStringLiteral("btnIgnore"));
    btnIgnore->setToolTip(QStringLiteral("Ignore this error and continue the execution of the program."));
    btnTerminate = new QPushButton(QStringLiteral("&Terminate"), this);
    btnTerminate->setObjectName(QStringLiteral("btnTerminate"));
    btnTerminate->setToolTip(QStringLiteral("Terminate/Close the program."));
    // Buttons in a dialog are auto-default, and the focused one would take over the Enter key.
    // Switching that off keeps Upload as the default wherever the focus is.
    for (QPushButton* b : { btnUpload, btnCopy, btnIgnore, btnTerminate })
        b->setAutoDefault(false);
    btnUpload->setDefault(true);
    buttons->addWidget(btnUpload);
    buttons->addWidget(btnCopy);
    buttons->addStretch(1);
    buttons->addWidget(btnIgnore);
    buttons->addWidget(btnTerminate);
    body->addLayout(buttons);

    lblServerAddr = new QLabel(this);
    lblServerAddr->setObjectName(QStringLiteral("lblServerAddr"));
    lblSupportEmail = new QLabel(this);
    lblSupportEmail->setObjectName(QStringLiteral("lblSupportEmail"));
    for (QLabel* l : { lblServerAddr, lblSupportEmail }) {
        l->setTextFormat(Qt::RichText);
        l->setWordWrap(true);
        // With this on, QLabel would open links itself and not emit linkActivated, bypassing the
        // scheme check in OpenLink().
        l->setOpenExternalLinks(false);
        connect(l, &QLabel::linkActivated, this, &TfrmIssueUpload::OpenLink);
        body->addWidget(l);
    }
    BuildServerAddrLabel();
    const QString support = TIssueUploadGlobalSettings::GetSupportEmail();
    if (support.isEmpty())
        lblSupportEmail->hide();
    else
        lblSupportEmail->setText(
            QStringLiteral("If you prefer to send the error messages using email, send it to <a href = "
                           "\"mailto:%1\">%1</a>.")
                .arg(Escaped(support)));
    root->addLayout(body, 1);

    connect(btnUpload, &QPushButton::clicked, this, &TfrmIssueUpload::Upload);
    connect(btnIgnore, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnTerminate, &QPushButton::clicked, this, &TfrmIssueUpload::Terminate);
    connect(btnCopy, &QPushButton::clicked, this, &TfrmIssueUpload::CopyToClipboard);
    // Set for the modal and the non-modal window alike, so an exception caught while either is
    // open raises only a notification.
    gCurrent = this;
}

// A report that was not uploaded is deleted here with FBug.
TfrmIssueUpload::~TfrmIssueUpload() = default;

TfrmIssueUpload* TfrmIssueUpload::Current() { return gCurrent.data(); }

// Runs in the constructor and again whenever the address changes while the window is open, so it
// has to handle both hiding and showing.
void TfrmIssueUpload::BuildServerAddrLabel()
{
    const QString rootUrl = TIssueUploadGlobalSettings::GetServerApiRoot();
    if (rootUrl.isEmpty()) {
        lblServerAddr->hide();
        return;
    }
    // Decides the wording only. The comparison ignores case, so "HTTPS:" counts as encrypted too.
    const bool secure = rootUrl.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
    lblServerAddr->setText(
        QStringLiteral("The bug report will be uploaded to <a href = '%1'>%1</a>%2.")
            .arg(Escaped(rootUrl),
                secure ? QStringLiteral(" <b>encrypted</b>") : QStringLiteral(" (not encrypted)")));
    // Needed when an earlier call found no address and hid the label.
    lblServerAddr->show();
}

bool TfrmIssueUpload::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    // Shift+Ctrl+Alt and a double click on the icon: a test server on this computer.
    if (aWatched == imgErrorIcon && aEvent->type() == QEvent::MouseButtonDblClick) {
        const auto mods = static_cast<QMouseEvent*>(aEvent)->modifiers();
        if ((mods & Qt::ShiftModifier) && (mods & Qt::ControlModifier) && (mods & Qt::AltModifier)) {
            // This changes the process-wide setting, not just this window, so reports sent later
            // from other windows use it too.
            TIssueUploadGlobalSettings::SetIssueServerUrl(QStringLiteral("http://localhost:8000/api"));
            BuildServerAddrLabel();
            // Stops the double click here; other events go on to the base class.
            return true;
        }
    }
    return QDialog::eventFilter(aWatched, aEvent);
}

QString TfrmIssueUpload::StoredEmail()
{
    QString v;
    TKzRegistryUtils::ReadStringValue(EmailKeyPath(), EmailValueName(), v);
    return v;
}

// An empty address deletes the stored value, so clearing the field in the prompt also forgets the
// address.
void TfrmIssueUpload::StoreEmail(const QString& aEmail)
{
    const QString email = aEmail.trimmed();
    if (email.isEmpty()) {
        if (auto key = TKzRegistryUtils::OpenKeyForReading(EmailKeyPath(), EmailValueName()))
            key->DeleteValue(EmailValueName());
    } else {
        TKzRegistryUtils::SaveStringValue(EmailKeyPath(), EmailValueName(), email);
    }
    // An address is personal data: the store is readable by its owner only.
    QFile::setPermissions(TKzRegistryUtils::StoreFileName(), QFile::ReadOwner | QFile::WriteOwner);
}

// Cancelling the email prompt does not cancel the upload: the report goes out without a new
// address, and the stored one stays as it was. The email and screenshot choices must be applied
// before the report is handed over, as the window has no access to it afterwards.
void TfrmIssueUpload::Upload()
{
    if (!FBug)
        return;
    QString email = StoredEmail();
    if (UiService().InputQuery(
            QStringLiteral("Email"), TIssueUploadGlobalSettings::GetEmailPrompt(), email)) {
        FBug->UserEmail = email.trimmed();
        StoreEmail(email);
    }
    if (!chkIncludeScreenshot->isChecked())
        FBug->ScreenshotPngBase64.clear();
    // For a window with WA_DeleteOnClose this only schedules the deletion, so FBug can still be
    // used below.
    accept();
    UiService().ShowNotification(TIssueUploadGlobalSettings::GetUploadingMsg(), ntInfo, 5000);
    auto* thread = new TIssueUploadThread;
    // release() gives up the window's ownership. FBug is null from here on, which turns later
    // calls of Upload() and CopyToClipboard() into no-ops.
    thread->BugList().Add(FBug.release());
    // Set before Start(), because the thread may finish at any time after that and nothing here
    // keeps the pointer to delete it.
    thread->SetFreeOnTerminate(true);
    thread->Start();
}

// _exit() skips destructors, exit handlers and the flushing of stdio buffers, so unsaved work is
// lost. The exit status is 0, as for a normal end.
void TfrmIssueUpload::Terminate()
{
    // At once, closing nothing (no save question, no clean-up that could fail again).
    ::_exit(0);
}

// Copies the raw report text with the support address line. The screenshot and the user's email
// are not part of it.
void TfrmIssueUpload::CopyToClipboard()
{
    if (FBug)
        TIssueUploadUtils::CopyErrorMessagesToClipboard(FBug->RawTextByExceptionCatcher, true);
}

// Handles the links of both address labels. One with another scheme, such as "file:", or with no
// scheme is silently dropped.
void TfrmIssueUpload::OpenLink(const QString& aHref)
{
    // Web and mail addresses only: nothing else is opened from a link.
    const QUrl url(aHref.trimmed());
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || scheme == QLatin1String("mailto"))
        QDesktopServices::openUrl(url);
}

// ------------------------------------------------------------------ hook

QString IssueCrashReportFileName()
{
    // The crash hook and ShowPendingCrashReport() must agree on this path, so both get it from
    // here. The name is appended without a separator, which the folder text therefore has to end
    // with.
    return TmtAppPaths::GetUserAppDataFolder(true) + QStringLiteral("CrashReport.txt");
}

void RegisterIssueReportExceptionHandler()
{
    // A repeated call must stop here. Otherwise HandleCaughtException would be saved as its own
    // predecessor, and unregistering would put it back.
    if (gRegistered.exchange(true))
        return;
    gPreviousHandler = SetKzExceptionHandler(&HandleCaughtException);
    // The product text is put together at this moment, so a name or version set later is not in
    // what the hook receives.
    InstallFatalCrashHook(IssueCrashReportFileName(),
        TIssueUploadGlobalSettings::GetProductName() + QLatin1Char(' ')
            + TIssueUploadGlobalSettings::GetProductVersion());
}

// Does nothing unless registered, so it cannot install an empty predecessor by mistake when called
// twice.
void UnregisterIssueReportExceptionHandler()
{
    if (!gRegistered.exchange(false))
        return;
    SetKzExceptionHandler(gPreviousHandler);
    gPreviousHandler = nullptr;
    UninstallFatalCrashHook();
}

bool IssueReportExceptionHandlerRegistered() { return gRegistered.load(); }

// Init() wipes all settings, so a product name or version set before this call is lost and the
// getters use their defaults. The handler goes in last, when the address, support email and key
// are in place.
void RegisterIssueReporting()
{
    TIssueUploadGlobalSettings::Init();
    // The address is copied once. A later change to its source takes effect only when the setter
    // is called again.
    TIssueUploadGlobalSettings::SetIssueServerUrl(TIssueServerConfig::ServerUrl());
    TIssueUploadGlobalSettings::SetSupportEmail(TmtAppPaths::GetSupportEmail());
    TIssueUploadGlobalSettings::SetApiKey(TIssueServerConfig::ApiKey());
    RegisterIssueReportExceptionHandler();
}

// Undoes the registration in reverse: the handler and hook go first, then the settings they use
// are cleared.
void UnregisterIssueReporting()
{
    UnregisterIssueReportExceptionHandler();
    TIssueUploadGlobalSettings::Init();
}

// Returns false when there is no saved crash to show, and true once the window is open, without
// waiting for the user's choice.
bool ShowPendingCrashReport(QWidget* aParent)
{
    TPendingCrashReport crash;
    if (!TakePendingCrashReport(IssueCrashReportFileName(), crash))
        return false;
    // Not modal: the program starts as usual beside it.
    auto* w = new TfrmIssueUpload(IssueReportFromCrash(crash), aParent);
    // No pointer to the window is kept here, so it has to delete itself when closed.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowModality(Qt::NonModal);
    w->show();
    return true;
}
