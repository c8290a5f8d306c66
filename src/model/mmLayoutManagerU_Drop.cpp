// Where a dragged topic would land among its parent's children.
//
// The right-side children run downwards in sibling order, the left-side ones
// upwards (the first left child is the lowest), so the left manager compares
// the other way round. Siblings that are selected move with the dragged topic
// and are never a drop anchor.

#include "model/mmLayoutManagerU.h"

#include "model/TMindMap.h"
#include "model/TmmTopic.h"
#include "platform/mtExceptions.h"

namespace {
// Works out after which sibling and on which side a dragged topic would land; true means that this
// would move something. The two-sided manager picks a side from X and hands over to the right or
// left manager, which scans the siblings by Y for the last one passed. AlreadyThere and
// SideRuleAllows can then turn the answer into false. A floating topic, or one without a map, gets
// false before aNewSide is written, so aNewSide counts only after true.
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
        // The selection can hold glyphs that are not topics; the cast skips them. One selected
        // topic right behind the anchor is enough for a yes.
        const auto* t = dynamic_cast<const TmmTopic*>(sel->Items(i));
        if (t && t->GetPrevSibling() == aNewPrevSibling)
            return true;
    }
    return false;
}

// Only main topics change sides.
bool SideRuleAllows(const TmmTopic* aDragging, const TmmTopic* aParent, TmmTopicSide aNewSide)
{
    // A move within the same side passes under any parent. A change of side also passes under a
    // floating parent, or with no parent at all.
    return !(aNewSide != aDragging->GetSide() && aParent && !aParent->IsRoot() && !aParent->IsFloating());
}

TMindMap* MapOf(const TmmTopic* t) { return dynamic_cast<TMindMap*>(t->GetMindMap()); }
} // namespace

bool TmmRightMapLayoutMgr::Should_PrevSibling_or_Side_Change(
    TmmTopic* aDraggingTopic, float /*X*/, float Y, TmmTopic*& aNewPrevSibling, TmmTopicSide& aNewSide) const
{
    aNewPrevSibling = nullptr;
    mtAssert(aDraggingTopic != nullptr && !aDraggingTopic->IsRoot(), kLayoutManagerDropUnit, __LINE__);
    if (aDraggingTopic->IsFloating())
        return false;
    const TMindMap* map = MapOf(aDraggingTopic);
    if (!map)
        return false;
    const float s = SelectionFrameWidth();
    const TmmTopic* parent = aDraggingTopic->GetParentTopic();
    TmmTopic* first = parent ? parent->GetFirstChild() : nullptr;
    // Right children stand ahead of left ones in the sibling list, so a first child on the left
    // means an empty right side; the nil anchor then stands for the front.
    if (first && first->GetSide() != msRight)
        first = nullptr;
    bool result = true;
    aNewSide = msRight;
    if (first) {
        if (first->GetTop() + s < Y && IsEligible(first, aDraggingTopic))
            aNewPrevSibling = first;
        // Relies on tops growing along the list; ineligible siblings are stepped over without
        // ending the scan. With s = 2, tops 10, 50, 90 and Y = 60, 12 and 52 pass, 92 does not:
        // the second child is the anchor.
        for (TmmTopic* g = first->GetNextSibling(); g && g->GetSide() == msRight && Y > g->GetTop() + s;
             g = g->GetNextSibling())
            if (IsEligible(g, aDraggingTopic))
                aNewPrevSibling = g;
        result = !AlreadyThere(map, aDraggingTopic, aNewPrevSibling, aNewSide);
    }
    return result && SideRuleAllows(aDraggingTopic, parent, aNewSide);
}

bool TmmLeftMapLayoutMgr::Should_PrevSibling_or_Side_Change(
    TmmTopic* aDraggingTopic, float /*X*/, float Y, TmmTopic*& aNewPrevSibling, TmmTopicSide& aNewSide) const
{
    aNewPrevSibling = nullptr;
    mtAssert(aDraggingTopic != nullptr && !aDraggingTopic->IsRoot(), kLayoutManagerDropUnit, __LINE__);
    if (aDraggingTopic->IsFloating())
        return false;
    const TMindMap* map = MapOf(aDraggingTopic);
    if (!map)
        return false;
    const float s = SelectionFrameWidth();
    const TmmTopic* parent = aDraggingTopic->GetParentTopic();
    TmmTopic* first = parent ? parent->GetFirstChildOfSide(msLeft, false) : nullptr;
    aNewSide = msLeft;
    bool result = true;
    if (!first) {
        // Left children follow the right ones in the list, so the first left child goes behind the
        // last right one.
        aNewPrevSibling = parent ? parent->GetLastChildOfSide(msRight, true) : nullptr;
    } else {
        if (first->GetTop() + s > Y && IsEligible(first, aDraggingTopic))
            aNewPrevSibling = first;
        // Tops shrink along this list. With s = 2, tops 90, 50, 10 and Y = 40, 92 and 52 pass, 12
        // does not: the second left child is the anchor.
        for (TmmTopic* g = first->GetNextSibling(); g && g->GetSide() == msLeft && g->GetTop() + s > Y;
             g = g->GetNextSibling())
            if (IsEligible(g, aDraggingTopic))
                aNewPrevSibling = g;
        // No eligible sibling was passed and the lowest left child is itself selected: no move,
        // and the anchor stays the dragged topic's present one.
        if (!aNewPrevSibling && first->GetIsSelected()) {
            aNewPrevSibling = aDraggingTopic->GetPrevSibling();
            result = false;
        } else if (!aNewPrevSibling && aDraggingTopic->GetSide() == msLeft) {
            aNewPrevSibling = first->GetPrevSibling();
        } else if (!aNewPrevSibling) {
            // The dragged topic may itself be the last right child and cannot be its own anchor:
            // with R1, R2, L1 and R2 dragged, the anchor is R1.
            aNewPrevSibling = first->GetPrevSibling() == aDraggingTopic ? aDraggingTopic->GetPrevSibling()
                                                                        : first->GetPrevSibling();
        } else {
            result = !AlreadyThere(map, aDraggingTopic, aNewPrevSibling, aNewSide);
        }
    }
    return result && SideRuleAllows(aDraggingTopic, parent, aNewSide);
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
    // The middle itself counts as right: for edges 100 and 180, X = 140 goes right, 139 left.
    const float mid = (r.Left + r.Right) / 2;
    const bool result = X >= mid ? TmmRightMapLayoutMgr::Instance()->Should_PrevSibling_or_Side_Change(
                            aDraggingTopic, X, Y, aNewPrevSibling, aNewSide)
                                 : TmmLeftMapLayoutMgr::Instance()->Should_PrevSibling_or_Side_Change(
                                     aDraggingTopic, X, Y, aNewPrevSibling, aNewSide);
    // Asking is not free of effects: an accepted change of side already switches the parent's
    // child layout to the two-sided manager.
    if (result && aNewSide != aDraggingTopic->GetSide())
        parent->SetChildLayoutMgr(TmmFullMapLayoutMgr::Instance());
    return result;
}
