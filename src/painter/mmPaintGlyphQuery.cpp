#include "painter/mmPaintGlyphQuery.h"

#include "model/glyphs/TmmExtraLink.h"
#include "model/glyphs/TmmParentLink.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"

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

namespace {

// Passes after which the boxes cannot follow the named glyphs: the whole map
// was replaced, or the notifications may have had a gap (an observer
// registered). Glyphs that come and go are named in the pass.
constexpr TUpdateStatusTypes RebuildKinds { ustAfterMapOpened, ustObserverRegistered, ustResouceReAssigned };
// Passes that may have moved, shown or hidden glyphs.
constexpr TUpdateStatusTypes GlyphChangeKinds { ustGlyphVisualPropModified, ustDocModified, ustGlyphRemoved,
    ustGlyphInserted };

// The box of aTopic's parent link when that link is drawn: both topics visible.
bool LinkBoxOf(const TmmTopic* aTopic, TFloatRect& aBox, TmmParentLink*& aLink)
{
    if (!aTopic->GetIsVisible())
        return false;
    aLink = aTopic->GetParentLink();
    const TmmTopic* parent = aTopic->GetParentTopic();
    if (!aLink || !parent || !parent->GetIsVisible())
        return false;
    const TFloatRect a = aTopic->GetRectF();
    const TFloatRect b = parent->GetRectF();
    aBox = { std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
        std::max(a.Bottom, b.Bottom) };
    return true;
}

} // namespace

void TmmPaintGlyphQuery::RebuildLinkBoxes(const TmtDrawingDoc* aDoc, bool aTrack)
{
    ++FRebuilds;
    FLinkBoxes.clear();
    FSlotOf.clear();
    const TmtGlyphList* list = aDoc->GetGlyphList();
    for (TmtGlyph* g : *list) {
        auto* t = dynamic_cast<TmmTopic*>(g);
        TFloatRect box;
        TmmParentLink* link = nullptr;
        if (t && LinkBoxOf(t, box, link))
            FLinkBoxes.push_back({ box.Left, box.Top, box.Right, box.Bottom, t, link });
    }
    if (aTrack) {
        FSlotOf.reserve(FLinkBoxes.size());
        for (size_t i = 0; i < FLinkBoxes.size(); ++i)
            FSlotOf.emplace(FLinkBoxes[i].Topic, i);
    }
    FTracking = aTrack;
    FDoc = aDoc;
    FGlyphCount = list->Count();
    FDirty = false;
}

void TmmPaintGlyphQuery::DropLinkBox(const TmmTopic* aTopic)
{
    const auto it = FSlotOf.find(aTopic);
    if (it == FSlotOf.end())
        return;
    const size_t slot = it->second;
    FSlotOf.erase(it);
    if (slot + 1 != FLinkBoxes.size()) {
        FLinkBoxes[slot] = FLinkBoxes.back();
        FSlotOf[FLinkBoxes[slot].Topic] = slot;
    }
    FLinkBoxes.pop_back();
}

void TmmPaintGlyphQuery::UpdateLinkBox(TmmTopic* aTopic)
{
    TFloatRect box;
    TmmParentLink* link = nullptr;
    if (!FDoc->Contains(aTopic) || !LinkBoxOf(aTopic, box, link)) {
        DropLinkBox(aTopic);
        return;
    }
    const TLinkBox entry { box.Left, box.Top, box.Right, box.Bottom, aTopic, link };
    const auto [it, added] = FSlotOf.try_emplace(aTopic, FLinkBoxes.size());
    if (added)
        FLinkBoxes.push_back(entry);
    else
        FLinkBoxes[it->second] = entry;
}

void TmmPaintGlyphQuery::ApplyChanges(TUpdateStatusTypes aStatus, const TmtGlyphList* aGlyphs)
{
    if (aStatus.ContainsAny(RebuildKinds)) {
        FDirty = true;
        return;
    }
    if (!aGlyphs || aGlyphs->IsEmpty()) {
        // Changes that name no glyph cannot be followed.
        if (aStatus.ContainsAny({ ustGlyphVisualPropModified, ustGlyphNonVisualPropModified, ustGlyphInserted,
                ustGlyphRemoved }))
            FDirty = true;
        return;
    }
    // A pass naming a large part of the map (a whole-map arrangement, a
    // shift of every topic) costs less as one rebuild.
    if (size_t(aGlyphs->Count()) * 4 > FLinkBoxes.size() + 64) {
        FDirty = true;
        return;
    }
    for (TmtGlyph* g : *aGlyphs) {
        if (auto* t = dynamic_cast<TmmTopic*>(g)) {
            // A topic's own link, and the links of its children, which end at it.
            UpdateLinkBox(t);
            for (TmmTopic* c = t->GetFirstChild(); c; c = c->GetNextSibling())
                UpdateLinkBox(c);
        } else if (auto* link = dynamic_cast<TmmParentLink*>(g)) {
            if (TmmTopic* child = link->GetSourceTopic())
                UpdateLinkBox(child);
        }
    }
    // Glyphs that came or went were named above.
    FGlyphCount = FDoc->GetGlyphList()->Count();
}

void TmmPaintGlyphQuery::NoteChanges(
    const TmtDrawingDoc* aDoc, TUpdateStatusTypes aStatus, const TmtGlyphList* aGlyphs)
{
    if (FDirty)
        return;
    if (!FTracking || aDoc != FDoc) {
        if (aStatus.ContainsAny(GlyphChangeKinds) || aStatus.ContainsAny(RebuildKinds))
            FDirty = true;
        return;
    }
    ApplyChanges(aStatus, aGlyphs);
}

void TmmPaintGlyphQuery::Collect(const TmmPaintContext& aCtx, const QRect& aPagePixels,
    TmmPaintGlyphs& aResult, bool aFollowsNotifications)
{
    aResult.Topics.clear();
    aResult.ParentLinks.clear();
    aResult.ExtraLinks.clear();
    if (!aFollowsNotifications)
        FTracking = false;
    if (!aCtx.Map || aPagePixels.isEmpty() || aCtx.Zoom <= 0)
        return;
    const double sx = double(aCtx.Zoom) * aCtx.DpiX;
    const double sy = double(aCtx.Zoom) * aCtx.DpiY;
    const TFloatRect area { float(aPagePixels.left() / sx), float(aPagePixels.top() / sy),
        float((aPagePixels.right() + 1) / sx), float((aPagePixels.bottom() + 1) / sy) };
    const int dpi = std::min(aCtx.DpiX, aCtx.DpiY);
    const TFloatRect topicArea = Inflate(area, TopicReachInches(aCtx.Zoom, dpi));
    const TmtGlyphList* list = aCtx.Map->GetGlyphList();

    const TFloatRect linkArea = Inflate(area, LinkReachInches(aCtx.Zoom, dpi));
    // The index query also runs the map's pending arrangements, so topics
    // are in place before their links are read. A map's index also answers
    // for its parent links (a branch that moves is not named glyph by glyph,
    // so boxes kept here could not follow it).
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
        aResult.ParentLinks = map->GetParentLinksIntersectingRect(linkArea);
        FTracking = false;
        FDirty = true;
        return;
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

    // Changes made since the last notification pass (an update bracket still
    // open, or this pass not yet delivered to the caller).
    if (FTracking && !FDirty && FDoc == aCtx.Map)
        ApplyChanges(aCtx.Map->GetChangedTypes(), aCtx.Map->GetChangedGlyphs());
    if (FDirty || FDoc != aCtx.Map || FGlyphCount != list->Count() || FTracking != aFollowsNotifications)
        RebuildLinkBoxes(aCtx.Map, aFollowsNotifications);
    std::vector<std::pair<qsizetype, TmmParentLink*>> links;
    for (const TLinkBox& box : FLinkBoxes) {
        if (!Meets(linkArea, box.Left, box.Top, box.Right, box.Bottom))
            continue;
        // The box holds no reference: its topic and link are followed only
        // while the document still holds them, and only when the topic still
        // owns the link.
        const qsizetype pos = list->IndexOf(box.Topic);
        if (pos >= 0 && list->Contains(box.Link) && box.Topic->GetParentLink() == box.Link)
            links.emplace_back(pos, box.Link);
    }
    std::sort(links.begin(), links.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    aResult.ParentLinks.reserve(links.size());
    for (const auto& entry : links)
        aResult.ParentLinks.push_back(entry.second);
}
