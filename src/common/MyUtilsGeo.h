#pragma once

// Geometry routines of the application-wide utility object (see MyUtils.h).
//
// Model coordinates are inches in single precision; device coordinates are
// pixels. Every inch-to-pixel conversion of the program goes through here, so
// the rounding rules below are the program's rounding rules:
//   pixels = Trunc(float(inches * dpi [* zoom]))
// The product is formed in extended precision, multiplied by the zoom only when
// the zoom is not exactly 1, rounded to single precision and truncated toward
// zero (0.999 px gives 0, -1.5 px gives -1). Rectangles convert each edge on
// its own.
//
// DPI arguments of 0 mean the defaults: X uses TmtScreenDpi::PixPerInchX (the
// measured value), Y uses TmtScreenDpi::PixPerInchY (read at each call).

#include "common/MyUtilsScrollBox.h"
#include "common/MyUtilsTypes.h"

#include <QSize>
#include <cstdint>

class TmtHelperGeo {
public:
    // Horizontal screen pixels per inch (measured once, or the process override).
    static int PixPerInchX();

    // --- Inches to pixels ---------------------------------------------------
    static int32_t ConvertFloatX(float x, float aZoom);
    static int32_t ConvertFloatY(float y, float aZoom);
    static int32_t CanvasXToScreen(float aFloatX, float aZoom, int xDpi = 0);
    static int32_t CanvasYToScreen(float aFloatY, float aZoom, int yDpi = 0);
    static TPoint FloatPointToPoint(const TFloatPoint& aFloatPoint, float aZoom, int xDpi = 0, int yDpi = 0);
    static TGPPoint FloatPointToGpPoint(
        const TFloatPoint& aFloatPoint, float aZoom, int xDpi = 0, int yDpi = 0);
    // No zoom: Left and Right use xDpi, Top and Bottom use yDpi.
    static TRect FloatRectToRect(const TFloatRect& aFloatRect, int xDpi = 0, int yDpi = 0);

    // --- Pixels to inches ---------------------------------------------------
    // X / zoom / PixPerInchX, Y / zoom / PixPerInchY. aZoom must be > 0
    // (EAssertionFailed "Assertion failure" otherwise).
    static TFloatPoint ScreenToInch(float aZoom, int X, int Y);

    // --- Zooming in place (a rate of exactly 1 leaves the value alone) -------
    static void ZoomRect(TRect& aRect, float aZoomRate);
    static void ZoomFloatPoint(TFloatPoint& aPoint, float aZoomRate);

    // --- Numbers ------------------------------------------------------------
    // Truncation toward zero. NaN gives 0; infinities and values beyond the
    // 64-bit range saturate (the conversion would otherwise be undefined).
    static int64_t Trunc(float aValue);
    static float FixedToSingle(TFixed aFixedValue);
    static float Min_(float a, float b, float c, float d);
    static double Max_(float a, float b, float c, float d);

    // --- Builders -----------------------------------------------------------
    static TPoint MakePoint(int32_t X, int32_t Y) { return { X, Y }; }
    static TSize MakeSize(int32_t X, int32_t Y) { return { X, Y }; }
    static TFloatRect MakeFloatRect(float L, float T, float R, float B) { return { L, T, R, B }; }
    static TGPPoint GpPoint(const TPoint& P) { return { P.X, P.Y }; }
    static TGPPointF GpPointF(const TFloatPoint& P) { return { P.X, P.Y }; }
    // The rectangle of aWidth x aHeight centred on aCenter.
    static TFloatRect CalcRectF(const TFloatPoint& aCenter, float aWidth, float aHeight);
    // The bounding rectangle of the two points.
    static TFloatRect GetRectOfLine(const TFloatPoint& aSrcPt, const TFloatPoint& aTargetPt);
    static void InitRect(TRect& aRect) { aRect = TRect {}; }
    static void InitFloatRect(TFloatRect& aFloatRect) { aFloatRect = TFloatRect {}; }
    static void InitFloatPoint(TFloatPoint& aFP) { aFP = TFloatPoint {}; }

    // --- Tests (floats compared exactly) -------------------------------------
    static bool IsRectEqual(const TFloatRect& r1, const TFloatRect& r2);
    static bool IsFloatPointEqual(const TFloatPoint& p1, const TFloatPoint& p2);
    static bool IsPointEqual(const TPoint& p1, const TPoint& p2);
    static bool IsEmptyPoint(const TFloatPoint& aFloatPoint);
    static bool IsEmptyPoint(const TPoint& aPoint);
    // Half-open: the left and top edges are inside, the right and bottom edges
    // outside; a rectangle of zero width or height contains nothing.
    static bool PtInRect(const TFloatRect& R, const TFloatPoint& P);
    // Rectangles that only share an edge or a corner count as intersecting.
    static bool IntersectRectF(const TFloatRect& FR1, const TFloatRect& FR2);
    // Which corner or border of aRect aPt grabs. Corner boxes are 4 x aTolerance
    // wide and win over the 2 x aTolerance edge bands; tolerance 0 grabs nothing.
    static TmtRectPartType GetRectPartType(const TFloatRect& aRect, const TFloatPoint& aPt, float aTolerance);
    // aBezier is a chain of cubic segments sharing end points (0-3, 3-6, ...);
    // trailing points that do not complete a segment are ignored. The chain is
    // flattened in 16.16 fixed point with a tolerance of 1.0 and True is returned
    // at the first polyline vertex inside aRect (vertices only, not the
    // segments between them).
    static bool BezierIntersectWithRect(const TFloatPointArray& aBezier, const TFloatRect& aRect);
    // The factor that brings aSize within aMaxAllowedSize: 1 when it fits;
    // otherwise the dimension with the larger excess in pixels decides (the
    // height on a tie).
    static float GetScaleByMaxSize(const TSize& aMaxAllowedSize, const TSize& aSize);

    // --- Pixel space --------------------------------------------------------
    // Clamp to the bitmap: Left/Top >= 0, Right <= width, Bottom <= height.
    static void EnsureRectInsideBmp(const QSize& aBmpSize, TRect& aRect);
    static void EnsurePtInsideBmp(const QSize& aBmpSize, int& X, int& Y);
    // Scrolls so the rectangle's centre keeps its relative place within the
    // scrollable range. An empty or inverted rectangle, or a bar without range,
    // changes nothing.
    static void CenterRect(const TRect& aRect, ImtScrollBox& aSB, bool CenterWidth, bool CenterHeight);
    // Scrolls the least needed to show aRect plus the bar's margin; when it is
    // wider (taller) than the client area its left (top) edge wins.
    static void EnsureRectVisible(
        const TRect& aRect, ImtScrollBox& aScrollBox, bool ProcessWidth, bool ProcessHeight);

    // --- Paper --------------------------------------------------------------
    // Size in inches of a printer paper code (the Windows DMPAPER_* values
    // 1-47 and 50-68). False, outputs unchanged, for any other code.
    static bool GetPaperSizeInInches(int aPaperSize, float& aWidth, float& aHeight);
};
