// TMMPainter: the line from a topic to its parent in the link's line style.
//
// The sharp end S is the child's end of the link, the wide end T the parent's;
// both in page pixels. Non-tapered styles are polylines in the link colour with
// butt ends and their shadow beneath; tapered styles are filled wedges.

#include "painter/mmPainterU.h"

#include "common/MtGeoUtils.h"
#include "common/MyUtils.h"
#include "model/glyphs/TmmParentLink.h"
#include "model/map/mmMindMapBaseU.h"
#include "model/topic/TmmTopic.h"
#include "painter/mmPaintModelAccess.h"
#include "painter/mmPaintPrimitives.h"

#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Integer helpers on one axis: mid = (p + q) div 2, half = |p - q| div 2,
// near = mid - half, far = mid + half (one short of the larger end when the
// difference is odd).
int Near(int p, int q) { return (p + q) / 2 - std::abs(p - q) / 2; }
int Far(int p, int q) { return (p + q) / 2 + std::abs(p - q) / 2; }

// A quadratic Bezier from p0 through control c to p1.
QPainterPath QuadPath(const QPointF& p0, const QPointF& c, const QPointF& p1)
{
    QPainterPath path(p0);
    path.quadTo(c, p1);
    return path;
}

// Maps points of a frame with origin aOrigin whose x axis points at aTowards.
QTransform FrameTowards(const TPoint& aOrigin, const TPoint& aTowards)
{
    const double angle = std::atan2(double(aTowards.Y - aOrigin.Y), double(aTowards.X - aOrigin.X));
    QTransform t;
    t.translate(aOrigin.X, aOrigin.Y);
    t.rotateRadians(angle);
    return t;
}

QPointF P(const TPoint& p) { return QPointF(p.X, p.Y); }

} // namespace

TPullDirection TMMPainter::PullDirection(const TFloatPoint& aChildCenter, const TFloatPoint& aParentCenter)
{
    // A child exactly level with its parent counts as below it.
    if (aChildCenter.Y >= aParentCenter.Y)
        return aChildCenter.X >= aParentCenter.X ? pdLeft : pdRight;
    return aChildCenter.X >= aParentCenter.X ? pdRight : pdLeft;
}

int TMMPainter::TaperWideEndWidth(const TmmParentLink* aLink)
{
    const TmmTopic* parent = aLink->GetTargetTopic();
    return parent && (parent->IsRoot() || parent->IsFloating()) ? 18 : 8;
}

void TMMPainter::DrawTopicParentLinks(
    const TmtGlyphList* aList, TmmPaintBuffer& pb, float z, bool aFlush, float /*xOffset*/)
{
    if (!aList || aList->IsEmpty() || pb.IsEmpty())
        return;
    TmmParentLinkVector links;
    for (TmtGlyph* g : *aList)
        if (auto* link = dynamic_cast<TmmParentLink*>(g))
            links.push_back(link);
    {
        TmmPaintBufferUpdate update(pb);
        const TmmPaintContext ctx = MakeContext(
            aList->GetDoc() ? dynamic_cast<TmmMindMapBase*>(aList->GetDoc()) : nullptr, pb, z, false);
        DrawParentLinkList(ctx, links);
    }
    if (aFlush) {
        TRect r = aList->GetRect(FDpiX, FDpiY, false);
        TmtHelperGeo::ZoomRect(r, z);
        pb.Flush(TRectToQRect(r));
    }
}

void TMMPainter::DrawTopicParentLink(TmmParentLink* aLink, TmmPaintBuffer& pb, float z, float /*xOffset*/)
{
    if (!aLink || pb.IsEmpty())
        return;
    TmmPaintBufferUpdate update(pb);
    const TmmPaintContext ctx = MakeContext(aLink->GetMindMap(), pb, z, false);
    DrawTopicParentLinkIn(ctx, aLink);
}

void TMMPainter::DrawParentLinkList(const TmmPaintContext& aCtx, const TmmParentLinkVector& aLinks)
{
    for (TmmParentLink* link : aLinks)
        DrawTopicParentLinkIn(aCtx, link);
}

void TMMPainter::DrawTopicParentLinkIn(const TmmPaintContext& aCtx, TmmParentLink* aLink)
{
    TmmTopic* child = aLink->GetSourceTopic();
    TmmTopic* parent = aLink->GetTargetTopic();
    if (!child || !parent)
        return;
    const float z = aCtx.Zoom;

    // Width in pixels. A link thinner than a pixel at this zoom is still drawn
    // one pixel wide rather than vanishing.
    const float w = aLink->GetWidth();
    int b = 1;
    if (w > 0)
        b = int(TmtHelperGeo::Trunc(z != 1.0f ? float(w * z * aCtx.DpiX) : float(w * aCtx.DpiX)));
    b = std::max(b, 1);

    const TFloatPoint src = aLink->GetSourcePoint();
    const TFloatPoint tgt = aLink->GetTargetPoint();
    const TPoint S { TmtHelperGeo::CanvasXToScreen(src.X, z, aCtx.DpiX),
        TmtHelperGeo::CanvasYToScreen(src.Y, z, aCtx.DpiY) };
    const TPoint T { TmtHelperGeo::CanvasXToScreen(tgt.X, z, aCtx.DpiX),
        TmtHelperGeo::CanvasYToScreen(tgt.Y, z, aCtx.DpiY) };

    if (aLink->GetmmParentLinkType() == mslNoneStandard) {
        // Links of the unset style are straight from now on. Drawing must not
        // start a change notification, so the link changes silently.
        const bool notify = aLink->GetEnableChangeNotify();
        aLink->SetEnableChangeNotify(false);
        aLink->SetmmParentLinkType(mslStraight);
        aLink->SetEnableChangeNotify(notify);
    }

    const TPullDirection pull = PullDirection(child->GetCenterPoint(), parent->GetCenterPoint());
    const TColor32 color = aLink->GetColor();
    switch (aLink->GetmmParentLinkType()) {
    case mslStraight:
        DrawLinkPolyline(aCtx, QPolygonF({ P(T), P(S) }), b, color);
        break;
    case mslCurve:
        DrawCurveIn(aCtx, S, T, color, pull);
        break;
    case mslAngled:
        DrawAngledLineIn(aCtx, S, T, color, pull, b);
        break;
    case msl90Angled:
        Draw90AngledLineIn(aCtx, S, T, color, b);
        break;
    case mslStraightTapered:
        DrawStraightTaperIn(aCtx, S, T, color, TaperWideEndWidth(aLink));
        break;
    case mslCurveTapered:
        DrawCurveTaperIn(aCtx, child->GetSide(), S, T, color, TaperWideEndWidth(aLink));
        break;
    case mslNoneStandard:
    case mslAngledTapered:
    case mslZigzag:
    case mslWaved:
        break;
    }
}

void TMMPainter::DrawLinkPolyline(
    const TmmPaintContext& aCtx, const QPolygonF& aPoints, qreal aWidth, TColor32 aColor)
{
    const QPainterPath path = PolygonPath(aPoints, false);
    DrawShadow(aCtx, ShadowPath(path, false, aWidth));
    StrokeOutline(*aCtx.Canvas, path, aWidth, Color32ToQColor(aColor));
}

// ---- Public style drawers: one link drawn on its own.

void TMMPainter::DrawCurve(TmmParentLink* aLink, TmmPaintBuffer& aBmp, const TPoint& aSharpPt,
    const TPoint& aWidePt, TColor32 aColor, TPullDirection aPullDirection, bool /*aAntialias*/)
{
    TmmPaintBufferUpdate update(aBmp);
    const TmmPaintContext ctx = MakeContext(aLink->GetMindMap(), aBmp, 1, false);
    DrawCurveIn(ctx, aSharpPt, aWidePt, aColor, aPullDirection);
}

void TMMPainter::DrawAngledLine(TmmParentLink* aLink, TmmPaintBuffer& aBmp, const TPoint& aSharpPt,
    const TPoint& aWidePt, TColor32 aColor, TPullDirection aPullDirection, int aWidth, bool /*aAntialias*/)
{
    TmmPaintBufferUpdate update(aBmp);
    const TmmPaintContext ctx = MakeContext(aLink->GetMindMap(), aBmp, 1, false);
    DrawAngledLineIn(ctx, aSharpPt, aWidePt, aColor, aPullDirection, aWidth);
}

void TMMPainter::Draw90AngledLine(TmmParentLink* aLink, TmmPaintBuffer& aBmp, const TPoint& aSharpPt,
    const TPoint& aWidePt, TColor32 aColor, TPullDirection /*aPullDirection*/, int aWidth,
    bool /*aAntialias*/)
{
    TmmPaintBufferUpdate update(aBmp);
    const TmmPaintContext ctx = MakeContext(aLink->GetMindMap(), aBmp, 1, false);
    Draw90AngledLineIn(ctx, aSharpPt, aWidePt, aColor, aWidth);
}

void TMMPainter::DrawStraightTaper(TmmParentLink* aLink, TmmPaintBuffer& aBmp, const TPoint& aSharpPt,
    const TPoint& aWidePt, TColor32 aColor, int aWideEndWidth)
{
    TmmPaintBufferUpdate update(aBmp);
    const TmmPaintContext ctx = MakeContext(aLink->GetMindMap(), aBmp, 1, false);
    DrawStraightTaperIn(ctx, aSharpPt, aWidePt, aColor, aWideEndWidth);
}

void TMMPainter::DrawCurveTaper(TmmParentLink* aLink, TmmPaintBuffer& aBmp, const TPoint& aSharpEndPt,
    const TPoint& aWideEndPt, TColor32 aColor, TPullDirection /*aPullDirection*/, int aWidth,
    bool /*aAntialias*/)
{
    const TmmTopic* child = aLink->GetSourceTopic();
    if (!child)
        return;
    TmmPaintBufferUpdate update(aBmp);
    const TmmPaintContext ctx = MakeContext(aLink->GetMindMap(), aBmp, 1, false);
    DrawCurveTaperIn(ctx, child->GetSide(), aSharpEndPt, aWideEndPt, aColor, aWidth);
}

// ---- Style drawers within a pass.

void TMMPainter::DrawCurveIn(const TmmPaintContext& aCtx, const TPoint& S, const TPoint& T, TColor32 aColor,
    TPullDirection aPullDirection)
{
    const int nearX = Near(S.X, T.X);
    const int farX = Far(S.X, T.X);
    const int nearY = Near(S.Y, T.Y);
    const int farY = Far(S.Y, T.Y);
    QPointF c;
    if (aPullDirection == pdLeft)
        c = S.X >= T.X ? QPointF(nearX, farY) : QPointF(farX, nearY);
    else
        c = S.X < T.X ? QPointF(farX, farY) : QPointF(nearX, nearY);
    // A curve is one pixel wide whatever the link's width.
    const QPainterPath path = QuadPath(P(S), c, P(T));
    DrawShadow(aCtx, ShadowPath(path, false, 1));
    StrokeOutline(*aCtx.Canvas, path, 1, Color32ToQColor(aColor));
}

void TMMPainter::DrawAngledLineIn(const TmmPaintContext& aCtx, const TPoint& S, const TPoint& T,
    TColor32 aColor, TPullDirection aPullDirection, int aWidth)
{
    const int midX = (S.X + T.X) / 2;
    int y;
    if (aPullDirection == pdRight)
        y = S.X >= T.X ? Near(S.Y, T.Y) : Far(S.Y, T.Y);
    else
        y = S.X < T.X ? Near(S.Y, T.Y) : Far(S.Y, T.Y);
    DrawLinkPolyline(aCtx, QPolygonF({ P(S), QPointF(midX, y), P(T) }), aWidth, aColor);
}

void TMMPainter::Draw90AngledLineIn(
    const TmmPaintContext& aCtx, const TPoint& S, const TPoint& T, TColor32 aColor, int aWidth)
{
    const int e = int(TmtHelperGeo::Trunc(float(aCtx.DpiX * 0.08)));
    const int x = S.X < T.X ? T.X - e : T.X + e;
    DrawLinkPolyline(aCtx, QPolygonF({ P(S), QPointF(x, S.Y), QPointF(x, T.Y), P(T) }), aWidth, aColor);
}

void TMMPainter::DrawStraightTaperIn(
    const TmmPaintContext& aCtx, const TPoint& S, const TPoint& T, TColor32 aColor, int aWideEndWidth)
{
    const int h = std::max(aWideEndWidth, 4) / 2;
    const double len = PointDistance(float(T.X), float(T.Y), float(S.X), float(S.Y)) + 1;
    const QPolygonF wedge = FrameTowards(T, S).map(
        QPolygonF({ QPointF(0, -h), QPointF(len, -1), QPointF(len, 1), QPointF(0, h) }));
    const QPainterPath outline = PolygonPath(wedge, true);
    DrawShadow(aCtx, ShadowPath(outline, true, 1));
    FillOutline(*aCtx.Canvas, outline, QBrush(Color32ToQColor(aColor)));
}

void TMMPainter::DrawCurveTaperIn(const TmmPaintContext& aCtx, TmmTopicSide aChildSide, TPoint S,
    const TPoint& T, TColor32 aColor, int aWideEndWidth)
{
    if (aChildSide != msLeft && aChildSide != msRight && aChildSide != msTop && aChildSide != msBottom)
        return;
    if (aChildSide == msRight)
        S.X += 1;
    const int h = std::max(aWideEndWidth, 4) / 2;
    const int len
        = int(TmtHelperGeo::Trunc(PointDistance(float(T.X), float(T.Y), float(S.X), float(S.Y)) + 1));
    // The wedge bends to one side, chosen by where the child lies.
    const bool bendsDown = (S.X > T.X && S.Y > T.Y) || (S.X < T.X && S.Y < T.Y);
    const int w = bendsDown ? 5 * h : -5 * h;
    const TPoint A { 0, -h };
    const TPoint B { 0, h };
    const TPoint Pt { len, -1 };
    const TPoint Q { len, 2 };
    const QPointF M1((Pt.X + A.X) / 2 + 2 * h, (Pt.Y + A.Y) / 2 + w);
    const QPointF M2((Q.X + B.X) / 2 + 2 * h, (Q.Y + B.Y) / 2 + w);
    QPainterPath local(P(A));
    local.quadTo(M1, P(Pt));
    local.lineTo(P(Q));
    local.quadTo(M2, P(B));
    local.closeSubpath();
    const QPainterPath outline = FrameTowards(T, S).map(local);
    DrawShadow(aCtx, ShadowPath(outline, true, 1));
    FillOutline(*aCtx.Canvas, outline, QBrush(Color32ToQColor(aColor)));
}
