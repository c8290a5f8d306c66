#pragma once

// The widget routines of the utility object: toolbar and menu items, tabs,
// scroll bars, window chains, redraw locking, title bars and dockable panels.
// (The widget-free picture and key routines are TmtHelperCtrl, common/MyUtilsCtrl.h.)
// GUI thread only.

#include "kz/widgets/mtDockablePanel.h"

#include <QKeySequence>

class QAction;
class QMenu;
class QTabWidget;
class QToolBar;

class TmtHelperWidgets {
public:
    TmtHelperWidgets() = delete;

    // aRoot when its shortcut is aShortcut; otherwise, for each sub-item in order,
    // the sub-item when its shortcut is aShortcut or one of its further (secondary)
    // shortcuts is; after checking a sub-item that has sub-items, a depth-first
    // search below it. nullptr when nothing matches.
    static QAction* FindToolbarItem(QAction* aRoot, const QKeySequence& aShortcut);
    // At least one direct item is visible.
    static bool HasMenuItemVisible(const QMenu* aMenu);
    static bool HasToolItemVisible(const QToolBar* aToolbar);
    // Moves the current tab by aStep, wrapping past either end.
    static void SelectNextTab(QTabWidget* aTabCtrl, int aStep);
    // Width of a vertical scroll bar, or the arrow width of a horizontal one.
    static int GetScrollBarSize(bool IsVert);
    // aParent is on aChild's parent chain (aChild itself does not count).
    static bool IsParentOfControl(const QWidget* aChild, const QWidget* aParent);
    // Stops (aLock) or resumes drawing of aCtrl; resuming repaints it with its
    // children. Calls do not nest. aCtrl must not be nil (EAssertionFailed).
    static void LockWindowUpdate(QWidget* aCtrl, bool aLock);
    // The first form (a window, dialog or main window) whose parent is aParent.
    // aParent must not be nil (EAssertionFailed).
    static QWidget* FindFormByParent(QWidget* aParent);
    // Hiding removes the title bar and makes the client height the former outer
    // height; showing restores the title bar and makes the outer height the
    // former client height.
    static void HideWinTitleBar(QWidget* aForm, bool bHide);
    static bool IsDockablePanelRestored(const TmtDockablePanel* aPanel);
    // Maximises the panel when it is restored or minimised.
    static void MaximizeDockablePanel(TmtDockablePanel* aPanel);
    // A floating panel only: restores it and raises its size to the minimums.
    static void RestoreUndockablePanel(TmtDockablePanel* aPanel, int AMinHeight, int AMinWidth);
};
