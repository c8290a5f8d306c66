#pragma once

// A small line, rectangle and intersection toolkit in single-precision model
// units (inches). Topics use it to find where a line from a point meets their
// frame (rectangle or inscribed ellipse); relationship lines use it for their
// ends and rectangle tests. "No point" is EmptyFloatPoint.

#include "common/MyUtilsTypes.h"

// The segment from (X1, Y1) to (X2, Y2).
class TGeoLine {
public:
    TGeoLine() = default;
    TGeoLine(float aX1, float aY1, float aX2, float aY2)
        : FX1(aX1)
        , FX2(aX2)
        , FY2(aY2)
        , FY1(aY1)
    {
    }

    void SetLine(float aX1, float aY1, float aX2, float aY2) { *this = TGeoLine(aX1, aY1, aX2, aY2); }

    float X1() const { return FX1; }
    void SetX1(float aValue) { FX1 = aValue; }
    float X2() const { return FX2; }
    void SetX2(float aValue) { FX2 = aValue; }
    float Y2() const { return FY2; }
    void SetY2(float aValue) { FY2 = aValue; }
    float Y1() const { return FY1; }
    void SetY1(float aValue) { FY1 = aValue; }

private:
    float FX1 = 0;
    float FX2 = 0;
    float FY2 = 0;
    float FY1 = 0;
};

// A rectangle by its top-left corner and size.
class TGeoRect {
public:
    TGeoRect() = default;
    TGeoRect(float aLeft, float aTop, float aWidth, float aHeight)
        : FLeft(aLeft)
        , FHeight(aHeight)
        , FWidth(aWidth)
        , FTop(aTop)
    {
    }

    void SetRect(float aLeft, float aTop, float aWidth, float aHeight)
    {
        *this = TGeoRect(aLeft, aTop, aWidth, aHeight);
    }

    float Left() const { return FLeft; }
    void SetLeft(float aValue) { FLeft = aValue; }
    float Height() const { return FHeight; }
    void SetHeight(float aValue) { FHeight = aValue; }
    float Width() const { return FWidth; }
    void SetWidth(float aValue) { FWidth = aValue; }
    float Top() const { return FTop; }
    void SetTop(float aValue) { FTop = aValue; }

    float GetCenterX() const { return FWidth / 2 + FLeft; }
    float GetCenterY() const { return FHeight / 2 + FTop; }
    float GetMinX() const { return FLeft; }
    float GetMaxX() const { return FLeft + FWidth; }
    float GetMinY() const { return FTop; }
    float GetMaxY() const { return FTop + FHeight; }

private:
    float FLeft = 0;
    float FHeight = 0;
    float FWidth = 0;
    float FTop = 0;
};

class TGeoIntersectons {
public:
    TGeoIntersectons() = delete;

    // Where the two segments cross (ends included); EmptyFloatPoint when they
    // do not. Parallel and collinear segments never count as crossing.
    static TFloatPoint LineIntersectLine(const TGeoLine& inLine1, const TGeoLine& inLine2);
    // Where the segment crosses the rectangle's border (top, right, bottom,
    // left edge); of two crossings the one nearer the segment's start (X1, Y1).
    static TFloatPoint LineIntersectsRect(const TGeoLine& inLine1, const TGeoRect& inRectangle);
    // The border crossing of the rectangle projected from its centre onto the
    // inscribed ellipse (not the exact line-ellipse crossing).
    static TFloatPoint LineIntersectsEllipse(const TGeoLine& inLine1, const TGeoRect& inEllipse);
};

// X equal and Y equal (exact).
bool FloatPointsEqual(const TFloatPoint& a, const TFloatPoint& b);
float PointDistance(float x1, float y1, float x2, float y2);
float PointDistanceSquared(float x1, float y1, float x2, float y2);
