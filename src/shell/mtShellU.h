#pragma once

// TmtShell: the application shell the start-up builds (IAppShell). It creates,
// in this order, the global data module, the command table and the main
// window, registers them with the controller, shows the window and, once the
// event loop runs, opens the map named on the command line. DestroyShell
// unregisters them and frees them in the reverse order.

#include "controller/mtStartupU.h"

#include <memory>

class TdmGlobal;
class TfrmActions;
class TfrmMain;

class TmtShell : public IAppShell {
public:
    TmtShell();
    ~TmtShell() override;

    bool CreateShell(const QString& aCommandLineMap) override;
    void DestroyShell() override;

    TfrmMain* MainForm() const { return FMain.get(); }
    TfrmActions* Actions() const { return FActions.get(); }

    // Opens aFileName when it names an existing map file (the extension in any
    // letter case); anything else is ignored without a message. Then the start
    // page shows when no map is open.
    static void OpenCommandLineMap(const QString& aFileName);

private:
    std::unique_ptr<TdmGlobal> FGlobal;
    std::unique_ptr<TfrmMain> FMain;
    std::unique_ptr<TfrmActions> FActions;
};
