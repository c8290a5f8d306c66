#include "storage/mmTextFitU.h"

#include "common/MyUtils.h"
#include "model/glyphs/mtShapeU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/types/mtFont.h"
#include "platform/mtScreenDpi.h"
#include "storage/mmXmlAttrReaderU.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The estimate may err by kerning, a pixel or so along a line; a frame has a
// margin of several pixels around its text, and the text is drawn with room
// for the last glyph's overhang. Within this many pixels a text counts as held.
constexpr float TextFitSlackPixels = 2.0f;

// Characters whose advances add up to a line's width: Latin, Greek and
// Cyrillic without combining marks. Elsewhere shaping may join, reorder or
// stack characters, so their advances say too little.
constexpr char16_t TextFitTableEnd = 0x0530;
bool TextFitSimpleChar(char16_t c)
{
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c < 0x0300) || (c >= 0x0370 && c < TextFitTableEnd);
}

// One font's advances of the simple characters it has itself (not a
// fallback), and the laid-out height of a text of n lines of them.
class TTextFitFont {
public:
    TTextFitFont(const QFont& aFont, const QImage* aDevice)
        : FFont(aFont)
        , FMetrics(aFont, aDevice)
        , FAdvance(TextFitTableEnd, Unknown)
    {
    }

    // The widest line in pixels; negative when a character is not simple.
    float WidestLine(const QStringList& aLines)
    {
        float widest = 0;
        for (const QString& line : aLines) {
            float w = 0;
            for (const QChar ch : line) {
                const float a = Advance(ch.unicode());
                if (a < 0)
                    return -1;
                w += a;
            }
            widest = std::max(widest, w);
        }
        return widest;
    }

    // The laid-out height of aLines lines of this font's own characters, as
    // the shape measures it (one lay-out per line count).
    int Height(const QStringList& aLines)
    {
        const auto n = size_t(aLines.size());
        if (n >= FHeights.size())
            FHeights.resize(n + 1, -1);
        if (FHeights[n] < 0)
            FHeights[n]
                = mtHelper->GetStringListHeight(QStringList(aLines.size(), QStringLiteral("x")), FFont);
        return FHeights[n];
    }

private:
    static constexpr float Unknown = -2;
    static constexpr float NotSimple = -1;
    float Advance(char16_t c)
    {
        if (!TextFitSimpleChar(c))
            return NotSimple;
        float& a = FAdvance[c];
        if (a == Unknown)
            a = FMetrics.inFontUcs4(c) ? float(FMetrics.horizontalAdvance(QChar(c))) : NotSimple;
        return a;
    }

    QFont FFont;
    QFontMetricsF FMetrics;
    std::vector<float> FAdvance;
    std::vector<int> FHeights;
};

// The room a shape's frame gives its text, from the stored sizes (pixels).
// The text is centred vertically; a rectangular frame has nothing but its
// margin above and below the text (or beside a picture, the picture's height); an ellipse holds a text
// whose corners lie inside the ellipse through the margin's edges (the
// frame's own ellipse is at least that large). Other frames cut into their
// margins: the text must fit the stored height.
struct TTextFitRoom {
    enum TKind { rkStrict, rkRect, rkEllipse };
    TKind Kind = rkStrict;
    bool Wraps = false; // a fixed wrap width: the width always holds
    float Width = 0;
    float Height = 0;
    float Margin = 0;

    // Whether a text of aWidth x aHeight pixels stays inside the frame; the
    // width may exceed by aWidthSlack, the height by half a pixel.
    bool Holds(float aWidth, float aHeight, float aWidthSlack) const
    {
        if (!Wraps && aWidth > Width + aWidthSlack)
            return false;
        if (aHeight <= Height + 0.5f)
            return true;
        switch (Kind) {
        case rkRect:
            return aHeight <= Height + 2 * Margin + 0.5f;
        case rkEllipse: {
            const float a = Width / 2 + Margin;
            const float b = Height / 2 + Margin;
            const float x = std::min(aWidth, Width) / 2 / a;
            const float y = aHeight / 2 / b;
            return x * x + y * y <= 1;
        }
        case rkStrict:
            break;
        }
        return false;
    }
};

TTextFitRoom TextFitRoomOf(const TmtShape* aShape)
{
    TTextFitRoom room;
    const float dpiX = float(aShape->GetDpiX());
    const float dpiY = float(aShape->GetDpiY());
    room.Wraps = aShape->IsCustomTextWidth();
    room.Width = aShape->GetTextWidth() * dpiX;
    room.Height = aShape->GetTextHeight() * dpiY;
    room.Margin = aShape->GetMargin() * std::min(dpiX, dpiY);
    const auto* topic = dynamic_cast<const TmmTopic*>(aShape);
    if (!topic || topic->HasIcon())
        return room;
    if (topic->HasImage()) {
        // Beside a picture the text is centred on the taller of the two;
        // above or below one it has no room to spare.
        if (topic->GetTextImgAlign() != tiaTextLeft && topic->GetTextImgAlign() != tiaTextRight)
            return room;
        room.Height = std::max(room.Height, topic->GetImageHeight() * dpiY);
    }
    switch (topic->GetFrameType()) {
    case sftNoFrame:
    case sftUnderLine:
    case sftRect:
    case sftRoundedRect:
        room.Kind = TTextFitRoom::rkRect;
        break;
    case sftEllipse:
    case sftRound:
        room.Kind = TTextFitRoom::rkEllipse;
        break;
    default:
        break;
    }
    return room;
}

// Whether the estimate shows that aShape's stored sizes hold its text.
bool TextFitClearedByEstimate(const TmtShape* aShape, const TTextFitRoom& aRoom, TTextFitFont& aFont)
{
    const QStringList& lines = aShape->GetText();
    const float widest = aFont.WidestLine(lines);
    if (widest < 0)
        return false;
    // Wrapped at a fixed width: judged only when no line reaches it.
    if (aRoom.Wraps && widest + TextFitSlackPixels > aRoom.Width)
        return false;
    return aRoom.Holds(widest, float(aFont.Height(lines)), TextFitSlackPixels);
}

// Lays aShape's text out as the shape measures it; keeps the measurement when
// the stored sizes cannot hold the text (see TTextFitRoom; the natural width
// short by half a pixel or more), else puts the stored sizes back exactly.
// Nothing is reported while the map loads.
bool TextFitReMeasureIfNotHeld(TmtShape* aShape, const TTextFitRoom& aRoom)
{
    const float storedWidth = aShape->GetTextWidth_NoAutoWordWrap();
    const float storedHeight = aShape->GetTextHeight();
    const float storedCustomWidth = aShape->GetCustomTextWidth();
    aShape->TmtShape::CalcSize(true, true);
    const float width = aShape->GetTextWidth_NoAutoWordWrap() * float(aShape->GetDpiX());
    const float height = aShape->GetTextHeight() * float(aShape->GetDpiY());
    if (!aRoom.Holds(width, height, 0.5f))
        return true;
    aShape->SetTextWidth_NoAutoWordWrap(storedWidth);
    aShape->SetTextHeight(storedHeight);
    aShape->SetCustomTextWidth(storedCustomWidth);
    return false;
}

} // namespace

TmmTextFitReport MmFitTextSizesToFonts(TMindMap* aMap)
{
    TmmTextFitReport report;
    // The device the shapes measure on: same resolution, same metrics.
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    const int dpm = qRound(TmtScreenDpi::PixPerInchY() / 0.0254);
    device.setDotsPerMeterX(dpm);
    device.setDotsPerMeterY(dpm);
    // Most shapes of a map share a few fonts.
    QHash<QString, std::shared_ptr<TTextFitFont>> fonts;
    TTextFitFont* font = nullptr;
    TmtFont last; // the last shape's font, whose table font is
    TmtGlyphList* glyphs = aMap->GetGlyphList();
    for (qsizetype i = 0; i < glyphs->Count(); ++i) {
        auto* shape = dynamic_cast<TmtShape*>(glyphs->Items(i));
        if (!shape || !shape->HasText() || !shape->GetFont())
            continue;
        const TmtFont* f = shape->GetFont();
        if (!font || f->GetSize() != last.GetSize() || f->GetStyle() != last.GetStyle()
            || f->GetName() != last.GetName()) {
            const QString key = f->GetName() + u'\x1f' + QString::number(f->GetSize()) + u'\x1f'
                + QString::number(int(f->GetStyle()));
            std::shared_ptr<TTextFitFont>& entry = fonts[key];
            if (!entry)
                entry = std::make_shared<TTextFitFont>(f->ToQFont(), &device);
            font = entry.get();
            last.SetName(f->GetName());
            last.SetSize(f->GetSize());
            last.SetStyle(f->GetStyle());
        }
        // A text of pages keeps its stored sizes: its lay-out would cost the
        // load seconds and hundreds of megabytes.
        qsizetype chars = 0;
        for (const QString& line : shape->GetText())
            chars += line.size();
        if (chars > MmLongTextChars) {
            ++report.Long;
            continue;
        }
        const TTextFitRoom room = TextFitRoomOf(shape);
        if (TextFitClearedByEstimate(shape, room, *font)) {
            ++report.Estimated;
            continue;
        }
        ++report.LaidOut;
        if (TextFitReMeasureIfNotHeld(shape, room))
            ++report.ReMeasured;
    }
    return report;
}
