#include "painter/mmPaintBuffer.h"

#include "platform/mtExceptions.h"

#include <QtMath>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {
constexpr const char* kUnit = "src/painter/mmPaintBuffer";

// Moves the pixels of aImage by (dx, dy) in place; what moves out is lost, what
// is uncovered keeps its old pixels. Both offsets must be smaller than the image.
void ShiftPixels(QImage& aImage, int dx, int dy)
{
    const int cols = aImage.width() - std::abs(dx);
    const int rows = aImage.height() - std::abs(dy);
    const qsizetype bpl = aImage.bytesPerLine();
    const int bpp = aImage.depth() / 8;
    uchar* bits = aImage.bits();
    const qsizetype srcX = qsizetype(dx < 0 ? -dx : 0) * bpp;
    const qsizetype dstX = qsizetype(dx > 0 ? dx : 0) * bpp;
    const size_t len = size_t(cols) * size_t(bpp);
    // Rows are copied away from the side they move to, so that no source row
    // is overwritten before it is read; memmove covers a shift within one row.
    if (dy > 0) {
        for (int i = rows - 1; i >= 0; --i)
            std::memmove(bits + (i + dy) * bpl + dstX, bits + i * bpl + srcX, len);
    } else {
        for (int i = 0; i < rows; ++i)
            std::memmove(bits + i * bpl + dstX, bits + (i - dy) * bpl + srcX, len);
    }
}

std::atomic<uint64_t> BakSeq { 0 };

} // namespace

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
    MarkStale();
}

bool TmmPaintBuffer::CanShiftTo(const QRect& aPageRect, int aDpiY) const
{
    const QRect vp = aPageRect.isEmpty() ? FPageRect : aPageRect.intersected(FPageRect);
    return !FStale && !FImage.isNull() && vp != FViewport && vp.size() == FImage.size()
        && vp.intersects(FViewport) && FImage.dotsPerMeterY() == qRound(aDpiY / 0.0254);
}

void TmmPaintBuffer::SetViewport(const QRect& aPageRect, int aDpiY, bool aKeepPixels)
{
    mtAssert(FUpdateCount == 0, kUnit, __LINE__);
    const QRect vp = aPageRect.isEmpty() ? FPageRect : aPageRect.intersected(FPageRect);
    const int dpm = qRound(aDpiY / 0.0254);
    if (vp == FViewport && !FImage.isNull() == !vp.isEmpty() && FImage.dotsPerMeterY() == dpm)
        return;
    if (aKeepPixels && CanShiftTo(aPageRect, aDpiY)) {
        // A page pixel at p sat at p - old origin and now sits at p - new origin.
        const QPoint delta = FViewport.topLeft() - vp.topLeft();
        ShiftPixels(FImage, delta.x(), delta.y());
        FExposed = FExposed.intersected(vp) + (QRegion(vp) - QRegion(FViewport));
        FViewport = vp;
        return;
    }
    FViewport = vp;
    FExposed = QRegion();
    if (vp.isEmpty()) {
        FImage = QImage();
    } else if (FImage.size() != vp.size()) {
        // The old pixels go first: the two buffers never live side by side
        // (a view of a large window holds megabytes).
        FImage = QImage();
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
    FExposed = QRegion();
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
    FSavedSeq = ++BakSeq;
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
    FSavedSeq = 0;
}
