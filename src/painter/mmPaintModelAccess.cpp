// What the painter asks of the model. The map-wide settings come from the map
// document; the element positions from the topic's geometry.

#include "painter/mmPaintModelAccess.h"

#include "common/MyUtils.h"
#include "model/AppSettingU.h"
#include "model/TmmExtraLink.h"
#include "model/TmmParentLink.h"
#include "model/TmmTopic.h"
#include "model/mmIconU.h"
#include "model/mmMindMapBaseU.h"
#include "model/mtCommonTypesU_Tags.h"
#include "painter/mmPaintBuffer.h"

#include <algorithm>

// ---------------------------------------------------------------- map

TmmPaintContext MakePaintContext(
    TmmMindMapBase* aMap, TmmPaintBuffer* aBuffer, float aZoom, int aDpiX, int aDpiY, bool aUseWhiteBgColor)
{
    TmmPaintContext ctx;
    ctx.Map = aMap;
    ctx.Buffer = aBuffer;
    ctx.Zoom = aZoom;
    ctx.DpiX = aDpiX;
    ctx.DpiY = aDpiY;
    ctx.UseWhiteBgColor = aUseWhiteBgColor;
    if (!aMap)
        return ctx;
    ctx.MapBgColor = aMap->GetBgColor();
    ctx.IconSize = aMap->GetIconSize();
    ctx.TagsFont = aMap->GetTagsFont();
    ctx.TagHeight = aMap->GetTagHeight();
    ctx.TextMarkersFont = aMap->GetTextMarkersFont();
    ctx.ImageVisible = aMap->IsImageVisible();
    ctx.NumberingVisible = aMap->IsNumberingVisible();
    ctx.TaskInfoVisible = aMap->IsTaskInfoVisible();
    return ctx;
}

float PaintMarginInches(const TmmPaintContext& /*aCtx*/)
{
    // Folding buttons straddle the frame; wide frame pens reach beyond it.
    return 0.25f;
}

namespace {

bool Meets(const TFloatRect& a, const TFloatRect& b)
{
    return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

TFloatRect Inflate(const TFloatRect& r, float dx, float dy)
{
    return { r.Left - dx, r.Top - dy, r.Right + dx, r.Bottom + dy };
}

TFloatRect Union(const TFloatRect& a, const TFloatRect& b)
{
    return { std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
        std::max(a.Bottom, b.Bottom) };
}

} // namespace

void CollectPaintGlyphs(const TmmPaintContext& aCtx, const QRect& aPagePixels, TmmPaintGlyphs& aResult)
{
    aResult = {};
    if (!aCtx.Map || aPagePixels.isEmpty())
        return;
    const double sx = double(aCtx.Zoom) * aCtx.DpiX;
    const double sy = double(aCtx.Zoom) * aCtx.DpiY;
    if (sx <= 0 || sy <= 0)
        return;
    // The area in inches, widened by what a topic's drawing reaches beyond its
    // rectangle: shadow and anti-aliasing (pixels) and the margin in inches.
    const float margin = PaintMarginInches(aCtx);
    const TFloatRect area
        = Inflate({ float(aPagePixels.left() / sx), float(aPagePixels.top() / sy),
                      float((aPagePixels.right() + 1) / sx), float((aPagePixels.bottom() + 1) / sy) },
            float(margin + 8 / sx), float(margin + 8 / sy));
    // Links also bend and taper beyond the rectangles of their two topics.
    const TFloatRect linkArea = Inflate(area, float(64 / sx), float(64 / sy));
    for (TmtGlyph* g : *aCtx.Map->GetGlyphList()) {
        if (auto* t = dynamic_cast<TmmTopic*>(g)) {
            if (!t->GetIsVisible())
                continue;
            const TFloatRect r = t->GetRectF();
            if (Meets(r, area))
                aResult.Topics.push_back(t);
            TmmParentLink* link = t->GetParentLink();
            const TmmTopic* parent = t->GetParentTopic();
            if (link && parent && Meets(Union(r, parent->GetRectF()), linkArea))
                aResult.ParentLinks.push_back(link);
        } else if (auto* x = dynamic_cast<TmmExtraLink*>(g)) {
            if (x->GetIsVisible())
                aResult.ExtraLinks.push_back(x);
        }
    }
}

// ---------------------------------------------------------------- topic

TRect TopicTextRect(const TmmTopic* t, int xDpi, int yDpi, float z) { return t->GetTextRect(xDpi, yDpi, z); }

TRect TopicIconRect(const TmmTopic* t, int aIdx, int xDpi, int yDpi, float z)
{
    return t->GetIconRect(aIdx, xDpi, yDpi, z);
}

TRect TopicIndicatorIconRect(const TmmTopic* t, int aIdx, int xDpi, int yDpi, float z)
{
    return t->GetIndicatorIconRect(aIdx, xDpi, yDpi, z);
}

TRect TopicImageRect(const TmmTopic* t, int xDpi, int yDpi, float z)
{
    return t->GetImageRect(xDpi, yDpi, z);
}
TRect TopicFoldingRect(const TmmTopic* t, int xDpi, int yDpi) { return t->GetFoldingRect(xDpi, yDpi); }

TRect TopicCountInfoRect(const TmmTopic* t, int xDpi, int yDpi, float z)
{
    return t->GetCountInfoRect(xDpi, yDpi, z);
}

TRect TopicTaskInfoRect(const TmmTopic* t, int xDpi, int yDpi, float z)
{
    return t->GetTaskInfoRect(xDpi, yDpi, z);
}

float TopicNumberingStringLeft(const TmmTopic* t) { return t->GetNumberingStringLeft(); }
float TopicNumberingStringTop(const TmmTopic* t) { return t->GetNumberingStringTop(); }
float TopicTagsLeftF(const TmmTopic* t) { return t->GetTagsLeftF(); }
float TopicTagsTopF(const TmmTopic* t) { return t->GetTagsTopF(); }
bool TopicHasIndicatorIcons(const TmmTopic* t) { return t->HasIndicatorIcons(); }
bool TopicHasChildVisibleInFilter(const TmmTopic* t) { return t->HasChildVisibleInFilter(); }
bool TopicHasAnyTextTags(const TmmTopic* t) { return t->HasAnyTextTags(); }
bool TopicHasDocContentCountInfo(const TmmTopic* t) { return t->HasDocContentCountInfo(); }
bool TopicTargetWordCountIsSetButNotAchieved(const TmmTopic* t)
{
    return t->TargetWordCountIsSetButNotAchieved();
}
bool TopicTargetCharCountIsSetButNotAchieved(const TmmTopic* t)
{
    return t->TargetCharCountIsSetButNotAchieved();
}
QString TopicCountInfoStringForDrawing(const TmmTopic* t) { return t->GetCountInfoStringForDrawing(); }
QString TopicTaskInfoString(const TmmTopic* t) { return t->GetTaskInfoStrings(); }
bool TopicIsTaskCompleted(const TmmTopic* t) { return t->IsTaskCompleted(); }
bool PaintIsChineseUI() { return MmIsChineseUI(); }
