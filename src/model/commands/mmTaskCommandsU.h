#pragma once

// The undoable command behind an edit of a task's event in the task views:
// the topic takes the event's caption, dates and all-day flag in one step.
//
// A leaf task (a task without sub-tasks) takes the dates through the task
// rules (TBOTaskInfo: the start first, which may pull the due date along, then
// the due date, rolling up and re-arranging); any other topic only shifts its
// sub-task group by the minutes the event moved, when both dates moved (the
// rules do nothing with it in this program). Undo puts the old text, dates and
// flag back as they were. Each Execute and Undo runs inside one update bracket
// of the document and reports a visual change of the topic.

#include "kz/KzTypes.h"
#include "model/commands/mmTopicCommandsU.h"

#include <QString>

// What an event says about its task.
struct TmmTaskSchedule {
    QString Caption; // the topic's text (lines joined by CR LF)
    TDateTime Start = 0;
    TDateTime Due = 0;
    bool AllDay = false;
};

class TmmTaskScheduleCmd final : public TmmTopicCmd {
public:
    TmmTaskScheduleCmd(TmmTopic* aTopic, const TmmTaskSchedule& aNew);
    bool Execute() override;
    bool Undo() override;

    // The topic's values as the command would compare them.
    static TmmTaskSchedule ScheduleOf(const TmmTopic* aTopic);

private:
    TmmTaskSchedule FNew;
    TmmTaskSchedule FOld;
};
