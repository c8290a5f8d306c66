/*
 * Decides which topics of a mind map a filter shows and applies the result to the map.
 * EnsureMatches turns a typed condition or an SQL clause into a matcher that tests topics directly
 * or into a set of matching ids. FilterMap lists the topics with parents first, and a
 * TMapFilterApplication walks that list backwards so that children pass their visibility up. A
 * TMapFilterMatchRun can do the testing beforehand in steps; its finished order then feeds an
 * application. Both kinds of stepwise work compare the map's change count to notice edits made
 * between steps.
 */
#include "model/filter/mmMapFilterU.h"

#include "kz/KzDateTimeUtilsU.h"
#include "model/glyphs/mmGlyphKind.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicListU.h"
#include "platform/mtExceptions.h"

#include <QElapsedTimer>
#include <algorithm>
#include <limits>
#include <vector>

namespace {
const char* const kMapFilterUnit = "src/model/mmMapFilterU";
// The steps of a run and of an application read the clock once per batch of
// so many glyphs: reading it costs more than testing a short text.
constexpr int kMapFilterBatch = 256;
} // namespace

// ---------------------------------------------------------------- typed conditions

TmmFilterTerm TmmFilterCondition::TextLike(const QString& aPattern)
{
    // The 0 and Today are fillers for the members that only icon and date terms set.
    return { TmmFilterField::Text, TmmFilterOp::Like, aPattern, 0, TmmFilterDateRange::Today };
}

TmmFilterTerm TmmFilterCondition::TagEquals(const QString& aTag)
{
    return { TmmFilterField::Tag, TmmFilterOp::Equals, aTag, 0, TmmFilterDateRange::Today };
}

TmmFilterTerm TmmFilterCondition::IconEquals(int aGroupKind, const QString& aIconName)
{
    return { TmmFilterField::Icon, TmmFilterOp::Equals, aIconName, aGroupKind, TmmFilterDateRange::Today };
}

TmmFilterTerm TmmFilterCondition::DateIn(TmmFilterField aDateField, TmmFilterDateRange aRange)
{
    return { aDateField, TmmFilterOp::InDateRange, QString(), 0, aRange };
}

TmmFilterCondition& TmmFilterCondition::Or(const TmmFilterTerm& aTerm)
{
    // Terms keep the order in which they were added, duplicates included; returning the condition
    // itself allows chained calls.
    FTerms.push_back(aTerm);
    return *this;
}

QString TmmFilterCondition::RefusalMessage() const
{
    // For each field, in the order of TmmFilterField: the one operator that
    // applies to it, and its name in a message.
    struct TFieldRule {
        TmmFilterOp Fits;
        const char* Name;
    };
    static constexpr TFieldRule kRules[]
        = { { TmmFilterOp::Like, "the text" }, { TmmFilterOp::Equals, "the tags" },
              { TmmFilterOp::Equals, "the icons" }, { TmmFilterOp::InDateRange, "the task start date" },
              { TmmFilterOp::InDateRange, "the task due date" } };
    // Indexed by the value of TmmFilterOp, so the names have to stay in the order of that enum.
    static constexpr const char* kOpNames[] = { "like", "equals", "in a date range" };
    // The first term that does not fit decides the message: a tag term with Like gives: A filter
    // cannot test the tags with "like". A condition without terms passes and yields an empty
    // string.
    for (const TmmFilterTerm& t : FTerms) {
        const TFieldRule& rule = kRules[size_t(t.Field)];
        if (t.Op != rule.Fits)
            return QStringLiteral("A filter cannot test %1 with \"%2\"")
                .arg(QString::fromLatin1(rule.Name), QString::fromLatin1(kOpNames[size_t(t.Op)]));
    }
    return QString();
}

void TmmFilterCondition::CheckExpressible() const
{
    const QString message = RefusalMessage();
    if (!message.isEmpty())
        throw Exception(message);
}

// ---------------------------------------------------------------- evaluator

void TMapFilterBaseImplementor::InitFilterImplementor(TMindMap*) { }

std::function<bool(const TmmTopic*)> TMapFilterBaseImplementor::GetTopicMatcher(
    TMindMap*, const TmmFilterCondition&)
{
    // An empty function tells EnsureMatches that this evaluator cannot test topics directly, so it
    // asks for the matching ids instead.
    return {};
}

QSet<QString> TMapFilterBaseImplementor::GetMatchingTopicIds(TMindMap*, const TmmFilterCondition&)
{
    // Reached for a typed condition when an evaluator overrides neither GetTopicMatcher nor this
    // overload.
    throw Exception(QStringLiteral("This filter evaluator takes conditions written in SQL only"));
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
    // The release needs the map pointer, so it comes before the pointer is cleared. The condition
    // and the filter's name survive; only what was derived from the map goes.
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
    // Done before the switch, so that the release goes to the evaluator that worked with the map.
    // The new one then has no data stamp and is initialised when it first has to supply ids.
    ForgetMindMap();
    FFilterImplementor = aValue;
}

void TMapFilter::SetFilterSqlWhereClause(const QString& aValue)
{
    // An equal clause still counts as a change while a typed condition is set, because
    // EnsureMatches prefers the typed one until it is dropped below.
    if (aValue == FFilterSqlWhereClause && FCondition.IsEmpty())
        return;
    FFilterSqlWhereClause = aValue;
    FCondition = TmmFilterCondition();
    FMatchesValid = false;
}

void TMapFilter::SetFilterSqlParams(const QVariantList& aValue)
{
    if (aValue == FFilterSqlParams)
        return;
    FFilterSqlParams = aValue;
    FMatchesValid = false;
}

void TMapFilter::SetCondition(const TmmFilterCondition& aValue)
{
    // Checked first, so a refused condition throws before anything in the filter has changed.
    aValue.CheckExpressible();
    if (aValue == FCondition && FFilterSqlWhereClause.isEmpty() && FFilterSqlParams.isEmpty())
        return;
    FCondition = aValue;
    FFilterSqlWhereClause.clear();
    FFilterSqlParams.clear();
    FMatchesValid = false;
}

void TMapFilter::SetMapFilterName(const QString& aValue)
{
    if (aValue != FMapFilterName)
        FMapFilterName = aValue;
}

bool TMapFilter::HasCondition() const
{
    // A clause of nothing but white space counts as no condition, and every topic is then shown.
    return !FCondition.IsEmpty() || !FFilterSqlWhereClause.trimmed().isEmpty();
}

bool TMapFilter::IsDataCurrent(TMindMap* aMap) const
{
    // The map pointer alone is not enough: EnsureMatches sets it before any data is read, and a
    // run that uses a matcher leaves no stamp at all.
    return FMindMap == aMap && FHasDataStamp && aMap->GetChangeCount() == FChangeCountOfData;
}

void TMapFilter::RememberDataStamp(TMindMap* aMap)
{
    FChangeCountOfData = aMap->GetChangeCount();
    FHasDataStamp = true;
}

void TMapFilter::EnsureMatches(TMindMap* aMap)
{
    // A valid result for the same map is reused whatever its change count; the setters and
    // FilterMap are what force a new evaluation.
    if (FMatchesValid && FMindMap == aMap)
        return;
    if (FMindMap != aMap) {
        ForgetMindMap();
        FMindMap = aMap;
    }
    // A typed condition the evaluator tests on the topics needs no copy of
    // their data: it is neither refreshed nor checked.
    const bool typed = !FCondition.IsEmpty();
    FMatcher = typed ? FFilterImplementor->GetTopicMatcher(aMap, FCondition) : nullptr;
    FMatchedIds.clear();
    if (!FMatcher) {
        // With a stamp of 41 and a change count still at 41, a new condition only runs a new
        // query; at 42 the evaluator first takes the map's data again.
        if (!IsDataCurrent(aMap)) {
            FFilterImplementor->InitFilterImplementor(aMap);
            ++FRefreshCount;
            FFilterInitialziedAt = TKzDateTimeUtils::NowUtc();
            RememberDataStamp(aMap);
        }
        FMatchedIds = typed
            ? FFilterImplementor->GetMatchingTopicIds(aMap, FCondition)
            : FFilterImplementor->GetMatchingTopicIds(aMap, FFilterSqlWhereClause, FFilterSqlParams);
    }
    // Set last: if the evaluator throws above, the result stays invalid and the next call
    // evaluates again.
    FMatchesValid = true;
}

bool TMapFilter::MatchesCondition(const TmmTopic* aTopic) const
{
    // Relies on an earlier EnsureMatches. A matcher takes precedence, since the id set is empty
    // whenever one is in use; with neither a matcher nor ids, nothing matches.
    if (FMatcher)
        return FMatcher(aTopic);
    return !FMatchedIds.isEmpty() && FMatchedIds.contains(aTopic->GetObjId());
}

bool TMapFilter::IsTopicVisible(const TmmTopic* aTopic)
{
    mtAssert(FFilterImplementor != nullptr, kMapFilterUnit, __LINE__);
    // These two cases are settled without evaluating the condition. The second keeps the path to a
    // visible topic in view even where the parent itself does not match.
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

void TMapFilter::MoveHiddenSelection(TMindMap* aMap)
{
    // Runs after the whole pass, so the neighbour chosen is visible for good.
    std::vector<TmmTopic*> hidden;
    // Collected first, because the calls below change the selection that is being walked here.
    for (TmtGlyph* g : *aMap->GetSelectedGlyphs())
        if (auto* t = dynamic_cast<TmmTopic*>(g); t && !t->GetIsVisible())
            hidden.push_back(t);
    if (hidden.empty())
        return;
    // A neighbour of the topic, else of its nearest ancestor that has one.
    TmmTopic* const first = hidden.front();
    // The climb ends as soon as the first hidden topic is no longer selected, which is taken as
    // the sign that a neighbour was selected in its place, or when there is no further parent.
    for (TmmTopic* t = first; t && first->GetIsSelected(); t = t->GetParentTopic())
        aMap->SelectNeighbourTopic(t);
    // What still is selected and hidden (nothing could be selected) leaves the selection.
    for (TmmTopic* t : hidden)
        if (t->GetIsSelected())
            aMap->UnselectGlyph(t);
}

bool TMapFilter::FilterMap(TMindMap* aMap, const TMapFilterMatchRun* aPrepared)
{
    mtAssert(FFilterImplementor != nullptr && aMap != nullptr, kMapFilterUnit, __LINE__);
    mtAssert(!aPrepared || (aPrepared->Map() == aMap && aPrepared->IsDone() && !aPrepared->IsStale()),
        kMapFilterUnit, __LINE__);
    TmtUpdateScope scope(aMap);
    if (HasCondition() && !aPrepared) {
        // Evaluated afresh on every application: the data may have changed.
        FMatchesValid = false;
        EnsureMatches(aMap);
    }
    std::vector<TMapFilterPassNode> order;
    if (aPrepared) {
        order = aPrepared->Order();
    } else {
        // The subtrees of the central and the floating topics in pre-order.
        TmmTopicList top(nullptr, false);
        aMap->GetTopLevelTopicList(&top, 0);
        std::vector<std::pair<TmmTopic*, qsizetype>> stack;
        for (TmtGlyph* g : top.ToVector()) {
            stack.emplace_back(static_cast<TmmTopic*>(g), -1);
            while (!stack.empty()) {
                const auto [t, parent] = stack.back();
                stack.pop_back();
                // The index this topic is about to get, which its children record as their parent.
                // A root with children A and B gives root (parent -1), B (0), A (0): siblings come
                // out reversed, but each parent stands before its children, as the backward pass
                // requires.
                const auto self = qsizetype(order.size());
                order.push_back({ t, parent, false, false });
                for (TmmTopic* c = t->GetFirstChild(); c; c = c->GetNextSibling())
                    stack.emplace_back(c, self);
            }
        }
    }
    TMapFilterApplication application(*this, aMap, std::move(order), aPrepared != nullptr);
    // No time budget and no count limit, so this one call completes the pass and Changed is final.
    application.Step(0);
    return application.Changed();
}

std::unique_ptr<TMapFilterApplication> TMapFilter::BeginApplication(
    TMindMap* aMap, const TMapFilterMatchRun& aRun)
{
    mtAssert(
        aMap != nullptr && aRun.Map() == aMap && aRun.IsDone() && !aRun.IsStale(), kMapFilterUnit, __LINE__);
    // The application works on its own copy of the order, since it marks the nodes while it runs.
    return std::make_unique<TMapFilterApplication>(*this, aMap, aRun.Order(), true);
}

// ---------------------------------------------------------------- application

TMapFilterApplication::TMapFilterApplication(
    TMapFilter& aFilter, TMindMap* aMap, std::vector<TMapFilterPassNode> aOrder, bool aTested)
    : FFilter(aFilter)
    , FMap(aMap)
    , FOrder(std::move(aOrder))
    , FTested(aTested)
    , FHasCondition(aFilter.HasCondition())
    , FWasUnmodified(aMap->GetStatus() == dsUnmodified)
    , FDataCurrent(FHasCondition && aFilter.IsDataCurrent(aMap))
    , FNext(qsizetype(FOrder.size()))
    , FChangeCount(aMap->GetChangeCount())
{
}

bool TMapFilterApplication::IsStale() const { return FMap->GetChangeCount() != FChangeCount; }

bool TMapFilterApplication::Step(int aBudgetMs, int aMaxCount)
{
    // Takes topics from the end of the order, in batches, until the count or the time is used up;
    // zero means no limit for either. A count of 600 gives batches of 256, 256 and 88. The
    // finishing work belongs to the call that reaches index 0.
    mtAssert(!FDone && !IsStale(), kMapFilterUnit, __LINE__);
    {
        TmtUpdateScope scope(FMap);
        QElapsedTimer clock;
        clock.start();
        // Widened before multiplying: from 2148 ms upwards the nanoseconds would overflow a 32-bit
        // int.
        const qint64 budgetNs = qint64(aBudgetMs) * 1000000;
        const TmmTopic* root = FMap->GetRootTopic();
        int left = aMaxCount > 0 ? aMaxCount : std::numeric_limits<int>::max();
        while (FNext > 0 && left > 0) {
            const int batch = std::min(kMapFilterBatch, left);
            left -= batch;
            for (int i = 0; i < batch && FNext > 0; ++i) {
                const TMapFilterPassNode& node = FOrder[size_t(--FNext)];
                TmmTopic* t = node.Topic;
                // Children come before their parent and hand it their
                // visibility (no second walk over each topic's children).
                const bool visible = t == root || !FHasCondition || node.ChildVisible
                    || (FTested ? node.Match : FFilter.MatchesCondition(t));
                // Compared before the flag is overwritten; a pass that alters no flag skips the
                // rearranging at the end.
                FChanged = FChanged || visible != t->GetVisibleInFilter();
                t->SetVisibleInFilter(visible);
                // Take the order root, A, A1 where only A1 matches: A1 marks A, then A marks root,
                // and both are queued for expansion. Further visible children find the mark
                // already set, so a parent is queued once.
                if (visible && node.Parent >= 0) {
                    TMapFilterPassNode& parent = FOrder[size_t(node.Parent)];
                    // Expanding the parent of each visible topic expands,
                    // step by step, every ancestor of a matching topic.
                    if (FHasCondition && !parent.ChildVisible)
                        FToExpand.push_back(parent.Topic);
                    parent.ChildVisible = true;
                }
            }
            // Tested only after a batch, so even the smallest budget makes progress.
            if (aBudgetMs > 0 && clock.nsecsElapsed() >= budgetNs)
                break;
        }
        FDone = FNext == 0;
        if (FDone) {
            // Expansion waits until all flags are set. Without a condition the queue is empty, and
            // the topics stay expanded or collapsed as they were.
            for (TmmTopic* t : FToExpand)
                t->SetIsExpanded(true);
            TMapFilter::MoveHiddenSelection(FMap);
            if (FChanged)
                FMap->ReArrangeTopLevelTopics();
        }
        // A map that was already modified at the start skips this on the last step, as there is no
        // unmodified status to restore. The flush comes before the status check so that a change
        // of status caused by the layout is covered as well.
        if (FWasUnmodified || !FDone) {
            // The layout follows what this step changed now, inside the
            // bracket, so that it belongs to the filtering too.
            FMap->FlushArrangements();
            // The page size is settled once, on the last step; earlier steps drop the pending
            // recalculation.
            if (FDone)
                FMap->HandlePageResizing();
            else
                FMap->GetChangedTypes().Exclude(ustNeedRecalcPageSize);
            // Filtering is a way of viewing the map, not an edit.
            if (FWasUnmodified && FMap->GetStatus() == dsModified)
                FMap->SetStatus(dsUnmodified);
        }
        if (FDone) {
            FMap->AddChangedType(ustAfterFilter, true);
            // The filtering itself may move the change count. If the evaluator's data was current
            // at the start, its stamp moves along, say from 41 to 44, so that the filter's own
            // changes cause no refresh. Data that was already outdated keeps its old stamp.
            if (FDataCurrent && FFilter.FMindMap == FMap)
                FFilter.RememberDataStamp(FMap);
        }
    }
    // Read after the update scope has closed, so that IsStale does not take this step's own
    // changes for an edit from elsewhere.
    FChangeCount = FMap->GetChangeCount();
    return FDone;
}

// ---------------------------------------------------------------- match run

struct TMapFilterMatchRun::TGlyphCursor {
    // Both iterators date from the construction of the run and depend on an unchanged glyph list,
    // which is why Step asserts that the run is not stale before using them.
    TmtGlyphSeq::const_iterator It;
    TmtGlyphSeq::const_iterator End;
};

TMapFilterMatchRun::TMapFilterMatchRun(TMindMap* aMap, std::function<bool(const TmmTopic*)> aMatcher)
    : FMap(aMap)
    , FMatcher(std::move(aMatcher))
    , FChangeCount(aMap ? aMap->GetChangeCount() : 0)
{
    // The member initialisers have already run at this point, hence their own null test when
    // reading the change count.
    mtAssert(aMap != nullptr && FMatcher != nullptr, kMapFilterUnit, __LINE__);
    // The top-level topics as GetTopLevelTopicList lists them: the central
    // topic, then the floating topics in glyph-list order.
    if (TmmTopic* root = aMap->GetRootTopic())
        FTopLevel.push_back(root);
    const TmtGlyphList* glyphs = aMap->GetGlyphList();
    FCursor = std::make_unique<TGlyphCursor>(TGlyphCursor { glyphs->begin(), glyphs->end() });
}

TMapFilterMatchRun::~TMapFilterMatchRun() = default;

// The count is never renewed, unlike in an application: testing does not edit the map, so once the
// count has moved the run cannot continue.
bool TMapFilterMatchRun::IsStale() const { return FMap->GetChangeCount() != FChangeCount; }

bool TMapFilterMatchRun::Step(int aBudgetMs, int aMaxCount)
{
    // Works in two phases: first it gathers the floating topics from the glyph list, then it walks
    // and tests the subtrees. Cursor, stack and phase are members, so the next call resumes
    // exactly where this one stopped.
    mtAssert(!IsStale(), kMapFilterUnit, __LINE__);
    QElapsedTimer clock;
    clock.start();
    // At least 1 ms: a budget of 0 does not mean unlimited here, as it does for an application.
    const qint64 budgetNs = qint64(std::max(aBudgetMs, 1)) * 1000000;
    int left = aMaxCount > 0 ? aMaxCount : std::numeric_limits<int>::max();
    while (FPhase != TPhase::Done && left > 0) {
        const int batch = std::min(kMapFilterBatch, left);
        left -= batch;
        for (int i = 0; i < batch && FPhase != TPhase::Done; ++i) {
            if (FPhase == TPhase::TopLevel) {
                if (FCursor->It == FCursor->End) {
                    FCursor.reset();
                    FPhase = TPhase::Walk;
                    continue;
                }
                TmmTopic* t = GlyphAsTopic(*FCursor->It);
                ++FCursor->It;
                if (t && t->IsFloating())
                    FTopLevel.push_back(t);
                continue;
            }
            // An empty stack means that one subtree is finished; the next top-level topic starts
            // another, with -1 for no parent.
            if (FStack.empty()) {
                if (FNextTop >= qsizetype(FTopLevel.size())) {
                    FPhase = TPhase::Done;
                    continue;
                }
                FStack.emplace_back(FTopLevel[size_t(FNextTop++)], -1);
            }
            const auto [t, parent] = FStack.back();
            FStack.pop_back();
            const auto self = qsizetype(FOrder.size());
            // The matcher's answer is stored in the node, so the application later reads it
            // instead of testing again. The order has the same shape as the one FilterMap builds,
            // parents before children.
            FOrder.push_back({ t, parent, false, FMatcher(t) });
            ++FTested;
            for (TmmTopic* c = t->GetFirstChild(); c; c = c->GetNextSibling())
                FStack.emplace_back(c, self);
        }
        if (clock.nsecsElapsed() >= budgetNs)
            break;
    }
    return FPhase == TPhase::Done;
}
