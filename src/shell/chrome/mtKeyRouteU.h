#pragma once

// TmtKeyRoute: where a key goes while a control of the main window, or of
// one of its floating panels and pop-ups, has the focus. The window
// (TfrmMain) applies it to every key press; the statement is this:
//
// 1. The focused control's own keys stay its own: a key it claims before any
//    shortcut (a text editor's Ctrl+C, Ctrl+Z or typed character, the notes'
//    Ctrl+B, any command key of the document editor, every key of the open
//    caption editor) goes to it. A key a read-only text control refuses
//    (Paste, Cut, Undo, Bold...) goes nowhere.
// 2. With a map open (an active view container), Ctrl+Tab selects the next
//    map's tab and Ctrl+Shift+Tab the previous one, wrapping at the ends,
//    from any place of the window (its floating panels too), and nothing
//    else happens: no control has the key (an open caption editor ends as
//    leaving it does, keeping its text), with one map neither. Any other
//    key: the active view is offered
//    the key and keeps it when it handles it: every key while its caption
//    editor is open (so Ctrl+S there does nothing), the zoom and scroll keys
//    and the keys that start a caption while its canvas has the focus.
//    The key then goes on to the window's menus only when the focus lies in
//    the tab area (the map view, the outline, the tab row, the window
//    itself with no control focused) and neither the document editor nor
//    the find bar has it. From the document editor, the find bar, the docked
//    and floating panels and the pop-ups (notes, icons, hyperlinks...) the
//    window's commands never run by a key: the control keeps the key or
//    drops it.
// 3. With no map open the key always goes on to the menus; a control outside
//    the tab area has it first, as a key press, and what it leaves unused
//    (keys with Ctrl, Alt or Meta, function keys) comes back to the menus.
// 4. On the menus, each top-level menu runs its first visible, enabled item
//    with the key (TmtShortcutWalk), so a key two menus carry (Ctrl+Y: Redo,
//    then Document) runs both; the formatting toolbar is searched when no
//    menu ran. Qt's own shortcut system never runs the window's commands.
//
// GUI thread only.

#include <QKeySequence>

class QKeyEvent;
class QWidget;

// The part of the main window that has the focus, as the dispatch tells them
// apart.
enum class TmtKeyPlace {
    TabArea, // the tab area outside the document editor and the find bar, or the window itself
    DocEditor, // the active map's document editor
    FindBar, // the active map's find bar
    Elsewhere // a docked or floating panel, a pop-up, a toolbar box, the status bar
};

// What the window does with a key that the focused control does not claim
// and the active view does not keep.
enum class TmtKeyWay {
    Menus, // on to the menus at once
    ControlThenMenus, // the control has it as a key press; unused, on to the menus
    ControlOnly // the control has it; the window's commands do not run
};

class TmtKeyRoute {
public:
    // The place of aFocus in aWindow: aTabArea holds the maps' pages,
    // aDocEditor and aFindBar are the active map's (nullptr when it has none).
    static TmtKeyPlace PlaceOf(const QWidget* aFocus, const QWidget* aWindow, const QWidget* aTabArea,
        const QWidget* aDocEditor, const QWidget* aFindBar);
    // Steps 2 and 3 above: aMapOpen tells whether a view container is active.
    static TmtKeyWay WayOf(bool aMapOpen, TmtKeyPlace aPlace);

    // Step 2's tab keys: 1 for Ctrl+Tab, -1 for Ctrl+Shift+Tab (exactly
    // those modifiers), 0 for any other key.
    static int TabStepOf(const QKeyEvent* aEvent);
    // Shift, Ctrl, Alt, Meta, AltGr and unknown keys: never a command by themselves.
    static bool IsModifierKey(int aKey);
    // No Ctrl, Alt or Meta, and not a function key (F1 to F35).
    static bool IsPlainKey(const QKeyEvent* aEvent);
    // The key with its modifiers as a shortcut (the keypad modifier left out).
    static QKeySequence SequenceOf(const QKeyEvent* aEvent);
    // Asks aFocus, past every event filter, whether it takes aOverride (a
    // shortcut-override event) for itself.
    static bool ControlClaims(QWidget* aFocus, QKeyEvent* aOverride);
    // aFocus is a read-only text control and aEvent one of the editing keys
    // that such a control refuses.
    static bool ControlRefuses(const QWidget* aFocus, const QKeyEvent* aEvent);
};
