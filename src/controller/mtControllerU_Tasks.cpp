#include "controller/mtControllerU.h"

// Stand-ins for the numbering of sub-topics and task data, until that unit lands: each answers as
// for a failed precondition (False, nothing, an empty text) and changes nothing.

bool TmtApp::SetChildNumberingFormat(const QString&) { return false; }

bool TmtApp::ClearChildNumbering() { return false; }

void TmtApp::UpdateSuccessorTaskDate(TmmTopic*) { }

void TmtApp::UpdateAllParentDependentTaskDate(TmmTopic*) { }

void TmtApp::ModifyTaskDueDateByScheduler(TmmTopic*, TDateTime) { }

void TmtApp::ModifyTaskStartDateByScheduler(TmmTopic*, TDateTime) { }

void TmtApp::ShowTaskInfoInActiveMap(bool) { }

void TmtApp::ShowTaskRelationInActiveMap(bool) { }

QString TmtApp::GetTaskStatusIcoFileName(int) { return QString(); }

void TmtApp::SetTopicTaskStatus(int) { }

void TmtApp::SetTopicTaskPriority(int) { }

bool TmtApp::SendEmailToSelectedResource() { return false; }
