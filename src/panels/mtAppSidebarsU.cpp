/*
 * Hands out the application's sidebars, one shared instance of each, as observers, interfaces or
 * widgets to dock. Calls that need a sidebar use Instance() or GetInst(), while those that matter
 * only to an existing one use AccessInstance(0) and skip the work on null. ReleaseAll ends them
 * all.
 */
#include "panels/mtAppSidebarsU.h"

#include "panels/attachments/AttachSidebar.h"
#include "panels/docedit/DocPropertiesSidebarFormU.h"
#include "panels/filter/FilterSidebar.h"
#include "panels/icongroups/IconGroupsSidebarForm.h"
#include "panels/iconlib/OldIconSidebarForm.h"
#include "panels/imagelib/ImageSidebarForm.h"
#include "panels/inbox/InboxDbTypesU.h"
#include "panels/inbox/InboxSidebarFormU.h"
#include "panels/links/HyperlinkSidebar.h"
#include "panels/notes/NotesSidebar.h"
#include "panels/project/ProjectFolderSidebarFormU.h"
#include "panels/tags/TagSelectorForm.h"

// Kinds without a case give null, so a caller has to test the result before it registers or calls
// the observer.
IMindMapViewObserver* TmtAppSidebars::GetSidebarObserver(TmtSidebarKind aKind)
{
    switch (aKind) {
    case skIconGroups:
        return TfrmIconGroupsSidebar::GetInst();
    case skNotes:
        return TfrmNotesSidebar::Instance();
    case skDocProperties:
        return TfrmDocPropertiesSidebar::GetInst();
    case skProjectFolder:
        return TfrmProjectFolderSidebar::GetInst();
    case skHyperlinks:
        return TfrmHyperlinkSidebar::Instance();
    case skAttachments:
        return TfrmAttachSidebar::Instance();
    case skFilter:
        return TfrmFilterSidebar::Instance();
    default:
        return nullptr; // not built yet
    }
}

// The same object that GetSidebarObserver returns for skNotes and that is docked as a widget, so
// ReleaseAll ends the use of all three pointers.
INotesSidebar* TmtAppSidebars::NotesSidebar() { return TfrmNotesSidebar::Instance(); }

// Asks with AccessInstance(0), so a caller must be ready for null.
IInboxForm* TmtAppSidebars::InboxForm() { return TfrmInboxSidebar::AccessInstance(0); }

void TmtAppSidebars::ReleaseAll()
{
    TfrmNotesSidebar::ReleaseInstance();
    TfrmDocPropertiesSidebar::ReleaseInstance();
    TfrmImageSidebar::ReleaseInstance();
    TfrmOldIconSidebar::ReleaseInstance();
    TfrmProjectFolderSidebar::FreeInst();
    // The inbox takes three calls in a fixed order: its form, the wait for its load, then its
    // database.
    TfrmInboxSidebar::FreeInst();
    // The inbox's first load may still run: it ends before its database closes.
    TfrmInboxSidebar::WaitForBackgroundLoad();
    FreeInboxDb();
    TfrmHyperlinkSidebar::ReleaseInstance();
    TfrmAttachSidebar::ReleaseInstance();
    TfrmFilterSidebar::ReleaseInstance();
    TfrmmmTagSelector::FreeInst();
    TfrmIconGroupsSidebar::FreeInst();
}

QWidget* CreateNotesSidebarWidget() { return TfrmNotesSidebar::Instance(); }

QWidget* CreateDocPropertiesSidebarWidget() { return TfrmDocPropertiesSidebar::GetInst(); }

QWidget* CreateImageSidebarWidget() { return TfrmImageSidebar::Instance(); }

void UpdateImageCategoryNames()
{
    // A sidebar is not created just to have its category names read again.
    if (TfrmImageSidebar* bar = TfrmImageSidebar::AccessInstance(0))
        bar->UpdateImageCategoryNames();
}

QWidget* CreateOldIconSidebarWidget() { return TfrmOldIconSidebar::Instance(); }
QWidget* CreateInboxSidebarWidget() { return TfrmInboxSidebar::GetInst(); }

QWidget* CreateProjectFolderSidebarWidget() { return TfrmProjectFolderSidebar::GetInst(); }

// Uses GetInst(), so the capture window can open before the inbox panel was ever shown.
void ShowInboxNoteCaptureForm() { TfrmInboxSidebar::GetInst()->ShowInboxNoteCaptureForm(); }

void SelectProjectFolderItem(const QString& aFileName)
{
    // Without a sidebar aFileName is dropped, not kept for one made later.
    if (TfrmProjectFolderSidebar* p = TfrmProjectFolderSidebar::AccessInstance(0))
        p->SelectProjectItem(aFileName);
}

QWidget* CreateFilterSidebarWidget() { return TfrmFilterSidebar::Instance(); }

void ClearActiveMapFilter()
{
    if (TfrmFilterSidebar* bar = TfrmFilterSidebar::AccessInstance(0))
        bar->ClearActiveMapFilter();
}
