// Topic geometry: margins, measuring, and where each element of a topic lies.
//
// All values are inches in document coordinates unless named pixels. The
// content row runs, left to right: icons (when left of the text), number,
// tags, text, count text, indicator icons; the picture stands beside, above or
// below the row. Measuring stores its results; the position queries are
// arithmetic over them, so drawing and hit testing never measure text.
//
// An element hidden by the map's display switches takes no room in the
// content block and shifts nothing in the row, so a hidden element never
// pushes the rest off-centre.

#include "model/topic/TmmTopic.h"

#include "common/MtGeoUtils.h"
#include "common/MyUtils.h"
#include "model/map/mmMindMapBaseU.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/mmTopicImageU.h"
#include "model/types/mmIconU.h"
#include "model/types/mtCommonTypesU_Tags.h"
#include "model/types/mtFont.h"
#include "platform/mtExceptions.h"
#include "platform/mtScreenDpi.h"

#include <algorithm>

namespace {

// Gap between two tags and between the tags and the text: two points.
constexpr float TagSpacing = 2.0f / 72.0f;

// A device rectangle of an inch rectangle; DPI 0 means the glyph's own.
TRect DeviceRect(const TmmTopic* aTopic, const TFloatRect& aRectF, int xDPI, int yDPI, float aZoom)
{
    // Each axis falls back on its own, so a caller may give one DPI and leave the other at 0.
    if (xDPI == 0)
        xDPI = aTopic->GetDpiX();
    if (yDPI == 0)
        yDPI = aTopic->GetDpiY();
    // Inches become device pixels first and the zoom scales the result: one inch at 96 DPI and
    // zoom 2 ends up about 192 pixels long.
    TRect r = mtHelper->FloatRectToRect(aRectF, xDPI, yDPI);
    mtHelper->ZoomRect(r, aZoom);
    return r;
}
} // namespace

// ---------------------------------------------------------------- measuring

void TmmTopic::CalcMarginAndSize()
{
    // These ask what the topic has, not what the map's switches show, so a picture that is
    // switched off still picks its margin.
    const bool picture = HasImage();
    const bool icons = HasIcon();
    // A picture outranks icons: an ellipse with both gets 0.3, with icons alone 0.18, with neither
    // 0.17.
    auto pick = [&](float withPicture, float withIcons, float neither) {
        SetMargin(picture ? withPicture : icons ? withIcons : neither);
    };
    switch (FFrameType) {
    case sftNoFrame:
    case sftUnderLine:
        pick(0.02f, 0.03f, 0.02f);
        break;
    case sftRect:
    case sftRoundedRect:
        pick(0.05f, 0.03f, 0.04f);
        break;
    case sftEllipse:
    case sftZigzag:
    case sftWaved:
        pick(0.3f, 0.18f, 0.17f);
        break;
    case sftRound:
        pick(0.2f, 0.08f, 0.07f);
        break;
    case sftOctangle:
    case sftHexagon:
        pick(0.1f, 0.08f, 0.06f);
        break;
    // No margin is picked for these frames; the one set before stays in force.
    case sftNoneStandard:
    case sftDiamond:
        break;
    }
    // Has to come after the margin is set, because CalcTopicWidth and CalcTopicHeight add it on
    // both sides.
    CalcSize(true, true);
}

// Works in a fixed order: the base class, then the size of each element, then the outer width and
// height, which only add up stored results. With aReCalcContentSize false the stored element sizes
// are reused, so a changed icon, tag or number does not show in the total.
void TmmTopic::CalcSize(bool aReCalcContentSize, bool aReCalcTextSize)
{
    TmtShape::CalcSize(aReCalcContentSize, aReCalcTextSize);
    if (aReCalcContentSize) {
        CalcIconsWidth();
        CalcNumberingStringWidth();
        CalcNumberingStringHeight();
        CalcIndicatorIconsWidth();
        CalcTaskInfoWidthHeight();
        CalcCountInfoSize();
        CalcAllTagSizes();
    }
    CalcTopicWidth();
    CalcTopicHeight();
    // A round frame needs a square box, so the shorter side grows to the longer: 1.2 by 0.5
    // becomes 1.2 by 1.2. This must follow both size calculations, which set the sides
    // independently.
    if (FFrameType == sftRound) {
        const float s = std::max(GetWidth(), GetHeight());
        if (GetWidth() != s)
            SetWidth(s);
        if (GetHeight() != s)
            SetHeight(s);
    }
}

void TmmTopic::CalcIconsWidth()
{
    // Stays zero without a map or icons. Two visible 16-pixel icons at 96 DPI with a spacing of
    // 0.02 give 32 / 96 + 0.02 = 0.353 inches. The formula relies on HasIcon() meaning at least
    // one entry, as an empty list would count minus one gap.
    float w = 0;
    if (FMindMap && HasIcon()) {
        int px = 0;
        for (int i = 0; i < FIcons->Count(); ++i)
            if (FIcons->Items(i)->Visible())
                px += FMindMap->GetIconSize();
        // Spacing between all icons, visible or not.
        w = float(px) / float(GetDpiX()) + float(FIcons->Count() - 1) * FMindMap->GetIconSpacing();
    }
    SetIconsWidth(w);
}

void TmmTopic::CalcIndicatorIconsWidth()
{
    float w = 0;
    if (FMindMap) {
        // Each kind takes one slot at most, however many links or attachments it holds. Notes plus
        // hyperlinks make two slots: with 16-pixel icons at 96 DPI and a spacing of 0.02 that is 2
        // * (0.167 + 0.02) = 0.373 inches. The spacing is counted once per slot, so the last slot
        // has one as well.
        const int slots = int(HasExtraNotes()) + int(HasHyperlinkList()) + int(FAttachments.HasAttachList())
            + int(HasNestedMindMap());
        w = float(slots) * (float(FMindMap->GetIconSize()) / float(GetDpiX()) + FMindMap->GetIconSpacing());
    }
    SetIndicatorIconsWidth(w);
}

// Measured in the topic's own font, unlike tags and count text, which use the map's tags font. An
// empty number stores zero, which lets the width and position sums add it without a test.
void TmmTopic::CalcNumberingStringWidth()
{
    FNumbering.SetNumberingStringWidth(FNumbering.FNumberingString.isEmpty()
            ? 0
            : float(mtHelper->GetTextWidth(FNumbering.FNumberingString, FFont->ToQFont()))
                / float(GetDpiX()));
}

// Heights divide by the vertical DPI and widths by the horizontal one, as the two may differ.
void TmmTopic::CalcNumberingStringHeight()
{
    FNumbering.SetNumberingStringHeight(FNumbering.FNumberingString.isEmpty()
            ? 0
            : float(mtHelper->GetTextHeight(FNumbering.FNumberingString, FFont->ToQFont()))
                / float(GetDpiY()));
}

void TmmTopic::CalcTaskInfoWidthHeight()
{
    float width = 0;
    float height = 0;
    // Without a map the string stays empty, so the block below, which dereferences FMindMap, is
    // skipped and both sizes are stored as zero.
    const QString info = FMindMap ? FTask.GetTaskInfoStrings() : QString();
    if (!info.isEmpty()) {
        float w = 0;
        float h = 0;
        mtHelper->GetTextWidthAndHeightInInch(
            info, FMindMap->GetTextMarkersFont()->ToQFont(), w, h, GetDpiX(), GetDpiY());
        // The helper already answers in inches; only the two extra pixels need converting, about
        // 0.021 inches at 96 DPI. Task info lies below the frame and so is not part of the topic's
        // width or height.
        width = w + 2.0f / float(GetDpiX());
        height = h + 2.0f / float(GetDpiY());
    }
    FTask.SetTaskInfoWidth(width);
    FTask.SetTaskInfoHeight(height);
}

void TmmTopic::CalcCountInfoSize()
{
    // Cleared first so that both early returns leave a zero size. CalcContentWidth reads a zero
    // width as no count text.
    FCountInfoSize = TSizeF {};
    if (!FMindMap)
        return;
    const QString count = GetCountInfoStringForDrawing();
    if (count.isEmpty())
        return;
    FCountInfoSize.cx
        = float(mtHelper->GetTextWidth(count, FMindMap->GetTagsFont()->ToQFont())) / float(GetDpiX());
    // The height is the map's common tag height, not a measurement of this string.
    FCountInfoSize.cy = FMindMap->GetTagHeight();
}

float TmmTopic::CalcTagWidth(const QString& aTag) const
{
    // CalcAllTagSizes has already appended a blank, so its argument is never empty and even an
    // empty tag gets a width there.
    if (!FMindMap || aTag.isEmpty())
        return 0;
    return float(mtHelper->GetTextWidth(aTag + u' ', FMindMap->GetTagsFont()->ToQFont())) / float(GetDpiX());
}

void TmmTopic::CalcAllTagSizes()
{
    // Rebuilt from scratch in the order of FTags, so entry i is the size of tag i. The list has to
    // be recalculated whenever the tags change.
    FTagSizeList.clear();
    const float h = FMindMap && FTags->Count() > 0 ? FMindMap->GetTagHeight() : 0;
    // Each tag is drawn with a blank on either side: the tag and one blank
    // measured here, CalcTagWidth adds the other.
    for (int i = 0; i < FTags->Count(); ++i)
        FTagSizeList.push_back({ CalcTagWidth(FTags->Get(i) + u' '), h });
}

float TmmTopic::GetTotatWidthOfTags() const
{
    if (FTagSizeList.empty())
        return 0;
    // Gaps lie only between tags: widths 0.4, 0.3 and 0.5 with two gaps of 2/72 give 1.256 inches.
    // The empty list returns early because it has no gap to count.
    return FTagSizeList.GetTotalWidth() + float(FTagSizeList.size() - 1) * TagSpacing;
}

void TmmTopic::CalcTopicWidth()
{
    // A frame width of -1 means a line one pixel thick, 0.0104 inches at 96 DPI. FrameX and FrameY
    // read -1 the same way; if they differed from this, elements would be placed against another
    // border than the one allowed for here.
    const float fx = GetFrameWidth() == -1 ? 1.0f / float(GetDpiX()) : GetFrameWidth();
    SetWidth(CalcContentWidth() + 2 * GetMargin() + 2 * fx + 2 * SelectionFrameWidth());
}

void TmmTopic::CalcTopicHeight()
{
    const float fy = GetFrameWidth() == -1 ? 1.0f / float(GetDpiY()) : GetFrameWidth();
    SetHeight(CalcContentHeight() + 2 * GetMargin() + 2 * fy + 2 * SelectionFrameWidth());
}

// ---------------------------------------------------------------- content block

namespace {
// What the content row shows, by the map's display switches.
struct TShown {
    bool Icons = false;
    bool Indicators = false;
    bool Image = false;
    bool Numbering = false;
};

// Combines what the topic has with what the map displays. A topic without a map answers false
// throughout. Sizes and positions both ask here, which keeps the room reserved and the offsets in
// step.
TShown Shown(const TmmTopic* t)
{
    TShown s;
    const TmmMindMapBase* map = t->GetMindMap();
    if (!map)
        return s;
    s.Icons = t->HasIcon() && map->IsIconVisible();
    s.Indicators = t->HasIndicatorIcons() && map->IsIndicatorIconsVisible();
    s.Image = t->HasImage() && map->IsImageVisible();
    // No test for an actual number is needed, since an empty one has been measured with zero
    // width.
    s.Numbering = map->IsNumberingVisible();
    return s;
}

float IconSpacingOf(const TmmTopic* t) { return t->GetMindMap() ? t->GetMindMap()->GetIconSpacing() : 0; }
float TxtImgSpacingOf(const TmmTopic* t) { return t->GetMindMap() ? t->GetMindMap()->GetTxtImgSpacing() : 0; }
// All tags get the same height in CalcAllTagSizes, so the first one speaks for the row.
float TagHeightOf(const TmmTopic* t)
{
    // The measured tag height; no text is measured here.
    return t->GetTagSizeList().empty() ? 0 : t->GetTagSizeList().front().cy;
}
float FrameX(const TmmTopic* t)
{
    return t->GetFrameWidth() == -1 ? 1.0f / float(t->GetDpiX()) : t->GetFrameWidth();
}
float FrameY(const TmmTopic* t)
{
    return t->GetFrameWidth() == -1 ? 1.0f / float(t->GetDpiY()) : t->GetFrameWidth();
}
// The inner left edge, past the selection frame, the frame line and the margin: the same three
// amounts that CalcTopicWidth adds on each side.
float InnerLeft(const TmmTopic* t)
{
    return t->GetLeft() + t->GetMargin() + SelectionFrameWidth() + FrameX(t);
}
float InnerTop(const TmmTopic* t) { return t->GetTop() + t->GetMargin() + SelectionFrameWidth() + FrameY(t); }
} // namespace

// Sums widths measured earlier; it is only as fresh as the last CalcSize.
float TmmTopic::CalcContentWidth() const
{
    if (!FMindMap)
        return 0;
    const TShown shown = Shown(this);
    float w = GetTextWidth();
    if (shown.Numbering)
        w += FNumbering.FNumberingStringWidth;
    if (shown.Icons)
        w += FIconsWidth;
    if (shown.Indicators)
        w += FIndicatorIconsWidth;
    if (shown.Image) {
        // A picture beside the text lengthens the row, one above or below only widens it if need
        // be. With a row of 1.5, a picture of 1.0 and a spacing of 0.05 the width is 2.55 beside
        // and 1.5 above or below.
        if (FTextImgAlign == tiaTextLeft || FTextImgAlign == tiaTextRight)
            w += GetImageWidth() + FMindMap->GetTxtImgSpacing();
        else
            w = std::max(w, GetImageWidth() + FMindMap->GetTxtImgSpacing());
    }
    if (HasAnyTextTags())
        w += TagSpacing + GetTotatWidthOfTags();
    if (FCountInfoSize.cx > 0)
        w += FCountInfoSize.cx;
    return w;
}

float TmmTopic::CalcContentHeight() const
{
    if (!FMindMap)
        return 0;
    const TShown shown = Shown(this);
    float h = GetTextHeight();
    // One test is enough for both kinds, as icons and indicator icons are equally high.
    if (shown.Icons)
        h = std::max(h, GetIconsHeight());
    else if (shown.Indicators)
        h = std::max(h, GetIndicatorIconsHeight());
    if (shown.Image) {
        // Text 0.2 high with a picture of 0.5 and a spacing of 0.05 gives 0.5 side by side and
        // 0.75 when stacked.
        if (FTextImgAlign == tiaTextLeft || FTextImgAlign == tiaTextRight)
            h = std::max(h, GetImageHeight());
        else
            h = h + GetImageHeight() + FMindMap->GetTxtImgSpacing();
    }
    return h;
}

// Centres the block in the topic's box, so the width must be final: a topic at 3.0, 2.0 wide with
// content of 1.5, starts its content at 3.25.
float TmmTopic::CalcContentLeft() const { return (GetWidth() - CalcContentWidth()) / 2 + GetLeft(); }

float TmmTopic::CalcContentTop() const { return (GetHeight() - CalcContentHeight()) / 2 + GetTop(); }

float TmmTopic::CalcContentBottom() const { return CalcContentTop() + CalcContentHeight(); }

float TmmTopic::GetIconsHeight() const
{
    // Indicator icons count here too, because GetIndicatorIconsTop borrows GetIconsTop and needs
    // the right height when the topic has no other icons.
    if (!FMindMap || !(HasIcon() || HasIndicatorIcons()))
        return 0;
    return float(FMindMap->GetIconSize()) / float(GetDpiY());
}

float TmmTopic::GetIndicatorIconsHeight() const
{
    return FMindMap ? float(FMindMap->GetIconSize()) / float(GetDpiY()) : 0;
}

// The picture's pixels are read at the topic's DPI. The display switch is not consulted, so
// callers that care ask Shown() first.
float TmmTopic::GetImageWidth() const { return FImage ? float(FImage->Width()) / float(GetDpiX()) : 0; }

float TmmTopic::GetImageHeight() const { return FImage ? float(FImage->Height()) / float(GetDpiY()) : 0; }

// ---------------------------------------------------------------- positions

float TmmTopic::GetNumberingStringLeft() const
{
    if (!FMindMap)
        return 0;
    const TShown shown = Shown(this);
    float x = InnerLeft(this);
    // Only what stands left of the number moves it: icons aligned left, and a picture with the
    // text on its right.
    if (shown.Icons && FIconAlign == miaIconLeft)
        x += FIconsWidth + FMindMap->GetIconSpacing();
    if (shown.Image && FTextImgAlign == tiaTextRight)
        x += GetImageWidth() + FMindMap->GetTxtImgSpacing();
    return x;
}

float TmmTopic::GetNumberingStringTop() const
{
    // Centred on the whole topic, not on the text, so it does not follow GetTextTop.
    return (GetHeight() - FNumbering.FNumberingStringHeight) / 2 + GetTop();
}

float TmmTopic::GetTagsLeftF() const
{
    // The row is a chain: number, tags, text, count text and indicator icons each start from the
    // end of the one before. A change to one offset moves everything to its right.
    return GetNumberingStringLeft() + (Shown(this).Numbering ? FNumbering.FNumberingStringWidth : 0);
}

// Centred on the text's height: text 0.3 high and tags 0.2 high put the tags 0.05 below the text's
// top.
float TmmTopic::GetTagsTopF() const { return (GetTextHeight() - TagHeightOf(this)) / 2 + GetTextTop(); }

TFloatRect TmmTopic::GetTagsRectF() const
{
    const float l = GetTagsLeftF();
    const float t = GetTagsTopF();
    return { l, t, l + GetTotatWidthOfTags(), t + TagHeightOf(this) };
}

float TmmTopic::GetTextLeft() const { return GetTagsLeftF() + GetTotatWidthOfTags(); }

float TmmTopic::GetTextTop() const
{
    if (!FMindMap)
        return 0;
    const float th = GetTextHeight();
    // With a stacked picture the text hangs on GetImageTop, which depends on the content block
    // alone. GetImageTop must therefore never ask for the text's position, or the two would call
    // each other endlessly.
    if (Shown(this).Image) {
        switch (FTextImgAlign) {
        case tiaTextBottom:
            // Picture first: content top 1.0, spacing 0.05 and picture height 0.5 put the text at
            // 1.55.
            return GetImageTop() + FMindMap->GetTxtImgSpacing() + GetImageHeight();
        case tiaTextTop:
            // Text first: with content top 1.0 and height 0.75, a picture of 0.5 starts at 1.25,
            // and text of 0.2 with a spacing of 0.05 lands at 1.0, the content top.
            return GetImageTop() - FMindMap->GetTxtImgSpacing() - th;
        default:
            return (GetHeight() - th) / 2 + GetTop();
        }
    }
    if (HasText()) {
        if (HasAnyTextTags() || FTask.HasDates())
            return CalcContentTop();
        // A shrink factor below 1 lowers the text a little: in a topic 1.0 high, text of 0.4 with
        // factor 0.9 starts at 0.32 instead of 0.3.
        float y = (GetHeight() - th * GetAppSetting().Defaults().TextHeightShrinkFactor) / 2 + GetTop();
        if (FFrameType == sftUnderLine)
            y += GetMargin();
        return y;
    }
    // Without text the position is still needed, since icons, tags and count text are placed from
    // it; here it follows the height of the icons.
    if (HasIcon())
        return (GetHeight() - GetIconsHeight()) / 2 + GetTop();
    return InnerTop(this);
}

TFloatRect TmmTopic::GetTextRectF() const
{
    const float l = GetTextLeft();
    const float t = GetTextTop();
    return { l, t, l + GetTextWidth(), t + GetTextHeight() };
}

float TmmTopic::GetIconsLeft() const
{
    float x = InnerLeft(this);
    // Icons aligned right stand after the number and the text; icons aligned left open the row.
    if (FIconAlign == miaIconRight)
        x += GetTextWidth() + (Shown(this).Numbering ? FNumbering.FNumberingStringWidth : 0)
            + IconSpacingOf(this);
    if (Shown(this).Image && FTextImgAlign == tiaTextRight)
        x += GetImageWidth() + TxtImgSpacingOf(this);
    return x;
}

float TmmTopic::GetIconsTop() const
{
    const float textTop = GetTextTop();
    if (Shown(this).Image) {
        // Next to a stacked picture the icons line up with the text edge that faces it. Icons
        // taller than the text then stick out away from the picture and not into it.
        if (FTextImgAlign == tiaTextBottom)
            return textTop;
        if (FTextImgAlign == tiaTextTop)
            return textTop + GetTextHeight() - GetIconsHeight();
    }
    return textTop + (GetTextHeight() - GetIconsHeight()) / 2;
}

TFloatRect TmmTopic::GetIconsRectF() const
{
    const float l = GetIconsLeft();
    const float t = GetIconsTop();
    return { l, t, l + FIconsWidth, t + GetIconsHeight() };
}

float TmmTopic::GetSingleIconWidth() const
{
    const int n = GetIconCount();
    if (n == 0)
        return 0;
    // Takes the gaps back out of the stored total and shares the rest evenly: 0.54 for three icons
    // with a spacing of 0.02 gives 0.5 / 3 = 0.167.
    return (FIconsWidth - IconSpacingOf(this) * float(n - 1)) / float(n);
}

TFloatRect TmmTopic::GetIconRectF(int aIdx) const
{
    if (aIdx < 0 || aIdx >= GetIconCount())
        return {};
    const float w = GetSingleIconWidth();
    const float l = GetIconsLeft() + float(aIdx) * w;
    const float t = GetIconsTop();
    return { l, t, l + w, t + GetIconsHeight() };
}

float TmmTopic::GetImageLeft() const
{
    if (!FImage)
        return 0;
    switch (FTextImgAlign) {
    case tiaTextRight:
        return GetLeft() + GetMargin() + SelectionFrameWidth() + FrameY(this);
    case tiaTextTop:
    case tiaTextBottom:
        return (GetWidth() - GetImageWidth()) / 2 + GetLeft();
    // Text on the left puts the picture at the far right, measured back from the topic's right
    // edge below the switch.
    case tiaTextLeft:
        break;
    }
    return GetLeft() + GetWidth() - SelectionFrameWidth() - GetMargin() - FrameY(this) - GetImageWidth();
}

float TmmTopic::GetImageTop() const
{
    if (!FImage)
        return 0;
    switch (FTextImgAlign) {
    // A stacked picture opens or closes the content block, and GetTextTop places the text from
    // there.
    case tiaTextBottom:
        return CalcContentTop();
    case tiaTextTop:
        return CalcContentTop() + CalcContentHeight() - GetImageHeight();
    default:
        return (GetHeight() - GetImageHeight()) / 2 + GetTop();
    }
}

TFloatRect TmmTopic::GetImageRectF() const
{
    if (!FImage)
        return {};
    const float l = GetImageLeft();
    const float t = GetImageTop();
    return { l, t, l + GetImageWidth(), t + GetImageHeight() };
}

// Starts one icon spacing after the text, whether or not there is a count text.
float TmmTopic::GetCountInfoLeft() const { return GetTextLeft() + GetTextWidth() + IconSpacingOf(this); }

float TmmTopic::GetCountInfoTop() const { return GetTextTop() + (GetTextHeight() - FCountInfoSize.cy) / 2; }

TFloatRect TmmTopic::GetCountInfoRectF() const
{
    const float l = GetCountInfoLeft();
    const float t = GetCountInfoTop();
    return { l, t, l + FCountInfoSize.cx, t + FCountInfoSize.cy };
}

float TmmTopic::GetIndicatorIconsLeft() const
{
    return GetCountInfoLeft() + FCountInfoSize.cx + IconSpacingOf(this);
}

// Both kinds of icon share one line, so any rule for stacked pictures in GetIconsTop holds here as
// well.
float TmmTopic::GetIndicatorIconsTop() const { return GetIconsTop(); }

TFloatRect TmmTopic::GetIndicatorIconsRectF() const
{
    const float l = GetIndicatorIconsLeft();
    const float t = GetIndicatorIconsTop();
    return { l, t, l + FIndicatorIconsWidth, t + GetIndicatorIconsHeight() };
}

float TmmTopic::GetSingleIndicatorIconWidth() const
{
    // The list may not exist; that counts as zero icons and avoids a division by zero.
    const int n = FIndicatorIcons ? FIndicatorIcons->Count() : 0;
    if (n == 0)
        return 0;
    return (FIndicatorIconsWidth - IconSpacingOf(this) * float(n - 1)) / float(n);
}

TFloatRect TmmTopic::GetIndicatorIconRectF(int aIdx) const
{
    if (!FIndicatorIcons || aIdx < 0 || aIdx >= FIndicatorIcons->Count())
        return {};
    const float w = GetSingleIndicatorIconWidth();
    const float l = GetIndicatorIconsLeft() + float(aIdx) * w;
    const float t = GetIndicatorIconsTop();
    return { l, t, l + w, t + GetIndicatorIconsHeight() };
}

float TmmTopic::GetTaskInfoLeft() const { return LeftWithoutSelectionFrame(); }

float TmmTopic::GetTaskInfoTop() const
{
    // The gap is in pixels of the screen, not of the topic's own DPI.
    const float ppi = float(TmtScreenDpi::PixPerInchY());
    // With an ellipse or round frame the info hangs 8 pixels below the content, not below the
    // frame; other frames leave one pixel under their bottom edge.
    if (FFrameType == sftEllipse || FFrameType == sftRound)
        return CalcContentBottom() + 8.0f / ppi;
    return TopWithoutSelectionFrame() + HeightWithoutSelectionFrame() + 1.0f / ppi;
}

TFloatRect TmmTopic::GetTaskInfoRectF() const
{
    const float l = GetTaskInfoLeft();
    const float t = GetTaskInfoTop();
    return { l, t, l + FTask.FTaskInfoWidth, t + FTask.FTaskInfoHeight };
}

TFloatRect TmmTopic::GetFoldingRectF() const
{
    switch (FChildLayout) {
    case mclLeftMap:
    case mclRightMap:
    case mclFullMap:
        break;
    case mclDownOrgChart:
    case mclUpOrgChart:
    case mclFullOrgChart:
        throw EAssertionFailed(QStringLiteral("not implemented yet"));
    default:
        return {};
    }
    const float b = GetAppSetting().TopicFoldingRectSize;
    const float s = SelectionFrameWidth();
    TFloatRect r;
    // The handle sits on the side where the children are, touching the frame from outside. With
    // left edge 2.0, selection frame 0.03 and size 0.1 it spans 1.93 to 2.03. Root and floating
    // topics have it on the right whatever their side.
    if (FSide == msLeft && !IsRoot() && !IsFloating())
        r.Left = GetLeft() + s - b;
    else
        r.Left = GetLeft() + GetWidth() - s;
    r.Right = r.Left + b;
    // An underlined topic has its handle centred on the line at the bottom, half above and half
    // below.
    if (FFrameType == sftUnderLine)
        r.Top = GetTop() + GetHeight() - s - b / 2;
    else
        r.Top = (GetHeight() - b) / 2 + GetTop();
    r.Bottom = r.Top + b;
    return r;
}

// ---------------------------------------------------------------- device rectangles

TRect TmmTopic::GetTextRect(int xDPI, int yDPI, float aZoom) const
{
    return DeviceRect(this, GetTextRectF(), xDPI, yDPI, aZoom);
}

TRect TmmTopic::GetIconRect(int aIdx, int xDPI, int yDPI, float aZoom) const
{
    if (aIdx < 0 || aIdx >= GetIconCount())
        return {};
    return DeviceRect(this, GetIconRectF(aIdx), xDPI, yDPI, aZoom);
}

TRect TmmTopic::GetIndicatorIconRect(int aIdx, int xDPI, int yDPI, float aZoom) const
{
    return DeviceRect(this, GetIndicatorIconRectF(aIdx), xDPI, yDPI, aZoom);
}

TRect TmmTopic::GetTaskInfoRect(int xDPI, int yDPI, float aZoom) const
{
    return DeviceRect(this, GetTaskInfoRectF(), xDPI, yDPI, aZoom);
}

TRect TmmTopic::GetCountInfoRect(int xDPI, int yDPI, float aZoom) const
{
    return DeviceRect(this, GetCountInfoRectF(), xDPI, yDPI, aZoom);
}

TRect TmmTopic::GetIconsRect(int xDPI, int yDPI) const
{
    return DeviceRect(this, GetIconsRectF(), xDPI, yDPI, 1);
}

TRect TmmTopic::GetImageRect(int xDPI, int yDPI, float aZoom) const
{
    // The DPI values go to the conversion as given; the replacement of 0 that DeviceRect makes
    // does not take place here.
    TRect r = mtHelper->FloatRectToRect(GetImageRectF(), xDPI, yDPI);
    mtHelper->ZoomRect(r, aZoom);
    return r;
}

TRect TmmTopic::GetFoldingRect(int xDPI, int yDPI) const
{
    return mtHelper->FloatRectToRect(GetFoldingRectF(), xDPI, yDPI);
}

TRect TmmTopic::GetTopicImgResizingRect(float aZoom, int xDPI, int yDPI) const
{
    const TFloatRect& rf = FTopicImgResizingRect;
    // A rectangle without both a positive width and a positive height counts as none.
    if (rf.Right <= rf.Left || rf.Bottom <= rf.Top)
        return EmptyRect;
    TRect r = mtHelper->FloatRectToRect(rf, xDPI, yDPI);
    mtHelper->ZoomRect(r, aZoom);
    return r;
}

TRect TmmTopic::GetTextResizingRect(float aZoom, int xDPI, int yDPI) const
{
    // Resolved here and not left to GetTextRect, because the code below uses the DPI values again.
    if (xDPI == 0)
        xDPI = GetDpiX();
    if (yDPI == 0)
        yDPI = GetDpiY();
    TRect r = GetTextRect(xDPI, yDPI, aZoom);
    const float temp = FMindMap ? FMindMap->GetTempCustomTextWidth() : -1;
    // -1 means no temporary width is set, and the ordinary text rectangle stands. A width of 1.5
    // inches at 96 DPI makes the rectangle 144 pixels wide.
    if (temp != -1) {
        r.Right = r.Left + int32_t(mtHelper->Trunc(temp * float(xDPI)));
        // The lines are joined and measured again at the temporary width, since narrower text may
        // wrap and grow taller.
        const float h = mtHelper->GetTextHeight(FText.join(u'\n'), FFont->ToQFont(), temp, xDPI, yDPI);
        r.Bottom = r.Top + int32_t(mtHelper->Trunc(h * float(yDPI)));
    }
    return r;
}

// ---------------------------------------------------------------- frame

bool TmmTopic::GetFrameIntersectionPoint(
    const TFloatPoint& aCenter, const TFloatPoint& aOuterPoint, TFloatPoint& aPoint) const
{
    const TGeoLine line(aCenter.X, aCenter.Y, aOuterPoint.X, aOuterPoint.Y);
    const TGeoRect frame(LeftWithoutSelectionFrame(), TopWithoutSelectionFrame(),
        WidthWithoutSelectionFrame(), HeightWithoutSelectionFrame());
    // Ellipse and round frames are met on their curve; all other frames, hexagons and octagons
    // included, on their bounding rectangle.
    aPoint = (FFrameType == sftEllipse || FFrameType == sftRound)
        ? TGeoIntersectons::LineIntersectsEllipse(line, frame)
        : TGeoIntersectons::LineIntersectsRect(line, frame);
    // A point with both coordinates at zero means no intersection; a zero in only one of them is
    // still a hit.
    return !(IsEmptyFloat(aPoint.X) && IsEmptyFloat(aPoint.Y));
}
