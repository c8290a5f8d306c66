#pragma once

// Filter items: the choices a user can filter a map by. An item describes
// itself (text, image, the number of topics it matches) and expresses itself
// as a fragment of a filter condition over the tables of the SQL filter engine
// (mtSqlMapFilterU.h). Names and tags are never written into the fragment: it
// holds "?" parameters, and GetSqlParams gives their values in order, so a
// name with a quote in it is matched literally and cannot change the query.
//
// The filter sidebar lists icon and tag items (owned by a TFilterItemList and
// rebuilt whenever the map's icons, groups or tags change: icon items point
// into the map's icon groups) and joins the fragments of the chosen ones with
// " or " (BuildFilterCondition).
//
// The eight date-range items each say that a date column (its name given by
// the caller, holding Julian day numbers) falls in a named range. Each is a
// single instance reached through Instance; constructing one directly raises
// "Access class <name> through Instance only".

#include "common/MyUtilsLang.h"
#include "kz/KzObjectList.h"
#include "model/mmSingletonU.h"
#include "model/mtCommonTypesU_Icons.h"

#include <QString>
#include <QVariantList>

class TmtGlyphList;
class TmtIconFontImageList;

// The condition fragments of the text box of the filter sidebar (one
// parameter: the LIKE pattern), of a tag item (the tag) and of an icon item
// (the group kind, the icon name). The SQL filter engine evaluates a condition
// made of nothing but these, joined with " or ", on the topics themselves
// (mtDirectFilterConditionU.h).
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

// The fragments of aItems joined with " or ", and their parameters in the
// same order; both empty for no item.
void BuildFilterCondition(const QList<const TBaseFilterItem*>& aItems, const QString& aFieldName,
    QString& aWhereSql, QVariantList& aParams);

// ---------------------------------------------------------------- date ranges

class TBaseDateFilterItem : public TBaseFilterItem {
protected:
    TBaseDateFilterItem() = default;
    // Raises Exception "Access class <aClassName> through Instance only".
    [[noreturn]] static void RaiseDirectCreation(const char* aClassName);
};

// The single-instance scheme and the condition of one date range. Derived
// supplies ClassName, LangKey (its text is the description) and Expression,
// an SQLite date expression in which every "%s" stands for the column.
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
        return u'(' + QString::fromLatin1(Derived::Expression).replace(QStringLiteral("%s"), aFieldName)
            + u')';
    }

protected:
    struct TCreateInstance { };
    explicit TmmTextDateRange(TCreateInstance) { }

private:
    static inline Derived* FInstance = nullptr;
};

#define BRC_DATE_RANGE_ITEM(Name, Key, Expr)                                                                 \
    class Name final : public TmmTextDateRange<Name> {                                                       \
    public:                                                                                                  \
        static constexpr const char* ClassName = #Name;                                                      \
        static constexpr const char* LangKey = Key;                                                          \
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

BRC_DATE_RANGE_ITEM(
    TmmTextDateRangeToday, "drToday", "Julianday(%s, 'start of day') = Julianday('now', 'start of day')")
BRC_DATE_RANGE_ITEM(TmmTextDateRangeTomorrow, "drTomorrow",
    "Julianday(%s, 'start of day') = Julianday('now', 'start of day', '1 day')")
BRC_DATE_RANGE_ITEM(TmmTextDateRangeNext3Days, "drNext3Days",
    "Julianday(%s) between Julianday('now', 'start of day', '1 day') and Julianday('now', 'start of day', "
    "'4 day', '-1 seconds')")
BRC_DATE_RANGE_ITEM(TmmTextDateRangeThisWeek, "drThisWeek",
    "Julianday(%s) between Julianday('now', 'start of day', 'weekday 0', '-7 day') and Julianday('now', "
    "'start of day', 'weekday 0', '-1 seconds')")
BRC_DATE_RANGE_ITEM(TmmTextDateRangeNextWeek, "drNextWeek",
    "Julianday(%s) between Julianday('now', 'start of day', 'weekday 0') and Julianday('now', 'start of "
    "day', 'weekday 0', '7 day', '-1 seconds')")
BRC_DATE_RANGE_ITEM(TmmTextDateRangeThisMonth, "drThisMonth",
    "Julianday(%s) between Julianday('now', 'start of month') and Julianday('now', 'start of month', "
    "'1 month', '-1 seconds')")
BRC_DATE_RANGE_ITEM(TmmTextDateRangeNextMonth, "drNextMonth",
    "Julianday(%s) between Julianday('now', 'start of month', '1 month') and Julianday('now', 'start of "
    "month', '2 month', '-1 seconds')")
BRC_DATE_RANGE_ITEM(TmmTextDateRangeOverDue, "drOverDue", "Julianday(%s) < Julianday('now', 'start of day')")

#undef BRC_DATE_RANGE_ITEM

// Frees the eight date-range instances (at program end).
void ReleaseDateRangeFilterItems();
