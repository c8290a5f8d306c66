#pragma once

// The main window's own shortcut walk. The menu bar does not fire shortcuts by
// itself: for a key, every top-level item (a menu of the menu bar, or an item
// of a toolbar) is searched depth first for the first item whose action has
// the key among its shortcuts; that action is updated and, when it is visible
// and enabled, run. Each top-level item contributes at most one action, so one
// key bound in two menus (Redo and Document on Ctrl+Y) runs both, in menu
// order. GUI thread only.

#include <QKeySequence>
#include <QList>
#include <functional>

class QAction;

class TmtShortcutWalk {
public:
    // Updates aAction and runs it when it is visible and enabled; True when it ran.
    using TRunner = std::function<bool(QAction* aAction)>;

    // The first item of aTop's subtree (aTop itself, then its menu's items in
    // order, depth first) whose action has aKey as one of its shortcuts.
    static QAction* FindItem(QAction* aTop, const QKeySequence& aKey);
    // Walks aTops; aMatched (optional) tells whether any item had the key.
    // The result is that of the last action run (False when none ran).
    static bool Dispatch(const QList<QAction*>& aTops, const QKeySequence& aKey, const TRunner& aRun,
        bool* aMatched = nullptr);
    // The default runner: a visible, enabled action is triggered.
    static bool RunPlain(QAction* aAction);
};
