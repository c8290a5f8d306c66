#pragma once

// Side panels of the main window: a dock widget that tells its child form when
// it was loaded or resized, and signals when the mouse enters or leaves it.

#include <QDockWidget>

enum TDockablePanelNotifyMsg : int { dpmLoaded, dpmResized };

// Implemented by forms placed in a TmtDockablePanel (the sidebars).
class IDockablePanelObserver {
public:
    virtual ~IDockablePanelObserver() = default;
    virtual void NotifyDockablePanelMsg(TDockablePanelNotifyMsg aMsg) = 0;
};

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
    // minimises the other panels of its dock area; floating panels use their
    // window's own states.
    TPanelState PanelState() const { return FPanelState; }
    void SetPanelState(TPanelState aState);

Q_SIGNALS:
    void MouseEnter();
    void MouseLeave();

protected:
    void resizeEvent(QResizeEvent* aEvent) override;
    void enterEvent(QEnterEvent* aEvent) override;
    void leaveEvent(QEvent* aEvent) override;

private:
    void ShowContent(bool aShow);
    TPanelState FPanelState = dpsRestored;
};
