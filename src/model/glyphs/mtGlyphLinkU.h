#pragma once

// The line glyph: joins a source glyph to a target glyph (neither owned) and
// carries the line's ARGB colour, dash style, width, caps and, for lines whose
// ends are not derived from the glyphs, explicit end points in inches. The
// parent link and the relationship line derive from it and compute geometry.

#include "model/glyphs/mtGlyphU.h"
#include "model/types/mtColorU.h"

class TmtGlyphLink : public TmtGlyph {
public:
    // Opaque black, solid, flat caps, line width 0, size 0.
    explicit TmtGlyphLink(TmtDrawingDoc* aDoc, bool aNotifyChange = true, bool aGenObjId = true);

    // The glyph's copy, then width, dash style, caps and colour through the
    // source's getters (effective values), the joined glyphs, and the end
    // points as values.
    void Assign(const TmtGlyph* Source) override;

    virtual TColor32 GetColor() const;
    virtual TDashStyle GetDashStyle() const;
    virtual TLineCap GetEndCap() const;
    virtual float GetLineWidth() const;
    virtual void SetSourceGlyph(TmtGlyph* aValue);
    virtual void SetTargetGlyph(TmtGlyph* aValue);
    virtual TFloatPoint GetTargetPoint() const;
    virtual void SetColor(TColor32 aValue);
    virtual TFloatPoint GetSourcePoint() const;
    virtual TLineCap GetStartCap() const;
    virtual void SetDashStyle(TDashStyle aValue);
    virtual void SetEndCap(TLineCap aValue);
    virtual void SetLineWidth(float aValue);
    virtual void SetSourcePoint(const TFloatPoint& aValue);
    virtual void SetStartCap(TLineCap aValue);
    virtual void SetTargetPoint(const TFloatPoint& aValue);

    TmtGlyph* GetSourceGlyph() const { return FSourceGlyph; }
    TmtGlyph* GetTargetGlyph() const { return FTargetGlyph; }

protected:
    TColor32 FColor = 0;
    TDashStyle FDashStyle = DashStyleSolid;
    TLineCap FEndCap = 0;
    float FLineWidth = 0;
    TmtGlyph* FSourceGlyph = nullptr;
    TFloatPoint FSourcePoint;
    TLineCap FStartCap = 0;
    TmtGlyph* FTargetGlyph = nullptr;
    TFloatPoint FTargetPoint;
};
