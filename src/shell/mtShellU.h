#pragma once

// TmtShell: the application shell the start-up builds (IAppShell). It creates,
// in this order, the global data module, the command table and the main
// window, registers them with the controller (and the export dialogs and the
// print preview with the export layer), applies the saved skin, chooses the
// interface language from the language folder and the settings, shows the
// window and, once the event loop runs, opens the map named on the command
// line and registers the system-wide hot keys (X11 only). A one-shot
// start-up timer (10 ms) then repaints the window. DestroyShell unregisters
// them and frees them in the reverse order.

#include "controller/mtStartupU.h"

#include <memory>

class TdmGlobal;
class TfrmActions;
class TfrmMain;
class TmtShellExportUi;
class TmtLanguages;
class TmtAppSidebars;
class QTimer;

class TmtShell : public IAppShell {
public:
    TmtShell();
    ~TmtShell() override;

    bool CreateShell(const QString& aCommandLineMap) override;
    void DestroyShell() override;

    TfrmMain* MainForm() const { return FMain.get(); }
    TfrmActions* Actions() const { return FActions.get(); }
    TmtLanguages* Languages() const { return FLanguages.get(); }
    // How many times the start-up timer ran its work (once per shell).
    int StartupRuns() const { return FStartupRuns; }

    // The user chose aLangId from the Language menu: the interface switches,
    // the choice is kept in the settings, and the window follows (title,
    // action captions, skins).
    void ChooseLanguage(int aLangId);

    // Opens aFileName when it names an existing map file (the extension in any
    // letter case); anything else is ignored without a message. Then the start
    // page shows when no map is open.
    static void OpenCommandLineMap(const QString& aFileName);

private:
    std::unique_ptr<TdmGlobal> FGlobal;
    std::unique_ptr<TfrmMain> FMain;
    std::unique_ptr<TmtAppSidebars> FSidebars;
    std::unique_ptr<TfrmActions> FActions;
    std::unique_ptr<TmtShellExportUi> FExportUi;
    std::unique_ptr<TmtLanguages> FLanguages;
    QTimer* FTimerStartupRun = nullptr; // owned by the main window
    int FStartupRuns = 0;

    void LanguageChanged();
    void StartupRun();
};
