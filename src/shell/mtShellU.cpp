#include "shell/mtShellU.h"

#include "controller/mtCbMgrU.h"
#include "controller/mtControllerU.h"
#include "kz/KzExceptionReportU.h"
#include "kz/widgets/KzHintModuleU.h"
#include "shell/ActionsForm.h"
#include "shell/MainFormU.h"
#include "shell/globals/GlobalDM.h"
#include "view/base/mtViewHooksU.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>

TmtShell::TmtShell() = default;

TmtShell::~TmtShell() { DestroyShell(); }

bool TmtShell::CreateShell(const QString& aCommandLineMap)
{
    FGlobal = std::make_unique<TdmGlobal>();
    FMain = std::make_unique<TfrmMain>();
    TmtActionsHost host;
    host.Window = FMain.get();
    host.CloseWindow = [this] {
        if (FMain)
            FMain->close();
    };
    host.ShowHideWelcomePage = [this](bool aShow, bool aHint) {
        if (FMain)
            FMain->ShowHideWelcomePage(aShow, aHint);
    };
    FActions = std::make_unique<TfrmActions>(host);
    FMain->SetActions(FActions.get());
    // The map views' popup menus show the command table's actions.
    TmtViewHooks::Get().FindAction
        = [actions = FActions.get()](const QString& aName) { return actions->Action(aName); };

    TmtAppServices services;
    services.MainForm = FMain.get();
    services.Actions = FActions.get();
    services.GlobalData = FGlobal.get();
    TmtApp::Instance().SetServices(services);

    // The paste commands follow what the clipboard offers.
    TmtCbMgr::Instance().OpenClipboard();
    TfrmActions* actions = FActions.get();
    TmtCbMgr::Instance().OnClipboardDataChanged = [actions] { actions->RequestUpdate(); };

    FMain->ApplySavedBounds();
    FMain->show();
    // Quitting follows the main window only.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(FMain.get(), &TfrmMain::Closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    const QString file = aCommandLineMap;
    QTimer::singleShot(0, FMain.get(), [file] {
        try {
            OpenCommandLineMap(file);
        } catch (...) {
            KzReportCurrentException(QStringLiteral("TfrmMain.Show"));
        }
    });
    return true;
}

void TmtShell::OpenCommandLineMap(const QString& aFileName)
{
    TmtApp& app = TmtApp::Instance();
    if (!aFileName.isEmpty()
        && QFileInfo(aFileName).suffix().compare(QStringLiteral("vbrk"), Qt::CaseInsensitive) == 0
        && QFileInfo(aFileName).isFile())
        app.LoadDocFromFile(aFileName, true, true);
    if (IAppMainForm* main = app.Services().MainForm)
        main->ShowHideWelcomePage(false, false);
}

void TmtShell::DestroyShell()
{
    TmtViewHooks::Get().FindAction = nullptr;
    if (TmtApp* app = TmtApp::AccessInstance(0))
        app->SetServices(TmtAppServices {});
    if (TmtCbMgr* cb = TmtCbMgr::AccessInstance(0)) {
        cb->OnClipboardDataChanged = nullptr;
        cb->CloseClipboard();
    }
    FMain.reset();
    FActions.reset();
    FGlobal.reset();
    // Balloons still showing belong to the windows just closed; they must go
    // while the application object exists (the module's own clean-up runs at
    // quit, which a process that never entered the event loop does not reach).
    TKzHintModule::FreeInst();
}
