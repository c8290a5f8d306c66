#pragma once

// A typed filter condition (TmmFilterCondition, model/filter/mmMapFilterU.h)
// evaluated on the topics themselves, without the SQL mirror: typing into the
// filter sidebar or choosing a tag then costs one walk over the map instead
// of writing (or comparing) a database copy of every topic.
//
// Each term gives exactly what the engine's query of its SQL fragment
// (WriteFilterConditionSql, mtMapFilterItemU.h) gives on the mirror:
//   text  the topic's lines, each ended by CR LF, against the LIKE pattern:
//         "%" any run of characters, "_" one character, ASCII letters
//         compared without case, every other character exactly; no escape;
//         text and pattern read up to a NUL, as the database reads them;
//   tag   one of the topic's tags equal to the value, ASCII case ignored;
//   icon  one of the topic's icons of that group kind with exactly that name;
//   date  the topic's task start or due date, as the Julian day number the
//         engine stores (29221.0, no date, included), against the range
//         computed as SQLite computes it: from the current UTC time
//         ('now'), taken once per condition, as once per query.
// A LIKE pattern SQLite would refuse as too long is not taken: Compile gives
// nothing and the engine runs the query, which reports it.

#include <QSet>
#include <QString>
#include <optional>
#include <vector>

#include "model/filter/mmMapFilterU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicListU.h"

// Calls aVisit for each of aMap's topics the filter engine knows: the central
// topic, the floating topics and all their descendants (callout notes are not
// part of the tree and are left out).
template <class F> void ForEachFilterTreeTopic(const TMindMap* aMap, F&& aVisit)
{
    TmmTopicList top(nullptr, false);
    aMap->GetTopLevelTopicList(&top, 0);
    std::vector<const TmmTopic*> stack;
    for (TmtGlyph* g : top)
        stack.push_back(static_cast<const TmmTopic*>(g));
    while (!stack.empty()) {
        const TmmTopic* t = stack.back();
        stack.pop_back();
        aVisit(t);
        for (const TmmTopic* c = t->GetFirstChild(); c; c = c->GetNextSibling())
            stack.push_back(c);
    }
}

class TDirectFilterCondition {
public:
    // aCondition (not empty) ready to test topics as of now; std::nullopt
    // when it cannot be taken (above). Raises Exception for a condition that
    // cannot be expressed (TmmFilterCondition::RefusalMessage).
    static std::optional<TDirectFilterCondition> Compile(const TmmFilterCondition& aCondition);
    // The same with the current time given: aNowUtcMs milliseconds since
    // 1970-01-01 00:00 UTC (for a date range; the other terms ignore it).
    static std::optional<TDirectFilterCondition> Compile(
        const TmmFilterCondition& aCondition, qint64 aNowUtcMs);

    // Whether the condition holds for aTopic.
    bool Matches(const TmmTopic* aTopic) const;
    // The object ids of aMap's topics (the central topic, the floating
    // topics and their descendants) for which it holds.
    QSet<QString> MatchingIds(const TMindMap* aMap) const;

    // SQLite's LIKE with its defaults ("%", "_", ASCII case ignored, no
    // escape character) of aText against aPattern.
    static bool Like(QStringView aPattern, QStringView aText);
    // SQLite's NOCASE equality: ASCII letters without case, the rest exactly.
    static bool EqualsNoCase(QStringView a, QStringView b);

private:
    enum class TKind { Text, Tag, Icon, Date };
    struct TAlternative {
        TKind Kind = TKind::Text;
        // A date range: the task date (due or start), taken to the start of
        // its day or not, lies in DateLow..DateHigh (Julian day numbers in
        // milliseconds, both included).
        bool DueDate = false;
        bool StartOfDay = false;
        qint64 DateLow = 0;
        qint64 DateHigh = 0;
        QString Value; // the pattern, the tag or the icon name
        int Group = 0; // the icon group kind
        // For a text pattern "%<core>%" whose core holds no wildcard, line
        // break, surrogate or U+FFFD: a match is the core found in one line.
        bool Contains = false;
        QString Core; // the core, ASCII letters in lower case
        bool CoreHasLetter = false;
    };
    static bool LineContains(QStringView aLine, const TAlternative& aAlt);
    // The bounds of aRange as of aNowUtcMs; False when the moment is out of
    // the database's range of dates.
    static bool SetDateRange(TmmFilterDateRange aRange, qint64 aNowUtcMs, TAlternative& aAlt);
    std::vector<TAlternative> FAlternatives;
    mutable QString FTextBuffer;
};
