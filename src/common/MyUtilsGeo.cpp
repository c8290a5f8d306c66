#include "common/MyUtilsGeo.h"

#include "platform/mtExceptions.h"
#include "platform/mtScreenDpi.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Truncation toward zero of an extended-precision value, saturating instead of
// overflowing; NaN gives 0.
int64_t TruncExt(long double aValue)
{
    if (std::isnan(aValue))
        return 0;
    constexpr long double kMax = 9223372036854775807.0L;
    if (aValue >= kMax)
        return std::numeric_limits<int64_t>::max();
    if (aValue <= -kMax)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(aValue);
}

// inches -> pixels: extended product, zoom only when not exactly 1, rounded to
// single precision, truncated toward zero and cut to 32 bits.
int32_t InchToPixel(float aValue, int aDpi, float aZoom)
{
    long double p = static_cast<long double>(aValue) * aDpi;
    if (aZoom != 1.0f)
        p *= aZoom;
    return static_cast<int32_t>(TmtHelperGeo::Trunc(static_cast<float>(p)));
}

int DpiX(int aDpi) { return aDpi != 0 ? aDpi : TmtScreenDpi::PixPerInchX(); }
int DpiY(int aDpi) { return aDpi != 0 ? aDpi : TmtScreenDpi::PixPerInchY(); }

// ---- Cubic Bezier flattening in 16.16 fixed point ---------------------------

struct TFixPt {
    double X; // fixed-point units (65536 = 1 inch); held as double so that
    double Y; // subdivision midpoints keep their fraction until output
};

constexpr double kFixedOne = 65536.0;
constexpr double kFlattenTolerance = kFixedOne; // 1.0 in fixed point
constexpr int kMaxSubdivision = 16; // 65536 segments per curve at most

TFixed ToFixed(float aValue)
{
    // Round to nearest, ties to even (the default floating-point rounding mode).
    const double v = std::nearbyint(static_cast<double>(aValue) * kFixedOne);
    const double lo = std::numeric_limits<TFixed>::min();
    const double hi = std::numeric_limits<TFixed>::max();
    return static_cast<TFixed>(std::isnan(v) ? 0.0 : std::clamp(v, lo, hi));
}

// Appends the end points of the flattened segments of one cubic (not its start).
void FlattenCubic(const TFixPt& p0, const TFixPt& p1, const TFixPt& p2, const TFixPt& p3, int aDepth,
    std::vector<TFixPt>& aOut)
{
    // Flatness test: the control points lie within the tolerance of the chord
    // when this bound holds (16 * tolerance^2, see Willcocks' criterion).
    double ux = 3.0 * p1.X - 2.0 * p0.X - p3.X;
    double uy = 3.0 * p1.Y - 2.0 * p0.Y - p3.Y;
    double vx = 3.0 * p2.X - 2.0 * p3.X - p0.X;
    double vy = 3.0 * p2.Y - 2.0 * p3.Y - p0.Y;
    ux *= ux;
    uy *= uy;
    vx *= vx;
    vy *= vy;
    if (aDepth >= kMaxSubdivision
        || std::max(ux, vx) + std::max(uy, vy) <= 16.0 * kFlattenTolerance * kFlattenTolerance) {
        aOut.push_back(p3);
        return;
    }
    auto mid = [](const TFixPt& a, const TFixPt& b) { return TFixPt { (a.X + b.X) / 2, (a.Y + b.Y) / 2 }; };
    const TFixPt p01 = mid(p0, p1), p12 = mid(p1, p2), p23 = mid(p2, p3);
    const TFixPt p012 = mid(p01, p12), p123 = mid(p12, p23);
    const TFixPt m = mid(p012, p123);
    FlattenCubic(p0, p01, p012, m, aDepth + 1, aOut);
    FlattenCubic(m, p123, p23, p3, aDepth + 1, aOut);
}

// ---- Paper sizes --------------------------------------------------------------

struct TPaperSize {
    int Code;
    int Width; // tenths of a millimetre
    int Height;
};

// The Windows printer paper codes (DMPAPER_*), portrait unless the paper is
// defined otherwise. 48 and 49 are not assigned.
constexpr TPaperSize kPaperSizes[] = {
    { 1, 2159, 2794 }, // Letter 8 1/2 x 11 in
    { 2, 2159, 2794 }, // Letter Small
    { 3, 2794, 4318 }, // Tabloid 11 x 17 in
    { 4, 4318, 2794 }, // Ledger 17 x 11 in
    { 5, 2159, 3556 }, // Legal 8 1/2 x 14 in
    { 6, 1397, 2159 }, // Statement 5 1/2 x 8 1/2 in
    { 7, 1842, 2667 }, // Executive 7 1/4 x 10 1/2 in
    { 8, 2970, 4200 }, // A3
    { 9, 2100, 2970 }, // A4
    { 10, 2100, 2970 }, // A4 Small
    { 11, 1480, 2100 }, // A5
    { 12, 2500, 3540 }, // B4 (JIS)
    { 13, 1820, 2570 }, // B5 (JIS)
    { 14, 2159, 3302 }, // Folio 8 1/2 x 13 in
    { 15, 2150, 2750 }, // Quarto
    { 16, 2540, 3556 }, // 10 x 14 in
    { 17, 2794, 4318 }, // 11 x 17 in
    { 18, 2159, 2794 }, // Note
    { 19, 984, 2254 }, // Envelope #9 3 7/8 x 8 7/8 in
    { 20, 1048, 2413 }, // Envelope #10 4 1/8 x 9 1/2 in
    { 21, 1143, 2635 }, // Envelope #11 4 1/2 x 10 3/8 in
    { 22, 1207, 2794 }, // Envelope #12 4 3/4 x 11 in
    { 23, 1270, 2921 }, // Envelope #14 5 x 11 1/2 in
    { 24, 4318, 5588 }, // C size sheet 17 x 22 in
    { 25, 5588, 8636 }, // D size sheet 22 x 34 in
    { 26, 8636, 11176 }, // E size sheet 34 x 44 in
    { 27, 1100, 2200 }, // Envelope DL
    { 28, 1620, 2290 }, // Envelope C5
    { 29, 3240, 4580 }, // Envelope C3
    { 30, 2290, 3240 }, // Envelope C4
    { 31, 1140, 1620 }, // Envelope C6
    { 32, 1140, 2290 }, // Envelope C65
    { 33, 2500, 3530 }, // Envelope B4
    { 34, 1760, 2500 }, // Envelope B5
    { 35, 1760, 1250 }, // Envelope B6 176 x 125 mm
    { 36, 1100, 2300 }, // Envelope Italy
    { 37, 984, 1905 }, // Envelope Monarch 3 7/8 x 7 1/2 in
    { 38, 921, 1651 }, // 6 3/4 Envelope 3 5/8 x 6 1/2 in
    { 39, 3778, 2794 }, // US Std Fanfold 14 7/8 x 11 in
    { 40, 2159, 3048 }, // German Std Fanfold 8 1/2 x 12 in
    { 41, 2159, 3302 }, // German Legal Fanfold 8 1/2 x 13 in
    { 42, 2500, 3530 }, // B4 (ISO)
    { 43, 1000, 1480 }, // Japanese Postcard
    { 44, 2286, 2794 }, // 9 x 11 in
    { 45, 2540, 2794 }, // 10 x 11 in
    { 46, 3810, 2794 }, // 15 x 11 in
    { 47, 2200, 2200 }, // Envelope Invite
    { 50, 2413, 3048 }, // Letter Extra 9 1/2 x 12 in
    { 51, 2413, 3810 }, // Legal Extra 9 1/2 x 15 in
    { 52, 2969, 4572 }, // Tabloid Extra 11.69 x 18 in
    { 53, 2355, 3223 }, // A4 Extra 9.27 x 12.69 in
    { 54, 2159, 2794 }, // Letter Transverse
    { 55, 2100, 2970 }, // A4 Transverse
    { 56, 2413, 3048 }, // Letter Extra Transverse
    { 57, 2270, 3560 }, // SuperA/A4
    { 58, 3050, 4870 }, // SuperB/A3
    { 59, 2159, 3223 }, // Letter Plus 8 1/2 x 12.69 in
    { 60, 2100, 3300 }, // A4 Plus
    { 61, 1480, 2100 }, // A5 Transverse
    { 62, 1820, 2570 }, // B5 (JIS) Transverse
    { 63, 3220, 4450 }, // A3 Extra
    { 64, 1740, 2350 }, // A5 Extra
    { 65, 2010, 2760 }, // B5 (ISO) Extra
    { 66, 4200, 5940 }, // A2
    { 67, 2970, 4200 }, // A3 Transverse
    { 68, 3220, 4450 }, // A3 Extra Transverse
};
static_assert(std::size(kPaperSizes) == 66);

} // namespace

int TmtHelperGeo::PixPerInchX() { return TmtScreenDpi::PixPerInchX(); }

int32_t TmtHelperGeo::ConvertFloatX(float x, float aZoom)
{
    return InchToPixel(x, TmtScreenDpi::PixPerInchX(), aZoom);
}

int32_t TmtHelperGeo::ConvertFloatY(float y, float aZoom)
{
    return InchToPixel(y, TmtScreenDpi::PixPerInchY(), aZoom);
}

int32_t TmtHelperGeo::CanvasXToScreen(float aFloatX, float aZoom, int xDpi)
{
    return InchToPixel(aFloatX, DpiX(xDpi), aZoom);
}

int32_t TmtHelperGeo::CanvasYToScreen(float aFloatY, float aZoom, int yDpi)
{
    return InchToPixel(aFloatY, DpiY(yDpi), aZoom);
}

TPoint TmtHelperGeo::FloatPointToPoint(const TFloatPoint& aFloatPoint, float aZoom, int xDpi, int yDpi)
{
    return { InchToPixel(aFloatPoint.X, DpiX(xDpi), aZoom), InchToPixel(aFloatPoint.Y, DpiY(yDpi), aZoom) };
}

TGPPoint TmtHelperGeo::FloatPointToGpPoint(const TFloatPoint& aFloatPoint, float aZoom, int xDpi, int yDpi)
{
    return GpPoint(FloatPointToPoint(aFloatPoint, aZoom, xDpi, yDpi));
}

TRect TmtHelperGeo::FloatRectToRect(const TFloatRect& aFloatRect, int xDpi, int yDpi)
{
    const int dx = DpiX(xDpi);
    const int dy = DpiY(yDpi);
    return { InchToPixel(aFloatRect.Left, dx, 1.0f), InchToPixel(aFloatRect.Top, dy, 1.0f),
        InchToPixel(aFloatRect.Right, dx, 1.0f), InchToPixel(aFloatRect.Bottom, dy, 1.0f) };
}

TFloatPoint TmtHelperGeo::ScreenToInch(float aZoom, int X, int Y)
{
    mtAssert(aZoom > 0, "src/common/MyUtilsGeo", __LINE__);
    long double x = X;
    long double y = Y;
    if (aZoom != 1.0f) {
        x /= aZoom;
        y /= aZoom;
    }
    return { static_cast<float>(x / TmtScreenDpi::PixPerInchX()),
        static_cast<float>(y / TmtScreenDpi::PixPerInchY()) };
}

void TmtHelperGeo::ZoomRect(TRect& aRect, float aZoomRate)
{
    if (aZoomRate == 1.0f)
        return;
    auto z = [aZoomRate](int32_t v) {
        return static_cast<int32_t>(TruncExt(static_cast<long double>(aZoomRate) * v));
    };
    aRect = { z(aRect.Left), z(aRect.Top), z(aRect.Right), z(aRect.Bottom) };
}

void TmtHelperGeo::ZoomFloatPoint(TFloatPoint& aPoint, float aZoomRate)
{
    if (aZoomRate == 1.0f)
        return;
    aPoint.X *= aZoomRate;
    aPoint.Y *= aZoomRate;
}

int64_t TmtHelperGeo::Trunc(float aValue) { return TruncExt(aValue); }

float TmtHelperGeo::FixedToSingle(TFixed aFixedValue) { return static_cast<float>(aFixedValue / kFixedOne); }

float TmtHelperGeo::Min_(float a, float b, float c, float d) { return std::min({ a, b, c, d }); }

double TmtHelperGeo::Max_(float a, float b, float c, float d) { return std::max({ a, b, c, d }); }

TFloatRect TmtHelperGeo::CalcRectF(const TFloatPoint& aCenter, float aWidth, float aHeight)
{
    const double hw = aWidth / 2.0;
    const double hh = aHeight / 2.0;
    return { static_cast<float>(aCenter.X - hw), static_cast<float>(aCenter.Y - hh),
        static_cast<float>(aCenter.X + hw), static_cast<float>(aCenter.Y + hh) };
}

TFloatRect TmtHelperGeo::GetRectOfLine(const TFloatPoint& aSrcPt, const TFloatPoint& aTargetPt)
{
    return { std::min(aSrcPt.X, aTargetPt.X), std::min(aSrcPt.Y, aTargetPt.Y),
        std::max(aSrcPt.X, aTargetPt.X), std::max(aSrcPt.Y, aTargetPt.Y) };
}

bool TmtHelperGeo::IsRectEqual(const TFloatRect& r1, const TFloatRect& r2)
{
    return r1.Left == r2.Left && r1.Top == r2.Top && r1.Right == r2.Right && r1.Bottom == r2.Bottom;
}

bool TmtHelperGeo::IsFloatPointEqual(const TFloatPoint& p1, const TFloatPoint& p2)
{
    return p1.X == p2.X && p1.Y == p2.Y;
}

bool TmtHelperGeo::IsPointEqual(const TPoint& p1, const TPoint& p2) { return p1.X == p2.X && p1.Y == p2.Y; }

bool TmtHelperGeo::IsEmptyPoint(const TFloatPoint& aFloatPoint)
{
    return IsFloatPointEqual(aFloatPoint, EmptyFloatPoint);
}

bool TmtHelperGeo::IsEmptyPoint(const TPoint& aPoint) { return IsPointEqual(aPoint, EmptyPoint); }

bool TmtHelperGeo::PtInRect(const TFloatRect& R, const TFloatPoint& P)
{
    return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

bool TmtHelperGeo::IntersectRectF(const TFloatRect& FR1, const TFloatRect& FR2)
{
    return std::max(FR1.Left, FR2.Left) <= std::min(FR1.Right, FR2.Right)
        && std::max(FR1.Top, FR2.Top) <= std::min(FR1.Bottom, FR2.Bottom);
}

TmtRectPartType TmtHelperGeo::GetRectPartType(
    const TFloatRect& aRect, const TFloatPoint& aPt, float aTolerance)
{
    const float t = aTolerance;
    const float d = 2 * t;
    const float L = aRect.Left, T = aRect.Top, R = aRect.Right, B = aRect.Bottom;
    struct TBox {
        TFloatRect Box;
        TmtRectPartType Part;
    };
    // Order matters: corners first, so a point near a corner never reads as an edge.
    const TBox boxes[] = {
        { { L - d, T - d, L + d, T + d }, rpUpperLeft },
        { { R - d, T - d, R + d, T + d }, rpUpperRight },
        { { L - d, B - d, L + d, B + d }, rpLowerLeft },
        { { R - d, B - d, R + d, B + d }, rpLowerRight },
        { { L - t, T, L + t, B }, rpLeftBorder },
        { { R - t, T, R + t, B }, rpRightBorder },
        { { L, T - t, R, T + t }, rpTopBorder },
        { { L, B - t, R, B + t }, rpBottomBorder },
    };
    for (const TBox& b : boxes) {
        if (PtInRect(b.Box, aPt))
            return b.Part;
    }
    return rpNone;
}

bool TmtHelperGeo::BezierIntersectWithRect(const TFloatPointArray& aBezier, const TFloatRect& aRect)
{
    const size_t segments = aBezier.size() >= 4 ? (aBezier.size() - 1) / 3 : 0;
    if (segments == 0)
        return false;
    auto fix = [](const TFloatPoint& p) {
        return TFixPt { static_cast<double>(ToFixed(p.X)), static_cast<double>(ToFixed(p.Y)) };
    };
    std::vector<TFixPt> poly;
    poly.push_back(fix(aBezier[0]));
    for (size_t s = 0; s < segments; ++s) {
        const size_t i = s * 3;
        FlattenCubic(fix(aBezier[i]), fix(aBezier[i + 1]), fix(aBezier[i + 2]), fix(aBezier[i + 3]), 0, poly);
    }
    for (const TFixPt& v : poly) {
        const TFloatPoint p { FixedToSingle(static_cast<TFixed>(std::nearbyint(v.X))),
            FixedToSingle(static_cast<TFixed>(std::nearbyint(v.Y))) };
        if (PtInRect(aRect, p))
            return true;
    }
    return false;
}

float TmtHelperGeo::GetScaleByMaxSize(const TSize& aMaxAllowedSize, const TSize& aSize)
{
    const int64_t ew = int64_t(aSize.cx) - aMaxAllowedSize.cx;
    const int64_t eh = int64_t(aSize.cy) - aMaxAllowedSize.cy;
    if (ew <= 0 && eh <= 0)
        return 1.0f;
    if (eh >= ew)
        return static_cast<float>(static_cast<double>(aMaxAllowedSize.cy) / aSize.cy);
    return static_cast<float>(static_cast<double>(aMaxAllowedSize.cx) / aSize.cx);
}

void TmtHelperGeo::EnsureRectInsideBmp(const QSize& aBmpSize, TRect& aRect)
{
    aRect.Left = std::max(aRect.Left, 0);
    aRect.Top = std::max(aRect.Top, 0);
    aRect.Right = std::min(aRect.Right, aBmpSize.width());
    aRect.Bottom = std::min(aRect.Bottom, aBmpSize.height());
}

void TmtHelperGeo::EnsurePtInsideBmp(const QSize& aBmpSize, int& X, int& Y)
{
    X = std::clamp(X, 0, std::max(0, aBmpSize.width()));
    Y = std::clamp(Y, 0, std::max(0, aBmpSize.height()));
}

void TmtHelperGeo::CenterRect(const TRect& aRect, ImtScrollBox& aSB, bool CenterWidth, bool CenterHeight)
{
    if (aRect.Left >= aRect.Right || aRect.Top >= aRect.Bottom)
        return;
    auto center = [&aSB](TmtScrollBarKind aBar, int aLow, int aHigh) {
        const int range = aSB.ScrollRange(aBar);
        if (range <= 0) // nothing to scroll; the ratio below would divide by zero
            return;
        const int c = aLow + (aHigh - aLow) / 2;
        const long double pos
            = static_cast<long double>(c) / range * (static_cast<long double>(range) - aSB.ClientSize(aBar));
        aSB.SetScrollPosition(aBar, static_cast<int>(TruncExt(pos)));
    };
    if (CenterWidth)
        center(TmtScrollBarKind::sbkHorizontal, aRect.Left, aRect.Right);
    if (CenterHeight)
        center(TmtScrollBarKind::sbkVertical, aRect.Top, aRect.Bottom);
}

void TmtHelperGeo::EnsureRectVisible(
    const TRect& aRect, ImtScrollBox& aScrollBox, bool ProcessWidth, bool ProcessHeight)
{
    auto ensure = [&aScrollBox](TmtScrollBarKind aBar, int aLow, int aHigh) {
        const int m = aScrollBox.ScrollMargin(aBar);
        const int p = aScrollBox.ScrollPosition(aBar);
        const int client = aScrollBox.ClientSize(aBar);
        const int c = aLow - p - m;
        if (c < 0) {
            aScrollBox.SetScrollPosition(aBar, p + c);
            return;
        }
        int d = aHigh + m - p;
        if (d > client) {
            if (d - c > client) // wider than the client area: the leading edge wins
                d = client + c;
            aScrollBox.SetScrollPosition(aBar, p + d - client);
        }
    };
    if (ProcessWidth)
        ensure(TmtScrollBarKind::sbkHorizontal, aRect.Left, aRect.Right);
    if (ProcessHeight)
        ensure(TmtScrollBarKind::sbkVertical, aRect.Top, aRect.Bottom);
}

bool TmtHelperGeo::GetPaperSizeInInches(int aPaperSize, float& aWidth, float& aHeight)
{
    for (const TPaperSize& p : kPaperSizes) {
        if (p.Code == aPaperSize) {
            aWidth = static_cast<float>(p.Width / 100.0L / 2.54L);
            aHeight = static_cast<float>(p.Height / 100.0L / 2.54L);
            return true;
        }
    }
    return false;
}
