// Topic folding and visibility. A topic is hidden for two independent
// reasons: a collapsed ancestor (VisibleInFolding) and the map's filter
// (VisibleInFilter); it is visible exactly when neither hides it.
//
// Folding and unfolding touch only the topics whose flag changes plus the
// shown topics they pass through: every walk is iterative and linear in the
// subtree, and a multi-level unfold arranges the branch once at its end.

#include "model/topic/TmmTopic.h"

#include "model/glyphs/TmmExtraLink.h"
#include "model/map/mmMindMapBaseU.h"
#include "model/map/mtDrawingDocU.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

bool IsAutoArrangeOn(const TmmTopic* aTopic)
{
    return aTopic->GetMindMap() && aTopic->GetMindMap()->GetEnableAutoArrangeLayout();
}

// The arrangement after a topic folded or unfolded: the whole map around a
// root or floating topic, else the side of the branch it belongs to.
void ArrangeAfterFolding(TmmTopic* aTopic)
{
    if (aTopic->IsFloating() || aTopic->IsRoot())
        aTopic->ArrangeSubtopicLayout(msAllSide, true, true, true);
    else
        aTopic->GetTopLevelAncestor(true)->ArrangeSubtopicLayout(aTopic->GetSide(), true, true, true);
}

// Automatic arrangement switched off for a scope and restored after it.
class TAutoArrangeOff {
public:
    explicit TAutoArrangeOff(TmmMindMapBase* aMap)
        : FMap(aMap)
        , FWasOn(aMap && aMap->GetEnableAutoArrangeLayout())
    {
        if (FWasOn)
            FMap->SetEnableAutoArrangeLayout(false);
    }
    ~TAutoArrangeOff()
    {
        if (FWasOn)
            FMap->SetEnableAutoArrangeLayout(true);
    }
    TAutoArrangeOff(const TAutoArrangeOff&) = delete;
    TAutoArrangeOff& operator=(const TAutoArrangeOff&) = delete;
    bool WasOn() const { return FWasOn; }

private:
    TmmMindMapBase* FMap;
    bool FWasOn;
};

} // namespace

// ---------------------------------------------------------------- visibility

bool TmmTopic::GetIsVisible() const { return FVisibleInFolding && FVisibleInFilter; }

namespace {
// After either visibility flag changed: a hidden topic is no longer the one
// near the mouse; relationship lines follow; a visual change is reported.
void VisibilityChanged(TmmTopic* aTopic)
{
    TmmMindMapBase* map = aTopic->GetMindMap();
    if (!aTopic->GetIsVisible() && map && map->GetMouseNearTopic() == aTopic)
        map->SetMouseNearTopic(nullptr);
    aTopic->UpdateExtraLinksVisibility();
    aTopic->Changed(true);
}
} // namespace

void TmmTopic::SetVisibleInFolding(bool aValue)
{
    if (aValue == FVisibleInFolding)
        return;
    FVisibleInFolding = aValue;
    // Hidden topics take no room: the parent lays out its children again;
    // the boxes of the visible subtree change.
    MarkParentLayout();
    MarkBoxDirty();
    MarkPlacementBoxDirty();
    VisibilityChanged(this);
}

void TmmTopic::SetVisibleInFilter(bool aValue)
{
    if (aValue == FVisibleInFilter)
        return;
    FVisibleInFilter = aValue;
    // Hidden topics take no room: the parent lays out its children again;
    // the boxes of the visible subtree change.
    MarkParentLayout();
    MarkBoxDirty();
    MarkPlacementBoxDirty();
    VisibilityChanged(this);
}

void TmmTopic::UpdateExtraLinksVisibility()
{
    if (!FExtraLinks)
        return;
    const bool visible = GetIsVisible();
    for (qsizetype i = 0; i < FExtraLinks->Count(); ++i) {
        TmmExtraLink* link = FExtraLinks->Items(i);
        if (!visible) {
            if (FMindMap && link->GetIsSelected())
                FMindMap->UnselectGlyph(link);
            link->SetIsVisible(false);
        } else if (link->CanShow()) {
            link->SetIsVisible(true);
        }
    }
}

bool TmmTopic::GetVisibility(TmmVisibleOptions aOptions) const
{
    if ((aOptions & voInFolding) && !FVisibleInFolding)
        return false;
    if ((aOptions & voInFilter) && !FVisibleInFilter)
        return false;
    return true;
}

bool TmmTopic::HasChildVisibleInFilter() const
{
    for (const TmmTopic* c = FFirstChild; c; c = c->FNextSibling)
        if (c->FVisibleInFilter)
            return true;
    return false;
}

// ---------------------------------------------------------------- folding

void TmmTopic::SetIsExpanded(bool aValue)
{
    if (aValue == FIsExpanded)
        return;
    FIsExpanded = aValue;
    // The parent's extent of this branch reaches below it only while it is expanded.
    MarkParentLayout();
    if (!IsLoading()) {
        if (aValue && FVisibleInFolding) {
            // Each child's subtree is shown below expanded topics, the child
            // after its descendants; a collapsed topic keeps its subtree hidden.
            // A topic that a collapsed ancestor hides shows nothing: its
            // children appear when that ancestor unfolds (the walk passes
            // through this topic, now expanded).
            std::vector<std::pair<TmmTopic*, bool>> stack; // topic, descendants done
            for (TmmTopic* c = FFirstChild; c; c = c->FNextSibling)
                stack.emplace_back(c, false);
            std::reverse(stack.begin(), stack.end());
            while (!stack.empty()) {
                auto& [t, done] = stack.back();
                if (done || !t->FIsExpanded || !t->FFirstChild) {
                    TmmTopic* shown = t;
                    stack.pop_back();
                    shown->SetVisibleInFolding(true);
                    continue;
                }
                done = true;
                TmmTopic* parent = t;
                const size_t mark = stack.size();
                for (TmmTopic* c = parent->FFirstChild; c; c = c->FNextSibling)
                    stack.emplace_back(c, false);
                std::reverse(stack.begin() + qsizetype(mark), stack.end());
            }
        } else if (!aValue) {
            // The shown descendants (reached through expanded topics) leave
            // the selection and hide; the rest are hidden already.
            TmtGlyphList shown(nullptr, false);
            GetAllChild(&shown, -1, false);
            for (qsizetype i = 0; i < shown.Count(); ++i) {
                auto* t = static_cast<TmmTopic*>(shown.Items(i));
                if (FMindMap && t->GetIsSelected())
                    FMindMap->UnselectGlyph(t);
                t->SetVisibleInFolding(false);
            }
        }
        if (IsAutoArrangeOn(this))
            ArrangeAfterFolding(this);
        if (FMindMap) {
            if (aValue)
                FMindMap->AutoResizePageLaterWhenYouCan();
            FMindMap->AddChangedType(ustExpandFold, true);
        }
    }
    Changed(true);
}

void TmmTopic::ExpandChild(int ExpandLevel)
{
    // One notification and one arrangement for the whole walk: each level's
    // own arrangement would re-arrange the branch once per topic.
    std::optional<TmtUpdateScope> scope;
    if (FDoc)
        scope.emplace(FDoc);
    bool arrange = false;
    {
        TAutoArrangeOff off(FMindMap);
        arrange = off.WasOn() && !IsLoading();
        std::vector<std::pair<TmmTopic*, int>> stack { { this, ExpandLevel } };
        while (!stack.empty()) {
            const auto [t, level] = stack.back();
            stack.pop_back();
            t->SetIsExpanded(level == -1 || level > 0);
            const int next = level == -1 ? -1 : std::max(level - 1, 0);
            const size_t mark = stack.size();
            for (TmmTopic* c = t->GetFirstChildEx(true); c; c = c->GetNextSiblingEx(true))
                stack.emplace_back(c, next);
            std::reverse(stack.begin() + qsizetype(mark), stack.end());
        }
    }
    if (arrange)
        ArrangeAfterFolding(this);
}

void TmmTopic::EnsureAllParentIsExpanded()
{
    std::optional<TmtUpdateScope> scope;
    if (FDoc)
        scope.emplace(FDoc);
    for (TmmTopic* p = GetParentTopic(); p; p = p->GetParentTopic())
        p->SetIsExpanded(true);
}
