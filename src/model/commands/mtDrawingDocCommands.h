#pragma once

// Commands that change the document itself (not a glyph of it).

#include "model/commands/mtCommandU.h"
#include "model/types/mtColorU.h"

class TmtDrawingDoc;

class TmtDrawingDocCmd : public TmtCommand {
public:
    explicit TmtDrawingDocCmd(TmtDrawingDoc* aDoc);
    TmtDrawingDoc* GetDoc() const { return FDoc; }

protected:
    TmtDrawingDoc* FDoc; // not owned
};

// Changes the background colour; undo restores the colour as it was stored
// (a translucent colour stays translucent, not the opaque colour it shows as).
class TmtDocBgColorCmd : public TmtDrawingDocCmd {
public:
    TmtDocBgColorCmd(TmtDrawingDoc* aDoc, TColor32 aBgColor);
    bool Execute() override;
    bool Undo() override;

private:
    TColor32 FPrevColor = 0;
    TColor32 FNewColor;
};
