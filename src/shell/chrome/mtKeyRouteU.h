#pragma once

// TmtKeyRoute: the one rule for where a key goes while a control of the main
// window, or of one of its floating panels, has the focus.
//
// - The focused control's own keys stay its own: a key it claims before any
//   shortcut (a text editor's Ctrl+C, Ctrl+Z or typed character, the notes'
//   Ctrl+B, any command key of the document editor) goes to it.
// - A key it refuses stays refused: a read-only text control's editing keys
//   (Paste, Cut, Undo, Bold...) go nowhere, never on to the map.
// - Outside the map's part of the window (the panels, the document editor,
//   the find bar), the control has the key first; a key with Ctrl, Alt or
//   Meta, or a function key, that it leaves unused goes on to the window's
//   dispatch (Ctrl+S saves from the notes). Keys without those modifiers
//   (typing, Return, Insert, Delete, the arrows) stay with the control.
// - In the map's part (the view, the tab area, the window itself) the view
//   and then the window's dispatch have the key before the control's own
//   handling, as the window's keys are the map's there.
//
// The window (TfrmMain) applies the rule; the checks on a single key are here.
// GUI thread only.

#include <QKeySequence>

class QKeyEvent;
class QWidget;

class TmtKeyRoute {
public:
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
