#include "panels/mtAppSidebarsU.h"

#include "panels/attachments/AttachSidebar.h"
#include "panels/docedit/DocPropertiesSidebarFormU.h"
#include "panels/links/HyperlinkSidebar.h"
#include "panels/notes/NotesSidebar.h"

IMindMapViewObserver* TmtAppSidebars::GetSidebarObserver(TmtSidebarKind aKind)
{
    switch (aKind) {
    case skNotes:
        return TfrmNotesSidebar::Instance();
    case skDocProperties:
        return TfrmDocPropertiesSidebar::GetInst();
    case skHyperlinks:
        return TfrmHyperlinkSidebar::Instance();
    case skAttachments:
        return TfrmAttachSidebar::Instance();
    default:
        return nullptr; // not built yet
    }
}

INotesSidebar* TmtAppSidebars::NotesSidebar() { return TfrmNotesSidebar::Instance(); }

void TmtAppSidebars::ReleaseAll()
{
    TfrmNotesSidebar::ReleaseInstance();
    TfrmDocPropertiesSidebar::ReleaseInstance();
    TfrmHyperlinkSidebar::ReleaseInstance();
    TfrmAttachSidebar::ReleaseInstance();
}

QWidget* CreateNotesSidebarWidget() { return TfrmNotesSidebar::Instance(); }

QWidget* CreateDocPropertiesSidebarWidget() { return TfrmDocPropertiesSidebar::GetInst(); }
