#pragma once

// TmtAppTasks: numbering of sub-topics and task data.
// Implemented in mtControllerU_Tasks.cpp.
//
// One per controller, owned by TmtApp and reached through AppTasks(). The
// operations work on TmtApp's active map and keep its rules: preconditions
// checked first, one update bracket and one undo step per user action.

#include "controller/mtAppConcernU.h"
#include "kz/KzTypes.h"

#include <QString>

class TmmTopic;

class TmtAppTasks : public TmtAppConcern {
public:
    using TmtAppConcern::TmtAppConcern;

    bool SetChildNumberingFormat(const QString& aFmtStr);
    bool ClearChildNumbering();
    void UpdateSuccessorTaskDate(TmmTopic* aSuccessorTask);
    void UpdateAllParentDependentTaskDate(TmmTopic* aTopic);
    void ModifyTaskDueDateByScheduler(TmmTopic* aTopic, TDateTime aDueDate);
    void ModifyTaskStartDateByScheduler(TmmTopic* aTopic, TDateTime aStartDate);
    void ShowTaskInfoInActiveMap(bool aShow);
    void ShowTaskRelationInActiveMap(bool aShow);
    static QString GetTaskStatusIcoFileName(int aStatus);
    void SetTopicTaskStatus(int aStatus);
    void SetTopicTaskPriority(int aPriority);
    bool SendEmailToSelectedResource();
};

// The concern of the current controller (TmtApp::Instance(), created when missing).
TmtAppTasks& AppTasks();
