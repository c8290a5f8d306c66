/*
 * Answers requests for colours, actions, map views, link histories and tag input by passing them
 * on to the shell's own objects. The services keep the pointers given to their constructors, and
 * those objects must exist for as long as calls come in. The view methods that need a map view get
 * it through ServicesActiveCntr at each call, so they follow the person from map to map and do
 * nothing, or answer false, when there is none. The actions, global data and dialogs objects are
 * used without a null check and have to be given.
 */
#include "shell/mtShellServicesU.h"

#include "model/types/mtColorU.h"
#include "panels/mtAppSidebarsU.h"
#include "shell/ActionsForm.h"
#include "shell/MMViewCntrU.h"
#include "shell/MainFormU.h"
#include "shell/chrome/mtMainMenusU.h"
#include "shell/export/frmExportDialogsU.h"
#include "shell/globals/GlobalDM.h"
#include "shell/mtShellDialogsU.h"
#include "view/base/AppSkinsU.h"
#include "view/canvas/MMViewForm.h"

#include <QApplication>
#include <QPalette>

namespace {
// The main window's active map view (nullptr unless the mind-map view is active).
TfrmMMViewCntr* ServicesActiveCntr(TfrmMain* aMain) { return aMain ? aMain->ActiveViewCntr() : nullptr; }
} // namespace

// ------------------------------------------------------------------ skin colours

TmtShellSkinColors& TmtShellSkinColors::Inst()
{
    // Created at the first call; every caller shares this one object.
    static TmtShellSkinColors colors;
    return colors;
}

TColor TmtShellSkinColors::SkinErrorTextColor() { return TAppSkin::Inst().GetFontColorForErrorMessage(); }

TColor TmtShellSkinColors::SkinToolbarItemTextColor()
{
    // The colours are read from the palette at each call and not stored, so a changed palette
    // takes effect at the next request. The Active group is named here, whereas the two methods
    // below use the palette's current group.
    return QColorToWinColor(QApplication::palette().color(QPalette::Active, QPalette::ButtonText));
}

TColor TmtShellSkinColors::SkinHotTrackTextColor()
{
    return QColorToWinColor(QApplication::palette().color(QPalette::HighlightedText));
}

TColor TmtShellSkinColors::SkinMenuItemTextColor()
{
    return QColorToWinColor(QApplication::palette().color(QPalette::WindowText));
}

// ------------------------------------------------------------------ views

TmtShellViewServices::TmtShellViewServices(TfrmActions* aActions, TfrmMain* aMain)
    : FActions(aActions)
    , FMain(aMain)
{
}

bool TmtShellViewServices::ExecuteAction(const QString& aActionName)
{
    return FActions->ExecuteAction(aActionName);
}

QAction* TmtShellViewServices::FindAction(const QString& aActionName)
{
    return FActions->Action(aActionName);
}

void TmtShellViewServices::UpdateActions() { FActions->UpdateActions(); }

void TmtShellViewServices::ViewZoomRateChanged(TfrmBaseMMView* aView)
{
    TfrmMMViewCntr* cntr = ServicesActiveCntr(FMain);
    // Only the zoom of the mind-map view in front belongs in the combo box, so a change in another
    // view is ignored. A non-null cntr implies a non-null FMain, which is why FMain is not tested
    // before Menus().
    if (cntr && cntr->IsMindMapViewActive() && aView == cntr->GetMindMapView() && FMain->Menus())
        FMain->Menus()->UpdateZoomPercentComboBoxTexts();
}

// The leading :: selects the global function; without it the method would call itself endlessly.
void TmtShellViewServices::ClearActiveMapFilter() { ::ClearActiveMapFilter(); }

void TmtShellViewServices::ToggleDocEditor(bool aFocusMap)
{
    if (TfrmMMViewCntr* cntr = ServicesActiveCntr(FMain))
        cntr->ToggleDocEditor(aFocusMap);
}

bool TmtShellViewServices::IsDocEditorFocused()
{
    TfrmMMViewCntr* cntr = ServicesActiveCntr(FMain);
    // Without an active map view the answer is false.
    return cntr && cntr->IsDocEditorFocused();
}

// ------------------------------------------------------------------ link panels

TmtShellLinkPanelServices::TmtShellLinkPanelServices(TdmGlobal* aGlobal, TfrmMain* aMain)
    : FGlobal(aGlobal)
    , FMain(aMain)
{
}

QStringList TmtShellLinkPanelServices::HistoryItems(THistory aKind)
{
    // Every kind other than hHyperlinks means the attachment list; AddHistory and ClearHistory
    // divide the kinds the same way.
    return (aKind == hHyperlinks ? FGlobal->MruHyperlink() : FGlobal->MruAttach()).Items();
}

void TmtShellLinkPanelServices::AddHistory(THistory aKind, const QString& aEntry)
{
    if (aKind == hHyperlinks)
        FGlobal->AddHperlinkMruItem(aEntry, true);
    else
        FGlobal->AddAttachMruItem(aEntry, true);
}

void TmtShellLinkPanelServices::ClearHistory(THistory aKind)
{
    if (aKind == hHyperlinks) {
        // Cleared before the save, so that the save works on the emptied list.
        FGlobal->MruHyperlink().Clear();
        FGlobal->SaveHyperlinkMru();
    } else {
        FGlobal->MruAttach().Clear();
        FGlobal->SaveAttachMru();
    }
}

void TmtShellLinkPanelServices::FileWritten(const QString& aFile) { ShowFinishExportDlg(FMain, aFile, {}); }

// ------------------------------------------------------------------ tag selector

TmtShellTagSelectorServices::TmtShellTagSelectorServices(TmtShellDialogs* aDialogs)
    : FDialogs(aDialogs)
{
}

QString TmtShellTagSelectorServices::InputNewTag(TMindMap* aMindMap, const QString& aTag)
{
    // A cancelled dialog comes back as an empty string, just as from the dialog service itself.
    return FDialogs->InputNewTag(aMindMap, aTag);
}
