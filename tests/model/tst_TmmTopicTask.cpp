// Topic task data: setters and what they trigger, duration conversions and
// the task queries of a system in which no topic is a task.

#include "BrcTest.h"
#include "mmTestTopicMap.h"
#include "mtTestObserver.h"

#include "model/services/mmTopicMapServicesU.h"
#include "platform/mtExceptions.h"

namespace {
// Records which roll-ups were asked for, with the topic they were given.
class TRecordingRules : public ImmTaskRules {
public:
    // Entries read "name:topic text" in call order, so one list comparison checks which roll-ups
    // ran, in what order and for which topic.
    QStringList Calls;
    void CalcTaskActualStartDateFromSubTasks(TmmTopic* aTopic, bool) override { Add("start", aTopic); }
    void CalcTaskActualDueDateFromSubTasks(TmmTopic* aTopic, bool) override { Add("due", aTopic); }
    void AccumulateSubTaskDuraton(TmmTopic* aTopic, bool) override { Add("duration", aTopic); }
    void AccumulateSubTaskActualDuraton(TmmTopic* aTopic, bool) override { Add("actualDuration", aTopic); }
    void AccumulateSubTaskCosts(TmmTopic* aTopic, bool) override { Add("costs", aTopic); }
    void AccumulateSubTaskCostsActual(TmmTopic* aTopic, bool) override { Add("actualCosts", aTopic); }

private:
    // Joins the parts of the topic's text into one string, so a costs request for the topic "root"
    // is stored as "costs:root". The overrides drop their bool argument, so its value never shows
    // in Calls.
    void Add(const char* aName, TmmTopic* aTopic)
    {
        Calls << QString::fromLatin1(aName) + u':' + aTopic->GetText().join(QString());
    }
};

// 2024-03-04 (a Monday) at hh:mm, as TDateTime.
TDateTime At(int aDay, int hh, int mm) { return 45355.0 + aDay + (hh * 60 + mm) / 1440.0; }
} // namespace

// Runs as a set of Qt Test slots: a slot ending in _data fills a table, and the slot of the same
// name then runs once per row and reads it with QFETCH, whose types must match the columns. The
// testing slots build their own map, so topics and settings do not carry over. The task rules are
// set without naming a map, so the slot that replaces them has to put the old ones back.
class TestTopicTask : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newTopicHasNoTaskData()
    {
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("t"));
        QCOMPARE(t->Task().GetTaskStartDate(), EmptyTaskDate);
        QCOMPARE(t->Task().GetTaskDuration(), 1.0f);
        QCOMPARE(t->Task().GetTaskDurationUnit(), tdDay);
        // All-day is the starting state although no date is set, so a test of the flag must first
        // set it to a known value.
        QVERIFY(t->Task().GetTaskIsAllDay());
        QVERIFY(!t->Task().IsTask() && !t->Task().HasDates());
    }

    void durations_data()
    {
        QTest::addColumn<float>("duration");
        QTest::addColumn<int>("unit");
        QTest::addColumn<float>("hoursPerDay");
        QTest::addColumn<float>("daysPerWeek");
        QTest::addColumn<float>("hours");
        QTest::addColumn<float>("days");
        QTest::addColumn<float>("weeks");
        // Converting down multiplies: 2 weeks * 5 days = 10 days, and 10 * 8 hours = 80 hours.
        QTest::newRow("2 weeks") << 2.0f << int(tdWeek) << 8.0f << 5.0f << 80.0f << 10.0f << 2.0f;
        QTest::newRow("10 days, 0 days a week means 5")
            << 10.0f << int(tdDay) << 8.0f << 0.0f << 80.0f << 10.0f << 2.0f;
        // Converting up divides by the map's own settings: 12 / 6 = 2 days, then 2 / 4 = 0.5
        // weeks.
        QTest::newRow("12 hours, 6-hour days")
            << 12.0f << int(tdHour) << 6.0f << 4.0f << 12.0f << 2.0f << 0.5f;
        QTest::newRow("0 hours a day means 8") << 1.0f << int(tdDay) << 0.0f << 5.0f << 8.0f << 1.0f << 0.2f;
    }
    void durations()
    {
        QFETCH(float, duration);
        QFETCH(int, unit);
        QFETCH(float, hoursPerDay);
        QFETCH(float, daysPerWeek);
        QFETCH(float, hours);
        QFETCH(float, days);
        QFETCH(float, weeks);
        TTopicTestMap map;
        map.HoursPerDay = hoursPerDay;
        map.DaysPerWeek = daysPerWeek;
        TmmTopic* t = map.NewTopic(QStringLiteral("t"));
        // The planned and actual durations share this one unit, which is why the actual getters
        // below expect the same hours and days as the planned ones.
        t->Task().SetTaskDurationUnit(TTaskDuration(unit));
        t->Task().SetTaskDuration(duration);
        t->Task().SetTaskDurationActual(duration);
        QCOMPARE(t->Task().GetTaskDurationInHours(), hours);
        QCOMPARE(t->Task().GetTaskDurationInDays(), days);
        QCOMPARE(t->Task().GetTaskDurationInWeeks(), weeks);
        QCOMPARE(t->Task().GetTaskActualDurationInUnit(tdHour), hours);
        QCOMPARE(t->Task().GetTaskActualDurationInDays(), days);
    }

    void monthsAreNotConverted()
    {
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("t"));
        // The new topic's unit is days, so here the target unit is refused; below, years are
        // refused as the source unit.
        QVERIFY_THROWS_EXCEPTION(EAssertionFailed, t->Task().GetTaskDurationInUnit(tdMonth));
        t->Task().SetTaskDurationUnit(tdYear);
        QVERIFY_THROWS_EXCEPTION(EAssertionFailed, t->Task().GetTaskDurationInHours());
    }

    void allDay_data()
    {
        QTest::addColumn<TDateTime>("start");
        QTest::addColumn<TDateTime>("due");
        QTest::addColumn<bool>("allDay");
        QTest::newRow("09:00 to 09:00 next day") << At(0, 9, 0) << At(1, 9, 0) << true;
        // One minute short of a full day is enough to lose the all-day state; the clock times have
        // to agree.
        QTest::newRow("09:00 to 08:59 next day") << At(0, 9, 0) << At(1, 8, 59) << false;
        QTest::newRow("either order") << At(3, 10, 10) << At(2, 10, 10) << true;
        QTest::newRow("same day") << At(0, 0, 0) << At(0, 23, 59) << false;
    }
    void allDay()
    {
        QFETCH(TDateTime, start);
        QFETCH(TDateTime, due);
        QFETCH(bool, allDay);
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("t"));
        // Starts from the opposite of the expected answer, so the test fails if
        // DetermineIfIsAllDayTask leaves the flag alone.
        t->Task().SetTaskIsAllDay(!allDay);
        t->Task().SetTaskStartDate(start);
        t->Task().SetTaskDueDate(due);
        t->Task().DetermineIfIsAllDayTask();
        QCOMPARE(t->Task().GetTaskIsAllDay(), allDay);
    }

    void datesCountAsSetAboveTheSentinel()
    {
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("t"));
        // The comparison is strict: 29221.0 itself counts as no date, while 0.000001 of a day
        // more, about 0.09 seconds, counts as one.
        t->Task().SetTaskDueDate(29221.0);
        QVERIFY(!t->Task().HasTaskDueDate());
        t->Task().SetTaskDueDate(29221.000001);
        QVERIFY(t->Task().HasTaskDueDate());
        QVERIFY(t->Task().HasDates());
        // No topic is a task: no task info.
        QCOMPARE(t->Task().GetTaskInfoStrings(), QString());
        t->CalcSize(true, true);
        QCOMPARE(t->Task().GetTaskInfoWidth(), 0.0f);
    }

    void plannedDatesStampWithoutReporting()
    {
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("t"));
        TRecordingObserver obs;
        map.RegisterObserver(&obs);
        obs.Calls.clear();
        // Zeroing the stamp makes a new one visible. A current date is above 45000, which lies 355
        // days before the day At() counts from.
        t->Task().SetSchedulerPropsLastModified(0);
        t->Task().SetTaskDueDate(At(0, 9, 0));
        QVERIFY(t->Task().GetSchedulerPropsLastModified() > 45000);
        QVERIFY(obs.Calls.empty());
        // Setting the same due date again changes nothing, so the stamp has to stay at the zero
        // set here.
        t->Task().SetSchedulerPropsLastModified(0);
        t->Task().SetTaskDueDate(At(0, 9, 0));
        QCOMPARE(t->Task().GetSchedulerPropsLastModified(), 0.0);
        t->Task().SetTaskDuration(3);
        QCOMPARE(obs.Passes().size(), size_t(1));
        // The observer is declared after the map and so is destroyed first; it must be
        // unregistered before that.
        map.UnregisterObserver(&obs);
    }

    void actualStartMovesActualDue()
    {
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("t"));
        t->Task().SetTaskDueDateActual(At(1, 0, 0));
        // This start lies before the due date and leaves it alone. The later one, day 5 at 12:00,
        // passes the due date of day 1 and pulls it along, so due never precedes start.
        t->Task().SetTaskStartDateActual(At(0, 0, 0));
        QCOMPARE(t->Task().GetTaskDueDateActual(), At(1, 0, 0));
        t->Task().SetTaskStartDateActual(At(5, 12, 0));
        QCOMPARE(t->Task().GetTaskDueDateActual(), At(5, 12, 0));
    }

    void rollUpsGoToTheTopLevelAncestor()
    {
        TRecordingRules rules;
        // The rules object is local to this slot, so the previous rules are kept and put back
        // before it goes out of scope.
        ImmTaskRules* prev = SetMmTaskRules(&rules);
        TTopicTestMap map;
        TmmTopic* root = map.AddRoot(QStringLiteral("root"));
        TmmTopic* m = map.AddChild(root, QStringLiteral("m"));
        TmmTopic* s = map.AddChild(m, QStringLiteral("s"));
        s->Task().SetTaskCost(5);
        // A change of unit alters the meaning of both durations, so it asks for two roll-ups,
        // planned first.
        s->Task().SetTaskDurationUnit(tdHour);
        QCOMPARE(rules.Calls,
            QStringList({ QStringLiteral("costs:root"), QStringLiteral("duration:root"),
                QStringLiteral("actualDuration:root") }));
        rules.Calls.clear();
        // Nothing rolls up while the map loads.
        map.SetStatus(dsLoading);
        s->Task().SetTaskCostActual(3);
        s->Task().SetTaskDurationActual(2);
        map.SetStatus(dsModified);
        QVERIFY(rules.Calls.isEmpty());
        s->Task().SetTaskDueDateActual(At(2, 0, 0));
        QCOMPARE(rules.Calls, QStringList { QStringLiteral("due:root") });
        SetMmTaskRules(prev);
    }
};

BRC_TEST_MAIN(TestTopicTask)
#include "tst_TmmTopicTask.moc"
