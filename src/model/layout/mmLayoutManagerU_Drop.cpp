// Where a dragged topic would land among its parent's children.
//
// The right-side children run downwards in sibling order, the left-side ones
// upwards (the first left child is the lowest), so the left manager compares
// the other way round. Siblings that are selected move with the dragged topic
// and are never a drop anchor.

#include "model/layout/mmLayoutManagerU.h"

#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "platform/mtExceptions.h"

namespace {
constexpr const char* kLayoutManagerDropUnit = "src/model/MindMapU";

bool IsEligible(const TmmTopic* aSibling, const TmmTopic* aDragging)
{
    return aSibling != aDragging && !aSibling->GetIsSelected();
}

// aNewPrevSibling already is where the selected topics sit on aNewSide: a nil
// anchor matches a selected first child.
bool AlreadyThere(
    const TMindMap* aMap, const TmmTopic* aDragging, const TmmTopic* aNewPrevSibling, TmmTopicSide aNewSide)
{
    if (aNewSide != aDragging->GetSide())
        return false;
    const TmtGlyphSelection* sel = aMap->GetSelectedGlyphs();
    for (qsizetype i = 0; i < sel->Count(); ++i) {
        const auto* t = dynamic_cast<const TmmTopic*>(sel->Items(i));
        if (t && t->GetPrevSibling() == aNewPrevSibling)
            return true;
    }
    return false;
}

// Only main topics change sides.
bool SideRuleAllows(const TmmTopic* aDragging, const TmmTopic* aParent, TmmTopicSide aNewSide)
{
    return !(aNewSide != aDragging->GetSide() && aParent && !aParent->IsRoot() && !aParent->IsFloating());
}

TMindMap* MapOf(const TmmTopic* t) { return dynamic_cast<TMindMap*>(t->GetMindMap()); }

// The drop rule of one side (msRight or msLeft): the sibling after which the
// dragged topic lands when it is dropped at height Y on that side.
bool DropOnSide(TmmTopic* aDraggingTopic, float Y, TmmTopicSide aSide, float aFrame,
    TmmTopic*& aNewPrevSibling, TmmTopicSide& aNewSide)
{
    aNewPrevSibling = nullptr;
    mtAssert(aDraggingTopic != nullptr && !aDraggingTopic->IsRoot(), kLayoutManagerDropUnit, __LINE__);
    if (aDraggingTopic->IsFloating())
        return false;
    const TMindMap* map = MapOf(aDraggingTopic);
    if (!map)
        return false;
    const bool left = aSide == msLeft;
    const TmmTopic* parent = aDraggingTopic->GetParentTopic();
    TmmTopic* first = nullptr;
    if (parent && left)
        first = parent->GetFirstChildOfSide(msLeft, false);
    else if (parent && parent->GetFirstChild() && parent->GetFirstChild()->GetSide() == msRight)
        first = parent->GetFirstChild();
    // Right children run downwards, left ones upwards: the drop point is past
    // a sibling when it lies below it on the right, above it on the left.
    const auto past
        = [&](const TmmTopic* g) { return left ? g->GetTop() + aFrame > Y : Y > g->GetTop() + aFrame; };
    aNewSide = aSide;
    bool result = true;
    if (!first) {
        // The first topic of the left side follows the last one of the right side.
        if (left)
            aNewPrevSibling = parent ? parent->GetLastChildOfSide(msRight, true) : nullptr;
        return SideRuleAllows(aDraggingTopic, parent, aNewSide);
    }
    if (past(first) && IsEligible(first, aDraggingTopic))
        aNewPrevSibling = first;
    for (TmmTopic* g = first->GetNextSibling(); g && g->GetSide() == aSide && past(g);
         g = g->GetNextSibling())
        if (IsEligible(g, aDraggingTopic))
            aNewPrevSibling = g;
    if (left && !aNewPrevSibling) {
        // Below the lowest left child: the place before the first left child.
        if (first->GetIsSelected()) {
            aNewPrevSibling = aDraggingTopic->GetPrevSibling();
            result = false;
        } else if (aDraggingTopic->GetSide() == msLeft) {
            aNewPrevSibling = first->GetPrevSibling();
        } else {
            aNewPrevSibling = first->GetPrevSibling() == aDraggingTopic ? aDraggingTopic->GetPrevSibling()
                                                                        : first->GetPrevSibling();
        }
    } else {
        result = !AlreadyThere(map, aDraggingTopic, aNewPrevSibling, aNewSide);
    }
    return result && SideRuleAllows(aDraggingTopic, parent, aNewSide);
}
} // namespace

bool TmmRightMapLayoutMgr::Should_PrevSibling_or_Side_Change(
    TmmTopic* aDraggingTopic, float /*X*/, float Y, TmmTopic*& aNewPrevSibling, TmmTopicSide& aNewSide) const
{
    return DropOnSide(aDraggingTopic, Y, msRight, SelectionFrameWidth(), aNewPrevSibling, aNewSide);
}

bool TmmLeftMapLayoutMgr::Should_PrevSibling_or_Side_Change(
    TmmTopic* aDraggingTopic, float /*X*/, float Y, TmmTopic*& aNewPrevSibling, TmmTopicSide& aNewSide) const
{
    return DropOnSide(aDraggingTopic, Y, msLeft, SelectionFrameWidth(), aNewPrevSibling, aNewSide);
}

bool TmmFullMapLayoutMgr::Should_PrevSibling_or_Side_Change(
    TmmTopic* aDraggingTopic, float X, float Y, TmmTopic*& aNewPrevSibling, TmmTopicSide& aNewSide) const
{
    aNewPrevSibling = nullptr;
    mtAssert(aDraggingTopic != nullptr && !aDraggingTopic->IsRoot(), kLayoutManagerDropUnit, __LINE__);
    if (aDraggingTopic->IsFloating())
        return false;
    TmmTopic* parent = aDraggingTopic->GetParentTopic();
    if (!parent)
        return false;
    const TFloatRect r = parent->GetRectF();
    const float mid = (r.Left + r.Right) / 2;
    const bool result = X >= mid ? TmmRightMapLayoutMgr::Instance()->Should_PrevSibling_or_Side_Change(
                            aDraggingTopic, X, Y, aNewPrevSibling, aNewSide)
                                 : TmmLeftMapLayoutMgr::Instance()->Should_PrevSibling_or_Side_Change(
                                     aDraggingTopic, X, Y, aNewPrevSibling, aNewSide);
    if (result && aNewSide != aDraggingTopic->GetSide())
        parent->SetChildLayoutMgr(TmmFullMapLayoutMgr::Instance());
    return result;
}
