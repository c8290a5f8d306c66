/*
 * Carries an edit of a task's event over to its topic as one undoable step. Execute snapshots the
 * topic through ScheduleOf, rewrites the text if it differs, and lets the task rules work out the
 * dates. Undo writes that snapshot back directly, so it relies on an earlier Execute having filled
 * it.
 */
#include "model/commands/mmTaskCommandsU.h"

#include "model/commands/mmTopicAttrCommandsU.h"
#include "model/topic/TaskInfoBO.h"
#include "model/topic/TmmTopic.h"

#include <cmath>

namespace {

QString TextOf(const TmmTopic* aTopic) { return aTopic->GetText().join(QStringLiteral("\r\n")); }

} // namespace

TmmTaskScheduleCmd::TmmTaskScheduleCmd(TmmTopic* aTopic, const TmmTaskSchedule& aNew)
    : TmmTopicCmd(aTopic)
    , FNew(aNew)
{
}

TmmTaskSchedule TmmTaskScheduleCmd::ScheduleOf(const TmmTopic* aTopic)
{
    TmmTaskSchedule s;
    s.Caption = TextOf(aTopic);
    s.Start = aTopic->Task().GetTaskStartDate();
    s.Due = aTopic->Task().GetTaskDueDate();
    s.AllDay = aTopic->Task().GetTaskIsAllDay();
    return s;
}

bool TmmTaskScheduleCmd::Execute()
{
    const bool result = TmmTopicCmd::Execute();
    TmmTopic* topic = GetTopic();
    TmtUpdateScope scope(topic->GetDoc());
    // Taken before the first setter, since both the comparisons below and Undo need the untouched
    // values.
    FOld = ScheduleOf(topic);
    if (FNew.Caption != FOld.Caption)
        topic->SetShapeText(FNew.Caption);
    TBOTaskInfo* rules = TBOTaskInfo::Instance();
    if (topic->Task().IsLeafSubtask()) {
        rules->SetTaskStartDate(topic, FNew.Start, true, true, true);
        rules->SetTaskDueDate(topic, FNew.Due, true, true, true);
    } else if (FNew.Start != FOld.Start && FNew.Due != FOld.Due) {
        // Whole minutes, negative when the event starts earlier.
        const int minutes = int(std::llround((FNew.Start - FOld.Start) * 24 * 60));
        // Dates count in days: a start moved from 100.5 to 100.4375 gives -0.0625 * 1440 = -90
        // minutes. Rounding keeps a floating-point error from costing a minute.
        rules->ShiftTaskGroupDateRange(topic, minutes, true);
        rules->CalcTaskStartDateFromSubTasks(topic->GetTopLevelAncestor(true), false, true);
        rules->CalcTaskDueDateFromSubTasks(topic->GetTopLevelAncestor(true), true);
    }
    topic->Task().SetTaskIsAllDay(FNew.AllDay);
    mmReportTopicChanged(topic);
    return result;
}

bool TmmTaskScheduleCmd::Undo()
{
    const bool result = TmmTopicCmd::Undo();
    TmmTopic* topic = GetTopic();
    TmtUpdateScope scope(topic->GetDoc());
    if (TextOf(topic) != FOld.Caption)
        topic->SetShapeText(FOld.Caption);
    // Set on the task itself, not through the rules, so restoring the start cannot pull the due
    // date along.
    topic->Task().SetTaskStartDate(FOld.Start);
    topic->Task().SetTaskDueDate(FOld.Due);
    topic->Task().SetTaskIsAllDay(FOld.AllDay);
    mmReportTopicChanged(topic);
    return result;
}
