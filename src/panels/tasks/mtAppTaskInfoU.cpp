#include "panels/tasks/mtAppTaskInfoU.h"

#include "model/TaskInfoBO.h"

void TmtAppTaskInfo::RollUpAllTaskInfoFromSubtasks(TMindMap* aMindMap)
{
    TBOTaskInfo::Instance()->RollUpAllTaskInfoFromSubtasks(aMindMap);
}
