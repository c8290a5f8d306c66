/*
 * Carries a change of a topic's start date over to its due date and gives fixed answers to the
 * other task questions. The rules object sits behind a single pointer that is read and changed
 * through AccessInstance; the destructor clears that pointer, so deleting the object and
 * forgetting it go together. SetTaskStartDate is the method with several dependent steps: it opens
 * an update bracket, stores the date, runs the roll-up hook, then corrects the due date through
 * SetTaskDueDate before the map is laid out again.
 */
#include "model/topic/TaskInfoBO.h"

#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/types/mmSingletonU.h"

namespace {

TBOTaskInfo* gInstance = nullptr;

// Frees the instance when the program ends.
struct TReleaseAtExit {
    // gInstance is a plain pointer without a destructor, so it can still be read when this runs
    // during program exit. With no instance left, the release does nothing.
    ~TReleaseAtExit() { TBOTaskInfo::ReleaseInstance(); }
} gReleaseAtExit;

} // namespace

TBOTaskInfo* TBOTaskInfo::AccessInstance(int aRequest)
{
    // The tag constructor has to be used here because the default one raises.
    return mmAccessInstance(gInstance, aRequest, [] { return new TBOTaskInfo(TCreateInstance {}); });
}

TBOTaskInfo* TBOTaskInfo::Instance() { return AccessInstance(1); }

// Deleting a null pointer has no effect, so a second release in a row is harmless.
void TBOTaskInfo::ReleaseInstance() { delete AccessInstance(0); }

TBOTaskInfo::TBOTaskInfo()
{
    throw Exception(QStringLiteral("Access class TBOTaskInfo through Instance only"));
}

TBOTaskInfo::TBOTaskInfo(TCreateInstance) { }

TBOTaskInfo::~TBOTaskInfo()
{
    // The slot is cleared only by the object it points to. Without this, a later Instance would
    // return a freed pointer.
    if (AccessInstance(0) == this)
        AccessInstance(2);
}

// ---------------------------------------------------------------- rules

bool TBOTaskInfo::SetTaskStartDate(
    TmmTopic* aTopic, TDateTime aStartDate, bool aRollUp, bool aRecalcTaskInfoBox, bool aReArrangeLayout)
{
    // The dates are compared exactly, so any difference in the time of day counts as a change.
    if (!aTopic || aTopic->Task().GetTaskStartDate() == aStartDate)
        return false;
    struct TTopicUpdate {
        TmmTopic* Topic;
        explicit TTopicUpdate(TmmTopic* aT)
            : Topic(aT)
        {
            Topic->BeginUpdate();
        }
        // The destructor closes the bracket on every way out, also when a step below raises an
        // exception.
        ~TTopicUpdate() { Topic->EndUpdate(); }
    } update(aTopic);
    aTopic->Task().SetTaskStartDate(aStartDate);
    if (aRollUp)
        CalcTaskStartDateFromSubTasks(aTopic->GetTopLevelAncestor(true), false, true);
    // The start is read back from the task, after the roll-up, so the test uses the date in force.
    // With start 10 and due 8 the due date becomes 11; a due date of 10 stays, since only an
    // earlier one is moved.
    if (aTopic->Task().GetTaskDueDate() < aTopic->Task().GetTaskStartDate())
        SetTaskDueDate(
            aTopic, aTopic->Task().GetTaskStartDate() + 1, aRollUp, aRecalcTaskInfoBox, aReArrangeLayout);
    if (aRecalcTaskInfoBox)
        RecalcTaskInfoBox(aTopic);
    // Runs inside the bracket, after both dates are final. A topic whose map is not a TMindMap
    // skips this step.
    if (aReArrangeLayout)
        if (auto* map = dynamic_cast<TMindMap*>(aTopic->GetMindMap()))
            map->ReArrangeSelectedTopics();
    return true;
}

bool TBOTaskInfo::SetTaskDueDate(TmmTopic* aTopic, TDateTime aDueDate, bool, bool, bool)
{
    if (aTopic)
        aTopic->Task().SetTaskDueDate(aDueDate);
    return false;
}

bool TBOTaskInfo::CanSetTaskStatus(TmmTopic*, int, QString& aErrMsg)
{
    aErrMsg.clear();
    return true;
}

// Unlike CanSetTaskStatus, this leaves aErrMsg as the caller passed it.
bool TBOTaskInfo::CanSetTaskDueDate(TmmTopic*, TDateTime, QString&) { return true; }

bool TBOTaskInfo::CanInsertTopicList(TmmTopic*, TmmTopicList*, QString& aMsg)
{
    aMsg.clear();
    return true;
}

bool TBOTaskInfo::CanInsertResource(TmmTopic*, QString&) { return false; }

// ---------------------------------------------------------------- roll-up hooks

float TBOTaskInfo::AccumulateSubTaskDuraton(TmmTopic*, bool) { return 0; }
float TBOTaskInfo::AccumulateSubTaskActualDuraton(TmmTopic*, bool) { return 0; }
float TBOTaskInfo::AccumulateSubTaskCosts(TmmTopic*, bool) { return 0; }
float TBOTaskInfo::AccumulateSubTaskCostsActual(TmmTopic*, bool) { return 0; }
bool TBOTaskInfo::CalcSubTaskCompletedPercent(TmmTopic*, bool) { return false; }
bool TBOTaskInfo::CalcTaskDueDateFromSubTasks(TmmTopic*, bool) { return false; }
bool TBOTaskInfo::CalcTaskActualDueDateFromSubTasks(TmmTopic*, bool) { return false; }
bool TBOTaskInfo::CalcTaskActualStartDateFromSubTasks(TmmTopic*, bool) { return false; }
bool TBOTaskInfo::CalcTaskStartDateFromSubTasks(TmmTopic*, bool, bool) { return false; }
void TBOTaskInfo::ShiftTaskGroupDateRange(TmmTopic*, int, bool) { }
void TBOTaskInfo::RollUpAllTaskInfoFromSubtasks(TMindMap*) { }
void TBOTaskInfo::UpdateTaskStatusFromSubTasks(TmmTopic*) { }
void TBOTaskInfo::UpdateTaskInfoFromSubtasks(TmmTopic* aTopic) { AccumulateSubTaskDuraton(aTopic, false); }
void TBOTaskInfo::RecalcTaskInfoBox(TmmTopic*) { }
