/*
 * Answers filter conditions for a map, either by testing its topics directly or by querying a
 * per-map SQLite mirror. Typed conditions are compiled first, and SQL is written only when that
 * yields nothing. InitFilterImplementor brings a mirror up to date before a pass; later queries
 * reuse it as it stands. Mirrors are keyed by map pointer and stay until ReleaseMindMap or the
 * engine's end.
 */
#include "controller/filter/mtSqlMapFilterU.h"

#include "controller/filter/mtDirectFilterConditionU.h"
#include "controller/filter/mtMapFilterItemU.h"
#include "controller/filter/mtMapFilterMirrorU.h"
#include "model/types/mmSingletonU.h"
#include "platform/mtExceptions.h"

namespace {

TMapFilterSqlImplementor* gSqlImplementor = nullptr;

// Unique per mirror for the life of the process.
QString NewConnectionName()
{
    static quint64 counter = 0;
    // The counter only grows, so a map released and filtered again gets a new name, for example
    // brc-map-filter-2 after brc-map-filter-1.
    return QStringLiteral("brc-map-filter-%1").arg(++counter);
}

// Unit finalization: the engine and the date-range items go at program end.
struct TFinalization {
    ~TFinalization()
    {
        TMapFilterSqlImplementor::ReleaseInstance();
        ReleaseDateRangeFilterItems();
    }
} gFinalization;

} // namespace

TMapFilterSqlImplementor& TMapFilterSqlImplementor::Instance() { return *AccessInstance(1); }

// Request 0 creates nothing, and deleting nullptr is harmless, so this may run when no engine
// exists.
void TMapFilterSqlImplementor::ReleaseInstance() { delete AccessInstance(0); }

TMapFilterSqlImplementor* TMapFilterSqlImplementor::AccessInstance(int aRequest)
{
    return mmAccessInstance(
        gSqlImplementor, aRequest, [] { return new TMapFilterSqlImplementor(TCreateInstance {}); });
}

TMapFilterSqlImplementor::TMapFilterSqlImplementor()
{
    throw Exception(QStringLiteral("Access class TMapFilterSqlImplementor through Instance only"));
}

TMapFilterSqlImplementor::TMapFilterSqlImplementor(TCreateInstance) { }

TMapFilterSqlImplementor::~TMapFilterSqlImplementor()
{
    FMirrors.clear();
    // Without this the global would keep pointing at the freed engine and the next Instance()
    // would return it.
    if (gSqlImplementor == this)
        AccessInstance(2);
}

TMapFilterMirror& TMapFilterSqlImplementor::MirrorOf(const TMindMap* aMindMap)
{
    // The lookup inserts an empty entry for an unknown map. If building the mirror throws, that
    // entry must go, because LastRefreshStats and ConnectionNameOf dereference whatever they find.
    auto& mirror = FMirrors[aMindMap];
    if (!mirror) {
        try {
            mirror = std::make_unique<TMapFilterMirror>(NewConnectionName());
        } catch (...) {
            FMirrors.erase(aMindMap);
            throw;
        }
    }
    return *mirror;
}

void TMapFilterSqlImplementor::InitFilterImplementor(TMindMap* aMindMap)
{
    if (aMindMap)
        MirrorOf(aMindMap).Refresh(aMindMap);
}

std::function<bool(const TmmTopic*)> TMapFilterSqlImplementor::GetTopicMatcher(
    TMindMap*, const TmmFilterCondition& aCondition)
{
    auto direct = TDirectFilterCondition::Compile(aCondition);
    if (!direct)
        return {};
    // The compiled condition moves into the returned function, which keeps it alive between calls.
    return [cond = std::move(*direct)](const TmmTopic* aTopic) { return cond.Matches(aTopic); };
}

QSet<QString> TMapFilterSqlImplementor::GetMatchingTopicIds(
    TMindMap* aMindMap, const QString& aWhereSql, const QVariantList& aParams)
{
    // A blank condition matches no topics, not all of them.
    if (!aMindMap || aWhereSql.trimmed().isEmpty())
        return {};
    TMapFilterMirror& mirror = MirrorOf(aMindMap);
    // Only a never-filled mirror is refreshed here, so edits made since the last refresh stay
    // unseen until InitFilterImplementor runs.
    if (!mirror.IsFilled())
        mirror.Refresh(aMindMap);
    return mirror.Query(aWhereSql, aParams);
}

QSet<QString> TMapFilterSqlImplementor::GetMatchingTopicIds(
    TMindMap* aMindMap, const TmmFilterCondition& aCondition)
{
    if (!aMindMap || aCondition.IsEmpty())
        return {};
    if (const auto direct = TDirectFilterCondition::Compile(aCondition))
        return direct->MatchingIds(aMindMap);
    QString where;
    QVariantList params;
    WriteFilterConditionSql(aCondition, where, params);
    return GetMatchingTopicIds(aMindMap, where, params);
}

void TMapFilterSqlImplementor::ReleaseMindMap(const TMindMap* aMindMap) { FMirrors.erase(aMindMap); }

TMapFilterSqlImplementor::TRefreshStats TMapFilterSqlImplementor::LastRefreshStats(
    const TMindMap* aMindMap) const
{
    // The counts stay 0 when the map has no mirror, the same as after a refresh that changed
    // nothing.
    TRefreshStats stats;
    auto it = FMirrors.find(aMindMap);
    if (it != FMirrors.end()) {
        stats.TopicsWritten = it->second->LastTopicsWritten();
        stats.TopicsDropped = it->second->LastTopicsDropped();
    }
    return stats;
}

QString TMapFilterSqlImplementor::ConnectionNameOf(const TMindMap* aMindMap) const
{
    auto it = FMirrors.find(aMindMap);
    return it == FMirrors.end() ? QString() : it->second->ConnectionName();
}
