// The arrangement of a topic's subtree by the map layout managers.
//
// One run flattens the visible subtree of the topic being arranged, computes
// every subtree height bottom-up once, then places the children level by
// level. The extent (highest top, lowest bottom) of each arranged branch comes
// back from its recursion, so the overlap test against the previous sibling's
// branch does not walk that branch again. The numbers follow the managers'
// rules exactly (single precision throughout).

#include "model/mmLayoutManagerU.h"

#include "model/TMindMap.h"
#include "model/TmmTopic.h"
#include "platform/mtExceptions.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr const char* kUnit = "src/model/MindMapU";

bool PositionOrSizeSet(const TmmTopic* t) { return t && !t->IsPositionOrSizeEmpty(); }
} // namespace

// One arrangement of one topic's subtree.
class TmmLayoutRun {
public:
    explicit TmmLayoutRun(TMindMap* aMap)
        : FMap(aMap)
        , FTaskInfo(aMap->IsTaskInfoVisible())
        , FRoot(aMap->GetRootTopic())
    {
    }

    void Arrange(const TmmLayoutMgr* aMgr, TmmTopic* aTopic, bool arrangeX, bool arrangeY)
    {
        FX = arrangeX;
        FY = arrangeY;
        Flatten(aTopic);
        ComputeHeights();
        ArrangeNode(0, aMgr);
    }

private:
    struct TNode {
        TmmTopic* Topic;
        int FirstChild = -1;
        int NextSibling = -1;
        float H = 0; // height of the visible subtree with sibling gaps
        bool HasExtent = false;
        float High = 0; // smallest top of the topic and its visible descendants
        float Low = 0; // largest bottom
    };

    // The topic's own height with its task information when shown.
    float OwnHeight(const TmmTopic* t) const
    {
        return FTaskInfo ? t->GetHeight() + t->GetTaskInfoHeight() : t->GetHeight();
    }
    static float MaxElementWidth(const TmmTopic* t) { return std::max(t->GetWidth(), t->GetTaskInfoWidth()); }
    float StdSiblingSpacing(const TmmTopic* t) const
    {
        return t->IsMainTopic() ? FMap->GetMainTopicStdSiblingSpacing()
                                : FMap->GetSubTopicStdSiblingSpacing();
    }
    float MinSiblingSpacing(const TmmTopic* t) const
    {
        return t->IsMainTopic() ? FMap->GetMainTopicMinSiblingSpacing()
                                : FMap->GetSubTopicMinSiblingSpacing();
    }
    // Main topics far above or below their parent come closer to it.
    float StdParentSpacing(const TmmTopic* t, const TmmTopic* aParent) const
    {
        if (!t->IsMainTopic())
            return FMap->GetSubTopicStdParentSpacing();
        return FMap->GetMainTopicStdParentSpacing() - std::fabs(t->GetMidY() - aParent->GetMidY()) / 3;
    }

    // The topic and its visible descendants, parents before children.
    void Flatten(TmmTopic* aTopic)
    {
        FNodes.clear();
        FNodes.push_back(TNode { aTopic });
        for (size_t i = 0; i < FNodes.size(); ++i) {
            int prev = -1;
            for (TmmTopic* c = FNodes[i].Topic->GetFirstChild(); c; c = c->GetNextSibling()) {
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

    // Subtree heights, children before parents: the larger of the topic's own
    // height (with task information beside a left, right, top or bottom side)
    // and its children's heights with the standard gaps between them.
    void ComputeHeights()
    {
        for (size_t i = FNodes.size(); i-- > 0;) {
            TNode& n = FNodes[i];
            const TmmTopic* t = n.Topic;
            const TmmTopicSide side = t->GetSide();
            float own = t->GetHeight();
            if (FTaskInfo && (side == msLeft || side == msRight || side == msTop || side == msBottom))
                own += t->GetTaskInfoHeight();
            float children = 0;
            for (int c = n.FirstChild; c >= 0; c = FNodes[size_t(c)].NextSibling) {
                children += FNodes[size_t(c)].H;
                if (FNodes[size_t(c)].NextSibling >= 0)
                    children += StdSiblingSpacing(FNodes[size_t(c)].Topic);
            }
            n.H = std::max(own, children);
        }
    }

    // Extent of a node's subtree as the topic's lowest-bottom and highest-top
    // queries see it: the topic, its visible children, and below them only
    // the children of expanded topics.
    void EnsureExtent(int i)
    {
        TNode& n = FNodes[size_t(i)];
        if (n.HasExtent)
            return;
        const TmmTopic* t = n.Topic;
        float high = t->GetTop();
        float low = t->GetTop() + t->GetHeight();
        for (int c = n.FirstChild; c >= 0; c = FNodes[size_t(c)].NextSibling) {
            const TmmTopic* ct = FNodes[size_t(c)].Topic;
            if (ct->GetIsExpanded()) {
                EnsureExtent(c);
                high = std::min(high, FNodes[size_t(c)].High);
                low = std::max(low, FNodes[size_t(c)].Low);
            } else {
                high = std::min(high, ct->GetTop());
                low = std::max(low, ct->GetTop() + ct->GetHeight());
            }
        }
        TNode& m = FNodes[size_t(i)];
        m.High = high;
        m.Low = low;
        m.HasExtent = true;
    }

    // Places the children of node i by aMgr's sides, then records the
    // extent of node i's subtree.
    void ArrangeNode(int i, const TmmLayoutMgr* aMgr)
    {
        const TmmTopicSide sides = aMgr->ArrangedSides();
        if (sides == msRight || sides == msAllSide)
            ArrangeSide(i, true);
        if (sides == msLeft || sides == msAllSide)
            ArrangeSide(i, false);
        if (FY)
            EnsureExtent(i);
    }

    // The child's own arrangement: its manager re-places its children unless
    // its position or size is unset or it has no manager.
    void ArrangeChild(int c)
    {
        TmmTopic* t = FNodes[size_t(c)].Topic;
        const TmmLayoutMgr* mgr = t->GetChildLayoutMgr();
        if (mgr && PositionOrSizeSet(t))
            ArrangeNode(c, mgr);
        else if (FY)
            EnsureExtent(c);
    }

    void ArrangeSide(int i, bool aRight)
    {
        TmmTopic* parent = FNodes[size_t(i)].Topic;
        const TmmTopicSide side = aRight ? msRight : msLeft;
        std::vector<int> kids;
        for (int c = FNodes[size_t(i)].FirstChild; c >= 0; c = FNodes[size_t(c)].NextSibling)
            if (FNodes[size_t(c)].Topic->GetSide() == side)
                kids.push_back(c);
        const size_t n = kids.size();
        if (n == 0)
            return;

        float total = 0;
        for (int c : kids)
            total += FNodes[size_t(c)].H;
        total += StdSiblingSpacing(FNodes[size_t(kids[0])].Topic) * float(n - 1);

        float extra = 0;
        float cursor = 0;
        if (FY) {
            // A sparse central or floating topic spreads its children over a
            // block of at least MinT.
            const bool isRoot = parent == FRoot;
            const float minT = isRoot ? 3.5f : 2.5f;
            if (total < minT && (isRoot || parent->IsFloating())) {
                extra = minT - total;
                if (n > 1)
                    extra = extra / float(n - 1);
                total = minT;
            }
            cursor = parent->GetTop() + OwnHeight(parent) / 2;
            if (total != 0)
                cursor = aRight ? cursor - total / 2 : cursor + total / 2;
        }
        float x0 = 0;
        if (FX) {
            const float w = MaxElementWidth(parent);
            mtAssert(w != 0, kUnit, __LINE__);
            x0 = aRight ? parent->GetLeft() + w : parent->GetLeft();
        }

        int prev = -1;
        for (int c : kids) {
            TmmTopic* t = FNodes[size_t(c)].Topic;
            const float h = FNodes[size_t(c)].H;
            if (FY) {
                const float ess = t->GetExtraSiblingSpacing();
                float top = 0;
                if (aRight) {
                    cursor = cursor + ess;
                    top = cursor + h / 2 - OwnHeight(t) / 2;
                    if (prev >= 0) {
                        const float overlap = FNodes[size_t(prev)].Low - cursor;
                        if (overlap > 0) {
                            const float push = overlap + MinSiblingSpacing(t);
                            top = top + push;
                            cursor = cursor + push;
                            if (ess < 0)
                                t->SetExtraSiblingSpacing(ess + overlap);
                        }
                    }
                    t->SetTop(top);
                    cursor = cursor + h + StdSiblingSpacing(t) + extra;
                } else {
                    cursor = cursor - ess;
                    top = cursor - h / 2 - OwnHeight(t) / 2;
                    if (prev >= 0) {
                        const float overlap = cursor - FNodes[size_t(prev)].High;
                        if (overlap > 0) {
                            const float push = overlap + MinSiblingSpacing(t);
                            top = top - push;
                            cursor = cursor - push;
                            if (ess < 0)
                                t->SetExtraSiblingSpacing(ess + overlap);
                        }
                    }
                    t->SetTop(top);
                    cursor = cursor - h - StdSiblingSpacing(t) - extra;
                }
            }
            if (FX) {
                // Horizontal after vertical: a main topic's parent spacing
                // depends on its new height on the page.
                const float mid = parent->GetMidX();
                float left = 0;
                if (aRight) {
                    left = x0 + StdParentSpacing(t, parent) + t->GetExtraParentSpacing();
                    if (mid + 0.1f > left)
                        left = mid + 0.1f;
                } else {
                    left = x0 - t->GetExtraParentSpacing() - MaxElementWidth(t) - StdParentSpacing(t, parent);
                    if (left + t->GetWidth() > mid - 0.1f)
                        left = mid - t->GetWidth() - 0.1f;
                }
                t->SetLeft(left);
            }
            ArrangeChild(c);
            prev = c;
        }
    }

    TMindMap* FMap;
    bool FTaskInfo;
    const TmmTopic* FRoot;
    bool FX = false;
    bool FY = false;
    std::vector<TNode> FNodes;
};

void TmmLayoutMgr::ArrangeSubtopicLayout(
    TmmTopicSide /*aSide*/, TmmTopic* aTopic, bool arrangeX, bool arrangeY)
{
    if (!aTopic || (!arrangeX && !arrangeY))
        return;
    auto* map = dynamic_cast<TMindMap*>(aTopic->GetMindMap());
    if (!map)
        return;
    // The silent abandonment: a topic (or its parent) that was never placed
    // or measured cannot anchor its children.
    if (!PositionOrSizeSet(aTopic))
        return;
    if (const TmmTopic* parent = aTopic->GetParentTopic(); parent && !PositionOrSizeSet(parent))
        return;
    if (map->DeferArrangement(this, aTopic, arrangeX, arrangeY))
        return;
    TmtUpdateScope scope(map);
    TmmAutoArrangeOff off(map);
    TmmLayoutRun(map).Arrange(this, aTopic, arrangeX, arrangeY);
}
