// Menu, skin and dock-panel routines of KzUiUtils.

#include "kz/widgets/KzUiUtils.h"

#include "kz/widgets/mtDockablePanel.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>

void FillMruMenuItems(QMenu* aMruMenu, const QStringList& aMruList, bool aRefill)
{
    if (!aMruMenu || (!aMruMenu->actions().isEmpty() && !aRefill))
        return;
    aMruMenu->clear();
    for (const QString& line : aMruList) {
        QAction* a = aMruMenu->addAction(line);
        a->setData(line);
    }
}

bool HasVisibleSubItem(const QMenu* aMenu)
{
    if (!aMenu)
        return false;
    for (const QAction* a : aMenu->actions()) {
        if (a->isVisible())
            return true;
        if (a->menu() && HasVisibleSubItem(a->menu()))
            return true;
    }
    return false;
}

namespace {
QPalette::ColorGroup GroupOf(TKzSkinState aState)
{
    return aState == kssDisabled ? QPalette::Disabled : QPalette::Active;
}
}

QColor GetSkinToolbarItemTextColor(TKzSkinState aState)
{
    const QPalette pal = QApplication::palette();
    if (aState == kssHot || aState == kssPushed)
        return pal.color(QPalette::Active, QPalette::HighlightedText);
    return pal.color(GroupOf(aState), QPalette::ButtonText);
}

QColor GetSkinPanelColor(TKzSkinState aState)
{
    return QApplication::palette().color(GroupOf(aState), QPalette::Window);
}

bool IsDockablePanelExpanded(const TmtDockablePanel* aPanel)
{
    return aPanel && aPanel->isVisible() && aPanel->PanelState() != TmtDockablePanel::dpsMinimized;
}

int GetDockPanelCount(const QMainWindow* aDock, Qt::DockWidgetArea aArea, bool aVisibleOnly)
{
    if (!aDock)
        return 0;
    int n = 0;
    for (const QDockWidget* d : aDock->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
        if (d->isFloating()
            || (aArea != Qt::NoDockWidgetArea && aDock->dockWidgetArea(const_cast<QDockWidget*>(d)) != aArea))
            continue;
        if (!aVisibleOnly || d->isVisible())
            ++n;
    }
    return n;
}
