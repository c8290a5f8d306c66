// Topic task data: planned and actual dates, durations and costs, the
// duration unit and the all-day and milestone flags.
//
// No topic is a task in this system (IsTask is False unless a task test is
// registered as TmtAppServices::Topics), so every task query
// answers False or empty and the task-info text is empty; the data is still
// kept, copied and saved. Changes that would roll up into parent tasks go to
// the task rules (MmTaskRules), whose default rules do nothing.

#include "model/topic/TmmTopicTask.h"

#include "model/topic/TmmTopic.h"

#include "common/MyUtils.h"
#include "common/mtAppServicesU.h"
#include "kz/KzDateTimeUtilsU.h"
#include "model/map/mmMindMapBaseU.h"
#include "model/services/mmTopicMapServicesU.h"
#include "platform/mtExceptions.h"

#include <cmath>

namespace {
// Holds a topic's task values, changes them through setters and answers questions about the task
// state of the topics around it. A setter returns at once on an equal value, otherwise it stores
// the new one and then, depending on the field, rolls it up through the task rules, refreshes the
// task info, stamps the scheduler time or reports the change. The subtask queries walk the topic's
// child chain and ask each child's own task part, so they all rest on IsTask. Durations are plain
// numbers that mean something only together with the one stored unit, and conversions take the
// working hours and days from the map.
constexpr const char* kTopicTaskUnit = "src/model/TmmTopic";

// Selects which of the map's two accumulation settings must be on before a roll-up runs: one for
// costs, one for durations and dates.
enum class TRollUpSwitch { Costs, DurationAndDates };

// Calls aOp of the task rules with the topic's top-level ancestor, unless the
// topic is loading, when its map's switch is on.
template <class Op> void RollUp(TmmTopic* aTopic, TRollUpSwitch aSwitch, Op aOp)
{
    // Both the switches and the roll-up need a map, so a topic without one only stores its value.
    // While loading, values arrive one at a time and no roll-up runs on the half-read state.
    const TmmMindMapBase* map = aTopic->GetMindMap();
    if (aTopic->IsLoading() || !map)
        return;
    const bool on = aSwitch == TRollUpSwitch::Costs ? map->GetAutoAccumulateSubtopicsCosts()
                                                    : map->GetAutoAccumulateSubtopicsDurationAndDates();
    // The rule starts from the top-level ancestor, not from this topic, because a changed value
    // can affect the totals of every level in between.
    if (on)
        (MmTaskRules().*aOp)(aTopic->GetTopLevelAncestor(true), true);
}

// D in the unit aUnit expressed in aTarget, with h hours a day and d days a
// week. Months and years are not converted (assertion failure).
float ConvertDuration(float D, TTaskDuration aUnit, TTaskDuration aTarget, float h, float d)
{
    // A stored unit other than hour, day or week yields 0 here, before the switch, whose inner
    // conditionals treat whatever is neither hour nor day as a week.
    const bool known = aUnit == tdHour || aUnit == tdDay || aUnit == tdWeek;
    mtAssert(known, kTopicTaskUnit, __LINE__);
    if (!known)
        return 0;
    // With h = 8 and d = 5, 2 weeks become 2 * 5 * 8 = 80 hours, and 20 hours become 20 / 8 / 5 =
    // 0.5 weeks. The divisions need h and d to be non-zero, which the two working-time getters see
    // to.
    switch (aTarget) {
    case tdHour:
        return aUnit == tdHour ? D : aUnit == tdDay ? D * h : D * d * h;
    case tdDay:
        return aUnit == tdHour ? D / h : aUnit == tdDay ? D : D * d;
    case tdWeek:
        return aUnit == tdHour ? D / h / d : aUnit == tdDay ? D / d : D;
    default:
        mtAssert(false, kTopicTaskUnit, __LINE__);
        return 0;
    }
}
} // namespace

// ---------------------------------------------------------------- setters

void TmmTopicTask::SetTaskStartDate(TDateTime aValue)
{
    // An equal date leaves the scheduler stamp alone, so the stamp keeps the time of the last real
    // change.
    if (aValue == FTaskStartDate)
        return;
    FTaskStartDate = aValue;
    FSchedulerPropsLastModified = Now();
}

void TmmTopicTask::SetTaskDueDate(TDateTime aValue)
{
    if (aValue == FTaskDueDate)
        return;
    FTaskDueDate = aValue;
    FSchedulerPropsLastModified = Now();
}

void TmmTopicTask::SetTaskStartDateActual(TDateTime aValue)
{
    if (aValue == FTaskStartDateActual)
        return;
    FTaskStartDateActual = aValue;
    // Keeps the actual span from running backwards: a start later than the due date drags the due
    // date along to the same moment. That nested setter does its own roll-up and report before the
    // start date's roll-up below.
    if (aValue > FTaskDueDateActual)
        SetTaskDueDateActual(aValue);
    RollUp(&FTopic, TRollUpSwitch::DurationAndDates, &ImmTaskRules::CalcTaskActualStartDateFromSubTasks);
    FTopic.Changed(true);
}

void TmmTopicTask::SetTaskDueDateActual(TDateTime aValue)
{
    if (aValue == FTaskDueDateActual)
        return;
    FTaskDueDateActual = aValue;
    RollUp(&FTopic, TRollUpSwitch::DurationAndDates, &ImmTaskRules::CalcTaskActualDueDateFromSubTasks);
    FTopic.Changed(true);
}

void TmmTopicTask::SetTaskDuration(float aValue)
{
    if (aValue == FTaskDuration)
        return;
    FTaskDuration = aValue;
    FTopic.Changed(false);
}

void TmmTopicTask::SetTaskDurationActual(float aValue)
{
    if (aValue == FTaskDurationActual)
        return;
    FTaskDurationActual = aValue;
    RollUp(&FTopic, TRollUpSwitch::DurationAndDates, &ImmTaskRules::AccumulateSubTaskActualDuraton);
    FTopic.Changed(true);
}

void TmmTopicTask::SetTaskDurationUnit(TTaskDuration aValue)
{
    if (aValue == FTaskDurationUnit)
        return;
    // The unit serves both the planned and the actual duration, hence the two roll-ups. The stored
    // numbers are not converted: a duration of 2 days reads as 2 weeks once the unit is tdWeek.
    FTaskDurationUnit = aValue;
    RollUp(&FTopic, TRollUpSwitch::DurationAndDates, &ImmTaskRules::AccumulateSubTaskDuraton);
    RollUp(&FTopic, TRollUpSwitch::DurationAndDates, &ImmTaskRules::AccumulateSubTaskActualDuraton);
    RefreshTaskInfo();
}

void TmmTopicTask::SetTaskCost(float aValue)
{
    if (aValue == FTaskCost)
        return;
    FTaskCost = aValue;
    RollUp(&FTopic, TRollUpSwitch::Costs, &ImmTaskRules::AccumulateSubTaskCosts);
    RefreshTaskInfo();
}

void TmmTopicTask::SetTaskCostActual(float aValue)
{
    if (aValue == FTaskCostActual)
        return;
    FTaskCostActual = aValue;
    RollUp(&FTopic, TRollUpSwitch::Costs, &ImmTaskRules::AccumulateSubTaskCostsActual);
    FTopic.Changed(true);
}

void TmmTopicTask::SetTaskIsAllDay(bool aValue)
{
    if (aValue == FTaskIsAllDay)
        return;
    FTaskIsAllDay = aValue;
    RefreshTaskInfo();
    // Stamped even while the topic is loading, since the early return in RefreshTaskInfo leaves
    // only that method.
    FSchedulerPropsLastModified = Now();
}

void TmmTopicTask::RefreshTaskInfo()
{
    if (FTopic.IsLoading())
        return;
    // A topic without a map is treated as if its task info were visible.
    if (!FTopic.FMindMap || FTopic.FMindMap->IsTaskInfoVisible()) {
        // The size is worked out before the rearrangement, so that the arrangement can already use
        // the new one.
        FTopic.CalcTaskInfoWidthHeight();
        if (FTopic.FMindMap && FTopic.FMindMap->GetEnableAutoArrangeLayout())
            FTopic.FMindMap->ReArrangeSelectedTopics();
        FTopic.Changed(true);
    } else {
        FTopic.Changed(false);
    }
}

// ---------------------------------------------------------------- queries

bool TmmTopicTask::IsTask() const
{
    // With no topic service registered the answer is False, and the queries built on it follow.
    ImmTopicServices* topics = AppServices().Topics;
    return topics && topics->IsTask(&FTopic);
}

bool TmmTopic::HasSubTaskVisibleInFilter() const
{
    // Looks at direct children only; a visible task deeper down does not count.
    for (const TmmTopic* c = FFirstChild; c; c = c->FNextSibling)
        if (c->GetVisibleInFilter() && c->FTask.IsTask())
            return true;
    return false;
}

QString TmmTopicTask::GetTaskInfoStrings() const
{
    if (IsTask() && HasTaskDueDate())
        return FormatDateTime(TmtHelperText::GetCurrThreadShortDateFmt(), FTaskDueDate);
    return QString();
}

bool TmmTopicTask::HasSubtask(bool IncompletedOnly, bool CheckRecursively) const
{
    for (const TmmTopic* c = FTopic.FFirstChild; c; c = c->FNextSibling) {
        if (c->FTask.IsTask() && (!IncompletedOnly || !c->FTask.IsTaskCompleted()))
            return true;
        // A child that fails the test itself is still searched: a completed task, or a topic that
        // is no task, may have an open task below it.
        if (CheckRecursively && c->FTask.HasSubtask(IncompletedOnly, true))
            return true;
    }
    return false;
}

bool TmmTopicTask::IsAllSubtaskCompleted(bool CheckRecursively) const
{
    bool anyTask = false;
    for (const TmmTopic* c = FTopic.FFirstChild; c; c = c->FNextSibling) {
        if (CheckRecursively && !c->FTask.IsAllSubtaskCompleted(true))
            return false;
        if (c->FTask.IsTask()) {
            if (!c->FTask.IsTaskCompleted())
                return false;
            anyTask = true;
        }
    }
    // False when no child is a task, so a topic without subtasks does not pass for one whose
    // subtasks are all done.
    return anyTask;
}

// Only direct children count: a task whose child is no task is still a leaf, even if that child
// has tasks below it.
bool TmmTopicTask::IsLeafSubtask() const { return IsTask() && !HasSubtask(false, false); }

// Starts at the parent, so the topic's own state plays no part. With aCheckRoot False a root that
// is a task is passed over.
bool TmmTopicTask::IsAnyAncestorTask(bool aCheckRoot) const
{
    for (const TmmTopic* p = FTopic.GetParentTopic(); p; p = p->GetParentTopic())
        if ((aCheckRoot || !p->IsRoot()) && p->FTask.IsTask())
            return true;
    return false;
}

bool TmmTopicTask::GetAllDependentTasks(TmtGlyphList* aTopicList) const
{
    mtAssert(aTopicList != nullptr && !aTopicList->OwnsObjects(), kTopicTaskUnit, __LINE__);
    // Only tasks have dependants, and no topic is a task.
    return false;
}

bool TmmTopicTask::GetAllResourcesOfAllLeafSubtasks(TmtGlyphList* /*aList*/) const { return false; }

bool TmmTopicTask::GetAllLeafResourcesAssignedTasks(TmtGlyphList* /*aList*/) const { return false; }

int TmmTopicTask::GetResourceAssignedTaskCount(bool /*CheckRecursively*/) const { return 0; }

bool TmmTopicTask::CanSetTaskStatus(int aStatus, QString& aErrMsg) const
{
    // Cleared first so that the caller does not see text left over from an earlier check.
    aErrMsg.clear();
    return MmTaskRules().CanSetTaskStatus(&FTopic, aStatus, aErrMsg);
}

void TmmTopicTask::DetermineIfIsAllDayTask()
{
    // Whole minutes, counted on the millisecond-rounded span so that two
    // clock times a day apart are not a fraction short of it.
    const auto ms = std::llround(std::fabs(FTaskDueDate - FTaskStartDate) * 86400000.0);
    // The integer division drops a started minute: 86,400,000 ms gives 1440 and counts as all day,
    // 86,399,999 ms gives 1439 and does not. The order of the two dates is irrelevant because the
    // span is absolute.
    SetTaskIsAllDay(ms / 60000 >= 1440);
}

// ---------------------------------------------------------------- durations

float TmmTopicTask::GetWorkingHoursPerDay() const
{
    const float h = FTopic.FMindMap ? FTopic.FMindMap->GetWorkingHoursPerDay() : 0;
    // A missing map or a setting of 0 falls back to 8 hours, which also keeps ConvertDuration from
    // dividing by zero.
    return h != 0 ? h : 8;
}

float TmmTopicTask::GetWorkingDaysPerWeek() const
{
    const float d = FTopic.FMindMap ? FTopic.FMindMap->GetWorkingDaysPerWeek() : 0;
    return d != 0 ? d : 5;
}

float TmmTopicTask::GetTaskDurationInUnit(TTaskDuration aUnit) const
{
    mtAssert(aUnit == tdHour || aUnit == tdDay || aUnit == tdWeek, kTopicTaskUnit, __LINE__);
    return ConvertDuration(
        FTaskDuration, FTaskDurationUnit, aUnit, GetWorkingHoursPerDay(), GetWorkingDaysPerWeek());
}

float TmmTopicTask::GetTaskActualDurationInUnit(TTaskDuration aUnit) const
{
    // The actual duration has no unit of its own; it is read in the same FTaskDurationUnit as the
    // planned one.
    mtAssert(aUnit == tdHour || aUnit == tdDay || aUnit == tdWeek, kTopicTaskUnit, __LINE__);
    return ConvertDuration(
        FTaskDurationActual, FTaskDurationUnit, aUnit, GetWorkingHoursPerDay(), GetWorkingDaysPerWeek());
}

float TmmTopicTask::GetTaskDurationInHours() const { return GetTaskDurationInUnit(tdHour); }
float TmmTopicTask::GetTaskDurationInDays() const { return GetTaskDurationInUnit(tdDay); }
float TmmTopicTask::GetTaskDurationInWeeks() const { return GetTaskDurationInUnit(tdWeek); }
float TmmTopicTask::GetTaskActualDurationInHours() const { return GetTaskActualDurationInUnit(tdHour); }
float TmmTopicTask::GetTaskActualDurationInDays() const { return GetTaskActualDurationInUnit(tdDay); }
float TmmTopicTask::GetTaskActualDurationInWeeks() const { return GetTaskActualDurationInUnit(tdWeek); }

void TmmTopicTask::SetTaskIsMilestone(bool aValue)
{
    if (aValue == FTaskIsMilestone)
        return;
    FTaskIsMilestone = aValue;
    FTopic.Changed(true);
}

// Copies the fields directly instead of calling the setters, so nothing is rolled up, measured or
// reported, and an actual due date is not shifted by the start date. The scheduler stamp and the
// task-info size are not copied either; a caller that needs them current has to see to it.
// Durations and their unit must travel together, or the numbers would change meaning.
void TmmTopicTask::AssignTaskData(const TmmTopicTask& aSource)
{
    FTaskCost = aSource.FTaskCost;
    FTaskCostActual = aSource.FTaskCostActual;
    FTaskDueDate = aSource.FTaskDueDate;
    FTaskDueDateActual = aSource.FTaskDueDateActual;
    FTaskDuration = aSource.FTaskDuration;
    FTaskDurationActual = aSource.FTaskDurationActual;
    FTaskDurationUnit = aSource.FTaskDurationUnit;
    FTaskStartDate = aSource.FTaskStartDate;
    FTaskStartDateActual = aSource.FTaskStartDateActual;
    FTaskIsMilestone = aSource.FTaskIsMilestone;
    FTaskIsAllDay = aSource.FTaskIsAllDay;
}
