#pragma once

// The panel layer's answer to the controller's IAppTaskInfo: the task rules
// (TBOTaskInfo) reached from the controller after topics were removed, moved
// or pasted. The shell registers one instance in TmtApp's services.

#include "controller/mtPanelIntfU.h"

class TmtAppTaskInfo : public IAppTaskInfo {
public:
    // TBOTaskInfo::RollUpAllTaskInfoFromSubtasks.
    void RollUpAllTaskInfoFromSubtasks(TMindMap* aMindMap) override;
};
