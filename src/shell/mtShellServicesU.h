#pragma once

// The shell's implementations of the services the views, the panels, the
// model and the controller's globals reach it through (registered in
// TmtShell::WireServices): the command table and the active tab for the
// views, the recent-file histories for the link panels, the new-tag dialog
// for the tag selector, and the skin's colours.
//
// GUI thread only.

#include "controller/AppGlobals.h"
#include "model/services/mmAppUtilsU.h"
#include "panels/links/mtLinkPanelHooksU.h"
#include "panels/tags/TagSelectorForm.h"
#include "view/base/mtViewHooksU.h"

class TdmGlobal;
class TfrmActions;
class TfrmMain;
class TmtShellDialogs;

// The skin's colours of the model's count colours and of the menus. Stateless:
// one object serves the whole program and stays registered after the shell.
class TmtShellSkinColors : public ImmAppUtilsServices, public IAppGlobalsServices {
public:
    static TmtShellSkinColors& Inst();
    TColor SkinErrorTextColor() override;
    TColor SkinToolbarItemTextColor() override;
    TColor SkinHotTrackTextColor() override;
    TColor SkinMenuItemTextColor() override;
};

// The views' side: the command table (aActions) and the main window's active
// tab (aMain); neither is owned, both outlive the registration.
class TmtShellViewServices : public ImtViewServices {
public:
    TmtShellViewServices(TfrmActions* aActions, TfrmMain* aMain);
    bool ExecuteAction(const QString& aActionName) override;
    QAction* FindAction(const QString& aActionName) override;
    void UpdateActions() override;
    void ViewZoomRateChanged(TfrmBaseMMView* aView) override;
    void ClearActiveMapFilter() override;
    void ToggleDocEditor(bool aFocusMap) override;
    bool IsDocEditorFocused() override;

private:
    TfrmActions* FActions;
    TfrmMain* FMain;
};

// The link and attachment panels' histories (the global data module's) and
// the finished-file report over the main window.
class TmtShellLinkPanelServices : public ImtLinkPanelServices {
public:
    TmtShellLinkPanelServices(TdmGlobal* aGlobal, TfrmMain* aMain);
    QStringList HistoryItems(THistory aKind) override;
    void AddHistory(THistory aKind, const QString& aEntry) override;
    void ClearHistory(THistory aKind) override;
    void FileWritten(const QString& aFile) override;

private:
    TdmGlobal* FGlobal;
    TfrmMain* FMain;
};

// The tag selector's new-tag dialog, run through the dialog service.
class TmtShellTagSelectorServices : public ImtTagSelectorServices {
public:
    explicit TmtShellTagSelectorServices(TmtShellDialogs* aDialogs);
    QString InputNewTag(TMindMap* aMindMap, const QString& aTag) override;

private:
    TmtShellDialogs* FDialogs;
};
