#pragma once

// TfrmWelcome: the start page. A black title band with the logo (a click
// opens the about box), the product name and slogan; below it three columns:
// the recent maps with an "Open..." link, the tabs "Samples" (the maps of the
// program's sample folder) and "Tutorial Videos", and the links to a new map;
// at the bottom the newsletter and tell-a-friend links. Clicking a row opens
// the map or plays the video; a recent map that is gone is reported with its
// path and stays listed until removed from the row's popup menu. Map files
// dropped on the page open; other files are named in a message saying why they
// were not opened. Esc asks the main window to hide the page (which it does
// only while a map is open).
//
// TfrmWelcomePanel: the "Start Page" panel of the main window that holds the
// page over the map tabs, inset on every side, placed again whenever the tab
// area changes size.
//
// GUI thread only.

#include "view/base/BaseForm.h"

#include <QFrame>
#include <QPointer>
#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QTabWidget;
class TDemoPlayer;
class TfrmActions;
class TmtRecentMaps;

class TfrmWelcome : public TfrmBase {
    Q_OBJECT
public:
    // aActions: the command table (required); aRecent: the main window's recent maps.
    TfrmWelcome(QWidget* aParent, TfrmActions* aActions, TmtRecentMaps* aRecent);
    ~TfrmWelcome() override;

    // Asked to hide the page (Esc).
    std::function<void()> OnHideRequested;

    void LoadRecentMindMapList();
    void LoadSampleList();
    void LoadTutorialList();
    void UpdateControlVisibilities();
    void ShowTutorialHint();
    void SetFocus() override;

    // The sample maps in row order (full paths).
    const QStringList& SampleFiles() const { return FSampleFiles; }
    TDemoPlayer* Player() const { return FPlayer.get(); }

    QListWidget* grdMru() const { return FGrdMru; }
    QListWidget* grdSamples() const { return FGrdSamples; }
    QListWidget* grdTutorials() const { return FGrdTutorials; }
    QTabWidget* pcHelp() const { return FPcHelp; }
    QWidget* imgLogo() const { return FImgLogo; }
    // The row's popup menu of the recent-map list (filled for aRow).
    QMenu* MruPopupMenu(int aRow);

    // What a click on a row does (also run by the lists' click signals).
    void MruRowClicked(int aRow);
    void SampleRowClicked(int aRow);
    void TutorialRowClicked(int aRow);
    // Opens the map files of aFiles; the others are named in one message.
    void OpenDroppedFiles(const QStringList& aFiles);

    void ScaleControlsForCurrentDpi() override;
    void UIThemeSwitched() override;

protected:
    void changeEvent(QEvent* aEvent) override;
    void dragEnterEvent(QDragEnterEvent* aEvent) override;
    void dragMoveEvent(QDragMoveEvent* aEvent) override;
    void dropEvent(QDropEvent* aEvent) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;

private:
    // A link that runs aAction; its text is that of aTextKey, or the action's.
    QPushButton* ActionLink(QWidget* aParent, const char* aAction, const char* aTextKey = nullptr);
    QString MruPathOfRow(int aRow) const;
    // A map just opened by a click on a row: the second click of a double
    // click does not reach the map (it has no business there).
    void GuardTheRestOfTheClick();
    void RemoveFromRecentList(const QString& aPath);

    TfrmActions* FActions;
    QPointer<TmtRecentMaps> FRecent;
    std::unique_ptr<TDemoPlayer> FPlayer;
    QStringList FSampleFiles;
    QWidget* FImgLogo;
    QLabel* FLblProductName;
    QLabel* FLblSlogan;
    QPushButton* FLnkHomeMap;
    QLabel* FLblRecentMaps;
    QLabel* FLblNewMap;
    QListWidget* FGrdMru;
    QListWidget* FGrdSamples;
    QListWidget* FGrdTutorials;
    QTabWidget* FPcHelp;
    QList<QPushButton*> FLinks;
    QWidget* FColLeft;
    QWidget* FColRight;
    QMenu* FMruMenu = nullptr;
    bool FShowingTutorialPlaceholder = false;
    // The window system's time of the last mouse press on a row (0: a key
    // chose the row).
    ulong FLastPressTime = 0;
};

class TfrmWelcomePanel : public QFrame {
    Q_OBJECT
public:
    // aTabArea: the widget the panel covers (the map tabs); the panel is its child.
    TfrmWelcomePanel(QWidget* aTabArea, TfrmActions* aActions, TmtRecentMaps* aRecent);

    // Shows the page (reloading its lists, with the tutorial hint when asked)
    // or hides the panel.
    void ShowHide(bool aShow, bool aTutorialHint);
    TfrmWelcome* Page() const { return FPage; }
    std::function<void()> OnHideRequested;

protected:
    void changeEvent(QEvent* aEvent) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void PlaceOverTabs();

    QWidget* FTabArea;
    QLabel* FCaption;
    TfrmWelcome* FPage;
};
