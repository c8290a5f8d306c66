// TMMPainter: construction, the drawing pass, the backing patches and the
// helpers shared by the drawing layers.

#include "painter/mmPainterU.h"

#include "common/MyUtils.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/glyphs/TmmParentLink.h"
#include "model/map/mmMindMapBaseU.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"
#include "painter/mmPaintModelAccess.h"
#include "painter/mmPaintPrimitives.h"
#include "painter/mmSkinColors.h"
#include "platform/mtScreenDpi.h"

#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <array>

namespace {

// Overlays of selection and hover that ClearTempStatus erases.
constexpr TMMPainter::TBakArea TempStatusAreas[] = { TMMPainter::baSelectionArea, TMMPainter::baMouseOverArea,
    TMMPainter::baSelectedExtraLinkStatusArea, TMMPainter::baAddingExtraLinkBackupArea };

constexpr TUpdateStatusTypes SelectionKinds { ustTopicSelectionChanged, ustMouseOverTopicImageChanged,
    ustSelectedTopicIconIdxChanged, ustMouseOverTopicIconIdxChanged, ustTopicSelectionRectChanged,
    ustMouseNearPrevSiblingChanged, ustEditTopicImgStatusChanged };
constexpr TUpdateStatusTypes HoverKinds { ustMouseOverTopicChanged, ustMouseOverTopicIconIdxChanged,
    ustMouseOverTopicAreaChanged };
constexpr TUpdateStatusTypes AddingExtraLinkKinds { ustAddingExtraLinkMouseOverChanged,
    ustAddingExtraLinkSourceTopicChanged, ustAddingExtraLinkFloatingPointChanged };

// Change kinds after which cached drawing data of the whole map may be wrong:
// a changed glyph is named in the glyph list, but these come without one or
// concern every topic (icon catalogue, undo of a whole-map change).
constexpr TUpdateStatusTypes CacheWideKinds { ustMindMapIconGroupPropsChanged, ustAfterMapOpened,
    ustResouceReAssigned };

} // namespace

TMMPainter::TMMPainter() = default;

TMMPainter::~TMMPainter() = default;

TUpdateStatusTypes TMMPainter::FullRedrawKinds()
{
    return { ustGlyphVisualPropModified, ustDocModified, ustGlyphRemoved, ustGlyphInserted };
}

ImmSkinColors& TMMPainter::Skin() const { return FSkinColors ? *FSkinColors : SkinColors(); }

void TMMPainter::UpdateDpi()
{
    FDpiX = TmtHelperGeo::PixPerInchX();
    FDpiY = TmtScreenDpi::PixPerInchY();
}

TmmPaintContext TMMPainter::MakeContext(
    TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z, bool UseWhiteBgColor)
{
    UpdateDpi();
    return MakePaintContext(aMap, &pb.Canvas(), &pb.Image(), &pb, z, FDpiX, FDpiY, UseWhiteBgColor);
}

// ---------------------------------------------------------------- DrawMindMap

void TMMPainter::DrawMindMap(TUpdateStatusTypes& aStatus, TmmMindMapBase* aMindMap, TmmPaintBuffer& pb,
    float z, const TRect& aClipRect, bool aFlush, bool DrawMapOnly, bool UseWhiteBgColor)
{
    if (!aMindMap)
        return;
    UpdateDpi();
    const QRect clip = IsTRectEmpty(aClipRect) ? QRect() : TRectToQRect(aClipRect);
    const bool pictureChanged = aStatus.ContainsAny(FullRedrawKinds());
    // A scroll: the map's picture is unchanged, so the buffer keeps the pixels
    // still in view and only what came into view is drawn. The overlays are
    // taken off first (their patches hold the map underneath) and drawn again
    // afterwards, as after a full redraw.
    const bool shift = !pictureChanged && pb.DrawnZoom() == z && pb.CanShiftTo(clip, FDpiY);
    if (shift)
        RestoreAllBakAreas(pb);
    pb.SetViewport(clip, FDpiY, shift);
    if (pb.IsEmpty()) {
        if (aFlush)
            pb.Flush();
        return;
    }
    const bool stale = pb.IsStale() || pb.DrawnZoom() != z;
    {
        TmmPaintBufferUpdate update(pb);
        const TmmPaintContext ctx = MakeContext(aMindMap, pb, z, UseWhiteBgColor);
        if (stale || pictureChanged || !pb.Exposed().isEmpty()) {
            // The pixels under the old overlays are gone.
            for (TBakBitmap32& bak : FBakAreas)
                bak.Clear();
            // A painter registered as the map's observer sees every change
            // pass and keeps its link boxes in step; otherwise a change of
            // the picture gives one rebuild of them.
            const bool observing = aMindMap->IsObserverRegistered(this);
            if (!observing && pictureChanged)
                FQuery.MarkDirty();
            if (stale || pictureChanged) {
                ++FFullRedraws;
                DrawPass(ctx, pb.Viewport(), observing);
            } else {
                // Each uncovered strip alone, clipped so that nothing drawn
                // for it touches the shifted pixels beside it.
                QPainter& c = *ctx.Canvas;
                for (const QRect& strip : pb.Exposed()) {
                    c.save();
                    c.setClipRect(strip, Qt::IntersectClip);
                    DrawPass(ctx, strip, observing, false);
                    c.restore();
                }
            }
            if (!DrawMapOnly) {
                DrawSelectionRectAndTopicsSelectionFrame(aMindMap, pb, z);
                DrawTopicMouseOverFrame(aMindMap, pb, z);
                DrawTopicExternalDragOverFrame(aMindMap, pb, z);
                DrawExtraLinkSelectedStatus(aMindMap, pb, z);
            }
            pb.MarkDrawn(z);
        } else if (!DrawMapOnly) {
            if (aStatus.ContainsAny(SelectionKinds)) {
                if (aStatus.Contains(ustSelectedExtraLinkChanged))
                    RestoreBakArea(pb, baSelectedExtraLinkStatusArea, true);
                if (aStatus.Contains(ustDraggingExtraLinkChanged))
                    RestoreBakArea(pb, baDraggingExtraLinkCtrlPointsStatusArea, true);
                RestoreBakArea(pb, baIndicatorIconMouseOverArea, true);
                RestoreBakArea(pb, baIconMouseOverArea, true);
                DrawSelectionRectAndTopicsSelectionFrame(aMindMap, pb, z);
                DrawIndicatorIconMouseOverFrame(aMindMap, pb, z);
                DrawCountInfoAreaMouseOverState(aMindMap, pb, z);
                DrawIconMouseOverFrame(aMindMap, pb, z);
            } else if (aStatus.ContainsAny(HoverKinds)) {
                RestoreBakArea(pb, baIndicatorIconMouseOverArea, true);
                RestoreBakArea(pb, baIconMouseOverArea, true);
                DrawTopicMouseOverFrame(aMindMap, pb, z);
                DrawIndicatorIconMouseOverFrame(aMindMap, pb, z);
                DrawCountInfoAreaMouseOverState(aMindMap, pb, z);
                DrawIconMouseOverFrame(aMindMap, pb, z);
            }
            if (aStatus.Contains(ustSelectedExtraLinkChanged))
                DrawExtraLinkSelectedStatus(aMindMap, pb, z);
            if (aStatus.Contains(ustExternalDragOverTopicChanged))
                DrawTopicExternalDragOverFrame(aMindMap, pb, z);
            if (aStatus.Contains(ustExternalDragOverPosChanged))
                DrawExternalDragOverRect(aMindMap, pb, z);
            if (aStatus.Contains(ustDragOverTopicChanged) || aStatus.Contains(ustDraggingTopic))
                DrawDraggingRectAndDragOverFrame(aMindMap, pb, z);
            if (aStatus.ContainsAny(AddingExtraLinkKinds))
                Draw_AddingExtraLinkTempStatus(aMindMap, pb, z);
            if (aStatus.Contains(ustDraggingExtraLinkChanged))
                Draw_DraggingExtraLinkTempStatus(aMindMap, pb, z);
            if (aStatus.Contains(ustTopicImgResizingRectChanged))
                DrawChangingTopicImgSize(aMindMap, pb, z);
            if (aStatus.Contains(ustTopicTextResizing))
                DrawChangingCustomTextWidth(aMindMap, pb, z);
        }
    }
    if (aFlush)
        pb.Flush();
}

void TMMPainter::DrawPass(
    const TmmPaintContext& aCtx, const QRect& aPageRect, bool aObserving, bool aWholeView)
{
    DrawBackground(aCtx, aPageRect, aCtx.UseWhiteBgColor ? 0xFFFFFFFF : aCtx.MapBgColor);
    TmmPaintGlyphs glyphs;
    FQuery.Collect(aCtx, aPageRect, glyphs, aObserving);
    // Only a drawing of the whole view tells which topics are still on screen
    // (the cache forgets the others); a strip adds its topics to the last one.
    if (aWholeView)
        FCache.BeginPass();
    DrawParentLinkList(aCtx, glyphs.ParentLinks);
    DrawTopicList(aCtx, glyphs.Topics, TopicDrawLayersWithoutTaskInfo);
    DrawTopicTaskInfoList(aCtx, glyphs.Topics, TaskInfoDrawLayers);
    if (aWholeView)
        FCache.EndPass(glyphs.Topics.size());
    DrawExtraLinks(aCtx, glyphs.ExtraLinks);
}

void TMMPainter::DrawMapOnDevice(
    QPainter& aCanvas, TmmMindMapBase* aMindMap, float z, const QRect& aPageRect, bool UseWhiteBgColor)
{
    if (!aMindMap || aPageRect.isEmpty() || !aCanvas.isActive())
        return;
    UpdateDpi();
    // Text is laid out at the screen's resolution, where it was measured; the
    // laid-out glyphs are drawn at whatever resolution the device has.
    QImage textDevice(1, 1, QImage::Format_ARGB32_Premultiplied);
    const int dpm = qRound(FDpiY / 0.0254);
    textDevice.setDotsPerMeterX(dpm);
    textDevice.setDotsPerMeterY(dpm);
    const TmmPaintContext ctx
        = MakePaintContext(aMindMap, &aCanvas, &textDevice, nullptr, z, FDpiX, FDpiY, UseWhiteBgColor);
    aCanvas.save();
    aCanvas.setClipRect(aPageRect, Qt::IntersectClip);
    DrawPass(ctx, aPageRect, aMindMap->IsObserverRegistered(this));
    aCanvas.restore();
}

void TMMPainter::ClearTempStatus(TmmPaintBuffer& bmp, bool aClearBuffer)
{
    for (TBakArea area : TempStatusAreas)
        RestoreBakArea(bmp, area, aClearBuffer);
}

void TMMPainter::RestoreAllBakAreas(TmmPaintBuffer& pb)
{
    // Last saved first: a later patch may hold an earlier overlay's pixels.
    std::array<TBakBitmap32*, BakAreaCount> order {};
    size_t n = 0;
    for (TBakBitmap32& bak : FBakAreas)
        if (!bak.IsEmpty())
            order[n++] = &bak;
    std::sort(order.begin(), order.begin() + n,
        [](const TBakBitmap32* a, const TBakBitmap32* b) { return a->FSavedSeq > b->FSavedSeq; });
    for (size_t i = 0; i < n; ++i) {
        order[i]->Restore(pb);
        order[i]->Clear();
    }
}

void TMMPainter::RestoreBakArea(TmmPaintBuffer& pb, TBakArea aArea, bool aClear)
{
    TBakBitmap32& bak = BakArea(aArea);
    if (bak.IsEmpty())
        return;
    bak.Restore(pb);
    if (aClear)
        bak.Clear();
}

void TMMPainter::OnMindMapViewStateChanged(
    TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc)
{
    FQuery.NoteChanges(aDoc, aStatus, relatedGlyphs);
    if (aStatus.ContainsAny(CacheWideKinds)) {
        FQuery.MarkDirty();
        FCache.Clear();
    }
    if (relatedGlyphs && aStatus.ContainsAny(FullRedrawKinds()))
        for (TmtGlyph* g : *relatedGlyphs)
            FCache.Forget(g);
}

// ---------------------------------------------------------------- drawing steps

void TMMPainter::DrawBackground(const TmmPaintContext& aCtx, const QRect& aPageRect, TColor32 aColor)
{
    QPainter& c = *aCtx.Canvas;
    c.save();
    c.setCompositionMode(QPainter::CompositionMode_Source);
    c.fillRect(aPageRect, Color32ToQColor(aColor));
    c.restore();
}

// Relationship lines and their overlays: mmPainterExtraLinks.cpp; the other
// overlays: mmPainterOverlays.cpp.

// ---------------------------------------------------------------- shared helpers

void TMMPainter::DrawShadow(const TmmPaintContext& aCtx, const QPainterPath& aShadowPath)
{
    if (aCtx.ShowShadow)
        FillShadow(*aCtx.Canvas, aShadowPath);
}

int TMMPainter::SelectionFrameLineCount() const
{
    return int(TmtHelperGeo::Trunc(float(FDpiX * GetAppSetting().SelectionFrameWidth))) - 1;
}

void TMMPainter::DrawFrameLines(TmmPaintBuffer& pb, TRect aRect, TColor32 aColor, int aLineCount)
{
    const int lines = aLineCount == 0 ? SelectionFrameLineCount() : aLineCount;
    if (lines <= 0 || pb.IsEmpty())
        return;
    TmmPaintBufferUpdate update(pb);
    QPainter& c = pb.Canvas();
    for (int i = 0; i < lines; ++i) {
        FrameRectTS(c, aRect, aColor);
        aRect
            = ClipTRect({ aRect.Left + 1, aRect.Top + 1, aRect.Right - 1, aRect.Bottom - 1 }, pb.PageRect());
    }
}

void TMMPainter::DrawHighlightRect(
    TmmPaintBuffer& pb, const TRect& aRect, bool aIsSelected, bool aDrawFrame, bool aFillRect)
{
    if (pb.IsEmpty())
        return;
    const TmtSettingBase& s = GetAppSetting();
    TmmPaintBufferUpdate update(pb);
    if (aFillRect)
        FillRectTS(pb.Canvas(), aRect, aIsSelected ? s.SelectedImageBlendColor : s.MouseOverImageBlendColor);
    if (aDrawFrame)
        DrawFrameLines(pb, aRect, aIsSelected ? s.SelectedImageFrameColor : s.MouseOverImageFrameColor, 1);
}

bool TMMPainter::ZoomedFont(const TmtFont* aFont, float z, QFont& aResult)
{
    if (!aFont)
        return false;
    int size = aFont->GetSize();
    if (z != 1.0f)
        size = int(TmtHelperGeo::Trunc(float(size * z)));
    if (size < 1)
        return false;
    aResult = aFont->ToQFont();
    aResult.setPointSize(size);
    return true;
}
