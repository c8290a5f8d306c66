/*
 * Lets a descendant's CanUndo or CanRedo answer decide, after the base step, whether the
 * document's undo or redo stack is emptied; without a glyph or document neither is touched.
 */
#include "model/commands/mtGlyphCommandsU.h"

#include "model/map/mtDrawingDocU.h"

TmtGlyphCmd::TmtGlyphCmd(TmtGlyph* aGlyph)
    : FGlyph(aGlyph)
{
}

bool TmtGlyphCmd::Execute()
{
    const bool result = TmtCommand::Execute();
    if (!CanUndo() && FGlyph && FGlyph->GetDoc())
        FGlyph->GetDoc()->GetExecutedCommands()->Clear();
    return result;
}

bool TmtGlyphCmd::Undo()
{
    const bool result = TmtCommand::Undo();
    if (!CanRedo() && FGlyph && FGlyph->GetDoc())
        FGlyph->GetDoc()->GetReversedCommands()->Clear();
    return result;
}
