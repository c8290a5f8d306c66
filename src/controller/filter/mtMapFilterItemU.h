#pragma once

// Filter items: the choices a user can filter a map by. An item describes
// itself (text, image, the number of topics it matches) and expresses itself
// as a term of a typed condition (GetFilterTerm, model/filter/mmMapFilterU.h), and,
// for the SQL filter engine's database copy (mtSqlMapFilterU.h), as the same
// test written as a fragment of an SQL condition. Names and tags are never
// written into the fragment: it holds "?" parameters, and GetSqlParams gives
// their values in order, so a name with a quote in it is matched literally
// and cannot change the query.
//
// The filter sidebar lists icon and tag items (owned by a TFilterItemList and
// rebuilt whenever the map's icons, groups or tags change: icon items point
// into the map's icon groups) and joins the terms of the chosen ones as
// alternatives (BuildFilterCondition).
//
// The eight date-range items each say that a date column (its name given by
// the caller, holding Julian day numbers) falls in a named range. Each is a
// single instance reached through Instance; constructing one directly raises
// "Access class <name> through Instance only".

#include "common/MyUtilsLang.h"
#include "kz/KzObjectList.h"
#include "model/filter/mmMapFilterU.h"
#include "model/types/mmSingletonU.h"
#include "model/types/mtCommonTypesU_Icons.h"

#include <QString>
#include <QVariantList>
#include <optional>

class TmtGlyphList;
class TmtIconFontImageList;

// The SQL condition fragments of the typed terms Text Like (one parameter:
// the LIKE pattern), Tag Equals (the tag) and Icon Equals (the group kind,
// the icon name); a tag item and an icon item write theirs.
inline constexpr char kTextLikeSqlFragment[] = "((Text like ?))";
inline constexpr char kTagSqlFragment[]
    = "(ObjId in (select distinct TopicId from TopicTags where (TagName = ?)))";
inline constexpr char kIconSqlFragment[]
    = "(ObjId in (select distinct TopicId from TopicIcons where (IconGroup = ?) and (IconName = ?)))";

class TBaseFilterItem {
public:
    TBaseFilterItem() = default;
    virtual ~TBaseFilterItem() = default;
    TBaseFilterItem(const TBaseFilterItem&) = delete;
    TBaseFilterItem& operator=(const TBaseFilterItem&) = delete;

    // The number of topics the item matches (0 after construction).
    virtual int GetMatchedCount() const { return FMatchedCount; }
    virtual void SetMatchedCount(int aValue) { FMatchedCount = aValue; }
    // The display text; empty here.
    virtual QString GetDesc() const { return QString(); }
    // The condition fragment, enclosed in one pair of parentheses; empty here.
    // aFieldName names the column a date item tests; other items ignore it.
    virtual QString GetTopicVisibilityCheckSqlWhereClause(const QString& aFieldName) const;
    // The values of the fragment's "?" parameters, in order; none here.
    virtual QVariantList GetSqlParams() const { return QVariantList(); }
    // The term of a typed condition that tests what the fragment tests; none
    // here. aDateField (TaskStartDate or TaskDueDate) is the date a date item
    // tests; other items ignore it.
    virtual std::optional<TmmFilterTerm> GetFilterTerm(TmmFilterField aDateField) const;
    // The image list of the row image (not owned) and the image's index; none
    // and -1 here.
    virtual TmtIconFontImageList* GetImages() const { return nullptr; }
    virtual int GetImageIndex() const { return -1; }

private:
    int FMatchedCount = 0;
};

// A catalogue icon of one of the map's icon groups.
class TIconFilterItem : public TBaseFilterItem {
public:
    // The group and the icon belong to the map (not owned).
    TIconFilterItem(TmmIconGroup* AIconGroup, TmmIconItem* AIconItem, int aMatchedCount);

    TmmIconGroup* IconGroup() const { return FIconGroup; }
    TmmIconItem* IconItem() const { return FIconItem; }

    // The icon's name.
    QString GetDesc() const override;
    // "(ObjId in (select distinct TopicId from TopicIcons where (IconGroup = ?)
    // and (IconName = ?)))" with the group's kind number (0-11) and the icon name.
    QString GetTopicVisibilityCheckSqlWhereClause(const QString& aFieldName) const override;
    QVariantList GetSqlParams() const override;
    // Icon Equals with the group's kind number and the icon name.
    std::optional<TmmFilterTerm> GetFilterTerm(TmmFilterField aDateField) const override;
    // The group's small icon-font image list; the icon's position in the group
    // (name compared ignoring case), -1 without a group.
    TmtIconFontImageList* GetImages() const override;
    int GetImageIndex() const override;

    // The icons of kind aIconGroupType named exactly aIconName (case-sensitive)
    // over the topics of aTopicList: with one icon per kind per topic, the
    // number of matching topics.
    static int CheckMatchdTopicCount(
        const TmtGlyphList* aTopicList, TmmUserIconGroupType aIconGroupType, const QString& aIconName);

private:
    // The group's kind number; igtUndefined without a group.
    int GroupKind() const;

    TmmIconGroup* FIconGroup;
    TmmIconItem* FIconItem;
};

// A tag.
class TTagFilterItem : public TBaseFilterItem {
public:
    TTagFilterItem(const QString& aTag, int aMatchedCount);

    const QString& Tag() const { return FTag; }

    // The tag.
    QString GetDesc() const override { return FTag; }
    // "(ObjId in (select distinct TopicId from TopicTags where (TagName = ?)))"
    // with the tag (tags compare ignoring the case of ASCII letters, as topics
    // keep them).
    QString GetTopicVisibilityCheckSqlWhereClause(const QString& aFieldName) const override;
    QVariantList GetSqlParams() const override { return { FTag }; }
    // Tag Equals with the tag.
    std::optional<TmmFilterTerm> GetFilterTerm(TmmFilterField aDateField) const override;

    // The topics of aTopicList that carry the tag.
    static int CheckMatchdTopicCount(const TmtGlyphList* aTopicList, const QString& aTagName);

private:
    QString FTag;
};

// The items of the filter sidebar (owned).
class TFilterItemList : public TKzObjectList<TBaseFilterItem> {
public:
    using TKzObjectList::TKzObjectList;
};

// The terms of aItems (those that have one), in order, as alternatives;
// aDateField as for GetFilterTerm. Empty for no item.
TmmFilterCondition BuildFilterCondition(
    const QList<const TBaseFilterItem*>& aItems, TmmFilterField aDateField);

// aCondition (expressible, else Exception) written for the SQL filter
// engine's database copy: each term's fragment (the items' fragments; a date
// range over the column TaskStartDate or TaskDueDate) joined with " or ", and
// the values of their parameters in the same order. Both empty for an empty
// condition.
void WriteFilterConditionSql(const TmmFilterCondition& aCondition, QString& aWhereSql, QVariantList& aParams);

// ---------------------------------------------------------------- date ranges

class TBaseDateFilterItem : public TBaseFilterItem {
protected:
    TBaseDateFilterItem() = default;
    // Raises Exception "Access class <aClassName> through Instance only".
    [[noreturn]] static void RaiseDirectCreation(const char* aClassName);

public:
    // The fragment of a range's SQLite date expression aExpression over the
    // column aFieldName: every "%s" replaced, the whole in one pair of
    // parentheses.
    static QString DateRangeSql(const char* aExpression, const QString& aFieldName);
};

// The single-instance scheme and the condition of one date range. Derived
// supplies ClassName, LangKey (its text is the description), Range (its
// typed term's range) and Expression, an SQLite date expression in which
// every "%s" stands for the column.
template <class Derived> class TmmTextDateRange : public TBaseDateFilterItem {
public:
    // Always raises (the instance comes from Instance).
    TmmTextDateRange() { RaiseDirectCreation(Derived::ClassName); }
    ~TmmTextDateRange() override
    {
        if (FInstance == this)
            FInstance = nullptr;
    }

    static Derived& Instance() { return *AccessInstance(1); }
    // Frees the instance (the destructor forgets it).
    static void ReleaseInstance() { delete FInstance; }
    // 0: the instance (nullptr when none); 1: created when missing; 2: forgets
    // it. Any other request raises "Illegal request %d in AccessInstance".
    static Derived* AccessInstance(int aRequest)
    {
        return mmAccessInstance(FInstance, aRequest, [] { return new Derived(TCreateInstance {}); });
    }

    QString GetDesc() const override { return GetLangStr(QString::fromLatin1(Derived::LangKey)); }
    QString GetTopicVisibilityCheckSqlWhereClause(const QString& aFieldName) const override
    {
        return DateRangeSql(Derived::Expression, aFieldName);
    }
    // aDateField InDateRange Range.
    std::optional<TmmFilterTerm> GetFilterTerm(TmmFilterField aDateField) const override
    {
        return TmmFilterCondition::DateIn(aDateField, Derived::Range);
    }

protected:
    struct TCreateInstance { };
    explicit TmmTextDateRange(TCreateInstance) { }

private:
    static inline Derived* FInstance = nullptr;
};

#define BRC_DATE_RANGE_ITEM(Name, Id, Key, Expr)                                                             \
    class Name final : public TmmTextDateRange<Name> {                                                       \
    public:                                                                                                  \
        static constexpr const char* ClassName = #Name;                                                      \
        static constexpr const char* LangKey = Key;                                                          \
        static constexpr TmmFilterDateRange Range = TmmFilterDateRange::Id;                                  \
        static constexpr const char* Expression = Expr;                                                      \
        /* Always raises: the instance comes from Instance. */                                               \
        Name() = default;                                                                                    \
                                                                                                             \
    private:                                                                                                 \
        friend class TmmTextDateRange<Name>;                                                                 \
        explicit Name(TCreateInstance t)                                                                     \
            : TmmTextDateRange(t)                                                                            \
        {                                                                                                    \
        }                                                                                                    \
    };

BRC_DATE_RANGE_ITEM(TmmTextDateRangeToday, Today, "drToday",
    "Julianday(%s, 'start of day') = Julianday('now', 'start of day')")
BRC_DATE_RANGE_ITEM(TmmTextDateRangeTomorrow, Tomorrow, "drTomorrow",
    "Julianday(%s, 'start of day') = Julianday('now', 'start of day', '1 day')")
BRC_DATE_RANGE_ITEM(TmmTextDateRangeNext3Days, Next3Days, "drNext3Days",
    "Julianday(%s) between Julianday('now', 'start of day', '1 day') and Julianday('now', 'start of day', "
    "'4 day', '-1 seconds')")
BRC_DATE_RANGE_ITEM(TmmTextDateRangeThisWeek, ThisWeek, "drThisWeek",
    "Julianday(%s) between Julianday('now', 'start of day', 'weekday 0', '-7 day') and Julianday('now', "
    "'start of day', 'weekday 0', '-1 seconds')")
BRC_DATE_RANGE_ITEM(TmmTextDateRangeNextWeek, NextWeek, "drNextWeek",
    "Julianday(%s) between Julianday('now', 'start of day', 'weekday 0') and Julianday('now', 'start of "
    "day', 'weekday 0', '7 day', '-1 seconds')")
BRC_DATE_RANGE_ITEM(TmmTextDateRangeThisMonth, ThisMonth, "drThisMonth",
    "Julianday(%s) between Julianday('now', 'start of month') and Julianday('now', 'start of month', "
    "'1 month', '-1 seconds')")
BRC_DATE_RANGE_ITEM(TmmTextDateRangeNextMonth, NextMonth, "drNextMonth",
    "Julianday(%s) between Julianday('now', 'start of month', '1 month') and Julianday('now', 'start of "
    "month', '2 month', '-1 seconds')")
BRC_DATE_RANGE_ITEM(
    TmmTextDateRangeOverDue, OverDue, "drOverDue", "Julianday(%s) < Julianday('now', 'start of day')")

#undef BRC_DATE_RANGE_ITEM

// Frees the eight date-range instances (at program end).
void ReleaseDateRangeFilterItems();
