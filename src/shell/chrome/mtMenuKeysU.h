#pragma once

// TmtMenuKeys: the menu keys (Alt and a menu's underlined letter) of a window
// that holds more than one menu bar.
//
// The document editor beside the map has a menu bar of its own, in the main
// window. Qt gives each menu bar's keys to the whole window, so a letter that
// two menus share (Alt+F: the window's "File", the editor's "File" and
// "Font") opens them in turn, one per press. The keys go to the part of the
// window that has the keyboard instead: the menu bar nearest to the focused
// control (the editor's while the editor has the keys, else the window's)
// opens its first visible, enabled menu with that letter, every time. A
// letter that the part's menu bar lacks is left to the others. GUI thread
// only.

#include <QObject>

class QAction;
class QKeySequence;
class QMenuBar;
class QWidget;

class TmtMenuKeys : public QObject {
    Q_OBJECT
public:
    // Watches the menu bars of the whole program.
    explicit TmtMenuKeys(QObject* aParent = nullptr);
    ~TmtMenuKeys() override;

    // The visible menu bar nearest to aFocus in its window (aFocus's own
    // parents first, the window's own last); nullptr when none.
    static QMenuBar* BarFor(const QWidget* aFocus);
    // The first visible, enabled item of aBar whose underlined letter is aKey.
    static QAction* ItemFor(const QMenuBar* aBar, const QKeySequence& aKey);

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
};
