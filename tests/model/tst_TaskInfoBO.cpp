// The task rules: the start date pulling the due date along, the permission
// answers, the do-nothing hooks, and the single instance.

#include "BrcTest.h"

#include "kz/KzDateTimeUtilsU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TaskInfoBO.h"
#include "model/topic/TmmTopic.h"
#include "platform/mtExceptions.h"

#include <QTest>
#include <functional>

// Drives the shared TBOTaskInfo object against one root topic in a real TMindMap and reads the
// outcome back from the topic's Task() fields. Qt Test runs init before each test function and
// each data row, so a row starts from 10 March 09:00 to 12 March 17:00 whatever the row before it
// did, and cleanup drops the map afterwards. The expected dates in the tables depend on that pair.
// The TBOTaskInfo object is not part of this fixture: it outlives the single tests, and
// singleInstance replaces it on the way.
class TestTaskInfoBO : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TMindMap> FMap;
    // Borrowed from FMap and not deleted here. It dangles from cleanup until the next init, so use
    // it inside test bodies only.
    TmmTopic* FTopic = nullptr;

    // 2026-03-10 09:00 and friends, as a person writes them.
    static TDateTime At(int aDay, int aHour = 0) { return EncodeDateTime(2026, 3, aDay, aHour, 0, 0, 0); }

private Q_SLOTS:
    void init()
    {
        FMap = std::make_unique<TMindMap>(true, true);
        TmtUpdateScope scope(FMap.get());
        FTopic = FMap->AddRootTopic();
        // Written straight to the topic's fields, past TBOTaskInfo, so the rule under test plays
        // no part in building the starting state.
        FTopic->Task().SetTaskStartDate(At(10, 9));
        FTopic->Task().SetTaskDueDate(At(12, 17));
    }
    void cleanup() { FMap.reset(); }

    void startDateRule_data()
    {
        QTest::addColumn<TDateTime>("newStart");
        QTest::addColumn<bool>("result");
        QTest::addColumn<TDateTime>("expectedDue");
        // Start 10 March 09:00, due 12 March 17:00.
        QTest::newRow("same start: nothing") << At(10, 9) << false << At(12, 17);
        QTest::newRow("a day earlier: due stays") << At(9, 9) << true << At(12, 17);
        QTest::newRow("just before due: due stays") << At(12, 16) << true << At(12, 17);
        // 14 March 08:00 lies after the due date of 12 March 17:00, so the due date becomes 15
        // March 08:00. The old length of 2 days 8 hours is not kept.
        QTest::newRow("past due: due = start + 1 day") << At(14, 8) << true << At(15, 8);
        // The boundary: a start equal to the due date does not count as past it, so nothing is
        // pulled along.
        QTest::newRow("exactly at due: due stays") << At(12, 17) << true << At(12, 17);
    }
    void startDateRule()
    {
        QFETCH(TDateTime, newStart);
        QFETCH(bool, result);
        QFETCH(TDateTime, expectedDue);
        const TDateTime stamped = FTopic->Task().GetSchedulerPropsLastModified();
        // Lets the clock move on, so that a stamp renewed without a change would differ from the
        // saved one.
        QTest::qWait(2);
        // The result tells whether the start date changed. It is true even when the due date stays
        // where it was.
        QCOMPARE(TBOTaskInfo::Instance()->SetTaskStartDate(FTopic, newStart, true, true, true), result);
        QCOMPARE(FTopic->Task().GetTaskStartDate(), newStart);
        QCOMPARE(FTopic->Task().GetTaskDueDate(), expectedDue);
        // Nothing changed, nothing stamped.
        if (!result)
            QCOMPARE(FTopic->Task().GetSchedulerPropsLastModified(), stamped);
    }

    void dueDateRuleSetsOnlyTheDueDate()
    {
        // 8 March 00:00 is before the start of 10 March 09:00, which makes the order of the two
        // dates wrong on purpose.
        TBOTaskInfo::Instance()->SetTaskDueDate(FTopic, At(8), true, true, true);
        // A due date before the start is taken as it is: the start rule alone pulls dates.
        QCOMPARE(FTopic->Task().GetTaskDueDate(), At(8));
        QCOMPARE(FTopic->Task().GetTaskStartDate(), At(10, 9));
    }

    // Each row wraps one method in the same bool signature, so a single test body can run them
    // all. Methods that return a number or nothing are turned into a bool inside the lambda.
    void answersAndHooks_data()
    {
        QTest::addColumn<std::function<bool(TBOTaskInfo&, TmmTopic*, QString&)>>("call");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<bool>("clearsMessage");
        using F = std::function<bool(TBOTaskInfo&, TmmTopic*, QString&)>;
        QTest::newRow("CanSetTaskStatus")
            << F([](TBOTaskInfo& r, TmmTopic* t, QString& m) { return r.CanSetTaskStatus(t, 6, m); }) << true
            << true;
        // Answers yes like the status check, but leaves the caller's message as it was.
        QTest::newRow("CanSetTaskDueDate")
            << F([](TBOTaskInfo& r, TmmTopic* t, QString& m) { return r.CanSetTaskDueDate(t, 46000, m); })
            << true << false;
        QTest::newRow("CanInsertTopicList")
            << F([](TBOTaskInfo& r, TmmTopic* t, QString& m) { return r.CanInsertTopicList(t, nullptr, m); })
            << true << true;
        // The refusal comes without a reason: the message keeps its old text, so a caller cannot
        // rely on finding an explanation there.
        QTest::newRow("CanInsertResource")
            << F([](TBOTaskInfo& r, TmmTopic* t, QString& m) { return r.CanInsertResource(t, m); }) << false
            << false;
        // The lambda asks whether the sum differs from 0, so the expected false means that the sum
        // is exactly 0. The other Accumulate rows work the same way.
        QTest::newRow("AccumulateSubTaskDuraton is 0") << F([](TBOTaskInfo& r, TmmTopic* t, QString&) {
            return r.AccumulateSubTaskDuraton(t, true) != 0;
        }) << false << false;
        QTest::newRow("AccumulateSubTaskActualDuraton is 0") << F([](TBOTaskInfo& r, TmmTopic* t, QString&) {
            return r.AccumulateSubTaskActualDuraton(t, true) != 0;
        }) << false << false;
        QTest::newRow("AccumulateSubTaskCosts is 0")
            << F([](TBOTaskInfo& r, TmmTopic* t, QString&) { return r.AccumulateSubTaskCosts(t, true) != 0; })
            << false << false;
        QTest::newRow("AccumulateSubTaskCostsActual is 0") << F([](TBOTaskInfo& r, TmmTopic* t, QString&) {
            return r.AccumulateSubTaskCostsActual(t, true) != 0;
        }) << false << false;
        QTest::newRow("CalcSubTaskCompletedPercent")
            << F([](TBOTaskInfo& r, TmmTopic* t, QString&) { return r.CalcSubTaskCompletedPercent(t, true); })
            << false << false;
        QTest::newRow("CalcTaskDueDateFromSubTasks")
            << F([](TBOTaskInfo& r, TmmTopic* t, QString&) { return r.CalcTaskDueDateFromSubTasks(t, true); })
            << false << false;
        QTest::newRow("CalcTaskActualDueDateFromSubTasks") << F([](TBOTaskInfo& r, TmmTopic* t, QString&) {
            return r.CalcTaskActualDueDateFromSubTasks(t, true);
        }) << false << false;
        QTest::newRow("CalcTaskActualStartDateFromSubTasks") << F([](TBOTaskInfo& r, TmmTopic* t, QString&) {
            return r.CalcTaskActualStartDateFromSubTasks(t, true);
        }) << false << false;
        QTest::newRow("CalcTaskStartDateFromSubTasks") << F([](TBOTaskInfo& r, TmmTopic* t, QString&) {
            return r.CalcTaskStartDateFromSubTasks(t, false, true);
        }) << false << false;
        // Runs the shift and three update calls in a row and returns true if either date moved.
        // The expected false therefore covers all four, including the roll-up that is given a null
        // pointer.
        QTest::newRow("ShiftTaskGroupDateRange keeps the dates") << F(
            [](TBOTaskInfo& r, TmmTopic* t, QString&) {
                r.ShiftTaskGroupDateRange(t, 24 * 60, true);
                r.RollUpAllTaskInfoFromSubtasks(nullptr);
                r.UpdateTaskStatusFromSubTasks(t);
                r.UpdateTaskInfoFromSubtasks(t);
                return t->Task().GetTaskStartDate() != At(10, 9) || t->Task().GetTaskDueDate() != At(12, 17);
            }) << false << false;
    }
    void answersAndHooks()
    {
        QFETCH(std::function<bool(TBOTaskInfo&, TmmTopic*, QString&)>, call);
        QFETCH(bool, expected);
        QFETCH(bool, clearsMessage);
        // Filled beforehand, so that a message emptied by the method can be told from one it did
        // not touch.
        QString message = QStringLiteral("left over");
        QCOMPARE(call(*TBOTaskInfo::Instance(), FTopic, message), expected);
        QCOMPARE(message.isEmpty(), clearsMessage);
    }

    // The order matters: the first two checks need a living instance, the null check needs it
    // released, and the call to Instance after that creates it again for what follows.
    void singleInstance()
    {
        TBOTaskInfo* first = TBOTaskInfo::Instance();
        QCOMPARE(TBOTaskInfo::Instance(), first);
        QCOMPARE(TBOTaskInfo::AccessInstance(0), first);
        TBOTaskInfo::ReleaseInstance();
        // Request 0 reports the current instance without creating one, so it yields null after the
        // release, whereas Instance makes a new one.
        QCOMPARE(TBOTaskInfo::AccessInstance(0), nullptr);
        // Checked for non-null only: the new object may get the address of the freed one, so
        // comparing it with first would prove nothing.
        QVERIFY(TBOTaskInfo::Instance() != nullptr);
        QVERIFY_THROWS_EXCEPTION(Exception, TBOTaskInfo());
        try {
            TBOTaskInfo::AccessInstance(7);
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), QStringLiteral("Illegal request 7 in AccessInstance"));
        }
        // Constructs once more to read the text of the exception. The constructor throws, so t
        // never comes to life and its destructor does not run.
        try {
            TBOTaskInfo t;
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), QStringLiteral("Access class TBOTaskInfo through Instance only"));
        }
    }
};

BRC_TEST_MAIN(TestTaskInfoBO)
#include "tst_TaskInfoBO.moc"
