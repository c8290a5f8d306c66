#pragma once

// Commands that change a shape's text, font or fill colour. Each reads the
// previous value when it executes (so a redo captures the value then current),
// then remeasures the shape and reports a visual change of it.

#include "model/commands/mtGlyphCommandsU.h"
#include "model/types/mtColorU.h"

#include <QString>
#include <memory>

class TmtShape;
class TmtFont;

class TmtShapeCmd : public TmtGlyphCmd {
public:
    explicit TmtShapeCmd(TmtShape* aShape);
    // The glyph command's step, then CalcSize(true, true) and GlyphChanged.
    bool Execute() override;
    bool Undo() override;
    TmtShape* GetShape() const;

private:
    void Remeasure();
};

class TmtShapeTextCmd : public TmtShapeCmd {
public:
    TmtShapeTextCmd(TmtShape* aGlyph, const QString& newText);
    // "Key in '<new text>'"
    QString GetDescription() const override;
    bool Execute() override;
    bool Undo() override;

private:
    QString FPrevText;
    QString FNewText;
};

class TmtShapeFontCmd : public TmtShapeCmd {
public:
    // Copies newFont's attributes (newFont must not be null; it stays the caller's).
    TmtShapeFontCmd(TmtShape* aGlyph, const TmtFont* newFont);
    ~TmtShapeFontCmd() override;
    // The shape keeps its own font object; only its attributes change.
    bool Execute() override;
    bool Undo() override;

private:
    std::unique_ptr<TmtFont> FPrevFont;
    std::unique_ptr<TmtFont> FNewFont;
};

class TmtShapeBgColorCmd : public TmtShapeCmd {
public:
    TmtShapeBgColorCmd(TmtShape* aGlyph, TColor32 newColor);
    bool Execute() override;
    bool Undo() override;

private:
    TColor32 FPrevColor = 0;
    TColor32 FNewColor;
};
