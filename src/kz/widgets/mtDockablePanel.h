#pragma once

// Side panels of the main window: a dock widget that tells its child form when
// it was loaded or resized, and signals when the mouse enters or leaves it.
//
// Its title bar carries the caption and buttons to minimise, maximise (or
// restore), float or dock again and close the panel; panels with a panel menu
// (EnablePanelMenu) get a menu button too, whose menu moves the panel:
// "&Undock" floats it, "&Dock as a Sidebar" docks a floating panel where it
// was docked last (the right side when never), "On &Left" and "On &Right" dock
// it on that side. A double click on the caption maximises a docked panel;
// with SetCaptionClickMaximizes a single click right of the caption's text
// does too.
//
// A minimised docked panel keeps its title bar only; its content is hidden
// but keeps no say in the width of its dock (a dock column keeps its width
// whatever its panels' states). The content's minimum size is limited
// (LimitContentMinimum), so a column of many panels never asks more room than
// a screen has.

#include <QDockWidget>
#include <QPointer>

class QAction;
class QMainWindow;
class QMenu;
class QToolButton;

enum TDockablePanelNotifyMsg : int { dpmLoaded, dpmResized };

// Implemented by forms placed in a TmtDockablePanel (the sidebars).
class IDockablePanelObserver {
public:
    virtual ~IDockablePanelObserver() = default;
    virtual void NotifyDockablePanelMsg(TDockablePanelNotifyMsg aMsg) = 0;
};

// Lays out the docks of aWindow now, each panel within its size limits
// (a panel just shown again would keep its old size for one layout pass).
void RefitDocks(QMainWindow* aWindow);
// Divides a dock area among its visible panels: a minimised panel keeps its
// title bar, the open ones share the rest alike (nothing for panels tabbed
// together).
void DivideDock(QMainWindow* aWindow, Qt::DockWidgetArea aArea);

class TmtDockablePanel : public QDockWidget {
    Q_OBJECT
public:
    enum TPanelState : int { dpsRestored, dpsMinimized, dpsMaximized };

    explicit TmtDockablePanel(const QString& aTitle = QString(), QWidget* aParent = nullptr);

    // Shown, and not hidden by its dock (a tabbed-away panel is not visible).
    bool IsVisible() const;
    // Calls NotifyDockablePanelMsg on every direct child that implements
    // IDockablePanelObserver, in child order.
    void NotifyChildForm(TDockablePanelNotifyMsg aMsg);
    // To be called once the panel and its child form are built: tells the child
    // form dpmLoaded.
    void Loaded();

    // Minimised panels show their title bar only; a maximised docked panel
    // minimises the other panels of its dock area, and restoring it restores
    // them; floating panels use their window's own states.
    TPanelState PanelState() const { return FPanelState; }
    void SetPanelState(TPanelState aState);
    // A minimised panel's title bar stays; it shows its content no more.
    bool IsMinimized() const { return FPanelState == dpsMinimized; }

    // ---- Panel menu and moves ----------------------------------------------------
    // Gives the panel its menu button (see above); the menu exists from then on.
    void EnablePanelMenu();
    QMenu* PanelMenu() const { return FPanelMenu; }
    // The menu's items (nullptr without a panel menu).
    QAction* UndockItem() const { return FUndock; }
    QAction* DockItem() const { return FDock; }
    QAction* OnLeftItem() const { return FOnLeft; }
    QAction* OnRightItem() const { return FOnRight; }
    // The moves of the panel menu; each is a no-op outside a main window.
    void Undock();
    void DockAsSidebar();
    void DockOn(Qt::DockWidgetArea aArea);
    // The dock area the panel sat in last (right when never docked).
    Qt::DockWidgetArea LastDockArea() const { return FLastArea; }
    // Whether the title bar offers minimise and maximise.
    void SetMinMaxButtons(bool aShow);
    QToolButton* TitleButton(const QString& aObjectName) const;
    // A click into the caption's empty part (right of the text) maximises
    // the docked panel.
    void SetCaptionClickMaximizes(bool aOn);
    bool CaptionClickMaximizes() const { return FCaptionClick; }
    // A panel minimised beside other panels (in the bottom dock, or split
    // side by side) collapses into a narrow strip with its caption upright.
    void SetVerticalCaption(bool aOn);
    bool VerticalCaptionShown() const { return FVerticalTitle; }
    // Minimise is offered only while the panel floats (in its own window).
    void SetMinimizeOnlyFloating(bool aOn);
    // The content may shrink to aCap (pixels) even where its own layout asks
    // more; a smaller minimum of its own stays. Called once a content is set.
    void LimitContentMinimum(const QSize& aCap);
    // The language key of the caption: another interface language gives the
    // panel that key's text (the current caption when the key has none).
    void SetCaptionKey(const QString& aKey) { FCaptionKey = aKey; }
    const QString& CaptionKey() const { return FCaptionKey; }

    // Without a content yet (a sidebar made on first show), the title bar's
    // size: never the invalid size a dock column cannot share space with.
    QSize sizeHint() const override;

    // Hidden while its title bar is held and dragged (by the program, or
    // its window closed), the panel first ends the drag where it began: the
    // mouse grab of the drag would otherwise stay with a window nobody sees
    // and take every later click of the main window.
    void setVisible(bool aVisible) override;

Q_SIGNALS:
    void MouseEnter();
    void MouseLeave();
    // The panel moved into a dock area or out to float.
    void PanelMoved();
    // Minimised, maximised or restored.
    void PanelStateChanged();

protected:
    void changeEvent(QEvent* aEvent) override;
    void closeEvent(QCloseEvent* aEvent) override;
    void resizeEvent(QResizeEvent* aEvent) override;
    void enterEvent(QEnterEvent* aEvent) override;
    void leaveEvent(QEvent* aEvent) override;

private:
    // Ends a drag of the title bar (and its mouse grab) as if it never began.
    void EndTitleDrag();
    // Minimised: the content hides and takes no room across its dock
    // (aVertical: an upright strip, else a strip across); else it shows as
    // before.
    void CollapseContent(bool aCollapse, bool aVertical);
    void BuildTitleBar();
    void UpdateTitleBar();
    QMainWindow* MainWindow() const;
    bool SideBySide() const;
    void SetVerticalTitle(bool aOn);
    void UpdateStrip();
    TPanelState FPanelState = dpsRestored;
    Qt::DockWidgetArea FLastArea = Qt::RightDockWidgetArea;
    QWidget* FTitleBar = nullptr;
    QMenu* FPanelMenu = nullptr;
    QAction* FUndock = nullptr;
    QAction* FDock = nullptr;
    QAction* FOnLeft = nullptr;
    QAction* FOnRight = nullptr;
    bool FMinMax = true;
    bool FCaptionClick = false;
    bool FVerticalCaption = false;
    bool FVerticalTitle = false;
    bool FMinimizeOnlyFloating = false;
    QString FCaptionKey;
    // The content's own constraints while it is collapsed.
    struct TSavedContent {
        QPointer<QWidget> Widget;
        QSize MinSize;
        QSize MaxSize;
        bool RetainSize = false;
    } FSaved;
};
