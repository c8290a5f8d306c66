// Stand-ins for topic operations whose full versions belong to the geometry,
// contents, numbering, hit-test and folding files of TmmTopic. They do the
// least the tree, the links and their tests rely on. Delete this file when
// those files provide the operations.

#include "model/TmmTopic.h"

#include "common/MtGeoUtils.h"
#include "model/TmmExtraLink.h"
#include "platform/mtExceptions.h"

namespace {
constexpr const char* kUnit = "src/model/TmmTopic";
}

// ---- Geometry

void TmmTopic::CalcSize(bool aReCalcContentSize, bool aReCalcTextSize)
{
    TmtShape::CalcSize(aReCalcContentSize, aReCalcTextSize);
}

// Picks the margin from the frame type and the contents, then measures again. A picture outranks
// icons: a sftRect topic with both gets 0.05, with icons alone 0.03 and with neither 0.04.
void TmmTopic::CalcMarginAndSize()
{
    const bool picture = HasImage();
    const bool icons = HasIcon();
    auto pick = [&](float withPicture, float withIcons, float neither) {
        SetMargin(picture ? withPicture : icons ? withIcons : neither);
    };
    switch (FFrameType) {
    case sftNoFrame:
    case sftUnderLine:
        pick(0.02f, 0.03f, 0.02f);
        break;
    case sftRect:
    case sftRoundedRect:
        pick(0.05f, 0.03f, 0.04f);
        break;
    case sftEllipse:
    case sftZigzag:
    case sftWaved:
        pick(0.3f, 0.18f, 0.17f);
        break;
    case sftRound:
        pick(0.2f, 0.08f, 0.07f);
        break;
    case sftOctangle:
    case sftHexagon:
        pick(0.1f, 0.08f, 0.06f);
        break;
    // These two frames keep whatever margin the topic already has; only the size is calculated
    // again.
    case sftNoneStandard:
    case sftDiamond:
        break;
    }
    // Comes after the switch so that the size is worked out with the new margin.
    CalcSize(true, true);
}

// Returns False when both coordinates of the result are empty, so (0, 0) stands for "no
// intersection"; aPoint is written in either case.
bool TmmTopic::GetFrameIntersectionPoint(
    const TFloatPoint& aCenter, const TFloatPoint& aOuterPoint, TFloatPoint& aPoint) const
{
    const TGeoLine line(aCenter.X, aCenter.Y, aOuterPoint.X, aOuterPoint.Y);
    const TGeoRect frame(LeftWithoutSelectionFrame(), TopWithoutSelectionFrame(),
        WidthWithoutSelectionFrame(), HeightWithoutSelectionFrame());
    // Frames other than these two, sftDiamond and sftHexagon included, are cut at their bounding
    // rectangle.
    aPoint = (FFrameType == sftEllipse || FFrameType == sftRound)
        ? TGeoIntersectons::LineIntersectsEllipse(line, frame)
        : TGeoIntersectons::LineIntersectsRect(line, frame);
    return !(IsEmptyFloat(aPoint.X) && IsEmptyFloat(aPoint.Y));
}

// ---- Contents

void TmmTopic::AddExtraLink(TmmExtraLink* aLink)
{
    mtAssert(aLink != nullptr, kUnit, __LINE__);
    // The link must already have this topic as one of its ends, so callers set the end before they
    // add the link.
    mtAssert(aLink->GetSourceGlyph() == this || aLink->GetTargetGlyph() == this, kUnit, __LINE__);
    // The list exists only while the topic has links; ExtractExtraLink drops it again when the
    // last one goes, so readers must expect null.
    if (!FExtraLinks)
        FExtraLinks = std::make_unique<TmmExtraLinkList>(FDoc, false);
    // A link that has both ends at this topic is still listed once.
    if (!FExtraLinks->Contains(aLink))
        FExtraLinks->Add(aLink);
    Changed(true);
}

// Does not check the link's ends, so a link can be taken off the list whatever it is attached to
// by then.
void TmmTopic::ExtractExtraLink(TmmExtraLink* aLink)
{
    mtAssert(aLink != nullptr, kUnit, __LINE__);
    if (!FExtraLinks)
        return;
    FExtraLinks->Extract(aLink);
    if (FExtraLinks->IsEmpty())
        FExtraLinks.reset();
    Changed(true);
}

// ---- Numbering

bool TmmTopic::GetChildNumberingPropertiesFromAncestors() { return false; }
void TmmTopic::GenNumberingString() { }
void TmmTopic::UpdateSelfAndChildNumberingString(bool /*aUpdateSelf*/) { }

// ---- Hit tests, indicators, counts

void TmmTopic::UpdateIndicatorIcons(bool /*aReCalcSize*/) { }

// ---- Folding and visibility

bool TmmTopic::GetIsVisible() const { return FVisibleInFolding && FVisibleInFilter; }

// Sets the flag of this topic alone; its subtopics keep theirs. GetIsVisible needs this flag and
// the filter flag together.
void TmmTopic::SetVisibleInFolding(bool aValue)
{
    if (aValue == FVisibleInFolding)
        return;
    FVisibleInFolding = aValue;
    Changed(true);
}

void TmmTopic::SetVisibleInFilter(bool aValue)
{
    if (aValue == FVisibleInFilter)
        return;
    FVisibleInFilter = aValue;
    Changed(true);
}

// Stores the state only: the FVisibleInFolding flags of the subtopics do not follow from here.
void TmmTopic::SetIsExpanded(bool aValue)
{
    if (aValue == FIsExpanded)
        return;
    FIsExpanded = aValue;
    Changed(true);
}

void TmmTopic::ArrangeSubtopicLayout(
    TmmTopicSide /*aSide*/, bool /*arrangeX*/, bool /*arrangeY*/, bool /*recalculateFirstTopic*/)
{
}
