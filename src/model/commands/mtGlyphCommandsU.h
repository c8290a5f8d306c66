#pragma once

// The base of every command that works on one glyph (topic and relationship
// line commands derive from it). The glyph is not owned: commands hold plain
// references to the glyphs they change and never free them.

#include "model/commands/mtCommandU.h"

class TmtGlyph;

class TmtGlyphCmd : public TmtCommand {
public:
    explicit TmtGlyphCmd(TmtGlyph* aGlyph);

    // After the base step: a command that cannot be undone clears its
    // document's undo stack.
    bool Execute() override;
    // After the base step: a command that cannot be redone clears its
    // document's redo stack.
    bool Undo() override;

    TmtGlyph* GetGlyph() const { return FGlyph; }

protected:
    TmtGlyph* FGlyph;
};
