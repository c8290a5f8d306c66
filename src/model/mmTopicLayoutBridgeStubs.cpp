// Stand-ins for the layout managers' side of a topic's arrangement until the
// layout managers supply these functions: no topic has a manager yet, so a
// topic's arrangement asks nothing. Delete this file when the layout managers
// define them.

#include "model/mmTopicMapServicesU.h"

void mmLayoutArrangeSubtopicLayout(TmmLayoutMgr* /*aMgr*/, TmmTopicSide /*aSide*/, TmmTopic* /*aTopic*/,
    bool /*arrangeX*/, bool /*arrangeY*/)
{
}

bool mmLayoutShould_PrevSibling_or_Side_Change(TmmLayoutMgr* /*aMgr*/, TmmTopic* /*aTopic*/, float /*X*/,
    float /*Y*/, TmmTopic*& /*aNewPrevSibling*/, TmmTopicSide& /*aNewSide*/)
{
    return false;
}
