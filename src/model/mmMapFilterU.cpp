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
    if (!IsDataCurrent(aMap)) {
        FFilterImplementor->InitFilterImplementor(aMap);
        ++FRefreshCount;
        FFilterInitialziedAt = TKzDateTimeUtils::NowUtc();
        RememberDataStamp(aMap);
    }
    FMatchedIds = FFilterImplementor->GetMatchingTopicIds(aMap, FFilterSqlWhereClause, FFilterSqlParams);
    FMatchesValid = true;
}

bool TMapFilter::MatchesCondition(const TmmTopic* aTopic) const
{
    return FMatchedIds.contains(aTopic->GetObjId());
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

bool TMapFilter::PassTree(TmmTopic* aTop, bool aHasCondition)
{
    // Children before their parent: the subtree in pre-order, walked backwards.
    std::vector<TmmTopic*> order;
    std::vector<TmmTopic*> stack { aTop };
    while (!stack.empty()) {
        TmmTopic* t = stack.back();
        stack.pop_back();
        order.push_back(t);
        for (TmmTopic* c = t->GetFirstChild(); c; c = c->GetNextSibling())
            stack.push_back(c);
    }
    bool changed = false;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        TmmTopic* t = *it;
        const bool visible
            = t->IsRoot() || t->HasChildVisibleInFilter() || !aHasCondition || MatchesCondition(t);
        changed = changed || visible != t->GetVisibleInFilter();
        t->SetVisibleInFilter(visible);
        // Expanding the parent of each visible topic expands, step by step,
        // every ancestor of a matching topic.
        if (visible && aHasCondition)
            if (TmmTopic* parent = t->GetParentTopic())
                parent->SetIsExpanded(true);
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
    const bool hasCondition = HasCondition();
    if (hasCondition) {
        // Evaluated afresh on every application: the data may have changed.
        FMatchesValid = false;
        EnsureMatches(aMap);
    }
    bool changed = false;
    TmmTopicList top(nullptr, false);
    aMap->GetTopLevelTopicList(&top, 0);
    for (TmtGlyph* g : top.ToVector())
        changed = PassTree(static_cast<TmmTopic*>(g), hasCondition) || changed;
    MoveHiddenSelection(aMap);
    if (changed)
        aMap->ReArrangeTopLevelTopics();
    aMap->AddChangedType(ustAfterFilter, true);
    // The pass changed only what the evaluator does not copy (visibility,
    // folding, positions): its data stays current.
    if (hasCondition && FMindMap == aMap)
        RememberDataStamp(aMap);
    return changed;
}
