#include "controller/filter/mtMapFilterItemU.h"

#include "model/TmmTopic.h"
#include "model/mmIconU.h"
#include "model/mtCommonTypesU_Tags.h"
#include "platform/mtExceptions.h"

// ---------------------------------------------------------------- base

QString TBaseFilterItem::GetTopicVisibilityCheckSqlWhereClause(const QString&) const { return QString(); }

// ---------------------------------------------------------------- icons

TIconFilterItem::TIconFilterItem(TmmIconGroup* AIconGroup, TmmIconItem* AIconItem, int aMatchedCount)
    : FIconGroup(AIconGroup)
    , FIconItem(AIconItem)
{
    SetMatchedCount(aMatchedCount);
}

QString TIconFilterItem::GetDesc() const { return FIconItem ? FIconItem->IconName() : QString(); }

QString TIconFilterItem::GetTopicVisibilityCheckSqlWhereClause(const QString&) const
{
    return QString::fromLatin1(kIconSqlFragment);
}

QVariantList TIconFilterItem::GetSqlParams() const
{
    return { FIconGroup ? int(FIconGroup->GroupType()) : int(igtUndefined), GetDesc() };
}

TmtIconFontImageList* TIconFilterItem::GetImages() const
{
    return FIconGroup ? &FIconGroup->SmallImageList() : nullptr;
}

int TIconFilterItem::GetImageIndex() const
{
    return FIconGroup ? FIconGroup->Icons().IndexOfIconName(GetDesc(), false) : -1;
}

int TIconFilterItem::CheckMatchdTopicCount(
    const TmtGlyphList* aTopicList, TmmUserIconGroupType aIconGroupType, const QString& aIconName)
{
    int count = 0;
    if (!aTopicList)
        return count;
    for (TmtGlyph* g : *aTopicList) {
        const auto* t = dynamic_cast<const TmmTopic*>(g);
        if (!t || !t->HasIcon())
            continue;
        const TmmIconList* icons = t->GetIcons();
        for (int i = 0; i < icons->Count(); ++i) {
            const TmmIcon* icon = icons->Items(i);
            if (icon->UserIconGroupType() == aIconGroupType && icon->IconName() == aIconName)
                ++count;
        }
    }
    return count;
}

// ---------------------------------------------------------------- tags

TTagFilterItem::TTagFilterItem(const QString& aTag, int aMatchedCount)
    : FTag(aTag)
{
    SetMatchedCount(aMatchedCount);
}

QString TTagFilterItem::GetTopicVisibilityCheckSqlWhereClause(const QString&) const
{
    return QString::fromLatin1(kTagSqlFragment);
}

int TTagFilterItem::CheckMatchdTopicCount(const TmtGlyphList* aTopicList, const QString& aTagName)
{
    int count = 0;
    if (!aTopicList)
        return count;
    for (TmtGlyph* g : *aTopicList)
        if (const auto* t = dynamic_cast<const TmmTopic*>(g);
            t && t->GetTags() && t->GetTags()->ContainsTag(aTagName))
            ++count;
    return count;
}

// ---------------------------------------------------------------- joining

void BuildFilterCondition(const QList<const TBaseFilterItem*>& aItems, const QString& aFieldName,
    QString& aWhereSql, QVariantList& aParams)
{
    aWhereSql.clear();
    aParams.clear();
    for (const TBaseFilterItem* item : aItems) {
        const QString fragment = item ? item->GetTopicVisibilityCheckSqlWhereClause(aFieldName) : QString();
        if (fragment.isEmpty())
            continue;
        if (!aWhereSql.isEmpty())
            aWhereSql += QStringLiteral(" or ");
        aWhereSql += fragment;
        aParams += item->GetSqlParams();
    }
}

// ---------------------------------------------------------------- date ranges

void TBaseDateFilterItem::RaiseDirectCreation(const char* aClassName)
{
    throw Exception(
        QStringLiteral("Access class %1 through Instance only").arg(QString::fromLatin1(aClassName)));
}

void ReleaseDateRangeFilterItems()
{
    TmmTextDateRangeToday::ReleaseInstance();
    TmmTextDateRangeTomorrow::ReleaseInstance();
    TmmTextDateRangeNext3Days::ReleaseInstance();
    TmmTextDateRangeThisWeek::ReleaseInstance();
    TmmTextDateRangeNextWeek::ReleaseInstance();
    TmmTextDateRangeThisMonth::ReleaseInstance();
    TmmTextDateRangeNextMonth::ReleaseInstance();
    TmmTextDateRangeOverDue::ReleaseInstance();
}
