#include "controller/mtControllerU.h"
#include "common/mtAppPathsU.h"
#include "controller/mtAppClipboardU.h"
#include "controller/mtAppDocsU.h"
#include "controller/mtAppEditsU.h"
#include "controller/mtAppFormatU.h"
#include "controller/mtAppIconsU.h"
#include "controller/mtAppLangU.h"
#include "controller/mtAppLinksU.h"
#include "controller/mtAppOutputU.h"
#include "controller/mtAppTasksU.h"
#include "controller/mtAppViewsU.h"
#include "controller/mtControllerPrivU.h"

#include "common/MyUtils.h"
#include "common/MyUtilsLang.h"
#include "common/mtAppServicesU.h"
#include "controller/mtModelServicesU.h"
#include "controller/mtPanelIntfU.h"
#include "controller/mtShellIntfU.h"
#include "controller/mtViewIntfU.h"
#include "kz/KzSysUtils.h"
#include "kz/mtUiServices.h"
#include "model/commands/mmTopicCommandsU.h"
#include "model/glyphs/mtShapeU.h"
#include "model/map/mtDrawingDocU.h"
#include "model/services/mmPartsHooksU.h"
#include "model/services/mmTopicMapServicesU.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"
#include "platform/mtExceptions.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>

namespace {

TmtApp* gInstance = nullptr;

// The message-box title and the model's application title.
QString AppTitleHook() { return TmtAppPaths::AppTitle(); }

class TmtControllerModelServices : public ImmAppSettingServices,
                                   public ImmPartsServices,
                                   public ImmTopicServices,
                                   public ImmTopicCommandServices {
public:
    QString GetDefaultHomemapFileName() override { return TmtAppPaths::GetDefaultHomemapFileName(); }
    QString GetDefaultFontName() override { return DefaultFontName; }
    void SetDefaultFontName(const QString& aName) override
    {
        if (!aName.isEmpty())
            DefaultFontName = aName;
    }
    QString AppTitle() override { return TmtAppPaths::AppTitle(); }
    void SetBusy(bool aBusy) override
    {
        if (TmtApp* app = TmtApp::AccessInstance(0))
            app->SetBusy(aBusy);
    }
    bool IsChineseUI() override { return TmtAppLang::IsChineseUI(); }
    // No topic is a task in this program.
    bool IsTask(const TmmTopic*) override { return false; }
    // A paste outside the clipboard's own (which answers for itself) holds topics.
    TmmPastedContent PastedContent() override { return pcTopics; }
    void ResetToolLeftBtnUpTimes() override
    {
        if (TmtApp* app = TmtApp::AccessInstance(0))
            if (IMMView* view = app->ActiveMindMapView())
                view->ResetCurrentToolLeftBtnUpTimes();
    }
};

} // namespace

int mtctl::UserLocaleLcid()
{
    const QLocale loc;
    if (loc.language() != QLocale::Chinese)
        return TmtSettingBase::LocaleLangId();
    switch (loc.territory()) {
    case QLocale::Taiwan:
        return 1028;
    case QLocale::HongKong:
        return 3076;
    case QLocale::Macao:
        return 5124;
    case QLocale::Singapore:
        return 4100;
    default:
        return loc.script() == QLocale::TraditionalChineseScript ? 1028 : 2052;
    }
}

// ------------------------------------------------------------------ life cycle

TmtApp& TmtApp::Instance() { return *AccessInstance(1); }

void TmtApp::ReleaseInstance() { delete AccessInstance(0); }

TmtApp* TmtApp::AccessInstance(int aRequest)
{
    switch (aRequest) {
    case 0:
        return gInstance;
    case 1:
        if (!gInstance)
            gInstance = new TmtApp(TCreateInstance {});
        return gInstance;
    case 2:
        gInstance = nullptr;
        return nullptr;
    default:
        throw Exception(QStringLiteral("Illegal request %1 in AccessInstance").arg(aRequest));
    }
}

TmtApp::TmtApp() { throw Exception(QStringLiteral("Access class TmtApp through Instance only")); }

TmtApp::TmtApp(TCreateInstance)
    : FAppVer(QCoreApplication::applicationVersion())
    , FDocs(std::make_unique<TmtAppDocs>(*this))
    , FEdits(std::make_unique<TmtAppEdits>(*this))
    , FClipboard(std::make_unique<TmtAppClipboard>(*this))
    , FFormat(std::make_unique<TmtAppFormat>(*this))
    , FIcons(std::make_unique<TmtAppIcons>(*this))
    , FLinks(std::make_unique<TmtAppLinks>(*this))
    , FTasks(std::make_unique<TmtAppTasks>(*this))
    , FViews(std::make_unique<TmtAppViews>(*this))
    , FOutput(std::make_unique<TmtAppOutput>(*this))
{
    if (FAppVer.isEmpty())
        FAppVer = QStringLiteral("0.1.0");
}

TmtAppConcern::TmtAppConcern(TmtApp& aApp)
    : FApp(aApp)
    , FServices(aApp.Services())
{
}

TmtAppDocs& AppDocs() { return TmtApp::Instance().Docs(); }
TmtAppEdits& AppEdits() { return TmtApp::Instance().Edits(); }
TmtAppClipboard& AppClipboard() { return TmtApp::Instance().Clipboard(); }
TmtAppFormat& AppFormat() { return TmtApp::Instance().Format(); }
TmtAppIcons& AppIcons() { return TmtApp::Instance().Icons(); }
TmtAppLinks& AppLinks() { return TmtApp::Instance().Links(); }
TmtAppTasks& AppTasks() { return TmtApp::Instance().Tasks(); }
TmtAppViews& AppViews() { return TmtApp::Instance().Views(); }
TmtAppOutput& AppOutput() { return TmtApp::Instance().Output(); }

TmtApp::~TmtApp()
{
    if (gInstance == this)
        AccessInstance(2);
}

// ------------------------------------------------------------------ look-ups

int TmtApp::GetViewCntrCount() const { return FServices.MainForm ? FServices.MainForm->GetTabCount() : 0; }

IMMViewCntr* TmtApp::GetViewCntr(int aIdx) const
{
    if (!FServices.MainForm || aIdx < 0 || aIdx >= FServices.MainForm->GetTabCount())
        return nullptr;
    return FServices.MainForm->GetTabViewCntr(aIdx);
}

IMMViewCntr* TmtApp::ActiveViewCntr() const
{
    if (!FServices.MainForm)
        return nullptr;
    return GetViewCntr(FServices.MainForm->GetActiveTabIndex());
}

TmtDrawingDoc* TmtApp::ActiveDoc() const { return ActiveMindMap(); }

TMindMap* TmtApp::ActiveMindMap() const
{
    IMMViewCntr* cntr = ActiveViewCntr();
    return cntr ? cntr->MindMapPtr() : nullptr;
}

IMMViewCntr* TmtApp::FindViewCntrByMindMap(const TMindMap* AMindMap) const
{
    if (!AMindMap)
        return nullptr;
    const int n = GetViewCntrCount();
    for (int i = 0; i < n; ++i)
        if (IMMViewCntr* cntr = GetViewCntr(i); cntr && cntr->MindMapPtr() == AMindMap)
            return cntr;
    return nullptr;
}

IMMViewCntr* TmtApp::FindViewCntrByFileName(const QString& aFileName) const
{
    if (aFileName.isEmpty())
        return nullptr;
    const int n = GetViewCntrCount();
    for (int i = 0; i < n; ++i) {
        IMMViewCntr* cntr = GetViewCntr(i);
        if (cntr && cntr->MindMapPtr()
            && cntr->MindMapPtr()->GetFileName().compare(aFileName, Qt::CaseInsensitive) == 0)
            return cntr;
    }
    return nullptr;
}

bool TmtApp::IsMindMapViewActive() const
{
    IMMViewCntr* cntr = ActiveViewCntr();
    return cntr && cntr->IsMindMapViewActive();
}

bool TmtApp::IsSchedulerViewActive() const
{
    IMMViewCntr* cntr = ActiveViewCntr();
    return cntr && cntr->IsSchedulerViewActive();
}

bool TmtApp::IsGanttViewActive() const
{
    IMMViewCntr* cntr = ActiveViewCntr();
    return cntr && cntr->IsGanttViewActive();
}

bool TmtApp::IsCalendarViewActive() const
{
    IMMViewCntr* cntr = ActiveViewCntr();
    return cntr && cntr->IsCalendarViewActive();
}

IMMView* TmtApp::GetMindMapViewOfActiveMindMap() const
{
    IMMViewCntr* cntr = ActiveViewCntr();
    if (!cntr)
        return nullptr;
    cntr->EnsureMindMapViewIsCreated();
    return cntr->MindMapView();
}

IMMView* TmtApp::ActiveMindMapView() const
{
    IMMViewCntr* cntr = ActiveViewCntr();
    if (!cntr || !cntr->IsMindMapViewActive())
        return nullptr;
    return cntr->MindMapView();
}

// ------------------------------------------------------------------ selection queries

bool TmtApp::HasOneOrMoreShapesSelected() const
{
    TmtDrawingDoc* doc = ActiveDoc();
    if (!doc)
        return false;
    const TmtGlyphSelection* sel = doc->GetSelectedGlyphs();
    for (qsizetype i = 0; i < sel->Count(); ++i)
        if (dynamic_cast<const TmtShape*>(sel->Items(i)))
            return true;
    return false;
}

bool TmtApp::OneOrMoreTopicsSelected() const
{
    TMindMap* map = ActiveMindMap();
    return map && map->HasSelectedTopic();
}

bool TmtApp::IsSingleTopicSelected() const
{
    TMindMap* map = ActiveMindMap();
    return map && map->GetSelectedGlyphs()->Count() == 1
        && dynamic_cast<TmmTopic*>(map->GetLastSelectedGlyph());
}

bool TmtApp::OneOrMoreTopicsSelectedOnMindMapView() const
{
    TMindMap* map = ActiveMindMap();
    return map && IsMindMapViewActive() && map->GetSelectedGlyphs()->Count() > 0
        && dynamic_cast<TmmTopic*>(map->GetLastSelectedGlyph());
}

bool TmtApp::IsSingleTopicSelectedOnMindMapView() const
{
    return IsSingleTopicSelected() && IsMindMapViewActive();
}

TmmTopic* TmtApp::GetLastSelectedTopic() const
{
    TMindMap* map = ActiveMindMap();
    return map ? map->LastSelectedTopic() : nullptr;
}

bool TmtApp::IsSingleExtraLinkSelected() const
{
    TMindMap* map = ActiveMindMap();
    return map && map->GetSelectedExtraLink();
}

bool TmtApp::IsActiveMindMapViewEditingTopicCaption() const
{
    IMMView* view = ActiveMindMapView();
    return view && view->GetIsEditingText();
}

TmmTopic* TmtApp::GetTopicWhichFoldingBtnIsClickedByRightBtn() const
{
    IMMView* view = ActiveMindMapView();
    return view ? view->GetTopicWhichFoldingBtnIsClickedByRightBtn() : nullptr;
}

bool TmtApp::IsActiveViewAddingExtraLink() const
{
    IMMView* view = ActiveMindMapView();
    return view && view->CurrentToolKind() == vtkAddExtraLink;
}

TmmTopic* TmtApp::GetCommandTargetTopic(TmmCommandTarget aCmdTarget) const
{
    TMindMap* map = ActiveMindMap();
    if (!map)
        return nullptr;
    switch (aCmdTarget) {
    case ctSelected:
        return map->LastSelectedTopic();
    case ctMouseNear:
        return map->GetMouseNearTopic();
    case ctExternalDragOver:
        return map->GetExternalDragOverTopic();
    }
    return nullptr;
}

// ------------------------------------------------------------------ commands and undo

bool TmtApp::ExecuteCommand(std::unique_ptr<TmtCommand> aCmd)
{
    TMindMap* map = ActiveMindMap();
    if (!map || !aCmd)
        return false;
    if (auto* group = dynamic_cast<TmtCommandGroup*>(aCmd.get()); group && group->IsEmpty())
        return false;
    TmtUpdateScope scope(map);
    return map->ExecuteCommand(std::move(aCmd));
}

bool TmtApp::Undo()
{
    TmtDrawingDoc* doc = ActiveDoc();
    if (!doc)
        return false;
    if (IMMView* view = ActiveMindMapView();
        view && view->GetIsEditingText() && view->TopicCaptionEditorCanUndo())
        return view->TopicCaptionEditorUndo();
    return doc->Undo();
}

bool TmtApp::Redo()
{
    TmtDrawingDoc* doc = ActiveDoc();
    if (!doc)
        return false;
    if (IMMView* view = ActiveMindMapView();
        view && view->GetIsEditingText() && view->TopicCaptionEditorCanRedo())
        return view->TopicCaptionEditorRedo();
    return doc->Redo();
}

// ------------------------------------------------------------------ busy state

void TmtApp::SetBusy(bool Value)
{
    if (Value == FBusy)
        return;
    FBusy = Value;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (Value)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    }
    if (FServices.MainForm && FServices.MainForm->IsMainFormVisible())
        FServices.MainForm->ShowBusyIndicator(Value);
}

// ------------------------------------------------------------------ alerts

void TmtApp::ShowInfoAlert(const QString& aMsg, int aSeconds)
{
    if (FServices.GlobalData)
        FServices.GlobalData->ShowInfo(aMsg, QString(), aSeconds);
    else
        UiService().ShowNotification(aMsg, ntInfo, aSeconds * 1000);
}

void TmtApp::ShowErrAlert(const QString& aMsg, int aSeconds)
{
    if (FServices.GlobalData)
        FServices.GlobalData->ShowErr(aMsg, QString(), aSeconds);
    else
        UiService().ShowNotification(aMsg, ntError, aSeconds * 1000);
}

// ------------------------------------------------------------------ start-up

void TmtApp::DeterminDefaultFont(int aLcid)
{
    const int lcid = aLcid == -1 ? mtctl::UserLocaleLcid() : aLcid;
    static const QString traditional = QStringLiteral("新細明體");
    if ((lcid == 1028 || lcid == 3076) && QFontDatabase::hasFamily(traditional))
        DefaultFontName = traditional;
    else
        DefaultFontName = QStringLiteral("Verdana");
}

void TmtApp::SetServices(const TmtAppServices& aServices)
{
    FServices.MainForm = aServices.MainForm;
    FServices.Actions = aServices.Actions;
    FServices.Dialogs = aServices.Dialogs;
    FServices.GlobalData = aServices.GlobalData;
    FServices.Sidebars = aServices.Sidebars;
    FServices.TaskInfo = aServices.TaskInfo;
}

void FillControllerModelServices(TmtAppServices& aServices)
{
    static TmtControllerModelServices services;
    aServices.AppSettings = &services;
    aServices.Parts = &services;
    aServices.Topics = &services;
    aServices.TopicCommands = &services;
}

void TmtApp::InstallModelHooks()
{
    // Before the shell registers the rest: the settings ask for their defaults when they are created.
    FillControllerModelServices(AppServices());
    TmtHelperMsg::SetMsgBoxTitleProvider(&AppTitleHook);
}
