#pragma once

// The main window's own shortcut walk. The menu bar does not fire shortcuts by
// itself: for a key, every top-level item (a menu of the menu bar, or an item
// of a toolbar) is searched depth first for the first item whose action has
// the key among its shortcuts; that action is updated and run when it is
// enabled. One key runs one command: the walk stops at the first action that
// ran, so a key bound in two menus (Redo and Document on Ctrl+Y) runs the one
// of the earlier menu while it is enabled (Redo while there is something to
// redo) and the later one otherwise. A command hidden from the menus still
// answers its key (Close on Ctrl+W). GUI thread only.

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
    // Walks aTops until an action runs; aMatched (optional) tells whether any
    // item had the key. True when an action ran.
    static bool Dispatch(const QList<QAction*>& aTops, const QKeySequence& aKey, const TRunner& aRun,
        bool* aMatched = nullptr);
    // The default runner: an enabled action is triggered.
    static bool RunPlain(QAction* aAction);
};
