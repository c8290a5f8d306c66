#pragma once

// TmtShell: the application shell the start-up builds (IAppShell). It creates,
// in this order, the global data module, the main window, the command table,
// the dialog service and the docked sidebars; applies the saved skin; chooses
// the interface language from the language folder and the settings; registers
// every service the lower layers call through (WireServices); shows the
// window and, once the event loop runs, opens the map named on the command
// line and registers the system-wide hot keys (X11 only). A one-shot
// start-up timer (10 ms) then repaints the window. DestroyShell unregisters
// the services and frees everything in the reverse order.
//
// The services: every interface through which the model, the controller,
// the views and the panels reach the layers above them is a member of
// TmtAppServices (common/mtAppServicesU.h), plus the export layer's dialogs
// and print preview. They are registered in WireServices only, and
// MissingServices() walks the struct and names each one that is not there. A service whose panel or dialog is
// not part of the program yet is listed by PendingServices() instead: it stays empty, and the commands that
// need it wait (TfrmActions, Wait()). A panel that comes adds its registration to WireServices and leaves
// PendingServices.
//
// GUI thread only.

#include "controller/mtStartupU.h"

#include <QStringList>
#include <memory>

class TdmGlobal;
class TfrmActions;
class TfrmMain;
class TmtShellDialogs;
class TmtShellExportUi;
class TmtLanguages;
class TmtAppSidebars;
class TmtShellLinkPanelServices;
class TmtShellTagSelectorServices;
class TmtShellViewServices;
class QTimer;

class TmtShell : public IAppShell {
public:
    TmtShell();
    ~TmtShell() override;

    bool CreateShell(const QString& aCommandLineMap) override;
    void DestroyShell() override;
    // The program shows the splash window while the shell is built; the
    // start-up timer closes it.
    bool ShowSplash = false;

    TfrmMain* MainForm() const { return FMain.get(); }
    TfrmActions* Actions() const { return FActions.get(); }
    TmtShellDialogs* Dialogs() const { return FDialogs.get(); }
    TdmGlobal* GlobalData() const { return FGlobal.get(); }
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

    // The services of the lower layers that are not registered now, as
    // "Struct.Member" ("TmtAppServices.View", "TmtAppServices.Dialogs");
    // the pending ones are not counted. Empty while a shell is wired.
    static QStringList MissingServices();
    // The services (and the dialog-service methods) whose panel or dialog is
    // not part of the program yet, with what provides them.
    static QStringList PendingServices();

    // The tray hot key: to the tray when the window shows, back otherwise.
    void TrayHotKeyPressed();

private:
    std::unique_ptr<TdmGlobal> FGlobal;
    std::unique_ptr<TfrmMain> FMain;
    std::unique_ptr<TmtAppSidebars> FSidebars;
    std::unique_ptr<TfrmActions> FActions;
    std::unique_ptr<TmtShellDialogs> FDialogs;
    std::unique_ptr<TmtShellExportUi> FExportUi;
    std::unique_ptr<TmtLanguages> FLanguages;
    std::unique_ptr<TmtShellViewServices> FViewServices;
    std::unique_ptr<TmtShellLinkPanelServices> FLinkPanelServices;
    std::unique_ptr<TmtShellTagSelectorServices> FTagSelectorServices;
    QTimer* FTimerStartupRun = nullptr; // owned by the main window
    int FStartupRuns = 0;

    // Registers every service of the lower layers; called once by
    // CreateShell. Reports (and asserts in debug builds) a missing one.
    void WireServices();
    // Unregisters them (DestroyShell).
    void UnwireServices();
    void LanguageChanged();
    void StartupRun();
};
