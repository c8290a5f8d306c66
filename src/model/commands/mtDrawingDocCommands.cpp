/*
 * Swaps the document's background colour inside an update scope and saves the replaced colour on
 * every Execute, so an Undo after a redo restores what that latest run replaced; without a
 * document only the base step runs.
 */
#include "model/commands/mtDrawingDocCommands.h"

#include "model/map/mtDrawingDocU.h"

TmtDrawingDocCmd::TmtDrawingDocCmd(TmtDrawingDoc* aDoc)
    : FDoc(aDoc)
{
}

TmtDocBgColorCmd::TmtDocBgColorCmd(TmtDrawingDoc* aDoc, TColor32 aBgColor)
    : TmtDrawingDocCmd(aDoc)
    , FNewColor(aBgColor)
{
}

bool TmtDocBgColorCmd::Execute()
{
    const bool result = TmtDrawingDocCmd::Execute();
    if (FDoc) {
        TmtUpdateScope scope(FDoc);
        FPrevColor = FDoc->GetStoredBgColor();
        FDoc->SetBgColor(FNewColor);
    }
    return result;
}

bool TmtDocBgColorCmd::Undo()
{
    const bool result = TmtDrawingDocCmd::Undo();
    if (FDoc) {
        TmtUpdateScope scope(FDoc);
        FDoc->SetBgColor(FPrevColor);
    }
    return result;
}
