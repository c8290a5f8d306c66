#include "painter/mmPaintBuffer.h"

#include "platform/mtExceptions.h"

#include <QtMath>

namespace {
constexpr const char* kUnit = "src/painter/mmPaintBuffer";
}

TmmPaintBuffer::TmmPaintBuffer() = default;

TmmPaintBuffer::~TmmPaintBuffer()
{
    if (FCanvas)
        FCanvas->end();
}

void TmmPaintBuffer::SetPageSize(const QSize& aSize)
{
    const QRect page(QPoint(0, 0), aSize.expandedTo(QSize(0, 0)));
    if (page == FPageRect)
        return;
    FPageRect = page;
    FStale = true;
}

void TmmPaintBuffer::SetViewport(const QRect& aPageRect, int aDpiY)
{
    mtAssert(FUpdateCount == 0, kUnit, __LINE__);
    const QRect vp = aPageRect.isEmpty() ? FPageRect : aPageRect.intersected(FPageRect);
    const int dpm = qRound(aDpiY / 0.0254);
    if (vp == FViewport && !FImage.isNull() == !vp.isEmpty() && FImage.dotsPerMeterY() == dpm)
        return;
    FViewport = vp;
    if (vp.isEmpty()) {
        FImage = QImage();
    } else if (FImage.size() != vp.size()) {
        FImage = QImage(vp.size(), QImage::Format_ARGB32_Premultiplied);
        FImage.fill(0);
    }
    if (!FImage.isNull()) {
        // Fonts resolve against the device's resolution: the same as the text
        // routines' measuring device, so drawn text has the measured size.
        FImage.setDotsPerMeterX(dpm);
        FImage.setDotsPerMeterY(dpm);
    }
    FStale = true;
}

void TmmPaintBuffer::MarkDrawn(float aZoom)
{
    FStale = false;
    FDrawnZoom = aZoom;
}

void TmmPaintBuffer::BeginUpdate()
{
    if (FUpdateCount++ > 0)
        return;
    if (FImage.isNull())
        return;
    FCanvas = std::make_unique<QPainter>(&FImage);
    FCanvas->translate(-FViewport.left(), -FViewport.top());
}

void TmmPaintBuffer::EndUpdate()
{
    mtAssert(FUpdateCount > 0, kUnit, __LINE__);
    if (--FUpdateCount > 0)
        return;
    if (FCanvas) {
        FCanvas->end();
        FCanvas.reset();
    }
}

QPainter& TmmPaintBuffer::Canvas()
{
    mtAssert(FCanvas != nullptr, kUnit, __LINE__);
    return *FCanvas;
}

void TmmPaintBuffer::Flush() { Flush(FViewport); }

void TmmPaintBuffer::Flush(const QRect& aPageRect)
{
    const QRect r = aPageRect.intersected(FViewport);
    if (OnFlush && !r.isEmpty())
        OnFlush(r);
}

// ---------------------------------------------------------------- TBakBitmap32

void TBakBitmap32::Backup(const TRect& aRect, const TmmPaintBuffer& aSrcBmp)
{
    const QRect r = QRect(QPoint(aRect.Left, aRect.Top), QPoint(aRect.Right - 1, aRect.Bottom - 1))
                        .intersected(aSrcBmp.Viewport());
    if (r.isEmpty() || aSrcBmp.IsEmpty()) {
        Clear();
        return;
    }
    FTopLeft = { r.left(), r.top() };
    FBmp = aSrcBmp.Image().copy(aSrcBmp.PageToBuffer(r));
}

void TBakBitmap32::Restore(TmmPaintBuffer& aDestBmp) const
{
    if (IsEmpty() || aDestBmp.IsEmpty())
        return;
    TmmPaintBufferUpdate update(aDestBmp);
    QPainter& c = aDestBmp.Canvas();
    const QPainter::CompositionMode mode = c.compositionMode();
    c.setCompositionMode(QPainter::CompositionMode_Source);
    c.drawImage(QPoint(FTopLeft.X, FTopLeft.Y), FBmp);
    c.setCompositionMode(mode);
}

void TBakBitmap32::Clear()
{
    FBmp = QImage();
    FTopLeft = {};
}
