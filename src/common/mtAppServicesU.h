#pragma once

// TmtAppServices: the one way a lower layer reaches a higher one. Every
// service is an interface declared in the layer that calls it and implemented
// above; the shell registers them all at start-up (TmtShell::WireServices) and
// checks that none is missing by walking this struct (TmtShell::MissingServices),
// so a service added to the list below cannot go unchecked. Tests register
// fakes. None is owned. A caller that finds a service absent (tests and tools
// run without the shell) falls back to the behaviour its interface documents.
//
// GUI thread only, except where an interface says otherwise.

// controller/mtShellIntfU.h, controller/mtPanelIntfU.h
class IAppMainForm;
class IAppActions;
class IAppDialogs;
class IAppGlobalData;
class IAppSidebars;
class IAppTaskInfo;
// controller/AppGlobals.h
class IAppGlobalsServices;
// model/services/mmAppUtilsU.h, mmTopicMapServicesU.h, mmPartsHooksU.h, mmTopicCommandsU.h, AppSettingU.h
class ImmAppUtilsServices;
class ImmTopicServices;
class ImmPartsServices;
class ImmTopicCommandServices;
class ImmAppSettingServices;
// export/mtDocExportersU.h, export/mtNewExportMgrU.h
class ImtDocExportServices;
class ImtExportUi;
// export/report/mtExportWithReportU.h
class ImtReportPreviewHost;
// view/base/mtViewHooksU.h, view/base/BaseMMViewForm.h
class ImtViewServices;
class ImtIconPickerServices;
// panels/links/mtLinkPanelHooksU.h, panels/tags/TagSelectorForm.h
class ImtLinkPanelServices;
class ImtTagSelectorServices;

// Every service as X(interface, member). The struct's members and the check
// of MissingServices are both made from this one list.
#define MT_APP_SERVICES(X)                                                                                   \
    X(IAppMainForm, MainForm)                                                                                \
    X(IAppActions, Actions)                                                                                  \
    X(IAppDialogs, Dialogs)                                                                                  \
    X(IAppGlobalData, GlobalData)                                                                            \
    X(IAppSidebars, Sidebars)                                                                                \
    X(IAppTaskInfo, TaskInfo)                                                                                \
    X(IAppGlobalsServices, AppGlobals)                                                                       \
    X(ImmAppUtilsServices, AppUtils)                                                                         \
    X(ImmTopicServices, Topics)                                                                              \
    X(ImmPartsServices, Parts)                                                                               \
    X(ImmTopicCommandServices, TopicCommands)                                                                \
    X(ImmAppSettingServices, AppSettings)                                                                    \
    X(ImtDocExportServices, DocExport)                                                                       \
    X(ImtExportUi, ExportUi)                                                                                 \
    X(ImtReportPreviewHost, ReportPreview)                                                                   \
    X(ImtViewServices, View)                                                                                 \
    X(ImtIconPickerServices, IconPicker)                                                                     \
    X(ImtLinkPanelServices, LinkPanel)                                                                       \
    X(ImtTagSelectorServices, TagSelector)

struct TmtAppServices {
#define MT_APP_SERVICE_MEMBER(aType, aName) aType* aName = nullptr;
    MT_APP_SERVICES(MT_APP_SERVICE_MEMBER)
#undef MT_APP_SERVICE_MEMBER

    // Calls aVisit(name, registered) for every member, in the list's order;
    // the name is the member's ("MainForm").
    template <class TVisit> void ForEach(TVisit&& aVisit) const
    {
#define MT_APP_SERVICE_VISIT(aType, aName) aVisit(#aName, aName != nullptr);
        MT_APP_SERVICES(MT_APP_SERVICE_VISIT)
#undef MT_APP_SERVICE_VISIT
    }
};

// The services in force, one set per program (empty until registered).
TmtAppServices& AppServices();

// Registers aService as aMember of AppServices() for the scope, and the one
// registered before again when it ends (also by an exception): for a stand-in
// that holds for one operation or one test.
template <class TService> class TmtServiceScope {
public:
    TmtServiceScope(TService* TmtAppServices::*aMember, TService* aService)
        : FMember(aMember)
        , FPrevious(AppServices().*aMember)
    {
        AppServices().*FMember = aService;
    }
    ~TmtServiceScope() { AppServices().*FMember = FPrevious; }
    TmtServiceScope(const TmtServiceScope&) = delete;
    TmtServiceScope& operator=(const TmtServiceScope&) = delete;

    // The service registered before the scope (nullptr when none).
    TService* Previous() const { return FPrevious; }

private:
    TService* TmtAppServices::*FMember;
    TService* FPrevious;
};
