// Queries and collections over the topic tree. None changes anything. Walks
// are iterative (a map may be 10,000 levels deep) and touch only the topics
// they report or pass through.

#include "model/topic/TmmTopic.h"

#include "model/glyphs/TmmExtraLink.h"
#include "model/glyphs/TmmParentLink.h"
#include "model/map/mmMindMapBaseU.h"
#include "model/map/mtDrawingDocU.h"
#include "platform/mtExceptions.h"

#include <algorithm>

namespace {
constexpr const char* kTopicTreeQueryUnit = "src/model/TmmTopic";

// Pre-order walk below aRoot. Children of depth d (1 = children of aRoot) are
// walked only while aMaxDepth is negative (unlimited) or d <= aMaxDepth.
// aFirstToLast(parent) tells in which order a parent's children come;
// aVisit(child) handles a child and answers whether to walk its children.
template <class FirstToLast, class Visit>
void WalkBelow(const TmmTopic* aRoot, int aMaxDepth, FirstToLast aFirstToLast, Visit aVisit)
{
    struct TFrame {
        TmmTopic* Topic;
        int Depth;
    };
    // An explicit stack replaces recursion. With children A and B, where A has A1 and A2, the
    // visits come as A, A1, A2, B, so a subtree is finished before the next sibling starts.
    std::vector<TFrame> stack;
    auto push = [&](const TmmTopic* p, int depth) {
        // A limit of 0 visits nothing and 1 stops at the direct children.
        if (aMaxDepth >= 0 && depth > aMaxDepth)
            return;
        // Marks where this parent's children begin, so the reversal below leaves alone the waiting
        // topics of earlier parents.
        const size_t mark = stack.size();
        for (TmmTopic* c = p->GetFirstChild(); c; c = c->GetNextSibling())
            stack.push_back({ c, depth });
        // The stack pops from the back: the child to come first goes last.
        if (aFirstToLast(p))
            std::reverse(stack.begin() + qsizetype(mark), stack.end());
    };
    push(aRoot, 1);
    while (!stack.empty()) {
        // Copied, not referenced: the entry is popped at once and the next push may move the
        // stack's storage.
        const TFrame f = stack.back();
        stack.pop_back();
        if (aVisit(f.Topic))
            push(f.Topic, f.Depth + 1);
    }
}

// Answers true for every parent, which makes WalkBelow follow the sibling chain as it stands.
bool ChainOrder(const TmmTopic*) { return true; }

// The caller's list may already hold topics; those keep their place and are not entered twice.
void AddOnce(TmtGlyphList* aList, TmmTopic* aTopic)
{
    if (!aList->Contains(aTopic))
        aList->Add(aTopic);
}
}

// ---------------------------------------------------------------- children

bool TmmTopic::HasChild(bool VisibleOnly) const { return GetFirstChildEx(VisibleOnly) != nullptr; }

int TmmTopic::GetChildCount(bool VisibleOnly) const
{
    int n = 0;
    for (TmmTopic* c = GetFirstChildEx(VisibleOnly); c; c = c->GetNextSiblingEx(VisibleOnly))
        ++n;
    return n;
}

// Counts the whole chain instead of stopping at a change of side, so the result does not depend on
// how the sides are ordered.
int TmmTopic::GetChildCount(TmmTopicSide aSide, bool VisibleOnly) const
{
    int n = 0;
    for (TmmTopic* c = GetFirstChildEx(VisibleOnly); c; c = c->GetNextSiblingEx(VisibleOnly))
        if (c->FSide == aSide)
            ++n;
    return n;
}

int TmmTopic::GetChildCountOnSide(TmmTopicSide aSide) const { return GetChildCount(aSide, false); }

// Without VisibleOnly, a remembered last child usually saves the walk along the chain. The visible
// case does not use it, since the last child may be hidden.
TmmTopic* TmmTopic::GetLastChild(bool VisibleOnly) const
{
    if (VisibleOnly) {
        TmmTopic* c = GetFirstChildEx(true);
        return c ? c->GetLastSibling(true) : nullptr;
    }
    // The remembered last child stands when it still ends this chain.
    if (TmmTopic* h = FLastChildHint) {
        // The remembered child must end the chain, name this topic as parent and be reachable from
        // its predecessor or as the first child. A removed child passes the first two tests, as it
        // keeps its parent link and has no siblings, but fails the third.
        TmmTopic* prev = h->GetPrevSibling();
        if (!h->GetNextSibling() && h->GetParentTopic() == this
            && (prev ? prev->GetNextSibling() == h : GetFirstChild() == h))
            return h;
    }
    // The memory was empty or out of date: walk the chain once and remember the result, provided
    // its parent link agrees.
    TmmTopic* c = GetFirstChild();
    TmmTopic* last = c ? c->GetLastSibling(false) : nullptr;
    FLastChildHint = last && last->GetParentTopic() == this ? last : nullptr;
    return last;
}

// Starts from the topic itself, so the result is not null. If nothing suitable follows, the topic
// is returned even when it is hidden and VisibleOnly is set.
TmmTopic* TmmTopic::GetLastSibling(bool VisibleOnly) const
{
    const TmmTopic* t = this;
    for (TmmTopic* n = t->GetNextSiblingEx(VisibleOnly); n; n = n->GetNextSiblingEx(VisibleOnly))
        t = n;
    return const_cast<TmmTopic*>(t);
}

// Relies on right-side children preceding left-side ones, as EnsureSideOrder arranges. In right,
// right, left, left the first left child needs a search, while a right child either leads the
// chain or does not exist.
TmmTopic* TmmTopic::GetFirstChildOfSide(TmmTopicSide aSide, bool VisibleOnly) const
{
    TmmTopic* first = GetFirstChildEx(VisibleOnly);
    switch (aSide) {
    case msLeft:
        for (TmmTopic* c = first; c; c = c->GetNextSiblingEx(VisibleOnly))
            if (c->FSide == msLeft)
                return c;
        return nullptr;
    case msRight:
        return first && first->FSide == msRight ? first : nullptr;
    default:
        return nullptr;
    }
}

// The mirror case: a left-side child can only be last in the whole chain, whereas the last
// right-side child ends the leading run of right-side ones.
TmmTopic* TmmTopic::GetLastChildOfSideEx(TmmTopicSide aSide, bool VisibleOnly) const
{
    switch (aSide) {
    case msLeft: {
        TmmTopic* last = GetLastChild(VisibleOnly);
        return last && last->FSide == msLeft ? last : nullptr;
    }
    case msRight: {
        TmmTopic* result = nullptr;
        for (TmmTopic* c = GetFirstChildEx(VisibleOnly); c && c->FSide == msRight;
             c = c->GetNextSiblingEx(VisibleOnly))
            result = c;
        return result;
    }
    default:
        return nullptr;
    }
}

TmmTopic* TmmTopic::GetLastChildOfSide(TmmTopicSide aSide, bool aIgnoreSelected) const
{
    // Walks back from the side's last child to the nearest unselected one. With R0, R1, R2 and R2
    // selected the answer is R1; with all three selected, chosen is still the selected start and
    // the result is null.
    TmmTopic* start = GetLastChildOfSideEx(aSide, false);
    TmmTopic* chosen = start;
    if (aIgnoreSelected && start) {
        for (TmmTopic* t = start; t && t->FSide == aSide; t = t->GetPrevSibling())
            if (!t->GetIsSelected()) {
                chosen = t;
                break;
            }
        if (chosen && chosen->GetIsSelected())
            return nullptr;
    }
    return chosen;
}

// Compares the stored FIdx, which counts hidden children too, so it depends on the chain being
// numbered. A hidden match gives null unless aIncludeHidden is set; the next visible child is not
// taken instead.
TmmTopic* TmmTopic::GetChildByIndex(int aIndex, bool aIncludeHidden) const
{
    for (TmmTopic* c = GetFirstChild(); c; c = c->GetNextSibling())
        if (c->FIdx == aIndex)
            return aIncludeHidden || c->GetIsVisible() ? c : nullptr;
    return nullptr;
}

// Counts steps back from the last child, hidden ones included. With three children, 0 gives the
// third, 2 the first and 3 null. A negative index is refused first because the loop would not run
// and the last child would be returned.
TmmTopic* TmmTopic::GetChildByReversedIndex(int aIndex, bool aIncludeHidden) const
{
    if (aIndex < 0)
        return nullptr;
    TmmTopic* c = GetLastChild(false);
    for (int i = 0; c && i < aIndex; ++i)
        c = c->GetPrevSibling();
    return c && (aIncludeHidden || c->GetIsVisible()) ? c : nullptr;
}

// Within a left-side branch index 0 means the last child; the root, floating topics and right-side
// branches count from the first.
TmmTopic* TmmTopic::GetChildByIndexAccordingToSide(int aIndex, bool aIncludeHidden) const
{
    if (!IsRoot() && !IsFloating() && FSide == msLeft)
        return GetChildByReversedIndex(aIndex, aIncludeHidden);
    return GetChildByIndex(aIndex, aIncludeHidden);
}

// Inside a branch the side is inherited. For the root and floating topics the side with fewer
// direct children wins and a tie goes right: the first child goes right, the second left. Hidden
// children count as well.
TmmTopicSide TmmTopic::GetSideForNewChild() const
{
    if (!IsRoot() && !IsFloating())
        return FSide;
    int left = 0;
    int right = 0;
    for (TmmTopic* c = GetFirstChild(); c; c = c->GetNextSibling()) {
        if (c->FSide == msLeft)
            ++left;
        else if (c->FSide == msRight)
            ++right;
    }
    return left >= right ? msRight : msLeft;
}

// ---------------------------------------------------------------- ancestors

TmmTopic* TmmTopic::GetTopLevelAncestor(bool ReturnSelfWhenNoParent) const
{
    // Follows parent links alone, so a removed topic still reaches the top of the branch it came
    // from; Remove makes use of this.
    TmmTopic* p = GetParentTopic();
    if (!p)
        return ReturnSelfWhenNoParent ? const_cast<TmmTopic*>(this) : nullptr;
    while (TmmTopic* pp = p->GetParentTopic())
        p = pp;
    return p;
}

// Gives the ancestor directly below the root, which for a direct child of the root is the topic
// itself. If the topmost ancestor is not a root, as under a floating topic, that topmost one is
// returned.
TmmTopic* TmmTopic::GetParentMainTopic(bool ReturnSelfWhenNoParent) const
{
    if (!HasParent())
        return ReturnSelfWhenNoParent ? const_cast<TmmTopic*>(this) : nullptr;
    auto* t = const_cast<TmmTopic*>(this);
    while (TmmTopic* p = t->GetParentTopic()) {
        if (p->IsRoot())
            return t;
        t = p;
    }
    return t;
}

TmmTopic* TmmTopic::GetFirstVisibleParent() const
{
    for (TmmTopic* p = GetParentTopic(); p; p = p->GetParentTopic())
        if (p->GetIsVisible())
            return p;
    return nullptr;
}

TmmTopicType TmmTopic::GetTopicTypeOfNextLevel() const
{
    if (IsRoot() || IsFloating())
        return ttMain;
    if (IsMainTopic() || IsSubTopic())
        return ttSub;
    return ttRoot;
}

bool TmmTopic::IsChildOf(const TmmTopic* aParent) const { return aParent && GetParentTopic() == aParent; }

// Asks the parent links only. A removed topic therefore still counts as being below its former
// ancestors, unlike in IsDescendantOf. A topic is not its own ancestor.
bool TmmTopic::IsAncestorOf(const TmmTopic* aChild) const
{
    if (!aChild)
        return false;
    for (TmmTopic* p = aChild->GetParentTopic(); p; p = p->GetParentTopic())
        if (p == this)
            return true;
    return false;
}

bool TmmTopic::IsDescendantOf(const TmmTopic* aChild) const
{
    if (!aChild || aChild == this)
        return false;
    // Up the parent links, as long as each topic is linked in its parent's
    // chain of children (a removed topic keeps its parent link but is no
    // longer among the descendants).
    const TmmTopic* t = this;
    while (TmmTopic* p = t->GetParentTopic()) {
        // A topic without a previous sibling must be its parent's first child, otherwise it is out
        // of the chain. Testing this before the comparison below means a removed topic is no
        // descendant even of its former direct parent, and no chain has to be searched.
        if (!t->GetPrevSibling() && p->GetFirstChild() != t)
            return false;
        if (p == aChild)
            return true;
        t = p;
    }
    return false;
}

// One direct child in the list is enough. Glyphs that are not topics are passed over.
bool TmmTopic::IsParentOf(const TmtGlyphList* aList) const
{
    mtAssert(aList != nullptr, kTopicTreeQueryUnit, __LINE__);
    for (TmtGlyph* g : *aList)
        if (auto* t = dynamic_cast<TmmTopic*>(g); t && t->GetParentTopic() == this)
            return true;
    return false;
}

// Looks at the immediate next sibling only and requires it to point back here, so a one-sided link
// does not count.
bool TmmTopic::IsPrevSiblingOf(const TmtGlyphList* aList) const
{
    mtAssert(aList != nullptr, kTopicTreeQueryUnit, __LINE__);
    TmmTopic* next = GetNextSibling();
    return next && next->GetPrevSibling() == this && aList->Contains(next);
}

// Looks at every ancestor, not just the direct parent. A null list gives false.
bool TmmTopic::IsParentInList(const TmtGlyphList* aGlyphList) const
{
    if (!aGlyphList)
        return false;
    for (TmmTopic* p = GetParentTopic(); p; p = p->GetParentTopic())
        if (aGlyphList->Contains(p))
            return true;
    return false;
}

bool TmmTopic::IsParentInSelectedGlyphs() const { return FDoc && IsParentInList(FDoc->GetSelectedGlyphs()); }

bool TmmTopic::IsPrevSiblingInSelectedGlyphs(bool VisibleOnly) const
{
    // The search ends at the first sibling on another side, so under the root a selected left-side
    // topic does not count for a right-side one.
    for (TmmTopic* s = GetPrevSiblingEx(VisibleOnly); s && s->FSide == FSide;
         s = s->GetPrevSiblingEx(VisibleOnly))
        if (s->GetIsSelected())
            return true;
    return false;
}

bool TmmTopic::IsNextSiblingInSelectedGlyphs() const
{
    for (TmmTopic* s = GetNextSiblingEx(true); s && s->FSide == FSide; s = s->GetNextSiblingEx(true))
        if (s->GetIsSelected())
            return true;
    return false;
}

bool TmmTopic::HasExtraLinkConnectedWith(const TmtGlyph* aGlyph) const
{
    if (!FExtraLinks || !aGlyph)
        return false;
    for (TmtGlyph* g : *FExtraLinks) {
        const auto* line = static_cast<const TmmExtraLink*>(g);
        if (line->GetSourceGlyph() == aGlyph || line->GetTargetGlyph() == aGlyph)
            return true;
    }
    return false;
}

int TmmTopic::GetMaxLevel(bool includeHidden) const
{
    // Starts from the topic's own level, which is the answer for a topic without children. Unless
    // includeHidden is set, a collapsed child still counts but its children do not: below a level
    // 1 topic with a collapsed child, a grandchild leaves the result at 2 instead of 3.
    int result = FLevel;
    WalkBelow(this, -1, ChainOrder, [&](TmmTopic* c) {
        if (!includeHidden && !c->GetIsVisible())
            return false;
        result = std::max(result, c->FLevel);
        return includeHidden || c->FIsExpanded;
    });
    return result;
}

TmmTopic* TmmTopic::GetNearestTopic(TmmDirection aDirection) const
{
    return FMindMap ? FMindMap->GetNearestTopic(const_cast<TmmTopic*>(this), aDirection) : nullptr;
}

// ---------------------------------------------------------------- collections

void TmmTopic::GetAllChild(TmtGlyphList* aTopicList, int includeLevel, bool includeHidden) const
{
    // includeLevel is a depth relative to this topic: 1 takes the children, 2 the grandchildren
    // too, a negative value everything. Unless includeHidden is set, a hidden child is dropped
    // together with its whole subtree.
    mtAssert(aTopicList != nullptr, kTopicTreeQueryUnit, __LINE__);
    WalkBelow(this, includeLevel, ChainOrder, [&](TmmTopic* c) {
        if (!includeHidden && !c->GetIsVisible())
            return false;
        AddOnce(aTopicList, c);
        return includeHidden || c->FIsExpanded;
    });
}

// Unlike the overload without a side, this one filters only what it adds. Hidden or collapsed
// topics and those on another side are still walked through, so a visible descendant on the wanted
// side is found below them.
void TmmTopic::GetAllChild(
    TmtGlyphList* aTopicList, TmmTopicSide aSide, int includeLevel, bool includeHidden) const
{
    mtAssert(aTopicList != nullptr, kTopicTreeQueryUnit, __LINE__);
    WalkBelow(this, includeLevel, ChainOrder, [&](TmmTopic* c) {
        if (c->FSide == aSide && (includeHidden || c->GetIsVisible()))
            AddOnce(aTopicList, c);
        return true;
    });
}

// The order is chosen anew for each parent from that parent's own side. A left-side topic with A,
// B, C yields C and its subtree, then B, then A.
void TmmTopic::GetAllChildInBuzanOrder(TmtGlyphList* aTopicList, int includeLevel, bool includeHidden) const
{
    mtAssert(aTopicList != nullptr, kTopicTreeQueryUnit, __LINE__);
    // Right-side branches read downwards, every other branch from its last child.
    auto firstToLast = [](const TmmTopic* p) { return p->GetSide() == msRight; };
    WalkBelow(this, includeLevel, firstToLast, [&](TmmTopic* c) {
        if (!includeHidden && !c->GetIsVisible())
            return false;
        AddOnce(aTopicList, c);
        return includeHidden || c->FIsExpanded;
    });
}

void TmmTopic::GetChildByLevel(
    TmtGlyphList* aTopicList, TmmTopicSide aSide, int aLevel, bool includeHidden) const
{
    mtAssert(aTopicList != nullptr, kTopicTreeQueryUnit, __LINE__);
    // aLevel is an absolute level as stored in FLevel, not a depth below this topic. Asking for
    // this topic's own level adds nothing, because the walk starts with its children.
    if (!GetFirstChild() || aLevel < FLevel)
        return;
    WalkBelow(this, -1, ChainOrder, [&](TmmTopic* c) {
        if (c->FSide == aSide && c->FLevel == aLevel && (includeHidden || c->GetIsVisible()))
            AddOnce(aTopicList, c);
        // Levels grow by one per generation: nothing deeper can match.
        return c->FLevel < aLevel;
    });
}

// A neighbour in the same chain and on the same side is the quick answer. Otherwise the next topic
// of that level and side may hang below another parent, which takes a search of the whole tree.
TmmTopic* TmmTopic::FindNextTopicOfExactSameLevel(bool includeHidden) const
{
    TmmTopic* next = GetNextSiblingEx(!includeHidden);
    return next && next->FSide == FSide ? next : SameLevelNeighbour(includeHidden, 1);
}

TmmTopic* TmmTopic::FindPrevTopicOfExactSameLevel(bool includeHidden) const
{
    TmmTopic* prev = GetPrevSiblingEx(!includeHidden);
    return prev && prev->FSide == FSide ? prev : SameLevelNeighbour(includeHidden, -1);
}

TmmTopic* TmmTopic::SameLevelNeighbour(bool includeHidden, int aStep) const
{
    TmtGlyphList list(nullptr, false);
    // The walk yields the topics of one level and side in tree order, so neighbours in the list
    // are neighbours across branches. In a1, a2, b1 a step of 1 from a2 gives b1, and from b1 it
    // gives null.
    GetTopLevelAncestor(true)->GetChildByLevel(&list, FSide, FLevel, includeHidden);
    // The topic itself may be absent: a top-level topic lies outside its own walk, and a hidden
    // one is left out unless includeHidden is set. Both cases end in null.
    const qsizetype i = list.IndexOf(this);
    if (i < 0 || i + aStep < 0 || i + aStep >= list.Count())
        return nullptr;
    // The cast holds because GetChildByLevel puts nothing but topics into the list.
    return static_cast<TmmTopic*>(list.Items(i + aStep));
}

TmmTopic* TmmTopic::FindNextTopicOfSameLevel(bool includeHidden, bool /*aExactSameLevel*/) const
{
    return FindNextTopicOfExactSameLevel(includeHidden);
}

TmmTopic* TmmTopic::FindPrevTopicOfSameLevel(bool includeHidden, bool /*aExactSameLevel*/) const
{
    return FindPrevTopicOfExactSameLevel(includeHidden);
}
