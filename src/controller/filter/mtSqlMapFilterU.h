#pragma once

// The SQL filter engine: the evaluator of map filter conditions
// (TMapFilterBaseImplementor, model/filter/mmMapFilterU.h). For every map it filters
// it keeps a mirror of the map's topics in an in-memory SQLite database of its
// own (QtSql, one connection name per map), in five tables:
//
//   topics      ObjId, TaskStatus, TaskPriority, Context, TaskIsMileStone,
//               TaskStartDate, TaskDueDate (Julian day numbers), Text (each
//               line ended by CR LF), Notes (plain text), IsRes
//   hyperlinks  ObjId (of the topic), Caption, Url          one row per link
//   attachments ObjId, Caption, FileName                   one row per file
//   TopicIcons  TopicId, IconGroup (kind 0-11), IconName    one row per icon
//   TopicTags   TopicId, TagName (ASCII case ignored)       one row per tag
//
// A condition written in SQL is the text of an SQL boolean expression over
// these tables, its values bound to "?" parameters. It runs once per filter
// pass as
//   select ObjId from topics where (<condition>)
// into a set of ids. Because the condition may be text someone typed, it runs
// as exactly one statement (a second one is refused) on a connection switched
// to read-only for the query (PRAGMA query_only), so it can select rows and
// nothing else: no writes, no schema changes, no attached databases, no
// pragma statements.
//
// A typed condition (the filter sidebar's) needs no mirror: it is evaluated
// on the topics themselves (TDirectFilterCondition, same results), so typing
// into the sidebar or choosing a tag neither builds nor compares a mirror.
// Only one it cannot take there (a LIKE pattern too long for the database)
// is written in SQL (WriteFilterConditionSql) and run on the mirror.
//
// Refreshing the mirror compares every topic with the row it wrote last time
// and rewrites only the topics that changed (and drops the rows of topics that
// are gone), all in one transaction that is rolled back on failure.
//
// One engine per program (Instance); GUI thread only. The engine must outlive
// every filter that uses it: filters release their map's mirror when they are
// destroyed, and maps free their filter when they are.

#include "model/filter/mmMapFilterU.h"

#include <QString>
#include <map>
#include <memory>

class TMapFilterMirror;

class TMapFilterSqlImplementor : public TMapFilterBaseImplementor {
public:
    // The engine, created on first use.
    static TMapFilterSqlImplementor& Instance();
    // Frees it (its mirrors go with it).
    static void ReleaseInstance();
    // 0: the instance (nullptr when none); 1: created when missing; 2: forgets
    // it. Any other request raises "Illegal request %d in AccessInstance".
    static TMapFilterSqlImplementor* AccessInstance(int aRequest);
    // Always raises "Access class TMapFilterSqlImplementor through Instance only".
    TMapFilterSqlImplementor();
    ~TMapFilterSqlImplementor() override;

    // Creates aMindMap's mirror when missing and brings it up to date.
    void InitFilterImplementor(TMindMap* aMindMap) override;
    // The test of a typed condition on one topic, evaluated on the topics
    // themselves; empty for one that needs the mirror.
    std::function<bool(const TmmTopic*)> GetTopicMatcher(
        TMindMap* aMindMap, const TmmFilterCondition& aCondition) override;
    // The ids of the topics for which aWhereSql holds, on the mirror (filled
    // first when the map has none). Raises Exception with the database's
    // message for a condition that cannot run, a second statement or a
    // parameter count that does not match.
    QSet<QString> GetMatchingTopicIds(
        TMindMap* aMindMap, const QString& aWhereSql, const QVariantList& aParams) override;
    // The ids of the topics for which a typed condition holds: evaluated on
    // the topics where it can be, else written in SQL and run as above.
    QSet<QString> GetMatchingTopicIds(TMindMap* aMindMap, const TmmFilterCondition& aCondition) override;
    void ReleaseMindMap(const TMindMap* aMindMap) override;

    // What the last refresh of aMindMap's mirror wrote: topics written
    // (added or changed) and topics dropped. For tests and benchmarks.
    struct TRefreshStats {
        int TopicsWritten = 0;
        int TopicsDropped = 0;
    };
    TRefreshStats LastRefreshStats(const TMindMap* aMindMap) const;
    // The connection name of aMindMap's mirror; empty when it has none.
    QString ConnectionNameOf(const TMindMap* aMindMap) const;

private:
    struct TCreateInstance { };
    explicit TMapFilterSqlImplementor(TCreateInstance);

    TMapFilterMirror& MirrorOf(const TMindMap* aMindMap);

    std::map<const TMindMap*, std::unique_ptr<TMapFilterMirror>> FMirrors;
};
