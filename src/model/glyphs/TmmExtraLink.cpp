/*
 * Holds the state and geometry of a line joining two glyphs of a drawing: its ends, control
 * points, caption and caps, plus the hit tests for point and rectangle. Each end and its control
 * point are stored relative to the topic they are anchored to, or in page coordinates when there
 * is no anchor; getters convert to page coordinates and setters convert back. Changing an end
 * glyph therefore runs in a fixed order: the base setter, then re-anchoring, then removal from the
 * old topic's list. Default geometry is built the same way, end points first and control points
 * from them. Drawing paths and caption bands are rebuilt on demand from these page coordinates.
 */
#include "model/glyphs/TmmExtraLink.h"

#include "common/MtGeoUtils.h"
#include "common/MyUtils.h"
#include "model/map/mmMindMapBaseU.h"
#include "model/map/mtDrawingDocU.h"
#include "model/settings/AppSettingU.h"
#include "platform/mtExceptions.h"

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {
constexpr const char* kExtraLinkUnit = "src/model/TmmExtraLink";
// Distance of the default control points from the ends, inches.
constexpr float kCtrlDistance = 1.0f;
// A click at most this far (screen pixels at 100 %) from a line hits it.
constexpr int kMinHitDistancePx = 5;

// Both coordinates must be empty: a point with one empty coordinate does not count as empty here.
bool IsEmptyPt(const TFloatPoint& p) { return IsEmptyFloat(p.X) && IsEmptyFloat(p.Y); }

// A segment touches the rectangle when it crosses its border or lies inside it
// (a line wholly inside crosses no edge).
bool PolylineIntersectsRect(const TFloatPointArray& aPoints, const TFloatRect& aRect)
{
    const TGeoRect rect(aRect.Left, aRect.Top, aRect.Right - aRect.Left, aRect.Bottom - aRect.Top);
    // An empty array gives false and a single point is tested by itself, since a segment needs a
    // predecessor (i > 0). The vertex test comes first and also settles a segment that lies wholly
    // inside.
    for (size_t i = 0; i < aPoints.size(); ++i) {
        if (mtHelper->PtInRect(aRect, aPoints[i]))
            return true;
        if (i > 0) {
            const TGeoLine line(aPoints[i - 1].X, aPoints[i - 1].Y, aPoints[i].X, aPoints[i].Y);
            // The intersection comes back as a point, with the empty point standing for "no
            // crossing".
            if (!IsEmptyPt(TGeoIntersectons::LineIntersectsRect(line, rect)))
                return true;
        }
    }
    return false;
}

// The cubic curve as a polyline of 33 points.
TFloatPointArray SampleBezier(
    const TFloatPoint& p0, const TFloatPoint& p1, const TFloatPoint& p2, const TFloatPoint& p3)
{
    constexpr int kSteps = 32;
    TFloatPointArray pts;
    pts.reserve(kSteps + 1);
    for (int i = 0; i <= kSteps; ++i) {
        // The weights are the cubic Bernstein polynomials and sum to 1. At i = 0 the result is p0,
        // at i = 32 it is p3, and at i = 16 (t = 0.5) the weights are 0.125, 0.375, 0.375 and
        // 0.125.
        const float t = float(i) / kSteps;
        const float u = 1 - t;
        const float a = u * u * u;
        const float b = 3 * u * u * t;
        const float c = 3 * u * t * t;
        const float d = t * t * t;
        pts.push_back(
            { a * p0.X + b * p1.X + c * p2.X + d * p3.X, a * p0.Y + b * p1.Y + c * p2.Y + d * p3.Y });
    }
    return pts;
}

QPointF ToScreenPixels(const TFloatPoint& p)
{
    const TGPPoint g = mtHelper->FloatPointToGpPoint(p, 1);
    return QPointF(g.X, g.Y);
}

// The line (source, control points, target) in screen pixels at 100 %; empty
// for a kind that is not drawn.
QPainterPath LinePathInScreenPixels(const TmmExtraLink& aLink)
{
    QPainterPath path;
    switch (aLink.GetLinkType()) {
    case eltBezier:
        path.moveTo(ToScreenPixels(aLink.GetSourcePoint()));
        path.cubicTo(ToScreenPixels(aLink.GetSourceCtrlPoint()), ToScreenPixels(aLink.GetTargetCtrlPoint()),
            ToScreenPixels(aLink.GetTargetPoint()));
        break;
    case eltStraight:
        path.moveTo(ToScreenPixels(aLink.GetSourcePoint()));
        path.lineTo(ToScreenPixels(aLink.GetTargetPoint()));
        break;
    // Leaves the path empty, which IsPtInLine and IsPtInCaption take as "cannot be hit".
    default:
        break;
    }
    return path;
}
}

// ---------------------------------------------------------------- life cycle

TmmExtraLink::TmmExtraLink(TmtDrawingDoc* aDoc, bool aNotifyChange, bool aGenObjId)
    : TmmTopicLink(aDoc, aNotifyChange, aGenObjId)
{
    FZOrder = 3;
    FLinkType = eltBezier;
    SetStartCap(LineCapRoundAnchor);
    SetEndCap(LineCapArrowAnchor);
    SetDashStyle(DashStyleDot);
    SetColor(0xFF0000FFu);
    FFont = std::make_unique<TmtFont>();
    FFont->SetSize(11);
    FFont->SetColor(clBlack);
    FCaptionDrawingPath.resize(4);
}

TmmExtraLink::~TmmExtraLink()
{
    // While the document is being destroyed the end topics may be gone already, so even the
    // dynamic_cast below would be unsafe; the ends are then left alone. Otherwise each end that is
    // a topic is told, so that it does not keep a pointer to this link.
    if (IsDocDestroying())
        return;
    for (TmtGlyph* end : { FSourceGlyph, FTargetGlyph })
        if (auto* t = dynamic_cast<TmmTopic*>(end))
            t->ExtraLinkDestroyed(this);
}

void TmmExtraLink::Assign(const TmtGlyph* Source)
{
    // Calls the Assign of TmtGlyphLink directly. For a source that is not an extra link, or for
    // the link itself, nothing beyond this call is copied.
    TmtGlyphLink::Assign(Source);
    const auto* src = dynamic_cast<const TmmExtraLink*>(Source);
    if (!src || src == this)
        return;
    SetCaption(src->GetCaption());
    // A copy of the path: the painter rewrites the original's on every paint.
    SetCaptionDrawingPath(src->FCaptionDrawingPath);
    // Copies the values into this link's own font; the two links never share a font object.
    FFont->Assign(src->FFont.get());
    SetLinkType(src->FLinkType);
    // Control points travel in page coordinates: the getter adds the source link's anchor and the
    // setter subtracts this link's anchor, so the copy is right even when the two are anchored to
    // different topics. Copying the stored fields would not be.
    SetSourceCtrlPoint(src->GetSourceCtrlPoint());
    SetTargetCtrlPoint(src->GetTargetCtrlPoint());
    SetTaskDependType(src->FTaskDependType);
}

// ---------------------------------------------------------------- ends

void TmmExtraLink::SetSourceGlyph(TmtGlyph* aValue)
{
    if (aValue == FSourceGlyph)
        return;
    // Remembered before the base setter replaces it, because the old topic's list is cleaned up
    // last.
    TmtGlyph* old = FSourceGlyph;
    TmmTopicLink::SetSourceGlyph(aValue);
    // Runs once the new glyph is set, since it reads the current end topics. It also reads the
    // position of the old anchor, so the old topic must still be alive here.
    ReanchorEnds();
    DropFromOldEnd(old, FTargetGlyph);
}

void TmmExtraLink::SetTargetGlyph(TmtGlyph* aValue)
{
    if (aValue == FTargetGlyph)
        return;
    TmtGlyph* old = FTargetGlyph;
    TmmTopicLink::SetTargetGlyph(aValue);
    ReanchorEnds();
    DropFromOldEnd(old, FSourceGlyph);
}

// ---------------------------------------------------------------- anchored ends

namespace {
bool IsPlacedTopic(const TmmTopic* aTopic)
{
    // A topic without a position yet cannot serve as an origin: its empty coordinates would spoil
    // the stored offsets. Such an end stays in page coordinates until ReanchorEnds runs again
    // after the topic has been placed.
    return aTopic && !IsEmptyFloat(aTopic->GetLeft()) && !IsEmptyFloat(aTopic->GetTop());
}
}

TFloatPoint TmmExtraLink::ToPage(const TFloatPoint& aStored, const TmmTopic* aAnchor)
{
    // With an anchor at (3, 2), a stored (1, 0.5) reads as (4, 2.5) on the page. When the topic
    // moves to (5, 2) the same stored value reads as (6, 2.5), so the end follows its topic
    // without being written. An empty coordinate passes through unchanged, axis by axis, because
    // adding an offset would turn it into an ordinary number.
    if (!aAnchor)
        return aStored;
    const float left = aAnchor->GetLeft();
    const float top = aAnchor->GetTop();
    return { IsEmptyFloat(aStored.X) ? aStored.X : left + aStored.X,
        IsEmptyFloat(aStored.Y) ? aStored.Y : top + aStored.Y };
}

TFloatPoint TmmExtraLink::ToStored(const TFloatPoint& aPage, const TmmTopic* aAnchor)
{
    // The inverse of ToPage for the same anchor position, with the same pass-through of empty
    // coordinates.
    if (!aAnchor)
        return aPage;
    const float left = aAnchor->GetLeft();
    const float top = aAnchor->GetTop();
    return { IsEmptyFloat(aPage.X) ? aPage.X : aPage.X - left,
        IsEmptyFloat(aPage.Y) ? aPage.Y : aPage.Y - top };
}

void TmmExtraLink::AnchorEnd(bool aSource, TmmTopic* aAnchor)
{
    // References to the fields, so that one body serves both ends and writes the members
    // themselves.
    TmmTopic*& anchor = aSource ? FSourceAnchor : FTargetAnchor;
    if (anchor == aAnchor)
        return;
    TFloatPoint& point = aSource ? FSourcePoint : FTargetPoint;
    TFloatPoint& ctrl = aSource ? FSrcCtrlPoint : FTargetCtrlPoint;
    // Both page positions must be taken with the old anchor, before it is replaced. For example, a
    // stored X of 1 under an anchor with left 3 is page X 4; under a new anchor with left 10 it is
    // stored as -6 and still reads as 4. The line does not move, and no change is reported.
    const TFloatPoint pagePoint = ToPage(point, anchor);
    const TFloatPoint pageCtrl = ToPage(ctrl, anchor);
    anchor = aAnchor;
    point = ToStored(pagePoint, anchor);
    ctrl = ToStored(pageCtrl, anchor);
}

void TmmExtraLink::ReanchorEnds()
{
    TmmTopic* source = GetSourceTopic();
    TmmTopic* target = GetTargetTopic();
    // An end glyph that is not a topic gives nullptr from the cast, so that end is kept in page
    // coordinates.
    AnchorEnd(true, IsPlacedTopic(source) ? source : nullptr);
    AnchorEnd(false, IsPlacedTopic(target) ? target : nullptr);
}

void TmmExtraLink::DetachEndsFrom(const TmmTopic* aTopic)
{
    // Tests the anchors, not the end glyphs, and checks both ends because one topic may anchor
    // both. Call it while aTopic still has its position: AnchorEnd reads it to turn the offsets
    // back into page coordinates.
    if (aTopic && FSourceAnchor == aTopic)
        AnchorEnd(true, nullptr);
    if (aTopic && FTargetAnchor == aTopic)
        AnchorEnd(false, nullptr);
}

TFloatPoint TmmExtraLink::GetSourcePoint() const { return ToPage(FSourcePoint, FSourceAnchor); }
TFloatPoint TmmExtraLink::GetTargetPoint() const { return ToPage(FTargetPoint, FTargetAnchor); }

void TmmExtraLink::SetSourcePoint(const TFloatPoint& aValue)
{
    // Compared in page coordinates, as callers see them, with the helper's notion of equality; the
    // control point setters compare the coordinates exactly. Unlike those, the end setters do not
    // call CheckOutOfPage.
    if (mtHelper->IsFloatPointEqual(aValue, GetSourcePoint()))
        return;
    FSourcePoint = ToStored(aValue, FSourceAnchor);
    Changed(true);
}

void TmmExtraLink::SetTargetPoint(const TFloatPoint& aValue)
{
    if (mtHelper->IsFloatPointEqual(aValue, GetTargetPoint()))
        return;
    FTargetPoint = ToStored(aValue, FTargetAnchor);
    Changed(true);
}

// A topic that no longer joins the line must not keep it in its list.
void TmmExtraLink::DropFromOldEnd(TmtGlyph* aOld, TmtGlyph* aOtherEnd)
{
    auto* t = dynamic_cast<TmmTopic*>(aOld);
    // A link whose other end is still aOld must stay in that topic's list. The Contains test also
    // covers callers such as ChangeSourceGlyph, which extract the link themselves before setting
    // the new end.
    if (t && aOld != aOtherEnd && t->FExtraLinks && t->FExtraLinks->Contains(this))
        t->ExtractExtraLink(this);
}

TmmMindMapBase* TmmExtraLink::GetMindMap() const { return dynamic_cast<TmmMindMapBase*>(FDoc); }

TmmTopic* TmmExtraLink::GetSourceTopic() const { return dynamic_cast<TmmTopic*>(FSourceGlyph); }

TmmTopic* TmmExtraLink::GetTargetTopic() const { return dynamic_cast<TmmTopic*>(FTargetGlyph); }

// ---------------------------------------------------------------- properties

TFloatPoint TmmExtraLink::GetSourceCtrlPoint() const { return ToPage(FSrcCtrlPoint, FSourceAnchor); }
TFloatPoint TmmExtraLink::GetTargetCtrlPoint() const { return ToPage(FTargetCtrlPoint, FTargetAnchor); }

QString TmmExtraLink::GetCaption() const
{
    // For a task dependency the text is derived from the dependency type, and whatever FCaption
    // holds is not returned.
    return IsTaskDependency() ? TaskDependTypeToStr(FTaskDependType) : FCaption;
}

void TmmExtraLink::SetCaption(const QString& aValue)
{
    if (aValue == FCaption)
        return;
    FCaption = aValue;
    Changed(true);
}

void TmmExtraLink::SetCaptionDrawingPath(const TArrayOfFixedPoint& aValue)
{
    if (aValue == FCaptionDrawingPath)
        return;
    FCaptionDrawingPath = aValue;
    Changed(true);
}

void TmmExtraLink::SetFont(std::unique_ptr<TmtFont> aValue)
{
    // Null is ignored, so a font once set is never replaced by none. Ownership passes to the link.
    if (!aValue || aValue == FFont)
        return;
    FFont = std::move(aValue);
    Changed(true);
}

void TmmExtraLink::SetLinkType(TmmExtraLinkType aValue)
{
    if (aValue == FLinkType)
        return;
    FLinkType = aValue;
    Changed(true);
}

void TmmExtraLink::SetTaskDependType(TmmTaskDependType aValue)
{
    if (aValue == FTaskDependType)
        return;
    FTaskDependType = aValue;
    // Keeps FCaption in step with the type, since IsPtInCaption measures FCaption and not
    // GetCaption. SetCaption reports a change only if the text differs, so the call below is
    // needed when it does not.
    SetCaption(TaskDependTypeToStr(aValue));
    Changed(true);
}

void TmmExtraLink::CheckOutOfPage()
{
    // Compares the bounding box of the link with the page and asks the document for a new page
    // size when the box sticks out. With a page width of 10, a box at left 8 and width 2.5 ends at
    // 10.5 and is flagged. The control point setters call this after storing, because the box is
    // computed from the stored values.
    if (!FDoc || !FDoc->GetEnableCheckNeedRecalcPageSize())
        return;
    const float l = GetLeft();
    const float t = GetTop();
    if (l < 0 || t < 0 || l + GetWidth() > FDoc->GetPageWidth() || t + GetHeight() > FDoc->GetPageHeight())
        FDoc->AddChangedType(ustNeedRecalcPageSize, false);
}

void TmmExtraLink::SetSourceCtrlPoint(const TFloatPoint& aValue)
{
    const TFloatPoint current = GetSourceCtrlPoint();
    if (aValue.X == current.X && aValue.Y == current.Y)
        return;
    FSrcCtrlPoint = ToStored(aValue, FSourceAnchor);
    CheckOutOfPage();
    Changed(true);
}

void TmmExtraLink::SetTargetCtrlPoint(const TFloatPoint& aValue)
{
    const TFloatPoint current = GetTargetCtrlPoint();
    if (aValue.X == current.X && aValue.Y == current.Y)
        return;
    FTargetCtrlPoint = ToStored(aValue, FTargetAnchor);
    CheckOutOfPage();
    Changed(true);
}

float TmmExtraLink::GetLineWidth() const { return 1.5f; }

// A task dependency has fixed caps, plain at the source and an arrow at the target. The stored
// caps are kept and apply again once it is no longer a dependency.
TLineCap TmmExtraLink::GetStartCap() const { return IsTaskDependency() ? LineCapNoAnchor : FStartCap; }

TLineCap TmmExtraLink::GetEndCap() const { return IsTaskDependency() ? LineCapArrowAnchor : FEndCap; }

float TmmExtraLink::GetLeft() const
{
    const TFloatPoint s = GetSourcePoint();
    const TFloatPoint t = GetTargetPoint();
    // A Bezier curve stays within the hull of its ends and control points, so the box encloses the
    // whole curve, though it may be larger than the curve itself. GetTop, GetWidth and GetHeight
    // follow the same scheme.
    float v = std::min(s.X, t.X);
    if (HasControlPoints())
        v = std::min({ v, GetSourceCtrlPoint().X, GetTargetCtrlPoint().X });
    return v;
}

float TmmExtraLink::GetTop() const
{
    const TFloatPoint s = GetSourcePoint();
    const TFloatPoint t = GetTargetPoint();
    float v = std::min(s.Y, t.Y);
    if (HasControlPoints())
        v = std::min({ v, GetSourceCtrlPoint().Y, GetTargetCtrlPoint().Y });
    return v;
}

float TmmExtraLink::GetWidth() const
{
    const TFloatPoint s = GetSourcePoint();
    const TFloatPoint t = GetTargetPoint();
    float v = std::max(s.X, t.X);
    if (HasControlPoints())
        v = std::max({ v, GetSourceCtrlPoint().X, GetTargetCtrlPoint().X });
    // The right edge less the left one: ends at X 2 and 5 with control points at 3 and 7 give left
    // 2 and width 5.
    return v - GetLeft();
}

float TmmExtraLink::GetHeight() const
{
    const TFloatPoint s = GetSourcePoint();
    const TFloatPoint t = GetTargetPoint();
    float v = std::max(s.Y, t.Y);
    if (HasControlPoints())
        v = std::max({ v, GetSourceCtrlPoint().Y, GetTargetCtrlPoint().Y });
    return v - GetTop();
}

// ---------------------------------------------------------------- queries

bool TmmExtraLink::CanShow() const
{
    return FSourceGlyph && FTargetGlyph && FSourceGlyph->GetIsVisible() && FTargetGlyph->GetIsVisible();
}

bool TmmExtraLink::IsSourceGlyphAndTargetGlyphSelected() const
{
    return FSourceGlyph && FTargetGlyph && FSourceGlyph->GetIsSelected() && FTargetGlyph->GetIsSelected();
}

TFloatPoint TmmExtraLink::GetMidPointFBetweenSrcTargetPt() const
{
    const TFloatPoint s = GetSourcePoint();
    const TFloatPoint t = GetTargetPoint();
    // The middle of the straight connection between the ends; on a curved line this point need not
    // lie on the curve.
    return { (s.X + t.X) / 2, (s.Y + t.Y) / 2 };
}

bool TmmExtraLink::IsPtInLine(const TFloatPoint& aPointF) const
{
    // Screen pixels at 100 %: the tolerance does not depend on the view's zoom.
    const QPainterPath path = LinePathInScreenPixels(*this);
    if (path.isEmpty())
        return false;
    // With the present width of 1.5 the stroke below becomes max(7.5, 10) = 10 pixels wide, 5 on
    // either side; 2.5 is used only if the width is not positive.
    const float lineWidth = GetLineWidth() > 0 ? GetLineWidth() : 2.5f;
    QPainterPathStroker stroker;
    // A thin (dotted) line is hard to hit: at least 5 pixels on either side.
    stroker.setWidth(std::max(qreal(lineWidth) * 5, qreal(2 * kMinHitDistancePx)));
    // Flat caps end the hit area at the line's ends, so a point beyond an end does not count.
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setCurveThreshold(0.25);
    return stroker.createStroke(path).contains(ToScreenPixels(aPointF));
}

bool TmmExtraLink::IsPtInCaption(const TFloatPoint& aPointF) const
{
    if (FCaption.isEmpty() || !FFont)
        return false;
    QPainterPath path = LinePathInScreenPixels(*this);
    // A line of no length has neither a middle nor a direction to place a caption by.
    if (path.isEmpty() || path.length() <= 0)
        return false;
    const QPointF pt = ToScreenPixels(aPointF);
    const QFont font = FFont->ToQFont();
    const qreal w = mtHelper->GetTextWidth(FCaption, font);
    const qreal h = mtHelper->GetTextHeight(FCaption, font);
    const qreal slack = 2;
    if (FLinkType != eltBezier || GetAppSetting().HorzRelationCaption) {
        // Level, centred on the middle of the line.
        const QPointF mid = path.pointAtPercent(path.percentAtLength(path.length() / 2));
        // For a caption 40 by 12 around (100, 50) the area runs from (78, 42) to (122, 58),
        // including the slack of 2 pixels.
        return QRectF(mid.x() - w / 2 - slack, mid.y() - h / 2 - slack, w + 2 * slack, h + 2 * slack)
            .contains(pt);
    }
    // Along the curve, above it, over the middle stretch the text covers; the
    // text runs from the end with the smaller x, so "above" is up the screen.
    if (path.elementAt(0).x > path.currentPosition().x())
        path = path.toReversed();
    // On a line of length 100, text 40 wide covers the stretch from 30 to 70. Text 140 wide is
    // limited to the line itself, from 0 to 100.
    const qreal length = path.length();
    const qreal from = std::max(qreal(0), (length - w) / 2);
    const qreal to = std::min(length, from + w);
    QPainterPath band;
    constexpr int kSteps = 16;
    for (int i = 0; i <= kSteps; ++i) {
        // Lengths must be converted first: on a curve Qt's percent is not proportional to the
        // distance travelled.
        const qreal t = path.percentAtLength(from + (to - from) * i / kSteps);
        const qreal a = qDegreesToRadians(path.angleAtPercent(t));
        // Qt measures the angle counter-clockwise while screen y grows downwards, so this is the
        // unit normal to the left of the direction of travel. At angle 0 it is (0, -1), straight
        // up the screen.
        const QPointF up(-std::sin(a), -std::cos(a));
        // The band follows the centre line of the text, half its height plus 1 pixel off the
        // curve: 7 pixels for text 12 high.
        const QPointF p = path.pointAtPercent(t) + up * (h / 2 + 1);
        if (i == 0)
            band.moveTo(p);
        else
            band.lineTo(p);
    }
    QPainterPathStroker stroker;
    // Text 12 high gives a band 16 wide. The square caps lengthen it by half that width at both
    // ends, which gives some tolerance before the first and after the last letter.
    stroker.setWidth(h + 2 * slack);
    stroker.setCapStyle(Qt::SquareCap);
    return stroker.createStroke(band).contains(pt);
}

bool TmmExtraLink::IntersectsWith(const TFloatRect& aRect) const
{
    // Bounding-box prefilter on the line's own box: the frame rectangle (less the
    // selection band) of a level or upright line is inverted and meets nothing.
    if (!mtHelper->IntersectRectF(GetRectF(), aRect))
        return false;
    const TFloatPoint s = GetSourcePoint();
    const TFloatPoint t = GetTargetPoint();
    const TFloatPoint sc = GetSourceCtrlPoint();
    const TFloatPoint tc = GetTargetCtrlPoint();
    switch (FLinkType) {
    case eltBezier: {
        // Scaled by 5 so that the flattening tolerance is 0.2 inch.
        auto x5 = [](const TFloatPoint& p) { return TFloatPoint { p.X * 5, p.Y * 5 }; };
        const TFloatPointArray curve { x5(s), x5(sc), x5(tc), x5(t) };
        // The rectangle must be scaled by the same factor as the curve. The fallback test below
        // works on the unscaled points and rectangle.
        const TFloatRect r { aRect.Left * 5, aRect.Top * 5, aRect.Right * 5, aRect.Bottom * 5 };
        if (mtHelper->BezierIntersectWithRect(curve, r))
            return true;
        // The vertex test misses a rectangle that lies between two vertices of
        // a flat stretch; the curve's segments crossing it count as well.
        return PolylineIntersectsRect(SampleBezier(s, sc, tc, t), aRect);
    }
    case eltStraight:
        return PolylineIntersectsRect({ s, t }, aRect);
    default:
        return false;
    }
}

// ---------------------------------------------------------------- geometry

bool TmmExtraLink::AreEndTopicsOnSameSideAndLevel() const
{
    const TmmTopic* s = GetSourceTopic();
    const TmmTopic* t = GetTargetTopic();
    // Topics without a parent are excluded, so a link to one of them takes the general route in
    // both default calculations.
    return s && t && s->HasParent() && t->HasParent() && s->GetSide() == t->GetSide()
        && s->GetLevel() == t->GetLevel();
}

void TmmExtraLink::CalcDefaultPoints()
{
    // The ends must come first: the control points are derived from them, and
    // CalcDefaultControlPoints asserts that they are not empty.
    CalcDefaultEndPoints();
    if (HasControlPoints())
        CalcDefaultControlPoints();
}

void TmmExtraLink::CalcDefaultEndPoints()
{
    // Both ends must be set before default points can be computed, because their centres are read
    // next.
    mtAssert(FSourceGlyph != nullptr && FTargetGlyph != nullptr, kExtraLinkUnit, __LINE__);
    const TFloatPoint cs = FSourceGlyph->GetCenterPoint();
    const TFloatPoint ct = FTargetGlyph->GetCenterPoint();
    if (AreEndTopicsOnSameSideAndLevel() && FLinkType == eltBezier) {
        // A curve between topics of one side and level leaves and enters both on
        // their outer side.
        switch (GetSourceTopic()->GetSide()) {
        case msLeft:
            SetSourcePoint(FSourceGlyph->GetLeftMidPoint());
            SetTargetPoint(FTargetGlyph->GetLeftMidPoint());
            break;
        case msRight:
            SetSourcePoint(FSourceGlyph->GetRightMidPoint());
            SetTargetPoint(FTargetGlyph->GetRightMidPoint());
            break;
        case msTop:
            SetSourcePoint(FSourceGlyph->GetTopMidPoint());
            SetTargetPoint(FTargetGlyph->GetTopMidPoint());
            break;
        case msBottom:
            SetSourcePoint(FSourceGlyph->GetBottomMidPoint());
            SetTargetPoint(FTargetGlyph->GetBottomMidPoint());
            break;
        default:
            throw EAssertionFailed(
                QStringLiteral("unexpected topic side in procedure TmmExtraLink.CalcDefaultEndPoints"));
        }
        return;
    }
    // Each end is put where the connection of the two centres meets the topic's own frame, hence
    // the swapped centres for the target. An end glyph that is not a topic has its point set to
    // empty.
    TFloatPoint p = EmptyFloatPoint;
    if (const TmmTopic* s = GetSourceTopic())
        s->GetFrameIntersectionPoint(cs, ct, p);
    SetSourcePoint(p);
    p = EmptyFloatPoint;
    if (const TmmTopic* t = GetTargetTopic())
        t->GetFrameIntersectionPoint(ct, cs, p);
    SetTargetPoint(p);
}

void TmmExtraLink::CalcDefaultControlPoints()
{
    const TFloatPoint s = GetSourcePoint();
    const TFloatPoint t = GetTargetPoint();
    mtAssert(!IsEmptyPt(s) && !IsEmptyPt(t), kExtraLinkUnit, __LINE__);
    const float d = kCtrlDistance;
    TFloatPoint sc;
    TFloatPoint tc;
    // Both control points move outwards by the same distance, which makes the curve bow around the
    // side. On the right side, ends (4, 1) and (4, 3) give control points (5, 1) and (5, 3).
    if (AreEndTopicsOnSameSideAndLevel()) {
        sc = s;
        tc = t;
        switch (GetSourceTopic()->GetSide()) {
        case msLeft:
            sc.X -= d;
            tc.X -= d;
            break;
        case msRight:
            sc.X += d;
            tc.X += d;
            break;
        case msTop:
            sc.Y -= d;
            tc.Y -= d;
            break;
        case msBottom:
            sc.Y += d;
            tc.Y += d;
            break;
        default:
            throw EAssertionFailed(
                QStringLiteral("unexpected topic side in procedure TmmExtraLink.CalcDefaultControlPoints"));
        }
    } else {
        // Each control point is pulled towards the other end on both axes.
        if (t.X > s.X) {
            // Ends (1, 1) and (5, 3) give control points (2, 2) and (4, 2). The distance is fixed,
            // so for ends less than 2 inches apart on an axis the control points pass each other
            // on it.
            sc.X = s.X + d;
            tc.X = t.X - d;
        } else {
            // Equal coordinates take this branch too. Ends (2, 1) and (2, 4) give control points
            // (1, 2) and (3, 3), so an upright connection becomes an S-shaped curve.
            sc.X = s.X - d;
            tc.X = t.X + d;
        }
        if (t.Y > s.Y) {
            sc.Y = s.Y + d;
            tc.Y = t.Y - d;
        } else {
            sc.Y = s.Y - d;
            tc.Y = t.Y + d;
        }
    }
    SetSourceCtrlPoint(sc);
    SetTargetCtrlPoint(tc);
}

void TmmExtraLink::CalcSourcePoint_BaseOnCtrlPoint()
{
    TmmTopic* topic = GetSourceTopic();
    if (!topic)
        return;
    // A control point inside the topic gives no direction out of its frame, so it is first moved
    // by the full height of the topic, up when at or above the middle and down otherwise. For a
    // topic with top 2 and height 1, Y 2.3 becomes 1.3 and Y 2.8 becomes 3.8; both are outside.
    if (topic->IsPtInRect(GetSourceCtrlPoint())) {
        TFloatPoint c = GetSourceCtrlPoint();
        c.Y += topic->GetMidY() >= c.Y ? -topic->GetHeight() : topic->GetHeight();
        SetSourceCtrlPoint(c);
    }
    mtAssert(!topic->IsPtInRect(GetSourceCtrlPoint()), kExtraLinkUnit, __LINE__);
    TFloatPoint p = EmptyFloatPoint;
    // The end lands where the ray from the centre to the control point leaves the frame, so the
    // curve starts on the side it heads for.
    topic->GetFrameIntersectionPoint(topic->GetCenterPoint(), GetSourceCtrlPoint(), p);
    SetSourcePoint(p);
}

void TmmExtraLink::CalcTargetPoint_BaseOnCtrlPoint()
{
    TmmTopic* topic = GetTargetTopic();
    if (!topic)
        return;
    // The same correction as for the source end: the control point has to be outside the topic
    // before a frame crossing towards it can be found.
    if (topic->IsPtInRect(GetTargetCtrlPoint())) {
        TFloatPoint c = GetTargetCtrlPoint();
        c.Y += topic->GetMidY() >= c.Y ? -topic->GetHeight() : topic->GetHeight();
        SetTargetCtrlPoint(c);
    }
    mtAssert(!topic->IsPtInRect(GetTargetCtrlPoint()), kExtraLinkUnit, __LINE__);
    TFloatPoint p = EmptyFloatPoint;
    topic->GetFrameIntersectionPoint(topic->GetCenterPoint(), GetTargetCtrlPoint(), p);
    SetTargetPoint(p);
}

void TmmExtraLink::ChangeSourceGlyph(TmmTopic* aNewSource)
{
    TmmTopic* old = GetSourceTopic();
    if (!old || !aNewSource || aNewSource == old)
        return;
    if (FLinkType == eltBezier) {
        // Moves the control point by the distance between the two topics, so it keeps its offset
        // from the end topic. With old left 3, new left 10 and control X 5 it becomes 12, still 2
        // from the left edge. SetSourceGlyph then preserves this page position while re-anchoring.
        ShiftSourceCtrlPoint(aNewSource->GetLeft() - old->GetLeft(), aNewSource->GetTop() - old->GetTop());
        old->ExtractExtraLink(this);
        SetSourceGlyph(aNewSource);
        // Must follow SetSourceGlyph, because it works on the current source topic. The target end
        // of the curve stays where it is.
        CalcSourcePoint_BaseOnCtrlPoint();
    } else if (FLinkType == eltStraight) {
        old->ExtractExtraLink(this);
        SetSourceGlyph(aNewSource);
        // A straight line runs between the centres, so a new topic at one end shifts the frame
        // crossing at the other as well; both are recomputed.
        CalcDefaultEndPoints();
    } else {
        // Other link types keep their old end, and the link stays in the old topic's list.
        return;
    }
    aNewSource->AddExtraLink(this);
}

void TmmExtraLink::ChangeTargetGlyph(TmmTopic* aNewTarget)
{
    TmmTopic* old = GetTargetTopic();
    if (!old || !aNewTarget || aNewTarget == old)
        return;
    if (FLinkType == eltBezier) {
        // Done while the old target is still set, as both positions are needed for the offset; the
        // steps mirror ChangeSourceGlyph.
        ShiftTargetCtrlPoint(aNewTarget->GetLeft() - old->GetLeft(), aNewTarget->GetTop() - old->GetTop());
        old->ExtractExtraLink(this);
        SetTargetGlyph(aNewTarget);
        CalcTargetPoint_BaseOnCtrlPoint();
    } else if (FLinkType == eltStraight) {
        old->ExtractExtraLink(this);
        SetTargetGlyph(aNewTarget);
        CalcDefaultEndPoints();
    } else {
        return;
    }
    aNewTarget->AddExtraLink(this);
}

// ---------------------------------------------------------------- shifts

void TmmExtraLink::ShiftSourceEndX(float aShift)
{
    // The end and its control point move together, so the curve keeps its shape near this end. An
    // anchored end already follows its topic, so a shift made here comes on top of the topic's own
    // movement.
    const TFloatPoint p = GetSourcePoint();
    SetSourcePoint({ p.X + aShift, p.Y });
    const TFloatPoint c = GetSourceCtrlPoint();
    SetSourceCtrlPoint({ c.X + aShift, c.Y });
}

void TmmExtraLink::ShiftTargetEndX(float aShift)
{
    const TFloatPoint p = GetTargetPoint();
    SetTargetPoint({ p.X + aShift, p.Y });
    const TFloatPoint c = GetTargetCtrlPoint();
    SetTargetCtrlPoint({ c.X + aShift, c.Y });
}

void TmmExtraLink::ShiftSourceEndY(float aShift)
{
    const TFloatPoint p = GetSourcePoint();
    SetSourcePoint({ p.X, p.Y + aShift });
    const TFloatPoint c = GetSourceCtrlPoint();
    SetSourceCtrlPoint({ c.X, c.Y + aShift });
}

void TmmExtraLink::ShiftTargetEndY(float aShift)
{
    const TFloatPoint p = GetTargetPoint();
    SetTargetPoint({ p.X, p.Y + aShift });
    const TFloatPoint c = GetTargetCtrlPoint();
    SetTargetCtrlPoint({ c.X, c.Y + aShift });
}

void TmmExtraLink::ShiftSourceCtrlPoint(float xShift, float yShift)
{
    // Leaves the end point alone, so the curve bends differently. The setter also checks the page
    // bounds.
    const TFloatPoint c = GetSourceCtrlPoint();
    SetSourceCtrlPoint({ c.X + xShift, c.Y + yShift });
}

void TmmExtraLink::ShiftTargetCtrlPoint(float xShift, float yShift)
{
    const TFloatPoint c = GetTargetCtrlPoint();
    SetTargetCtrlPoint({ c.X + xShift, c.Y + yShift });
}

// ---------------------------------------------------------------- list

std::unique_ptr<TmtGlyphList> TmmExtraLinkList::Create(TmtDrawingDoc* aDoc, bool OwnsObjects) const
{
    // Gives a new list of this same class; the contents of the present list are not copied.
    return std::make_unique<TmmExtraLinkList>(aDoc, OwnsObjects);
}
