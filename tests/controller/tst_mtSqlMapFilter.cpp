// The map filter (visibility pass, when the mirror is refreshed), the SQL
// filter engine (its tables, bound values, a user condition that tries to do
// more than select) and the filter items.

#include "BrcMapBuilder.h"
#include "BrcTest.h"
#include "controller/filter/mtDirectFilterConditionU.h"
#include "controller/filter/mtMapFilterItemU.h"
#include "controller/filter/mtSqlMapFilterU.h"
#include "kz/KzDateTimeUtilsU.h"
#include "model/commands/mmTopicAttrCommandsU.h"
#include "model/commands/mmTopicCommandsU.h"
#include "model/commands/mtShapeCommands.h"
#include "model/filter/mmMapFilterU.h"
#include "model/map/TMindMap.h"
#include "model/map/mmMapCompanionsU.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmHyperlinkU.h"
#include "model/types/mmIconU.h"
#include "model/types/mtCommonTypesU_Tags.h"
#include "platform/mtExceptions.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>
#include <map>

// Filters small maps in two ways: by typed conditions answered from the topics themselves, and by
// SQL text with bound values that runs on a mirror database of the map. The fixture builds the
// map, and its Apply functions put a condition into the map's current filter and let the map apply
// it; the tests then read the visible topics, the mirror's tables and the refresh counters. Where
// both ways can express a condition, some tests run it through both and demand the same topics.
// The engine is one shared instance that keeps a connection of its own for each mirrored map.
Q_DECLARE_METATYPE(TmmFilterField)
Q_DECLARE_METATYPE(TmmFilterOp)

namespace {

// Keeps the order given. Visible returns its names sorted, so lists meant for comparison with it
// have to be written in that order too, as A, A1, A2, A2a, B, F, Root.
QStringList Names(std::initializer_list<const char*> aNames)
{
    QStringList list;
    for (const char* n : aNames)
        list << QString::fromLatin1(n);
    return list;
}

// A map: Root - A (A1, A2 - A2a), B; floating F. Keys of Topics: the texts.
struct TFilterFixture {
    std::unique_ptr<TMindMap> Map = std::make_unique<TMindMap>(true, true);
    // Plain pointers that the fixture does not delete. The key stays the text the topic was
    // created with, also after a test changes the shape text. A test that removes a topic has to
    // erase its entry before it calls Visible again, because Visible dereferences each pointer.
    std::map<QString, TmmTopic*> Topics;

    TFilterFixture()
    {
        TmmTopic* root = Map->AddRootTopic();
        Topics[QStringLiteral("Root")] = root;
        TmmTopic* a = Add(root, QStringLiteral("A"));
        Add(a, QStringLiteral("A1"));
        TmmTopic* a2 = Add(a, QStringLiteral("A2"));
        Add(a2, QStringLiteral("A2a"));
        Add(root, QStringLiteral("B"));
        // F hangs under no other topic, so a match on F keeps no ancestor such as A visible with
        // it, and a match elsewhere in the tree does not keep F.
        auto* floating = new TmmTopic(Map.get(), false, true);
        auto cmd = std::make_unique<TmmAddNewFloatingTopicCmd>(Map.get(), floating);
        floating->SetLevel(1);
        floating->SetShapeText(QStringLiteral("F"));
        floating->SetLeft(1);
        floating->SetTop(1);
        floating->CalcMarginAndSize();
        Map->ExecuteCommand(std::move(cmd));
        Topics[QStringLiteral("F")] = floating;
    }
    ~TFilterFixture() { Map.reset(); }

    // The text doubles as the key, so it has to be unique within the fixture: a second topic of
    // the same text would replace the first in Topics and make Topics.size() smaller than the
    // number of topics in the map.
    TmmTopic* Add(TmmTopic* aParent, const QString& aText)
    {
        TmmTopic* t = BrcTest::InsertChild(*Map, aParent, nullptr, msRight, aText);
        Topics[aText] = t;
        return t;
    }
    // at() throws for a text that is not a key, so a mistyped name ends the test instead of
    // quietly adding a null topic to the table.
    TmmTopic* T(const char* aText) { return Topics.at(QString::fromLatin1(aText)); }

    // Sets the map's filter to aWhere / aParams and applies it.
    bool Apply(const QString& aWhere, const QVariantList& aParams = {})
    {
        // The filter is created once and reused by later calls, so its refresh count and its last
        // condition carry over from one application to the next. The tests that compare refresh
        // counts depend on this.
        if (!Map->GetCurrMapFilter())
            Map->SetCurrMapFilter(std::make_unique<TMapFilter>(&TMapFilterSqlImplementor::Instance()));
        // Clause and values are both replaced on each call. Values left from an earlier condition
        // would otherwise meet a clause with a different number of question marks.
        Map->GetCurrMapFilter()->SetFilterSqlWhereClause(aWhere);
        Map->GetCurrMapFilter()->SetFilterSqlParams(aParams);
        // The result tells whether the pass changed anything: lifting a filter that hid topics
        // gives true, and applying the same thing again gives false.
        return Map->ApplyFilter();
    }
    // The tag written as a condition of its own, which the engine runs on
    // the mirror (a tag item's condition it answers from the topics).
    bool ApplyMirrorTag(const QString& aTag)
    {
        // The tag travels as a bound value and is not pasted into the text, so quotes in it need
        // no escaping.
        return Apply(
            QStringLiteral("(ObjId in (select TopicId from TopicTags where TagName = ?))"), { aTag });
    }
    // Sets the map's filter to the typed aCondition and applies it.
    bool ApplyTyped(const TmmFilterCondition& aCondition)
    {
        if (!Map->GetCurrMapFilter())
            Map->SetCurrMapFilter(std::make_unique<TMapFilter>(&TMapFilterSqlImplementor::Instance()));
        // SetCondition throws on a condition that cannot be expressed, so in that case ApplyFilter
        // is not reached and the map stays as it was.
        Map->GetCurrMapFilter()->SetCondition(aCondition);
        return Map->ApplyFilter();
    }
    // The sidebar's condition for aText typed and aItem chosen.
    bool ApplySidebar(const QString& aText, const TBaseFilterItem* aItem = nullptr)
    {
        TmmFilterCondition condition;
        // Percent and underscore in the typed text keep their meaning as wildcards: "pla_n"
        // becomes "%pla_n%", where the underscore stands for exactly one character.
        if (!aText.isEmpty())
            condition.Or(TmmFilterCondition::TextLike(u'%' + aText + u'%'));
        // The term is dereferenced unchecked, so aItem has to be an item that has one. Text and
        // item are alternatives: a topic that meets either of them matches.
        if (aItem)
            condition.Or(*aItem->GetFilterTerm(TmmFilterField::TaskDueDate));
        return ApplyTyped(condition);
    }
    bool ApplyItem(const TBaseFilterItem& aItem)
    {
        // The date field only matters to date-range items. A tag or icon item yields a term on its
        // own field, whichever date field is passed here.
        return ApplyTyped(BuildFilterCondition({ &aItem }, TmmFilterField::TaskDueDate));
    }
    // The texts of the topics visible in the filter, sorted.
    QStringList Visible()
    {
        QStringList names;
        // The sorting comes from std::map, which walks its keys in ascending order.
        for (const auto& [name, t] : Topics)
            if (t->GetVisibleInFilter())
                names << name;
        return names;
    }
    QSqlDatabase Mirror() const
    {
        // Only meaningful once a condition has run on the mirror. Before that the engine has no
        // connection for the map and returns an empty name.
        return QSqlDatabase::database(TMapFilterSqlImplementor::Instance().ConnectionNameOf(Map.get()));
    }
    QVariant Scalar(const QString& aSql) const
    {
        QSqlQuery q(Mirror());
        // An SQL error and an empty result both come back as an invalid QVariant, which toInt
        // turns into 0. An expected count of 0 would therefore not tell a failed query from an
        // empty table.
        if (!q.exec(aSql) || !q.next())
            return QVariant();
        return q.value(0);
    }
};

void AddFilterIcon(TmmTopic* aTopic, TmmUserIconGroupType aType, const QString& aGroup, const QString& aName)
{
    auto icon = std::make_unique<TmmIcon>(aType);
    icon->SetGroupName(aGroup);
    icon->SetIconName(aName);
    // The icon is handed over with its unique_ptr, so the command owns it from here on.
    aTopic->GetDoc()->ExecuteCommand(std::make_unique<TmmAddLegacyIconCmd>(aTopic, std::move(icon), -1));
}

// Records the change kinds of every notification pass.
class TKindsObserver : public IMindMapViewObserver {
public:
    // Kinds add up over all passes, so a test has to reset this just before the step it wants to
    // watch.
    TUpdateStatusTypes Seen;
    void OnMindMapViewStateChanged(TUpdateStatusTypes& aStatus, TmtGlyphList*, TmtDrawingDoc*) override
    {
        // The set is probed kind by kind with the numbers 0 to 49; a kind numbered 50 or higher
        // would go unnoticed.
        for (int k = 0; k < 50; ++k)
            if (aStatus.Contains(TUpdateStatusType(k)))
                Seen.Include(TUpdateStatusType(k));
    }
};

// A moment as TDateTime (days since 1899-12-30, local as the topics keep it).
double FilterDay(int aYear, int aMonth, int aDay, int aHour = 0, int aMinute = 0)
{
    // Whole days come from the difference of two Julian day numbers, the time from minutes over
    // 1440. 15 May 2024, 18:00 gives 45427 + 1080 / 1440 = 45427.75, and 1 January 1970 gives
    // 25569.
    return double(QDate(aYear, aMonth, aDay).toJulianDay() - QDate(1899, 12, 30).toJulianDay())
        + (aHour * 60 + aMinute) / 1440.0;
}

// Milliseconds since 1970-01-01 00:00 UTC.
qint64 FilterNowMs(int aYear, int aMonth, int aDay, int aHour = 0, int aMinute = 0)
{
    // Built in UTC, so the fixed moments of the data rows are the same on a machine in any time
    // zone.
    return QDateTime(QDate(aYear, aMonth, aDay), QTime(aHour, aMinute), Qt::UTC).toMSecsSinceEpoch();
}

// The date-range item with the given description (nullptr when none).
const TBaseFilterItem* DateItem(const QString& aRange)
{
    const QList<const TBaseFilterItem*> items { &TmmTextDateRangeToday::Instance(),
        &TmmTextDateRangeTomorrow::Instance(), &TmmTextDateRangeNext3Days::Instance(),
        &TmmTextDateRangeThisWeek::Instance(), &TmmTextDateRangeNextWeek::Instance(),
        &TmmTextDateRangeThisMonth::Instance(), &TmmTextDateRangeNextMonth::Instance(),
        &TmmTextDateRangeOverDue::Instance() };
    // Compared with the item's description letter by letter, so aRange has to be spelled as in
    // "Next 3 Days".
    for (const TBaseFilterItem* item : items)
        if (item->GetDesc() == aRange)
            return item;
    return nullptr;
}

// That item's typed condition over the task date named by aColumn.
TmmFilterCondition DateCondition(const QString& aRange, const QString& aColumn)
{
    // aRange has to name one of the eight items, since the pointer goes on into the condition
    // unchecked. A column other than TaskDueDate selects the start date.
    const TBaseFilterItem* item = DateItem(aRange);
    return BuildFilterCondition({ item },
        aColumn == QLatin1String("TaskDueDate") ? TmmFilterField::TaskDueDate
                                                : TmmFilterField::TaskStartDate);
}

} // namespace

// Qt Test runs the slots in the order they are declared. The tests that filter build fixtures of
// their own, so no map or mirror passes from one to the next; the engine and the date items are
// shared by all of them.
class TestSqlMapFilter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ---- the visibility pass ----

    void oneMatchKeepsItsAncestorsAndHidesItsSiblings()
    {
        TFilterFixture f;
        f.T("A2a")->AddTag(QStringLiteral("x"));
        {
            // The scope ends before the filter is applied, so the collapsed branch and the
            // selection are settled first and the update count checked at the end starts from
            // zero.
            TmtUpdateScope scope(f.Map.get());
            f.T("A")->SetIsExpanded(true);
            // Collapsed on purpose: the match A2a lies below it, so the pass has to expand A2 to
            // make the match visible.
            f.T("A2")->SetIsExpanded(false);
            f.Map->SelectSingleGlyph(f.T("A1"));
        }

        // Only A2a has the tag. It keeps its ancestors A2, A and Root, while A1, B and F go, and
        // the result is true because topics were hidden.
        QVERIFY(f.ApplyItem(TTagFilterItem(QStringLiteral("x"), 0)));
        QCOMPARE(f.Visible(), (Names({ "A", "A2", "A2a", "Root" })));
        QVERIFY(f.T("A2")->GetIsExpanded());
        QVERIFY(f.T("A2a")->GetIsVisible());
        QVERIFY(f.Map->IsFiltered());
        // The hidden selection went to a visible neighbour.
        QVERIFY(!f.T("A1")->GetIsSelected());
        // A1 was selected and is hidden now; its sibling A2 is still visible as an ancestor of the
        // match and takes the selection.
        QCOMPARE(f.Map->LastSelectedTopic(), f.T("A2"));
        // The pass has closed each update it opened; a count left above zero would mean an update
        // still in progress.
        QCOMPARE(f.Map->GetUpdateCount(), 0);
    }

    // The search for a new selection goes up level by level. A2a has no sibling, and A2's only
    // sibling A1 is hidden as well, so it is first at A's level that a visible topic turns up.
    void hiddenSelectionWithoutVisibleSiblingClimbs()
    {
        TFilterFixture f;
        f.T("B")->AddTag(QStringLiteral("x"));
        {
            TmtUpdateScope scope(f.Map.get());
            f.Map->SelectSingleGlyph(f.T("A2a"));
        }
        f.ApplyItem(TTagFilterItem(QStringLiteral("x"), 0));
        // A2a, A2 and A are hidden; A's visible neighbour is B.
        QCOMPARE(f.Map->GetSelectedTopicCount(), 1);
        QCOMPARE(f.Map->LastSelectedTopic(), f.T("B"));
    }

    void emptyConditionShowsAllWithoutExpanding()
    {
        TFilterFixture f;
        f.T("A1")->AddTag(QStringLiteral("x"));
        f.ApplyItem(TTagFilterItem(QStringLiteral("x"), 0));
        QCOMPARE(f.Visible(), Names({ "A", "A1", "Root" }));
        {
            TmtUpdateScope scope(f.Map.get());
            // A2 is hidden by the filter at this moment; collapsing it now gives the next pass a
            // state it could wrongly undo.
            f.T("A2")->SetIsExpanded(false);
        }
        // A clause of blanks counts as no condition. The filter is lifted, and the result is true
        // because the hidden topics come back.
        QVERIFY(f.Apply(QStringLiteral("  ")));
        QCOMPARE(f.Visible().size(), int(f.Topics.size()));
        // A match expands the branches above it, but showing everything again must leave a
        // collapsed branch as the user had it.
        QVERIFY(!f.T("A2")->GetIsExpanded());
        QVERIFY(!f.Map->IsFiltered());
        // Nothing changes a second time.
        QVERIFY(!f.Apply(QString()));
    }

    void mirrorIsRefreshedOnlyAfterAChange()
    {
        TFilterFixture f;
        f.T("A1")->AddTag(QStringLiteral("x"));
        f.ApplyMirrorTag(QStringLiteral("x"));
        TMapFilter* filter = f.Map->GetCurrMapFilter();
        // The first application fills the mirror, so it counts as one refresh and writes all seven
        // topics.
        QCOMPARE(filter->GetRefreshCount(), 1);
        QCOMPARE(TMapFilterSqlImplementor::Instance().LastRefreshStats(f.Map.get()).TopicsWritten,
            int(f.Topics.size()));
        // Applied again without edits: the first pass's own re-arrangement
        // is checked against the mirror, and nothing is written; after that
        // the mirror is not even checked.
        QVERIFY(!f.ApplyMirrorTag(QStringLiteral("x")));
        const auto again = TMapFilterSqlImplementor::Instance().LastRefreshStats(f.Map.get());
        QCOMPARE(again.TopicsWritten, 0);
        QCOMPARE(again.TopicsDropped, 0);
        // Taken after the second application, which may have counted its check as a refresh. The
        // comparisons below are relative to this number, so they hold either way.
        const int refreshes = filter->GetRefreshCount();
        QVERIFY(!f.ApplyMirrorTag(QStringLiteral("x")));
        QCOMPARE(filter->GetRefreshCount(), refreshes);

        // One edit: the next pass refreshes, rewriting that one topic only.
        f.Map->ExecuteCommand(std::make_unique<TmmAddTagCmd>(f.T("B"), QStringLiteral("x")));
        QVERIFY(f.ApplyMirrorTag(QStringLiteral("x")));
        QCOMPARE(filter->GetRefreshCount(), refreshes + 1);
        // Tagging B touches no other topic, so one of the seven is rewritten. Being able to see B
        // afterwards shows that the new tag reached the mirror.
        QCOMPARE(TMapFilterSqlImplementor::Instance().LastRefreshStats(f.Map.get()).TopicsWritten, 1);
        QVERIFY(f.T("B")->GetVisibleInFilter());

        // A topic that goes takes its rows with it.
        QVERIFY(f.Map->ExecuteCommand(std::make_unique<TmmRemoveTopicCmd>(f.T("A1"))));
        f.ApplyMirrorTag(QStringLiteral("x"));
        const auto stats = TMapFilterSqlImplementor::Instance().LastRefreshStats(f.Map.get());
        // A1 is the one topic dropped. A1 and B both had the tag x, so exactly one row, that of B,
        // remains in TopicTags.
        QCOMPARE(stats.TopicsDropped, 1);
        QCOMPARE(f.Scalar(QStringLiteral("select count(*) from TopicTags")).toInt(), 1);
    }

    // Both maps have the same topic texts and differ only in which topic carries the tag. If they
    // shared one mirror, the first map would be filtered with the second map's rows.
    void eachMapHasItsOwnMirror()
    {
        TFilterFixture one;
        TFilterFixture two;
        one.T("A1")->AddTag(QStringLiteral("x"));
        two.T("B")->AddTag(QStringLiteral("x"));
        one.ApplyMirrorTag(QStringLiteral("x"));
        two.ApplyMirrorTag(QStringLiteral("x"));
        QVERIFY(TMapFilterSqlImplementor::Instance().ConnectionNameOf(one.Map.get())
            != TMapFilterSqlImplementor::Instance().ConnectionNameOf(two.Map.get()));
        // The first map, unchanged, is filtered against its own data again.
        one.Apply(QStringLiteral(""));
        one.ApplyMirrorTag(QStringLiteral("x"));
        QVERIFY(one.T("A1")->GetVisibleInFilter());
        QVERIFY(!one.T("B")->GetVisibleInFilter());
        // Read while the map still exists, since the name is looked up by map. Destroying the map
        // has to remove its connection from Qt's list as well; the fixture's destructor later
        // resets an already empty pointer, which does nothing.
        const QString name = TMapFilterSqlImplementor::Instance().ConnectionNameOf(two.Map.get());
        two.Map.reset();
        QVERIFY(!QSqlDatabase::contains(name));
    }

    void draggedLineCopyOnlyRefreshesTheViews()
    {
        TFilterFixture f;
        TKindsObserver observer;
        f.Map->RegisterObserver(&observer);
        // The first call creates the copy, and further calls return the same object until it is
        // freed.
        TmmExtraLinkStandalone* copy = f.Map->GetDraggingCtrlPointExtraLink();
        QCOMPARE(f.Map->GetDraggingCtrlPointExtraLink(), copy);
        // Status and recorded kinds are reset after the copy was made, so that only the move of
        // its control point is judged below.
        f.Map->SetStatus(dsUnmodified);
        observer.Seen = TUpdateStatusTypes();
        copy->SetSourceCtrlPoint(TFloatPoint { 1, 2 });
        // Moving the control point has to reach the views, but it is no edit: neither a
        // document-modified notice nor a changed status may follow from it.
        QVERIFY(observer.Seen.Contains(ustDraggingExtraLinkChanged));
        QVERIFY(!observer.Seen.Contains(ustDocModified));
        QCOMPARE(f.Map->GetStatus(), dsUnmodified);
        // After this call copy is only good as an address to look for in the glyph list; it must
        // not be dereferenced any more.
        f.Map->FreeDraggingCtrlPointExtraLink();
        QVERIFY(!f.Map->GetGlyphList()->Contains(copy));
        // Asking again after the release creates a new copy, which is why a second release
        // follows.
        QVERIFY(f.Map->GetDraggingCtrlPointExtraLink() != nullptr);
        f.Map->FreeDraggingCtrlPointExtraLink();
        // The observer is declared after the fixture and so destroyed before the map; registered
        // any longer, it would leave the map with a dangling pointer.
        f.Map->UnregisterObserver(&observer);
    }

    // ---- conditions answered from the topics ----

    void sidebarConditions_data()
    {
        QTest::addColumn<QString>("typed"); // empty: no text
        QTest::addColumn<QString>("tag"); // empty: no tag chosen
        QTest::addColumn<QStringList>("visible");
        // "%plan%" finds "The PLAN" in A1 and "plan b" in A2a. A, A2 and Root are shown as their
        // ancestors, and "Plain" in B does not match because of its i.
        QTest::newRow("ASCII letters ignore case")
            << QStringLiteral("plan") << QString() << Names({ "A", "A1", "A2", "A2a", "Root" });
        // In "Plain" the underscore takes the i. "PLAN" has no character between the a and the n,
        // so A1 is not found.
        QTest::newRow("underscore is one character")
            << QStringLiteral("pla_n") << QString() << Names({ "B", "Root" });
        // Only ASCII letters are folded, as SQLite's LIKE does it; a small accented letter does
        // not find the capital one in A2a.
        QTest::newRow("other letters keep their case")
            << QStringLiteral("\u00e9tude") << QString() << Names({ "Root" });
        QTest::newRow("accented letter as typed")
            << QStringLiteral("\u00c9tude") << QString() << Names({ "A", "A2", "A2a", "Root" });
        // The text of A2a has a line break between "plan b" and the accented word, and the percent
        // sign has to run across it.
        QTest::newRow("percent spans the line break")
            << QStringLiteral("n b%\u00c9") << QString() << Names({ "A", "A2", "A2a", "Root" });
        // Root stays visible even when no topic matches, which is why it is in each of the
        // expected lists here.
        QTest::newRow("nothing matches") << QStringLiteral("zz") << QString() << Names({ "Root" });
        QTest::newRow("tag ignores ASCII case")
            << QString() << QStringLiteral("CLIENT'S") << Names({ "F", "Root" });
        QTest::newRow("tag keeps other case")
            << QString() << QStringLiteral("\u00c9tape") << Names({ "Root" });
        // Text and tag are joined by "or": B comes from its text, F from its tag, and neither
        // needs to meet both.
        QTest::newRow("text or tag") << QStringLiteral("pla_n") << QStringLiteral("client's")
                                     << Names({ "B", "F", "Root" });
    }
    void sidebarConditions()
    {
        QFETCH(QString, typed);
        QFETCH(QString, tag);
        QFETCH(QStringList, visible);
        TFilterFixture f;
        f.T("A1")->SetShapeText(QStringLiteral("The PLAN"));
        f.T("A2a")->SetShapeText(QStringLiteral("plan b\n\u00c9tude"));
        f.T("B")->SetShapeText(QStringLiteral("Plain"));
        f.T("F")->AddTag(QStringLiteral("Client's"));
        f.T("B")->AddTag(QStringLiteral("\u00e9tape"));
        // Built for the rows without a tag too, but in those it is not passed on, so an empty tag
        // does not become a condition.
        const TTagFilterItem item(tag, 0);
        f.ApplySidebar(typed, tag.isEmpty() ? nullptr : &item);
        QCOMPARE(f.Visible(), visible);
        // Answered from the topics: no mirror was made.
        QVERIFY(TMapFilterSqlImplementor::Instance().ConnectionNameOf(f.Map.get()).isEmpty());
        QCOMPARE(f.Map->GetCurrMapFilter()->GetRefreshCount(), 0);

        // The same condition written in SQL runs on the mirror: same topics.
        QString where;
        QVariantList params;
        // Takes the condition back out of the filter and turns it into text and values. This has
        // to come after the two checks above, because applying the SQL form is what creates the
        // mirror.
        WriteFilterConditionSql(f.Map->GetCurrMapFilter()->GetCondition(), where, params);
        f.Apply(QStringLiteral("(") + where + u')', params);
        QCOMPARE(f.Map->GetCurrMapFilter()->GetRefreshCount(), 1);
        QCOMPARE(f.Visible(), visible);
    }

    // A term whose field and operator do not go together cannot be
    // expressed: the filter refuses the whole condition with the reason and
    // keeps the one it had; it is neither written in SQL nor evaluated.
    void inexpressibleConditionIsRefused_data()
    {
        // Enum values can be a column of test data because the two types are declared as metatypes
        // at the top.
        QTest::addColumn<TmmFilterField>("field");
        QTest::addColumn<TmmFilterOp>("op");
        QTest::addColumn<QString>("message");
        QTest::newRow("text equals") << TmmFilterField::Text << TmmFilterOp::Equals
                                     << QStringLiteral("A filter cannot test the text with \"equals\"");
        QTest::newRow("tag like") << TmmFilterField::Tag << TmmFilterOp::Like
                                  << QStringLiteral("A filter cannot test the tags with \"like\"");
        QTest::newRow("icon in a date range")
            << TmmFilterField::Icon << TmmFilterOp::InDateRange
            << QStringLiteral("A filter cannot test the icons with \"in a date range\"");
        QTest::newRow("due date like")
            << TmmFilterField::TaskDueDate << TmmFilterOp::Like
            << QStringLiteral("A filter cannot test the task due date with \"like\"");
        QTest::newRow("start date equals")
            << TmmFilterField::TaskStartDate << TmmFilterOp::Equals
            << QStringLiteral("A filter cannot test the task start date with \"equals\"");
    }
    void inexpressibleConditionIsRefused()
    {
        QFETCH(TmmFilterField, field);
        QFETCH(TmmFilterOp, op);
        QFETCH(QString, message);
        TFilterFixture f;
        f.T("B")->AddTag(QStringLiteral("x"));
        // A working filter comes first, so that the refused condition has something it could
        // wrongly replace.
        f.ApplyItem(TTagFilterItem(QStringLiteral("x"), 0));
        TMapFilter* filter = f.Map->GetCurrMapFilter();
        const TmmFilterCondition before = filter->GetCondition();
        TmmFilterTerm bad;
        bad.Field = field;
        bad.Op = op;
        bad.Value = QStringLiteral("x");
        // After a term that can be expressed.
        const TmmFilterCondition condition { TmmFilterCondition::TextLike(QStringLiteral("%A%")), bad };
        QCOMPARE(condition.RefusalMessage(), message);
        try {
            filter->SetCondition(condition);
            QFAIL("the condition must be refused");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), message);
        }
        QVERIFY(filter->GetCondition() == before);
        // False means that nothing changed: the tag filter from before is still in force and
        // already applied.
        QVERIFY(!f.Map->ApplyFilter());
        QCOMPARE(f.Visible(), Names({ "B", "Root" }));
        QString where;
        QVariantList params;
        // The SQL writer and the direct evaluation refuse on their own as well, so a caller that
        // goes past SetCondition cannot get a half-translated condition.
        QVERIFY_THROWS_EXCEPTION(Exception, WriteFilterConditionSql(condition, where, params));
        QVERIFY_THROWS_EXCEPTION(Exception, TDirectFilterCondition::Compile(condition));
    }

    // The sidebar tests the topics ahead, in steps, and hands the results to
    // the filter: the map shows what one application shows. A run that saw
    // the map change is stale.
    void matchesComputedAheadShowTheSameMap()
    {
        TFilterFixture f;
        f.T("A1")->SetShapeText(QStringLiteral("The PLAN"));
        f.T("B")->SetShapeText(QStringLiteral("Plain"));
        const TmmFilterCondition condition { TmmFilterCondition::TextLike(QStringLiteral("%plan%")) };
        TMapFilterSqlImplementor& engine = TMapFilterSqlImplementor::Instance();
        TMapFilterMatchRun run(f.Map.get(), engine.GetTopicMatcher(f.Map.get(), condition));
        // Step returns true once the run is finished. The smallest step is used, so that the walk
        // is interrupted and resumed as often as possible.
        while (!run.Step(1)) { }
        QCOMPARE(run.TestedCount(), 7); // Root, A, A1, A2, A2a, B, F
        QVERIFY(!run.IsStale());
        QStringList matched;
        // Match marks only topics that meet the condition themselves. Their ancestors become
        // visible later, when the map applies the run, and so are not in this list.
        for (const TMapFilterPassNode& n : run.Order())
            if (n.Match)
                matched << n.Topic->GetText().join(u' ');
        QCOMPARE(matched, QStringList { QStringLiteral("The PLAN") }); // not "Plain"
        f.Map->SetCurrMapFilter(std::make_unique<TMapFilter>(&engine));
        TMapFilter* filter = f.Map->GetCurrMapFilter();
        filter->SetCondition(condition);
        // The finished run is passed in with the same condition the filter holds; its stored
        // results stand for the tests the filter would make.
        f.Map->ApplyFilter(&run);
        QCOMPARE(f.Visible(), Names({ "A", "A1", "Root" }));
        // Asked later, the filter tests the topic itself again.
        f.T("A2a")->SetShapeText(QStringLiteral("plan b"));
        // The run holds the old answer for A2a. The filter must not reuse it after the edit,
        // because the topic matches now.
        QVERIFY(filter->IsTopicVisible(f.T("A2a")));

        TMapFilterMatchRun stale(f.Map.get(), engine.GetTopicMatcher(f.Map.get(), condition));
        QVERIFY(!stale.IsStale());
        // The map changes after the run was created and before its first step, and even that makes
        // the run stale.
        f.T("B")->SetShapeText(QStringLiteral("Plan B"));
        QVERIFY(stale.IsStale());
    }

    // Text conditions read the topics and tag conditions here read the mirror. Switching between
    // the two shows whether the mirror misses edits made while it was not in use.
    void editsBetweenFiltersAreSeen()
    {
        TFilterFixture f;
        f.T("A1")->AddTag(QStringLiteral("x"));
        f.ApplyMirrorTag(QStringLiteral("x"));
        QCOMPARE(f.Visible(), Names({ "A", "A1", "Root" }));
        f.ApplySidebar(QStringLiteral("A2"));
        QCOMPARE(f.Visible(), Names({ "A", "A2", "A2a", "Root" }));

        // B renamed and tagged: the text filter sees the new text at once...
        f.Map->ExecuteCommand(std::make_unique<TmtShapeTextCmd>(f.T("B"), QStringLiteral("b-a2")));
        f.Map->ExecuteCommand(std::make_unique<TmmAddTagCmd>(f.T("B"), QStringLiteral("x")));
        f.ApplySidebar(QStringLiteral("A2"));
        QCOMPARE(f.Visible(), Names({ "A", "A2", "A2a", "B", "Root" }));
        // Applied twice in a row, so that a result kept from the previous pass has to be as right
        // as a fresh one.
        f.ApplySidebar(QStringLiteral("A2"));
        QCOMPARE(f.Visible(), Names({ "A", "A2", "A2a", "B", "Root" }));
        // ...and a condition on the mirror after it sees the tag.
        f.ApplyMirrorTag(QStringLiteral("x"));
        QCOMPARE(f.Visible(), Names({ "A", "A1", "B", "Root" }));
        // A topic that goes is gone from both.
        QVERIFY(f.Map->ExecuteCommand(std::make_unique<TmmRemoveTopicCmd>(f.T("A2a"))));
        // Visible would otherwise go on to read a topic that is no longer in the map.
        f.Topics.erase(QStringLiteral("A2a"));
        f.ApplySidebar(QStringLiteral("A2"));
        // A2 no longer has a matching child, but it is still shown because its own text matches.
        QCOMPARE(f.Visible(), Names({ "A", "A2", "B", "Root" }));
    }

    // ---- the engine ----

    void mirrorRows()
    {
        TFilterFixture f;
        TmmTopic* a = f.T("A");
        a->AddHyperlink(QStringLiteral("https://example.org"), QStringLiteral("site"), false);
        // A link without a caption is stored with its address as the caption, which the query for
        // "mailto%" checks.
        a->AddHyperlink(QStringLiteral("mailto:me@example.org"), QString(), false);
        a->Task().SetTaskStartDate(45000.25);
        a->SetShapeText(QStringLiteral("two\nlines"));
        AddFilterIcon(a, igtFlag, QStringLiteral("Flags"), QStringLiteral("Red"));
        // The condition 1 is true for each row. It hides nothing and serves to have the mirror
        // written.
        f.Apply(QStringLiteral("1"));
        const QString id = a->GetObjId();
        QCOMPARE(
            f.Scalar(QStringLiteral("select count(*) from hyperlinks where ObjId = '%1'").arg(id)).toInt(),
            2);
        QCOMPARE(
            f.Scalar(QStringLiteral("select Caption from hyperlinks where Url like 'mailto%'")).toString(),
            QStringLiteral("mailto:me@example.org"));
        // A has no due date, and the mirror then stores 1 January 1980: day 29221 plus 2415018.5
        // gives 2444239.5.
        QCOMPARE(
            f.Scalar(QStringLiteral("select TaskDueDate from topics where ObjId = '%1'").arg(id)).toDouble(),
            2444239.5);
        // Dates are stored as Julian dates. 2415018.5 is midnight of 30 December 1899, the zero of
        // the topics' own dates, so 45000.25 becomes 2460018.75.
        QCOMPARE(f.Scalar(QStringLiteral("select TaskStartDate from topics where ObjId = '%1'").arg(id))
                     .toDouble(),
            45000.25 + 2415018.5);
        // The mirror writes line breaks as CR LF and ends the last line with one too; a user
        // condition that compares the whole text has to reckon with that.
        QCOMPARE(f.Scalar(QStringLiteral("select Text from topics where ObjId = '%1'").arg(id)).toString(),
            QStringLiteral("two\r\nlines\r\n"));
        // The group is stored as the number of its type, 5 for igtFlag, and not by its name
        // "Flags".
        QCOMPARE(f.Scalar(QStringLiteral("select IconGroup || IconName from TopicIcons")).toString(),
            QStringLiteral("5Red"));
        QCOMPARE(f.Scalar(QStringLiteral("select count(*) from topics")).toInt(), int(f.Topics.size()));
    }

    void conditions_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QStringList>("visible");
        QTest::newRow("like ignores case")
            << QStringLiteral("(Text like '%plan%')") << QVariantList() << Names({ "A", "A1", "Root" });
        QTest::newRow("quote in a tag")
            << QStringLiteral("(ObjId in (select TopicId from TopicTags where TagName = ?))")
            << QVariantList { QStringLiteral("client's") } << Names({ "F" });
        // As a bound value the whole string is one tag name, which no topic has. Pasted into the
        // clause, it would close the quote and make the condition true for all topics.
        QTest::newRow("a tag that looks like SQL")
            << QStringLiteral("(ObjId in (select TopicId from TopicTags where TagName = ?))")
            << QVariantList { QStringLiteral("x') or ('1'='1") } << Names({ "Root" });
        QTest::newRow("tags ignore case")
            << QStringLiteral("(ObjId in (select TopicId from TopicTags where TagName = ?))")
            << QVariantList { QStringLiteral("CLIENT'S") } << Names({ "F" });
    }
    void conditions()
    {
        QFETCH(QString, where);
        QFETCH(QVariantList, params);
        QFETCH(QStringList, visible);
        TFilterFixture f;
        f.T("A1")->SetShapeText(QStringLiteral("The PLAN"));
        f.T("F")->AddTag(QStringLiteral("client's"));
        f.Apply(where, params);
        // A and Root are struck from both lists, so a row may name them or leave them out: the
        // rows for F omit Root although it is visible.
        QStringList shown = f.Visible();
        shown.removeAll(QStringLiteral("A")); // an ancestor of A1
        shown.removeAll(QStringLiteral("Root"));
        visible.removeAll(QStringLiteral("A"));
        visible.removeAll(QStringLiteral("Root"));
        QCOMPARE(shown, visible);
    }

    void conditionCannotChangeAnything_data()
    {
        QTest::addColumn<QString>("where");
        // The condition is meant to land inside parentheses: "1)" closes them, the delete stands
        // on its own, and "select (1" opens a new pair, so that the whole would read as three
        // proper statements.
        QTest::newRow("second statement") << QStringLiteral("1); delete from topics; select (1");
        QTest::newRow("attach") << QStringLiteral("1); attach database ':memory:' as other; select (1");
        QTest::newRow("pragma") << QStringLiteral("1); pragma query_only = 0; delete from topics; select (1");
        QTest::newRow("drop after a comment") << QStringLiteral("1) ; drop table TopicTags --");
        // The last two rows change nothing but cannot run: one lacks the pattern after "like", the
        // other has a question mark and no value for it. They have to be reported like the rest.
        QTest::newRow("malformed") << QStringLiteral("Text like");
        QTest::newRow("too few values") << QStringLiteral("Text = ?");
    }
    void conditionCannotChangeAnything()
    {
        QFETCH(QString, where);
        TFilterFixture f;
        f.T("B")->AddTag(QStringLiteral("x"));
        // Has the mirror written first, so that there are rows to lose and a count to compare with
        // afterwards.
        f.Apply(QStringLiteral("1"));
        const int topics = f.Scalar(QStringLiteral("select count(*) from topics")).toInt();
        try {
            f.Apply(where);
            QFAIL("the condition must be refused");
        } catch (const Exception& e) {
            QVERIFY(!e.Message().isEmpty());
        }
        // The exception left the filter pass early, and the update it had begun must be closed all
        // the same.
        QCOMPARE(f.Map->GetUpdateCount(), 0);
        QCOMPARE(f.Scalar(QStringLiteral("select count(*) from topics")).toInt(), topics);
        QCOMPARE(f.Scalar(QStringLiteral("select count(*) from TopicTags")).toInt(), 1);
        // SQLite lists one row for each database on the connection; a successful attach would make
        // it two.
        QCOMPARE(f.Scalar(QStringLiteral("select count(*) from pragma_database_list")).toInt(), 1);
        // The connection writes again for the next refresh, and filters.
        f.Map->ExecuteCommand(std::make_unique<TmmAddTagCmd>(f.T("A1"), QStringLiteral("x")));
        // The tag added after the refusal can only be found if the mirror accepts writes again. A
        // connection left in its read-only state would fail here.
        f.ApplyMirrorTag(QStringLiteral("x"));
        QVERIFY(f.T("A1")->GetVisibleInFilter());
        QVERIFY(!f.T("A2")->GetVisibleInFilter());
    }

    // ---- filter items ----

    void itemFragments_data()
    {
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QVariantList>("expectedParams");
        static TmmIconGroup flags(igtFlag, QStringLiteral("Flags"));
        static TmmIconItem red(0, 0, 0, QStringLiteral("Red"));
        TIconFilterItem icon(&flags, &red, 3);
        TTagFilterItem tag(QStringLiteral("client's"), 1);
        // The rows store finished strings and values, so the local items need not outlive this
        // function. The SQL has only question marks, and the values follow in their order: group
        // number, then icon name.
        QTest::newRow("icon") << icon.GetTopicVisibilityCheckSqlWhereClause(QString()) << icon.GetSqlParams()
                              << QStringLiteral("(ObjId in (select distinct TopicId from TopicIcons where "
                                                "(IconGroup = ?) and (IconName = ?)))")
                              << QVariantList { 5, QStringLiteral("Red") };
        QTest::newRow("tag") << tag.GetTopicVisibilityCheckSqlWhereClause(QString()) << tag.GetSqlParams()
                             << QStringLiteral(
                                    "(ObjId in (select distinct TopicId from TopicTags where (TagName = ?)))")
                             << QVariantList { QStringLiteral("client's") };
        // A date range has no value to bind. The column is written into the text from the
        // argument, and the moment comes from the database's own 'now'.
        QTest::newRow("overdue") << TmmTextDateRangeOverDue::Instance().GetTopicVisibilityCheckSqlWhereClause(
            QStringLiteral("TaskDueDate"))
                                 << QVariantList()
                                 << QStringLiteral(
                                        "(Julianday(TaskDueDate) < Julianday('now', 'start of day'))")
                                 << QVariantList();
        QString both;
        QVariantList bothParams;
        // The terms are joined by a plain "or" without outer parentheses, so whoever combines the
        // result with more SQL has to add them. The values keep the order of the terms: two for
        // the icon, then one for the tag.
        WriteFilterConditionSql(
            BuildFilterCondition({ &icon, &tag }, TmmFilterField::TaskDueDate), both, bothParams);
        QTest::newRow("joined") << both << bothParams
                                << icon.GetTopicVisibilityCheckSqlWhereClause(QString())
                + QStringLiteral(" or ") + tag.GetTopicVisibilityCheckSqlWhereClause(QString())
                                << QVariantList { 5, QStringLiteral("Red"), QStringLiteral("client's") };
    }
    void itemFragments()
    {
        QFETCH(QString, fragment);
        QFETCH(QVariantList, params);
        QFETCH(QString, expected);
        QFETCH(QVariantList, expectedParams);
        QCOMPARE(fragment, expected);
        QCOMPARE(params, expectedParams);
    }

    void iconItemMatchesItsIcon()
    {
        TFilterFixture f;
        // The three icons differ from one another in one respect each: B has the name in another
        // case, F has it in another group. Only A1 agrees in both group and name, since icon
        // names, unlike tags, are compared with their case.
        AddFilterIcon(f.T("A1"), igtFlag, QStringLiteral("Flags"), QStringLiteral("Red"));
        AddFilterIcon(f.T("B"), igtFlag, QStringLiteral("Flags"), QStringLiteral("red"));
        AddFilterIcon(f.T("F"), igtStar, QStringLiteral("Stars"), QStringLiteral("Red"));
        TmmIconGroup flags(igtFlag, QStringLiteral("Flags"));
        TmmIconItem red(0, 0, 0, QStringLiteral("Red"));
        const std::unique_ptr<TmmTopicList> all
            = f.Map->GetTopicList(0, false, true, true, false, false, false);
        // Counts the topics having the icon without applying a filter, and under the same rule:
        // only A1.
        QCOMPARE(TIconFilterItem::CheckMatchdTopicCount(all.get(), igtFlag, QStringLiteral("Red")), 1);
        QCOMPARE(TTagFilterItem::CheckMatchdTopicCount(all.get(), QStringLiteral("none")), 0);
        f.ApplyItem(TIconFilterItem(&flags, &red, 1));
        QVERIFY(f.T("A1")->GetVisibleInFilter());
        QVERIFY(!f.T("F")->GetVisibleInFilter());
        QVERIFY(!f.T("B")->GetVisibleInFilter());
    }

    void dateRangesAgainstTheMirror()
    {
        TFilterFixture f;
        // Rounded down to midnight, so that today - 3 is clearly past and today + 1.5 is noon
        // tomorrow.
        const double today = std::floor(TKzDateTimeUtils::NowUtc());
        f.T("A1")->Task().SetTaskDueDate(today - 3);
        f.T("B")->Task().SetTaskDueDate(today + 1.5);
        // Topics without a due date are stored as 1 January 1980 and would count as overdue. The
        // added comparison with that very value leaves them out.
        f.Apply(TmmTextDateRangeOverDue::Instance().GetTopicVisibilityCheckSqlWhereClause(
                    QStringLiteral("TaskDueDate"))
            + QStringLiteral(" and TaskDueDate > 2444239.5"));
        QVERIFY(f.T("A1")->GetVisibleInFilter());
        QVERIFY(!f.T("B")->GetVisibleInFilter());
        f.Apply(TmmTextDateRangeTomorrow::Instance().GetTopicVisibilityCheckSqlWhereClause(
            QStringLiteral("TaskDueDate")));
        QVERIFY(f.T("B")->GetVisibleInFilter());
        QVERIFY(!f.T("A1")->GetVisibleInFilter());
        QCOMPARE(TmmTextDateRangeNextWeek::Instance().GetDesc(), QStringLiteral("Next Week"));
    }

    // A date range is answered from the topics: on Wednesday 15 May 2024,
    // 10:00 UTC, the ranges hold these task dates.
    void dateRangesAnsweredFromTheTopics_data()
    {
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("column");
        QTest::addColumn<double>("date");
        QTest::addColumn<bool>("shown");
        const qint64 wed = FilterNowMs(2024, 5, 15, 10);
        const QString due = QStringLiteral("TaskDueDate");
        // The evening lies after the fixed moment of 10:00 and still counts: a range is made of
        // whole days and does not begin or end at the current time.
        QTest::newRow("today, evening") << wed << "Today" << due << FilterDay(2024, 5, 15, 18) << true;
        QTest::newRow("today, not yesterday night")
            << wed << "Today" << due << FilterDay(2024, 5, 14, 23) << false;
        QTest::newRow("today, by start date")
            << wed << "Today" << QStringLiteral("TaskStartDate") << FilterDay(2024, 5, 15) << true;
        QTest::newRow("tomorrow") << wed << "Tomorrow" << due << FilterDay(2024, 5, 16, 9) << true;
        QTest::newRow("tomorrow, not the day after")
            << wed << "Tomorrow" << due << FilterDay(2024, 5, 17) << false;
        // The three days begin with tomorrow: 16, 17 and 18 May. Today and the 19th lie outside,
        // and the end of the last day at 23:58 lies inside.
        QTest::newRow("next 3 days, first") << wed << "Next 3 Days" << due << FilterDay(2024, 5, 16) << true;
        QTest::newRow("next 3 days, last evening")
            << wed << "Next 3 Days" << due << FilterDay(2024, 5, 18, 23, 58) << true;
        QTest::newRow("next 3 days, not the fourth")
            << wed << "Next 3 Days" << due << FilterDay(2024, 5, 19) << false;
        QTest::newRow("next 3 days, not today")
            << wed << "Next 3 Days" << due << FilterDay(2024, 5, 15, 12) << false;
        // Weeks run from Sunday to Saturday. For Wednesday 15 May this week is 12 to 18 May and
        // next week 19 to 25 May.
        QTest::newRow("this week, Sunday before")
            << wed << "This Week" << due << FilterDay(2024, 5, 12) << true;
        QTest::newRow("this week, Saturday")
            << wed << "This Week" << due << FilterDay(2024, 5, 18, 12) << true;
        QTest::newRow("this week, not the coming Sunday")
            << wed << "This Week" << due << FilterDay(2024, 5, 19) << false;
        QTest::newRow("this week, not Saturday before")
            << wed << "This Week" << due << FilterDay(2024, 5, 11) << false;
        QTest::newRow("next week, the coming Sunday")
            << wed << "Next Week" << due << FilterDay(2024, 5, 19) << true;
        QTest::newRow("next week, its Saturday")
            << wed << "Next Week" << due << FilterDay(2024, 5, 25) << true;
        QTest::newRow("next week, not the Sunday after")
            << wed << "Next Week" << due << FilterDay(2024, 5, 26) << false;
        QTest::newRow("this month, last day")
            << wed << "This Month" << due << FilterDay(2024, 5, 31, 12) << true;
        QTest::newRow("this month, not June") << wed << "This Month" << due << FilterDay(2024, 6, 1) << false;
        QTest::newRow("this month, not April")
            << wed << "This Month" << due << FilterDay(2024, 4, 30) << false;
        QTest::newRow("next month") << wed << "Next Month" << due << FilterDay(2024, 6, 30) << true;
        QTest::newRow("next month, not July") << wed << "Next Month" << due << FilterDay(2024, 7, 1) << false;
        // From December the next month is January of the following year, so month and year have to
        // move together.
        QTest::newRow("next month over the year's end")
            << FilterNowMs(2024, 12, 20) << "Next Month" << due << FilterDay(2025, 1, 15) << true;
        // Overdue ends at the midnight that begins today: 14 May at 20:00 is overdue, while 15 May
        // at 00:00 is not.
        QTest::newRow("overdue, yesterday") << wed << "Overdue" << due << FilterDay(2024, 5, 14, 20) << true;
        QTest::newRow("overdue, not this morning")
            << wed << "Overdue" << due << FilterDay(2024, 5, 15) << false;
        // As the database has it: no date is 1 January 1980, long past.
        QTest::newRow("overdue, no date") << wed << "Overdue" << due << 29221.0 << true;
    }
    void dateRangesAnsweredFromTheTopics()
    {
        QFETCH(qint64, now);
        QFETCH(QString, range);
        QFETCH(QString, column);
        QFETCH(double, date);
        QFETCH(bool, shown);
        TFilterFixture f;
        TmmTopic* t = f.T("A1");
        if (column == QLatin1String("TaskDueDate"))
            t->Task().SetTaskDueDate(date);
        else
            t->Task().SetTaskStartDate(date);
        const TmmFilterCondition condition = DateCondition(range, column);
        QVERIFY(!condition.IsEmpty());
        // The moment is passed in, so the result does not depend on the clock of the machine. The
        // compiled condition is then asked about the topic directly, with no filter set on the
        // map.
        const auto cond = TDirectFilterCondition::Compile(condition, now);
        QVERIFY(cond.has_value());
        QCOMPARE(cond->Matches(t), shown);
        // The engine takes it without a mirror.
        QVERIFY(TMapFilterSqlImplementor::Instance().GetTopicMatcher(f.Map.get(), condition));
    }

    // The ranges give what the database gives for the same moment, across
    // month, year and week boundaries and a leap day.
    void dateRangesGiveWhatTheDatabaseGives()
    {
        // An in-memory database under a connection name of its own, apart from the mirrors of the
        // engine.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("date-oracle"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        {
            // Queries on the connection live inside this block, so they are gone before the
            // connection is removed at the end.
            TFilterFixture f;
            TmmTopic* t = f.T("A1");
            const QStringList ranges { QStringLiteral("Today"), QStringLiteral("Tomorrow"),
                QStringLiteral("Next 3 Days"), QStringLiteral("This Week"), QStringLiteral("Next Week"),
                QStringLiteral("This Month"), QStringLiteral("Next Month"), QStringLiteral("Overdue") };
            // Each moment sits at or near an edge: the last minute of a leap day, the end of
            // January before a shorter month, the last day of a year, the first minute of a
            // Sunday, the last of a Saturday, and the first day of a month.
            const QList<qint64> moments { FilterNowMs(2024, 2, 29, 23, 59), FilterNowMs(2024, 1, 31, 12),
                FilterNowMs(2023, 12, 31, 0, 1), FilterNowMs(2024, 5, 19), FilterNowMs(2024, 5, 18, 23, 59),
                FilterNowMs(2025, 3, 1, 6) };
            int compared = 0;
            for (const qint64 now : moments) {
                // 'now' as the Julian day number the database would take.
                const double jd = 2440587.5 + double(now) / 86400000.0;
                // The same moment in the topics' reckoning, where 1 January 1970 is day 25569; its
                // whole part is today's midnight.
                const double nowDay = FilterDay(1970, 1, 1) + double(now) / 86400000.0;
                for (const QString& range : ranges) {
                    // Evaluated on the topics, and written in SQL for the database.
                    const TmmFilterCondition condition = DateCondition(range, QStringLiteral("TaskDueDate"));
                    const auto cond = TDirectFilterCondition::Compile(condition, now);
                    QVERIFY(cond.has_value());
                    QString where;
                    QVariantList none;
                    WriteFilterConditionSql(condition, where, none);
                    QVERIFY(none.isEmpty());
                    QString sql = where;
                    // The database would take its own clock for 'now'. A fixed number puts both
                    // sides at the same moment, and nine decimals keep it well below a
                    // millisecond.
                    sql.replace(QStringLiteral("'now'"), QString::number(jd, 'f', 9));
                    // Each mention of the column becomes a placeholder of its own, and a range can
                    // mention it more than once. All of them are later bound to the same date.
                    sql.replace(QStringLiteral("TaskDueDate"), QStringLiteral("?"));
                    QSqlQuery q(db);
                    QVERIFY(q.prepare(QStringLiteral("select ") + sql));
                    // Quarter days from 40 before to 70 after cover the ranges and their edges:
                    // the farthest is the end of April seen from 1 March, 60 days on. A step of
                    // 0.25 is exact in binary, so midnights stay exact.
                    for (double offset = -40; offset <= 70; offset += 0.25) {
                        const double date = std::floor(nowDay) + offset;
                        t->Task().SetTaskDueDate(date);
                        // As the mirror stores it.
                        for (int i = 0; i < sql.count(u'?'); ++i)
                            q.bindValue(i, date + 2415018.5);
                        QVERIFY2(q.exec() && q.next(), qPrintable(q.lastError().text()));
                        QVERIFY2(cond->Matches(t) == q.value(0).toBool(),
                            qPrintable(QStringLiteral("%1 at %2, date %3").arg(range).arg(now).arg(date)));
                        ++compared;
                    }
                }
            }
            // Guards against loops that ran empty and so proved nothing. 6 moments, 8 ranges and
            // 441 dates make 21168 comparisons.
            QVERIFY(compared > 1000);
        }
        db.close();
        // The handle is emptied first, because Qt warns that a connection is still in use when it
        // is removed while a copy of it exists.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("date-oracle"));
    }

    // Applied to the map, a date range hides and shows as the mirror would,
    // and writes no mirror.
    void dateRangeFilterNeedsNoMirror()
    {
        TFilterFixture f;
        const double today = std::floor(TKzDateTimeUtils::NowUtc());
        f.T("A1")->Task().SetTaskDueDate(today - 3);
        f.T("B")->Task().SetTaskDueDate(today + 1.5);
        // B is due tomorrow at noon and is the only match. A1 is three days past, and the topics
        // without a date lie in 1980.
        f.ApplyTyped(DateCondition(QStringLiteral("Tomorrow"), QStringLiteral("TaskDueDate")));
        QCOMPARE(f.Visible(), Names({ "B", "Root" }));
        QVERIFY(TMapFilterSqlImplementor::Instance().ConnectionNameOf(f.Map.get()).isEmpty());
        QCOMPARE(f.Map->GetCurrMapFilter()->GetRefreshCount(), 0);
    }

    void singletons()
    {
        // The constructor itself raises, so the object does not come into being and the message
        // names the class whose Instance has to be used.
        try {
            TmmTextDateRangeToday direct;
            QFAIL("direct construction must raise");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), QStringLiteral("Access class TmmTextDateRangeToday through Instance only"));
        }
        try {
            TMapFilterSqlImplementor direct;
            QFAIL("direct construction must raise");
        } catch (const Exception& e) {
            QCOMPARE(
                e.Message(), QStringLiteral("Access class TMapFilterSqlImplementor through Instance only"));
        }
        TmmTextDateRangeToday* today = &TmmTextDateRangeToday::Instance();
        // With 0 the call only reports the current instance and does not create one, which is why
        // it gives nullptr after the release below. A request such as 3 raises.
        QCOMPARE(TmmTextDateRangeToday::AccessInstance(0), today);
        QVERIFY_THROWS_EXCEPTION(Exception, TmmTextDateRangeToday::AccessInstance(3));
        // From here on today points to a released object and must not be used. The slot stands
        // last, so no later test in this class still needs the item.
        TmmTextDateRangeToday::ReleaseInstance();
        QCOMPARE(TmmTextDateRangeToday::AccessInstance(0), nullptr);
    }
};

BRC_TEST_MAIN(TestSqlMapFilter)
#include "tst_mtSqlMapFilter.moc"
