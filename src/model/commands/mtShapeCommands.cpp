/*
 * Changes one property of a shape and leaves the follow-up to a shared base. Each concrete Execute
 * saves the current value, sets the new one and then calls the TmtShapeCmd step, which remeasures
 * the shape and reports the change; Undo does the same with the saved value. The inherited step
 * comes last because the measuring has to see the value just set.
 */
#include "model/commands/mtShapeCommands.h"

#include "model/glyphs/mtShapeU.h"
#include "model/map/mtDrawingDocU.h"
#include "platform/mtExceptions.h"

namespace {
constexpr const char* kShapeCommandsUnit = "src/model/mtShapeCommands";
}

// ---------------------------------------------------------------- TmtShapeCmd

TmtShapeCmd::TmtShapeCmd(TmtShape* aShape)
    : TmtGlyphCmd(aShape)
{
}

// The constructor accepts only a TmtShape, which is what this unchecked cast relies on.
TmtShape* TmtShapeCmd::GetShape() const { return static_cast<TmtShape*>(FGlyph); }

void TmtShapeCmd::Remeasure()
{
    TmtShape* shape = GetShape();
    if (!shape)
        return;
    // A shape outside a document is still measured; only the report is skipped.
    shape->CalcSize(true, true);
    if (shape->GetDoc())
        shape->GetDoc()->GlyphChanged(shape, true);
}

bool TmtShapeCmd::Execute()
{
    const bool result = TmtGlyphCmd::Execute();
    Remeasure();
    return result;
}

bool TmtShapeCmd::Undo()
{
    const bool result = TmtGlyphCmd::Undo();
    Remeasure();
    return result;
}

// ---------------------------------------------------------------- TmtShapeTextCmd

TmtShapeTextCmd::TmtShapeTextCmd(TmtShape* aGlyph, const QString& newText)
    : TmtShapeCmd(aGlyph)
    , FNewText(newText)
{
}

QString TmtShapeTextCmd::GetDescription() const { return QStringLiteral("Key in '") + FNewText + u'\''; }

bool TmtShapeTextCmd::Execute()
{
    FPrevText = StringsText(GetShape()->GetText());
    GetShape()->SetShapeText(FNewText);
    return TmtShapeCmd::Execute();
}

bool TmtShapeTextCmd::Undo()
{
    GetShape()->SetShapeText(FPrevText);
    return TmtShapeCmd::Undo();
}

// ---------------------------------------------------------------- TmtShapeFontCmd

TmtShapeFontCmd::TmtShapeFontCmd(TmtShape* aGlyph, const TmtFont* newFont)
    : TmtShapeCmd(aGlyph)
    , FPrevFont(std::make_unique<TmtFont>())
    , FNewFont(std::make_unique<TmtFont>())
{
    mtAssert(newFont != nullptr, kShapeCommandsUnit, __LINE__);
    FNewFont->Assign(newFont);
}

// Defined here because the header only forward-declares TmtFont, and unique_ptr needs the complete
// type to delete it.
TmtShapeFontCmd::~TmtShapeFontCmd() = default;

bool TmtShapeFontCmd::Execute()
{
    // A copy of the attributes, not a pointer: the next line overwrites the same font object, so a
    // kept pointer would show the new font on Undo.
    FPrevFont->Assign(GetShape()->GetFont());
    GetShape()->GetFont()->Assign(FNewFont.get());
    return TmtShapeCmd::Execute();
}

bool TmtShapeFontCmd::Undo()
{
    GetShape()->GetFont()->Assign(FPrevFont.get());
    return TmtShapeCmd::Undo();
}

// ---------------------------------------------------------------- TmtShapeBgColorCmd

TmtShapeBgColorCmd::TmtShapeBgColorCmd(TmtShape* aGlyph, TColor32 newColor)
    : TmtShapeCmd(aGlyph)
    , FNewColor(newColor)
{
}

bool TmtShapeBgColorCmd::Execute()
{
    FPrevColor = GetShape()->GetBgColor();
    GetShape()->SetBgColor(FNewColor);
    return TmtShapeCmd::Execute();
}

bool TmtShapeBgColorCmd::Undo()
{
    GetShape()->SetBgColor(FPrevColor);
    return TmtShapeCmd::Undo();
}
