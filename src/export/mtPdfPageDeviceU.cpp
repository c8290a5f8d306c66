/*
 * Passes what a painter draws on the device on to a second painter, the target, sorting text by
 * page on the way. The painter on the device calls the engine, which mirrors each state change
 * onto the target and combines the two transforms. Text is kept or dropped by its baseline and
 * drawn without a clip, while other drawing is clipped to the text area. One flag remembers
 * whether the target's clip is switched off, so it is toggled only when text and other drawing
 * alternate.
 */
#include "export/mtPdfPageDeviceU.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTransform>
#include <climits>

// Hands every state change and drawing on to the target painter. It does
// all a painter can ask of it (AllFeatures), so the painter on the device
// sends the coordinates and the transform as they were drawn, unchanged.
class TmtPdfPageDevice::TEngine : public QPaintEngine {
public:
    TEngine(QPainter& aTarget, const QSizeF& aArea)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , T(aTarget)
        , FArea(QPointF(0, 0), aArea)
    {
    }

    // Counts on over the engine's whole life; begin does not reset it.
    int Dropped = 0;

    bool begin(QPaintDevice*) override
    {
        // The target's transform must be in place before painting on the device begins: it is
        // taken once here, and the text area's clip is set under it.
        FBase = T.worldTransform();
        FCurrent = QTransform();
        T.setClipRect(FArea);
        FTextUnclipped = false;
        return true;
    }
    bool end() override
    {
        // Only the transform and the clip switch are put back; the pen, brush, font and the clip
        // itself stay as the drawing left them.
        T.setWorldTransform(FBase);
        if (FTextUnclipped)
            T.setClipping(true);
        FTextUnclipped = false;
        return true;
    }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& aState) override
    {
        const QPaintEngine::DirtyFlags f = aState.state();
        if (f & DirtyTransform) {
            FCurrent = aState.transform();
            // The drawing's own transform applies first, then the target's. With a shift of -1000
            // and a base scale of 0.5, a point at y = 1200 goes to 200 in the text area and to 100
            // on the target.
            T.setWorldTransform(FCurrent * FBase);
        }
        if (f & DirtyPen)
            T.setPen(aState.pen());
        if (f & DirtyBrush)
            T.setBrush(aState.brush());
        if (f & DirtyBrushOrigin)
            T.setBrushOrigin(aState.brushOrigin());
        if (f & DirtyFont)
            T.setFont(aState.font());
        if (f & DirtyBackground)
            T.setBackground(aState.backgroundBrush());
        if (f & DirtyBackgroundMode)
            T.setBackgroundMode(aState.backgroundMode());
        if (f & DirtyHints)
            T.setRenderHints(aState.renderHints());
        if (f & DirtyOpacity)
            T.setOpacity(aState.opacity());
        if (f & DirtyCompositionMode)
            T.setCompositionMode(aState.compositionMode());
        if (f & (DirtyClipEnabled | DirtyClipPath | DirtyClipRegion)) {
            // A clip of the drawing's own, within the text area.
            T.setWorldTransform(FBase);
            // This replaces the target's former clip, so one the drawing has switched off does not
            // linger. It is set under the base transform because FArea is in the device's
            // coordinates.
            T.setClipRect(FArea);
            if (aState.isClipEnabled() && aState.clipOperation() != Qt::NoClip) {
                T.setWorldTransform(aState.transform() * FBase);
                // The drawing's clip is given in its own coordinates, hence the state's transform
                // just set; intersecting keeps it from reaching beyond the text area.
                if (f & DirtyClipPath)
                    T.setClipPath(aState.clipPath(), Qt::IntersectClip);
                else if (f & DirtyClipRegion)
                    T.setClipRegion(aState.clipRegion(), Qt::IntersectClip);
            }
            T.setWorldTransform(FCurrent * FBase);
            // Setting a clip also switches clipping on, so the flag must follow.
            FTextUnclipped = false;
        }
    }

    void drawTextItem(const QPointF& aAt, const QTextItem& aItem) override
    {
        // Text belongs to the page its baseline lies on.
        const double baseline = FCurrent.map(aAt).y();
        // The baseline is compared in text area pixels, before the base transform. The bottom edge
        // is excluded: with pages 1000 high, a baseline at 1000 is dropped from the first page and
        // lies at 0 on the second, so it is drawn once.
        if (baseline < FArea.top() || baseline >= FArea.bottom()) {
            ++Dropped;
            return;
        }
        if (!FTextUnclipped) {
            // Switching clipping off keeps the clip itself, so Clipped() can bring it back without
            // rebuilding it.
            T.setClipping(false);
            FTextUnclipped = true;
        }
        // Handed on as a text item, as the base class would paint the glyphs as shapes.
        T.drawTextItem(aAt, aItem);
    }

    void drawPath(const QPainterPath& aPath) override
    {
        Clipped();
        T.drawPath(aPath);
    }
    void drawPixmap(const QRectF& aRect, const QPixmap& aPixmap, const QRectF& aSource) override
    {
        if (Outside(aRect))
            return;
        Clipped();
        T.drawPixmap(aRect, aPixmap, aSource);
    }
    void drawImage(const QRectF& aRect, const QImage& aImage, const QRectF& aSource,
        Qt::ImageConversionFlags aFlags) override
    {
        if (Outside(aRect))
            return;
        Clipped();
        T.drawImage(aRect, aImage, aSource, aFlags);
    }
    void drawTiledPixmap(const QRectF& aRect, const QPixmap& aPixmap, const QPointF& aOffset) override
    {
        if (Outside(aRect))
            return;
        Clipped();
        T.drawTiledPixmap(aRect, aPixmap, aOffset);
    }
    // Integer rectangles arrive here too, since the base class converts them to floating point;
    // the same holds for lines, points, ellipses and polygons.
    void drawRects(const QRectF* aRects, int aCount) override
    {
        Clipped();
        T.drawRects(aRects, aCount);
    }
    void drawLines(const QLineF* aLines, int aCount) override
    {
        Clipped();
        T.drawLines(aLines, aCount);
    }
    void drawEllipse(const QRectF& aRect) override
    {
        Clipped();
        T.drawEllipse(aRect);
    }
    void drawPoints(const QPointF* aPoints, int aCount) override
    {
        Clipped();
        T.drawPoints(aPoints, aCount);
    }
    void drawPolygon(const QPointF* aPoints, int aCount, PolygonDrawMode aMode) override
    {
        Clipped();
        // The fill rule travels as the mode here but as an argument on the painter; a polyline
        // stays open and unfilled.
        switch (aMode) {
        case OddEvenMode:
            T.drawPolygon(aPoints, aCount, Qt::OddEvenFill);
            break;
        case WindingMode:
            T.drawPolygon(aPoints, aCount, Qt::WindingFill);
            break;
        case ConvexMode:
            T.drawConvexPolygon(aPoints, aCount);
            break;
        case PolylineMode:
            T.drawPolyline(aPoints, aCount);
            break;
        }
    }

private:
    // Everything but text stays within the text area.
    void Clipped()
    {
        // Called before drawing anything but text, as a preceding text may have left the clip off.
        if (FTextUnclipped) {
            T.setClipping(true);
            FTextUnclipped = false;
        }
    }
    // A picture wholly off the page (on a line of another page) is not
    // written into this one.
    bool Outside(const QRectF& aRect) const { return !FCurrent.mapRect(aRect).intersects(FArea); }

    QPainter& T;
    QRectF FArea;
    QTransform FBase; // the target's transform when drawing began
    QTransform FCurrent; // the transform of the painter on the device
    bool FTextUnclipped = false;
};

TmtPdfPageDevice::TmtPdfPageDevice(QPainter& aTarget, const QSizeF& aArea, int aDpi)
    : FEngine(std::make_unique<TEngine>(aTarget, aArea))
    , FArea(aArea)
    , FDpi(aDpi)
{
}

// Defaulted here because unique_ptr needs the complete TEngine to delete it.
TmtPdfPageDevice::~TmtPdfPageDevice() = default;

// The same engine is returned on each call and stays owned by the device.
QPaintEngine* TmtPdfPageDevice::paintEngine() const { return FEngine.get(); }

int TmtPdfPageDevice::DroppedTexts() const { return FEngine->Dropped; }

int TmtPdfPageDevice::metric(PaintDeviceMetric aMetric) const
{
    switch (aMetric) {
    case PdmWidth:
        return qRound(FArea.width());
    case PdmHeight:
        return qRound(FArea.height());
    case PdmWidthMM:
        // Pixels to millimetres by way of inches: 960 pixels at 96 dpi are 10 inches, so 254.
        return qRound(FArea.width() * 25.4 / FDpi);
    case PdmHeightMM:
        return qRound(FArea.height() * 25.4 / FDpi);
    case PdmNumColors:
        // The colours of 32 bits do not fit an int, so the largest int stands in.
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        // Logical and physical resolution agree, so point sizes come out as in the layout.
        return FDpi;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // The ratio of 1 again, in Qt's scaled integer form.
        return int(devicePixelRatioFScale());
    default:
        return QPaintDevice::metric(aMetric);
    }
}
