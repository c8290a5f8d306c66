#pragma once

// Map filters: a condition over the map's topics that decides which topics
// the map shows. Applying a filter marks every topic visible or hidden in the
// filter, keeps the ancestors of matching topics visible and expanded, moves a
// selection that would be hidden to a visible neighbour and re-arranges the
// map.
//
// A filter holds one of two kinds of condition:
//   - a typed condition (TmmFilterCondition): terms over the topic's text,
//     tags, icons and task dates, any of which lets a topic pass. This is what
//     the filter sidebar builds; the evaluator tests it on the topics
//     themselves where it can (GetTopicMatcher), so it needs no copy of the
//     topic data;
//   - the text of an SQL boolean expression over the tables of the
//     evaluator's copy of the topic data, with positional parameters ("?")
//     whose values travel beside it and are bound, never pasted into the text.
// Setting one clears the other.
//
// The evaluator keeps its own copy of the map's topic data for the conditions
// it answers from it; a filter asks it to refresh that copy only when the
// map's change count moved since the copy was known current (the evaluator
// rewrites only what differs, so a refresh after nothing but the filter's own
// re-arrangement writes nothing), and runs the condition once per application
// into a set of topic ids.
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
#include <initializer_list>
#include <memory>
#include <vector>

class TMindMap;
class TmmTopic;

// ---------------------------------------------------------------- typed conditions

// What a term of a typed condition tests on a topic.
enum class TmmFilterField { Text, Tag, Icon, TaskStartDate, TaskDueDate };
// How a term compares: Like (the text's lines, each ended by CR LF, against a
// LIKE pattern: "%" any run of characters, "_" one character, ASCII letters
// without case, no escape character), Equals (a tag, ASCII case ignored; an
// icon of a group kind with exactly that name), InDateRange (the task date in
// a named range as of the moment of evaluation; "no date", 29221.0, is
// 1 January 1980).
enum class TmmFilterOp { Like, Equals, InDateRange };
// The named ranges of a task date, as the date-range filter items name them.
enum class TmmFilterDateRange {
    Today,
    Tomorrow,
    Next3Days,
    ThisWeek,
    NextWeek,
    ThisMonth,
    NextMonth,
    OverDue
};

// One term. Only these pairs can be expressed: Text Like, Tag Equals, Icon
// Equals, TaskStartDate or TaskDueDate InDateRange (build terms with the
// factories of TmmFilterCondition).
struct TmmFilterTerm {
    TmmFilterField Field = TmmFilterField::Text;
    TmmFilterOp Op = TmmFilterOp::Like;
    QString Value; // the pattern, the tag or the icon name
    int IconGroup = 0; // an icon's group kind (0-11)
    TmmFilterDateRange Range = TmmFilterDateRange::Today;
    friend bool operator==(const TmmFilterTerm&, const TmmFilterTerm&) = default;
};

// A typed condition: a topic passes when any of its terms holds for it. No
// terms: no condition (every topic shows).
class TmmFilterCondition {
public:
    static TmmFilterTerm TextLike(const QString& aPattern);
    static TmmFilterTerm TagEquals(const QString& aTag);
    static TmmFilterTerm IconEquals(int aGroupKind, const QString& aIconName);
    static TmmFilterTerm DateIn(TmmFilterField aDateField, TmmFilterDateRange aRange);

    TmmFilterCondition() = default;
    TmmFilterCondition(std::initializer_list<TmmFilterTerm> aTerms)
        : FTerms(aTerms)
    {
    }
    // Adds aTerm as one more alternative.
    TmmFilterCondition& Or(const TmmFilterTerm& aTerm);
    const std::vector<TmmFilterTerm>& Terms() const { return FTerms; }
    bool IsEmpty() const { return FTerms.empty(); }
    // Why the condition cannot be expressed (the first term whose field and
    // operator do not go together); empty when it can.
    QString RefusalMessage() const;
    // Raises Exception with RefusalMessage when there is one.
    void CheckExpressible() const;
    friend bool operator==(const TmmFilterCondition&, const TmmFilterCondition&) = default;

private:
    std::vector<TmmFilterTerm> FTerms;
};

// ---------------------------------------------------------------- evaluator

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
    // For a typed condition (not empty, expressible) it answers from the map
    // itself: a test of the condition on one topic of aMindMap, which the
    // filter's visibility pass calls (one walk over the map, no copy of the
    // topic data). Empty when the condition needs the copy; none here.
    virtual std::function<bool(const TmmTopic*)> GetTopicMatcher(
        TMindMap* aMindMap, const TmmFilterCondition& aCondition);
    // The object ids of aMindMap's topics that satisfy a typed condition (not
    // empty, expressible) that GetTopicMatcher does not answer, as of the last
    // InitFilterImplementor of that map. Raises Exception for a condition that
    // cannot run; here always.
    virtual QSet<QString> GetMatchingTopicIds(TMindMap* aMindMap, const TmmFilterCondition& aCondition);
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
class TMapFilterApplication;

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
    // The condition written in SQL (empty while a typed condition is set).
    // Setting it clears the typed condition.
    const QString& GetFilterSqlWhereClause() const { return FFilterSqlWhereClause; }
    void SetFilterSqlWhereClause(const QString& aValue);
    // The values of the SQL condition's "?" parameters, in order.
    const QVariantList& GetFilterSqlParams() const { return FFilterSqlParams; }
    void SetFilterSqlParams(const QVariantList& aValue);
    // The typed condition (empty while an SQL condition is set). Setting it
    // clears the SQL condition and its parameters; a condition that cannot
    // be expressed raises Exception (TmmFilterCondition::RefusalMessage) and
    // leaves the filter as it was.
    const TmmFilterCondition& GetCondition() const { return FCondition; }
    void SetCondition(const TmmFilterCondition& aValue);
    const QString& GetMapFilterName() const { return FMapFilterName; }
    void SetMapFilterName(const QString& aValue);
    // A typed condition with a term, or an SQL condition that is not blank.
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
    // The same application of aRun (a finished run of aMap that is not
    // stale, assertion) in steps that the caller runs on the event loop.
    std::unique_ptr<TMapFilterApplication> BeginApplication(TMindMap* aMap, const TMapFilterMatchRun& aRun);

    // How many times this filter had its evaluator refresh the map's data.
    int GetRefreshCount() const { return FRefreshCount; }

private:
    friend class TMapFilterApplication;

    // The evaluator's data for aMap was taken after the map's last change.
    bool IsDataCurrent(TMindMap* aMap) const;
    // Notes that the evaluator's data matches aMap as it is now.
    void RememberDataStamp(TMindMap* aMap);
    void ForgetMindMap();
    void EnsureMatches(TMindMap* aMap);
    bool MatchesCondition(const TmmTopic* aTopic) const;
    static void MoveHiddenSelection(TMindMap* aMap);

    TMapFilterBaseImplementor* FFilterImplementor;
    QString FFilterSqlWhereClause;
    QVariantList FFilterSqlParams;
    TmmFilterCondition FCondition;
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
    // glyphs), on at most aMaxCount glyphs when that is above 0; True when
    // every topic has been tested.
    bool Step(int aBudgetMs, int aMaxCount = 0);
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

// One application of a filter to a map, in steps. A step sets the
// visibility in the filter of the next part of the topics (the pass order
// backwards: children before their parents, a topic with a visible child
// stays visible) inside one update bracket of the map, lays out what that
// changed, and the map's observers hear of it; between two steps the map is
// whole (a hidden topic may keep a shown child, which the layout and the
// painter allow), keeps its page, and a saved map stays unmodified. The last
// step expands the ancestors of the visible topics (when there is a
// condition), moves a selection that became hidden to a visible neighbour,
// re-arranges, fits the page and reports ustAfterFilter.
//
// Made by TMapFilter::FilterMap (all in one step) and BeginApplication; the
// filter and the map must outlive it. Once something else changed the map
// between two steps (its change count moved), the application is stale and
// must not go on: its topics may be gone.
class TMapFilterApplication {
public:
    // aOrder: the topics in pass order; aTested: their Match fields hold the
    // tests of the condition (else the filter's condition is asked).
    TMapFilterApplication(
        TMapFilter& aFilter, TMindMap* aMap, std::vector<TMapFilterPassNode> aOrder, bool aTested);
    TMapFilterApplication(const TMapFilterApplication&) = delete;
    TMapFilterApplication& operator=(const TMapFilterApplication&) = delete;

    TMindMap* Map() const { return FMap; }
    // One step of about aBudgetMs milliseconds of visibility changes (at
    // least one batch of topics; 0: all of them), of at most aMaxCount
    // topics when that is above 0; True when it was the last.
    bool Step(int aBudgetMs, int aMaxCount = 0);
    bool IsDone() const { return FDone; }
    bool IsStale() const;
    // A visibility changed so far.
    bool Changed() const { return FChanged; }

private:
    TMapFilter& FFilter;
    TMindMap* FMap;
    std::vector<TMapFilterPassNode> FOrder;
    const bool FTested;
    const bool FHasCondition;
    // The map was unmodified before the first step (filtering leaves it so),
    // and the evaluator's data was current then (it stays current: the pass
    // changes nothing the evaluator copies).
    const bool FWasUnmodified;
    const bool FDataCurrent;
    // The topics of FOrder[0, FNext) wait for their visibility.
    qsizetype FNext;
    // The parents to expand in the last step, children's parents first.
    std::vector<TmmTopic*> FToExpand;
    quint64 FChangeCount;
    bool FChanged = false;
    bool FDone = false;
};
