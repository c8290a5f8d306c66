#pragma once

// Helpers shared by the controller's units (not for other layers).

#include "controller/mtControllerU.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace mtctl {

// The controller's busy state for a scope; the previous state comes back
// also when an exception leaves the scope.
class TBusyScope {
public:
    explicit TBusyScope(TmtApp& aApp)
        : FApp(aApp)
        , FOld(aApp.GetBusy())
    {
        FApp.SetBusy(true);
    }
    ~TBusyScope() { End(); }
    // Ends the busy state before the scope does (a failure about to be told:
    // the status bar no longer shows work going on over its message).
    void End()
    {
        if (FEnded)
            return;
        FEnded = true;
        FApp.SetBusy(FOld);
    }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

private:
    TmtApp& FApp;
    bool FOld;
    bool FEnded = false;
};

// The Windows language id of the user's locale; Chinese locales keep their
// regional ids (2052, 4100, 1028, 3076, 5124).
int UserLocaleLcid();

} // namespace mtctl
