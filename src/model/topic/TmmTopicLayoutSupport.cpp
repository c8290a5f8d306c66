// What a topic does for the layout: it keeps its relationship lines attached
// when it moves or grows, asks its layout manager to arrange its branch when
// automatic arrangement is on, and answers the spacing and extent queries of
// the layout managers. The arrangement itself belongs to the managers.

#include "model/topic/TmmTopic.h"

#include "model/glyphs/TmmExtraLink.h"
#include "model/map/mmMindMapBaseU.h"
#include "model/topic/TmmTopicWalk.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A topic without a map counts as not arranged automatically.
bool IsLayoutAutoArranged(const TmmTopic* aTopic)
{
    return aTopic->GetMindMap() && aTopic->GetMindMap()->GetEnableAutoArrangeLayout();
}

} // namespace

// ---------------------------------------------------------------- arrangement

void TmmTopic::ArrangeSubtopicLayout(
    TmmTopicSide aSide, bool arrangeX, bool arrangeY, bool /*recalculateFirstTopic*/)
{
    // Without a position and size, or without a layout manager, there is nothing to arrange from.
    if (IsPositionOrSizeEmpty() || !FChildLayoutMgr)
        return;
    // The manager's own position changes must not start arrangements of their own.
    const bool wasOn = FMindMap && FMindMap->GetEnableAutoArrangeLayout();
    // SetWidth and SetHeight read this switch through IsLayoutAutoArranged, so with it off a size
    // set by the manager does not lead back into this method.
    if (FMindMap)
        FMindMap->SetEnableAutoArrangeLayout(false);
    try {
        // msAllSide is not passed on to the manager; it is split into one call for each of the
        // four sides.
        if (aSide == msAllSide) {
            for (TmmTopicSide side : { msLeft, msRight, msTop, msBottom })
                mmLayoutArrangeSubtopicLayout(FChildLayoutMgr, side, this, arrangeX, arrangeY);
        } else {
            mmLayoutArrangeSubtopicLayout(FChildLayoutMgr, aSide, this, arrangeX, arrangeY);
        }
    } catch (...) {
        // Without this an exception would leave automatic arrangement off for the whole map.
        if (FMindMap)
            FMindMap->SetEnableAutoArrangeLayout(wasOn);
        throw;
    }
    // The earlier value is put back, not simply true: a nested call finds the switch off and must
    // leave it off for the outer one.
    if (FMindMap)
        FMindMap->SetEnableAutoArrangeLayout(wasOn);
}

void TmmTopic::ArrangeSubtopicLayout() { ArrangeSubtopicLayout(FSide, true, true, true); }

// The parent's manager is asked, since it is the one that places this topic. On the early returns
// of false, aNewPrevSibling and aNewSide are left as the caller set them.
bool TmmTopic::Should_PrevSibling_or_Side_Change(
    float X, float Y, TmmTopic*& aNewPrevSibling, TmmTopicSide& aNewSide)
{
    if (IsRoot() || IsFloating())
        return false;
    TmmTopic* parent = GetParentTopic();
    if (!parent || !parent->GetChildLayoutMgr())
        return false;
    return mmLayoutShould_PrevSibling_or_Side_Change(
        parent->GetChildLayoutMgr(), this, X, Y, aNewPrevSibling, aNewSide);
}

// ---------------------------------------------------------------- size

namespace {
// Moves the control point at aTopic's end of each relationship line by
// (0, dy) unless it lies above the topic (with checkAbove), and by (dx, 0)
// unless it lies left of it (with checkLeft); then each end follows its
// control point. Size changes from or to an unset size move nothing.
void ShiftCtrlPointsAndEnds(
    TmmTopic* aTopic, TmmExtraLinkList* aLinks, bool checkAbove, bool checkLeft, float dx, float dy)
{
    if (!aLinks || (dx == 0 && dy == 0))
        return;
    for (qsizetype i = 0; i < aLinks->Count(); ++i) {
        TmmExtraLink* link = aLinks->Items(i);
        // A link in the list that does not start at this topic is taken to end at it.
        const bool source = link->GetSourceGlyph() == aTopic;
        const TFloatPoint cp = source ? link->GetSourceCtrlPoint() : link->GetTargetCtrlPoint();
        // The top edge stays put when the height changes, so a point above the topic keeps its
        // place while the others follow the bottom edge: from height 1.0 to 1.4, a point below
        // moves down by 0.4.
        const float ddy = checkAbove && aTopic->IsPointExactlyAboveTopic(cp) ? 0 : dy;
        // The same for the width: the left edge stays put, so points left of the topic do not
        // move.
        const float ddx = checkLeft && aTopic->IsPointExactlyOnLeftOfTopic(cp) ? 0 : dx;
        if (source)
            link->ShiftSourceCtrlPoint(ddx, ddy);
        else
            link->ShiftTargetCtrlPoint(ddx, ddy);
    }
}

// Recomputes each line's end at this topic from its control point. The setters call it after the
// new size is stored, because the end has to meet the new outline.
void RecalcExtraLinkEnds(TmmTopic* aTopic, TmmExtraLinkList* aLinks)
{
    if (!aLinks)
        return;
    for (qsizetype i = 0; i < aLinks->Count(); ++i) {
        TmmExtraLink* link = aLinks->Items(i);
        if (link->GetSourceGlyph() == aTopic)
            link->CalcSourcePoint_BaseOnCtrlPoint();
        else
            link->CalcTargetPoint_BaseOnCtrlPoint();
    }
}
} // namespace

// Called by both size setters once the new value is in place, and before any arrangement they
// start.
void TmmTopic::SizeChanged()
{
    // Its children are placed from its size, and its parent places it by it.
    MarkLayout(kLayRelayRight | kLayRelayLeft | kLayRecalc);
    MarkParentLayout();
    MarkBoxDirty();
}

void TmmTopic::SetHeight(float aValue)
{
    // An unchanged value stops here, so it marks nothing and starts no arrangement.
    if (aValue == FHeight)
        return;
    // Must run before the new height is stored, since the shift is the difference from the old
    // one: growing from 1.0 to 1.4 gives 0.4.
    if (!IsEmptyFloat(FHeight) && !IsEmptyFloat(aValue))
        ShiftCtrlPointsAndEnds(this, FExtraLinks.get(), true, false, 0, aValue - FHeight);
    TmtShape::SetHeight(aValue);
    SizeChanged();
    RecalcExtraLinkEnds(this, FExtraLinks.get());
    if (IsLayoutAutoArranged(this)) {
        // A new height also moves the siblings, so the parent arranges the side this topic is on.
        // A topic without a parent arranges its own branch.
        TmmTopic* parent = GetParentTopic();
        (parent ? parent : this)->ArrangeSubtopicLayout(FSide, true, true, true);
    }
}

void TmmTopic::SetWidth(float aValue)
{
    if (aValue == FWidth)
        return;
    // As in SetHeight, the old width is still needed here; this time the vertical shift is zero
    // and only points left of the topic stay.
    if (!IsEmptyFloat(FWidth) && !IsEmptyFloat(aValue))
        ShiftCtrlPointsAndEnds(this, FExtraLinks.get(), false, true, aValue - FWidth, 0);
    TmtShape::SetWidth(aValue);
    SizeChanged();
    RecalcExtraLinkEnds(this, FExtraLinks.get());
    if (IsLayoutAutoArranged(this)) {
        TmmTopic* parent = GetParentTopic();
        (parent ? parent : this)->ArrangeSubtopicLayout(FSide, true, true, true);
    }
}

// ---------------------------------------------------------------- spacing and extents

float TmmTopic::GetStdSiblingSpacing() const
{
    // Without a map there are no spacing settings, and the answer is 0, as in the similar queries
    // below.
    if (!FMindMap)
        return 0;
    return IsMainTopic() ? FMindMap->GetMainTopicStdSiblingSpacing()
                         : FMindMap->GetSubTopicStdSiblingSpacing();
}

float TmmTopic::GetMinSiblingSpacing() const
{
    if (!FMindMap)
        return 0;
    return IsMainTopic() ? FMindMap->GetMainTopicMinSiblingSpacing()
                         : FMindMap->GetSubTopicMinSiblingSpacing();
}

float TmmTopic::GetStdParentSpacing() const
{
    if (!FMindMap)
        return 0;
    if (!IsMainTopic())
        return FMindMap->GetSubTopicStdParentSpacing();
    // Main topics far above or below the root sit closer to it.
    const TmmTopic* parent = GetParentTopic();
    // A third of the vertical distance between the two middles is taken off: a main topic 3 units
    // above or below its parent gets a spacing smaller by 1. The result is not clamped and can
    // become negative.
    const float offset = parent ? std::fabs(GetMidY() - parent->GetMidY()) / 3 : 0;
    return FMindMap->GetMainTopicStdParentSpacing() - offset;
}

float TmmTopic::GetMinParentSpacing() const
{
    const TmmTopic* parent = GetParentTopic();
    // Negative, so a child may overlap its parent by up to half the parent's width: a width of 2
    // gives -1.
    return parent ? -parent->GetWidth() / 2 : 0;
}

float TmmTopic::GetParentWidth(float aDefault) const
{
    // aDefault is used only for a topic that has no parent.
    const TmmTopic* parent = GetParentTopic();
    return parent ? parent->GetWidth() : aDefault;
}

float TmmTopic::GetHeightEx(bool includeTaskInfoHeight) const
{
    return GetHeight() + (includeTaskInfoHeight ? FTask.FTaskInfoHeight : 0);
}

// The task info may be wider than the topic itself, and then sets the width.
float TmmTopic::GetMaxElementWidth() const { return std::max(GetWidth(), FTask.FTaskInfoWidth); }

// The height of a branch is the larger of the topic's own height and its stacked children. A topic
// of height 1 with two leaf children of 0.8 and a spacing of 0.3 gives max(1, 0.8 + 0.3 + 0.8) =
// 1.9.
float TmmTopic::GetHeightIncludeChild(bool includeExtraParentSpacing, bool includeExtraSiblingSpacing,
    bool includeHidden, bool includeTaskInfoHeight) const
{
    auto included = [includeHidden](const TmmTopic* t) { return includeHidden || t->GetIsVisible(); };
    // A child that is left out takes its whole subtree with it, because the walk never enters it.
    auto nextIncluded = [&](const TmmTopic* t) {
        while (t && !included(t))
            t = t->GetNextSibling();
        return t;
    };
    auto own = [&](const TmmTopic* t) {
        float h = t->GetHeight();
        // Only spacing that runs vertically adds to the height: between siblings on the left and
        // right sides, towards the parent on the top and bottom sides.
        switch (t->GetSide()) {
        case msLeft:
        case msRight:
            h += includeExtraSiblingSpacing ? t->GetExtraSiblingSpacing() : 0;
            h += includeTaskInfoHeight ? t->FTask.GetTaskInfoHeight() : 0;
            break;
        case msTop:
        case msBottom:
            h += includeExtraParentSpacing ? t->GetExtraParentSpacing() : 0;
            h += includeTaskInfoHeight ? t->FTask.GetTaskInfoHeight() : 0;
            break;
        default:
            break;
        }
        return h;
    };
    if (!included(this))
        return 0;
    // Post-order without recursion (a map may be 10,000 levels deep).
    struct TFrame {
        const TmmTopic* Topic;
        const TmmTopic* Next; // next included child to measure
        float Children = 0; // the children so far, with the spacing between them
        float Spacing = -1; // spacing after the last child measured; -1 before the first
    };
    std::vector<TFrame> stack { { this, nextIncluded(GetFirstChild()) } };
    float result = 0;
    while (!stack.empty()) {
        TFrame& f = stack.back();
        if (f.Next) {
            const TmmTopic* c = f.Next;
            // Advanced before the push, which may move the stack's storage and leave f dangling.
            f.Next = nextIncluded(c->GetNextSibling());
            stack.push_back({ c, nextIncluded(c->GetFirstChild()) });
            continue;
        }
        // Copied out because f is gone after the pop, while the topic is still needed for its
        // spacing.
        const TmmTopic* t = f.Topic;
        result = std::max(own(t), f.Children);
        stack.pop_back();
        if (!stack.empty()) {
            TFrame& p = stack.back();
            // The spacing of the previous child is added only when another child follows, so none
            // is left over after the last. Before the first child it is -1 and adds nothing.
            p.Children += (p.Spacing >= 0 ? p.Spacing : 0) + result;
            p.Spacing = t->GetStdSiblingSpacing();
        }
    }
    // The last frame popped is the starting topic's, so this is the height of the whole branch.
    return result;
}

TFloatRect TmmTopic::GetRect(bool includeExtraParentSpacing, bool includeExtraSiblingSpacing) const
{
    TFloatRect r = GetRectF();
    // The rectangle grows towards the parent, which lies on the opposite side: a left-side topic
    // is extended to the right.
    if (includeExtraParentSpacing) {
        switch (FSide) {
        case msLeft:
            r.Right += FExtraParentSpacing;
            break;
        case msRight:
            r.Left -= FExtraParentSpacing;
            break;
        case msTop:
            r.Bottom += FExtraParentSpacing;
            break;
        case msBottom:
            r.Top -= FExtraParentSpacing;
            break;
        default:
            break;
        }
    }
    // Extra sibling spacing lies before the topic: above it on the left and right sides, to its
    // left on the top and bottom sides.
    if (includeExtraSiblingSpacing) {
        switch (FSide) {
        case msLeft:
        case msRight:
            r.Top -= FExtraSiblingSpacing;
            break;
        case msTop:
        case msBottom:
            r.Left -= FExtraSiblingSpacing;
            break;
        default:
            break;
        }
    }
    return r;
}

float TmmTopic::GetLowestBottom(bool includeHidden) const
{
    // Y grows downwards, so the lowest edge is the largest top plus height; the topic itself is
    // the starting value.
    float bottom = GetTop() + GetHeight();
    MmForEachDescendant(this, includeHidden,
        [&bottom](const TmmTopic* t) { bottom = std::max(bottom, t->GetTop() + t->GetHeight()); });
    return bottom;
}

float TmmTopic::GetHighestTop(bool includeHidden) const
{
    // Starts from the topic's own top, so a topic without children answers with that.
    float top = GetTop();
    MmForEachDescendant(this, includeHidden, [&top](const TmmTopic* t) { top = std::min(top, t->GetTop()); });
    return top;
}

// Looks at the visible children on one side, from the top down, for one whose bottom edge lies
// below this topic's top. Top and bottom sides, and a side without visible children, give nullptr.
TmmTopic* TmmTopic::GetNearestChildOfY(TmmTopicSide aSide) const
{
    if (aSide != msLeft && aSide != msRight)
        return nullptr;
    std::vector<TmmTopic*> children;
    for (TmmTopic* c = FFirstChild; c; c = c->FNextSibling)
        if (c->FSide == aSide && c->GetIsVisible())
            children.push_back(c);
    if (children.empty())
        return nullptr;
    auto isBelowTop = [this](const TmmTopic* c) { return c->GetTop() + c->GetHeight() > GetTop(); };
    if (aSide == msLeft) {
        // Left-side children are chained from the bottom up.
        if (children.size() > 1)
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                if (isBelowTop(*it))
                    return *it;
        // The end of a left-side chain is its topmost child; it is the answer when it is the only
        // one or when no child reaches below the topic's top.
        return children.back();
    }
    for (size_t i = 1; i < children.size(); ++i)
        if (isBelowTop(children[i]))
            return children[i];
    return children.front();
}

// The column above the topic is widened by the selection frame on both sides: with left 2, width 3
// and a frame of 0.1, X may run from 1.9 to 5.1. A point on the top edge itself does not count as
// above.
bool TmmTopic::IsPointExactlyAboveTopic(const TFloatPoint& aPt) const
{
    const float w = SelectionFrameWidth();
    return aPt.Y < GetTop() && GetLeft() - w <= aPt.X && aPt.X <= GetLeft() + GetWidth() + w;
}

// The same test turned sideways: the row is widened by the frame at top and bottom, and a point on
// the left edge does not count.
bool TmmTopic::IsPointExactlyOnLeftOfTopic(const TFloatPoint& aPt) const
{
    const float w = SelectionFrameWidth();
    return aPt.X < GetLeft() && GetTop() - w <= aPt.Y && aPt.Y <= GetTop() + GetHeight() + w;
}
