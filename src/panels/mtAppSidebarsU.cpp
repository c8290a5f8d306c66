#include "panels/mtAppSidebarsU.h"

#include "panels/docedit/DocPropertiesSidebarFormU.h"
#include "panels/iconlib/OldIconSidebarForm.h"
#include "panels/imagelib/ImageSidebarForm.h"
#include "panels/notes/NotesSidebar.h"

IMindMapViewObserver* TmtAppSidebars::GetSidebarObserver(TmtSidebarKind aKind)
{
    switch (aKind) {
    case skNotes:
        return TfrmNotesSidebar::Instance();
    case skDocProperties:
        return TfrmDocPropertiesSidebar::GetInst();
    default:
        return nullptr; // not built yet
    }
}

INotesSidebar* TmtAppSidebars::NotesSidebar() { return TfrmNotesSidebar::Instance(); }

void TmtAppSidebars::ReleaseAll()
{
    TfrmNotesSidebar::ReleaseInstance();
    TfrmDocPropertiesSidebar::ReleaseInstance();
    TfrmImageSidebar::ReleaseInstance();
    TfrmOldIconSidebar::ReleaseInstance();
}

QWidget* CreateNotesSidebarWidget() { return TfrmNotesSidebar::Instance(); }

QWidget* CreateDocPropertiesSidebarWidget() { return TfrmDocPropertiesSidebar::GetInst(); }

QWidget* CreateImageSidebarWidget() { return TfrmImageSidebar::Instance(); }

void UpdateImageCategoryNames()
{
    if (TfrmImageSidebar* bar = TfrmImageSidebar::AccessInstance(0))
        bar->UpdateImageCategoryNames();
}

QWidget* CreateOldIconSidebarWidget() { return TfrmOldIconSidebar::Instance(); }
