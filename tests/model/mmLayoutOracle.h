/*
 * Arranging a branch takes three passes over a flat node table: the visible topics are listed
 * parents first, the height each subtree needs is summed from the leaves up, then positions are
 * handed down from each parent to its children. The last pass also measures how far every placed
 * subtree really reaches, because the next sibling is pushed away from that reach. Results gather
 * in a position map which the later steps read back, so a topic's place must be stored before
 * anything that depends on it is worked out. A separate function at the end gives a brute-force
 * answer to compare with the spatial index.
 */
#pragma once

// Where a full arrangement puts every visible topic of a branch, computed from
// scratch and without touching the map: the layout managers' rules restated
// in page coordinates, each child placed from its parent's page position, the
// way the arrangement worked before topics kept relative positions. Tests use
// it as the reference the map's own (incremental) arrangement must meet.
//
// Read-only: the one write of the rules (raising a negative extra sibling
// spacing after an overlap) is not made; maps checked against it keep those
// spacings at 0 or above.

#include "model/layout/mmLayoutManagerU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace mmtest {

class TLayoutOracle {
public:
    // The task info setting and the root are read once here, so a change of either in the map
    // calls for a new oracle. The map is not owned and must outlive this object.
    explicit TLayoutOracle(TMindMap* aMap)
        : FMap(aMap)
        , FTaskInfo(aMap->IsTaskInfoVisible())
        , FRoot(aMap->GetRootTopic())
    {
    }

    // The page positions of aTop's visible subtree after a full arrangement
    // with aTop's own manager (aTop stays where it is).
    void ArrangeBranch(const TmmTopic* aTop)
    {
        // Only the nodes are reset. Positions from earlier calls stay in Pos, so several branches
        // can be arranged one after the other and looked up together; an early return leaves Pos
        // as it was.
        FNodes.clear();
        if (!aTop || aTop->IsPositionOrSizeEmpty() || !aTop->GetChildLayoutMgr())
            return;
        Pos[aTop] = { aTop->GetLeft(), aTop->GetTop() };
        Flatten(aTop);
        ComputeHeights();
        ArrangeNode(0, aTop->GetChildLayoutMgr());
    }

    std::unordered_map<const TmmTopic*, TFloatPoint> Pos;

private:
    // Links are indices into FNodes, with -1 for none, because the vector may reallocate while it
    // is filled. H is the height reserved for the subtree before placing; High and Low are the top
    // and bottom it really reaches, and mean something only once HasExtent is set.
    struct TNode {
        const TmmTopic* Topic;
        int FirstChild = -1;
        int NextSibling = -1;
        float H = 0;
        bool HasExtent = false;
        float High = 0;
        float Low = 0;
    };

    static bool HandlesRight(const TmmLayoutMgr* m)
    {
        return m == TmmRightMapLayoutMgr::Instance() || m == TmmFullMapLayoutMgr::Instance();
    }
    static bool HandlesLeft(const TmmLayoutMgr* m)
    {
        return m == TmmLeftMapLayoutMgr::Instance() || m == TmmFullMapLayoutMgr::Instance();
    }
    // Falls back to the map's own position for a topic that has not been placed here, such as a
    // child on a side its parent's manager does not handle.
    float Top(const TmmTopic* t) const
    {
        const auto it = Pos.find(t);
        return it == Pos.end() ? t->GetTop() : it->second.Y;
    }
    float Left(const TmmTopic* t) const
    {
        const auto it = Pos.find(t);
        return it == Pos.end() ? t->GetLeft() : it->second.X;
    }
    float OwnHeight(const TmmTopic* t) const
    {
        return FTaskInfo ? t->GetHeight() + t->Task().GetTaskInfoHeight() : t->GetHeight();
    }
    static float MaxElementWidth(const TmmTopic* t)
    {
        return std::max(t->GetWidth(), t->Task().GetTaskInfoWidth());
    }
    float StdSibling(const TmmTopic* t) const
    {
        return t->IsMainTopic() ? FMap->GetMainTopicStdSiblingSpacing()
                                : FMap->GetSubTopicStdSiblingSpacing();
    }
    float MinSibling(const TmmTopic* t) const
    {
        return t->IsMainTopic() ? FMap->GetMainTopicMinSiblingSpacing()
                                : FMap->GetSubTopicMinSiblingSpacing();
    }
    // A main topic comes nearer to its parent the further it lies above or below it: with a
    // standard spacing of 6 and middles 3 apart, the result is 6 - 3 / 3 = 5. This reads the
    // topic's Y through Top, so that must already be in Pos.
    float StdParent(const TmmTopic* t, const TmmTopic* aParent) const
    {
        if (!t->IsMainTopic())
            return FMap->GetSubTopicStdParentSpacing();
        const float midY = Top(t) + t->GetHeight() / 2;
        const float parentMidY = Top(aParent) + aParent->GetHeight() / 2;
        return FMap->GetMainTopicStdParentSpacing() - std::fabs(midY - parentMidY) / 3;
    }

    void Flatten(const TmmTopic* aTop)
    {
        FNodes.push_back(TNode { aTop });
        // Breadth first: the loop goes on over the nodes it appends itself, so a parent's index is
        // lower than those of its children. It goes by index since push_back would invalidate
        // iterators and references. A hidden child is skipped with its whole subtree.
        for (size_t i = 0; i < FNodes.size(); ++i) {
            int prev = -1;
            for (const TmmTopic* c = FNodes[i].Topic->GetFirstChild(); c; c = c->GetNextSibling()) {
                if (!c->GetIsVisible())
                    continue;
                const int k = int(FNodes.size());
                FNodes.push_back(TNode { c });
                if (prev < 0)
                    FNodes[i].FirstChild = k;
                else
                    FNodes[size_t(prev)].NextSibling = k;
                prev = k;
            }
        }
    }

    void ComputeHeights()
    {
        // Going backwards meets children before their parent, so their H is ready to be summed.
        for (size_t i = FNodes.size(); i-- > 0;) {
            TNode& n = FNodes[i];
            const TmmTopicSide side = n.Topic->GetSide();
            float own = n.Topic->GetHeight();
            if (FTaskInfo && (side == msLeft || side == msRight || side == msTop || side == msBottom))
                own += n.Topic->Task().GetTaskInfoHeight();
            float children = 0;
            for (int c = n.FirstChild; c >= 0; c = FNodes[size_t(c)].NextSibling) {
                children += FNodes[size_t(c)].H;
                // Spacing goes between children only, none after the last. Children of 2 and 3
                // with a spacing of 1 need 6, so a parent 4 high gets H = 6.
                if (FNodes[size_t(c)].NextSibling >= 0)
                    children += StdSibling(FNodes[size_t(c)].Topic);
            }
            n.H = std::max(own, children);
        }
    }

    // The result is cached and not renewed within one arrangement, so this may run only after the
    // whole subtree of the node has been placed. A collapsed child counts with its own box alone.
    void EnsureExtent(int i)
    {
        if (FNodes[size_t(i)].HasExtent)
            return;
        const TmmTopic* t = FNodes[size_t(i)].Topic;
        float high = Top(t);
        float low = Top(t) + t->GetHeight();
        for (int c = FNodes[size_t(i)].FirstChild; c >= 0; c = FNodes[size_t(c)].NextSibling) {
            const TmmTopic* ct = FNodes[size_t(c)].Topic;
            if (ct->GetIsExpanded()) {
                EnsureExtent(c);
                high = std::min(high, FNodes[size_t(c)].High);
                low = std::max(low, FNodes[size_t(c)].Low);
            } else {
                high = std::min(high, Top(ct));
                low = std::max(low, Top(ct) + ct->GetHeight());
            }
        }
        FNodes[size_t(i)].High = high;
        FNodes[size_t(i)].Low = low;
        FNodes[size_t(i)].HasExtent = true;
    }

    void ArrangeNode(int i, const TmmLayoutMgr* aMgr)
    {
        if (HandlesRight(aMgr))
            ArrangeSide(i, true);
        if (HandlesLeft(aMgr))
            ArrangeSide(i, false);
        // Both sides must be placed before the extent is taken, since it covers the children of
        // either side.
        EnsureExtent(i);
    }

    // Without a manager, or with an empty size, the topic's children are not placed, yet its
    // extent is still needed: the next sibling's overlap test reads it.
    void ArrangeChild(int c)
    {
        const TmmTopic* t = FNodes[size_t(c)].Topic;
        if (const TmmLayoutMgr* mgr = t->GetChildLayoutMgr();
            mgr && !IsEmptyFloat(t->GetWidth()) && !IsEmptyFloat(t->GetHeight()))
            ArrangeNode(c, mgr);
        else
            EnsureExtent(c);
    }

    void ArrangeSide(int i, bool aRight)
    {
        const TmmTopic* parent = FNodes[size_t(i)].Topic;
        std::vector<int> kids;
        for (int c = FNodes[size_t(i)].FirstChild; c >= 0; c = FNodes[size_t(c)].NextSibling)
            if (FNodes[size_t(c)].Topic->GetSide() == (aRight ? msRight : msLeft))
                kids.push_back(c);
        const size_t n = kids.size();
        if (n == 0)
            return;
        float total = 0;
        for (int c : kids)
            total += FNodes[size_t(c)].H;
        total += StdSibling(FNodes[size_t(kids[0])].Topic) * float(n - 1);
        float extra = 0;
        const bool isRoot = parent == FRoot;
        const float minT = isRoot ? 3.5f : 2.5f;
        // Few or small children are spread over a minimum height. Two children of 0.5 with a
        // spacing of 1 at the root total 2, so extra becomes 1.5 and total 3.5.
        if (total < minT && (isRoot || parent->IsFloating())) {
            extra = minT - total;
            if (n > 1)
                extra = extra / float(n - 1);
            total = minT;
        }
        // The children's stack is centred on the parent's middle, task info included. The right
        // side is filled from the top down and the left from the bottom up, so cursor is the upper
        // edge of the next block on the right and the lower edge on the left.
        float cursor = Top(parent) + OwnHeight(parent) / 2;
        if (total != 0)
            cursor = aRight ? cursor - total / 2 : cursor + total / 2;
        const float x0 = aRight ? Left(parent) + MaxElementWidth(parent) : Left(parent);
        int prev = -1;
        for (int c : kids) {
            const TmmTopic* t = FNodes[size_t(c)].Topic;
            const float h = FNodes[size_t(c)].H;
            const float ess = t->GetExtraSiblingSpacing();
            float top = 0;
            if (aRight) {
                cursor += ess;
                // Centres the topic in its reserved block: with cursor 10, h 6 and an own height
                // of 2, top is 12.
                top = cursor + h / 2 - OwnHeight(t) / 2;
                if (prev >= 0) {
                    // The previous subtree may reach beyond its reserved height, for instance
                    // after its own children were pushed apart. If its Low is 12 and cursor 10,
                    // with a minimum spacing of 0.5, topic and cursor both move down by 2.5, so
                    // that later siblings follow.
                    const float overlap = FNodes[size_t(prev)].Low - cursor;
                    if (overlap > 0) {
                        top += overlap + MinSibling(t);
                        cursor += overlap + MinSibling(t);
                    }
                }
                cursor = cursor + h + StdSibling(t) + extra;
            } else {
                cursor -= ess;
                top = cursor - h / 2 - OwnHeight(t) / 2;
                if (prev >= 0) {
                    // The mirror image of the right side: the previous sibling lies below, so its
                    // High is compared and the shift goes up.
                    const float overlap = cursor - FNodes[size_t(prev)].High;
                    if (overlap > 0) {
                        top -= overlap + MinSibling(t);
                        cursor -= overlap + MinSibling(t);
                    }
                }
                cursor = cursor - h - StdSibling(t) - extra;
            }
            // Stored before X is worked out, because StdParent measures the vertical distance from
            // this value.
            Pos[t].Y = top;
            const float mid = Left(parent) + parent->GetWidth() / 2;
            float left = 0;
            if (aRight) {
                left = x0 + StdParent(t, parent) + t->GetExtraParentSpacing();
                // Keeps the child beyond the parent's middle even when the spacing is small or
                // negative. On the left it is the child's right edge that must stay 0.1 clear:
                // with mid 10, width 3 and left 8, left becomes 6.9.
                if (mid + 0.1f > left)
                    left = mid + 0.1f;
            } else {
                left = x0 - t->GetExtraParentSpacing() - MaxElementWidth(t) - StdParent(t, parent);
                if (left + t->GetWidth() > mid - 0.1f)
                    left = mid - t->GetWidth() - 0.1f;
            }
            Pos[t].X = left;
            // Needs the child's X and Y in Pos, as grandchildren are placed from them. It also
            // sets the extent that the next round reads through prev.
            ArrangeChild(c);
            prev = c;
        }
    }

    TMindMap* FMap;
    bool FTaskInfo;
    const TmmTopic* FRoot;
    std::vector<TNode> FNodes;
};

} // namespace mmtest

#include "model/glyphs/TmmExtraLink.h"
#include "model/glyphs/mtShapeU.h"
#include "model/map/mmSpatialIndex.h"

namespace mmtest {

// What the map's spatial index must answer for aRect, found by looking at
// every glyph: the visible topics, the shapes and the relationship lines
// whose indexed rectangle touches it, sorted by address.
inline std::vector<TmtGlyph*> IndexedGlyphsTouching(TMindMap* aMap, const TFloatRect& aRect)
{
    std::vector<TmtGlyph*> result;
    for (TmtGlyph* g : *aMap->GetGlyphList()) {
        const auto* topic = dynamic_cast<TmmTopic*>(g);
        // A topic counts only if visible, while shapes and relationship lines are taken without a
        // visibility test; other kinds of glyph are left out.
        if (topic ? !topic->GetIsVisible() : !dynamic_cast<TmtShape*>(g) && !dynamic_cast<TmmExtraLink*>(g))
            continue;
        const TFloatRect r = TmmGlyphIndex::IndexedRect(g);
        if (r.Right <= r.Left || r.Bottom <= r.Top)
            continue;
        // Edges count as touching: a rectangle that ends at 5 meets one that starts at 5. Glyphs
        // whose rectangle has no width or height were dropped before this.
        if (r.Right >= aRect.Left && r.Left <= aRect.Right && r.Bottom >= aRect.Top && r.Top <= aRect.Bottom)
            result.push_back(g);
    }
    // Gives a fixed order, so the result can be compared directly with another list sorted the
    // same way.
    std::sort(result.begin(), result.end());
    return result;
}

} // namespace mmtest
