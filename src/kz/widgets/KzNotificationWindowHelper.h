#pragma once

// The process-wide toast stack and the entry point that the rest of the program
// calls from any thread.

#include "kz/KzTypes.h"

#include <QString>
#include <memory>

class TNotificationStack;
class TKzNotificationWindow;

class TNotificationWindowHelper {
public:
    // The singleton, created on first use (GUI thread). It is freed, with every
    // toast still shown, by FreeInst or when the application is about to quit.
    static TNotificationWindowHelper& Inst();
    static void FreeInst();
    static bool HasInst();

    ~TNotificationWindowHelper();

    // Creates a toast and, with aStacked, shows it on the stack. Without
    // aStacked nothing is created (an unstacked toast could never be seen or
    // closed). The same message of the same kind while it shows is not
    // shown twice: that toast's time-out starts again and it is returned.
    // Returns the toast or nullptr. GUI thread.
    TKzNotificationWindow* ShowNotification(
        const QString& aMsg, TNotificationType aType, int aCloseTimeout, bool aStacked);
    void CloseAllWindows(bool aAnimated);
    TNotificationStack& WindowStack() { return *FWindowStack; }

private:
    TNotificationWindowHelper();
    std::unique_ptr<TNotificationStack> FWindowStack;
};

// Shows a toast; callable from any thread and never waits. A time-out of 10000 ms
// or more becomes 9999 ms; 0 or less keeps the toast until the user closes it.
// On the GUI thread the toast is shown at once; other threads queue the call to
// the GUI thread (calls from one thread keep their order). aShow false: nothing.
// Without an application object the message goes to the standard error stream.
void ShowNotification(
    const QString& aMsg, TNotificationType aType, int aCloseTimeout, bool aStacked, bool aShow);
