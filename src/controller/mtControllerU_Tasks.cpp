// TmtAppTasks: numbering of sub-topics (a whole subtree renumbered or cleared in
// one undo step) and task data: task dates forwarded to a Gantt view when the
// container has one, and showing or hiding task information on the map.

#include "common/mtAppPathsU.h"
#include "controller/mtAppTasksU.h"
#include "controller/mtControllerOpsPrivU.h"

#include "controller/mtPanelIntfU.h"
#include "controller/mtShellIntfU.h"
#include "controller/mtViewIntfU.h"
#include "model/commands/mmTopicAttrCommandsU.h"

namespace {

// The topic's descendants, hidden ones included: depth first, children in order.
std::vector<TmmTopic*> AllDescendants(const TmmTopic* aTopic)
{
    // The list only gathers the descendants; what the caller gets is a separate vector of bare
    // pointers, so it can go on looping over it while commands are built. The topics still belong
    // to the map. A topic without children gives an empty vector.
    TmmTopicList list(nullptr, false);
    aTopic->GetAllChild(&list, -1, true);
    std::vector<TmmTopic*> result;
    result.reserve(size_t(list.Count()));
    for (qsizetype i = 0; i < list.Count(); ++i)
        result.push_back(list.Items(i));
    return result;
}

} // namespace

// ------------------------------------------------------------------ numbering

bool TmtAppTasks::SetChildNumberingFormat(const QString& aFmtStr)
{
    // A selected topic below another selected one is parsed once for each.
    return mtctl::RunGroupOnSelectedTopics(FApp, [&](TmtCommandGroup& aGroup, TmmTopic* t) {
        // The order matters: the format is set on the selected topic first, then the topic itself
        // is parsed, then its descendants, which AllDescendants lists parents before children.
        // Parsing ahead of the format command would work from the format set before.
        aGroup.Add(std::make_unique<TmmChildNumberingFormatCmd>(t, aFmtStr));
        aGroup.Add(std::make_unique<TmmParseChildNumberingFormatCmd>(t));
        for (TmmTopic* d : AllDescendants(t))
            aGroup.Add(std::make_unique<TmmParseChildNumberingFormatCmd>(d));
    });
}

bool TmtAppTasks::ClearChildNumbering()
{
    return mtctl::RunGroupOnSelectedTopics(FApp, [](TmtCommandGroup& aGroup, TmmTopic* t) {
        // A selected topic that fails this check adds nothing to the group, and its descendants
        // are skipped with it; the other selected topics are still handled.
        if (!t->Numbering().CheckIsNumbering(true))
            return;
        aGroup.Add(std::make_unique<TmmClearNumberingCmd>(t));
        // The descendants are not checked one by one: each gets a clear command once the selected
        // topic has passed.
        for (TmmTopic* d : AllDescendants(t))
            aGroup.Add(std::make_unique<TmmClearNumberingCmd>(d));
    });
}

// ------------------------------------------------------------------ task dates

void TmtAppTasks::UpdateSuccessorTaskDate(TmmTopic* aSuccessorTask)
{
    IMMViewCntr* cntr = FApp.ActiveViewCntr();
    // Without a container gantt is null as well, so this one condition covers a missing container,
    // a container without a Gantt view and a null task. In each case the call does nothing.
    if (IGanttView* gantt = cntr ? cntr->GanttView() : nullptr; gantt && aSuccessorTask)
        gantt->UpdateSuccessorTaskDate(aSuccessorTask, true);
}

void TmtAppTasks::UpdateAllParentDependentTaskDate(TmmTopic* aTopic)
{
    IMMViewCntr* cntr = FApp.ActiveViewCntr();
    IGanttView* gantt = cntr ? cntr->GanttView() : nullptr;
    TMindMap* map = FApp.ActiveMindMap();
    if (!gantt || !aTopic || !map)
        return;
    // Opened only after the checks, and kept until the function returns, so the date changes of
    // all levels fall into one update of the map.
    TmtUpdateScope scope(map);
    TmtGlyphList dependents(map, false);
    // Walks from the topic up through its parents to the top. For C below B below A it handles the
    // dependents of C, then of B, then of A.
    for (TmmTopic* t = aTopic; t; t = t->GetParentTopic()) {
        // One list serves all levels; emptying it keeps the dependents of a lower level from being
        // forwarded again with those of its parent. A task that depends on two levels is still
        // forwarded once for each.
        dependents.Clear();
        t->Task().GetAllDependentTasks(&dependents);
        for (TmtGlyph* g : dependents.ToVector())
            if (auto* task = dynamic_cast<TmmTopic*>(g))
                gantt->UpdateSuccessorTaskDate(task, true);
    }
}

void TmtAppTasks::ModifyTaskDueDateByScheduler(TmmTopic* aTopic, TDateTime aDueDate)
{
    IMMViewCntr* cntr = FApp.ActiveViewCntr();
    // The second argument is true when the Gantt view exists but is not the active one. Reading
    // cntr here needs no check of its own, because gantt is non-null only when cntr is.
    if (IGanttView* gantt = cntr ? cntr->GanttView() : nullptr; gantt && aTopic)
        gantt->ModifyEventDueDate(aTopic, !cntr->IsGanttViewActive(), aDueDate);
}

void TmtAppTasks::ModifyTaskStartDateByScheduler(TmmTopic* aTopic, TDateTime aStartDate)
{
    IMMViewCntr* cntr = FApp.ActiveViewCntr();
    if (IGanttView* gantt = cntr ? cntr->GanttView() : nullptr; gantt && aTopic)
        gantt->ModifyEventStartDate(aTopic, !cntr->IsGanttViewActive(), aStartDate);
}

// ------------------------------------------------------------------ task information

void TmtAppTasks::ShowTaskInfoInActiveMap(bool aShow)
{
    if (TMindMap* map = FApp.ActiveMindMap()) {
        TmtUpdateScope scope(map);
        map->ShowTaskInfo(aShow);
    }
}

void TmtAppTasks::ShowTaskRelationInActiveMap(bool aShow)
{
    if (TMindMap* map = FApp.ActiveMindMap()) {
        TmtUpdateScope scope(map);
        // The set names what is hidden, so showing the relations takes tpTaskRelation out and
        // hiding them puts it in. Starting from the map's current set keeps the other hidden
        // properties as they are.
        TmmTopicProps props = map->GetHiddenTopicProps();
        if (aShow)
            props.Exclude(tpTaskRelation);
        else
            props.Include(tpTaskRelation);
        map->SetHiddenTopicProps(props);
    }
}

QString TmtAppTasks::GetTaskStatusIcoFileName(int aStatus)
{
    // By task status: none, not started, next action, in progress, waiting,
    // deferred, completed.
    static const char* const kFiles[] = { "TaskStatus_NoneTask.ico", "TaskStatus_Planning.ico",
        "TaskStatus_NextAction.ico", "TaskStatus_InProgress.ico", "TaskStatus_Waiting.ico",
        "TaskStatus_Deferred.ico", "TaskStatus_Completed.ico" };
    // The status is an index into the table, so the order of the names must match the status
    // values. Valid are 0 to 6; -1 or 7 gives an empty string.
    if (aStatus < 0 || aStatus >= int(std::size(kFiles)))
        return QString();
    // Status 3, for example, gives the common data folder followed by
    // SysIcons/TaskStatus_InProgress.ico. No separator is added after the folder, and whether the
    // file exists is not checked.
    return TmtAppPaths::GetCommonAppDataFolder(true) + QStringLiteral("SysIcons/")
        + QString::fromLatin1(kFiles[aStatus]);
}

void TmtAppTasks::SetTopicTaskStatus(int) { }

void TmtAppTasks::SetTopicTaskPriority(int) { }

bool TmtAppTasks::SendEmailToSelectedResource() { return false; }
