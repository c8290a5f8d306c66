#include "controller/mtControllerU.h"

// Stand-ins for the moving and re-parenting topics and alignment, until that unit lands: each answers as
// for a failed precondition (False, nothing, an empty text) and changes nothing.

void TmtApp::HandleDragMoveTopic(TMindMap*, TmmTopic*, unsigned) { }

bool TmtApp::PrepareForChangeParent_CleanAndSortTopicList(TmmTopicList*, TmmTopicSide, TmmTopic*)
{
    return false;
}

bool TmtApp::ChangeTopicsPrevSibling(TMindMap*, TmmTopicList*, TmmTopic*, TmmTopicSide, TmtCommandGroup*)
{
    return false;
}

bool TmtApp::CleanAndSortTopicListForChangePrevSibling(
    TMindMap*, TmmTopic*, TmmTopicList*, TmmTopicSide, bool)
{
    return false;
}

bool TmtApp::MoveUpSelectedTopic() { return false; }

bool TmtApp::MoveDownSelectedTopic() { return false; }

bool TmtApp::AlignTopicsVertically() { return false; }

bool TmtApp::AlignSubtopicsVertically() { return false; }

bool TmtApp::AlignFloatingTopicsVertically() { return false; }

bool TmtApp::CanAlignSelectedSubtopicsVertically() const { return false; }

bool TmtApp::CanAlignSelectedFloatingTopicsVertically() const { return false; }

bool TmtApp::ResetAllTopicPositions() { return false; }

bool TmtApp::ReverseChildOrder() { return false; }
