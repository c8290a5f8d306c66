/*
 * Shows the what's-new page in a modal dialog with reload, copy and optional skip controls. The
 * page is either handed over by the caller or downloaded in the background into the browser panel.
 * SetServerInfo has to run before StartLoading, because it builds the address that loading and
 * "Copy URL" use. The user's wish to skip travels back through WantToSkipThisVer, which
 * ShowVersionCheckDialog copies out once the dialog has ended; storing it is left to the caller.
 */
#include "shell/support/KzVersionCheckFormU.h"

#include "kz/KzLangUtilsU.h"
#include "kz/KzThreadUtilsU.h"
#include "kz/KzUtils.h"
#include "kz/mtUiServices.h"
#include "kz/rest/KzHttpTransportU.h"
#include "kz/widgets/KzHclUtilsU.h"
#include "shell/mtLanguageU.h"
#include "shell/support/IssueUploadCommonsU.h"
#include "shell/support/KzVersionCheckHelperU.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Turns null by itself when the dialog is destroyed, so the destructor has nothing to reset.
QPointer<TfrmKzVersionCheck> gCurrentVersionCheck;

const QString ErrorPrefix
    = QStringLiteral("<h3>Error downloading new version info (Press Ctrl+C to copy the error message):</h3>");
// The {{url}} mark is not filled in here; the text goes to AsyncDownloadAndShowHtml as it stands.
const QString ErrorPostfix = QStringLiteral("<br>Make sure your Internet is not blocked. <a "
                                            "href=\"{{url}}\">Click here</a> to perform the new version "
                                            "checking with your web browser instead.");

} // namespace

// The inherited version is not called for any type, because it would read local files that the
// page names.
QVariant TKzSafeHtmlBrowser::loadResource(int aType, const QUrl&)
{
    // An image the page names takes no room (rather than a broken-image sign).
    if (aType == QTextDocument::ImageResource) {
        QImage blank(1, 1, QImage::Format_ARGB32);
        // A QImage made from a size alone has undefined pixels, so it must be filled before use.
        blank.fill(Qt::transparent);
        return blank;
    }
    return QVariant();
}

// Builds and connects the controls but loads nothing; the page address stays empty until
// SetServerInfo is called.
TfrmKzVersionCheck::TfrmKzVersionCheck(QWidget* aParent)
    : QDialog(aParent)
{
    setObjectName(QStringLiteral("frmKzVersionCheck"));
    setWindowTitle(QStringLiteral("Version Check"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    resize(640, 480);

    auto* root = new QVBoxLayout(this);
    pnlBrowser = new TKzSafeHtmlBrowser(this);
    pnlBrowser->setObjectName(QStringLiteral("pnlBrowser"));
    // With this off, the browser does not navigate on a click but still emits anchorClicked, which
    // leaves the decision to OpenLink.
    pnlBrowser->setOpenLinks(false);
    pnlBrowser->setOpenExternalLinks(false);
    connect(pnlBrowser, &QTextBrowser::anchorClicked, this, &TfrmKzVersionCheck::OpenLink);
    if (TmtLanguages::SystemIsSimplifiedChinese()) {
        QFont f = pnlBrowser->font();
        f.setFamily(QStringLiteral("宋体"));
        pnlBrowser->setFont(f);
    }
    root->addWidget(pnlBrowser, 1);

    auto* buttons = new QHBoxLayout;
    btnMoreOptions = new QPushButton(QStringLiteral("More Options..."), this);
    btnMoreOptions->setObjectName(QStringLiteral("btnMoreOptions"));
    mnuMore = new QMenu(this);
    actReload = mnuMore->addAction(QStringLiteral("&Reload"));
    actReload->setShortcut(QKeySequence(Qt::Key_F5));
    actCopyAll = mnuMore->addAction(QStringLiteral("&Copy All"));
    actCopyAll->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    actCopyUrl = mnuMore->addAction(QStringLiteral("Copy &URL"));
    // The shortcuts work while the dialog has the focus, menu closed.
    for (QAction* a : { actReload, actCopyAll, actCopyUrl }) {
        a->setShortcutContext(Qt::WindowShortcut);
        // The dialog itself has to hold the action for this, since the menu is hidden until it is
        // popped up. actCopyUrl has no shortcut and merely passes through the same loop.
        addAction(a);
    }
    connect(btnMoreOptions, &QPushButton::clicked, this,
        [this] { mnuMore->popup(btnMoreOptions->mapToGlobal(QPoint(0, btnMoreOptions->height()))); });
    connect(actReload, &QAction::triggered, this, &TfrmKzVersionCheck::StartLoading);
    connect(actCopyAll, &QAction::triggered, this,
        [this] { QGuiApplication::clipboard()->setText(pnlBrowser->toPlainText()); });
    // The address is read at the moment of the click, so it is the one from the latest
    // SetServerInfo.
    connect(actCopyUrl, &QAction::triggered, this,
        [this] { QGuiApplication::clipboard()->setText(FWhatsNewUrl); });

    btnSkip = new QPushButton(QStringLiteral("&Skip This Version"), this);
    btnSkip->setObjectName(QStringLiteral("btnSkip"));
    btnSkip->setToolTip(QStringLiteral("No longer prompt this version next time"));
    // Stays hidden unless SetSkipButtonVisible shows it, which the dialog entry does only for a
    // page handed over by the caller.
    btnSkip->hide();
    connect(btnSkip, &QPushButton::clicked, this, &TfrmKzVersionCheck::SkipThisVersion);
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(btnMoreOptions);
    buttons->addStretch(1);
    buttons->addWidget(btnSkip);
    buttons->addWidget(btnClose);
    root->addLayout(buttons);
    gCurrentVersionCheck = this;
}

TfrmKzVersionCheck::~TfrmKzVersionCheck() = default;

TfrmKzVersionCheck* TfrmKzVersionCheck::Current() { return gCurrentVersionCheck.data(); }

// Returns the document as Qt writes it out again, which is not letter for letter the HTML that was
// set.
QString TfrmKzVersionCheck::HtmlMessage() const { return pnlBrowser->toHtml(); }

void TfrmKzVersionCheck::SetHtmlMessage(const QString& aHtml) { pnlBrowser->setHtml(aHtml); }

void TfrmKzVersionCheck::SetServerInfo(
    const QString& aServer, const QString& aProductId, const QString& aRunningVersion)
{
    FServer = aServer;
    FProductId = aProductId;
    FRunningVersion = aRunningVersion;
    // Worked out once from the three values, so a change to any of them has to come through this
    // method.
    FWhatsNewUrl = TKzVersionCheckerHelper::WhatsNewUrl(aServer, aRunningVersion, aProductId);
}

void TfrmKzVersionCheck::SetSkipButtonVisible(bool aVisible) { btnSkip->setVisible(aVisible); }

void TfrmKzVersionCheck::StartLoading()
{
    // Reload and F5 also arrive here; the check keeps a second download from writing into the same
    // panel.
    if (IsLoading())
        return;
    // The message is set as HTML, so the server address is escaped; otherwise a "<" or "&" in it
    // would be read as markup.
    SetHtmlMessage(
        KzLangStr(QStringLiteral("lngCheckingInBackground"), QStringLiteral("Checking in background..."))
        + QStringLiteral("<br>Server: ") + FServer.toHtmlEscaped());
    TKzHclPanelUtils::AsyncDownloadAndShowHtml(QUrl(FWhatsNewUrl), pnlBrowser, ErrorPrefix, ErrorPostfix);
}

bool TfrmKzVersionCheck::IsLoading() const { return TKzHclPanelUtils::IsDownloading(pnlBrowser); }

void TfrmKzVersionCheck::SkipThisVersion()
{
    const int answer
        = UiService().MessageBox(KzLangStr(QStringLiteral("lngConfirmToSkipThisVersion"),
                                     QStringLiteral("Confirm to skip this version? You won't be "
                                                    "notified again for this specific version.")),
            windowTitle(), MB_YESNO | MB_ICONQUESTION);
    if (answer != mrYes)
        return;
    // Closing the dialog normally gives the same modal result, so this flag is all that tells a
    // skip from a plain close.
    WantToSkipThisVer = true;
    reject();
}

void TfrmKzVersionCheck::OpenLink(const QUrl& aUrl)
{
    // An address without a scheme, such as a bare file name, matches neither case, and the click
    // does nothing.
    const QString scheme = aUrl.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        QDesktopServices::openUrl(aUrl);
}

int TfrmKzVersionCheck::ShowVersionCheckDialog(const QString& aServer, const QString& aProductId,
    const QString& aRunningVersion, bool aShowSkipButton, const QString& aHtml, bool aStayOnTop,
    QWidget* aOwner, bool& aWantToSkip)
{
    TfrmKzVersionCheck dlg(aOwner);
    dlg.SetServerInfo(aServer, aProductId, aRunningVersion);
    // Without page text the dialog loads the page itself, and aShowSkipButton has no effect.
    if (!aHtml.isEmpty()) {
        dlg.SetHtmlMessage(aHtml);
        dlg.SetSkipButtonVisible(aShowSkipButton);
    } else {
        dlg.StartLoading();
    }
    // Set before exec, because changing window flags hides a window that is already visible.
    if (aStayOnTop)
        dlg.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    const int result = dlg.exec();
    // Written on every normal return, so a caller's earlier value does not survive: closing
    // without a skip gives false.
    aWantToSkip = dlg.WantToSkipThisVer;
    return result;
}

void ShowVersionCheckOnDemand()
{
    if (TIssueServerConfig::ServerUrl().isEmpty()) {
        UiService().MessageBox(KzLangStr(QStringLiteral("lngNoUpdateServer"),
                                   QStringLiteral("No update server is configured, so the program cannot "
                                                  "check for a newer version.\nAn update server can be set "
                                                  "in Options, on the Startup page.")),
            QStringLiteral("Check for Update"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The call requires this out parameter, but its value is not used here.
    bool skip = false;
    TfrmKzVersionCheck::ShowVersionCheckDialog(TIssueServerConfig::ServerUrl(),
        TIssueServerConfig::ProductId(), TKzVersionCheckerHelper::RunningVersion(), false, QString(), true,
        nullptr, skip);
}
