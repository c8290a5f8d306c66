/*
 * Small stateless routines that query or change the widgets, actions and panels a caller hands in.
 * Searches run on Qt's own structures: the menus hanging off actions, and the parent and child
 * links of widgets. Most routines answer a null argument with false, nullptr or no action, while
 * LockWindowUpdate and FindFormByParent treat it as a caller's error. Where a window's flags or
 * state change, sizes are read and set in a fixed order around that change.
 */
#include "kz/widgets/mtHelperCtrlU.h"

#include "platform/mtExceptions.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>

namespace {

// Starts at index 1 because shortcut() is the first entry of shortcuts(), which FindBelow compares
// itself.
bool HasSecondaryShortcut(const QAction* aItem, const QKeySequence& aShortcut)
{
    const QList<QKeySequence> all = aItem->shortcuts();
    for (int i = 1; i < all.size(); ++i)
        if (all[i] == aShortcut)
            return true;
    return false;
}

QList<QAction*> SubItems(const QAction* aItem)
{
    return aItem->menu() ? aItem->menu()->actions() : QList<QAction*>();
}

// A child's own match wins over anything below it, and its whole branch is searched before its
// next sibling. An empty aShortcut equals the shortcut of an item that has none, so it finds the
// first such item.
QAction* FindBelow(QAction* aItem, const QKeySequence& aShortcut)
{
    for (QAction* child : SubItems(aItem)) {
        if (child->shortcut() == aShortcut || HasSecondaryShortcut(child, aShortcut))
            return child;
        if (!SubItems(child).isEmpty())
            if (QAction* found = FindBelow(child, aShortcut))
                return found;
    }
    return nullptr;
}

} // namespace

QAction* TmtHelperWidgets::FindToolbarItem(QAction* aRoot, const QKeySequence& aShortcut)
{
    if (!aRoot)
        return nullptr;
    if (aRoot->shortcut() == aShortcut)
        return aRoot;
    return FindBelow(aRoot, aShortcut);
}

bool TmtHelperWidgets::HasMenuItemVisible(const QMenu* aMenu)
{
    if (!aMenu)
        return false;
    for (const QAction* a : aMenu->actions())
        if (a->isVisible())
            return true;
    return false;
}

bool TmtHelperWidgets::HasToolItemVisible(const QToolBar* aToolbar)
{
    if (!aToolbar)
        return false;
    for (const QAction* a : aToolbar->actions())
        if (a->isVisible())
            return true;
    return false;
}

void TmtHelperWidgets::SelectNextTab(QTabWidget* aTabCtrl, int aStep)
{
    if (!aTabCtrl || aTabCtrl->count() == 0)
        return;
    // Overshoot is not carried over: with 5 tabs and tab 4 current, a step of 3 gives 7 and
    // selects tab 0, not 2.
    int i = aTabCtrl->currentIndex() + aStep;
    if (i >= aTabCtrl->count())
        i = 0;
    else if (i < 0)
        i = aTabCtrl->count() - 1;
    aTabCtrl->setCurrentIndex(i);
}

int TmtHelperWidgets::GetScrollBarSize(bool IsVert)
{
    QScrollBar bar(IsVert ? Qt::Vertical : Qt::Horizontal);
    const int extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &bar);
    // A horizontal bar's arrow buttons are as wide as the bar is high.
    return extent;
}

bool TmtHelperWidgets::IsParentOfControl(const QWidget* aChild, const QWidget* aParent)
{
    if (!aChild || !aParent)
        return false;
    // The walk does not stop at a window, so a dialog also counts as below the widget that owns
    // it.
    for (const QWidget* w = aChild->parentWidget(); w; w = w->parentWidget())
        if (w == aParent)
            return true;
    return false;
}

void TmtHelperWidgets::LockWindowUpdate(QWidget* aCtrl, bool aLock)
{
    if (!aCtrl)
        throw EAssertionFailed(QStringLiteral("LockWindowUpdate (src/Common/MyUtils, line 943)"));
    aCtrl->setUpdatesEnabled(!aLock);
    if (!aLock)
        aCtrl->repaint();
}

QWidget* TmtHelperWidgets::FindFormByParent(QWidget* aParent)
{
    mtAssert(aParent != nullptr, "src/Common/MyUtils", 1279);
    for (QObject* o : aParent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // The casts also catch a dialog or main window embedded as a plain child, for which
        // isWindow() is false.
        if (w && (w->isWindow() || qobject_cast<QDialog*>(w) || qobject_cast<QMainWindow*>(w)))
            return w;
    }
    return nullptr;
}

void TmtHelperWidgets::HideWinTitleBar(QWidget* aForm, bool bHide)
{
    if (!aForm)
        return;
    const bool visible = aForm->isVisible();
    if (bHide) {
        // Measured while the title bar is still there: a client height of 400 under a 30 pixel
        // frame gives 430, the new client height.
        const int outer = aForm->frameGeometry().height();
        aForm->setWindowFlag(Qt::FramelessWindowHint, true);
        aForm->resize(aForm->width(), outer);
    } else {
        const int client = aForm->height();
        aForm->setWindowFlag(Qt::FramelessWindowHint, false);
        // The frame can be measured only on a shown window, so it is shown before the subtraction:
        // 430 less 30 gives 400 again.
        if (visible)
            aForm->show();
        const int frame = aForm->frameGeometry().height() - aForm->height();
        aForm->resize(aForm->width(), std::max(1, client - frame));
    }
    if (visible)
        aForm->show(); // changing window flags hides a window
}

bool TmtHelperWidgets::IsDockablePanelRestored(const TmtDockablePanel* aPanel)
{
    return aPanel && aPanel->PanelState() == TmtDockablePanel::dpsRestored;
}

void TmtHelperWidgets::MaximizeDockablePanel(TmtDockablePanel* aPanel)
{
    if (aPanel)
        aPanel->SetPanelState(TmtDockablePanel::dpsMaximized);
}

void TmtHelperWidgets::RestoreUndockablePanel(TmtDockablePanel* aPanel, int AMinHeight, int AMinWidth)
{
    if (!aPanel || !aPanel->isFloating())
        return;
    // Restored first, so the minimums are compared with the size the panel has after the state
    // change.
    aPanel->SetPanelState(TmtDockablePanel::dpsRestored);
    aPanel->setUpdatesEnabled(false);
    // Each dimension only grows: 300 x 150 with minimums of 200 wide and 250 high becomes 300 x
    // 250.
    aPanel->resize(std::max(aPanel->width(), AMinWidth), std::max(aPanel->height(), AMinHeight));
    aPanel->setUpdatesEnabled(true);
}
