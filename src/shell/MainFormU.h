#pragma once

// TfrmMain: the main window. One tab per open map, each page a view
// container (TfrmMMViewCntr) that owns its map; the window title follows the
// active tab ("[caption] - AppTitle"). The window is the controller's
// IAppMainForm: the controller opens, activates and closes maps through it.
//
// Keys: every key pressed on the active map view's canvas is offered to the
// view first (TfrmBaseMMView::HandleKeyDown); only a key the view does not
// take reaches the command table's shortcuts.
//
// Closing the window closes every map through the controller, which asks about
// unsaved changes; Cancel (or a failed save) keeps the window open with the
// maps that are left. The window's bounds are kept in the settings.
//
// GUI thread only.

#include "controller/mtShellIntfU.h"

#include <QMainWindow>
#include <QPointer>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QTabWidget;
class TfrmActions;
class TfrmMMViewCntr;

class TfrmMain : public QMainWindow, public IAppMainForm {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* aParent = nullptr);
    ~TfrmMain() override;

    // Binds the command table: the plain menu bar is built from it and its
    // update pass runs after map changes, tab changes and focus changes.
    void SetActions(TfrmActions* aActions);
    TfrmActions* Actions() const { return FActions; }

    QTabWidget* pcTabs() const { return FPcTabs; }
    QMenu* OpenedMapsMenu() const { return FOpenedMaps; }
    TfrmMMViewCntr* ViewCntrAt(int aIndex) const;
    TfrmMMViewCntr* ActiveViewCntr() const;
    // True while the start page is asked for (it shows when no map is open).
    bool WelcomePageVisible() const { return FWelcomeVisible; }
    // Gives the keyboard focus to the active view of the active tab.
    void FocusWorkingMap();
    // Applies the saved bounds (MainFormPos, MainFormSize, MainFormMaximized).
    void ApplySavedBounds();

    // ---- IAppMainForm --------------------------------------------------------------
    bool AddDocToPageControl(TMindMap* aDoc) override;
    int GetTabCount() const override;
    IMMViewCntr* GetTabViewCntr(int aIndex) const override;
    int GetActiveTabIndex() const override;
    void SetActiveTabIndex(int aIndex) override;
    int FindTab(const IMMViewCntr* aViewCntr) const override;
    void RemoveMapTab(IMMViewCntr* aViewCntr) override;
    bool SetTabCaption(IMMViewCntr* aViewCntr, const QString& aCaption) override;
    void UpdateWindowTitle() override;
    // The recent-files menus come with the menus of the main window.
    void LoadMruList(bool) override { }
    void AddToMruList(const QString&) override { }
    void ShowHideWelcomePage(bool aShow, bool aShowTutorialHint) override;
    // The sidebars come with the docked panels of the main window.
    void ShowNotesPanel(bool, bool) override { }
    void HideNotesPanel_WhenFloating() override { }
    void ShowHyperlinksPanel() override { }
    void ShowAttachPanel() override { }
    // No task or resource sidebar exists in this program.
    void ShowTaskInfoSidebar(bool, bool) override { }
    void ShowResInfoSidebar(bool, bool) override { }
    bool IsMainFormVisible() const override { return isVisible(); }
    void ShowBusyIndicator(bool aBusy) override;
    void BringToFront() override;

Q_SIGNALS:
    // The window accepted to close (every map is closed).
    void Closed();

protected:
    void closeEvent(QCloseEvent* aEvent) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void ActiveTabChanged(int aIndex);
    void TabCloseRequested(int aIndex);
    void RequestActionsUpdate();
    void SaveBounds();
    void RefreshOpenedMapsMenu();
    // The key of a shortcut-override event is the active map view's when it is
    // pressed on that view's canvas and the view takes it.
    bool OfferKeyToView(QObject* aWatched, QKeyEvent* aEvent);

    QTabWidget* FPcTabs;
    QMenu* FOpenedMaps = nullptr;
    QProgressBar* FBusyBar;
    QAction* FActNextTab;
    QAction* FActPrevTab;
    QPointer<TfrmActions> FActions;
    bool FWelcomeVisible = true;
    bool FCanShowWelcomePage = true;
    // A key press the view took while it was offered as a shortcut override:
    // its key press event that follows is not handed to the view again.
    int FSwallowKey = 0;
    QObject* FSwallowTarget = nullptr;
};
