#pragma once

// Geometry value types shared by the model, the painter and the views.
// Model geometry is inches in single precision; device geometry is pixels.
// The sentinels stand for "never set" and are compared bit for bit.

#include <bit>
#include <cstdint>
#include <vector>

struct TFloatPoint {
    float X = 0;
    float Y = 0;
};

struct TFloatRect {
    float Left = 0;
    float Top = 0;
    float Right = 0;
    float Bottom = 0;
};

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
};

struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
};

struct TSize {
    int32_t cx = 0;
    int32_t cy = 0;
};

// Points of the 2D graphics interface (integer and float variants).
struct TGPPoint {
    int32_t X = 0;
    int32_t Y = 0;
};
struct TGPPointF {
    float X = 0;
    float Y = 0;
};
using TPointFDynArray = std::vector<TGPPointF>;
using TFloatPointArray = std::vector<TFloatPoint>;

// 16.16 fixed point (65536 = 1.0).
using TFixed = int32_t;

// Which border or corner of a rectangle a point grabs.
enum TmtRectPartType : int {
    rpNone,
    rpLeftBorder,
    rpRightBorder,
    rpTopBorder,
    rpBottomBorder,
    rpUpperLeft,
    rpUpperRight,
    rpLowerLeft,
    rpLowerRight
};

// Units of page sizes and margins in page setup.
enum TPageMeasureUnits : int { pmDefault, pmMillimeters, pmInches };

// -8/9 in single precision: the value of a coordinate or size that was never set.
inline constexpr float EmptyFloat = std::bit_cast<float>(uint32_t(0xBF638E39u));
inline constexpr TPoint EmptyPoint { -999, -999 };
inline constexpr TFloatPoint EmptyFloatPoint { EmptyFloat, EmptyFloat };
inline constexpr TRect EmptyRect { -999, -999, -999, -999 };
inline constexpr TFloatRect EmptyFloatRect { EmptyFloat, EmptyFloat, EmptyFloat, EmptyFloat };

// Bitwise equality with the sentinel (so a decimal -0.888889 that rounds to a
// different float does not count as empty).
inline bool IsEmptyFloat(float v) { return std::bit_cast<uint32_t>(v) == 0xBF638E39u; }
