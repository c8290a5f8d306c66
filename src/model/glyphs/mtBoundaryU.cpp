/*
 * Setters here store and report a value only when it differs from the current one, so repeating an
 * assignment stays silent.
 */
#include "model/glyphs/mtBoundaryU.h"

// The two flags stand in the opposite order to the base constructor's, so positional arguments
// cannot be carried over from the link classes.
TmtBoundary::TmtBoundary(TmtDrawingDoc* aDoc, bool aGenObjId, bool aNotifyChange)
    : TmtGlyph(aDoc, aNotifyChange, aGenObjId, gsUnspecified)
    , FIncludedGlyphs(std::make_unique<TmtGlyphList>(aDoc, false))
{
    SetZOrder(1);
}

TmtBoundary::~TmtBoundary() = default;

void TmtBoundary::SetBgColor(TColor32 aValue)
{
    if (aValue == FBgColor)
        return;
    FBgColor = aValue;
    Changed(true);
}

void TmtBoundary::SetFrameColor(TColor32 aValue)
{
    if (aValue == FFrameColor)
        return;
    FFrameColor = aValue;
    Changed(true);
}

void TmtBoundary::SetFrameWidth(float aValue)
{
    if (aValue == FFrameWidth)
        return;
    FFrameWidth = aValue;
    Changed(true);
}

void TmtBoundary::SetFrameType(TmmBoundaryFrameType aValue)
{
    if (aValue == FFrameType)
        return;
    FFrameType = aValue;
    Changed(true);
}
