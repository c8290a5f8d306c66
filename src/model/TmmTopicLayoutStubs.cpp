// Stand-ins for the layout managers until their unit exists: no topic has a
// manager yet, so parent-link ends stay at (0, 0). Delete this file when the
// layout managers define these functions.

#include "model/TmmParentLink.h"

TmmLayoutMgr* mmLayoutMgrForChildLayout(TmmChildLayout /*aLayout*/) { return nullptr; }

TFloatPoint mmLayoutParentLinkSourcePoint(const TmmLayoutMgr* /*aMgr*/, const TmmParentLink* /*aLink*/)
{
    return {};
}

TFloatPoint mmLayoutParentLinkTargetPoint(const TmmLayoutMgr* /*aMgr*/, const TmmParentLink* /*aLink*/)
{
    return {};
}
