/*
 * Passes the map straight to the shared TBOTaskInfo, keeping no state.
 */
#include "panels/tasks/mtAppTaskInfoU.h"

#include "model/topic/TaskInfoBO.h"

void TmtAppTaskInfo::RollUpAllTaskInfoFromSubtasks(TMindMap* aMindMap)
{
    TBOTaskInfo::Instance()->RollUpAllTaskInfoFromSubtasks(aMindMap);
}
