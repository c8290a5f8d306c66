#include "panels/mtAppSidebarsU.h"

#include "panels/notes/NotesSidebar.h"

IMindMapViewObserver* TmtAppSidebars::GetSidebarObserver(TmtSidebarKind aKind)
{
    switch (aKind) {
    case skNotes:
        return TfrmNotesSidebar::Instance();
    default:
        return nullptr; // not built yet
    }
}

INotesSidebar* TmtAppSidebars::NotesSidebar() { return TfrmNotesSidebar::Instance(); }

void TmtAppSidebars::ReleaseAll() { TfrmNotesSidebar::ReleaseInstance(); }

QWidget* CreateNotesSidebarWidget() { return TfrmNotesSidebar::Instance(); }
