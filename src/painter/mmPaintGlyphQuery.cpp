#include "painter/mmPaintGlyphQuery.h"

#include "model/TMindMap.h"
#include "model/TmmExtraLink.h"
#include "model/TmmParentLink.h"
#include "model/TmmTopic.h"

#include <algorithm>

namespace {

bool Meets(const TFloatRect& a, float l, float t, float r, float b)
{
    return a.Left <= r && l <= a.Right && a.Top <= b && t <= a.Bottom;
}

bool Meets(const TFloatRect& a, const TFloatRect& b) { return Meets(a, b.Left, b.Top, b.Right, b.Bottom); }

TFloatRect Inflate(const TFloatRect& r, float d)
{
    return { r.Left - d, r.Top - d, r.Right + d, r.Bottom + d };
}

} // namespace

float TmmPaintGlyphQuery::TopicReachInches(float z, int aDpi)
{
    const float dpi = float(std::max(aDpi, 1));
    // Half of a frame pen of up to 0.2 inch; the text's extra room of up to
    // 12 pixels at the text's own zoom; shadow (4 pixels) and anti-aliasing.
    return 0.1f + 12.0f / dpi + 8.0f / (std::max(z, 0.01f) * dpi);
}

float TmmPaintGlyphQuery::LinkReachInches(float z, int aDpi)
{
    const float dpi = float(std::max(aDpi, 1));
    // Half of a link of up to 0.2 inch; a curved taper bends up to about 45
    // pixels beside its straight wedge, which is 18 pixels wide, at any zoom.
    return 0.1f + 64.0f / (std::max(z, 0.01f) * dpi);
}

void TmmPaintGlyphQuery::RebuildLinkBoxes(const TmtDrawingDoc* aDoc)
{
    FLinkBoxes.clear();
    const TmtGlyphList* list = aDoc->GetGlyphList();
    for (TmtGlyph* g : *list) {
        auto* t = dynamic_cast<TmmTopic*>(g);
        if (!t || !t->GetIsVisible())
            continue;
        TmmParentLink* link = t->GetParentLink();
        const TmmTopic* parent = t->GetParentTopic();
        if (!link || !parent || !parent->GetIsVisible())
            continue;
        const TFloatRect a = t->GetRectF();
        const TFloatRect b = parent->GetRectF();
        FLinkBoxes.push_back({ std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom), link });
    }
    FDoc = aDoc;
    FGlyphCount = list->Count();
    FDirty = false;
}

void TmmPaintGlyphQuery::Collect(
    const TmmPaintContext& aCtx, const QRect& aPagePixels, TmmPaintGlyphs& aResult)
{
    aResult.Topics.clear();
    aResult.ParentLinks.clear();
    aResult.ExtraLinks.clear();
    if (!aCtx.Map || aPagePixels.isEmpty() || aCtx.Zoom <= 0)
        return;
    const double sx = double(aCtx.Zoom) * aCtx.DpiX;
    const double sy = double(aCtx.Zoom) * aCtx.DpiY;
    const TFloatRect area { float(aPagePixels.left() / sx), float(aPagePixels.top() / sy),
        float((aPagePixels.right() + 1) / sx), float((aPagePixels.bottom() + 1) / sy) };
    const int dpi = std::min(aCtx.DpiX, aCtx.DpiY);
    const TFloatRect topicArea = Inflate(area, TopicReachInches(aCtx.Zoom, dpi));
    const TmtGlyphList* list = aCtx.Map->GetGlyphList();

    if (const auto* map = dynamic_cast<const TMindMap*>(aCtx.Map)) {
        for (TmtGlyph* g : map->GetGlyphsIntersectingRect(topicArea)) {
            if (auto* t = dynamic_cast<TmmTopic*>(g)) {
                if (t->GetIsVisible())
                    aResult.Topics.push_back(t);
            } else if (auto* x = dynamic_cast<TmmExtraLink*>(g)) {
                if (x->GetIsVisible())
                    aResult.ExtraLinks.push_back(x);
            }
        }
    } else {
        for (TmtGlyph* g : *list) {
            if (auto* t = dynamic_cast<TmmTopic*>(g)) {
                if (t->GetIsVisible() && Meets(t->GetRectF(), topicArea))
                    aResult.Topics.push_back(t);
            } else if (auto* x = dynamic_cast<TmmExtraLink*>(g)) {
                if (x->GetIsVisible() && Meets(x->GetRectF(), topicArea))
                    aResult.ExtraLinks.push_back(x);
            }
        }
    }

    if (FDirty || FDoc != aCtx.Map || FGlyphCount != list->Count())
        RebuildLinkBoxes(aCtx.Map);
    const TFloatRect linkArea = Inflate(area, LinkReachInches(aCtx.Zoom, dpi));
    for (const TLinkBox& box : FLinkBoxes)
        // The box holds no reference: the link is used only while the
        // document still holds it.
        if (Meets(linkArea, box.Left, box.Top, box.Right, box.Bottom) && list->Contains(box.Link))
            aResult.ParentLinks.push_back(box.Link);
}
