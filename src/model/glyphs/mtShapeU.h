#pragma once

// The text box among the glyphs: a rectangle with lines of text in a font, an
// alignment, an inner margin, fill and frame colours (ARGB), a frame width and
// dash style, and an optional fixed wrap width. Topics and callout notes are
// shapes. The shape measures its own text (inches) in CalcSize; the measured
// values are caches that setters do not refresh.

#include "model/glyphs/mtGlyphU.h"
#include "model/types/mtColorU.h"
#include "model/types/mtFont.h"

#include <QStringList>
#include <memory>

// A string list's whole text: every line followed by CR LF.
QString StringsText(const QStringList& aLines);
// Splits a text into lines at CR LF, LF or CR; a final line break adds no line.
QStringList StringsFromText(const QString& aText);

class TmtShape : public TmtGlyph {
public:
    explicit TmtShape(TmtDrawingDoc* aDoc, bool aNotifyChange = true, bool aGenObjId = true,
        TmtGlyphStatus aGlyphStatus = gsUnspecified);
    ~TmtShape() override;

    // The glyph's copy, then margin, text, measured sizes, fixed width (through
    // its setter), alignment, font attributes, colours, dash style and frame
    // width (through its setter).
    void Assign(const TmtGlyph* Source) override;

    virtual TColor32 GetFrameColor() const;
    virtual TColor32 GetBgColor() const;
    // Reports a change even when the value is the same.
    virtual void SetMargin(float aValue);
    virtual void SetText(const QStringList& aValue);
    virtual void SetTextAlign(TAlignment aValue);
    virtual void SetBgColor(TColor32 aValue);
    virtual void SetFrameColor(TColor32 aValue);
    virtual void SetFrameWidth(float aValue);
    // Takes the font over (the old one is freed); reports nothing. Font
    // attributes are normally changed in place through GetFont()->Assign.
    virtual void SetFont(std::unique_ptr<TmtFont> aValue);
    // Both flags: remeasure the natural text width, then the text height.
    virtual void CalcSize(bool ReCalcContentSize, bool aReCalcTextSize);
    virtual void CalcMarginAndSize();
    virtual void CalcTextHeight();
    virtual void CalcTextWidth_NoAutoWordWrap();
    // Takes aText (split into lines) when it differs from the whole text.
    virtual void SetShapeText(const QString& aText);

    bool HasText() const { return !FText.isEmpty(); }
    bool IsCustomTextWidth() const { return FCustomTextWidth != -1; }
    // The text on one line: CR LF becomes aLineBreakReplacer; runs of spaces
    // collapse to one when aNoRepeatedSpaces.
    QString GetTextNoLineBreak(const QString& aLineBreakReplacer, bool aNoRepeatedSpaces) const;
    // The colour composited by its alpha over the document's background.
    TColor32 GetBgColor_Blended() const;
    TColor32 GetFrameColor_Blended() const;
    // A thin rectangle along one edge (0 left, 1 right, 2 top, 3 bottom) for
    // hit tests on the frame, reaching aInner pixels in and aOuter pixels out;
    // zero for any other edge number.
    TFloatRect GetFrameLineRectF(int WhichLine, int InnerInflatePixels, int OuterInflatePixels) const;

    float GetCustomTextWidth() const { return FCustomTextWidth; }
    void SetCustomTextWidth(float aValue);
    TDashStyle GetFrameDashStyle() const { return FFrameDashStyle; }
    void SetFrameDashStyle(TDashStyle aValue) { FFrameDashStyle = aValue; }
    bool GetIsEditingText() const { return FIsEditingText; }
    void SetIsEditingText(bool aValue) { FIsEditingText = aValue; }
    float GetTextHeight() const { return FTextHeight; }
    void SetTextHeight(float aValue)
    {
        FTextHeight = aValue;
        FTextMeasureKey = 0;
    }
    float GetMargin() const { return FMargin; }
    const QStringList& GetText() const { return FText; }
    TAlignment GetTextAlign() const { return FTextAlign; }
    TmtFont* GetFont() const { return FFont.get(); }
    float GetFrameWidth() const { return FFrameWidth; }
    // The fixed wrap width when there is one, else the natural width.
    float GetTextWidth() const { return IsCustomTextWidth() ? FCustomTextWidth : FTextWidth_NoAutoWordWrap; }
    float GetTextWidth_NoAutoWordWrap() const { return FTextWidth_NoAutoWordWrap; }
    void SetTextWidth_NoAutoWordWrap(float aValue)
    {
        FTextWidth_NoAutoWordWrap = aValue;
        FTextMeasureKey = 0;
    }

protected:
    float FCustomTextWidth = -1;
    TDashStyle FFrameDashStyle = DashStyleSolid;
    bool FIsEditingText = false;
    float FTextHeight = 0;
    float FMargin = 0;
    QStringList FText;
    TAlignment FTextAlign = taLeftJustify;
    std::unique_ptr<TmtFont> FFont;
    TColor32 FBgColor = 0;
    TColor32 FFrameColor = 0;
    float FFrameWidth = 0;
    float FTextWidth_NoAutoWordWrap = 0;

private:
    TColor32 Blended(TColor32 aColor) const;
    // What the text sizes above were measured from (text, font, wrap width,
    // resolution), hashed; 0 when they were set from outside. Laying out text
    // is the dear part of sizing a topic, and most size updates (a paste, a
    // style change, a new frame) leave all of these alone.
    size_t TextMeasureKey() const;
    size_t FTextMeasureKey = 0;
};
