// Selection of the mind map: topics and the one selected relationship line.

#include "model/map/TMindMap.h"

#include "common/MyUtils.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/glyphs/mmGlyphKind.h"
#include "model/map/mmSpatialIndex.h"

#include <QSet>
#include <algorithm>

namespace {
// A null glyph gives null, so callers can pass the last selected glyph without checking it.
TmmTopic* ToTopic(TmtGlyph* g) { return dynamic_cast<TmmTopic*>(g); }
}

void TMindMap::ClearSelection()
{
    // The line and the base selection are cleared inside one update, so BeforeNotifyObservers does
    // no page work between the two steps.
    TmtUpdateScope scope(this);
    if (FSelectedExtraLink)
        ClearSelectedExtraLink();
    TmmMindMapBase::ClearSelection();
}

void TMindMap::SelectSingleGlyph(TmtGlyph* aGlyph, bool aReselectIfAlreadySelected)
{
    TmtUpdateScope scope(this);
    // Null for a topic or a null glyph. A hidden line is treated the same way: any selected line
    // is cleared, and the base class then handles the glyph in either case.
    auto* line = dynamic_cast<TmmExtraLink*>(aGlyph);
    if (line && line->GetIsVisible())
        SetSelectedExtraLink(line, aReselectIfAlreadySelected);
    else
        ClearSelectedExtraLink();
    TmmMindMapBase::SelectSingleGlyph(aGlyph, aReselectIfAlreadySelected);
}

void TMindMap::UnselectGlyph(TmtGlyph* aGlyph)
{
    TmtUpdateScope scope(this);
    // The line has its own member besides the base selection, so it is cleared here before the
    // base class drops the glyph.
    if (aGlyph && aGlyph == FSelectedExtraLink)
        ClearSelectedExtraLink();
    TmmMindMapBase::UnselectGlyph(aGlyph);
}

void TMindMap::SetSelectedExtraLink(TmmExtraLink* aLink, bool aForcedSelect)
{
    // Selecting the same line again changes and announces nothing unless the caller forces it.
    if (!aForcedSelect && aLink == FSelectedExtraLink)
        return;
    FSelectedExtraLink = aLink;
    if (aLink)
        aLink->SetIsSelected(true);
    AddChangedType(ustSelectedExtraLinkChanged, true);
}

void TMindMap::ClearSelectedExtraLink()
{
    // The local copy is needed because the member is nulled at the end. The member must still hold
    // the line at that point: otherwise SetSelectedExtraLink(nullptr, false) would see no
    // difference and return without announcing the change.
    TmmExtraLink* line = FSelectedExtraLink;
    if (!line)
        return;
    if (GetSelectedGlyphs()->Contains(line))
        GetSelectedGlyphs()->Remove(line);
    line->SetIsSelected(false);
    SetSelectedExtraLink(nullptr, false);
}

void TMindMap::SelectGlyphsInRect(const TFloatRect& r)
{
    bool any = false;
    for (TmtGlyph* g : GetGlyphsIntersectingRect(r)) {
        TmmTopic* topic = ToTopic(g);
        if (!topic || !topic->GetIsVisible())
            continue;
        const TFloatRect tr = topic->GetRectF();
        // Topics whose rectangle has no width or height are passed over, even if the index offers
        // them as candidates.
        if (tr.Right <= tr.Left || tr.Bottom <= tr.Top || !mtHelper->IntersectRectF(tr, r))
            continue;
        // Adds to the present selection and does not replace it.
        SelectOneMoreGlyph(topic);
        any = true;
    }
    // The change types are recorded once for the whole rectangle, and not at all when it hit no
    // topic.
    if (any) {
        AddChangedType(ustTopicSelectionChanged, false);
        AddChangedType(ustTopicSelectionChangedAdded, true);
    }
}

bool TMindMap::SelectExtraLinkBySelectionRect()
{
    // Topics take precedence: a line is looked for only when no topic is selected, so topics in
    // the rectangle have to be selected before this is called.
    if (GetSelectedTopicCount() > 0 || !IsTaskRelationVisible())
        return true;
    const TFloatRect r = GetSelectionRect();
    for (TmtGlyph* g : GetGlyphsIntersectingRect(r)) {
        auto* line = dynamic_cast<TmmExtraLink*>(g);
        if (line && line->GetIsVisible() && line->IntersectsWith(r)) {
            // The first matching line in glyph-list order is taken and the search ends, since only
            // one line can be selected.
            SelectSingleGlyph(line, false);
            break;
        }
    }
    return true;
}

void TMindMap::SelectAllTopics()
{
    TmtUpdateScope scope(this);
    // A selected line is dropped first, leaving topics as what this call selects.
    ClearSelectedExtraLink();
    // The topics GetTopicList gives for these options (shown, root and
    // floating topics included, document order), without building that list.
    // Selecting does not change the glyph list, so it is walked directly, and
    // the topics met there need no look-up in it.
    GetSelectedGlyphs()->Reserve(GetSelectedGlyphs()->Count() + GetGlyphList()->Count() / 2 + 1);
    for (TmtGlyph* g : *GetGlyphList())
        if (TmmTopic* t = GlyphAsTopic(g); t && PassesVisibleOptions(t, voInFilter | voInFolding))
            SelectListedGlyph(t);
    // Must come after the last selection step. IsSelectionFromSelectAll compares this stamp with
    // the current count, so any later change to the count makes it answer false: a stamp of 41 no
    // longer matches once the count is 42.
    FSelectAllStamp = GetSelectionChangeCount();
}

bool TMindMap::IsSelectionFromSelectAll() const { return FSelectAllStamp == GetSelectionChangeCount(); }

bool TMindMap::AllTopicsSelected() const
{
    // Stops at the first shown topic that is not selected, which is nearly
    // always among the first glyphs: no list of every topic is built.
    for (TmtGlyph* g : *GetGlyphList())
        if (const TmmTopic* t = GlyphAsTopic(g);
            t && PassesVisibleOptions(t, voInFilter | voInFolding) && !t->GetIsSelected())
            return false;
    // Also reached when the map shows no topic at all, so an empty view counts as fully selected.
    return true;
}

bool TMindMap::SelectMouseNearTopic()
{
    // A topic that is already the last selected one is left alone, and false tells the caller that
    // nothing was done.
    if (!FMouseNearTopic || FMouseNearTopic == GetLastSelectedGlyph())
        return false;
    SelectSingleGlyph(FMouseNearTopic, false);
    // Looks at the outcome, because the call above may leave nothing selected.
    return GetSelectedGlyphs()->Count() > 0;
}

void TMindMap::UpdateTopicSelection(const TmtGlyphList* aTopics)
{
    TmtUpdateScope scope(this);
    // Topics in both the old and the new selection stay in place. With A and B selected and B and
    // C given, A is removed, B is untouched and C is added. A null list empties the selection and
    // adds nothing.
    RemoveTopicsFromSelection(aTopics);
    AddTopicsToSelection(aTopics);
}

void TMindMap::RemoveTopicsFromSelection(const TmtGlyphList* aTopics)
{
    TmtUpdateScope scope(this);
    TmtGlyphSelection* sel = GetSelectedGlyphs();
    // Runs backwards so that a removal does not shift the items still to be visited.
    for (qsizetype i = sel->Count() - 1; i >= 0; --i) {
        // Covers a removal that takes more than one item out: the index may then lie beyond the
        // end, and the loop steps down until it is valid again.
        if (i >= sel->Count())
            continue;
        TmtGlyph* g = sel->Items(i);
        // Whatever is not in the given list goes, including a selected line. With a null list
        // everything goes.
        if (!aTopics || !aTopics->Contains(g))
            sel->Remove(g);
    }
}

void TMindMap::AddTopicsToSelection(const TmtGlyphList* aTopics)
{
    if (!aTopics)
        return;
    TmtUpdateScope scope(this);
    // A topic that cannot be selected (hidden by folding or the filter)
    // stays out: the selection never holds a hidden glyph.
    for (TmtGlyph* g : aTopics->ToVector())
        if (g && g->GetDoc() == this && g->CanSelect())
            GetSelectedGlyphs()->Add(g);
}

void TMindMap::EnsureNoChildInSelectedGlyphs()
{
    TmtUpdateScope scope(this);
    EnsureNoChildInList(GetSelectedGlyphs());
}

void TMindMap::EnsureNoChildInList(TmtGlyphList* aList)
{
    if (!aList)
        return;
    // Works on a copy because the loop below removes from the list. The set makes each ancestor
    // test a hash look-up instead of a search through the list.
    const std::vector<TmtGlyph*> items = aList->ToVector();
    QSet<const TmtGlyph*> members;
    members.reserve(qsizetype(items.size()));
    for (const TmtGlyph* g : items)
        members.insert(g);
    // The topmost listed ancestor of a chain always stays, so testing against
    // the list as it was gives the same result as testing as we go.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const TmmTopic* t = ToTopic(*it);
        if (!t)
            continue;
        // The walk goes all the way up, not just to the direct parent. If A holds B, B holds C,
        // and only A and C are listed, the walk from C passes B, finds A and removes C.
        for (const TmmTopic* p = t->GetParentTopic(); p; p = p->GetParentTopic())
            if (members.contains(p)) {
                aList->Remove(*it);
                break;
            }
    }
}

void TMindMap::ExcludeNonTopics(TmtGlyphList* aList)
{
    if (!aList)
        return;
    // Backwards, because deleting an item moves those after it down by one.
    for (qsizetype i = aList->Count() - 1; i >= 0; --i)
        if (!ToTopic(aList->Items(i)))
            aList->Delete(i);
}

void TMindMap::IncludeChild(TmtGlyphList* aList, bool includeHidden)
{
    if (!aList)
        return;
    // Iterates over a copy, since GetAllChild is given the same list to fill. Children added on
    // the way are therefore not expanded a second time.
    for (TmtGlyph* g : aList->ToVector())
        if (const TmmTopic* t = ToTopic(g))
            t->GetAllChild(aList, -1, includeHidden);
}

bool TMindMap::IsRootTopicSelected() const { return FRootTopic && GetSelectedGlyphs()->Contains(FRootTopic); }

bool TMindMap::IsTopicSelected(const TmmTopic* aTopic) const
{
    return aTopic && GetSelectedGlyphs()->Contains(aTopic);
}

bool TMindMap::IsSingleTopicSelected() const
{
    // A single selected relationship line gives false, because the one glyph must also be a topic.
    return GetSelectedGlyphs()->Count() == 1 && ToTopic(GetLastSelectedGlyph()) != nullptr;
}

TmmTopic* TMindMap::LastSelectedTopic() const { return ToTopic(GetLastSelectedGlyph()); }

int TMindMap::GetSelectedTopicCount() const
{
    // Counts topics only; a selected line is in the same selection but is not included.
    int n = 0;
    for (TmtGlyph* g : *GetSelectedGlyphs())
        if (ToTopic(g))
            ++n;
    return n;
}

bool TMindMap::HasSelectedTopic() const
{
    // The last selected glyph is nearly always a topic when any is.
    if (TmtGlyph* last = GetLastSelectedGlyph(); ToTopic(last) && GetSelectedGlyphs()->Contains(last))
        return true;
    // Reached when the last selected glyph is not a topic or is no longer in the selection.
    for (TmtGlyph* g : *GetSelectedGlyphs())
        if (ToTopic(g))
            return true;
    return false;
}

std::unique_ptr<TmmTopicList> TMindMap::GetSelectedTopics() const
{
    auto list = std::make_unique<TmmTopicList>(const_cast<TMindMap*>(this), false);
    // The topics come in the order the selection holds them, not in glyph-list order.
    for (TmtGlyph* g : *GetSelectedGlyphs())
        if (ToTopic(g))
            list->Add(g);
    return list;
}

void TMindMap::SelectNeighbourTopic(TmmTopic* aTopic)
{
    if (!aTopic)
        return;
    // The previous sibling is preferred, then the next one, then the parent. With siblings A, B
    // and C, B leads to A and A leads to B, while an only child leads to its parent. A floating
    // topic leads to the root.
    TmmTopic* next = nullptr;
    if (aTopic->IsFloating())
        next = FRootTopic;
    else if (TmmTopic* prev = aTopic->GetPrevSiblingEx(true))
        next = prev;
    else if (TmmTopic* after = aTopic->GetNextSiblingEx(true))
        next = after;
    else
        next = aTopic->GetParentTopic();
    // With no neighbour, or one that cannot be selected, the present selection stays as it is.
    if (next && next->CanSelect())
        SelectSingleGlyph(next, false);
}
