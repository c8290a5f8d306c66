#pragma once

// TfrmMain: the main window. One tab per open map, each page a view
// container (TfrmMMViewCntr) that owns its map; the window title follows the
// active tab ("[caption] - AppTitle"). The window is the controller's
// IAppMainForm: the controller opens, activates and closes maps through it.
//
// Keys: the window applies TmtKeyRoute's statement to every key of its own
// controls and of its floating panels: Ctrl+Tab and Ctrl+Shift+Tab step
// through the maps' tabs from anywhere, the focused control's own keys stay
// its own, the active view is offered the key next
// (TfrmBaseMMView::HandleKeyDown), and the menus' own shortcut walk
// (TmtMainMenus::Dispatch) runs it only while the focus lies in the tab area
// outside the document editor and the find bar (always with no map open).
// Qt's own shortcut system never runs the window's commands.
//
// Around the tabs: dock areas for the sidebars (AddSidebar), named window
// layouts, full screen and the tray (TmtDockAreas), and the recent maps
// (TmtRecentMaps).
//
// Closing the window closes every map through the controller, which asks about
// unsaved changes; Cancel (or a failed save) keeps the window open with the
// maps that are left. The window's bounds are kept in the settings.
//
// GUI thread only.

#include "controller/mtShellIntfU.h"
#include "shell/chrome/mtKeyRouteU.h"

#include <QMainWindow>
#include <QPointer>

class QAction;
class QDockWidget;
class QLabel;
class QMenu;
class QProgressBar;
class QTabWidget;
class QTimer;
class TfrmActions;
class TfrmMMViewCntr;
class TmtDockAreas;
class TmtMainMenus;
class TmtRecentMaps;
class TmtSamplesMenus;
class TmtTabMenu;
class TfrmWelcomePanel;

// The ids of the docked sidebars (dock object names, kept in saved layouts).
inline constexpr const char* NotesSidebarId = "pnlNotes";
inline constexpr const char* DocPropertiesSidebarId = "pnlDocProperties";
inline constexpr const char* ImagesSidebarId = "pnlImages";
inline constexpr const char* OldIconsSidebarId = "pnlOldIcons";
inline constexpr const char* InboxSidebarId = "pnlInbox";
inline constexpr const char* ProjectFolderSidebarId = "pnlProjectFolder";
inline constexpr const char* HyperlinksSidebarId = "pnlHyperlinks";
inline constexpr const char* AttachSidebarId = "pnlAttach";
inline constexpr const char* FilterSidebarId = "pnlFilter";
inline constexpr const char* IconGroupsSidebarId = "pnlIconGroups";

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
    // The start page panel (nullptr until the page first shows).
    TfrmWelcomePanel* WelcomePanel() const;
    // Gives the keyboard focus to the active view of the active tab.
    void FocusWorkingMap();
    // Applies the saved bounds (MainFormPos, MainFormSize, MainFormMaximized).
    void ApplySavedBounds();

    // ---- Chrome --------------------------------------------------------------------
    TmtMainMenus* Menus() const { return FMenus; }
    TmtDockAreas* Docks() const { return FDocks; }
    TmtRecentMaps* RecentMaps() const { return FRecent; }
    TmtTabMenu* TabMenu() const { return FTabMenu; }
    TmtSamplesMenus* SamplesMenus() const { return FSamples; }
    // Docks a sidebar widget under aId with aCaption (see TmtDockAreas::AddSidebar).
    QDockWidget* AddSidebar(const QString& aId, const QString& aCaption, QWidget* aWidget,
        Qt::DockWidgetArea aArea = Qt::RightDockWidgetArea);
    bool FullScreen() const;
    void SetFullScreen(bool aOn);
    bool ToggleDockedSidebars(bool aLeft);
    // The form of a shown panel takes the keys (a floating panel's window is
    // activated: TmtDockAreas::FocusPanel).
    void FocusPanelForm(QDockWidget* aDock);
    // A floating notes panel grows by aFactor until it next shows or hides.
    void EnlargeFloatingNotesPanel(double aFactor);
    // The chrome's dialogs, run modally over the window.
    void ExecSaveLayout();
    void ExecDeleteLayout();
    void ExecOptions(bool aRelationStyle);
    void ExecCustomizeToolbars();
    void MinimizeToTray();
    void RestoreMainForm();
    QString CurrentDesktopName() const;
    void SetCurrentDesktopName(const QString& aName);
    // The tray item's hint: "Minimize to tray (<hot key>)" when a tray hot key is set.
    void UpdateControlHints();
    // Refills the Desktop and Layout menus with the saved layouts.
    void FillDesktopMenus();
    // Opens a recent map (see TmtRecentMaps::SimulateUserOpenAFile).
    bool SimulateUserOpenAFile(const QString& aFileName, bool aWarn);
    // The main window's part of the rule for a shortcut-override event of
    // the focused control aFocus; True when the window took the key.
    bool DispatchShortcut(QWidget* aFocus, QKeyEvent* aEvent);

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
    void LoadMruList(bool aReload) override;
    void AddToMruList(const QString& aFileName) override;
    void ShowHideWelcomePage(bool aShow, bool aShowTutorialHint) override;
    // The sidebars come with the docked panels of the main window.
    void ShowNotesPanel(bool aShow, bool aFocus) override;
    void HideNotesPanel_WhenFloating() override;
    void ShowHyperlinksPanel() override;
    void ShowAttachPanel() override;
    // No task or resource sidebar exists in this program.
    void ShowTaskInfoSidebar(bool, bool) override { }
    void ShowResInfoSidebar(bool, bool) override { }
    bool IsMainFormVisible() const override { return isVisible(); }
    void ShowBusyIndicator(bool aBusy) override;
    // A bar in the status bar, beside the name of the map being opened.
    void ShowLoadProgress(const QString& aFileName, int aPercent) override;
    void BringToFront() override;
    // The focused control is a writable text editor of this window (caption,
    // notes, document): aText goes in at its caret.
    bool InsertTextIntoFocusedEditor(const QString& aText) override;

Q_SIGNALS:
    // The window accepted to close (every map is closed).
    void Closed();

protected:
    void closeEvent(QCloseEvent* aEvent) override;
    void showEvent(QShowEvent* aEvent) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void ActiveTabChanged(int aIndex);
    // Brings the tab aIndex to the front, also while a tab is being dragged.
    void ShowTab(int aIndex);
    void TabCloseRequested(int aIndex);
    void RequestActionsUpdate();
    void SaveBounds();
    void RefreshOpenedMapsMenu();
    // A floating topic panel: the other floating panels hide, it fits into the
    // work area (at least aMinSize) and goes to the selected topic.
    void PopUpPanelAtTopic(QDockWidget* aDock, const QSize& aMinSize);
    // The key of a shortcut-override event is the active map view's when it is
    // pressed on that view's canvas and the view takes it.
    bool OfferKeyToView(QObject* aWatched, QKeyEvent* aEvent);
    // Ctrl+Tab and Ctrl+Shift+Tab (a shortcut-override event of aFocus)
    // while a map is open: the next or the previous map's tab, wrapping, and
    // the key press that follows is used up. True when it was such a key.
    bool StepTabByKey(QWidget* aFocus, QKeyEvent* aEvent);
    // This window, or one of its panels floating as a window of its own.
    bool IsOwnWindow(const QWidget* aWindow) const;
    // What the window does with a key of aFocus that the control does not
    // claim and the view does not keep (TmtKeyRoute's statement).
    TmtKeyWay KeyWayOf(const QWidget* aFocus) const;
    // Runs aEvent's key through the menus' walk; True (the key accepted) when
    // an item had it. aOverride: the key press follows and is used up when a
    // command ran.
    bool RunWindowKey(QWidget* aFocus, QKeyEvent* aEvent, bool aOverride);
    // A key press that reached aWindow unused from a control that has its
    // keys first (no map open): the window's walk, unless it is a plain or
    // refused key.
    bool TakeUnusedKey(QWidget* aWindow, QKeyEvent* aEvent);

    QTabWidget* FPcTabs;
    QMenu* FOpenedMaps = nullptr;
    QProgressBar* FBusyBar;
    QProgressBar* FLoadBar;
    QPointer<TfrmActions> FActions;
    TmtMainMenus* FMenus = nullptr;
    TmtDockAreas* FDocks = nullptr;
    TmtRecentMaps* FRecent = nullptr;
    TmtTabMenu* FTabMenu = nullptr;
    TmtSamplesMenus* FSamples = nullptr;
    bool FShownOnce = false;
    bool FWelcomeVisible = true;
    bool FCanShowWelcomePage = true;
    QPointer<TfrmWelcomePanel> FWelcomePanel;
    // A key press the view took while it was offered as a shortcut override:
    // its key press event that follows is not handed to the view again.
    int FSwallowKey = 0;
    QObject* FSwallowTarget = nullptr;
};
