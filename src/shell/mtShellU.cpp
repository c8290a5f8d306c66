#include "shell/mtShellU.h"

#include "common/MyUtilsLang.h"
#include "common/mtAppPathsU.h"
#include "common/mtAppServicesU.h"
#include "controller/AppGlobals.h"
#include "controller/mtAppDocsU.h"
#include "controller/mtAppViewsU.h"
#include "controller/mtCbMgrU.h"
#include "controller/mtControllerU.h"
#include "controller/mtModelServicesU.h"
#include "kz/KzExceptionReportU.h"
#include "kz/KzLangUtilsDkLangProviderU.h"
#include "kz/KzOneTimeExec.h"
#include "kz/KzWaitU.h"
#include "kz/mtUiServices.h"
#include "kz/widgets/KzHintModuleU.h"
#include "kz/widgets/KzNotificationWindowHelper.h"
#include "kz/widgets/KzProgressWindowU.h"
#include "model/commands/mmTopicCommandsU.h"
#include "model/services/mmAppUtilsU.h"
#include "model/services/mmPartsHooksU.h"
#include "model/services/mmTopicMapServicesU.h"
#include "model/settings/AppSettingU.h"
#include "panels/links/mtLinkPanelHooksU.h"
#include "panels/mtAppSidebarsU.h"
#include "panels/richtext/EditorGlobalsModuleU.h"
#include "panels/richtext/mtDocExportStylesU.h"
#include "panels/tags/TagSelectorForm.h"
#include "panels/tasks/mtAppTaskInfoU.h"
#include "platform/mtStartupTraceU.h"
#include "shell/ActionsForm.h"
#include "shell/MMViewCntrU.h"
#include "shell/MainFormU.h"
#include "shell/about/AboutForm.h"
#include "shell/chrome/mtDockAreasU.h"
#include "shell/chrome/mtMainMenusU.h"
#include "shell/export/frmExportDialogsU.h"
#include "shell/files/mtReportPreviewHostU.h"
#include "shell/globals/GlobalDM.h"
#include "shell/mtLanguageU.h"
#include "shell/mtShellDialogsU.h"
#include "shell/mtShellServicesU.h"
#include "shell/support/IssueUploadCommonsU.h"
#include "shell/support/IssueUploadFormU.h"
#include "shell/support/KzVersionCheckHelperU.h"
#include "view/base/AppSkinsU.h"
#include "view/base/BaseMMViewForm.h"
#include "view/base/mtBalloonHintU.h"
#include "view/base/mtViewHooksU.h"
#include "view/canvas/MMViewForm.h"
#include "view/canvas/mtMapCanvas.h"

#include <QApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <utility>

TmtShell::TmtShell() = default;

TmtShell::~TmtShell() { DestroyShell(); }

namespace {

// For the start-up trace: the first paint of a map view's canvas is reported
// ("paint" as it begins, "painted" once the event loop runs again, the
// picture handed to the window system); with the trace's quit option the main
// window then closes. Installed on the application only while tracing, and
// gone after that paint.
class TShellFirstPaintWatch : public QObject {
public:
    explicit TShellFirstPaintWatch(TfrmMain* aMain)
        : QObject(aMain)
        , FMain(aMain)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override
    {
        if (aEvent->type() != QEvent::Paint || FSeen)
            return false;
        // The first paint of the window (its frame, before the map is there).
        if (!FFrameSeen && FMain && aWatched->isWidgetType()
            && static_cast<QWidget*>(aWatched)->window() == FMain) {
            FFrameSeen = true;
            TmtStartupTrace::Mark("frame");
        }
        auto* canvas = aWatched->parent() ? qobject_cast<TmtMapCanvas*>(aWatched->parent()) : nullptr;
        if (!canvas || canvas->viewport() != aWatched)
            return false;
        FSeen = true;
        TmtStartupTrace::Mark("paint");
        QTimer::singleShot(0, this, [this] {
            TmtStartupTrace::Mark("painted");
            TmtStartupTrace::Stop();
            qApp->removeEventFilter(this);
            if (TmtStartupTrace::CloseAfterPaint() && FMain) {
                // The map's tab closed as a person closes it, timed until the
                // event loop runs again.
                AppDocs().CloseActiveViewDocument();
                QTimer::singleShot(0, FMain, [main = FMain] {
                    TmtStartupTrace::Mark("closed");
                    if (main)
                        main->close();
                });
            } else if (TmtStartupTrace::QuitAfterPaint() && FMain) {
                FMain->close();
            }
            deleteLater();
        });
        return false;
    }

private:
    QPointer<TfrmMain> FMain;
    bool FSeen = false;
    bool FFrameSeen = false;
};

// Runs aThen once aWindow is on screen: exposed by the window system (X11
// maps a window some time after show()) and painted, so that long work
// after it (opening a map holds the event loop) does not leave a black
// window. Waits at most a second for the exposure.
class TShellWhenShown : public QObject {
public:
    static void Run(QWidget* aWindow, std::function<void()> aThen)
    {
        QWindow* handle = aWindow->windowHandle();
        if (!handle || handle->isExposed()) {
            aWindow->repaint();
            aThen();
            return;
        }
        new TShellWhenShown(aWindow, handle, std::move(aThen));
    }

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override
    {
        if (aWatched == FHandle && aEvent->type() == QEvent::Expose && FHandle->isExposed())
            // After the window system's own handling of the exposure.
            QTimer::singleShot(0, this, [this] { Fire(); });
        return false;
    }

private:
    TShellWhenShown(QWidget* aWindow, QWindow* aHandle, std::function<void()> aThen)
        : QObject(aWindow)
        , FWindow(aWindow)
        , FHandle(aHandle)
        , FThen(std::move(aThen))
    {
        aHandle->installEventFilter(this);
        QTimer::singleShot(1000, this, [this] { Fire(); });
    }
    void Fire()
    {
        if (!FThen)
            return;
        const std::function<void()> then = std::exchange(FThen, nullptr);
        if (FHandle)
            FHandle->removeEventFilter(this);
        if (FWindow)
            FWindow->repaint();
        deleteLater();
        then();
    }

    QPointer<QWidget> FWindow;
    QPointer<QWindow> FHandle;
    std::function<void()> FThen;
};

} // namespace

bool TmtShell::CreateShell(const QString& aCommandLineMap)
{
    TmtStartupTrace::Mark("settings");
    FGlobal = std::make_unique<TdmGlobal>();
    if (ShowSplash)
        TfrmAbout::ShowSplash();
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
    host.UpdateZoomTexts = [this] {
        if (FMain && FMain->Menus())
            FMain->Menus()->UpdateZoomPercentComboBoxTexts();
    };
    host.IsFullScreen = [this] { return FMain && FMain->FullScreen(); };
    host.ToggleFullScreen = [this] {
        if (FMain)
            FMain->SetFullScreen(!FMain->FullScreen());
    };
    host.ToggleSidebars = [this](bool aLeft) {
        if (FMain)
            FMain->ToggleDockedSidebars(aLeft);
    };
    host.SaveLayout = [this] {
        if (FMain)
            FMain->ExecSaveLayout();
    };
    host.DeleteLayout = [this] {
        if (FMain)
            FMain->ExecDeleteLayout();
    };
    host.ShowOptions = [this] {
        if (FMain)
            FMain->ExecOptions(false);
    };
    host.ShowRelationStyleOptions = [this] {
        if (FMain)
            FMain->ExecOptions(true);
    };
    host.CustomizeToolbars = [this] {
        if (FMain)
            FMain->ExecCustomizeToolbars();
    };
    host.ShowNotes = [this](bool aToggle) {
        if (!FMain)
            return;
        // A visible panel whose editor does not have the keys takes them; one
        // that has them hides and hands them back to the map.
        QDockWidget* dock = FMain->Docks()->Sidebar(QLatin1String(NotesSidebarId));
        QWidget* focus = QApplication::focusWidget();
        if (aToggle && dock && dock->isVisible() && focus && dock->isAncestorOf(focus))
            FMain->ShowNotesPanel(false, false);
        else
            FMain->ShowNotesPanel(true, true);
    };
    host.ShowProjectFolder = [this] {
        if (!FMain)
            return;
        FMain->Docks()->ShowSidebar(QLatin1String(ProjectFolderSidebarId), false);
        FMain->FocusPanelForm(FMain->Docks()->Sidebar(QLatin1String(ProjectFolderSidebarId)));
    };
    host.ShowDocProperties = [this] {
        if (FMain)
            FMain->Docks()->ShowSidebar(QLatin1String(DocPropertiesSidebarId), true);
    };
    host.ShowHyperlinksPanel = [this] {
        if (FMain)
            FMain->ShowHyperlinksPanel();
    };
    host.ShowAttachPanel = [this] {
        if (FMain)
            FMain->ShowAttachPanel();
    };
    host.ShowTopicFormatToolbarHint = [this] {
        if (!FMain || !FMain->Menus())
            return;
        TdmGlobal* global = FGlobal.get();
        FMain->Menus()->ShowTopicFormatToobarHint([global](QWidget* aBar, const QString& aText) {
            if (global)
                global->ShowHint(aBar, aText, bpLeftDown, 3000);
        });
    };
    host.RestoreMainForm = [this] {
        if (FMain)
            FMain->RestoreMainForm();
    };
    host.ShowIconGroups = [this](bool aToggle) {
        if (FMain)
            FMain->Docks()->ShowSidebar(QLatin1String(IconGroupsSidebarId), aToggle);
    };
    host.ShowImageLib = [this](bool aToggle) {
        if (FMain)
            FMain->Docks()->ShowSidebar(QLatin1String(ImagesSidebarId), aToggle);
    };
    host.ShowFilterSidebar = [this] {
        if (!FMain)
            return;
        FMain->Docks()->ShowSidebar(QLatin1String(FilterSidebarId), true);
        FMain->FocusPanelForm(FMain->Docks()->Sidebar(QLatin1String(FilterSidebarId)));
    };
    FActions = std::make_unique<TfrmActions>(host);
    FDialogs = std::make_unique<TmtShellDialogs>(FMain.get());
    // The saved skin, then the interface language (before the menus are built).
    TAppSkinManager::Inst().RegisterSkins();
    TAppSkinManager::Inst().ApplySavedSkin();
    // The utility library's texts (icon group names, file filters, dates)
    // come from the interface language too.
    InstallDkLangStrLookup();
    FLanguages = std::make_unique<TmtLanguages>();
    QObject::connect(
        FLanguages.get(), &TmtLanguages::LanguageFilesProblem, FMain.get(), &MtReportLanguageFiles);
    FLanguages->ScanLanguageFiles(TmtAppPaths::GetLangFolder());
    FLanguages->ChooseStartupLanguage(GetAppSetting(), TmtLanguages::SystemIsSimplifiedChinese());
    FActions->AddLanguageActions(FLanguages.get(), [this](int aLangId) { ChooseLanguage(aLangId); });
    FActions->ApplyLanguage();
    QObject::connect(
        FLanguages.get(), &TmtLanguages::LanguageChanged, FMain.get(), [this] { LanguageChanged(); });
    FMain->SetActions(FActions.get());
    TmtStartupTrace::Mark("window");

    // The rich-text editors' shared objects, then the docked sidebars (before
    // the first show, so that the saved layout places them).
    EnsureEditorGlobalsCreated();
    FSidebars = std::make_unique<TmtAppSidebars>();
    // The notes pop up at the selected topic (docked again, on the right).
    FMain->AddSidebar(QLatin1String(NotesSidebarId), GetLangStr(QStringLiteral("s_NotesPanelCaption")),
        CreateNotesSidebarWidget(), Qt::RightDockWidgetArea);
    // The other sidebars' forms are made when their panel first shows.
    TmtDockAreas* docks = FMain->Docks();
    if (QDockWidget* meta = docks->AddLazySidebar(QLatin1String(DocPropertiesSidebarId),
            GetLangStr(QStringLiteral("s_DocPropertiesPanelCaption")), &CreateDocPropertiesSidebarWidget,
            Qt::RightDockWidgetArea))
        meta->hide();
    // The image library starts hidden (Ctrl+M shows it), 200 pixels wide the
    // first time; the legacy icon library is docked hidden and shown only
    // from the window's list of panels.
    if (QDockWidget* images = FMain->AddSidebar(QLatin1String(ImagesSidebarId),
            GetLangStr(QStringLiteral("s_ImagesPanelCaption")), CreateImageSidebarWidget(),
            Qt::RightDockWidgetArea)) {
        images->hide();
        if (!QFileInfo::exists(TmtAppPaths::GetDesktopIniFile()))
            FMain->resizeDocks({ images }, { 200 }, Qt::Horizontal);
    }
    UpdateImageCategoryNames();
    if (QDockWidget* icons = FMain->AddSidebar(QLatin1String(OldIconsSidebarId),
            GetLangStr(QStringLiteral("s_OldIconsPanelCaption")), CreateOldIconSidebarWidget(),
            Qt::RightDockWidgetArea))
        icons->hide();
    // The inbox stays in the left dock; the project folder floats until shown.
    if (QDockWidget* inbox = docks->AddLazySidebar(QLatin1String(InboxSidebarId),
            GetLangStr(QStringLiteral("s_InboxSidebar_Caption")), &CreateInboxSidebarWidget,
            Qt::LeftDockWidgetArea))
        inbox->setFeatures(QDockWidget::NoDockWidgetFeatures);
    if (QDockWidget* project = docks->AddLazySidebar(QLatin1String(ProjectFolderSidebarId),
            GetLangStr(QStringLiteral("s_ProjectFolder_Caption")), &CreateProjectFolderSidebarWidget,
            Qt::LeftDockWidgetArea)) {
        project->hide();
        // The caption names the open folder.
        QObject::connect(
            docks, &TmtDockAreas::SidebarFormCreated, project, [project](const QString&, QWidget* aForm) {
                if (aForm == project->widget())
                    QObject::connect(aForm, &QWidget::windowTitleChanged, project, &QWidget::setWindowTitle);
            });
    }
    QObject::connect(FGlobal.get(), &TdmGlobal::InboxNoteCaptureHotKeyPressed, FMain.get(), [] {
        try {
            ShowInboxNoteCaptureForm();
        } catch (...) {
            KzReportCurrentException(QStringLiteral("TdmGlobal.InboxNoteCaptureHotKey"));
        }
    });
    for (const auto& [id, caption, create] :
        { std::tuple { HyperlinksSidebarId, "s_HyperlinkSidebar_Caption", &CreateHyperlinkSidebarWidget },
            std::tuple { AttachSidebarId, "s_AttachSidebar_Caption", &CreateAttachSidebarWidget },
            std::tuple { FilterSidebarId, "s_FilterSidebar_PanelCaption", &CreateFilterSidebarWidget },
            std::tuple { IconGroupsSidebarId, "s_IconGroupsPanelCaption", &CreateIconGroupsSidebarWidget } })
        if (QDockWidget* dock = docks->AddLazySidebar(
                QLatin1String(id), GetLangStr(QLatin1String(caption)), create, Qt::RightDockWidgetArea))
            dock->hide();

    TmtStartupTrace::Mark("panels");
    WireServices();

    FMain->ApplySavedBounds();
    if (TmtStartupTrace::Enabled())
        new TShellFirstPaintWatch(FMain.get());
    FMain->show();
    TmtStartupTrace::Mark("shown");
    // Quitting follows the main window only.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // exit, not quit: quit first asks every window to close, and a toast still
    // on screen refuses (it leaves through its animation), which kept the
    // program running without a window.
    QObject::connect(
        FMain.get(), &TfrmMain::Closed, qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    const QString file = aCommandLineMap;
    TdmGlobal* global = FGlobal.get();
    const auto start = [this, file, global] {
        try {
            OpenCommandLineMap(file);
            TmtStartupTrace::Mark("opened");
            // Nothing to wait for: the traced start of a program without a map ends here.
            if (TmtStartupTrace::QuitAfterPaint() && !TmtApp::Instance().ActiveMindMap())
                QCoreApplication::exit(2);
            // Global hot keys exist only on X11; elsewhere nothing is grabbed.
            if (QGuiApplication::platformName() == QLatin1String("xcb"))
                global->RegisterHotKeys();
            FTimerStartupRun = new QTimer(FMain.get());
            FTimerStartupRun->setSingleShot(true);
            FTimerStartupRun->setInterval(10);
            QObject::connect(FTimerStartupRun, &QTimer::timeout, FMain.get(), [this] { StartupRun(); });
            FTimerStartupRun->start();
        } catch (...) {
            KzReportCurrentException(QStringLiteral("TfrmMain.Show"));
        }
    };
    // The map opens once the window is on screen.
    QTimer::singleShot(0, FMain.get(), [this, start] {
        TmtStartupTrace::Mark("loop");
        TShellWhenShown::Run(FMain.get(), start);
    });
    return true;
}

// ------------------------------------------------------------------ services

void TmtShell::WireServices()
{
    TfrmActions* actions = FActions.get();
    TfrmMain* main = FMain.get();
    TdmGlobal* global = FGlobal.get();
    FViewServices = std::make_unique<TmtShellViewServices>(actions, main);
    FLinkPanelServices = std::make_unique<TmtShellLinkPanelServices>(global, main);
    FTagSelectorServices = std::make_unique<TmtShellTagSelectorServices>(FDialogs.get());
    static TmtAppTaskInfo taskInfo;

    // Every service of the lower layers, in one struct.
    TmtAppServices services;
    // The controller's: the main window, the command table, the dialogs and panels.
    services.MainForm = main;
    services.Sidebars = FSidebars.get();
    services.Actions = actions;
    services.Dialogs = FDialogs.get();
    services.GlobalData = global;
    services.TaskInfo = &taskInfo;
    // The model's services of the controller (and the message boxes' title).
    TmtApp::InstallModelHooks();
    FillControllerModelServices(services);
    // The skin's colours for the model and the menus.
    services.AppUtils = &TmtShellSkinColors::Inst();
    services.AppGlobals = &TmtShellSkinColors::Inst();
    // The document exporters take the map's document styles from the editors' sheet.
    services.DocExport = DocExportStylesServices();
    // The views': the command table, the main window and the active tab; the icon pickers.
    services.View = FViewServices.get();
    services.IconPicker = IconPickerServices(main);
    // The link and attachment panels' histories and the finished-file report.
    services.LinkPanel = FLinkPanelServices.get();
    // The tag selector's new-tag dialog runs through the dialog service.
    services.TagSelector = FTagSelectorServices.get();
    // Exports ask through the export dialogs.
    FExportUi = std::make_unique<TmtShellExportUi>(main);
    services.ExportUi = FExportUi.get();
    // Report and print previews show in a window.
    services.ReportPreview = ReportPreviewHost();
    AppServices() = services;

    // Long work (a Word import, a LibreOffice conversion) shows its progress and can be cancelled.
    SetKzProgressViewFactory(TKzProgressWindow::Factory());
    // Keys and clicks made during long work whose window closed meanwhile: the person is told.
    TKzWait::SetDroppedInputTeller([](int aCount) {
        UiService().ShowNotification(
            GetLangStrFmt(QStringLiteral("sHeldInputNotApplied"), { QString::number(aCount) }), ntWarning,
            8000);
    });

    // The paste commands follow what the clipboard offers.
    TmtCbMgr::Instance().OpenClipboard();
    TmtCbMgr::Instance().OnClipboardDataChanged = [actions] { actions->RequestUpdate(); };
    // The tray hot key shows or hides the window.
    QObject::connect(FGlobal.get(), &TdmGlobal::TrayIconHotKeyPressed, main, [this] { TrayHotKeyPressed(); });

    const QStringList missing = MissingServices();
    if (!missing.isEmpty()) {
        qCritical("Services missing: %s", qPrintable(missing.join(QStringLiteral(", "))));
        Q_ASSERT_X(false, "TmtShell::WireServices", "a service of the lower layers is missing");
    }
}

void TmtShell::UnwireServices()
{
    // The services made of the shell's objects go with them; the stateless
    // ones (the model's, the skin's colours, the document styles) stay.
    TmtAppServices& services = AppServices();
    services.MainForm = nullptr;
    services.Actions = nullptr;
    services.Dialogs = nullptr;
    services.GlobalData = nullptr;
    services.Sidebars = nullptr;
    services.TaskInfo = nullptr;
    services.View = nullptr;
    services.IconPicker = nullptr;
    services.LinkPanel = nullptr;
    services.TagSelector = nullptr;
    services.ExportUi = nullptr;
    ReleaseIconPickers();
    FViewServices.reset();
    FLinkPanelServices.reset();
    FTagSelectorServices.reset();
    FExportUi.reset();
    SetKzProgressViewFactory({});
    TKzWait::SetDroppedInputTeller(nullptr);
    if (TmtCbMgr* cb = TmtCbMgr::AccessInstance(0)) {
        cb->OnClipboardDataChanged = nullptr;
        cb->CloseClipboard();
    }
}

QStringList TmtShell::PendingServices()
{
    QStringList pending;
    for (const QString& m : TmtShellDialogs::Missing())
        pending << QStringLiteral("TmtShellDialogs.") + m;
    return pending;
}

QStringList TmtShell::MissingServices()
{
    QStringList pendingNames;
    for (const QString& p : PendingServices())
        pendingNames << p.section(QLatin1Char(':'), 0, 0);
    QStringList missing;
    const auto need = [&](const QString& aName, bool aThere) {
        if (!aThere && !pendingNames.contains(aName))
            missing << aName;
    };
    AppServices().ForEach([&](const char* aMember, bool aThere) {
        need(QStringLiteral("TmtAppServices.") + QLatin1String(aMember), aThere);
    });
    return missing;
}

void TmtShell::TrayHotKeyPressed()
{
    if (!FMain)
        return;
    if (FMain->isVisible() && !FMain->isMinimized())
        FMain->MinimizeToTray();
    else
        FMain->RestoreMainForm();
}

void TmtShell::StartupRun()
{
    if (FTimerStartupRun) {
        FTimerStartupRun->deleteLater();
        FTimerStartupRun = nullptr;
    }
    ++FStartupRuns;
    TfrmAbout::CloseSplash();
    if (!FMain)
        return;
    FMain->update();
    // Keys typed right after start go to the map (not to a docked sidebar).
    if (TmtApp::Instance().ActiveMindMap())
        AppViews().FocusWorkingMap();
    // The report of a crash in the last run, once. The version check only
    // when the person configured an update server and asked for checks: a
    // start reaches nothing outside the machine otherwise.
    ShowPendingCrashReport(FMain.get());
    ScheduleStartupVersionCheck(FMain.get());
}

void TmtShell::ChooseLanguage(int aLangId)
{
    if (FLanguages)
        FLanguages->ChooseLanguage(GetAppSetting(), aLangId);
}

void TmtShell::LanguageChanged()
{
    if (FActions) {
        FActions->ApplyLanguage();
        FActions->UpdateActions();
    }
    if (FMain)
        FMain->UpdateWindowTitle();
    TAppSkinManager::Inst().RegisterSkins();
    UpdateImageCategoryNames();
    // Every window hears of it (its widgets retranslate in changeEvent): the
    // panels' captions, the Icons and Filter sidebars, the start page.
    QEvent change(QEvent::LanguageChange);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!w->parentWidget())
            QApplication::sendEvent(w, &change);
}

void TmtShell::OpenCommandLineMap(const QString& aFileName)
{
    TmtApp& app = TmtApp::Instance();
    if (!aFileName.isEmpty()
        && QFileInfo(aFileName).suffix().compare(QStringLiteral("vbrk"), Qt::CaseInsensitive) == 0
        && QFileInfo(aFileName).isFile()) {
        app.Docs().LoadDocFromFile(aFileName, true, true);
        // Keys typed during the load wait in the window system's queue: they
        // reach the map, which has the focus before they are read.
        if (app.ActiveMindMap())
            app.Views().FocusWorkingMap();
    }
    if (IAppMainForm* main = app.Services().MainForm)
        main->ShowHideWelcomePage(false, false);
}

void TmtShell::DestroyShell()
{
    UnwireServices();
    TfrmAbout::CloseSplash();
    FTimerStartupRun = nullptr;
    FMain.reset();
    // Sidebars not freed with their docks go now, before the application object.
    TmtAppSidebars::ReleaseAll();
    FSidebars.reset();
    FDialogs.reset();
    FActions.reset();
    FLanguages.reset();
    FGlobal.reset();
    // Balloons and alert toasts still showing belong to the windows just
    // closed; they must go while the application object exists (their own
    // clean-up runs at quit, which a process that never entered the event loop
    // does not reach).
    TKzHintModule::FreeInst();
    TNotificationWindowHelper::FreeInst();
}
