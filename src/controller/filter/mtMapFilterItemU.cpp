/*
 * Turns filter choices into conditions in two parallel forms: typed terms, and SQL text with a
 * separate list of parameter values. BuildFilterCondition joins the items' terms as alternatives,
 * and WriteFilterConditionSql writes such a condition out as SQL from the same fragment constants
 * the icon and tag items use, so both routes test the same thing. Parameter values must follow the
 * order of the "?" marks across the whole text.
 */
#include "controller/filter/mtMapFilterItemU.h"

#include "model/topic/TmmTopic.h"
#include "model/types/mmIconU.h"
#include "model/types/mtCommonTypesU_Tags.h"
#include "platform/mtExceptions.h"

#include <array>

// ---------------------------------------------------------------- base

QString TBaseFilterItem::GetTopicVisibilityCheckSqlWhereClause(const QString&) const { return QString(); }

std::optional<TmmFilterTerm> TBaseFilterItem::GetFilterTerm(TmmFilterField) const { return std::nullopt; }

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

int TIconFilterItem::GroupKind() const
{
    // Has to agree with the number the mirror stores in TopicIcons.IconGroup from a topic icon's
    // own group type, or the SQL test finds nothing.
    return FIconGroup ? int(FIconGroup->GroupType()) : int(igtUndefined);
}

// The group kind comes first because IconGroup = ? stands before IconName = ? in the fragment.
QVariantList TIconFilterItem::GetSqlParams() const { return { GroupKind(), GetDesc() }; }

std::optional<TmmFilterTerm> TIconFilterItem::GetFilterTerm(TmmFilterField) const
{
    return TmmFilterCondition::IconEquals(GroupKind(), GetDesc());
}

TmtIconFontImageList* TIconFilterItem::GetImages() const
{
    return FIconGroup ? &FIconGroup->SmallImageList() : nullptr;
}

int TIconFilterItem::GetImageIndex() const
{
    return FIconGroup ? FIconGroup->Icons().IndexOfIconName(GetDesc(), false) : -1;
}

// Adds 1 per icon, so a topic with two icons of this kind and name would count as 2. Glyphs that
// are not topics are skipped, and a null list gives 0.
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

std::optional<TmmFilterTerm> TTagFilterItem::GetFilterTerm(TmmFilterField) const
{
    return TmmFilterCondition::TagEquals(FTag);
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

TmmFilterCondition BuildFilterCondition(
    const QList<const TBaseFilterItem*>& aItems, TmmFilterField aDateField)
{
    TmmFilterCondition condition;
    // Null items and items without a term are passed over, so a list that is not empty can still
    // give an empty condition.
    for (const TBaseFilterItem* item : aItems)
        if (const std::optional<TmmFilterTerm> term = item ? item->GetFilterTerm(aDateField) : std::nullopt)
            condition.Or(*term);
    return condition;
}

namespace {

// The date-range items' expressions, indexed by their TmmFilterDateRange.
template <class... Items> constexpr std::array<const char*, sizeof...(Items)> DateRangeExpressions()
{
    // Slots start as null and each item fills the one its Range selects, so the order of the
    // template arguments does not matter, but the Range values must be distinct and below the
    // number of items.
    std::array<const char*, sizeof...(Items)> expressions {};
    ((expressions[size_t(Items::Range)] = Items::Expression), ...);
    return expressions;
}

// A new date range has to be listed here too: WriteFilterConditionSql indexes this table by
// term.Range without a bounds check.
constexpr auto kDateRangeExpressions = DateRangeExpressions<TmmTextDateRangeToday, TmmTextDateRangeTomorrow,
    TmmTextDateRangeNext3Days, TmmTextDateRangeThisWeek, TmmTextDateRangeNextWeek, TmmTextDateRangeThisMonth,
    TmmTextDateRangeNextMonth, TmmTextDateRangeOverDue>();

} // namespace

void WriteFilterConditionSql(const TmmFilterCondition& aCondition, QString& aWhereSql, QVariantList& aParams)
{
    // Checked before the outputs are cleared, so a condition that raises leaves the caller's text
    // and values as they were.
    aCondition.CheckExpressible();
    aWhereSql.clear();
    aParams.clear();
    for (const TmmFilterTerm& term : aCondition.Terms()) {
        // Tag a followed by icon x of group 2 gives the tag fragment, " or ", then the icon
        // fragment, with a, 2, x in aParams.
        if (!aWhereSql.isEmpty())
            aWhereSql += QStringLiteral(" or ");
        switch (term.Field) {
        case TmmFilterField::Text:
            aWhereSql += QLatin1StringView(kTextLikeSqlFragment);
            aParams << term.Value;
            break;
        case TmmFilterField::Tag:
            aWhereSql += QLatin1StringView(kTagSqlFragment);
            aParams << term.Value;
            break;
        case TmmFilterField::Icon:
            aWhereSql += QLatin1StringView(kIconSqlFragment);
            aParams << term.IconGroup << term.Value;
            break;
        case TmmFilterField::TaskStartDate:
        case TmmFilterField::TaskDueDate:
            // Adds nothing to aParams: a column name cannot be a "?" parameter, so it is written
            // into the text from one of two literals.
            aWhereSql += TBaseDateFilterItem::DateRangeSql(kDateRangeExpressions[size_t(term.Range)],
                term.Field == TmmFilterField::TaskDueDate ? QStringLiteral("TaskDueDate")
                                                          : QStringLiteral("TaskStartDate"));
            break;
        }
    }
}

// ---------------------------------------------------------------- date ranges

void TBaseDateFilterItem::RaiseDirectCreation(const char* aClassName)
{
    throw Exception(
        QStringLiteral("Access class %1 through Instance only").arg(QString::fromLatin1(aClassName)));
}

QString TBaseDateFilterItem::DateRangeSql(const char* aExpression, const QString& aFieldName)
{
    // "Julianday(%s) < 5" over TaskDueDate becomes "(Julianday(TaskDueDate) < 5)"; the parentheses
    // keep the range a single operand when it is joined with others.
    return u'(' + QString::fromLatin1(aExpression).replace(QStringLiteral("%s"), aFieldName) + u')';
}

void ReleaseDateRangeFilterItems()
{
    // Deleting an instance that was never created does nothing, and the destructor resets the
    // pointer, so a second call has no effect. References obtained from Instance are invalid
    // afterwards.
    TmmTextDateRangeToday::ReleaseInstance();
    TmmTextDateRangeTomorrow::ReleaseInstance();
    TmmTextDateRangeNext3Days::ReleaseInstance();
    TmmTextDateRangeThisWeek::ReleaseInstance();
    TmmTextDateRangeNextWeek::ReleaseInstance();
    TmmTextDateRangeThisMonth::ReleaseInstance();
    TmmTextDateRangeNextMonth::ReleaseInstance();
    TmmTextDateRangeOverDue::ReleaseInstance();
}
