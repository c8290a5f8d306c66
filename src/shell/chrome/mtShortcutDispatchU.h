#pragma once

// The main window's own shortcut walk. The menu bar does not fire shortcuts by
// itself: for a key, every top-level item (a menu of the menu bar, or an item
// of a toolbar) is searched depth first for the first item whose action has
// the key among its shortcuts; that action is updated and run when it is
// enabled. Each top-level item runs at most its first match, and the walk
// goes on through all of them: a key bound in two menus (Redo in the Edit
// menu and Document in the Topic menu, both on Ctrl+Y) runs both, in menu
// order. A command hidden from the menus still answers its key (Close on
// Ctrl+W). GUI thread only.

#include <QKeySequence>
#include <QList>
#include <functional>

class QAction;

class TmtShortcutWalk {
public:
    // Updates aAction and runs it when it is enabled; True when it ran.
    using TRunner = std::function<bool(QAction* aAction)>;

    // The first item of aTop's subtree (aTop itself, then its menu's items in
    // order, depth first) whose action has aKey as one of its shortcuts.
    static QAction* FindItem(QAction* aTop, const QKeySequence& aKey);
    // Runs the first match of each of aTops, in order; aMatched (optional)
    // tells whether any item had the key. True when an action ran.
    static bool Dispatch(const QList<QAction*>& aTops, const QKeySequence& aKey, const TRunner& aRun,
        bool* aMatched = nullptr);
    // The default runner: an enabled action is triggered.
    static bool RunPlain(QAction* aAction);
};
