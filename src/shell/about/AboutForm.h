#pragma once

// TfrmAbout: the about box and, at start, the splash window. A borderless
// window centred on the screen with the program logo, the product name and
// slogan, the version of this build, the website, the support address, the
// copyright line and a "Credits" link that lists the libraries the program is
// built with and their licences. Nothing here goes to the network: the links
// open in the desktop's browser or mail program only when clicked.
//
// As the about box (ShowAboutBox) it runs modally with a Close button; any key
// and a click anywhere but on a link close it. As the splash window
// (ShowSplash) it shows a moving loading bar until CloseSplash, which the main
// window's start-up timer calls; it never takes the keyboard focus, so keys
// typed during the start reach the main window, and a key it gets anyway
// (a window system that focuses it regardless) goes on to the main window.
//
// GUI thread only.

#include "view/base/BaseForm.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QResizeEvent;
class QPushButton;
class TkzChromePanel;

// The program logo (drawn by the global data module) in a square at the
// left of the box; the box keeps its width equal to its height.
class TmtAppLogoBox : public QWidget {
public:
    explicit TmtAppLogoBox(QWidget* aParent);

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    void resizeEvent(QResizeEvent* aEvent) override;
};

class TfrmAbout : public QDialog, public TmtFormSupport {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* aParent = nullptr);
    ~TfrmAbout() override;

    // A fresh about box over aParent, shown modally and freed.
    static void ShowAboutBox(QWidget* aParent);
    // The splash window of the start (created once, shown at once).
    static TfrmAbout* ShowSplash();
    // Closes and frees the splash window when there is one.
    static void CloseSplash();
    static TfrmAbout* Splash() { return FSplash.data(); }

    // Shows or hides the moving loading bar.
    void ShowAnimatedLoadingIndicator(bool aShow);

    // "<title>  v1.2.3.4": the version of this build in four parts.
    static QString VersionText();
    // One line per library: "Credit goes to <library>: <licence>".
    static QStringList CreditLines();

    QLabel* lblVersion() const { return FLblVersion; }
    QLabel* lblWeb() const { return FLblWeb; }
    QLabel* lblEmail() const { return FLblEmail; }
    QLabel* lblCopyright() const { return FLblCopyright; }
    QLabel* lblResellerDesc() const { return FLblResellerDesc; }
    QLabel* lblCredits() const { return FLblCredits; }
    QLabel* lblLicences() const { return FLblLicences; }
    QWidget* imgLogo() const { return FImgLogo; }
    QPushButton* btnClose() const { return FBtnClose; }
    QWidget* fraProgress() const { return FFraProgress; }

    void ScaleControlsForCurrentDpi() override;

protected:
    bool event(QEvent* aEvent) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;
    void keyReleaseEvent(QKeyEvent* aEvent) override;
    void mousePressEvent(QMouseEvent* aEvent) override;
    void showEvent(QShowEvent* aEvent) override;

private:
    // As the splash: hands aEvent on to the main window; false for the about box.
    bool ForwardSplashKey(QKeyEvent* aEvent);
    void FillLabels();
    void ShowCredits();

    TkzChromePanel* FPanel;
    QWidget* FImgLogo;
    QLabel* FLblAppName;
    QLabel* FLblSlogan;
    QLabel* FLblVersion;
    QLabel* FLblWeb;
    QLabel* FLblEmail;
    QLabel* FLblCopyright;
    QLabel* FLblResellerDesc;
    QLabel* FLblCredits;
    QLabel* FLblLicences;
    QPushButton* FBtnClose;
    QWidget* FFraProgress;
    QProgressBar* FProgress;
    bool FPolishedOnce = false;

    static QPointer<TfrmAbout> FSplash;
};
