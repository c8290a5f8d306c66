#pragma once

// Giving one of the program's windows the keyboard at once, where the window
// manager would give it some time later (a window in front of it closed).
//
// GUI thread only.

class QWindow;

// aWindow becomes Qt's focus window at once (and with it the application's
// active window), the X server's input focus goes to it in the server's
// order of events (KzSetXInputFocus) and the window manager is asked to
// activate it. Nothing when aWindow is null or hidden.
void KzTakeKeyboard(QWindow* aWindow);

// aWindow becomes Qt's focus window at once (and with it the application's
// active window); neither the X server nor the window manager is asked.
// Nothing when aWindow is null or hidden.
void KzSetQtFocusWindow(QWindow* aWindow);

// Under X11: the server's input focus on aWindow now; the keys typed from
// here on go there, whatever the window manager does later. Elsewhere, or
// for a null or hidden window: nothing.
void KzSetXInputFocus(QWindow* aWindow);
