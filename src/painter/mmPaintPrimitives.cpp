#include "painter/mmPaintPrimitives.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>

TRect ClipTRect(const TRect& r, const QRect& aBounds)
{
    return { std::max(r.Left, aBounds.left()), std::max(r.Top, aBounds.top()),
        std::min(r.Right, aBounds.right() + 1), std::min(r.Bottom, aBounds.bottom() + 1) };
}

bool IsTRectEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

TRect UnionTRect(const TRect& a, const TRect& b)
{
    if (IsTRectEmpty(a))
        return b;
    if (IsTRectEmpty(b))
        return a;
    return { std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
        std::max(a.Bottom, b.Bottom) };
}

QPolygonF RectCorners(const TRect& r)
{
    return QPolygonF({ QPointF(r.Left, r.Top), QPointF(r.Right, r.Top), QPointF(r.Right, r.Bottom),
        QPointF(r.Left, r.Bottom) });
}

QPainterPath RoundRectPath(const TRect& r, int aRounding, const TRect* aKeepInside)
{
    const qreal w = r.Right - r.Left;
    const qreal h = r.Bottom - r.Top;
    const qreal radius = std::max(std::abs(w), std::abs(h)) * aRounding / 200.0;
    qreal rx = std::min(radius, std::abs(w) * 0.45);
    qreal ry = std::min(radius, std::abs(h) * 0.45);
    if (aKeepInside) {
        // The corner of aKeepInside nearest to the frame's corner, mx and my
        // from it, lies inside the quarter ellipse of radii rx and ry when
        // ((rx - mx) / rx)^2 + ((ry - my) / ry)^2 <= 1.
        const qreal mx
            = std::max<qreal>(0, std::min(aKeepInside->Left - r.Left, r.Right - aKeepInside->Right));
        const qreal my
            = std::max<qreal>(0, std::min(aKeepInside->Top - r.Top, r.Bottom - aKeepInside->Bottom));
        const auto part = [](qreal aRadius, qreal aInset) {
            return aInset >= aRadius ? 0 : (aRadius - aInset) * (aRadius - aInset) / (aRadius * aRadius);
        };
        // What the shorter side's radius leaves of the sum bounds the longer one.
        const bool tall = std::abs(h) > std::abs(w);
        qreal& longRadius = tall ? ry : rx;
        const qreal longInset = tall ? my : mx;
        const qreal left = 1 - (tall ? part(rx, mx) : part(ry, my));
        if (part(longRadius, longInset) > left)
            longRadius = std::min(longRadius, longInset / (1 - std::sqrt(std::max<qreal>(0, left))));
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(r.Left, r.Top, w, h), rx, ry, Qt::AbsoluteSize);
    return path;
}

QPainterPath EllipsePath(const TRect& r)
{
    QPainterPath path;
    path.addEllipse(QRectF(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
    return path;
}

QPainterPath PolygonPath(const QPolygonF& aPoints, bool aClosed)
{
    QPainterPath path;
    if (aPoints.isEmpty())
        return path;
    path.addPolygon(aPoints);
    if (aClosed)
        path.closeSubpath();
    return path;
}

namespace {

// Device pixels kept around the device when a path is cut to it, so
// anti-aliased edges and the cut itself stay out of sight.
constexpr qreal kCutMargin = 16;

// What can show of a drawing through aCanvas, in device pixels, widened by
// the margin; empty without a device.
QRectF ShownWindow(const QPainter& aCanvas)
{
    const QPaintDevice* device = aCanvas.device();
    if (!device)
        return {};
    QRectF shown(0, 0, device->width(), device->height());
    if (aCanvas.hasClipping())
        shown = shown.intersected(aCanvas.combinedTransform().mapRect(aCanvas.clipBoundingRect()));
    return shown.adjusted(-kCutMargin, -kCutMargin, kCutMargin, kCutMargin);
}

// True when aBounds (the painter's coordinates) reach beyond ShownWindow.
bool ReachesBeyondShown(const QPainter& aCanvas, const QRectF& aBounds)
{
    const QRectF window = ShownWindow(aCanvas);
    return !window.isNull() && !window.contains(aCanvas.combinedTransform().mapRect(aBounds));
}

// The anti-aliasing rasterizer walks the whole extent of a path, also the part
// the device or the painter's clip cuts away: a long parent link seen close up
// reaches thousands of pixels past the viewport, and one that crosses a strip
// uncovered by a scroll would be rasterized over the whole viewport height to
// colour a few rows; each cost milliseconds. A path reaching beyond what can
// show (the device, cut to the clip when there is one) is therefore cut to
// that area, widened by a margin, first. (Strokes of the links are thin: the
// raster engine cuts their lines to the clip itself.)
QPainterPath CutToDevice(const QPainter& aCanvas, const QPainterPath& aPath)
{
    if (!ReachesBeyondShown(aCanvas, aPath.controlPointRect()))
        return aPath;
    const QRectF window = ShownWindow(aCanvas);
    const QTransform toDevice = aCanvas.combinedTransform();
    bool invertible = false;
    const QTransform toPath = toDevice.inverted(&invertible);
    if (!invertible)
        return aPath;
    QPainterPath cut;
    cut.addPolygon(toPath.map(QPolygonF(window)));
    cut.closeSubpath();
    return aPath.intersected(cut);
}

} // namespace

namespace {

// The anti-aliasing rasterizer splits a tall shape into bands and walks every
// row of the shape's outline again for each band, so a fill costs the square
// of its height: a link crossing the viewport from top to bottom (a few pixels
// wide, a thousand rows tall) took about 0.7 ms, as long as a hundred topics.
// Such a fill is drawn as bands of rows, each a separate fill of the outline
// cut to its rows, which costs the height once. The bands meet on whole device
// rows, where the coverage of one pixel is the sum of the parts on either
// side, so the pixels are those of one fill (up to the rounding of the cut
// points: at most one step of 255 on a few edge pixels).
constexpr int kPrimFillBandRows = 48;
// Shorter fills are drawn whole: below this the banded fill saves nothing.
constexpr qreal kPrimBandedFillMinRows = 96;

// The part of the closed polygon aPoly on one side of the row line y = aLimit
// (keeping y >= aLimit when aKeepBelow, else y <= aLimit). Cutting a polygon
// this way may leave edges of no area along the line, which fill nothing.
QPolygonF PrimCutPolygonAtRow(const QPolygonF& aPoly, qreal aLimit, bool aKeepBelow)
{
    QPolygonF out;
    if (aPoly.isEmpty())
        return out;
    auto inside = [&](const QPointF& p) { return aKeepBelow ? p.y() >= aLimit : p.y() <= aLimit; };
    QPointF prev = aPoly.last();
    bool prevIn = inside(prev);
    for (const QPointF& cur : aPoly) {
        const bool curIn = inside(cur);
        if (curIn != prevIn) {
            const qreal t = (aLimit - prev.y()) / (cur.y() - prev.y());
            out.append(QPointF(prev.x() + t * (cur.x() - prev.x()), aLimit));
        }
        if (curIn)
            out.append(cur);
        prev = cur;
        prevIn = curIn;
    }
    return out;
}

// The closed polygons the rasterizer fills for aPath. It flattens curves to a
// quarter of a pixel (for an unscaled transform); the path's own flattening
// stops at half a unit, so curves are flattened at twice the size and the
// points halved again (both exact in floating point), which gives the
// rasterizer's points.
QList<QPolygonF> PrimFilledPolygons(const QPainterPath& aPath)
{
    bool curves = false;
    for (int i = 0; i < aPath.elementCount() && !curves; ++i)
        curves = aPath.elementAt(i).isCurveTo();
    if (!curves)
        return aPath.toSubpathPolygons();
    QList<QPolygonF> polygons = aPath.toSubpathPolygons(QTransform::fromScale(2, 2));
    for (QPolygonF& polygon : polygons)
        for (QPointF& p : polygon)
            p /= 2;
    return polygons;
}

// Fills aPath (winding rule, anti-aliased state already set) band by band
// when it is tall and the painter only moves it (no scaling or turning);
// otherwise in one fill.
void PrimFillPathInBands(QPainter& aCanvas, const QPainterPath& aPath, const QBrush& aBrush)
{
    const QTransform toDevice = aCanvas.combinedTransform();
    const QRectF device = toDevice.mapRect(aPath.controlPointRect());
    if (device.height() < kPrimBandedFillMinRows || toDevice.type() > QTransform::TxTranslate) {
        aCanvas.fillPath(aPath, aBrush);
        return;
    }
    const QList<QPolygonF> polygons = PrimFilledPolygons(aPath);
    const qreal last = std::ceil(device.bottom());
    for (qreal row = std::floor(device.top()); row < last; row += kPrimFillBandRows) {
        // The band's rows in the path's coordinates.
        const qreal top = row - toDevice.dy();
        const qreal bottom = top + kPrimFillBandRows;
        QPainterPath band;
        band.setFillRule(Qt::WindingFill);
        for (const QPolygonF& polygon : polygons) {
            const QPolygonF part
                = PrimCutPolygonAtRow(PrimCutPolygonAtRow(polygon, top, true), bottom, false);
            if (part.size() >= 3) {
                band.addPolygon(part);
                band.closeSubpath();
            }
        }
        if (!band.isEmpty())
            aCanvas.fillPath(band, aBrush);
    }
}

} // namespace

void FillOutline(QPainter& aCanvas, const QPainterPath& aPath, const QBrush& aBrush)
{
    if (aPath.isEmpty())
        return;
    QPainterPath path = CutToDevice(aCanvas, aPath);
    if (path.isEmpty())
        return;
    path.setFillRule(Qt::WindingFill);
    aCanvas.save();
    aCanvas.setRenderHint(QPainter::Antialiasing, true);
    PrimFillPathInBands(aCanvas, path, aBrush);
    aCanvas.restore();
}

void StrokeOutline(QPainter& aCanvas, const QPainterPath& aPath, qreal aWidth, const QColor& aColor)
{
    if (aPath.isEmpty() || aWidth <= 0)
        return;
    QPen pen(aColor, aWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    aCanvas.save();
    aCanvas.setRenderHint(QPainter::Antialiasing, true);
    aCanvas.strokePath(aPath, pen);
    aCanvas.restore();
}

QPainterPath ShadowPath(const QPainterPath& aOutline, bool aClosed, qreal aWidth)
{
    if (aOutline.isEmpty())
        return {};
    if (!aClosed) {
        QPainterPathStroker stroker;
        stroker.setWidth(std::max<qreal>(aWidth, 1));
        stroker.setCapStyle(Qt::FlatCap);
        stroker.setJoinStyle(Qt::MiterJoin);
        return stroker.createStroke(aOutline).translated(ShadowOffset, ShadowOffset);
    }
    QPainterPath area = aOutline;
    area.setFillRule(Qt::WindingFill);
    QPainterPath moved = area.translated(ShadowOffset, ShadowOffset);
    return moved.subtracted(area);
}

void FillShadow(QPainter& aCanvas, const QPainterPath& aShadowPath)
{
    FillOutline(aCanvas, aShadowPath, QBrush(Color32ToQColor(ShadowColor)));
}

QLinearGradient WhiteGradient(const QRectF& aBounds, double aAngleDegrees, const QColor& aColor)
{
    const double a = aAngleDegrees * M_PI / 180.0;
    // Direction in page pixels (y grows downwards).
    const QPointF d(std::cos(a), -std::sin(a));
    const QPointF corners[4]
        = { aBounds.topLeft(), aBounds.topRight(), aBounds.bottomRight(), aBounds.bottomLeft() };
    double lo = 0;
    double hi = 0;
    QPointF start = corners[0];
    for (int i = 0; i < 4; ++i) {
        const double p = corners[i].x() * d.x() + corners[i].y() * d.y();
        if (i == 0 || p < lo) {
            lo = p;
            start = corners[i];
        }
        if (i == 0 || p > hi)
            hi = p;
    }
    QLinearGradient g(start, start + d * (hi - lo));
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, aColor);
    return g;
}

namespace {

// Whole pixels, blended by alpha (no anti-aliasing involved).
void BlendPixels(QPainter& aCanvas, const QRect& r, TColor32 aColor)
{
    if (r.isEmpty())
        return;
    aCanvas.fillRect(r, Color32ToQColor(aColor));
}

} // namespace

void FrameRectTS(QPainter& aCanvas, const TRect& r, TColor32 aColor)
{
    if (IsTRectEmpty(r))
        return;
    const int l = r.Left;
    const int t = r.Top;
    const int rr = r.Right - 1;
    const int b = r.Bottom - 1;
    BlendPixels(aCanvas, QRect(QPoint(l, t), QPoint(rr, t)), aColor);
    if (b > t)
        BlendPixels(aCanvas, QRect(QPoint(l, b), QPoint(rr, b)), aColor);
    if (b - t >= 2) {
        BlendPixels(aCanvas, QRect(QPoint(l, t + 1), QPoint(l, b - 1)), aColor);
        if (rr > l)
            BlendPixels(aCanvas, QRect(QPoint(rr, t + 1), QPoint(rr, b - 1)), aColor);
    }
}

void FillRectTS(QPainter& aCanvas, const TRect& r, TColor32 aColor)
{
    if (!IsTRectEmpty(r))
        BlendPixels(aCanvas, TRectToQRect(r), aColor);
}

void HorzLineTS(QPainter& aCanvas, int x1, int y, int x2, TColor32 aColor)
{
    if (x2 < x1)
        std::swap(x1, x2);
    BlendPixels(aCanvas, QRect(QPoint(x1, y), QPoint(x2, y)), aColor);
}

void VertLineTS(QPainter& aCanvas, int x, int y1, int y2, TColor32 aColor)
{
    if (y2 < y1)
        std::swap(y1, y2);
    BlendPixels(aCanvas, QRect(QPoint(x, y1), QPoint(x, y2)), aColor);
}
