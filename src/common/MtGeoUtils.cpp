/*
 * Finds crossings in layers: the ellipse routine starts from the rectangle's, which tries its four
 * edges with the segment routine. A miss travels up as EmptyFloatPoint, so callers test for it
 * before using the coordinates.
 */
#include "common/MtGeoUtils.h"

#include <cmath>

TFloatPoint TGeoIntersectons::LineIntersectLine(const TGeoLine& inLine1, const TGeoLine& inLine2)
{
    const float dx1 = inLine1.X2() - inLine1.X1();
    const float dy1 = inLine1.Y2() - inLine1.Y1();
    const float dx2 = inLine2.X2() - inLine2.X1();
    const float dy2 = inLine2.Y2() - inLine2.Y1();
    const float den = dx1 * dy2 - dy1 * dx2;
    // Parallel or collinear (or a degenerate segment): no single crossing. The
    // undivided parameters would otherwise report arbitrary "hits".
    if (den == 0)
        return EmptyFloatPoint;
    const float ex = inLine1.X1() - inLine2.X1();
    const float ey = inLine1.Y1() - inLine2.Y1();
    // t and u are the positions of the crossing along the first and second segment, 0 at the start
    // and 1 at the end; both must be in range. For (0,0)-(4,0) and (1,-1)-(1,3), den is 16 and t =
    // u = 0.25, giving (1,0).
    const float t = (ey * dx2 - ex * dy2) / den;
    if (t < 0 || t > 1)
        return EmptyFloatPoint;
    const float u = (ey * dx1 - ex * dy1) / den;
    if (u < 0 || u > 1)
        return EmptyFloatPoint;
    return { inLine1.X1() + dx1 * t, inLine1.Y1() + t * dy1 };
}

TFloatPoint TGeoIntersectons::LineIntersectsRect(const TGeoLine& inLine1, const TGeoRect& inRectangle)
{
    const float x0 = inRectangle.GetMinX();
    const float x1 = inRectangle.GetMaxX();
    const float y0 = inRectangle.GetMinY();
    const float y1 = inRectangle.GetMaxY();
    const TGeoLine edges[4] = {
        TGeoLine(x0, y0, x1, y0), // top
        TGeoLine(x1, y0, x1, y1), // right
        TGeoLine(x1, y1, x0, y1), // bottom
        TGeoLine(x0, y1, x0, y0), // left
    };
    // Both slots start empty, so with no crossing the first is already the right answer.
    TFloatPoint hits[2] = { EmptyFloatPoint, EmptyFloatPoint };
    int count = 0;
    for (const TGeoLine& edge : edges) {
        if (count >= 2)
            break;
        const TFloatPoint p = LineIntersectLine(inLine1, edge);
        if (IsEmptyFloat(p.X) && IsEmptyFloat(p.Y))
            continue;
        hits[count++] = p;
    }
    if (count < 2)
        return hits[0];
    // Two crossings: the one nearer the segment's start (the second on a tie).
    const float d0 = PointDistanceSquared(inLine1.X1(), inLine1.Y1(), hits[0].X, hits[0].Y);
    const float d1 = PointDistanceSquared(inLine1.X1(), inLine1.Y1(), hits[1].X, hits[1].Y);
    return d0 < d1 ? hits[0] : hits[1];
}

TFloatPoint TGeoIntersectons::LineIntersectsEllipse(const TGeoLine& inLine1, const TGeoRect& inEllipse)
{
    const TFloatPoint hit = LineIntersectsRect(inLine1, inEllipse);
    if (IsEmptyFloat(hit.X) && IsEmptyFloat(hit.Y))
        return EmptyFloatPoint;
    const float cx = inEllipse.GetCenterX();
    const float cy = inEllipse.GetCenterY();
    float vx = hit.X - cx;
    float vy = hit.Y - cy;
    const float len = std::sqrt(vx * vx + vy * vy);
    // A rectangle of zero size puts the hit on its centre; skipping the division then returns the
    // centre instead of NaN.
    if (len != 0) {
        vx /= len;
        vy /= len;
    }
    // The unit direction is scaled by each half-axis, which always lands on the ellipse. For a 4 x
    // 2 rectangle at (0,0) hit at (3,2), the direction (0.71, 0.71) from centre (2,1) gives about
    // (3.41, 1.71).
    return { cx + vx * (inEllipse.Width() / 2), cy + vy * (inEllipse.Height() / 2) };
}

bool FloatPointsEqual(const TFloatPoint& a, const TFloatPoint& b) { return a.X == b.X && a.Y == b.Y; }

float PointDistance(float x1, float y1, float x2, float y2)
{
    return std::sqrt(PointDistanceSquared(x1, y1, x2, y2));
}

// Enough for comparing distances, and it spares the square root.
float PointDistanceSquared(float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    return dx * dx + dy * dy;
}
