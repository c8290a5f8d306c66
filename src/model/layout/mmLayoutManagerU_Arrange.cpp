// The arrangement of a topic's subtree by the map layout managers.
//
// Positions are kept relative to the parent (TmmTopicPosition.cpp), and a
// subtree's arrangement relative to its own topic depends only on the subtree
// (sizes, spacings, visibility, sides): moving a branch does not change how
// its inside is laid out. So each topic keeps what its parent needs to place
// it (the height of its visible subtree with sibling gaps, the vertical extent
// of that subtree, relative to its own top) and flags saying what changed
// since (TmmTopic::MarkLayout: children to place again on a side, cached
// values to recompute, some descendant flagged).
//
// An arrangement of a topic then lays out only what changed: it walks down
// the flagged topics, and, children first, places again the children of each
// flagged topic on the flagged side from their cached values, recomputing the
// topic's own values; when those changed, its parent is placed again too, and
// so on up to the topic arranged. The subtrees below are shifted, not
// revisited (their positions are relative). A topic never laid out, or laid
// out before a map-wide value changed (the layout generation), is laid out
// whole: the full arrangement, which bulk operations and loading ask for by
// invalidating the top-level topics. Both follow the managers' rules with the
// same arithmetic, so the incremental result equals the full one.

#include "model/layout/mmLayoutManagerU.h"

#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "platform/mtExceptions.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr const char* kLayoutManagerArrangeUnit = "src/model/MindMapU";

bool PositionOrSizeSet(const TmmTopic* t) { return t && !t->IsPositionOrSizeEmpty(); }

bool Sized(const TmmTopic* t) { return !IsEmptyFloat(t->GetWidth()) && !IsEmptyFloat(t->GetHeight()); }
} // namespace

// One arrangement request: what changed in one topic's subtree, or all of it.
class TmmLayoutEngine {
public:
    TmmLayoutEngine(TMindMap* aMap, uint32_t aGeneration)
        : FMap(aMap)
        , FGen(aGeneration)
        , FTaskInfo(aMap->IsTaskInfoVisible())
        , FRoot(aMap->GetRootTopic())
    {
    }

    // aMgr places aTopic's children (and, through their own managers, the
    // rest of the subtree).
    void Arrange(const TmmLayoutMgr* aMgr, TmmTopic* aTopic)
    {
        const uint8_t sides = SidesOf(aMgr);
        if (aTopic->FLayGen != FGen || (sides & ~PlacedSides(aTopic))) {
            const float h = aTopic->FLayH;
            const float high = aTopic->FLayHigh;
            const float low = aTopic->FLayLow;
            const bool laid = aTopic->FLayGen != 0;
            std::vector<TNode> plan;
            Compute(aTopic, aMgr, plan);
            Write(plan);
            if (!laid || h != aTopic->FLayH || high != aTopic->FLayHigh || low != aTopic->FLayLow)
                aTopic->MarkParentLayout();
            return;
        }
        Process(aTopic, aMgr);
    }

    // Whether any position changed.
    bool Moved() const { return FMoved; }

private:
    // What a parent needs of a child to place it, and where it places it
    // (relative to the parent's left and top).
    struct TKid {
        TmmTopic* Topic = nullptr;
        float H = 0;
        float High = 0;
        float Low = 0;
        float RelLeft = 0;
        float RelTop = 0;
        bool HasRel = false; // RelLeft/RelTop hold its place (placed here or kept)
    };
    // A topic of a subtree being laid out whole.
    struct TNode {
        TKid Kid;
        int FirstChild = -1;
        int NextSibling = -1;
        const TmmLayoutMgr* Mgr = nullptr; // the manager placing its children, if any
        bool Placed = false; // its parent places it
    };

    static uint8_t SidesOf(const TmmLayoutMgr* aMgr)
    {
        if (!aMgr)
            return 0;
        switch (aMgr->ArrangedSides()) {
        case msRight:
            return TmmTopic::kLayRelayRight;
        case msLeft:
            return TmmTopic::kLayRelayLeft;
        case msAllSide:
            return TmmTopic::kLayRelayRight | TmmTopic::kLayRelayLeft;
        default:
            return 0;
        }
    }
    static bool Handles(const TmmLayoutMgr* aMgr, TmmTopicSide aSide)
    {
        const uint8_t sides = SidesOf(aMgr);
        return (aSide == msRight && (sides & TmmTopic::kLayRelayRight))
            || (aSide == msLeft && (sides & TmmTopic::kLayRelayLeft));
    }
    // The relay bits of the sides whose children this topic's manager placed.
    static uint8_t PlacedSides(const TmmTopic* t)
    {
        uint8_t r = 0;
        if (t->FLayFlags & TmmTopic::kLayPlacedRight)
            r |= TmmTopic::kLayRelayRight;
        if (t->FLayFlags & TmmTopic::kLayPlacedLeft)
            r |= TmmTopic::kLayRelayLeft;
        return r;
    }
    static uint8_t PlacedBits(uint8_t aRelaySides)
    {
        uint8_t r = 0;
        if (aRelaySides & TmmTopic::kLayRelayRight)
            r |= TmmTopic::kLayPlacedRight;
        if (aRelaySides & TmmTopic::kLayRelayLeft)
            r |= TmmTopic::kLayPlacedLeft;
        return r;
    }
    // The manager that places aChild's children when aParentMgr places
    // aChild: its own, when it has one and a size.
    static const TmmLayoutMgr* ChildMgr(const TmmLayoutMgr* aParentMgr, const TmmTopic* aChild)
    {
        const TmmLayoutMgr* mgr = aChild->GetChildLayoutMgr();
        return aParentMgr && Handles(aParentMgr, aChild->GetSide()) && mgr && Sized(aChild) ? mgr : nullptr;
    }

    // The topic's own height with its task information when shown.
    float OwnHeight(const TmmTopic* t) const
    {
        return FTaskInfo ? t->GetHeight() + t->Task().GetTaskInfoHeight() : t->GetHeight();
    }
    // The own height counted in a subtree height: with the task information
    // beside a left, right, top or bottom side.
    float OwnBandHeight(const TmmTopic* t) const
    {
        const TmmTopicSide side = t->GetSide();
        float own = t->GetHeight();
        if (FTaskInfo && (side == msLeft || side == msRight || side == msTop || side == msBottom))
            own += t->Task().GetTaskInfoHeight();
        return own;
    }
    static float MaxElementWidth(const TmmTopic* t)
    {
        return std::max(t->GetWidth(), t->Task().GetTaskInfoWidth());
    }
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
    // Main topics far above or below their parent come closer to it
    // (aRelTop: the child's top relative to the parent's).
    float StdParentSpacing(const TmmTopic* t, const TmmTopic* aParent, float aRelTop) const
    {
        if (!t->IsMainTopic())
            return FMap->GetSubTopicStdParentSpacing();
        const float dy = (aRelTop + t->GetHeight() / 2) - aParent->GetHeight() / 2;
        return FMap->GetMainTopicStdParentSpacing() - std::fabs(dy) / 3;
    }

    // The children on one side of aParent stacked in one column beside it,
    // each in a band as tall as its subtree, centred on the parent; a band
    // that the previous sibling's subtree reaches into moves on by the
    // overlap and the minimum spacing.
    void PlaceSide(TmmTopic* aParent, const std::vector<TKid*>& aKids, bool aRight)
    {
        const size_t n = aKids.size();
        if (n == 0)
            return;
        float total = 0;
        for (const TKid* k : aKids)
            total += k->H;
        total += StdSiblingSpacing(aKids[0]->Topic) * float(n - 1);

        // A sparse central or floating topic spreads its children over a
        // block of at least MinT.
        float extra = 0;
        const bool isRoot = aParent == FRoot;
        const float minT = isRoot ? 3.5f : 2.5f;
        if (total < minT && (isRoot || aParent->IsFloating())) {
            extra = minT - total;
            if (n > 1)
                extra = extra / float(n - 1);
            total = minT;
        }
        float cursor = OwnHeight(aParent) / 2;
        if (total != 0)
            cursor = aRight ? cursor - total / 2 : cursor + total / 2;
        const float w = MaxElementWidth(aParent);
        mtAssert(w != 0, kLayoutManagerArrangeUnit, __LINE__);
        const float x0 = aRight ? w : 0;
        const float mid = aParent->GetWidth() / 2;

        const TKid* prev = nullptr;
        for (TKid* k : aKids) {
            TmmTopic* t = k->Topic;
            const float h = k->H;
            const float ess = t->GetExtraSiblingSpacing();
            float top = 0;
            if (aRight) {
                cursor = cursor + ess;
                top = cursor + h / 2 - OwnHeight(t) / 2;
                if (prev) {
                    const float overlap = prev->RelTop + prev->Low - cursor;
                    if (overlap > 0) {
                        const float push = overlap + MinSiblingSpacing(t);
                        top = top + push;
                        cursor = cursor + push;
                        if (ess < 0)
                            t->SetLayoutExtraSiblingSpacing(ess + overlap);
                    }
                }
                cursor = cursor + h + StdSiblingSpacing(t) + extra;
            } else {
                cursor = cursor - ess;
                top = cursor - h / 2 - OwnHeight(t) / 2;
                if (prev) {
                    const float overlap = cursor - (prev->RelTop + prev->High);
                    if (overlap > 0) {
                        const float push = overlap + MinSiblingSpacing(t);
                        top = top - push;
                        cursor = cursor - push;
                        if (ess < 0)
                            t->SetLayoutExtraSiblingSpacing(ess + overlap);
                    }
                }
                cursor = cursor - h - StdSiblingSpacing(t) - extra;
            }
            // Horizontal after vertical: a main topic's parent spacing
            // depends on its new height beside the parent.
            float left = 0;
            if (aRight) {
                left = x0 + StdParentSpacing(t, aParent, top) + t->GetExtraParentSpacing();
                if (mid + 0.1f > left)
                    left = mid + 0.1f;
            } else {
                left = x0 - t->GetExtraParentSpacing() - MaxElementWidth(t)
                    - StdParentSpacing(t, aParent, top);
                if (left + t->GetWidth() > mid - 0.1f)
                    left = mid - t->GetWidth() - 0.1f;
            }
            k->RelTop = top;
            k->RelLeft = left;
            k->HasRel = true;
            prev = k;
        }
    }

    // The kept place of a child not placed now, relative to aParent.
    static void KeptPlace(const TmmTopic* aParent, TKid& aKid)
    {
        const TmmTopic* t = aKid.Topic;
        aKid.HasRel = t->FPosAnchor == aParent && !IsEmptyFloat(t->FTop);
        if (aKid.HasRel) {
            aKid.RelLeft = t->FLeft;
            aKid.RelTop = t->FTop;
        }
    }

    // The subtree height and vertical extent of aTopic from its visible
    // children (in chain order): the larger of its own band and its children
    // with the standard gaps between them; the extent reaches below a child
    // only while that child is expanded.
    void Summarise(const TmmTopic* aTopic, const std::vector<TKid*>& aKids, TKid& aOut) const
    {
        float children = 0;
        for (size_t i = 0; i < aKids.size(); ++i) {
            children += aKids[i]->H;
            if (i + 1 < aKids.size())
                children += StdSiblingSpacing(aKids[i]->Topic);
        }
        aOut.H = std::max(OwnBandHeight(aTopic), children);
        float high = 0;
        float low = aTopic->GetHeight();
        for (const TKid* k : aKids) {
            if (!k->HasRel)
                continue;
            if (k->Topic->GetIsExpanded()) {
                high = std::min(high, k->RelTop + k->High);
                low = std::max(low, k->RelTop + k->Low);
            } else {
                high = std::min(high, k->RelTop);
                low = std::max(low, k->RelTop + k->Topic->GetHeight());
            }
        }
        aOut.High = high;
        aOut.Low = low;
    }

    // Places the children of aTopic on the sides of aMgr (and what each
    // placed child's own manager places, recursively) without writing
    // anything: the plan of the whole visible subtree, parents first.
    void Compute(TmmTopic* aRoot, const TmmLayoutMgr* aMgr, std::vector<TNode>& aPlan)
    {
        aPlan.clear();
        aPlan.push_back(TNode {});
        aPlan[0].Kid.Topic = aRoot;
        aPlan[0].Mgr = aMgr;
        for (size_t i = 0; i < aPlan.size(); ++i) {
            const TmmLayoutMgr* mgr = aPlan[i].Mgr;
            int prev = -1;
            for (TmmTopic* c = aPlan[i].Kid.Topic->GetFirstChild(); c; c = c->GetNextSibling()) {
                if (!c->GetIsVisible())
                    continue;
                const int k = int(aPlan.size());
                aPlan.push_back(TNode {});
                TNode& node = aPlan.back();
                node.Kid.Topic = c;
                node.Placed = mgr && Handles(mgr, c->GetSide());
                node.Mgr = ChildMgr(mgr, c);
                if (prev < 0)
                    aPlan[i].FirstChild = k;
                else
                    aPlan[size_t(prev)].NextSibling = k;
                prev = k;
            }
        }
        std::vector<TKid*> kids;
        std::vector<TKid*> side;
        for (size_t i = aPlan.size(); i-- > 0;) {
            TNode& node = aPlan[i];
            TmmTopic* t = node.Kid.Topic;
            kids.clear();
            for (int c = node.FirstChild; c >= 0; c = aPlan[size_t(c)].NextSibling) {
                TNode& child = aPlan[size_t(c)];
                if (!child.Placed)
                    KeptPlace(t, child.Kid);
                kids.push_back(&child.Kid);
            }
            if (node.Mgr) {
                for (const bool right : { true, false }) {
                    if (!Handles(node.Mgr, right ? msRight : msLeft))
                        continue;
                    side.clear();
                    for (TKid* k : kids)
                        if (k->Topic->GetSide() == (right ? msRight : msLeft))
                            side.push_back(k);
                    PlaceSide(t, side, right);
                }
            }
            Summarise(t, kids, node.Kid);
        }
    }

    // Writes a plan: positions parents first (a child is placed relative to
    // its parent's place), then each topic's cached values and flags.
    void Write(const std::vector<TNode>& aPlan)
    {
        for (size_t i = 0; i < aPlan.size(); ++i) {
            const TNode& node = aPlan[i];
            TmmTopic* t = node.Kid.Topic;
            if (i > 0 && node.Placed)
                Place(t, node.Kid);
            Keep(t, node.Kid, node.Mgr);
        }
    }

    void Place(TmmTopic* t, const TKid& aKid)
    {
        const float left = t->FLeft;
        const float top = t->FTop;
        const TmmTopic* anchor = t->FPosAnchor;
        t->SetLayoutPosition(aKid.RelLeft, aKid.RelTop);
        if (left != t->FLeft || top != t->FTop || anchor != t->FPosAnchor)
            FMoved = true;
    }

    // The topic's cached values; a topic whose children its manager placed
    // records those sides, one that was not arranged keeps its flags for an
    // arrangement of its own.
    void Keep(TmmTopic* t, const TKid& aKid, const TmmLayoutMgr* aMgr)
    {
        t->FLayH = aKid.H;
        t->FLayHigh = aKid.High;
        t->FLayLow = aKid.Low;
        t->FLayGen = FGen;
        if (aMgr)
            t->FLayFlags = PlacedBits(SidesOf(aMgr));
        else
            t->FLayFlags &= uint8_t(~(TmmTopic::kLayRecalc | TmmTopic::kLayDescDirty
                | TmmTopic::kLayPlacedRight | TmmTopic::kLayPlacedLeft));
    }

    // Places again the children of aParent on aSides (those aMgr handles),
    // laying out whole any child that never was; recomputes aParent's own
    // cached values. True when they changed.
    bool Relay(TmmTopic* aParent, const TmmLayoutMgr* aMgr, uint8_t aSides)
    {
        std::vector<TKid> kids;
        std::vector<std::vector<TNode>> plans;
        std::vector<size_t> planned;
        for (TmmTopic* c = aParent->GetFirstChild(); c; c = c->GetNextSibling()) {
            if (!c->GetIsVisible())
                continue;
            TKid k;
            k.Topic = c;
            if (c->FLayGen != FGen) {
                plans.emplace_back();
                Compute(c, ChildMgr(aMgr, c), plans.back());
                k.H = plans.back()[0].Kid.H;
                k.High = plans.back()[0].Kid.High;
                k.Low = plans.back()[0].Kid.Low;
                planned.push_back(kids.size());
                // A child laid out whole is placed too (its side's flag may
                // predate it).
                if (aMgr && Handles(aMgr, c->GetSide()))
                    aSides |= TmmTopic::LayoutFlagsOfSide(c->GetSide());
            } else {
                k.H = c->FLayH;
                k.High = c->FLayHigh;
                k.Low = c->FLayLow;
            }
            KeptPlace(aParent, k);
            kids.push_back(k);
        }
        const uint8_t placing = aSides & SidesOf(aMgr);
        std::vector<TKid*> side;
        for (const bool right : { true, false }) {
            const uint8_t bit = right ? TmmTopic::kLayRelayRight : TmmTopic::kLayRelayLeft;
            if (!(placing & bit))
                continue;
            side.clear();
            for (TKid& k : kids)
                if (k.Topic->GetSide() == (right ? msRight : msLeft))
                    side.push_back(&k);
            PlaceSide(aParent, side, right);
            for (TKid* k : side)
                Place(k->Topic, *k);
        }
        for (size_t p = 0; p < plans.size(); ++p)
            Write(plans[p]);

        std::vector<TKid*> all;
        all.reserve(kids.size());
        for (TKid& k : kids)
            all.push_back(&k);
        TKid summary;
        Summarise(aParent, all, summary);
        const bool changed = aParent->FLayGen != FGen || summary.H != aParent->FLayH
            || summary.High != aParent->FLayHigh || summary.Low != aParent->FLayLow;
        aParent->FLayH = summary.H;
        aParent->FLayHigh = summary.High;
        aParent->FLayLow = summary.Low;
        aParent->FLayGen = FGen;
        aParent->FLayFlags
            = uint8_t(aParent->FLayFlags & ~(placing | TmmTopic::kLayRecalc | TmmTopic::kLayDescDirty));
        aParent->FLayFlags |= PlacedBits(placing);
        return changed;
    }

    // The flagged topics of aRoot's visible subtree, children before
    // parents; aMgr places aRoot's children.
    void Process(TmmTopic* aRoot, const TmmLayoutMgr* aMgr)
    {
        struct TFrame {
            TmmTopic* Topic;
            const TmmLayoutMgr* Mgr;
            TmmTopic* Parent; // nullptr for aRoot
            bool Expanded;
        };
        std::vector<TFrame> stack { { aRoot, aMgr, nullptr, false } };
        while (!stack.empty()) {
            TFrame& f = stack.back();
            TmmTopic* t = f.Topic;
            if (!f.Expanded) {
                f.Expanded = true;
                const TmmLayoutMgr* mgr = f.Mgr;
                const size_t mark = stack.size();
                for (TmmTopic* c = t->GetFirstChild(); c; c = c->GetNextSibling()) {
                    if (!c->GetIsVisible() || c->FLayGen != FGen)
                        continue; // hidden, or laid out whole by this topic's relay
                    const TmmLayoutMgr* cm = ChildMgr(mgr, c);
                    if ((c->FLayFlags & TmmTopic::kLayWork) || (SidesOf(cm) & ~PlacedSides(c)))
                        stack.push_back({ c, cm, t, false });
                }
                if (stack.size() > mark)
                    continue;
            }
            const TmmLayoutMgr* mgr = f.Mgr;
            TmmTopic* parent = f.Parent;
            stack.pop_back();
            bool fresh = false;
            for (TmmTopic* c = t->GetFirstChild(); c && !fresh; c = c->GetNextSibling())
                fresh = c->GetIsVisible() && c->FLayGen != FGen;
            const uint8_t missing = SidesOf(mgr) & ~PlacedSides(t);
            const uint8_t relay = t->FLayFlags & (TmmTopic::kLayRelayRight | TmmTopic::kLayRelayLeft);
            const bool needed = fresh || missing || (t->FLayFlags & (relay | TmmTopic::kLayRecalc));
            bool changed = false;
            if (needed)
                changed = Relay(t, mgr, uint8_t(relay | missing));
            else
                t->FLayFlags &= uint8_t(~TmmTopic::kLayDescDirty);
            if (changed) {
                // The parent (still on the stack, below this topic's
                // siblings) places its children again.
                if (parent)
                    parent->FLayFlags |= TmmTopic::LayoutFlagsOfSide(t->GetSide()) | TmmTopic::kLayRecalc;
                else
                    t->MarkParentLayout();
            }
        }
    }

    TMindMap* FMap;
    uint32_t FGen;
    bool FTaskInfo;
    const TmmTopic* FRoot;
    bool FMoved = false;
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
    // Both axes: positions are relative, so laying out one axis of a changed
    // branch would leave the other one stale.
    TmmLayoutEngine engine(map, map->LayoutGeneration());
    engine.Arrange(this, aTopic);
    if (engine.Moved())
        map->BranchMoved(aTopic);
}
