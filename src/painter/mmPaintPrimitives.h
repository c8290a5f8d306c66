#pragma once

// Raster primitives of the map painter on a QPainter in page pixels: outline
// builders, anti-aliased fills and strokes, the drop shadow, and the blended
// one-pixel frames and fills of the interactive overlays.
//
// Pixel model: pixel (x, y) covers [x, x+1) x [y, y+1). Outlines are built on
// integer pixel coordinates, so a stroke of width w centred on the line
// x = L covers [L - w/2, L + w/2]; fills of a rectangle from L to R cover the
// pixels L .. R-1. The pixel frames and fills (FrameRectTS, FillRectTS) are not
// anti-aliased: they write whole pixels, each once.

#include "common/MyUtilsTypes.h"
#include "model/types/mtColorU.h"

#include <QBrush>
#include <QColor>
#include <QPainterPath>
#include <QPolygonF>
#include <QRect>

class QPainter;

// Offset and colour of the drop shadow of outlines, pixels.
inline constexpr int ShadowOffset = 4;
inline constexpr TColor32 ShadowColor = 0xFFB0B0B0;

inline QRect TRectToQRect(const TRect& r)
{
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
}
inline TRect QRectToTRect(const QRect& r) { return { r.left(), r.top(), r.right() + 1, r.bottom() + 1 }; }
// The rectangle cut to aBounds (both as TRect: Right and Bottom exclusive); an
// empty result has Right <= Left or Bottom <= Top.
TRect ClipTRect(const TRect& r, const QRect& aBounds);
bool IsTRectEmpty(const TRect& r);
TRect UnionTRect(const TRect& a, const TRect& b);

// The four corners (L,T), (R,T), (R,B), (L,B) of a rectangle.
QPolygonF RectCorners(const TRect& r);
// A rounded rectangle whose corner radius is aRounding/2 percent of the longer
// side, but at most 45% of the side along which it runs (rounding 10: 5%).
// With aKeepInside (a rectangle inside r), the radius along the longer side
// is made smaller where its corners would cut into aKeepInside's corners: a
// topic of pages has corners as high as a page otherwise, and its caption's
// first and last lines ran out of them.
QPainterPath RoundRectPath(const TRect& r, int aRounding, const TRect* aKeepInside = nullptr);
// The ellipse inscribed in the rectangle.
QPainterPath EllipsePath(const TRect& r);
QPainterPath PolygonPath(const QPolygonF& aPoints, bool aClosed);

// Anti-aliased fill with the winding rule and no outline.
void FillOutline(QPainter& aCanvas, const QPainterPath& aPath, const QBrush& aBrush);
// Anti-aliased stroke of width aWidth (pixels), butt ends and mitred joins.
void StrokeOutline(QPainter& aCanvas, const QPainterPath& aPath, qreal aWidth, const QColor& aColor);

// The region the drop shadow of an outline covers: a closed outline's area
// moved by the shadow offset, less the area itself (no bleeding into the
// shape); an open outline's stroke of width aWidth moved by the offset.
QPainterPath ShadowPath(const QPainterPath& aOutline, bool aClosed, qreal aWidth);
void FillShadow(QPainter& aCanvas, const QPainterPath& aShadowPath);

// A linear gradient from white to aColor across aBounds at aAngle degrees
// (0: left to right, -90: top to bottom, -45: top-left to bottom-right).
QLinearGradient WhiteGradient(const QRectF& aBounds, double aAngleDegrees, const QColor& aColor);

// A one-pixel frame along the inside of r (pixels L..R-1, T..B-1), blended by
// the colour's alpha, each pixel written once.
void FrameRectTS(QPainter& aCanvas, const TRect& r, TColor32 aColor);
// Fills the pixels of r, blended by the colour's alpha.
void FillRectTS(QPainter& aCanvas, const TRect& r, TColor32 aColor);
// A horizontal / vertical pixel line including both end pixels, blended.
void HorzLineTS(QPainter& aCanvas, int x1, int y, int x2, TColor32 aColor);
void VertLineTS(QPainter& aCanvas, int x, int y1, int y2, TColor32 aColor);
