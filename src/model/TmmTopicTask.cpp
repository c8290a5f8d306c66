// Topic task data: planned and actual dates, durations and costs, the
// duration unit and the all-day and milestone flags.
//
// No topic is a task in this system (IsTask is False unless a task test is
// registered as TmtAppServices::Topics), so every task query
// answers False or empty and the task-info text is empty; the data is still
// kept, copied and saved. Changes that would roll up into parent tasks go to
// the task rules (MmTaskRules), whose default rules do nothing.

#include "model/TmmTopic.h"

#include "common/MyUtils.h"
#include "common/mtAppServicesU.h"
#include "kz/KzDateTimeUtilsU.h"
#include "model/mmMindMapBaseU.h"
#include "model/mmTopicMapServicesU.h"
#include "platform/mtExceptions.h"

#include <cmath>

namespace {
constexpr const char* kTopicTaskUnit = "src/model/TmmTopic";

enum class TRollUpSwitch { Costs, DurationAndDates };

// Calls aOp of the task rules with the topic's top-level ancestor, unless the
// topic is loading, when its map's switch is on.
template <class Op> void RollUp(TmmTopic* aTopic, TRollUpSwitch aSwitch, Op aOp)
{
    const TmmMindMapBase* map = aTopic->GetMindMap();
    if (aTopic->IsLoading() || !map)
        return;
    const bool on = aSwitch == TRollUpSwitch::Costs ? map->GetAutoAccumulateSubtopicsCosts()
                                                    : map->GetAutoAccumulateSubtopicsDurationAndDates();
    if (on)
        (MmTaskRules().*aOp)(aTopic->GetTopLevelAncestor(true), true);
}

// D in the unit aUnit expressed in aTarget, with h hours a day and d days a
// week. Months and years are not converted (assertion failure).
float ConvertDuration(float D, TTaskDuration aUnit, TTaskDuration aTarget, float h, float d)
{
    const bool known = aUnit == tdHour || aUnit == tdDay || aUnit == tdWeek;
    mtAssert(known, kTopicTaskUnit, __LINE__);
    if (!known)
        return 0;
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

void TmmTopic::SetTaskStartDate(TDateTime aValue)
{
    if (aValue == FTaskStartDate)
        return;
    FTaskStartDate = aValue;
    FSchedulerPropsLastModified = Now();
}

void TmmTopic::SetTaskDueDate(TDateTime aValue)
{
    if (aValue == FTaskDueDate)
        return;
    FTaskDueDate = aValue;
    FSchedulerPropsLastModified = Now();
}

void TmmTopic::SetTaskStartDateActual(TDateTime aValue)
{
    if (aValue == FTaskStartDateActual)
        return;
    FTaskStartDateActual = aValue;
    if (aValue > FTaskDueDateActual)
        SetTaskDueDateActual(aValue);
    RollUp(this, TRollUpSwitch::DurationAndDates, &ImmTaskRules::CalcTaskActualStartDateFromSubTasks);
    Changed(true);
}

void TmmTopic::SetTaskDueDateActual(TDateTime aValue)
{
    if (aValue == FTaskDueDateActual)
        return;
    FTaskDueDateActual = aValue;
    RollUp(this, TRollUpSwitch::DurationAndDates, &ImmTaskRules::CalcTaskActualDueDateFromSubTasks);
    Changed(true);
}

void TmmTopic::SetTaskDuration(float aValue)
{
    if (aValue == FTaskDuration)
        return;
    FTaskDuration = aValue;
    Changed(false);
}

void TmmTopic::SetTaskDurationActual(float aValue)
{
    if (aValue == FTaskDurationActual)
        return;
    FTaskDurationActual = aValue;
    RollUp(this, TRollUpSwitch::DurationAndDates, &ImmTaskRules::AccumulateSubTaskActualDuraton);
    Changed(true);
}

void TmmTopic::SetTaskDurationUnit(TTaskDuration aValue)
{
    if (aValue == FTaskDurationUnit)
        return;
    FTaskDurationUnit = aValue;
    RollUp(this, TRollUpSwitch::DurationAndDates, &ImmTaskRules::AccumulateSubTaskDuraton);
    RollUp(this, TRollUpSwitch::DurationAndDates, &ImmTaskRules::AccumulateSubTaskActualDuraton);
    RefreshTaskInfo();
}

void TmmTopic::SetTaskCost(float aValue)
{
    if (aValue == FTaskCost)
        return;
    FTaskCost = aValue;
    RollUp(this, TRollUpSwitch::Costs, &ImmTaskRules::AccumulateSubTaskCosts);
    RefreshTaskInfo();
}

void TmmTopic::SetTaskCostActual(float aValue)
{
    if (aValue == FTaskCostActual)
        return;
    FTaskCostActual = aValue;
    RollUp(this, TRollUpSwitch::Costs, &ImmTaskRules::AccumulateSubTaskCostsActual);
    Changed(true);
}

void TmmTopic::SetTaskIsAllDay(bool aValue)
{
    if (aValue == FTaskIsAllDay)
        return;
    FTaskIsAllDay = aValue;
    RefreshTaskInfo();
    FSchedulerPropsLastModified = Now();
}

void TmmTopic::RefreshTaskInfo()
{
    if (IsLoading())
        return;
    if (!FMindMap || FMindMap->IsTaskInfoVisible()) {
        CalcTaskInfoWidthHeight();
        if (FMindMap && FMindMap->GetEnableAutoArrangeLayout())
            FMindMap->ReArrangeSelectedTopics();
        Changed(true);
    } else {
        Changed(false);
    }
}

// ---------------------------------------------------------------- queries

bool TmmTopic::IsTask() const
{
    ImmTopicServices* topics = AppServices().Topics;
    return topics && topics->IsTask(this);
}

bool TmmTopic::HasSubTaskVisibleInFilter() const
{
    for (const TmmTopic* c = FFirstChild; c; c = c->FNextSibling)
        if (c->GetVisibleInFilter() && c->IsTask())
            return true;
    return false;
}

QString TmmTopic::GetTaskInfoStrings() const
{
    if (IsTask() && HasTaskDueDate())
        return FormatDateTime(TmtHelperText::GetCurrThreadShortDateFmt(), FTaskDueDate);
    return QString();
}

bool TmmTopic::HasSubtask(bool IncompletedOnly, bool CheckRecursively) const
{
    for (const TmmTopic* c = FFirstChild; c; c = c->FNextSibling) {
        if (c->IsTask() && (!IncompletedOnly || !c->IsTaskCompleted()))
            return true;
        if (CheckRecursively && c->HasSubtask(IncompletedOnly, true))
            return true;
    }
    return false;
}

bool TmmTopic::IsAllSubtaskCompleted(bool CheckRecursively) const
{
    bool anyTask = false;
    for (const TmmTopic* c = FFirstChild; c; c = c->FNextSibling) {
        if (CheckRecursively && !c->IsAllSubtaskCompleted(true))
            return false;
        if (c->IsTask()) {
            if (!c->IsTaskCompleted())
                return false;
            anyTask = true;
        }
    }
    return anyTask;
}

bool TmmTopic::IsLeafSubtask() const { return IsTask() && !HasSubtask(false, false); }

bool TmmTopic::IsAnyAncestorTask(bool aCheckRoot) const
{
    for (const TmmTopic* p = GetParentTopic(); p; p = p->GetParentTopic())
        if ((aCheckRoot || !p->IsRoot()) && p->IsTask())
            return true;
    return false;
}

bool TmmTopic::GetAllDependentTasks(TmtGlyphList* aTopicList) const
{
    mtAssert(aTopicList != nullptr && !aTopicList->OwnsObjects(), kTopicTaskUnit, __LINE__);
    // Only tasks have dependants, and no topic is a task.
    return false;
}

bool TmmTopic::GetAllResourcesOfAllLeafSubtasks(TmtGlyphList* /*aList*/) const { return false; }

bool TmmTopic::GetAllLeafResourcesAssignedTasks(TmtGlyphList* /*aList*/) const { return false; }

int TmmTopic::GetResourceAssignedTaskCount(bool /*CheckRecursively*/) const { return 0; }

bool TmmTopic::CanSetTaskStatus(int aStatus, QString& aErrMsg) const
{
    aErrMsg.clear();
    return MmTaskRules().CanSetTaskStatus(this, aStatus, aErrMsg);
}

void TmmTopic::DetermineIfIsAllDayTask()
{
    // Whole minutes, counted on the millisecond-rounded span so that two
    // clock times a day apart are not a fraction short of it.
    const auto ms = std::llround(std::fabs(FTaskDueDate - FTaskStartDate) * 86400000.0);
    SetTaskIsAllDay(ms / 60000 >= 1440);
}

// ---------------------------------------------------------------- durations

float TmmTopic::GetWorkingHoursPerDay() const
{
    const float h = FMindMap ? FMindMap->GetWorkingHoursPerDay() : 0;
    return h != 0 ? h : 8;
}

float TmmTopic::GetWorkingDaysPerWeek() const
{
    const float d = FMindMap ? FMindMap->GetWorkingDaysPerWeek() : 0;
    return d != 0 ? d : 5;
}

float TmmTopic::GetTaskDurationInUnit(TTaskDuration aUnit) const
{
    mtAssert(aUnit == tdHour || aUnit == tdDay || aUnit == tdWeek, kTopicTaskUnit, __LINE__);
    return ConvertDuration(
        FTaskDuration, FTaskDurationUnit, aUnit, GetWorkingHoursPerDay(), GetWorkingDaysPerWeek());
}

float TmmTopic::GetTaskActualDurationInUnit(TTaskDuration aUnit) const
{
    mtAssert(aUnit == tdHour || aUnit == tdDay || aUnit == tdWeek, kTopicTaskUnit, __LINE__);
    return ConvertDuration(
        FTaskDurationActual, FTaskDurationUnit, aUnit, GetWorkingHoursPerDay(), GetWorkingDaysPerWeek());
}

float TmmTopic::GetTaskDurationInHours() const { return GetTaskDurationInUnit(tdHour); }
float TmmTopic::GetTaskDurationInDays() const { return GetTaskDurationInUnit(tdDay); }
float TmmTopic::GetTaskDurationInWeeks() const { return GetTaskDurationInUnit(tdWeek); }
float TmmTopic::GetTaskActualDurationInHours() const { return GetTaskActualDurationInUnit(tdHour); }
float TmmTopic::GetTaskActualDurationInDays() const { return GetTaskActualDurationInUnit(tdDay); }
float TmmTopic::GetTaskActualDurationInWeeks() const { return GetTaskActualDurationInUnit(tdWeek); }
