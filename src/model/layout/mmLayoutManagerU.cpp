// Layout managers: the instances, the side of a new child and the end points
// of parent links. The arrangement is in mmLayoutManagerU_Arrange.cpp, the
// drop position of a dragged topic in mmLayoutManagerU_Drop.cpp.

#include "model/layout/mmLayoutManagerU.h"

#include "model/glyphs/TmmParentLink.h"
#include "model/layout/mmStyleManagerU.h"
#include "model/map/TMindMap.h"
#include "model/services/mmTopicMapServicesU.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"
#include "model/types/mmSingletonU.h"
#include "platform/mtExceptions.h"

namespace {
constexpr const char* kLayoutManagerUnit = "src/model/MindMapU";

// Each pointer stays null until the first Instance() call for that manager creates it.
TmmLeftMapLayoutMgr* gLeftInstance = nullptr;
TmmRightMapLayoutMgr* gRightInstance = nullptr;
TmmFullMapLayoutMgr* gFullInstance = nullptr;

// Frees the shared managers when the program ends, in the order left, right,
// full, style.
struct TManagersFinalizer {
    // Runs during static destruction; the pointers above are plain values without destructors, so
    // they can still be read then.
    ~TManagersFinalizer() { mmReleaseLayoutAndStyleManagers(); }
} gFinalizer;

float CentreX(const TFloatRect& r) { return (r.Left + r.Right) / 2; }
float CentreY(const TFloatRect& r) { return (r.Top + r.Bottom) / 2; }
} // namespace

// May run before the program ends and again from gFinalizer: each layout manager's destructor
// clears its shared pointer, so the second pass deletes null, which does nothing.
void mmReleaseLayoutAndStyleManagers()
{
    TmmLeftMapLayoutMgr::ReleaseInstance();
    TmmRightMapLayoutMgr::ReleaseInstance();
    TmmFullMapLayoutMgr::ReleaseInstance();
    TmmStyleMgrGradientColor::ReleaseInstance();
}

// ---------------------------------------------------------------- topic hooks

TmmLayoutMgr* mmLayoutMgrForChildLayout(TmmChildLayout aLayout)
{
    // A layout without a manager here gives nullptr, which the functions below that take a manager
    // accept.
    switch (aLayout) {
    case mclLeftMap:
        return TmmLeftMapLayoutMgr::Instance();
    case mclRightMap:
        return TmmRightMapLayoutMgr::Instance();
    case mclFullMap:
        return TmmFullMapLayoutMgr::Instance();
    default:
        return nullptr;
    }
}

TFloatPoint mmLayoutParentLinkSourcePoint(const TmmLayoutMgr* aMgr, const TmmParentLink* aLink)
{
    return aMgr ? aMgr->GetParentLinkSourcePoint(aLink) : TFloatPoint {};
}

TFloatPoint mmLayoutParentLinkTargetPoint(const TmmLayoutMgr* aMgr, const TmmParentLink* aLink)
{
    return aMgr ? aMgr->GetParentLinkTargetPoint(aLink) : TFloatPoint {};
}

// ---------------------------------------------------------------- base

TmmLayoutMgr::~TmmLayoutMgr() = default;

TmmTopic* TmmLayoutMgr::GetNewTopicNextSibling(const TmmTopic* aParentTopic, TmmTopicSide aSide) const
{
    if (!aParentTopic || aSide != msRight)
        return nullptr;
    // Passing false counts hidden children. If they were skipped, a hidden left child could end up
    // ahead of the new right one.
    return aParentTopic->GetFirstChildOfSide(msLeft, false);
}

TFloatPoint TmmLayoutMgr::GetParentLinkSourcePoint(const TmmParentLink* aParentLink) const
{
    TFloatPoint p;
    const TmmTopic* child = aParentLink ? aParentLink->GetSourceTopic() : nullptr;
    const TmmTopic* parent = aParentLink ? aParentLink->GetTargetTopic() : nullptr;
    if (!child || !parent)
        return p;
    const TFloatRect cf = child->GetFrameRectF();
    const TFloatRect pf = parent->GetFrameRectF();
    // The link leaves the child at the edge facing the parent. A child spanning 6 to 8 has its
    // centre at 7; with the parent's centre at 2 the link starts at 6. Equal centres count as the
    // child being on the right.
    p.X = CentreX(cf) >= CentreX(pf) ? cf.Left : cf.Right;
    // An underlined topic is joined at its bottom edge, where its line is drawn, instead of at
    // half height.
    p.Y = child->GetFrameType() == sftUnderLine ? cf.Bottom : CentreY(cf);
    return p;
}

TFloatPoint TmmLayoutMgr::GetParentLinkTargetPoint(const TmmParentLink* aParentLink) const
{
    TFloatPoint p;
    const TmmTopic* child = aParentLink ? aParentLink->GetSourceTopic() : nullptr;
    const TmmTopic* parent = aParentLink ? aParentLink->GetTargetTopic() : nullptr;
    if (!child || !parent)
        return p;
    const TFloatRect cf = child->GetFrameRectF();
    const TFloatRect pf = parent->GetFrameRectF();
    // Links of a central or floating topic all meet in its centre, whichever side the child is on,
    // so the folding button plays no part.
    if (parent->IsRoot() || parent->IsFloating())
        return { CentreX(pf), CentreY(pf) };
    // The line starts beyond the parent's folding button.
    const float f = GetAppSetting().TopicFoldingRectSize;
    // Uses the same centre comparison as the source point, so both ends agree on the side. With
    // the parent's right edge at 3 and a folding size of 0.2, X is 3.1; on the left side the half
    // size is subtracted.
    p.X = CentreX(cf) >= CentreX(pf) ? pf.Right + f / 2 : pf.Left - f / 2;
    p.Y = parent->GetFrameType() == sftUnderLine ? pf.Bottom : CentreY(pf);
    return p;
}

// The base answer is "no move". aNewSide is left as the caller set it, so it carries no result
// here.
bool TmmLayoutMgr::Should_PrevSibling_or_Side_Change(TmmTopic* /*aDraggingTopic*/, float /*X*/, float /*Y*/,
    TmmTopic*& aNewPrevSibling, TmmTopicSide& /*aNewSide*/) const
{
    aNewPrevSibling = nullptr;
    return false;
}

// ---------------------------------------------------------------- instances

TmmRightMapLayoutMgr* TmmRightMapLayoutMgr::AccessInstance(int aRequest)
{
    return mmAccessInstance(gRightInstance, aRequest, [] { return new TmmRightMapLayoutMgr(); });
}
TmmRightMapLayoutMgr* TmmRightMapLayoutMgr::Instance() { return AccessInstance(1); }
// Reading with request 0 avoids creating a manager just to delete it; deleting null is harmless.
void TmmRightMapLayoutMgr::ReleaseInstance() { delete AccessInstance(0); }
TmmRightMapLayoutMgr::~TmmRightMapLayoutMgr()
{
    // Clears the shared pointer when the registered manager dies, however it was deleted.
    // Otherwise the next Instance() would hand out a destroyed object.
    if (AccessInstance(0) == this)
        AccessInstance(2);
}

// Works like the right manager's instance but on its own pointer, so releasing one manager leaves
// the others alone.
TmmLeftMapLayoutMgr* TmmLeftMapLayoutMgr::AccessInstance(int aRequest)
{
    return mmAccessInstance(gLeftInstance, aRequest, [] { return new TmmLeftMapLayoutMgr(); });
}
TmmLeftMapLayoutMgr* TmmLeftMapLayoutMgr::Instance() { return AccessInstance(1); }
void TmmLeftMapLayoutMgr::ReleaseInstance() { delete AccessInstance(0); }
TmmLeftMapLayoutMgr::~TmmLeftMapLayoutMgr()
{
    if (AccessInstance(0) == this)
        AccessInstance(2);
}

TmmFullMapLayoutMgr* TmmFullMapLayoutMgr::AccessInstance(int aRequest)
{
    return mmAccessInstance(gFullInstance, aRequest, [] { return new TmmFullMapLayoutMgr(); });
}
TmmFullMapLayoutMgr* TmmFullMapLayoutMgr::Instance() { return AccessInstance(1); }
void TmmFullMapLayoutMgr::ReleaseInstance() { delete AccessInstance(0); }
TmmFullMapLayoutMgr::~TmmFullMapLayoutMgr()
{
    // The comparison uses request 0 because request 1 would create a new manager in the middle of
    // this destruction.
    if (AccessInstance(0) == this)
        AccessInstance(2);
}

// ---------------------------------------------------------------- side of a new child

TmmTopicSide TmmRightMapLayoutMgr::GetNewTopicSide(const TmmTopic* aParentTopic) const
{
    // The parent is only checked, not consulted: in this layout every new child goes right.
    mtAssert(aParentTopic != nullptr, kLayoutManagerUnit, __LINE__);
    return msRight;
}

TmmTopicSide TmmLeftMapLayoutMgr::GetNewTopicSide(const TmmTopic* aParentTopic) const
{
    mtAssert(aParentTopic != nullptr, kLayoutManagerUnit, __LINE__);
    return msLeft;
}

TmmTopicSide TmmFullMapLayoutMgr::GetNewTopicSide(const TmmTopic* aParentTopic) const
{
    mtAssert(aParentTopic != nullptr, kLayoutManagerUnit, __LINE__);
    // Below a main branch the side is inherited, so a whole branch stays on one side of the
    // centre.
    if (!aParentTopic->IsRoot() && !aParentTopic->IsFloating())
        return aParentTopic->GetSide();
    const int left = aParentTopic->GetChildCount(msLeft, true);
    const int right = aParentTopic->GetChildCount(msRight, true);
    // Ties go right, so children added one by one alternate: 0 left and 0 right gives right, 0 and
    // 1 gives left, 1 and 1 gives right again. Hidden children are not counted.
    return left >= right ? msRight : msLeft;
}

// ---------------------------------------------------------------- topic bridge

// A topic's own arrangement and drop test go to its parent's (or its own)
// manager. Every manager knows its sides, so a call for a side it does not
// stack (top, bottom) does nothing rather than arranging everything again.
void mmLayoutArrangeSubtopicLayout(
    TmmLayoutMgr* aMgr, TmmTopicSide aSide, TmmTopic* aTopic, bool arrangeX, bool arrangeY)
{
    if (!aMgr || aSide == msTop || aSide == msBottom)
        return;
    // The side serves only as the filter above; the base arrangement ignores it and places all
    // sides its manager handles.
    aMgr->ArrangeSubtopicLayout(aSide, aTopic, arrangeX, arrangeY);
}

bool mmLayoutShould_PrevSibling_or_Side_Change(TmmLayoutMgr* aMgr, TmmTopic* aTopic, float X, float Y,
    TmmTopic*& aNewPrevSibling, TmmTopicSide& aNewSide)
{
    // Without a manager the answer is false and neither output is written, so callers should read
    // them only after true or set them beforehand.
    return aMgr && aMgr->Should_PrevSibling_or_Side_Change(aTopic, X, Y, aNewPrevSibling, aNewSide);
}
