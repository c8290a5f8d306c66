#pragma once

// Map filters: a condition over the map's topics that decides which topics
// the map shows. Applying a filter marks every topic visible or hidden in the
// filter, keeps the ancestors of matching topics visible and expanded, moves a
// selection that would be hidden to a visible neighbour and re-arranges the
// map.
//
// The condition is the text of an SQL boolean expression over the tables of
// the evaluator (TMapFilterBaseImplementor), with positional parameters ("?")
// whose values travel beside it and are bound, never pasted into the text. The
// evaluator keeps its own copy of the map's topic data; a filter asks it to
// refresh that copy only when the map's change count moved since the copy was
// known current (the evaluator rewrites only what differs, so a refresh after
// nothing but the filter's own re-arrangement writes nothing), and runs the
// condition once per application into a set of topic ids.
//
// Ownership: the map owns its current filter (TMindMap::SetCurrMapFilter); the
// evaluator is shared and outlives every filter that names it. A filter that
// is destroyed tells its evaluator to drop the data it kept for the filter's
// map.

#include "kz/KzTypes.h"

#include <QSet>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

class TMindMap;
class TmmTopic;

// The evaluator of filter conditions.
class TMapFilterBaseImplementor {
public:
    virtual ~TMapFilterBaseImplementor() = default;
    // Brings the evaluator's copy of aMindMap's topic data up to date. Raises
    // Exception when the copy cannot be written (the old copy then stays).
    virtual void InitFilterImplementor(TMindMap* aMindMap);
    // The object ids of aMindMap's topics that satisfy aWhereSql, with aParams
    // bound to its parameters in order, as of the last InitFilterImplementor
    // of that map. aWhereSql is not empty. One evaluation per call. Raises
    // Exception for a condition that cannot run (the message says why).
    virtual QSet<QString> GetMatchingTopicIds(
        TMindMap* aMindMap, const QString& aWhereSql, const QVariantList& aParams)
        = 0;
    // Whether GetMatchingTopicIds needs the copy of the topic data for this
    // condition; an evaluator that can answer it from the map itself says no,
    // and the filter then neither refreshes nor checks the copy.
    virtual bool NeedsTopicData(const QString& aWhereSql, const QVariantList& aParams) const;
    // For a condition it answers from the map itself: a test of the condition
    // on one topic of aMindMap, which the filter's visibility pass calls
    // instead of asking for the set of ids (one walk over the map, not two).
    // Empty when the condition needs the copy.
    virtual std::function<bool(const TmmTopic*)> GetTopicMatcher(
        TMindMap* aMindMap, const QString& aWhereSql, const QVariantList& aParams);
    // aMindMap goes away (or another evaluator takes over): drop what is kept for it.
    virtual void ReleaseMindMap(const TMindMap* aMindMap);
};

// A topic in a filter pass: its parent's place in the pass order (-1: a
// top-level topic), whether a child of it stays visible, and the test of
// the condition when it was made ahead.
struct TMapFilterPassNode {
    TmmTopic* Topic = nullptr;
    qsizetype Parent = -1;
    bool ChildVisible = false;
    bool Match = false;
};

class TMapFilterMatchRun;

class TMapFilter {
public:
    // aImplementor must not be nullptr (assertion); it is not owned.
    explicit TMapFilter(TMapFilterBaseImplementor* aImplementor);
    virtual ~TMapFilter();
    TMapFilter(const TMapFilter&) = delete;
    TMapFilter& operator=(const TMapFilter&) = delete;

    TMapFilterBaseImplementor* GetFilterImplementor() const { return FFilterImplementor; }
    // A different evaluator (not nullptr, assertion) drops the data the old one
    // kept; the next application refreshes the new one.
    void SetFilterImplementor(TMapFilterBaseImplementor* aValue);
    const QString& GetFilterSqlWhereClause() const { return FFilterSqlWhereClause; }
    void SetFilterSqlWhereClause(const QString& aValue);
    // The values of the condition's "?" parameters, in order.
    const QVariantList& GetFilterSqlParams() const { return FFilterSqlParams; }
    void SetFilterSqlParams(const QVariantList& aValue);
    const QString& GetMapFilterName() const { return FMapFilterName; }
    void SetMapFilterName(const QString& aValue);
    // The condition is not blank.
    bool HasCondition() const;

    // True for the central topic and a topic with a child visible in the
    // filter; otherwise whether the condition holds for the topic (always
    // without a condition). Evaluates the condition once for the topic's map
    // when this filter has not evaluated it since the condition changed.
    virtual bool IsTopicVisible(const TmmTopic* aTopic);

    // Applies the filter to aMap inside one update bracket: refreshes the
    // evaluator's data when the map was changed since the data was taken (its
    // change count tells; not for a blank condition, nor when the evaluator
    // needs no data for it), evaluates the condition once, sets every topic's
    // visibility in the filter (children first; a topic with a visible child
    // stays visible), expands the ancestors of visible topics when there is a
    // condition, moves a selection that became hidden to a visible neighbour,
    // re-arranges when a visibility changed and reports ustAfterFilter. True
    // when a visibility changed. Exceptions of the evaluator pass on.
    // aPrepared, a finished run of this map that is not stale, brings the
    // topics and their tests: the condition is not evaluated again and the
    // tree not walked for them.
    bool FilterMap(TMindMap* aMap, const TMapFilterMatchRun* aPrepared = nullptr);

    // How many times this filter had its evaluator refresh the map's data.
    int GetRefreshCount() const { return FRefreshCount; }

private:
    // The evaluator's data for aMap was taken after the map's last change.
    bool IsDataCurrent(TMindMap* aMap) const;
    // Notes that the evaluator's data matches aMap as it is now.
    void RememberDataStamp(TMindMap* aMap);
    void ForgetMindMap();
    void EnsureMatches(TMindMap* aMap);
    bool MatchesCondition(const TmmTopic* aTopic) const;
    // The visibility pass over aOrder (subtrees in pre-order, each topic with
    // the place of its parent, -1 for a top-level topic; aRoot: the map's
    // central topic); True when a visibility changed. The tests of aOrder
    // are used when aTested, else the condition's.
    bool PassOrder(std::vector<TMapFilterPassNode>& aOrder, const TmmTopic* aRoot, bool aHasCondition,
        bool aTested) const;
    static void MoveHiddenSelection(TMindMap* aMap);

    TMapFilterBaseImplementor* FFilterImplementor;
    QString FFilterSqlWhereClause;
    QVariantList FFilterSqlParams;
    QString FMapFilterName;
    // The map whose data the evaluator keeps for this filter (nullptr: none).
    TMindMap* FMindMap = nullptr;
    // When the evaluator last took the map's data (UTC; 0: never), and the
    // map's change count when that data was last known current.
    TDateTime FFilterInitialziedAt = 0;
    quint64 FChangeCountOfData = 0;
    bool FHasDataStamp = false;
    // The ids the condition matched, or the evaluator's test of one topic
    // (then used instead), valid for FMindMap while FMatchesValid.
    QSet<QString> FMatchedIds;
    std::function<bool(const TmmTopic*)> FMatcher;
    bool FMatchesValid = false;
    int FRefreshCount = 0;
};

// One evaluation of a condition over a map, done in steps, so that the GUI
// thread handles input between them: the filter sidebar tests the topics in
// slices and drops the run when the next key comes. A run finds the central
// and the floating topics, walks them and their descendants in the order of
// the filter's visibility pass and tests each; the filter then applies it
// (TMapFilter::FilterMap) without walking or testing again.
//
// The run names the map's topics: once the map changed (its change count
// moved) it is stale and must not be applied. The map must outlive the run.
class TMapFilterMatchRun {
public:
    // aMatcher: the evaluator's test of one topic (GetTopicMatcher, not empty).
    TMapFilterMatchRun(TMindMap* aMap, std::function<bool(const TmmTopic*)> aMatcher);
    ~TMapFilterMatchRun();
    TMapFilterMatchRun(const TMapFilterMatchRun&) = delete;
    TMapFilterMatchRun& operator=(const TMapFilterMatchRun&) = delete;

    TMindMap* Map() const { return FMap; }
    // Works for about aBudgetMs milliseconds (at least one batch of
    // glyphs); True when every topic has been tested.
    bool Step(int aBudgetMs);
    bool IsDone() const { return FPhase == TPhase::Done; }
    bool IsStale() const;
    int TestedCount() const { return FTested; }
    // The topics in pass order with their tests (every one tested).
    const std::vector<TMapFilterPassNode>& Order() const { return FOrder; }

private:
    enum class TPhase { TopLevel, Walk, Done };
    struct TGlyphCursor;

    TMindMap* FMap;
    std::function<bool(const TmmTopic*)> FMatcher;
    quint64 FChangeCount;
    TPhase FPhase = TPhase::TopLevel;
    std::unique_ptr<TGlyphCursor> FCursor; // where the search for floating topics stands
    std::vector<TmmTopic*> FTopLevel;
    qsizetype FNextTop = 0;
    std::vector<std::pair<TmmTopic*, qsizetype>> FStack; // topic, its parent's place
    std::vector<TMapFilterPassNode> FOrder;
    int FTested = 0;
};