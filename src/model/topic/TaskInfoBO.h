#pragma once

// TBOTaskInfo: the one place where the rules for a topic's task data live:
// how a new start date pulls the due date along, whether a status or a due
// date may be set, and the hooks that roll task data up from sub-tasks. The
// controller calls it after deleting, pasting and moving topics (through
// IAppTaskInfo, which the panels implement with it), and the task views call
// it when the user moves or resizes an event.
//
// In this program the roll-up and calculation hooks do nothing and report
// nothing changed; the date rule and the permission answers are the whole
// behaviour.
//
// One instance per program, created on first use (Instance) and freed by
// ReleaseInstance or at program end. GUI thread only.

#include "kz/KzTypes.h"

#include <QString>

class TMindMap;
class TmmTopic;
class TmmTopicList;

class TBOTaskInfo {
public:
    // The instance, created on first request.
    static TBOTaskInfo* Instance();
    // Frees the instance (a later Instance makes a new one).
    static void ReleaseInstance();
    // 0 returns the stored instance (nullptr when none), 1 creates it when
    // missing, 2 forgets it; any other code raises Exception "Illegal request
    // %d in AccessInstance".
    static TBOTaskInfo* AccessInstance(int aRequest);
    // Always raises Exception "Access class TBOTaskInfo through Instance only".
    TBOTaskInfo();
    ~TBOTaskInfo();
    TBOTaskInfo(const TBOTaskInfo&) = delete;
    TBOTaskInfo& operator=(const TBOTaskInfo&) = delete;

    // ---- Rules (dates are TDateTime days) ----
    // False, and nothing changes, when aTopic already starts at aStartDate.
    // Otherwise, inside the topic's update bracket: the start is set; with
    // aRollUp the start dates are recalculated from sub-tasks at the top-level
    // ancestor; a due date now earlier than the start becomes start + 1 day;
    // with aReArrangeLayout the map re-arranges its selected topics. True.
    bool SetTaskStartDate(
        TmmTopic* aTopic, TDateTime aStartDate, bool aRollUp, bool aRecalcTaskInfoBox, bool aReArrangeLayout);
    // Sets the due date through the topic (which stores a differing value and
    // stamps its scheduler-change time). Nothing else. Its result says nothing.
    bool SetTaskDueDate(
        TmmTopic* aTopic, TDateTime aDueDate, bool aRollUp, bool aRecalcTaskInfoBox, bool aReArrangeLayout);
    // Clears aErrMsg; True (every status is allowed).
    bool CanSetTaskStatus(TmmTopic* aTopic, int aStatus, QString& aErrMsg);
    // True.
    bool CanSetTaskDueDate(TmmTopic* aTopic, TDateTime aDueDate, QString& aErrMsg);
    // Clears aMsg; True.
    bool CanInsertTopicList(TmmTopic* aParent, TmmTopicList* aTopicList, QString& aMsg);
    // False.
    bool CanInsertResource(TmmTopic* aParent, QString& aMsg);

    // ---- Roll-up hooks: nothing in this program ----
    // 0.
    float AccumulateSubTaskDuraton(TmmTopic* aTopic, bool aRecalcTaskInfoBox);
    float AccumulateSubTaskActualDuraton(TmmTopic* aTopic, bool aRecalcTaskInfoBox);
    float AccumulateSubTaskCosts(TmmTopic* aTopic, bool aRecalcTaskInfoBox);
    float AccumulateSubTaskCostsActual(TmmTopic* aTopic, bool aRecalcTaskInfoBox);
    // False (nothing changed).
    bool CalcSubTaskCompletedPercent(TmmTopic* aTopic, bool aRecalcTaskInfoBox);
    bool CalcTaskDueDateFromSubTasks(TmmTopic* aTopic, bool aRecalcTaskInfoBox);
    bool CalcTaskActualDueDateFromSubTasks(TmmTopic* aTopic, bool aRecalcTaskInfoBox);
    bool CalcTaskActualStartDateFromSubTasks(TmmTopic* aTopic, bool aRecalcTaskInfoBox);
    bool CalcTaskStartDateFromSubTasks(TmmTopic* aTopic, bool aDirectLevelOnly, bool aRecalcTaskInfoBox);
    // Nothing.
    void ShiftTaskGroupDateRange(TmmTopic* aParent, int aShiftMinutes, bool aRecalcTaskInfoBox);
    void RollUpAllTaskInfoFromSubtasks(TMindMap* aMindMap);
    void UpdateTaskStatusFromSubTasks(TmmTopic* aTopic);
    // AccumulateSubTaskDuraton(aTopic, false).
    void UpdateTaskInfoFromSubtasks(TmmTopic* aTopic);

private:
    struct TCreateInstance { };
    explicit TBOTaskInfo(TCreateInstance);
    // The refresh of a topic's task-information box: nothing.
    void RecalcTaskInfoBox(TmmTopic* aTopic);
};
