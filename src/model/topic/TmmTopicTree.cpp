// The topic tree: child and sibling links, insertion, removal, reversal, and
// the record of links that name a topic.

#include "model/topic/TmmTopic.h"

#include "model/glyphs/TmmExtraLink.h"
#include "model/glyphs/TmmParentLink.h"
#include "model/map/mmMindMapBaseU.h"
#include "model/map/mtDrawingDocU.h"
#include "platform/mtExceptions.h"

#include <algorithm>

namespace {
// Name handed to mtAssert together with the line in this section's assertions.
constexpr const char* kTopicTreeUnit = "src/model/TmmTopic";
}

// ---------------------------------------------------------------- link accessors

TmmTopic* TmmTopic::GetFirstChild() const { return FFirstChild; }
TmmTopic* TmmTopic::GetNextSibling() const { return FNextSibling; }
TmmTopic* TmmTopic::GetPrevSibling() const { return FPrevSibling; }

// Changes this one pointer. The child's sibling links and parent link are left to the caller, and
// an equal value returns early so that no layout is marked for nothing.
void TmmTopic::SetFirstChild(TmmTopic* aValue)
{
    if (aValue == FFirstChild)
        return;
    FFirstChild = aValue;
    MarkChainChanged();
}

// Sets one direction only, so the caller must also set the neighbour's back link. The layout mark
// goes to the parent, which is found through the parent link. That link therefore has to name the
// parent before the chain is edited, or nothing is marked.
void TmmTopic::SetNextSibling(TmmTopic* aValue)
{
    if (aValue == FNextSibling)
        return;
    FNextSibling = aValue;
    if (TmmTopic* parent = GetParentTopic())
        parent->MarkChainChanged();
}

void TmmTopic::SetPrevSibling(TmmTopic* aValue)
{
    if (aValue == FPrevSibling)
        return;
    FPrevSibling = aValue;
    if (TmmTopic* parent = GetParentTopic())
        parent->MarkChainChanged();
}

// A change of the chain of children: the children are laid out again and the
// subtree's boxes change.
void TmmTopic::MarkChainChanged()
{
    MarkLayout(kLayRelayRight | kLayRelayLeft | kLayRecalc);
    MarkBoxDirty();
}

// Retargets an existing parent link and leaves both sibling chains as they are. A topic without a
// parent stays without one.
void TmmTopic::SetParentTopic(TmmTopic* aValue)
{
    if (HasParent() && aValue != GetParentTopic())
        FParentLink->SetTargetGlyph(aValue);
}

// The parent is not held as a pointer of its own: it is the target glyph of the parent link, and
// the static cast relies on that target being a topic.
TmmTopic* TmmTopic::GetParentTopic() const
{
    return HasParent() ? static_cast<TmmTopic*>(FParentLink->GetTargetGlyph()) : nullptr;
}

bool TmmTopic::HasParent() const { return FParentLink && FParentLink->GetTargetGlyph() != nullptr; }

TmmTopic* TmmTopic::GetFirstChildEx(bool VisibleOnly) const
{
    TmmTopic* c = GetFirstChild();
    if (VisibleOnly)
        while (c && !c->GetIsVisible())
            c = c->GetNextSibling();
    return c;
}

TmmTopic* TmmTopic::GetNextSiblingEx(bool VisibleOnly) const
{
    TmmTopic* s = GetNextSibling();
    if (VisibleOnly)
        while (s && !s->GetIsVisible())
            s = s->GetNextSibling();
    return s;
}

TmmTopic* TmmTopic::GetPrevSiblingEx(bool VisibleOnly) const
{
    TmmTopic* s = GetPrevSibling();
    if (VisibleOnly)
        while (s && !s->GetIsVisible())
            s = s->GetPrevSibling();
    return s;
}

// ---------------------------------------------------------------- insertion

bool TmmTopic::InsertSubTopicBefore(TmmTopic* aNewTopic, TmmTopic* aNextSibling)
{
    return InsertSubTopic(aNewTopic, aNextSibling, true);
}

bool TmmTopic::InsertSubTopicAfter(TmmTopic* aNewTopic, TmmTopic* aPrevSibling)
{
    return InsertSubTopic(aNewTopic, aPrevSibling, false);
}

// Links aNewTopic below this topic. A null aSibling means the end of the chain when aBefore is
// true and the front when it is false. The new topic is expected to be out of any chain, with both
// sibling links null as Remove leaves them, because old neighbours are not repaired here.
bool TmmTopic::InsertSubTopic(TmmTopic* aNewTopic, TmmTopic* aSibling, bool aBefore)
{
    mtAssert(aNewTopic != nullptr, kTopicTreeUnit, __LINE__);
    TmtUpdateScope scope(FDoc);

    if (!FIsExpanded)
        SetIsExpanded(true);
    aNewTopic->SetLevel(FLevel + 1);
    // Below a main topic every topic is on its branch's side; only the
    // children of the root and of floating topics get theirs from the caller.
    if (GetParentTopic())
        aNewTopic->SetSide(FSide);

    // A topic that was removed earlier still has its parent link, so a link is created only for
    // one that has none; otherwise the old link is just pointed at the new parent.
    if (!aNewTopic->FParentLink) {
        auto* link = new TmmParentLink(FDoc, true, true);
        aNewTopic->SetParentLink(link);
        link->SetSourceGlyph(aNewTopic);
    }
    // Has to precede the chain edits below, because the sibling setters look up the parent through
    // this link to mark its layout.
    aNewTopic->FParentLink->SetTargetGlyph(this);

    // The topic goes in before its subtree: relationship lines are put back only when both of
    // their ends are in the document, and this topic may be one of them.
    if (FDoc)
        FDoc->AddGlyph(aNewTopic);
    aNewTopic->AddRemovedSubtreeToDoc();

    if (aBefore) {
        TmmTopic* aNextSibling = aSibling;
        if (!GetFirstChild())
            SetFirstChild(aNewTopic);
        if (aNextSibling) {
            // prev is read before any link changes. Inserting X before B in A, B gives prev = A
            // and the chain A, X, B. Inserting X before A gives a null prev, and the test below
            // makes X the first child.
            TmmTopic* prev = aNextSibling->GetPrevSibling();
            if (prev)
                prev->SetNextSibling(aNewTopic);
            aNewTopic->SetPrevSibling(prev);
            aNewTopic->SetNextSibling(aNextSibling);
            aNextSibling->SetPrevSibling(aNewTopic);
            if (GetFirstChild() == aNextSibling)
                SetFirstChild(aNewTopic);
        } else {
            // In an empty chain the new topic has already become the first child, so it is also
            // found as the last one; the second test keeps it from being linked to itself.
            TmmTopic* last = GetLastChild(false);
            if (last && last != aNewTopic) {
                last->SetNextSibling(aNewTopic);
                aNewTopic->SetPrevSibling(last);
            }
        }
    } else {
        TmmTopic* aPrevSibling = aSibling;
        if (aPrevSibling) {
            // The old successor is read first, since the last step overwrites the pointer that
            // leads to it. A null successor means the new topic ends the chain.
            TmmTopic* next = aPrevSibling->GetNextSibling();
            if (next)
                next->SetPrevSibling(aNewTopic);
            aNewTopic->SetNextSibling(next);
            aNewTopic->SetPrevSibling(aPrevSibling);
            aPrevSibling->SetNextSibling(aNewTopic);
        } else {
            TmmTopic* first = GetFirstChild();
            if (first)
                first->SetPrevSibling(aNewTopic);
            aNewTopic->SetNextSibling(first);
            aNewTopic->SetPrevSibling(nullptr);
            SetFirstChild(aNewTopic);
        }
    }

    // Insertion further up leaves the last child as it was, so the remembered one is replaced only
    // when the new topic ends the chain.
    if (!aNewTopic->GetNextSibling())
        FLastChildHint = aNewTopic;
    // Runs after the chain is complete because it compares the topic with its direct neighbours.
    // The indices follow, and then the numbering of the topic and of the siblings behind it.
    aNewTopic->EnsureSideOrder();
    RenumberSiblingsFrom(aNewTopic);
    aNewTopic->FNumbering.GetChildNumberingPropertiesFromAncestors();
    aNewTopic->FNumbering.GenNumberingString();
    // The siblings after it moved down one place.
    FNumbering.RenumberChildrenFrom(aNewTopic->GetNextSibling());
    return true;
}

// Among the children of a top-level topic every right-side child precedes
// every left-side child.
void TmmTopic::EnsureSideOrder()
{
    // The topic that was just placed gives way, not its neighbours. Added at the end of right,
    // left, a right-side topic becomes left; put in front of a right-side sibling, a left-side
    // topic becomes right.
    if (FSide == msRight && FPrevSibling && FPrevSibling->FSide == msLeft)
        SetSide(msLeft);
    if (FSide == msLeft && FNextSibling && FNextSibling->FSide == msRight)
        SetSide(msRight);
}

// Counts on from the predecessor's index, so everything before aFrom must already be numbered
// correctly. A null aFrom, as after removing the last child, leaves nothing to do.
void TmmTopic::RenumberSiblingsFrom(TmmTopic* aFrom)
{
    if (!aFrom)
        return;
    int idx = aFrom->GetPrevSibling() ? aFrom->GetPrevSibling()->FIdx + 1 : 0;
    for (TmmTopic* t = aFrom; t; t = t->GetNextSibling())
        t->SetIdx(idx++);
}

void TmmTopic::AddRemovedSubtreeToDoc()
{
    if (!FDoc)
        return;
    // Remove leaves a subtree linked together while its glyphs sit in the document's extracted
    // list. Only glyphs found in that list are added back, so a new topic passes through
    // unchanged.
    const TmtGlyphList* parked = FDoc->GetExtractedGlyphList();
    auto isParked = [parked](const TmtGlyph* g) { return parked && parked->Contains(g); };

    std::vector<TmmTopic*> subtree = CollectDescendants();
    if (FParentLink && isParked(FParentLink))
        FDoc->AddGlyph(FParentLink);
    for (TmmTopic* t : subtree) {
        if (isParked(t))
            FDoc->AddGlyph(t);
        if (t->FParentLink && isParked(t->FParentLink))
            FDoc->AddGlyph(t->FParentLink);
    }
    // Relationship lines come back once both of their ends are in the document.
    subtree.push_back(this);
    // The topic itself has joined the list by now, so its own lines are looked at too. A line
    // whose other end is still out of the document stays parked.
    for (TmmTopic* t : subtree) {
        if (!t->FExtraLinks)
            continue;
        for (TmtGlyph* g : t->FExtraLinks->ToVector()) {
            auto* line = static_cast<TmmExtraLink*>(g);
            TmtGlyph* s = line->GetSourceGlyph();
            TmtGlyph* d = line->GetTargetGlyph();
            if (isParked(line) && s && d && FDoc->Contains(s) && FDoc->Contains(d))
                FDoc->AddGlyph(line);
        }
    }
}

// ---------------------------------------------------------------- removal

bool TmmTopic::Remove(bool aCanUndo, bool aExtractExtraLinks, bool AdjustSelection)
{
    // Takes the topic out of its parent's chain and, with its whole subtree, out of the document.
    // Child links and parent links are kept, which lets InsertSubTopic bring the subtree back in
    // one piece. Without a map nothing happens and the result is false.
    TmmMindMapBase* map = FMindMap;
    if (!map)
        return false;
    mtAssert(aCanUndo, kTopicTreeUnit, __LINE__);
    TmtUpdateScope scope(FDoc);

    // The selection moves on while the topic still has its siblings and its place in the chain.
    if (AdjustSelection && GetIsSelected())
        map->SelectNeighbourTopic(this);

    // Both are saved now: the next sibling is cleared further down, yet renumbering has to start
    // from it.
    TmmTopic* parent = GetParentTopic();
    TmmTopic* renumberFrom = FNextSibling;
    if (!IsFloating()) {
        if (parent && parent->GetFirstChild() == this) {
            mtAssert(FPrevSibling == nullptr, kTopicTreeUnit, __LINE__);
            parent->SetFirstChild(FNextSibling);
        }
        if (FPrevSibling)
            FPrevSibling->SetNextSibling(FNextSibling);
        if (FNextSibling)
            FNextSibling->SetPrevSibling(FPrevSibling);
    }
    // The link leaves the document but keeps its target, so clearing the sibling links below still
    // marks the former parent's layout.
    if (FParentLink)
        FDoc->ExtractGlyph(FParentLink);
    if (aExtractExtraLinks)
        ExtractExtraLinksFromDoc();
    SetPrevSibling(nullptr);
    SetNextSibling(nullptr);

    // The subtree stays linked to the topic and leaves the document with it, so
    // that nothing of it is drawn or saved while the topic is out.
    for (TmmTopic* d : CollectDescendants()) {
        // Calls the base class version on purpose. TmmTopic::Remove would cut each descendant out
        // of its own chain and take the subtree apart.
        if (FDoc->Contains(d))
            d->TmtGlyph::Remove(true);
        if (d->FParentLink)
            FDoc->ExtractGlyph(d->FParentLink);
        if (aExtractExtraLinks)
            d->ExtractExtraLinksFromDoc();
    }

    const bool result = TmtGlyph::Remove(aCanUndo);

    // The chain is closed by now, so the next sibling counts on from the topic before the gap.
    // With A 0, B 1, C 2, removing B gives C the index 1.
    if (parent) {
        parent->RenumberSiblingsFrom(renumberFrom);
        parent->FNumbering.RenumberChildrenFrom(renumberFrom);
    }
    // The subtree is still linked to the topic, so the ancestor test also catches a descendant
    // that was near the mouse.
    if (TmmTopic* near = map->GetMouseNearTopic(); near && (near == this || IsAncestorOf(near)))
        map->SetMouseNearTopic(nullptr);
    // Nor is a removed topic still hovered (its hover frame would stay on screen).
    if (auto* over = dynamic_cast<TmmTopic*>(map->GetMouseOverGlyph());
        over && (over == this || IsAncestorOf(over)))
        map->SetMouseOverGlyph(nullptr);
    // The kept parent link still leads up to the top of the former branch, and that is what gets
    // arranged again.
    if (map->GetEnableAutoArrangeLayout())
        GetTopLevelAncestor(true)->ArrangeSubtopicLayout(FSide, true, true, true);
    if (FDoc->GetEnableCheckNeedRecalcPageSize())
        FDoc->AutoResizePageLaterWhenYouCan();
    return result;
}

void TmmTopic::ExtractExtraLinksFromDoc()
{
    if (!FExtraLinks || !FDoc)
        return;
    // The lines stay in FExtraLinks after extraction; AddRemovedSubtreeToDoc finds them there when
    // the topic returns. A selected line is unselected before it leaves the document.
    for (TmtGlyph* line : FExtraLinks->ToVector()) {
        if (line->GetIsSelected())
            FDoc->UnselectGlyph(line);
        FDoc->ExtractGlyph(line);
    }
}

// The result doubles as the queue: each entry's children are appended while the index moves on. A
// with children A1 and A2, followed by B, gives A, B, A1, A2. The topic itself is not included. An
// index is used because appending may move the vector's storage.
std::vector<TmmTopic*> TmmTopic::CollectDescendants() const
{
    std::vector<TmmTopic*> result;
    for (TmmTopic* c = FFirstChild; c; c = c->FNextSibling)
        result.push_back(c);
    // Breadth first: parents always precede their children.
    for (size_t i = 0; i < result.size(); ++i)
        for (TmmTopic* c = result[i]->FFirstChild; c; c = c->FNextSibling)
            result.push_back(c);
    return result;
}

// ---------------------------------------------------------------- order and numbers

void TmmTopic::ReverseChildOrder(bool Recursively)
{
    if (!FFirstChild)
        return;
    // The parents are collected before any chain is turned round, so the walk does not run over
    // half-changed links.
    std::vector<TmmTopic*> parents { this };
    if (Recursively)
        for (TmmTopic* d : CollectDescendants())
            if (d->FFirstChild)
                parents.push_back(d);
    for (TmmTopic* p : parents) {
        // The old last child becomes the first and the walk goes backwards from it. GetLastChild's
        // remembered topic then has a next sibling, fails its check there and is looked up again.
        TmmTopic* last = p->GetLastChild(false);
        p->SetFirstChild(last);
        for (TmmTopic* c = last; c;) {
            // The old predecessor is saved because both links are about to be swapped. For A, B, C
            // the walk visits C, B, A and leaves C, B, A, with A's next link null.
            TmmTopic* prev = c->GetPrevSibling();
            c->SetPrevSibling(c->GetNextSibling());
            c->SetNextSibling(prev);
            c = prev;
        }
        p->SetChildIdxBaseOnSiblingChain();
    }
    // One pass over the subtree regenerates every number of the new order.
    FNumbering.UpdateSelfAndChildNumberingString(false);
}

void TmmTopic::SetChildIdxBaseOnSiblingChain() { RenumberSiblingsFrom(GetFirstChild()); }

void TmmTopic::EnsureDirectChildLevelCorrect()
{
    for (TmmTopic* c = GetFirstChild(); c; c = c->GetNextSibling())
        c->SetLevel(FLevel + 1);
}

// Each child's parent link takes this topic's child link type. The children take it over for their
// own children only if this topic has a parent, so below a parentless topic each branch keeps its
// own type. Goes one generation deep.
void TmmTopic::PropagateChildLinkType()
{
    const bool hasParent = HasParent();
    for (TmmTopic* c = GetFirstChild(); c; c = c->GetNextSibling()) {
        if (c->FParentLink)
            c->FParentLink->SetmmParentLinkType(FChildLinkType);
        if (hasParent)
            c->FChildLinkType = FChildLinkType;
    }
}

// ---------------------------------------------------------------- link records

void TmmTopic::RelinkEnd(TmmTopicLink* aLink, TmtGlyph* aOld, TmtGlyph* aNew)
{
    // FLinkEnds holds one entry per link end, so a link with both ends on one topic is recorded
    // twice and moving one end must drop a single entry. Ends that are not topics keep no record.
    if (aOld == aNew || !aLink)
        return;
    if (auto* t = dynamic_cast<TmmTopic*>(aOld)) {
        auto it = std::find(t->FLinkEnds.rbegin(), t->FLinkEnds.rend(), aLink);
        // A reverse iterator's base lies one place behind its element, hence the step before the
        // conversion. In a, b, a the search for a finds the last entry, and exactly that one is
        // erased.
        if (it != t->FLinkEnds.rend())
            t->FLinkEnds.erase(std::next(it).base());
    }
    if (auto* t = dynamic_cast<TmmTopic*>(aNew))
        t->FLinkEnds.push_back(aLink);
}

// GetLastChild reads through the remembered pointer before it trusts it, so a child that leaves
// this way must be forgotten first.
void TmmTopic::ForgetLastChild(TmmTopic* aParent, const TmmTopic* aChild)
{
    if (aParent && aChild && aParent->FLastChildHint == aChild)
        aParent->FLastChildHint = nullptr;
}

// Writes the fields directly and marks the parent once. Each neighbour is changed only if it still
// points here: a removed topic's former siblings no longer do, and their repaired chain must stay
// as it is.
void TmmTopic::UnlinkFromChain(TmmTopic* aParent)
{
    ForgetLastChild(aParent, this);
    if (aParent)
        aParent->MarkChainChanged();
    if (aParent && aParent->FFirstChild == this)
        aParent->FFirstChild = FNextSibling;
    if (FPrevSibling && FPrevSibling->FNextSibling == this)
        FPrevSibling->FNextSibling = FNextSibling;
    if (FNextSibling && FNextSibling->FPrevSibling == this)
        FNextSibling->FPrevSibling = FPrevSibling;
    FPrevSibling = nullptr;
    FNextSibling = nullptr;
}

// The parent is read from aLink's target, so the call must come while the link still names it. A
// link other than the topic's current one is ignored.
void TmmTopic::ParentLinkDestroyed(TmmParentLink* aLink)
{
    if (FParentLink != aLink)
        return;
    UnlinkFromChain(dynamic_cast<TmmTopic*>(aLink->GetTargetGlyph()));
    FParentLink = nullptr;
    Reanchor();
}

// An emptied list is released, so a null FExtraLinks stands for a topic without lines.
void TmmTopic::ExtraLinkDestroyed(TmmExtraLink* aLink)
{
    if (!FExtraLinks)
        return;
    FExtraLinks->Extract(aLink);
    if (FExtraLinks->IsEmpty())
        FExtraLinks.reset();
}

// ---------------------------------------------------------------- TmmTopicLink

TmmTopicLink::~TmmTopicLink()
{
    // The end topics of a document being destroyed may be freed already.
    if (!IsDocDestroying()) {
        TmmTopic::RelinkEnd(this, FSourceGlyph, nullptr);
        TmmTopic::RelinkEnd(this, FTargetGlyph, nullptr);
    }
    FSourceGlyph = nullptr;
    FTargetGlyph = nullptr;
}

void TmmTopicLink::SetSourceGlyph(TmtGlyph* aValue)
{
    if (aValue == FSourceGlyph)
        return;
    // The record moves first, because the old end is read from the field that the base call
    // replaces.
    TmmTopic::RelinkEnd(this, FSourceGlyph, aValue);
    TmtGlyphLink::SetSourceGlyph(aValue);
}

void TmmTopicLink::SetTargetGlyph(TmtGlyph* aValue)
{
    if (aValue == FTargetGlyph)
        return;
    TmmTopic::RelinkEnd(this, FTargetGlyph, aValue);
    TmtGlyphLink::SetTargetGlyph(aValue);
}

// Only compares pointers and does not reach into the topic, whose own records need no update. Both
// ends are tested because a link may name the same topic twice.
void TmmTopicLink::TopicDestroyed(const TmmTopic* aTopic)
{
    if (FSourceGlyph == aTopic)
        FSourceGlyph = nullptr;
    if (FTargetGlyph == aTopic)
        FTargetGlyph = nullptr;
}
