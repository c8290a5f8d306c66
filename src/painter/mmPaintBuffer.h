#pragma once

// The picture the map painter draws into: a 32-bit back buffer that holds one
// rectangle (the viewport) of the page. The page is the whole map picture at the
// current zoom, in pixels; a map view keeps only the part it shows, so a large
// map on a large page never needs a page-sized bitmap. A picture export or a
// printout sets the viewport to the whole page.
//
// Coordinates: drawing code works in page pixels. The canvas handed out between
// BeginUpdate and EndUpdate is translated so that page pixels land in the right
// place; buffer pixels are page pixels less Viewport().topLeft().
//
// The buffer remembers whether its pixels still show the current viewport: any
// change of page size or viewport marks it stale, and only a full redraw of the
// painter makes it current again (MarkDrawn). The one exception is a move of a
// current buffer at the same size when the owner asks to keep its pixels (a
// scroll): the pixels still in view are shifted into place and only the part
// that came into view (Exposed) needs drawing.

#include "common/MyUtilsTypes.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <cstdint>
#include <functional>
#include <memory>

class TmmPaintBuffer {
public:
    TmmPaintBuffer();
    ~TmmPaintBuffer();
    TmmPaintBuffer(const TmmPaintBuffer&) = delete;
    TmmPaintBuffer& operator=(const TmmPaintBuffer&) = delete;

    // The page: (0, 0) to its size in pixels at the current zoom. Set by the
    // owner (view, exporter); the viewport is cut to it.
    const QRect& PageRect() const { return FPageRect; }
    void SetPageSize(const QSize& aSize);

    // The part of the page that the buffer holds (within the page; may be empty).
    const QRect& Viewport() const { return FViewport; }
    // Moves and sizes the buffer to aPageRect cut to the page; an empty aPageRect
    // means the whole page. Pixels are kept when nothing changes. With
    // aKeepPixels a move that CanShiftTo allows shifts the pixels still in view
    // and adds the uncovered part to Exposed; any other change makes the buffer
    // stale. DPI: the resolution that fonts resolve against on the buffer (the
    // measuring resolution of the text routines).
    void SetViewport(const QRect& aPageRect, int aDpiY, bool aKeepPixels = false);
    // True when SetViewport(aPageRect, aDpiY, true) would shift the current
    // pixels rather than make the buffer stale: the buffer is current, keeps
    // its size and resolution, and the new viewport overlaps the old one.
    bool CanShiftTo(const QRect& aPageRect, int aDpiY) const;
    // The parts of the viewport (page pixels) whose pixels are not drawn yet
    // after shifts; emptied by MarkDrawn and by a stale buffer.
    const QRegion& Exposed() const { return FExposed; }

    // The pixels (Format_ARGB32_Premultiplied), Viewport().size().
    QImage& Image() { return FImage; }
    const QImage& Image() const { return FImage; }
    bool IsEmpty() const { return FImage.isNull(); }

    // True while the pixels do not show the current viewport (never drawn, or
    // page, viewport or zoom changed since the last full redraw).
    bool IsStale() const { return FStale; }
    void MarkStale()
    {
        FStale = true;
        FExposed = QRegion();
    }
    // Called by the painter after a full redraw at zoom aZoom.
    void MarkDrawn(float aZoom);
    // The zoom of the last full redraw; a different zoom makes the pixels stale.
    float DrawnZoom() const { return FDrawnZoom; }

    // Nested drawing bracket. The outermost BeginUpdate opens the canvas, the
    // outermost EndUpdate closes it; Canvas() is valid in between only.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    QPainter& Canvas();

    // Hands the buffer, or the part of it in aPageRect, to whoever shows it
    // (OnFlush gets page pixels cut to the viewport). Nothing without a handler.
    void Flush();
    void Flush(const QRect& aPageRect);
    std::function<void(const QRect& aPageRect)> OnFlush;

    // Page pixels <-> buffer pixels.
    QPoint Origin() const { return FViewport.topLeft(); }
    QRect PageToBuffer(const QRect& aPageRect) const { return aPageRect.translated(-Origin()); }

private:
    QRect FPageRect;
    QRect FViewport;
    QImage FImage;
    QRegion FExposed;
    bool FStale = true;
    float FDrawnZoom = 0;
    int FUpdateCount = 0;
    std::unique_ptr<QPainter> FCanvas;
};

// RAII form of BeginUpdate / EndUpdate.
class TmmPaintBufferUpdate {
public:
    explicit TmmPaintBufferUpdate(TmmPaintBuffer& aBuffer)
        : FBuffer(aBuffer)
    {
        FBuffer.BeginUpdate();
    }
    ~TmmPaintBufferUpdate() { FBuffer.EndUpdate(); }
    TmmPaintBufferUpdate(const TmmPaintBufferUpdate&) = delete;
    TmmPaintBufferUpdate& operator=(const TmmPaintBufferUpdate&) = delete;

private:
    TmmPaintBuffer& FBuffer;
};

// One saved patch of the buffer: the pixels under an overlay, so that the next
// change can erase the overlay by copying them back without redrawing the map.
class TBakBitmap32 {
public:
    // Where the patch came from (page pixels) and its pixels; empty means 0 by 0.
    TPoint FTopLeft;
    QImage FBmp;
    // Orders the patches of all buffers by the time of their saving (larger:
    // later), so that overlapping patches can be restored last-saved first.
    uint64_t FSavedSeq = 0;

    // Saves the pixels of aRect (page pixels; callers cut it to the page first).
    // Only the part inside the viewport holds pixels, so the patch is that part.
    void Backup(const TRect& aRect, const TmmPaintBuffer& aSrcBmp);
    // Copies the saved pixels back opaquely (no blending) at the stored place.
    void Restore(TmmPaintBuffer& aDestBmp) const;
    void Clear();
    bool IsEmpty() const { return FBmp.isNull() || FBmp.width() == 0 || FBmp.height() == 0; }
};
