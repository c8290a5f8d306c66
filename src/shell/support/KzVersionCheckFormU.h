#pragma once

// The "Version Check" dialog: shows the issue server's what's-new page.
//
// The page is the server's HTML, shown in a text browser that loads nothing
// by itself (no images, style sheets or files, local or remote) and opens
// only http and https links, in the user's browser; nothing is downloaded or
// installed from it.

#include <QDialog>
#include <QTextBrowser>

class QAction;
class QMenu;
class QPushButton;

// A text browser that fetches no resource: every image, style sheet or
// frame reference resolves to nothing.
class TKzSafeHtmlBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int aType, const QUrl& aName) override;
};

class TfrmKzVersionCheck : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKzVersionCheck(QWidget* aParent = nullptr);
    ~TfrmKzVersionCheck() override;

    QString HtmlMessage() const;
    void SetHtmlMessage(const QString& aHtml);
    // The server, product id and running version; the what's-new address follows from them.
    void SetServerInfo(const QString& aServer, const QString& aProductId, const QString& aRunningVersion);
    QString WhatsNewUrl() const { return FWhatsNewUrl; }
    void SetSkipButtonVisible(bool aVisible);
    // Shows "Checking in background..." and downloads the page into the panel
    // on a worker thread; nothing when a download is running already.
    void StartLoading();
    bool IsLoading() const;

    bool WantToSkipThisVer = false;

    // The dialog entry: with aHtml the page is shown (and the skip button as
    // asked), without it the dialog loads the page itself. Modal; on top of
    // other windows when asked, over aOwner. Returns the modal result.
    static int ShowVersionCheckDialog(const QString& aServer, const QString& aProductId,
        const QString& aRunningVersion, bool aShowSkipButton, const QString& aHtml, bool aStayOnTop,
        QWidget* aOwner, bool& aWantToSkip);

    // The dialog that is open (tests); nullptr when none.
    static TfrmKzVersionCheck* Current();

    TKzSafeHtmlBrowser* pnlBrowser = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnSkip = nullptr;
    QPushButton* btnMoreOptions = nullptr;
    QMenu* mnuMore = nullptr;
    QAction* actReload = nullptr;
    QAction* actCopyAll = nullptr;
    QAction* actCopyUrl = nullptr;

private:
    void SkipThisVersion();
    static void OpenLink(const QUrl& aUrl);

    QString FServer;
    QString FProductId;
    QString FRunningVersion;
    QString FWhatsNewUrl;
};

// "Check for Update...": the dialog at once, on top of other windows, without
// owner; it loads the page of the configured server itself, without the skip
// button. Without a configured server it only says so.
void ShowVersionCheckOnDemand();
