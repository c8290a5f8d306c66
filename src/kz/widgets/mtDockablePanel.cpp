#include "kz/widgets/mtDockablePanel.h"

#include <QMainWindow>

TmtDockablePanel::TmtDockablePanel(const QString& aTitle, QWidget* aParent)
    : QDockWidget(aTitle, aParent)
{
}

bool TmtDockablePanel::IsVisible() const
{
    // A dock hides the panels it tabs away or collapses: isVisible covers both.
    return isVisible() && !visibleRegion().isNull();
}

void TmtDockablePanel::NotifyChildForm(TDockablePanelNotifyMsg aMsg)
{
    const QObjectList kids = children(); // snapshot: an observer may add children
    for (QObject* child : kids)
        if (auto* observer = dynamic_cast<IDockablePanelObserver*>(child))
            observer->NotifyDockablePanelMsg(aMsg);
}

void TmtDockablePanel::Loaded() { NotifyChildForm(dpmLoaded); }

void TmtDockablePanel::resizeEvent(QResizeEvent* aEvent)
{
    QDockWidget::resizeEvent(aEvent);
    NotifyChildForm(dpmResized);
}

void TmtDockablePanel::enterEvent(QEnterEvent* aEvent)
{
    QDockWidget::enterEvent(aEvent);
    Q_EMIT MouseEnter();
}

void TmtDockablePanel::leaveEvent(QEvent* aEvent)
{
    QDockWidget::leaveEvent(aEvent);
    Q_EMIT MouseLeave();
}

void TmtDockablePanel::ShowContent(bool aShow)
{
    if (QWidget* w = widget())
        w->setVisible(aShow);
}

void TmtDockablePanel::SetPanelState(TPanelState aState)
{
    if (aState == FPanelState)
        return;
    FPanelState = aState;
    if (isFloating()) {
        switch (aState) {
        case dpsMaximized:
            showMaximized();
            break;
        case dpsMinimized:
            showMinimized();
            break;
        default:
            showNormal();
            break;
        }
        return;
    }
    ShowContent(aState != dpsMinimized);
    if (aState != dpsMaximized)
        return;
    auto* main = qobject_cast<QMainWindow*>(parentWidget());
    if (!main)
        return;
    const Qt::DockWidgetArea area = main->dockWidgetArea(this);
    for (auto* other : main->findChildren<TmtDockablePanel*>(Qt::FindDirectChildrenOnly))
        if (other != this && !other->isFloating() && main->dockWidgetArea(other) == area)
            other->SetPanelState(dpsMinimized);
}
