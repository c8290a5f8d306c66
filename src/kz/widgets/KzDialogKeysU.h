#pragma once

// The keys when a dialog of the program closes: they go back, at once, to the
// window and the control that had them before the dialog showed.
//
// For every dialog (a top-level QDialog; not the message boxes and progress
// windows, which give the keys back on their own, and not a window that never
// takes the keys):
//   - when it shows, the active window and its focused control are noted;
//   - when it hides having the keys, that control becomes its window's focus
//     and that window Qt's active one, the X server's input focus goes there
//     and the window manager is asked to activate it, all before the hide
//     returns. Nothing is left to run later: what the program does after the
//     dialog (its own focus change, another window) stays as it does it.
//
// A dialog closed before the window system activated it (Esc typed as it
// opened): the activation that still comes after the close leaves the keys
// where they were just before it (else where they were as the dialog
// showed); a hidden dialog never takes them.
//
// Keys a quick hand typed right after the closing key were already sent by
// the window system to the dialog's window before the program closed it.
// They go on, in their order, to the control that has the keys now (where
// the give-back or the program after it put them), shortcut override first,
// as the window's own key would:
//   - a key Qt hands to the hidden dialog's control;
//   - a key that reaches the program after the dialog's window was
//     destroyed (a dialog on the stack is gone once its exec() returns; Qt
//     drops a key whose window it no longer knows): the X event is
//     re-addressed to the window given the keys before Qt reads it.
// This holds from the dialog's close until another dialog shows or the
// closed one shows again; no key can reach a closed window later than that.
//
// Started with the application (GUI thread only); offscreen nothing reaches
// the X server and the give-back is Qt's alone.

class QWidget;

// Starts the give-back (done with the application's start; again: nothing).
void KzStartDialogKeys();

// Whether aWindow is a dialog that gives the keys back this way.
bool KzDialogGivesKeysBack(const QWidget* aWindow);
