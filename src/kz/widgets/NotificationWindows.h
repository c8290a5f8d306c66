#pragma once

// Toasts: short non-modal messages that slide in at the bottom right of the
// primary screen's work area, stack upwards, fade out after a time-out and never
// take the keyboard focus. TNotificationWindow is the generic toast window,
// TNotificationStack places, animates and closes the toasts it shows.
// GUI thread only (ShowNotification in KzNotificationWindowHelper.h is the
// entry point for other threads).

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class TNotificationStack;
class QPropertyAnimation;

class TNotificationWindow : public QWidget {
    Q_OBJECT
public:
    // A frameless tool window that stays on top, is shown without activation and
    // starts fully transparent (the stack fades it in).
    explicit TNotificationWindow(QWidget* aParent = nullptr);
    ~TNotificationWindow() override;

    // Milliseconds until the toast closes by itself; 0 or less: never. Setting a
    // different value re-arms the close timer; the same value changes nothing.
    int CloseTimeout() const { return FCloseTimeout; }
    void SetCloseTimeout(int aValue);
    // Sets the time-out and starts it again in full, also when it is unchanged.
    void RestartCloseTimeout(int aValue);
    TNotificationStack* Stack() const { return FStack; }
    bool Closed() const { return FClosed; }
    // Milliseconds left of the running time-out; -1 when none runs (focused or
    // hovered, never closing, or closed).
    int CloseTimerRemaining() const { return FCloseTimer.remainingTime(); }

    // The toast may close by itself now: it is not the active window and the
    // mouse is not over it.
    virtual bool CanAutoClose() const;
    // The time-out ran out while the toast was focused or hovered: it waits
    // for the mouse to leave it or for it to lose the focus (no timer runs).
    bool WaitsForRelease() const { return FWaitsForRelease; }
    // Marks the toast closed and lets its stack slide it out; without a stack it
    // is released at once. A second call does nothing.
    void Close();

protected:
    void keyPressEvent(QKeyEvent* aEvent) override; // Esc closes
    void mousePressEvent(QMouseEvent* aEvent) override; // a click may activate the toast
    void changeEvent(QEvent* aEvent) override;
    void closeEvent(QCloseEvent* aEvent) override; // a window-system close goes through Close
    void leaveEvent(QEvent* aEvent) override; // a toast waiting for the mouse to leave
    void moveEvent(QMoveEvent* aEvent) override; // a toast that moved away from under the mouse
    void UpdateCloseTimeout();

private:
    // The window that gets the activation back from a toast the window system
    // activated: a modal dialog, the window active when the toast was shown,
    // the toast's parent window or else a visible main window; null when none.
    QWidget* WindowToHandBack() const;
    friend class TNotificationStack;
    int FCloseTimeout = 0;
    QPointer<TNotificationStack> FStack; // not owned; set by TNotificationStack::Add
    QRect FTarget; // where the current slide ends
    QPointer<QWidget> FFocusOwner; // the active window when the toast was shown
    bool FUserActivated = false;
    bool FClosed = false;
    bool FReleasing = false; // the stack is destroying the window: let closeEvent pass
    bool FWaitsForRelease = false;
    QTimer FCloseTimer; // the full time-out
    QPointer<QPropertyAnimation> FPosAnimation;
    QPointer<QPropertyAnimation> FAlphaAnimation;
};

class TNotificationStack : public QObject {
    Q_OBJECT
public:
    TNotificationStack();
    // Frees the toasts still listed.
    ~TNotificationStack() override;

    // Durations in milliseconds of the slide-in, fade-in, slide-out and fade-out.
    int InPositionAnimationDuration = 1000;
    int InAlphaAnimationDuration = 800;
    int OutPositionAnimationDuration = 500;
    int OutAlphaAnimationDuration = 300;

    // Takes ownership of aWindow, places it just below the bottom right of the
    // work area, shows it without activating it, above the window the person
    // works in (its transient: also above a full-screen window), and moves
    // every toast into place.
    void Add(TNotificationWindow* aWindow);
    // Closes every toast, newest first: with aAnimate through Close, otherwise at once.
    void CloseAll(bool aAnimate);
    // The toasts shown, oldest first (closed ones have left the list).
    const QList<TNotificationWindow*>& Windows() const { return FList; }
    // Where a toast ends its slide-in (for tests and callers that wait for it).
    QRect TargetGeometry(const TNotificationWindow* aWindow) const;

private:
    friend class TNotificationWindow;
    void UpdatePositions();
    void Close(TNotificationWindow* aWindow);
    static QRect WorkArea();

    QList<TNotificationWindow*> FList; // owned until closed or freed
    QList<QPointer<TNotificationWindow>> FLeaving; // closed, sliding out; freed with the stack if still there
};
