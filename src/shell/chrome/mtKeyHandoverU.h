#pragma once

// TmtKeyHandover: the keys of a window that the program has just shown (a
// floating panel) while the window system still gives them to the main
// window.
//
// Under a window manager a newly shown top-level window gets the keyboard
// only when the manager hands it over, some time after the program asked
// (QWidget::activateWindow). Keys typed meanwhile arrive at the main window,
// where the map would take them (a printable key opens the caption editor).
// From Start until the new window is active, every key event aimed at a
// widget of the main window goes on, unchanged and in order, to the control
// of the new window that is to have the keys; shortcuts of the main window do
// not fire meanwhile. The hand-over ends when the new window becomes active,
// hides or goes, or at any mouse press (a person who clicks chooses where the
// keys go).
//
// Offscreen, and without a window manager, the window is active at once and
// nothing is forwarded. GUI thread only.

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

class TmtKeyHandover : public QObject {
    Q_OBJECT
public:
    // aFrom: the main window whose keys are handed on.
    explicit TmtKeyHandover(QWidget* aFrom, QObject* aParent = nullptr);
    ~TmtKeyHandover() override;

    // Hands the keys of aFrom on to aTo (a control of the top-level window
    // aWindow) until aWindow is active; replaces a hand-over in progress.
    // Nothing is handed on when aWindow is active already.
    void Start(QWidget* aWindow, QWidget* aTo);
    void Stop();
    bool Active() const { return FWindow != nullptr; }
    // Key events handed on so far (for tests and traces).
    int Forwarded() const { return FForwarded; }

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    QWidget* FFrom;
    QPointer<QWidget> FWindow;
    QPointer<QWidget> FTo;
    bool FInstalled = false;
    int FForwarded = 0;
};

// TmtKeysBackWatch: the keys of the main window after another window of the
// program went away.
//
// Under a window manager the keyboard can come back to the main window while
// a modal window of the program still shows (a progress window that closes a
// moment later, right after the file dialog before it): Qt then passes the
// activation on to the modal window, which is gone before the manager acts
// on it, and nothing tells Qt again that the main window has the keyboard.
// Typed characters still reach the focused control, but no shortcut, no menu
// key and no command key acts until a click. So whenever a window of the
// program hides, and whenever Qt's active window changes, the watch looks
// again a little later (CheckAfterMs, and once more after RecheckAfterMs): when
// the window system's keyboard focus is on the main window while Qt has the
// keys with no window, or with one that no longer shows, and no modal or
// popup window shows, the keyboard leaves the main window and comes back to
// it, so that the window system reports it to Qt again (X11 only). GUI
// thread only.
class TmtKeysBackWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int CheckAfterMs = 150;
    static constexpr int RecheckAfterMs = 1000;

    explicit TmtKeysBackWatch(QWidget* aMain, QObject* aParent = nullptr);

    void Schedule();
    // The check itself; True when the keyboard was handed to the main window again.
    bool Check();
    // Whether the window system's keyboard focus is on aWindow's own window
    // (X11; False elsewhere).
    static bool HasInputFocus(const QWidget* aWindow);
    // Times the keyboard was handed to the main window again (for tests and traces).
    int Restored() const { return FRestored; }

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    QWidget* FMain;
    QTimer FFirst;
    QTimer FSecond;
    int FRestored = 0;
};
