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

namespace {

TRect Zoomed(TRect r, float z)
{
    TmtHelperGeo::ZoomRect(r, z);
    return r;
}

} // namespace

TRect TopicTextRect(const TmmTopic* t, int xDpi, int yDpi, float z)
{
    const float m = t->GetMargin();
    const TFloatRect f = t->GetFrameRectF();
    return Zoomed(
        TmtHelperGeo::FloatRectToRect({ f.Left + m, f.Top + m, f.Right - m, f.Bottom - m }, xDpi, yDpi), z);
}

TRect TopicIconRect(const TmmTopic*, int, int, int, float) { return {}; }
TRect TopicIndicatorIconRect(const TmmTopic*, int, int, int, float) { return {}; }
TRect TopicImageRect(const TmmTopic*, int, int, float) { return {}; }

TRect TopicFoldingRect(const TmmTopic* t, int xDpi, int yDpi)
{
    const float b = GetAppSetting().TopicFoldingRectSize;
    const float s = SelectionFrameWidth();
    const float l = t->GetLeft();
    const float w = t->GetWidth();
    const float h = t->GetHeight();
    const float left = (t->GetSide() == msRight || t->IsRoot() || t->IsFloating()) ? l + w - s : l + s - b;
    const float top
        = t->GetFrameType() == sftUnderLine ? t->GetTop() + h - s - b / 2 : (h - b) / 2 + t->GetTop();
    return TmtHelperGeo::FloatRectToRect({ left, top, left + b, top + b }, xDpi, yDpi);
}

TRect TopicCountInfoRect(const TmmTopic*, int, int, float) { return {}; }
TRect TopicTaskInfoRect(const TmmTopic*, int, int, float) { return {}; }
float TopicNumberingStringLeft(const TmmTopic* t) { return t->GetLeft(); }
float TopicNumberingStringTop(const TmmTopic* t) { return t->GetTop(); }
float TopicTagsLeftF(const TmmTopic* t) { return t->GetLeft(); }
float TopicTagsTopF(const TmmTopic* t) { return t->GetTop(); }

bool TopicHasIndicatorIcons(const TmmTopic* t)
{
    return t->GetIndicatorIcons() && t->GetIndicatorIcons()->Count() > 0;
}

bool TopicHasChildVisibleInFilter(const TmmTopic* t)
{
    for (const TmmTopic* c = t->GetFirstChild(); c; c = c->GetNextSibling())
        if (c->GetVisibleInFilter())
            return true;
    return false;
}

bool TopicHasAnyTextTags(const TmmTopic* t) { return t->GetTags() && t->GetTags()->Count() > 0; }
bool TopicHasDocContentCountInfo(const TmmTopic* t)
{
    return t->GetDocWordCount() > 0 || t->GetDocCharCount() > 0;
}

bool TopicTargetWordCountIsSetButNotAchieved(const TmmTopic* t)
{
    return t->GetTargetWordCount() > 0 && t->GetDocWordCount() < t->GetTargetWordCount();
}

bool TopicTargetCharCountIsSetButNotAchieved(const TmmTopic* t)
{
    return t->GetTargetCharCount() > 0 && t->GetDocCharCount() < t->GetTargetCharCount();
}

QString TopicCountInfoStringForDrawing(const TmmTopic* t)
{
    if (!TopicHasDocContentCountInfo(t))
        return {};
    return QStringLiteral("(") + QString::number(t->GetDocWordCount()) + QStringLiteral("w) ");
}

QString TopicTaskInfoString(const TmmTopic*) { return {}; }
bool TopicIsTaskCompleted(const TmmTopic*) { return false; }
bool PaintIsChineseUI() { return false; }
