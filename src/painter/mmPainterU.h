#pragma once

// TMMPainter draws a mind map into a paint buffer: the background, the parent
// links, the topics layer by layer, the task boxes, the relationship lines and
// the interactive overlays. One painter serves one buffer: the map view owns
// one for its canvas, and picture export and printing make their own.
//
// DrawMindMap is called for every batch of document changes. Change kinds that
// alter the map's picture give a full redraw of the buffer's viewport; the
// others only erase and repaint the overlays that they name, restoring the
// pixels each overlay saved before it painted (the backing patches), so hover,
// selection and drag feedback never redraw the map.
//
// Units: model coordinates are inches; the buffer's are page pixels at the
// zoom z (1.0 = 100 %). The resolution is the screen's: horizontal pixels per
// inch for x, the vertical value for y.
//
// Large maps: a drawing visits only the topics and lines whose drawing can
// touch the viewport, and keeps per topic what is costly to rebuild (text
// layouts, frame outlines, scaled pictures). The painter observes the document
// (OnMindMapViewStateChanged) to drop what changed; every cached item also
// carries the inputs it was built from and is rebuilt when they differ. Which
// parent links cross the viewport is kept in step with the change passes when
// the painter is registered as the map's observer (it then sees every pass);
// a painter that is not registered finds them in one pass over the map at each
// full redraw after a change.
//
// Implemented by concern:
//   mmPainterFrame.cpp        construction, DrawMindMap, backing patches, helpers
//   mmPainterParentLinks.cpp  parent-link drawing
//   mmPainterTopics.cpp       topic shape, pictures, folding button, task box
//   mmPainterTopicText.cpp    topic text, numbering, count text and tags
//   mmPainterOverlays.cpp     the interactive overlays
//   mmPainterExtraLinks.cpp   relationship lines and their overlays

#include "model/map/mtDrawingDocU.h"
#include "model/types/mmBasicTypes.h"
#include "painter/mmPaintBuffer.h"
#include "painter/mmPaintCache.h"
#include "painter/mmPaintContext.h"
#include "painter/mmPaintGlyphQuery.h"
#include "painter/mmPainterTypes.h"

#include <QPainter>
#include <QPoint>
#include <QPolygonF>
#include <QRect>
#include <array>
#include <memory>
#include <vector>

class ImmSkinColors;
class TmmExtraLink;
class TMindMap;
class TmmMindMapBase;
class TmmParentLink;
class TmmTopic;
class TmtGlyph;
class TmtGlyphList;

using TmmTopicVector = std::vector<TmmTopic*>;
using TmmParentLinkVector = std::vector<TmmParentLink*>;
using TmmExtraLinkVector = std::vector<TmmExtraLink*>;

class TMMPainter : public IMindMapViewObserver {
public:
    TMMPainter();
    ~TMMPainter() override;
    TMMPainter(const TMMPainter&) = delete;
    TMMPainter& operator=(const TMMPainter&) = delete;

    // ---- Frame (mmPainterFrame.cpp) -----------------------------------------
    // Draws what the change set aStatus calls for. aClipRect: the part of the
    // page (pixels at zoom z) that the buffer is to hold; an empty rectangle
    // means the whole page. A buffer whose pixels do not show that part at that
    // zoom (new, moved, resized) gets a full redraw whatever the change set.
    // aFlush: hand the buffer to the screen at the end; DrawMapOnly: no overlay
    // (pictures for export and print); UseWhiteBgColor: a white background and
    // white topic fills instead of the map's colours.
    void DrawMindMap(TUpdateStatusTypes& aStatus, TmmMindMapBase* aMindMap, TmmPaintBuffer& pb, float z,
        const TRect& aClipRect, bool aFlush, bool DrawMapOnly, bool UseWhiteBgColor);
    // Draws the part aPageRect of the map's page (page pixels at zoom z and the
    // screen's resolution) through aCanvas, an open painter on any device
    // (picture, PDF page, printer page) whose transform places page pixels on
    // that device: the background of aPageRect (white with UseWhiteBgColor),
    // the parent links, topics, task boxes and relationship lines that meet
    // it, no overlays. Drawing is clipped to aPageRect. A picture at its own
    // resolution passes z = zoom x its resolution / the screen's. The painter
    // keeps its drawing data between calls (tiles of one picture); it assumes
    // the map does not change in between unless it observes the map.
    void DrawMapOnDevice(
        QPainter& aCanvas, TmmMindMapBase* aMindMap, float z, const QRect& aPageRect, bool UseWhiteBgColor);
    // Erases the selection, hover, selected-relationship-line and
    // adding-relationship-line overlays by restoring their patches; empties
    // those patches when aClearBuffer.
    void ClearTempStatus(TmmPaintBuffer& bmp, bool aClearBuffer);

    // The change kinds that give a full redraw.
    static TUpdateStatusTypes FullRedrawKinds();

    // Observes the document: drops the cached drawing data of changed glyphs
    // and follows the changed glyphs in its parent-link boxes. The map view
    // registers the painter as the map's observer (or forwards its
    // notifications here, which gives a one-pass search of the parent links
    // at each full redraw after a change instead).
    void OnMindMapViewStateChanged(
        TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc) override;

    // The skin colours the painter uses (the global skin colours when null).
    void SetSkinColors(ImmSkinColors* aColors) { FSkinColors = aColors; }

    // Drawing operations without a drawing of their own (boundaries and callout
    // notes are not drawn).
    void DrawBoundary() { }
    void DrawNotes() { }
    void DrawNotesList() { }
    void DrawShapeNotes() { }
    void DrawLine() { }
    void DrawLine(const TPoint&, const TPoint&) { }

    // ---- Topics (mmPainterTopics.cpp, mmPainterTopicText.cpp) -----------------
    // The zoomed font of a text layer (size Trunc(size x z) when z is not 1);
    // false when that size is below one point, so there is nothing to draw.
    static bool ZoomedFont(const TmtFont* aFont, float z, QFont& aResult);
    // The pixels the text layer adds to the right of a topic's text
    // rectangle at zoom z (room for the last glyph's overhang and for
    // rounding in the measured width): a text wrapped at a custom width
    // wraps at the rectangle's width and this.
    static int TopicTextRightRoom(float z);
    // The layers of aDrawLayers, in drawing order (frame, icons, indicator icons,
    // picture, numbering, text, count text, tags, folding button); the task
    // layers are drawn by DrawTopicsTaskInfo only.
    void DrawTopic(
        TmmTopic* t, TmmPaintBuffer& pb, float z, bool UseWhiteBgColor, TTopicDrawLayers aDrawLayers);
    // DrawTopic for every visible topic of the list, in list order; with aFlush
    // the list's rectangle goes to the screen.
    void DrawTopics(const TmtGlyphList* aList, TmmPaintBuffer& pb, float z, bool aFlush, bool UseWhiteBgColor,
        TTopicDrawLayers aDrawLayers);
    // The task layers of every visible topic of the list whose map shows task
    // information.
    void DrawTopicsTaskInfo(const TmtGlyphList* aList, TmmPaintBuffer& pb, float z, bool aFlush,
        bool UseWhiteBgColor, TTopicDrawLayers aDrawLayers);
    // The tag layer alone (checks the layer itself).
    void DrawTopicTags(TTopicDrawLayers aDrawLayers, TmmTopic* t, TmmPaintBuffer& pb, float aZoomRate);

    // ---- Parent links (mmPainterParentLinks.cpp) ------------------------------
    // DrawTopicParentLink for every parent link of the list, in order; with
    // aFlush the list's rectangle goes to the screen. xOffset is not used.
    void DrawTopicParentLinks(
        const TmtGlyphList* aList, TmmPaintBuffer& pb, float z, bool aFlush, float xOffset);
    void DrawTopicParentLink(TmmParentLink* aLink, TmmPaintBuffer& pb, float z, float xOffset);

    // Style drawers. Points are page pixels: the sharp end at the child, the
    // wide end at the parent. aAntialias does not change the result.
    void DrawCurve(TmmParentLink* aLink, TmmPaintBuffer& aBmp, const TPoint& aSharpPt, const TPoint& aWidePt,
        TColor32 aColor, TPullDirection aPullDirection, bool aAntialias);
    void DrawAngledLine(TmmParentLink* aLink, TmmPaintBuffer& aBmp, const TPoint& aSharpPt,
        const TPoint& aWidePt, TColor32 aColor, TPullDirection aPullDirection, int aWidth, bool aAntialias);
    void Draw90AngledLine(TmmParentLink* aLink, TmmPaintBuffer& aBmp, const TPoint& aSharpPt,
        const TPoint& aWidePt, TColor32 aColor, TPullDirection aPullDirection, int aWidth, bool aAntialias);
    void DrawStraightTaper(TmmParentLink* aLink, TmmPaintBuffer& aBmp, const TPoint& aSharpPt,
        const TPoint& aWidePt, TColor32 aColor, int aWideEndWidth);
    void DrawCurveTaper(TmmParentLink* aLink, TmmPaintBuffer& aBmp, const TPoint& aSharpEndPt,
        const TPoint& aWideEndPt, TColor32 aColor, TPullDirection aPullDirection, int aWidth,
        bool aAntialias);

    // The wide-end width of a tapered link in pixels: 18 under the root or a
    // floating topic, 8 otherwise; not scaled by zoom or resolution.
    static int TaperWideEndWidth(const TmmParentLink* aLink);
    // The pull direction of a curved or angled link from the centres (inches)
    // of the child and its parent.
    static TPullDirection PullDirection(const TFloatPoint& aChildCenter, const TFloatPoint& aParentCenter);

    // ---- Text along a curve (mmPainterExtraLinks.cpp) -------------------------
    // The point at half the length of the path.
    static QPointF PathMidPoint(const QPainterPath& aPath);
    // Draws aText glyph by glyph along the path from its start in the
    // painter's font, reversed first when aReverse; aAlignment 1 pads it to
    // end at the path's end, 2 centres it, others start it at the start (a
    // text longer than the path is never padded).
    static void RenderTextAlongPath(QPainter& c, const QString& aText, const QColor& aColor, bool aReverse,
        int aAlignment, const QPainterPath& aPath);

    // ---- Shared helpers (mmPainterFrame.cpp) ---------------------------------
    // The frame helper of the overlays: lines one-pixel frames of aColor
    // growing inwards from aRect (page pixels), each blended, the rectangle cut
    // to the page after each. aLineCount 0: Trunc(DPI x SelectionFrameWidth) - 1.
    void DrawFrameLines(TmmPaintBuffer& pb, TRect aRect, TColor32 aColor, int aLineCount = 0);
    // The number of frame lines for aLineCount 0 at the current resolution.
    int SelectionFrameLineCount() const;
    // Blended fill and/or one frame line in the selected or mouse-over colours.
    void DrawHighlightRect(
        TmmPaintBuffer& pb, const TRect& aRect, bool aIsSelected, bool aDrawFrame, bool aFillRect);
    // The frame, handles and fill of a topic's picture, and the highlight of
    // one of its icons (page pixels at zoom z; see mmPainterOverlays.cpp).
    void DrawTopicImageFrame(TmmTopic* aTopic, TmmPaintBuffer& pb, float z, bool IsSelected, bool DrawFrame,
        bool DrawHandles, bool BlendFillRect);
    void DrawTopicSingleIconFrame(TmmTopic* aTopic, int aIconIdx, TmmPaintBuffer& pb, float z,
        bool IsSelected, bool aDrawFrame, bool aFillRect);
    // Screen resolution used by the last (or current) drawing.
    int DpiX() const { return FDpiX; }
    int DpiY() const { return FDpiY; }

    // The patches under the overlays, in declaration order.
    enum TBakArea : int {
        baSelectionArea,
        baDraggingArea,
        baMouseOverArea,
        baIndicatorIconMouseOverArea,
        baCountInfoBackupArea,
        baIconMouseOverArea,
        baExternalDragOverTopicArea,
        baExternalDragOverPosArea,
        baMouseNearPrevSiblingArea,
        baAddingExtraLinkBackupArea,
        baSelectedExtraLinkStatusArea,
        baDraggingExtraLinkCtrlPointsStatusArea,
        baTopicImageArea,
        baTextResizingArea,
    };
    static constexpr int BakAreaCount = baTextResizingArea + 1;
    TBakBitmap32& BakArea(TBakArea aArea) { return FBakAreas[size_t(aArea)]; }
    // Copies the patch back when it holds pixels; empties it when asked.
    void RestoreBakArea(TmmPaintBuffer& pb, TBakArea aArea, bool aClear);
    // Copies every patch back, last saved first, and empties them: the buffer
    // shows the map without overlays again.
    void RestoreAllBakAreas(TmmPaintBuffer& pb);

    // The drawing data kept per topic (for tests and the benchmark).
    const TmmPaintCache& Cache() const { return FCache; }
    // Which glyphs a drawing visits (for tests and the benchmark).
    const TmmPaintGlyphQuery& Query() const { return FQuery; }
    // How many times DrawMindMap redrew the buffer's whole viewport (for
    // tests and the benchmark).
    size_t FullRedraws() const { return FFullRedraws; }

protected:
    // ---- Steps of a drawing; descendants add the relationship lines and the
    // overlays. The glyph lists are those that meet the drawn area, in
    // document order; every step draws through aCtx.Canvas.
    // The background, the glyphs and the relationship lines of aPageRect.
    // aWholeView: aPageRect is all the view shows (the cache then forgets the
    // topics out of view); False for a strip uncovered by a scroll.
    void DrawPass(
        const TmmPaintContext& aCtx, const QRect& aPageRect, bool aObserving, bool aWholeView = true);
    virtual void DrawBackground(const TmmPaintContext& aCtx, const QRect& aPageRect, TColor32 aColor);
    virtual void DrawParentLinkList(const TmmPaintContext& aCtx, const TmmParentLinkVector& aLinks);
    virtual void DrawTopicList(
        const TmmPaintContext& aCtx, const TmmTopicVector& aTopics, TTopicDrawLayers aLayers);
    virtual void DrawTopicTaskInfoList(
        const TmmPaintContext& aCtx, const TmmTopicVector& aTopics, TTopicDrawLayers aLayers);
    using TTopicListDrawer
        = void (TMMPainter::*)(const TmmPaintContext&, const TmmTopicVector&, TTopicDrawLayers);
    // The visible topics of aList drawn by aDrawer, then the list's area flushed when asked.
    void DrawVisibleTopicsOf(const TmtGlyphList* aList, TmmPaintBuffer& pb, float z, bool aFlush,
        bool UseWhiteBgColor, TTopicDrawLayers aDrawLayers, TTopicListDrawer aDrawer);
    // Relationship lines (drawn after all topics, on any device; mmPainterExtraLinks.cpp).
    virtual void DrawExtraLinks(const TmmPaintContext& aCtx, const TmmExtraLinkVector& aList);

    // Overlays (mmPainterOverlays.cpp); each restores and empties its own
    // patch first, then saves the pixels it covers and paints.
    virtual void DrawSelectionRectAndTopicsSelectionFrame(TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z);
    virtual void DrawTopicMouseOverFrame(TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z);
    virtual void DrawIndicatorIconMouseOverFrame(TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z);
    virtual void DrawCountInfoAreaMouseOverState(TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z);
    virtual void DrawIconMouseOverFrame(TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z);
    virtual void DrawTopicExternalDragOverFrame(TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z);
    virtual void DrawExternalDragOverRect(TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z);
    virtual void DrawDraggingRectAndDragOverFrame(TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z);
    virtual void DrawExtraLinkSelectedStatus(TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z);
    virtual void Draw_AddingExtraLinkTempStatus(TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z);
    virtual void Draw_DraggingExtraLinkTempStatus(TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z);
    virtual void DrawChangingTopicImgSize(TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z);
    virtual void DrawChangingCustomTextWidth(TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z);

    // One relationship line (straight or Bezier; other kinds draw nothing);
    // Alpha -1 keeps the colours' alpha, else replaces it (0..255).
    // aPageSize: the page in pixels, which line points are kept inside (an
    // empty size keeps them as they are).
    void DrawExtraLink(QPainter& c, TmmExtraLink* aLink, float z, int Alpha, const QSize& aPageSize);
    // A line point in page pixels, kept inside the page when one is given.
    QPoint LinkPixelPoint(const TFloatPoint& p, const QSize& aPageSize, float z) const;
    // Overlay helpers (mmPainterOverlays.cpp): a topic's rectangle, inches to
    // page pixels at zoom z, saving a patch (cut to the buffer; False when
    // nothing of it is in view), the hover fills (aKind 0 icon, 1 indicator
    // icon, 2 count text) and the insertion mark of a drag-move.
    TRect TopicPixelRect(const TmmTopic* t, float z) const;
    TRect InchRectToPixels(const TFloatRect& r, float z) const;
    TPoint InchPointToPixels(const TFloatPoint& p, float z) const;
    bool SaveBakArea(TmmPaintBuffer& pb, TBakArea aArea, const TRect& aRect);
    void DrawHoverPart(TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z, TBakArea aArea, int aKind);
    TRect InsertionMarkRect(TMindMap* aMap, float z) const;

    // ---- Per topic and link, within a pass ------------------------------------
    void DrawTopicIn(const TmmPaintContext& aCtx, TmmTopic* t, TTopicDrawLayers aLayers);
    void DrawTopicTaskInfoIn(const TmmPaintContext& aCtx, TmmTopic* t, TTopicDrawLayers aLayers);
    void DrawTopicParentLinkIn(const TmmPaintContext& aCtx, TmmParentLink* aLink);
    void DrawCurveIn(const TmmPaintContext& aCtx, const TPoint& S, const TPoint& T, TColor32 aColor,
        TPullDirection aPullDirection);
    void DrawAngledLineIn(const TmmPaintContext& aCtx, const TPoint& S, const TPoint& T, TColor32 aColor,
        TPullDirection aPullDirection, int aWidth);
    void Draw90AngledLineIn(
        const TmmPaintContext& aCtx, const TPoint& S, const TPoint& T, TColor32 aColor, int aWidth);
    void DrawStraightTaperIn(
        const TmmPaintContext& aCtx, const TPoint& S, const TPoint& T, TColor32 aColor, int aWideEndWidth);
    void DrawCurveTaperIn(const TmmPaintContext& aCtx, TmmTopicSide aChildSide, TPoint S, const TPoint& T,
        TColor32 aColor, int aWideEndWidth);

    void DrawTopicShape(const TmmPaintContext& aCtx, TmmTopic* t, TmmTopicPaintData& aData);
    void DrawTopicIcons(const TmmPaintContext& aCtx, TmmTopic* t, TmmTopicPaintData& aData, bool aIndicator);
    void DrawTopicImage(const TmmPaintContext& aCtx, TmmTopic* t, TmmTopicPaintData& aData);
    void DrawTopicNumbering(const TmmPaintContext& aCtx, TmmTopic* t, TmmTopicPaintData& aData);
    void DrawTopicText(const TmmPaintContext& aCtx, TmmTopic* t, TmmTopicPaintData& aData);
    // The topic text laid out as the text layer draws it, and the rectangle it
    // is drawn into; nullptr when the topic has no text or no usable font.
    const TmmTextBlock* TopicTextBlock(
        const TmmPaintContext& aCtx, TmmTopic* t, TmmTopicPaintData& aData, QRectF& aRect);
    void DrawTopicCountInfo(const TmmPaintContext& aCtx, TmmTopic* t, TmmTopicPaintData& aData);
    void DrawTopicTagsIn(const TmmPaintContext& aCtx, TmmTopic* t, TmmTopicPaintData& aData);
    void DrawTopicTag(
        const TmmPaintContext& aCtx, TmmTopic* t, TmmTopicPaintData& aData, int aIdx, const TRect& aRect);
    void DrawTagBackground(const TmmPaintContext& aCtx, TmmTopic* t, const TRect& aRect);
    void DrawTopicFoldingButton(const TmmPaintContext& aCtx, TmmTopic* t);
    void DrawTopicTaskInfo(
        const TmmPaintContext& aCtx, TmmTopic* t, TmmTopicPaintData& aData, TTopicDrawLayers aLayers);

    // The shadow of an outline when the map shows shadows.
    void DrawShadow(const TmmPaintContext& aCtx, const QPainterPath& aShadowPath);
    // A polyline in the link colour with butt ends, its shadow first.
    void DrawLinkPolyline(
        const TmmPaintContext& aCtx, const QPolygonF& aPoints, qreal aWidth, TColor32 aColor);
    // The context of a pass into pb; its update must be open.
    TmmPaintContext MakeContext(TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z, bool UseWhiteBgColor);
    // The screen's resolution, read again for each drawing.
    void UpdateDpi();
    ImmSkinColors& Skin() const;

    std::array<TBakBitmap32, BakAreaCount> FBakAreas;
    int FDpiX = 96;
    int FDpiY = 96;
    TmmPaintCache FCache;
    TmmPaintGlyphQuery FQuery;
    size_t FFullRedraws = 0;
    ImmSkinColors* FSkinColors = nullptr;
};
