#pragma once

// A frame glyph around a set of glyphs. Declared for completeness: nothing
// creates, draws or stores one.

#include "model/glyphs/mtGlyphU.h"
#include "model/types/mmBasicTypes.h"
#include "model/types/mtColorU.h"

#include <memory>

// Its first value, 0, is the shape frame's sftNoneStandard (mmBasicTypes.h):
// one name cannot belong to two enumerations here.
enum TmmBoundaryFrameType : int { bftRect = 1, bftRoundedRect, bftEllipse };

class TmtBoundary : public TmtGlyph {
public:
    // ZOrder 1; an empty list of included glyphs bound to the document (not owning).
    explicit TmtBoundary(TmtDrawingDoc* aDoc, bool aGenObjId = true, bool aNotifyChange = true);
    ~TmtBoundary() override;

    virtual void SetBgColor(TColor32 aValue);
    virtual void SetFrameColor(TColor32 aValue);

    TColor32 GetBgColor() const { return FBgColor; }
    TColor32 GetFrameColor() const { return FFrameColor; }
    TmtGlyphList* GetIncludedGlyphs() const { return FIncludedGlyphs.get(); }
    // Takes the list over (plain store, nothing reported).
    void SetIncludedGlyphs(std::unique_ptr<TmtGlyphList> aValue) { FIncludedGlyphs = std::move(aValue); }
    qsizetype GetGlyphCount() const { return FIncludedGlyphs ? FIncludedGlyphs->Count() : 0; }
    float GetFrameWidth() const { return FFrameWidth; }
    void SetFrameWidth(float aValue);
    TmmBoundaryFrameType GetFrameType() const { return FFrameType; }
    void SetFrameType(TmmBoundaryFrameType aValue);
    TDashStyle GetFrameDashStyle() const { return FFrameDashStyle; }
    void SetFrameDashStyle(TDashStyle aValue) { FFrameDashStyle = aValue; }

protected:
    TColor32 FBgColor = 0;
    TColor32 FFrameColor = 0;
    std::unique_ptr<TmtGlyphList> FIncludedGlyphs;
    float FFrameWidth = 0;
    TmmBoundaryFrameType FFrameType = TmmBoundaryFrameType(sftNoneStandard);
    TDashStyle FFrameDashStyle = DashStyleSolid;
};
