/*
 * Holds a line's appearance, its two joined glyphs and its explicit end points, and reports a
 * change only when a setter receives a different value. Copying goes through virtual getters and
 * setters, so derived lines can compute what they hand out and react to what they receive.
 */
#include "model/glyphs/mtGlyphLinkU.h"

#include "common/MyUtils.h"

// Virtual calls made here resolve to this class's setters at the latest, so derived defaults have
// to be set in the derived constructor.
TmtGlyphLink::TmtGlyphLink(TmtDrawingDoc* aDoc, bool aNotifyChange, bool aGenObjId)
    : TmtGlyph(aDoc, aNotifyChange, aGenObjId, gsUnspecified)
{
    SetWidth(0);
    SetHeight(0);
    SetLineWidth(0);
    SetColor(0xFF000000u);
}

void TmtGlyphLink::Assign(const TmtGlyph* Source)
{
    TmtGlyph::Assign(Source);
    // A source that is not a link contributes only its glyph part.
    const auto* src = dynamic_cast<const TmtGlyphLink*>(Source);
    if (!src || src == this)
        return;
    SetLineWidth(src->GetLineWidth());
    SetDashStyle(src->GetDashStyle());
    SetEndCap(src->GetEndCap());
    SetStartCap(src->GetStartCap());
    SetColor(src->GetColor());
    // Ends are joined before the points are set, because a derived line may store its points
    // relative to the topic at that end.
    SetSourceGlyph(src->FSourceGlyph);
    SetTargetGlyph(src->FTargetGlyph);
    SetSourcePoint(src->GetSourcePoint());
    SetTargetPoint(src->GetTargetPoint());
}

TColor32 TmtGlyphLink::GetColor() const { return FColor; }
TDashStyle TmtGlyphLink::GetDashStyle() const { return FDashStyle; }
TLineCap TmtGlyphLink::GetEndCap() const { return FEndCap; }
float TmtGlyphLink::GetLineWidth() const { return FLineWidth; }
TFloatPoint TmtGlyphLink::GetTargetPoint() const { return FTargetPoint; }
TFloatPoint TmtGlyphLink::GetSourcePoint() const { return FSourcePoint; }
TLineCap TmtGlyphLink::GetStartCap() const { return FStartCap; }

void TmtGlyphLink::SetSourceGlyph(TmtGlyph* aValue)
{
    if (aValue == FSourceGlyph)
        return;
    FSourceGlyph = aValue;
    Changed(true);
}

void TmtGlyphLink::SetTargetGlyph(TmtGlyph* aValue)
{
    if (aValue == FTargetGlyph)
        return;
    FTargetGlyph = aValue;
    Changed(true);
}

void TmtGlyphLink::SetColor(TColor32 aValue)
{
    if (aValue == FColor)
        return;
    FColor = aValue;
    Changed(true);
}

void TmtGlyphLink::SetDashStyle(TDashStyle aValue)
{
    if (aValue == FDashStyle)
        return;
    FDashStyle = aValue;
    Changed(true);
}

void TmtGlyphLink::SetEndCap(TLineCap aValue)
{
    if (aValue == FEndCap)
        return;
    FEndCap = aValue;
    Changed(true);
}

void TmtGlyphLink::SetStartCap(TLineCap aValue)
{
    if (aValue == FStartCap)
        return;
    FStartCap = aValue;
    Changed(true);
}

void TmtGlyphLink::SetLineWidth(float aValue)
{
    if (aValue == FLineWidth)
        return;
    FLineWidth = aValue;
    Changed(true);
}

void TmtGlyphLink::SetSourcePoint(const TFloatPoint& aValue)
{
    // Equality is decided by the helper; a point it counts as equal is dropped, and the stored one
    // stays.
    if (mtHelper->IsFloatPointEqual(aValue, FSourcePoint))
        return;
    FSourcePoint = aValue;
    Changed(true);
}

void TmtGlyphLink::SetTargetPoint(const TFloatPoint& aValue)
{
    if (mtHelper->IsFloatPointEqual(aValue, FTargetPoint))
        return;
    FTargetPoint = aValue;
    Changed(true);
}
