#pragma once

// A topic's task data: planned and actual dates, durations and costs, the
// duration unit, the all-day and milestone flags, the time the scheduling
// properties last changed and the measured size of the task information.
//
// The part lives inside its topic (TmmTopic::Task()) and is neither copied nor
// moved on its own; the topic's Assign copies the data. Dates are TDateTime
// (days since 1899-12-30); a date counts as set above EmptyTaskDate. Setters
// store a differing value only. No topic is a task in this system.

#include "kz/KzTypes.h"
#include "model/types/mmBasicTypes.h"

#include <QString>

class TmmTopic;
class TmtGlyphList;

// A task date at or below this value is unset.
inline constexpr TDateTime EmptyTaskDate = 29221.0;

class TmmTopicTask {
public:
    // Unset dates, a duration of one day, all day.
    explicit TmmTopicTask(TmmTopic& aTopic)
        : FTopic(aTopic)
    {
    }
    TmmTopicTask(const TmmTopicTask&) = delete;
    TmmTopicTask& operator=(const TmmTopicTask&) = delete;

    float GetTaskCost() const { return FTaskCost; }
    void SetTaskCost(float aValue);
    float GetTaskCostActual() const { return FTaskCostActual; }
    void SetTaskCostActual(float aValue);
    TDateTime GetTaskStartDate() const { return FTaskStartDate; }
    // Stamps SchedulerPropsLastModified; no report.
    void SetTaskStartDate(TDateTime aValue);
    TDateTime GetTaskDueDate() const { return FTaskDueDate; }
    void SetTaskDueDate(TDateTime aValue);
    TDateTime GetTaskStartDateActual() const { return FTaskStartDateActual; }
    // A start after the actual due date moves that date along.
    void SetTaskStartDateActual(TDateTime aValue);
    TDateTime GetTaskDueDateActual() const { return FTaskDueDateActual; }
    void SetTaskDueDateActual(TDateTime aValue);
    float GetTaskDuration() const { return FTaskDuration; }
    void SetTaskDuration(float aValue);
    float GetTaskDurationActual() const { return FTaskDurationActual; }
    void SetTaskDurationActual(float aValue);
    TTaskDuration GetTaskDurationUnit() const { return FTaskDurationUnit; }
    void SetTaskDurationUnit(TTaskDuration aValue);
    bool GetTaskIsAllDay() const { return FTaskIsAllDay; }
    void SetTaskIsAllDay(bool aValue);
    bool GetTaskIsMilestone() const { return FTaskIsMilestone; }
    // Reports a visual change.
    void SetTaskIsMilestone(bool aValue);
    TDateTime GetSchedulerPropsLastModified() const { return FSchedulerPropsLastModified; }
    void SetSchedulerPropsLastModified(TDateTime aValue) { FSchedulerPropsLastModified = aValue; }
    float GetTaskInfoWidth() const { return FTaskInfoWidth; }
    // The task information's size takes part in the layout (no report).
    void SetTaskInfoWidth(float aValue);
    float GetTaskInfoHeight() const { return FTaskInfoHeight; }
    void SetTaskInfoHeight(float aValue);
    // Re-measures the task info when the map shows it (and re-arranges the
    // selected topics with automatic arrangement on); nothing while loading.
    void RefreshTaskInfo();

    // False for every topic unless a task test is installed
    // (ImmTopicServices::IsTask, mmTopicMapServicesU.h).
    bool IsTask() const;
    bool IsTaskCompleted() const { return false; }
    bool HasTaskStartDate() const { return FTaskStartDate > EmptyTaskDate; }
    bool HasTaskDueDate() const { return FTaskDueDate > EmptyTaskDate; }
    bool HasTaskStartDateActual() const { return FTaskStartDateActual > EmptyTaskDate; }
    bool HasTaskDueDateActual() const { return FTaskDueDateActual > EmptyTaskDate; }
    bool HasDates() const { return HasTaskStartDate() || HasTaskDueDate(); }
    // The due date of a task in the short date format; empty for non-tasks.
    QString GetTaskInfoStrings() const;
    bool HasSubtask(bool IncompletedOnly, bool CheckRecursively) const;
    bool IsAllSubtaskCompleted(bool CheckRecursively) const;
    bool IsLeafSubtask() const;
    bool IsAnyAncestorTask(bool aCheckRoot) const;
    // aTopicList must not own its items (assertion).
    bool GetAllDependentTasks(TmtGlyphList* aTopicList) const;
    bool GetAllResourcesOfAllLeafSubtasks(TmtGlyphList* aList) const;
    bool GetAllLeafResourcesAssignedTasks(TmtGlyphList* aList) const;
    int GetResourceAssignedTaskCount(bool CheckRecursively) const;
    bool CanSetTaskStatus(int aStatus, QString& aErrMsg) const;
    // All day when start and due date are at least 1440 whole minutes apart.
    void DetermineIfIsAllDayTask();
    // The map's values (0 there means the default), 8 and 5 without a map.
    float GetWorkingHoursPerDay() const;
    float GetWorkingDaysPerWeek() const;
    // Durations converted from TaskDurationUnit (hours, days, weeks); tdMonth
    // and tdYear are assertion failures.
    float GetTaskDurationInHours() const;
    float GetTaskDurationInDays() const;
    float GetTaskDurationInWeeks() const;
    float GetTaskActualDurationInHours() const;
    float GetTaskActualDurationInDays() const;
    float GetTaskActualDurationInWeeks() const;
    float GetTaskDurationInUnit(TTaskDuration aUnit) const;
    float GetTaskActualDurationInUnit(TTaskDuration aUnit) const;

private:
    friend class TmmTopic;

    // What a topic's copy takes: dates, durations, costs, unit and flags (not
    // the stamp or the measured size).
    void AssignTaskData(const TmmTopicTask& aSource);

    // The topic this part belongs to (it holds the part).
    TmmTopic& FTopic;
    TDateTime FTaskStartDate = EmptyTaskDate;
    TDateTime FTaskDueDate = EmptyTaskDate;
    TDateTime FTaskStartDateActual = EmptyTaskDate;
    TDateTime FTaskDueDateActual = EmptyTaskDate;
    TDateTime FSchedulerPropsLastModified = 0;
    float FTaskCost = 0;
    float FTaskCostActual = 0;
    float FTaskDuration = 1;
    float FTaskDurationActual = 0;
    float FTaskInfoWidth = 0;
    float FTaskInfoHeight = 0;
    TTaskDuration FTaskDurationUnit = tdDay;
    bool FTaskIsAllDay = true;
    bool FTaskIsMilestone = false;
};
