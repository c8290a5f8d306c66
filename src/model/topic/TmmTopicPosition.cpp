// Where a topic is: its page position, kept relative to its placed parent (or
// in map coordinates), the cache of that position, anchoring, and the marks
// that tell the arrangement and the spatial index what a change touched.
//
// A stored coordinate is relative to the anchor's page position (the parent
// while the parent is placed) or, without an anchor, a map coordinate to
// which the map origin is added. Every change that could move a page position
// (a stored coordinate, an anchor, the origin) bumps the map's position stamp;
// a topic recomputes its page position from its anchor's when its cached
// stamp is older, so reading the positions of a whole map after a change
// costs one addition per topic.

#include "model/topic/TmmTopic.h"

#include "model/glyphs/TmmExtraLink.h"
#include "model/glyphs/TmmParentLink.h"
#include "model/map/mmMindMapBaseU.h"
#include "model/map/mtDrawingDocU.h"

#include <vector>

namespace {

bool IsPositionAutoArranged(const TmmTopic* aTopic)
{
    return aTopic->GetMindMap() && aTopic->GetMindMap()->GetEnableAutoArrangeLayout();
}

// aPage as stored relative to aBase; an unset value stays unset.
float Offset(float aPage, float aBase)
{
    return IsEmptyFloat(aPage) || IsEmptyFloat(aBase) ? aPage : aPage - aBase;
}

// The page value of aStored relative to aBase; an unset value stays unset.
float Join(float aStored, float aBase)
{
    return IsEmptyFloat(aStored) || IsEmptyFloat(aBase) ? aStored : aBase + aStored;
}

} // namespace

// ---------------------------------------------------------------- page position

void TmmTopic::PagePosition(float& aLeft, float& aTop) const
{
    const uint64_t stamp = FMindMap ? FMindMap->GetPositionStamp() : 0;
    auto current = [stamp](const TmmTopic* t) { return stamp != 0 && t->FAbsStamp == stamp; };
    if (current(this)) {
        aLeft = FAbsLeft;
        aTop = FAbsTop;
        return;
    }
    // Up the anchors to one whose page position is known (or none), then back
    // down, caching each. Iterative: a map may be 10,000 levels deep.
    constexpr int kInline = 32;
    const TmmTopic* near[kInline];
    int n = 0;
    std::vector<const TmmTopic*> far;
    const TmmTopic* t = this;
    while (t->FPosAnchor && !current(t->FPosAnchor)) {
        if (n < kInline)
            near[n++] = t;
        else
            far.push_back(t);
        t = t->FPosAnchor;
    }
    float left = 0;
    float top = 0;
    if (const TmmTopic* a = t->FPosAnchor) {
        left = Join(t->FLeft, a->FAbsLeft);
        top = Join(t->FTop, a->FAbsTop);
    } else {
        const bool origin = t->FMindMap != nullptr;
        left = Join(t->FLeft, origin ? t->FMindMap->GetOriginX() : 0.0f);
        top = Join(t->FTop, origin ? t->FMindMap->GetOriginY() : 0.0f);
    }
    auto keep = [stamp, &left, &top](const TmmTopic* x) {
        if (stamp == 0)
            return;
        x->FAbsLeft = left;
        x->FAbsTop = top;
        x->FAbsStamp = stamp;
    };
    keep(t);
    auto down = [&](const TmmTopic* x) {
        left = Join(x->FLeft, left);
        top = Join(x->FTop, top);
        keep(x);
    };
    for (auto it = far.rbegin(); it != far.rend(); ++it)
        down(*it);
    for (int i = n - 1; i >= 0; --i)
        down(near[i]);
    aLeft = left;
    aTop = top;
}

float TmmTopic::GetLeft() const
{
    float left = 0;
    float top = 0;
    PagePosition(left, top);
    return left;
}

float TmmTopic::GetTop() const
{
    float left = 0;
    float top = 0;
    PagePosition(left, top);
    return top;
}

void TmmTopic::StorePagePosition(float aValue, bool aHorizontal)
{
    float left = 0;
    float top = 0;
    PagePosition(left, top);
    (aHorizontal ? left : top) = aValue;
    const bool wasPlaced = IsPlaced();
    const bool willBePlaced = !IsEmptyFloat(left) && !IsEmptyFloat(top);
    if (wasPlaced && !willBePlaced)
        DetachDependents();
    float baseLeft = 0;
    float baseTop = 0;
    if (FPosAnchor) {
        FPosAnchor->PagePosition(baseLeft, baseTop);
    } else if (FMindMap) {
        baseLeft = FMindMap->GetOriginX();
        baseTop = FMindMap->GetOriginY();
    }
    // Only the axis set is stored again: re-deriving the other from its page
    // value could change it in the last bit.
    if (aHorizontal)
        FLeft = Offset(aValue, baseLeft);
    else
        FTop = Offset(aValue, baseTop);
    if (FMindMap)
        FMindMap->PositionsChanged();
    if (!wasPlaced && willBePlaced)
        AttachDependents();
    // Placed by hand: the parent's next arrangement puts it where it belongs.
    MarkParentLayout();
    MarkPlacementBoxDirty();
    // The topic's own boxes count it only while it is placed.
    if (wasPlaced != IsPlaced())
        MarkBoxDirty();
}

void TmmTopic::SetLeft(float aValue)
{
    if (aValue == GetLeft())
        return;
    StorePagePosition(aValue, true);
    CheckLeftOutOfPage();
    CheckRightOutOfPage();
    Changed(true);
    if (IsPositionAutoArranged(this))
        GetTopLevelAncestor(true)->ArrangeSubtopicLayout(FSide, true, false, true);
}

void TmmTopic::SetTop(float aValue)
{
    if (aValue == GetTop())
        return;
    StorePagePosition(aValue, false);
    CheckTopOutOfPage();
    CheckBottomOutOfPage();
    Changed(true);
    if (IsPositionAutoArranged(this))
        GetTopLevelAncestor(true)->ArrangeSubtopicLayout(FSide, false, true, true);
}

void TmmTopic::SetLayoutPosition(float aRelLeft, float aRelTop)
{
    if (FPosAnchor != GetParentTopic())
        Reanchor();
    if (!FPosAnchor || (FLeft == aRelLeft && FTop == aRelTop))
        return;
    const bool wasPlaced = IsPlaced();
    FLeft = aRelLeft;
    FTop = aRelTop;
    if (FMindMap)
        FMindMap->PositionsChanged();
    if (!wasPlaced)
        AttachDependents();
    MarkPlacementBoxDirty();
    if (wasPlaced != IsPlaced())
        MarkBoxDirty();
    Changed(true);
}

void TmmTopic::SetLayoutExtraSiblingSpacing(float aValue)
{
    if (aValue == FExtraSiblingSpacing)
        return;
    FExtraSiblingSpacing = aValue;
    Changed(true);
}

// ---------------------------------------------------------------- anchoring

void TmmTopic::Reanchor()
{
    TmmTopic* parent = GetParentTopic();
    TmmTopic* wanted = parent && parent != this && parent->IsPlaced() ? parent : nullptr;
    if (wanted == FPosAnchor)
        return;
    float left = 0;
    float top = 0;
    PagePosition(left, top);
    MarkPlacementBoxDirty();
    FPosAnchor = wanted;
    float baseLeft = 0;
    float baseTop = 0;
    if (wanted) {
        wanted->PagePosition(baseLeft, baseTop);
    } else if (FMindMap) {
        baseLeft = FMindMap->GetOriginX();
        baseTop = FMindMap->GetOriginY();
    }
    FLeft = Offset(left, baseLeft);
    FTop = Offset(top, baseTop);
    FAbsStamp = 0;
    if (FMindMap) {
        FMindMap->PositionsChanged();
        // The topic joins or leaves the roots of the spatial index.
        FMindMap->TopicIndexRootChanged(this);
    }
    MarkPlacementBoxDirty();
}

void TmmTopic::DetachDependents()
{
    for (size_t i = 0; i < FLinkEnds.size(); ++i) {
        TmmTopicLink* link = FLinkEnds[i];
        if (auto* parentLink = dynamic_cast<TmmParentLink*>(link)) {
            TmmTopic* child = parentLink->GetSourceTopic();
            if (child && child->FPosAnchor == this) {
                float left = 0;
                float top = 0;
                child->PagePosition(left, top);
                child->MarkPlacementBoxDirty();
                child->FPosAnchor = nullptr;
                const bool origin = child->FMindMap != nullptr;
                child->FLeft = Offset(left, origin ? child->FMindMap->GetOriginX() : 0.0f);
                child->FTop = Offset(top, origin ? child->FMindMap->GetOriginY() : 0.0f);
                child->FAbsStamp = 0;
                if (child->FMindMap)
                    child->FMindMap->TopicIndexRootChanged(child);
            }
        } else if (auto* line = dynamic_cast<TmmExtraLink*>(link)) {
            line->DetachEndsFrom(this);
        }
    }
    if (FMindMap)
        FMindMap->PositionsChanged();
}

void TmmTopic::AttachDependents()
{
    // Copied: anchoring touches no link list, but a child's re-anchoring
    // reads positions through other topics.
    const std::vector<TmmTopicLink*> links = FLinkEnds;
    for (TmmTopicLink* link : links) {
        if (auto* parentLink = dynamic_cast<TmmParentLink*>(link)) {
            TmmTopic* child = parentLink->GetSourceTopic();
            if (child && child->GetParentLink() == parentLink && parentLink->GetTargetGlyph() == this)
                child->Reanchor();
        } else if (auto* line = dynamic_cast<TmmExtraLink*>(link)) {
            line->ReanchorEnds();
        }
    }
}

// ---------------------------------------------------------------- layout and box marks

uint8_t TmmTopic::LayoutFlagsOfSide(TmmTopicSide aSide)
{
    switch (aSide) {
    case msRight:
        return kLayRelayRight;
    case msLeft:
        return kLayRelayLeft;
    default:
        return kLayRecalc;
    }
}

void TmmTopic::MarkLayout(uint8_t aFlags)
{
    FLayFlags |= aFlags;
    for (TmmTopic* p = GetParentTopic(); p && !(p->FLayFlags & kLayDescDirty); p = p->GetParentTopic())
        p->FLayFlags |= kLayDescDirty;
}

void TmmTopic::MarkParentLayout()
{
    if (TmmTopic* parent = GetParentTopic())
        parent->MarkLayout(LayoutFlagsOfSide(FSide) | kLayRecalc);
}

void TmmTopic::InvalidateLayout()
{
    FLayGen = 0;
    MarkLayout(kLayRecalc);
    MarkParentLayout();
}

void TmmTopic::MarkBoxDirty()
{
    for (TmmTopic* t = this;;) {
        if (t->FBoxDirty)
            return;
        t->FBoxDirty = true;
        if (!t->FPosAnchor) {
            if (t->FMindMap)
                t->FMindMap->TopicIndexRootChanged(t);
            return;
        }
        t = t->FPosAnchor;
    }
}

void TmmTopic::MarkPlacementBoxDirty()
{
    if (FPosAnchor)
        FPosAnchor->MarkBoxDirty();
    else if (FMindMap)
        FMindMap->TopicIndexRootChanged(this);
}

void TmmTopicTask::SetTaskInfoWidth(float aValue)
{
    if (aValue == FTaskInfoWidth)
        return;
    FTaskInfoWidth = aValue;
    FTopic.MarkLayout(TmmTopic::kLayRelayRight | TmmTopic::kLayRelayLeft | TmmTopic::kLayRecalc);
    FTopic.MarkParentLayout();
    FTopic.MarkBoxDirty();
}

void TmmTopicTask::SetTaskInfoHeight(float aValue)
{
    if (aValue == FTaskInfoHeight)
        return;
    FTaskInfoHeight = aValue;
    FTopic.MarkLayout(TmmTopic::kLayRelayRight | TmmTopic::kLayRelayLeft | TmmTopic::kLayRecalc);
    FTopic.MarkParentLayout();
    FTopic.MarkBoxDirty();
}
