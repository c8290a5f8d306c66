#pragma once

// A filter condition evaluated on the topics themselves, without the SQL
// mirror: one made of nothing but the text, tag and icon fragments
// (mtMapFilterItemU.h) joined with " or ", which is what the filter sidebar
// and the tag and icon items build. Typing into the sidebar or choosing a tag
// then costs one walk over the map instead of writing (or comparing) a
// database copy of every topic.
//
// Each alternative gives exactly what the engine's query gives for the same
// text and values:
//   text  the topic's lines, each ended by CR LF, against the LIKE pattern:
//         "%" any run of characters, "_" one character, ASCII letters
//         compared without case, every other character exactly; no escape;
//   tag   one of the topic's tags equal to the value, ASCII case ignored;
//   icon  one of the topic's icons of that group kind with exactly that name.
//   date  a date-range item's fragment (mtMapFilterItemU.h) over the column
//         TaskStartDate or TaskDueDate: the topic's task date, as the Julian
//         day number the engine stores (29221.0, no date, included), against
//         the range computed as SQLite computes it: from the current UTC
//         time ('now'), taken once per condition, as once per query.
// A NULL value matches nothing, as in SQL. Anything else (other fragments,
// other joins, values of other types, a pattern SQLite would refuse as too
// long) is not taken: Parse gives nothing and the engine runs the query.

#include <QSet>
#include <QString>
#include <QVariantList>
#include <optional>
#include <vector>

#include "model/TMindMap.h"
#include "model/TmmTopic.h"
#include "model/mmTopicListU.h"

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
    // The condition for aWhereSql with aParams, when it is one of the forms
    // above; std::nullopt otherwise.
    static std::optional<TDirectFilterCondition> Parse(const QString& aWhereSql, const QVariantList& aParams);
    // The same with the current time given: aNowUtcMs milliseconds since
    // 1970-01-01 00:00 UTC (for a date range; the other forms ignore it).
    static std::optional<TDirectFilterCondition> Parse(
        const QString& aWhereSql, const QVariantList& aParams, qint64 aNowUtcMs);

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
        bool Never = false; // a NULL value
        // For a text pattern "%<core>%" whose core holds no wildcard, line
        // break, surrogate or U+FFFD: a match is the core found in one line.
        bool Contains = false;
        QString Core; // the core, ASCII letters in lower case
        bool CoreHasLetter = false;
    };
    static bool LineContains(QStringView aLine, const TAlternative& aAlt);
    // A date-range fragment (False for anything else) as of aNowUtcMs.
    static bool ParseDateRange(const QString& aPiece, qint64 aNowUtcMs, TAlternative& aAlt);
    std::vector<TAlternative> FAlternatives;
    mutable QString FTextBuffer;
};
