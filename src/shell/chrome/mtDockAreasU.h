#pragma once

// TmtDockAreas: the space around the map tabs of the main window: the left,
// right and bottom dock areas that hold the sidebars, the named window
// layouts kept in desktop.ini, full-screen mode and the tray icon.
//
// Sidebars: AddSidebar puts a widget into a dock widget of the given area (one
// per id; the caption is the dock's title). The program's own panels start as
// designed: Notes, Hyperlinks, Attachments and the Project Folder float,
// hidden, as pop-ups (the first three with their designed sizes); the others
// dock. A panel's caption follows the interface language.
//
// Showing a sidebar (ShowSidebar) opens its side when that is collapsed,
// gives a side narrower than usable its width back and maximises the panel
// (the others of its column keep their title bars). Collapsing a side
// (ToggleDockedSidebars, ToggleSide) hides its panels and shows a strip of
// their captions along the window's edge; a click on a caption opens the side
// with that panel maximised. The side's width (its restore position) comes
// back when it opens. A panel's content never asks more than
// ContentMinimumCap, so that no column of panels pushes the window past the
// screen.
//
// First start (no saved layout): Inbox on the left; on the right Icons
// maximised above Metadata and Filter; both sides DefaultSideWidth wide.
//
// Layouts: a layout is the window's toolbar and dock state
// (QMainWindow::saveState) plus "TabPos" (0 tabs on top, 1 at the bottom),
// "RSpliterRestorePos" and "LSpliterRestorePos", the panels of a
// collapsed side ("LCollapsedPanels", "RCollapsedPanels",
// "BCollapsedPanels": their ids, comma-separated) and the docked panels'
// states ("PanelStates": "id:state", comma-separated; 0 restored,
// 1 minimised, 2 maximised), in one section of
// desktop.ini named after the layout. "LastLayout" (the state at exit) and
// "FullScreenLayout~Internal" (the state before full screen) are internal and
// never listed. A layout that is missing, from an older version or damaged is
// ignored: the window keeps what it has.
//
// Panels: every sidebar sits in a TmtDockablePanel. The panels named in
// PanelMenuIds get the panel menu (undock, dock again, left, right, and the
// right-side toggle). A left click anywhere in the main window hides the
// floating panels, except the panels named in NonAutoHideIds. A dock whose
// visible panels change maximises its only visible panel, and opens its last
// panel when all are minimised. A sidebar added with AddLazySidebar gets its
// form the first time its panel shows (and is not minimised). When the
// program becomes active again, the form of each visible floating panel gets
// the keys of that panel's window. A floating panel that is shown to take the
// keys (FocusPanel) gets them, also under a window manager, and gives them
// back to the main window when it hides.
//
// GUI thread only; owned by the main window.

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

class QDockWidget;
class QMainWindow;
class QPoint;
class QRect;
class TmtDockablePanel;
class TmtDockCaptionStrip;
class TmtKeyHandover;
class QSystemTrayIcon;
class QTabWidget;
class QWidget;

class TmtDockAreas : public QObject {
    Q_OBJECT
public:
    static const QString LastLayoutName;
    static const QString FullScreenLayoutName;
    // The state version written with every layout; older states are refused.
    static constexpr int StateVersion = 25;
    // How long the tray balloon shows.
    static constexpr int TrayMessageMs = 5000;
    // The width of a side at first start and when it has no width of its own.
    static constexpr int DefaultSideWidth = 250;
    // The most a panel's content asks of its column (pixels).
    static constexpr QSize ContentMinimumCap { 180, 48 };

    // aDesktopIni empty: TmtAppPaths::GetDesktopIniFile().
    TmtDockAreas(QMainWindow* aWindow, QTabWidget* aTabs, const QString& aDesktopIni = QString());
    ~TmtDockAreas() override;

    // ---- Sidebars --------------------------------------------------------------
    // Docks aWidget under aId (the dock's object name) with aCaption in aArea
    // (left, right or bottom); an id given before gets the new widget and
    // caption in its existing dock. The dock owns the widget.
    QDockWidget* AddSidebar(const QString& aId, const QString& aCaption, QWidget* aWidget,
        Qt::DockWidgetArea aArea = Qt::RightDockWidgetArea);
    // Like AddSidebar, but the form comes from aCreate when the panel first
    // has room for it (visible and not minimised), not before.
    QDockWidget* AddLazySidebar(const QString& aId, const QString& aCaption,
        std::function<QWidget*()> aCreate, Qt::DockWidgetArea aArea = Qt::RightDockWidgetArea);
    // Whether a lazy sidebar's form is still to be created.
    bool SidebarFormPending(const QString& aId) const;
    // Creates a lazy panel's form when it has room; True when it has one.
    bool EnsureSidebarForm(QDockWidget* aDock);
    // Creates the forms of all panels that have room for them.
    void EnsureEmbeddedFormIsVisibleForVisibleDockablePanels();
    QDockWidget* Sidebar(const QString& aId) const;
    QList<QDockWidget*> Sidebars() const;
    // Shows a sidebar: a docked one opens its collapsed side, gets a usable
    // width and is maximised (aMaximize) or at least restored; a floating one
    // is restored and at least 150 x 150. With aToggle a docked sidebar that
    // is the only one of its side and shows maximised is hidden instead.
    void ShowSidebar(const QString& aId, bool aToggle, bool aMaximize = true);
    // Collapses or opens one side; False (with the alert "No docked panels on
    // this side") when the side has no docked sidebar to show.
    bool ToggleDockedSidebars(bool aLeft);
    bool ToggleSide(Qt::DockWidgetArea aArea);
    bool SideCollapsed(bool aLeft) const
    {
        return SideCollapsed(aLeft ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea);
    }
    bool SideCollapsed(Qt::DockWidgetArea aArea) const;
    // The caption strip of a side (nullptr before the side first collapsed).
    TmtDockCaptionStrip* CaptionStrip(Qt::DockWidgetArea aArea) const;
    // The width the side gets back when opened (0: none remembered).
    int RestorePos(bool aLeft) const { return FRestorePos[aLeft ? 0 : 1]; }
    // Current width of a side's docks (0 when none shows); the bottom side's height.
    int SideWidth(bool aLeft) const
    {
        return SideWidth(aLeft ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea);
    }
    int SideWidth(Qt::DockWidgetArea aArea) const;
    // Hides the floating sidebars except aKeep and those of NonAutoHideIds.
    void HideFloatingPanels(QDockWidget* aKeep = nullptr);
    // Places a floating panel at a topic (screen rectangle aTopic): below its
    // left edge when it fits into the screen's work area, else moved left
    // and/or above the topic; always wholly inside the work area (a topic
    // far outside it puts the panel at the nearest edge), never at negative
    // coordinates. aScheduler: a calendar or Gantt view is active (the panel
    // goes 4 pixels lower above).
    void PlaceFloatingPanelAtTopic(QDockWidget* aPanel, const QRect& aTopic, bool aScheduler = false);
    // Fits a floating panel into the screen's work area; its size is at least
    // aMinSize. True when it had to shrink.
    bool ClampFloatingPanelIntoWorkArea(QDockWidget* aPanel, const QSize& aMinSize);
    // Floating panels only: the size becomes the current one times aFactor
    // (truncated) until UndoEnlarge divides it again.
    void EnlargeFloatingPanel(QDockWidget* aPanel, double aFactor);
    void UndoEnlarge(QDockWidget* aPanel);
    // The enlargement kept for a panel (factor x 10000; 0: none).
    int EnlargeTag(const QString& aId) const { return FEnlargeTag.value(aId); }
    // The side whose splitter (the gap between its docked panels and the map
    // tabs) lies at aPos (main-window pixels); NoDockWidgetArea for none. A
    // middle click on a side's splitter, or on the caption strip of a
    // collapsed side, collapses or opens that side (ToggleSide); both show
    // SplitterHint as their hint.
    Qt::DockWidgetArea SplitterAt(const QPoint& aPos) const;
    static QString SplitterHint();
    // Each visible floating panel's form gets the keys of its window.
    void FocusFloatingPanels();
    // Gives the keys to aControl, a control of the shown panel aPanel. A
    // floating panel is a window of its own: it is raised and activated, and
    // keys typed before the window system hands it the keyboard go on to
    // aControl (TmtKeyHandover), not to the map. When that panel hides while
    // it has the keys, the main window gets them back, on the control that
    // had them before (the map when that is gone).
    void FocusPanel(QDockWidget* aPanel, QWidget* aControl);
    TmtKeyHandover* KeyHandover() const { return FKeyHandover; }
    static const QStringList PanelMenuIds;
    static const QStringList NonAutoHideIds;

    // ---- Layouts -----------------------------------------------------------------
    const QString& DesktopIni() const { return FDesktopIni; }
    // Saved layouts without the internal ones, sorted.
    QStringList LayoutNames() const;
    bool SaveLayout(const QString& aName);
    // False (window unchanged) when the layout is missing or unreadable.
    bool LoadLayout(const QString& aName);
    bool DeleteLayout(const QString& aName);
    const QString& CurrentDesktopName() const { return FCurrentDesktopName; }
    // A non-empty name loads that layout.
    void SetCurrentDesktopName(const QString& aName);
    // Start: loads "LastLayout" unless the saved layouts are of an older
    // version (then an alert says so) or desktop.ini does not exist; then the
    // first-start layout is made (see above).
    void LoadStartLayout();
    // The first-start layout.
    void ApplyFirstStartLayout();
    // Both sides DefaultSideWidth wide (kept while the window gets its first
    // size from the window manager).
    void ApplyDefaultWidths();
    // Exit: saves "LastLayout" and marks the layouts as current.
    void SaveExitLayout();

    // ---- Full screen and tray ---------------------------------------------------------
    bool FullScreen() const { return FFullScreen; }
    void SetFullScreen(bool aOn);
    // Text of the full-screen command's shortcut for the hint ("F11").
    QString FullScreenKeyText;
    bool TrayAvailable() const;
    // Hides the window into the tray with a balloon; without a tray the window
    // is minimised as usual.
    void MinimizeToTray();
    void RestoreMainForm();
    bool InTray() const { return FInTray; }
    // The tray balloon last asked for (text and milliseconds).
    QString LastTrayMessage;
    int LastTrayMessageMs = 0;

Q_SIGNALS:
    // The saved layouts changed (the Desktop menu refills).
    void LayoutsChanged();
    // A lazy sidebar's form was just created and placed into its panel.
    void SidebarFormCreated(const QString& aId, QWidget* aForm);

protected:
    // A left press in the main window hides the floating panels; the window's
    // first resizes keep the default dock widths; a window of the program that
    // goes (a dialog, a floating panel) leaves no grab of the mouse or the
    // keys behind.
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    // A saved layout that failed the check before restoreState: reported, and
    // desktop.ini as it was kept beside it before the layout leaves it.
    void SetDamagedLayoutAside(const QString& aName, const QString& aWhy);
    // The docked panels' states kept with a layout ("id:state,..."; states of
    // TmtDockablePanel::TPanelState), and their return.
    static QHash<QString, int> SavedPanelStates(const QString& aText);
    void ApplyPanelStates(const QHash<QString, int>& aStates);
    // A hint request or a middle press on a splitter (see SplitterAt); True
    // when it was one and is answered.
    bool SplitterEvent(QWidget* aWidget, QEvent* aEvent);
    void SetDefaultWidths();
    QList<QDockWidget*> DocksIn(Qt::DockWidgetArea aArea, bool aVisibleOnly) const;
    // Panels of a side in their order along the side (top to bottom, left to right).
    QList<QDockWidget*> InSideOrder(QList<QDockWidget*> aDocks) const;
    void OpenSide(Qt::DockWidgetArea aArea);
    void CollapseSide(Qt::DockWidgetArea aArea);
    TmtDockCaptionStrip* EnsureCaptionStrip(Qt::DockWidgetArea aArea);
    // The strips show exactly for the collapsed sides.
    void SyncCaptionStrips();
    // Docks that gained or lost a panel: the only visible panel of a dock is
    // maximised; when all of a dock's panels are minimised, the last opens.
    // aPanelsChanged: a panel showed, hid or moved (else only forms are due).
    void ScheduleDockCheck(bool aPanelsChanged = true);
    void CheckDocks(bool aPanelsChanged);
    // Runs a scheduled check now (nothing when none is due).
    void RunDockCheck();

    QMainWindow* FWindow;
    QTabWidget* FTabs;
    QString FDesktopIni;
    QMap<QString, QPointer<QDockWidget>> FDocks;
    // Per side: left, right, bottom.
    QList<QPointer<QDockWidget>> FCollapsed[3];
    int FRestorePos[3] = { 0, 0, 0 };
    QPointer<TmtDockCaptionStrip> FStrips[3];
    QString FCurrentDesktopName;
    bool FFullScreen = false;
    bool FInTray = false;
    bool FDefaultWidthsFollow = false;
    QSystemTrayIcon* FTray = nullptr;
    bool FDockCheckQueued = false;
    bool FDockPanelsChanged = false;
    QPointer<TmtDockablePanel> FAutoMaximized;
    QHash<QString, int> FEnlargeTag;
    QHash<QString, std::function<QWidget*()>> FPendingForms;
    TmtKeyHandover* FKeyHandover;
    // The floating panel that took the keys (FocusPanel), and the control of
    // the main window that had them before.
    QPointer<QDockWidget> FKeysPanel;
    QPointer<QWidget> FKeysBack;
    void GiveKeysBack();
};
