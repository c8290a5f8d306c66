#include "model/mmMapFilterU.h"

#include "kz/KzDateTimeUtilsU.h"
#include "model/TMindMap.h"
#include "model/TmmTopic.h"
#include "model/mmTopicListU.h"
#include "platform/mtExceptions.h"

#include <vector>

namespace {
const char* const kMapFilterUnit = "src/model/mmMapFilterU";
} // namespace

// ---------------------------------------------------------------- evaluator

void TMapFilterBaseImplementor::InitFilterImplementor(TMindMap*) { }

bool TMapFilterBaseImplementor::NeedsTopicData(const QString&, const QVariantList&) const { return true; }

std::function<bool(const TmmTopic*)> TMapFilterBaseImplementor::GetTopicMatcher(
    TMindMap*, const QString&, const QVariantList&)
{
    return {};
}

void TMapFilterBaseImplementor::ReleaseMindMap(const TMindMap*) { }

// ---------------------------------------------------------------- filter

TMapFilter::TMapFilter(TMapFilterBaseImplementor* aImplementor)
    : FFilterImplementor(aImplementor)
{
    mtAssert(aImplementor != nullptr, kMapFilterUnit, __LINE__);
}

TMapFilter::~TMapFilter() { ForgetMindMap(); }

void TMapFilter::ForgetMindMap()
{
    if (FMindMap && FFilterImplementor)
        FFilterImplementor->ReleaseMindMap(FMindMap);
    FMindMap = nullptr;
    FHasDataStamp = false;
    FMatchedIds.clear();
    FMatcher = nullptr;
    FMatchesValid = false;
}

void TMapFilter::SetFilterImplementor(TMapFilterBaseImplementor* aValue)
{
    mtAssert(aValue != nullptr, kMapFilterUnit, __LINE__);
    if (aValue == FFilterImplementor)
        return;
    ForgetMindMap();
    FFilterImplementor = aValue;
}

void TMapFilter::SetFilterSqlWhereClause(const QString& aValue)
{
    if (aValue == FFilterSqlWhereClause)
        return;
    FFilterSqlWhereClause = aValue;
    FMatchesValid = false;
}

void TMapFilter::SetFilterSqlParams(const QVariantList& aValue)
{
    if (aValue == FFilterSqlParams)
        return;
    FFilterSqlParams = aValue;
    FMatchesValid = false;
}

void TMapFilter::SetMapFilterName(const QString& aValue)
{
    if (aValue != FMapFilterName)
        FMapFilterName = aValue;
}

bool TMapFilter::HasCondition() const { return !FFilterSqlWhereClause.trimmed().isEmpty(); }

bool TMapFilter::IsDataCurrent(TMindMap* aMap) const
{
    return FMindMap == aMap && FHasDataStamp && aMap->GetChangeCount() == FChangeCountOfData;
}

void TMapFilter::RememberDataStamp(TMindMap* aMap)
{
    FChangeCountOfData = aMap->GetChangeCount();
    FHasDataStamp = true;
}

void TMapFilter::EnsureMatches(TMindMap* aMap)
{
    if (FMatchesValid && FMindMap == aMap)
        return;
    if (FMindMap != aMap) {
        ForgetMindMap();
        FMindMap = aMap;
    }
    if (FFilterImplementor->NeedsTopicData(FFilterSqlWhereClause, FFilterSqlParams) && !IsDataCurrent(aMap)) {
        FFilterImplementor->InitFilterImplementor(aMap);
        ++FRefreshCount;
        FFilterInitialziedAt = TKzDateTimeUtils::NowUtc();
        RememberDataStamp(aMap);
    }
    FMatcher = FFilterImplementor->GetTopicMatcher(aMap, FFilterSqlWhereClause, FFilterSqlParams);
    if (FMatcher)
        FMatchedIds.clear();
    else
        FMatchedIds = FFilterImplementor->GetMatchingTopicIds(aMap, FFilterSqlWhereClause, FFilterSqlParams);
    FMatchesValid = true;
}

bool TMapFilter::MatchesCondition(const TmmTopic* aTopic) const
{
    if (FMatcher)
        return FMatcher(aTopic);
    return !FMatchedIds.isEmpty() && FMatchedIds.contains(aTopic->GetObjId());
}

bool TMapFilter::IsTopicVisible(const TmmTopic* aTopic)
{
    mtAssert(FFilterImplementor != nullptr, kMapFilterUnit, __LINE__);
    if (aTopic->IsRoot() || aTopic->HasChildVisibleInFilter())
        return true;
    if (!HasCondition())
        return true;
    auto* map = dynamic_cast<TMindMap*>(aTopic->GetMindMap());
    if (!map)
        return true;
    EnsureMatches(map);
    return MatchesCondition(aTopic);
}

bool TMapFilter::PassTree(TmmTopic* aTop, const TmmTopic* aRoot, bool aHasCondition)
{
    // The subtree in pre-order, each topic with the place of its parent.
    // Walked backwards, children come before their parent and hand it their
    // visibility as it is decided (no second walk over each topic's children).
    struct TPassNode {
        TmmTopic* Topic;
        qsizetype Parent;
        bool ChildVisible;
    };
    std::vector<TPassNode> order;
    std::vector<std::pair<TmmTopic*, qsizetype>> stack { { aTop, -1 } };
    while (!stack.empty()) {
        const auto [t, parent] = stack.back();
        stack.pop_back();
        const auto self = qsizetype(order.size());
        order.push_back({ t, parent, false });
        for (TmmTopic* c = t->GetFirstChild(); c; c = c->GetNextSibling())
            stack.emplace_back(c, self);
    }
    bool changed = false;
    for (auto i = qsizetype(order.size()) - 1; i >= 0; --i) {
        const TPassNode& node = order[size_t(i)];
        TmmTopic* t = node.Topic;
        const bool visible = t == aRoot || !aHasCondition || node.ChildVisible || MatchesCondition(t);
        changed = changed || visible != t->GetVisibleInFilter();
        t->SetVisibleInFilter(visible);
        if (visible && node.Parent >= 0) {
            TPassNode& parent = order[size_t(node.Parent)];
            parent.ChildVisible = true;
            // Expanding the parent of each visible topic expands, step by
            // step, every ancestor of a matching topic.
            if (aHasCondition)
                parent.Topic->SetIsExpanded(true);
        }
    }
    return changed;
}

void TMapFilter::MoveHiddenSelection(TMindMap* aMap)
{
    // Runs after the whole pass, so the neighbour chosen is visible for good.
    std::vector<TmmTopic*> hidden;
    for (TmtGlyph* g : *aMap->GetSelectedGlyphs())
        if (auto* t = dynamic_cast<TmmTopic*>(g); t && !t->GetIsVisible())
            hidden.push_back(t);
    if (hidden.empty())
        return;
    // A neighbour of the topic, else of its nearest ancestor that has one.
    TmmTopic* const first = hidden.front();
    for (TmmTopic* t = first; t && first->GetIsSelected(); t = t->GetParentTopic())
        aMap->SelectNeighbourTopic(t);
    // What still is selected and hidden (nothing could be selected) leaves the selection.
    for (TmmTopic* t : hidden)
        if (t->GetIsSelected())
            aMap->UnselectGlyph(t);
}

bool TMapFilter::FilterMap(TMindMap* aMap)
{
    mtAssert(FFilterImplementor != nullptr && aMap != nullptr, kMapFilterUnit, __LINE__);
    TmtUpdateScope scope(aMap);
    // Filtering is a way of viewing the map, not an edit: what it changes on
    // the way (visibility, expanded branches, positions) leaves a saved map
    // unmodified.
    const TmtDocStatus statusBefore = aMap->GetStatus();
    const bool hasCondition = HasCondition();
    if (hasCondition) {
        // Evaluated afresh on every application: the data may have changed.
        FMatchesValid = false;
        EnsureMatches(aMap);
    }
    // The pass changes only what the evaluator does not copy (visibility,
    // folding, positions): data current now stays current.
    const bool dataCurrent = hasCondition && IsDataCurrent(aMap);
    bool changed = false;
    TmmTopicList top(nullptr, false);
    aMap->GetTopLevelTopicList(&top, 0);
    const TmmTopic* root = aMap->GetRootTopic();
    for (TmtGlyph* g : top.ToVector())
        changed = PassTree(static_cast<TmmTopic*>(g), root, hasCondition) || changed;
    MoveHiddenSelection(aMap);
    if (changed)
        aMap->ReArrangeTopLevelTopics();
    if (statusBefore == dsUnmodified) {
        // The layout and the page follow the unfolded branches now, not when
        // the bracket closes: they belong to the filtering too.
        aMap->FlushArrangements();
        aMap->HandlePageResizing();
        if (aMap->GetStatus() == dsModified)
            aMap->SetStatus(dsUnmodified);
    }
    aMap->AddChangedType(ustAfterFilter, true);
    if (dataCurrent && FMindMap == aMap)
        RememberDataStamp(aMap);
    return changed;
}
