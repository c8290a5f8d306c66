/*
 * Keeps the contents and look of a text box and measures its text, caching the sizes under a hash
 * of what they were measured from. Setters such as SetText store a new value and call Changed but
 * leave the measured sizes alone, so after an edit CalcSize has to run with both flags before the
 * sizes match the text. CalcSize compares TextMeasureKey first with the shape's own key and then
 * with the last measurement on the thread, and lays the text out only when both differ. Text
 * enters and leaves as one string through StringsFromText and StringsText.
 */
#include "model/glyphs/mtShapeU.h"

#include "common/MyUtils.h"
#include "kz/KzStrUtils.h"
#include "model/map/mtDrawingDocU.h"

#include <QHashFunctions>

// The last line gets its CR LF too: "a" and "b" give "a\r\nb\r\n". An empty list gives an empty
// string, while a list with one empty line gives "\r\n", so the two stay distinct.
QString StringsText(const QStringList& aLines)
{
    QString s;
    for (const QString& line : aLines) {
        s += line;
        s += QStringLiteral("\r\n");
    }
    return s;
}

QStringList StringsFromText(const QString& aText)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = aText.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = aText.at(i);
        // Each break closes the line begun at start, even an empty one: "a\n\nb" gives "a", "" and
        // "b".
        if (c == u'\r' || c == u'\n') {
            lines.append(aText.mid(start, i - start));
            // Steps over the LF of a CR LF pair, which would otherwise count as a second break and
            // add an empty line.
            if (c == u'\r' && i + 1 < n && aText.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    // Text after the last break is a line of its own. After a final break start equals n and
    // nothing is added, so the result of StringsText splits back into the same lines.
    if (start < n)
        lines.append(aText.mid(start));
    return lines;
}

TmtShape::TmtShape(TmtDrawingDoc* aDoc, bool aNotifyChange, bool aGenObjId, TmtGlyphStatus aGlyphStatus)
    : TmtGlyph(aDoc, aNotifyChange, aGenObjId, aGlyphStatus)
    , FFont(std::make_unique<TmtFont>())
{
    FFont->SetName(DefaultFontName);
}

TmtShape::~TmtShape() = default;

void TmtShape::Assign(const TmtGlyph* Source)
{
    TmtGlyph::Assign(Source);
    // A source that is not a shape fails the cast and gives only what the base class copied;
    // assigning a shape to itself stops here as well.
    const auto* src = dynamic_cast<const TmtShape*>(Source);
    if (!src || src == this)
        return;
    FMargin = src->FMargin;
    FText = src->FText;
    FTextWidth_NoAutoWordWrap = src->FTextWidth_NoAutoWordWrap;
    // The setter may call Changed at this point, while the fields copied below still hold their
    // old values.
    SetCustomTextWidth(src->FCustomTextWidth);
    FTextHeight = src->FTextHeight;
    FTextAlign = src->FTextAlign;
    // Copies into the existing font object, so pointers handed out by GetFont stay valid.
    FFont->Assign(src->FFont.get());
    // Same text, font and wrap width: the copy's sizes hold as measured.
    FTextMeasureKey = src->FTextMeasureKey;
    FBgColor = src->FBgColor;
    FFrameColor = src->FFrameColor;
    FFrameDashStyle = src->FFrameDashStyle;
    SetFrameWidth(src->FFrameWidth);
}

TColor32 TmtShape::GetFrameColor() const { return FFrameColor; }
TColor32 TmtShape::GetBgColor() const { return FBgColor; }

void TmtShape::SetMargin(float aValue)
{
    FMargin = aValue;
    Changed(true);
}

void TmtShape::SetText(const QStringList& aValue)
{
    if (aValue == FText)
        return;
    FText = aValue;
    Changed(true);
}

void TmtShape::SetTextAlign(TAlignment aValue)
{
    if (aValue == FTextAlign)
        return;
    FTextAlign = aValue;
    Changed(true);
}

void TmtShape::SetBgColor(TColor32 aValue)
{
    if (aValue == FBgColor)
        return;
    FBgColor = aValue;
    Changed(true);
}

void TmtShape::SetFrameColor(TColor32 aValue)
{
    if (aValue == FFrameColor)
        return;
    FFrameColor = aValue;
    Changed(true);
}

void TmtShape::SetFrameWidth(float aValue)
{
    if (aValue == FFrameWidth)
        return;
    FFrameWidth = aValue;
    Changed(true);
}

void TmtShape::SetCustomTextWidth(float aValue)
{
    if (aValue == FCustomTextWidth)
        return;
    FCustomTextWidth = aValue;
    Changed(true);
}

void TmtShape::SetFont(std::unique_ptr<TmtFont> aValue)
{
    // A null font is ignored because the measuring code uses FFont without testing it. Pointers
    // got earlier from GetFont end with the old font.
    if (aValue)
        FFont = std::move(aValue);
}

void TmtShape::SetShapeText(const QString& aText)
{
    if (StringsText(FText) == aText)
        return;
    FText = StringsFromText(aText);
    Changed(true);
}

// Hashing the font's attributes rather than its address lets CalcSize notice a font that was
// changed in place through GetFont.
size_t TmtShape::TextMeasureKey() const
{
    const size_t key = qHashMulti(0x5eedu, FText, FFont->GetName(), FFont->GetSize(), FFont->GetStyle(),
        FCustomTextWidth, GetDpiX(), GetDpiY());
    // 0 is reserved for "not measured", so a hash that happens to be 0 becomes 1.
    return key == 0 ? 1 : key;
}

namespace {
// The last measurement made on this thread: new shapes start with the same
// (empty) text and font, so each would otherwise lay out the same line.
struct TLastTextMeasure {
    size_t Key = 0;
    float WidthNoWrap = 0;
    float Height = 0;
};
thread_local TLastTextMeasure LastTextMeasure;
}

void TmtShape::CalcSize(bool ReCalcContentSize, bool aReCalcTextSize)
{
    if (!ReCalcContentSize || !aReCalcTextSize)
        return;
    const size_t key = TextMeasureKey();
    if (FTextMeasureKey != 0 && FTextMeasureKey == key)
        return;
    // The thread's key starts at 0, which TextMeasureKey never returns, so this cannot match
    // before a first measurement.
    if (LastTextMeasure.Key == key) {
        // Same inputs, same results; a fixed wrap width is part of the key, so
        // it was already narrowed as far as the width allows.
        FTextWidth_NoAutoWordWrap = LastTextMeasure.WidthNoWrap;
        FTextHeight = LastTextMeasure.Height;
        FTextMeasureKey = key;
        return;
    }
    // Width comes before height: it may narrow FCustomTextWidth, and the height of wrapped text is
    // measured at that width.
    CalcTextWidth_NoAutoWordWrap();
    CalcTextHeight();
    // Taken after the width, which may narrow a fixed wrap width.
    FTextMeasureKey = TextMeasureKey();
    LastTextMeasure = { FTextMeasureKey, FTextWidth_NoAutoWordWrap, FTextHeight };
}

void TmtShape::CalcMarginAndSize() { }

void TmtShape::CalcTextWidth_NoAutoWordWrap()
{
    FTextWidth_NoAutoWordWrap = 0;
    if (!HasText())
        return;
    // Pixels over dots per inch give inches: 192 pixels at 96 dpi are 2 inches. With a fixed wrap
    // width of 3, the test below then narrows it to 2.
    FTextWidth_NoAutoWordWrap
        = float(mtHelper->GetStringListWidth(FText, FFont->ToQFont())) / float(GetDpiX());
    // A fixed wrap width never exceeds the longest unwrapped line (a shape
    // without one holds -1, which no natural width is below).
    if (FTextWidth_NoAutoWordWrap < FCustomTextWidth)
        SetCustomTextWidth(FTextWidth_NoAutoWordWrap);
}

void TmtShape::CalcTextHeight()
{
    // Without text the box still gets the height of one line, measured on a sample with a tall
    // letter and a descender.
    const QFont font = FFont->ToQFont();
    if (!HasText())
        FTextHeight = float(mtHelper->GetTextHeight(QStringLiteral("Wg"), font)) / float(GetDpiY());
    else if (IsCustomTextWidth())
        FTextHeight = mtHelper->GetStringListHeight(FText, font, FCustomTextWidth);
    else
        FTextHeight = float(mtHelper->GetStringListHeight(FText, font)) / float(GetDpiY());
}

QString TmtShape::GetTextNoLineBreak(const QString& aLineBreakReplacer, bool aNoRepeatedSpaces) const
{
    // The line break after the last line separates nothing: it does not
    // become a replacer at the end.
    QString s = StringsText(FText);
    if (s.endsWith(QStringLiteral("\r\n")))
        s.chop(2);
    s.replace(QStringLiteral("\r\n"), aLineBreakReplacer);
    // Collapsing comes after the replacement, so spaces brought in by the replacer are merged with
    // those around it.
    if (aNoRepeatedSpaces)
        s = CollapseSpaces(s);
    return s;
}

TColor32 TmtShape::Blended(TColor32 aColor) const
{
    // An opaque colour, or a shape without a document to supply a background, needs no blending.
    if (AlphaComponent(aColor) == 0xFF || !FDoc)
        return aColor;
    return BlendColor32(aColor, FDoc->GetBgColor());
}

TColor32 TmtShape::GetBgColor_Blended() const { return Blended(GetBgColor()); }
TColor32 TmtShape::GetFrameColor_Blended() const { return Blended(GetFrameColor()); }

TFloatRect TmtShape::GetFrameLineRectF(int WhichLine, int InnerInflatePixels, int OuterInflatePixels) const
{
    const float dpi = float(GetDpiX());
    const float i = float(InnerInflatePixels) / dpi;
    const float o = float(OuterInflatePixels) / dpi;
    const float l = GetLeft();
    const float t = GetTop();
    const float r = l + GetWidth();
    const float b = t + GetHeight();
    switch (WhichLine) {
    case 0:
        // The rectangle straddles the edge: with the left edge at 1 inch, 96 dpi, 24 pixels in and
        // 48 out, it runs from 0.5 to 1.25.
        return { l - o, t, l + i, b };
    case 1:
        return { r - i, t, r + o, b };
    case 2:
        return { l, t - o, r, t + i };
    case 3:
        return { l, b - i, r, b + o };
    default:
        return {};
    }
}
