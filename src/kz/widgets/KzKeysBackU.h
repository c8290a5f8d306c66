#pragma once

// The keys after a window that the program showed over another closes (a
// progress window, a message box, a pop-up, a dialog): they go back at once
// to the window that had them before it opened, to the control that was
// focused there.
//
// Under a window manager the activation of a window is asked for and comes
// some time later; until then the window system, and Qt with it, has no
// window of the program with the keys, or the one that just closed, or one
// the manager picked by itself (the main window after a window over a
// pop-up). What a quick hand types right after the close (Ctrl+S after Esc,
// "x" after a long paste's progress) would land there: in the closed
// window's hidden control, nowhere, or on the map.
//
// KzGiveKeysBack therefore (called when the closing window had the keys,
// KzHadKeys):
//   - makes the control its window's focus and that window Qt's active one
//     at once, so that the next key's dispatch sees the control focused;
//   - under X11 sets the window system's input focus on that window itself
//     (the server does it in its order of events: a key typed after the close
//     goes there), and tells the window manager (QWidget::activateWindow);
//   - goes on for a short while (GuardMs) watching the keys: a key the
//     window system had sent to the closed window (typed before it closed)
//     or to another window of the program that the manager activated on its
//     own goes to the control as the window's key would, shortcut override
//     first; an activation the manager gives to another window of the
//     program meanwhile is taken back. A mouse press (the person chooses), a
//     focus change the program or the person makes (a control given the
//     focus for any reason but its window's activation: the program's own
//     setFocus, a Tab), a window shown (a dialog the key opened has its
//     keys) or the control's window hiding ends it: from then on the keys
//     go where the program or the person put them, and only what the
//     window manager misroutes was redirected.
//
// GUI thread only.

#include <QPointer>
#include <QWidget>

// The window that has the keys now and its focused control, noted when a
// window opens over it.
class TKzKeysBackMark {
public:
    // Qt's active window now, else aFallback's window (a window the program
    // showed that the window system has not activated yet).
    explicit TKzKeysBackMark(QWidget* aFallback = nullptr);

    QWidget* Window() const { return FWindow.data(); }
    // The control focused in Window() when noted (nullptr: none).
    QWidget* Control() const { return FControl.data(); }

private:
    QPointer<QWidget> FWindow;
    QPointer<QWidget> FControl;
};

// Gives the keys back to aMark's control (its window's focus control when it
// went meanwhile) after aClosing (nullptr: a window not known) has closed
// or is hidden. Nothing happens when the window is gone, hidden or
// disabled. True when the keys went back.
bool KzGiveKeysBack(const TKzKeysBackMark& aMark, QWidget* aClosing);
// The same with the control to have the keys (in its window) named directly.
bool KzGiveKeysBackTo(QWidget* aControl, QWidget* aClosing);

// Whether aClosing (a window hidden or about to hide; nullptr: a window not
// known) had the keys: it is Qt's active window or the window system's focus
// window, or the program is in front with no window of it active (the
// activation was still on its way, or went with the window).
bool KzHadKeys(const QWidget* aClosing);

// How long after the give-back stray keys and activations are followed.
constexpr int KzKeysBackGuardMs = 1500;
