// TMMPainter: the interactive overlays painted over the map picture. Each
// overlay owns a backing patch: it first copies its patch back into the buffer
// (erasing what it showed), then, when there is something to show, saves the
// pixels of the rectangle it will cover and paints there. Patches are restored
// in the reverse order of their saving where two overlays may overlap, so the
// buffer always returns to the exact picture underneath.

#include "painter/mmPainterU.h"

#include "common/MyUtilsGeo.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/map/TMindMap.h"
#include "model/map/mmMindMapBaseU.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicImageU.h"
#include "model/types/mtBitmap32U.h"
#include "painter/mmPaintPrimitives.h"

#include <QPainter>
#include <algorithm>

namespace {

// In these colours the top byte is the opacity: 0x7F is about half, 0x3F about a quarter and 0xDF
// nearly solid, so the map stays visible under the drag marks.
constexpr TColor32 DropTargetFrameColor = 0x7FFF0000;
constexpr TColor32 DropBoxFillColor = 0x3F0000FF;
constexpr TColor32 InsertionMarkColor = 0xDFFF0000;
constexpr TColor32 DraggedTopicFrameColor = 0x7F00007F;
constexpr TColor32 TextResizeFillColor = 0xCFFFFFFF;

// Gives null for a null map and for a map that is not a TMindMap. Callers restore their patch
// before acting on that null, so an old overlay is erased even when nothing new can be drawn.
TMindMap* AsMindMap(TmmMindMapBase* aMap) { return dynamic_cast<TMindMap*>(aMap); }

TRect Inflated(TRect r, int dx, int dy) { return { r.Left - dx, r.Top - dy, r.Right + dx, r.Bottom + dy }; }

// Right and Bottom are exclusive here, so growing {10, 10, 50, 30} to {10, 10, 51, 31} takes in
// one more column and row. Frames drawn one pixel past a topic need this in the saved area.
TRect GrowRightBottom(TRect r) { return { r.Left, r.Top, r.Right + 1, r.Bottom + 1 }; }

TRect Shifted(TRect r, int dx, int dy) { return { r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy }; }

} // namespace

// ---------------------------------------------------------------- helpers

TRect TMMPainter::TopicPixelRect(const TmmTopic* t, float z) const
{
    // The rectangle is taken in pixels at the current DPI and then zoomed in place. The result is
    // in page coordinates, the same as the buffer's viewport, so the two can be compared directly.
    TRect r = t->GetRect(FDpiX, FDpiY);
    TmtHelperGeo::ZoomRect(r, z);
    return r;
}

TRect TMMPainter::InchRectToPixels(const TFloatRect& r, float z) const
{
    // Inches times DPI times zoom, with the fraction dropped only at the end: 1.51 inches at 96
    // DPI and zoom 0.5 is 72.48, which gives 72.
    auto px = [z](float v, int dpi) { return int(TmtHelperGeo::Trunc(float(v * float(dpi) * z))); };
    return { px(r.Left, FDpiX), px(r.Top, FDpiY), px(r.Right, FDpiX), px(r.Bottom, FDpiY) };
}

TPoint TMMPainter::InchPointToPixels(const TFloatPoint& p, float z) const
{
    return { int(TmtHelperGeo::Trunc(float(p.X * float(FDpiX) * z))),
        int(TmtHelperGeo::Trunc(float(p.Y * float(FDpiY) * z))) };
}

// Saves the visible part of aRect into the patch of aArea. The patch must have been restored
// beforehand, or the overlay's own pixels would be saved as if they were the map. False means that
// nothing of the rectangle is in view, and callers then paint nothing.
bool TMMPainter::SaveBakArea(TmmPaintBuffer& pb, TBakArea aArea, const TRect& aRect)
{
    const TRect r = ClipTRect(aRect, pb.Viewport());
    if (IsTRectEmpty(r))
        return false;
    BakArea(aArea).Backup(r, pb);
    return true;
}

// ---------------------------------------------------------------- selection and hover

void TMMPainter::DrawSelectionRectAndTopicsSelectionFrame(TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z)
{
    TMindMap* map = AsMindMap(aMap);
    // The hover frame was saved over the selection: it goes first.
    RestoreBakArea(pb, baMouseOverArea, true);
    RestoreBakArea(pb, baSelectionArea, true);
    // This test stands after the two restores on purpose: leaving here still takes the old frames
    // off the buffer.
    if (!map || pb.IsEmpty())
        return;
    const bool hasBand = !map->IsSelectionRectEmpty();
    // The frames that show: of the selected topics in the buffer's part of
    // the page. A selection larger than what shows (Select All on a large
    // map) is taken from the glyphs in view, not walked whole.
    const QRect& view = pb.Viewport();
    // Allows one pixel of slack on each side because the frame can reach past the topic. With view
    // columns 100 to 499, a topic whose Right is 99 still counts and one whose Right is 98 does
    // not.
    const auto inView = [&view](const TRect& r) {
        return r.Right + 1 >= view.left() && r.Left <= view.right() + 1 && r.Bottom + 1 >= view.top()
            && r.Top <= view.bottom() + 1;
    };
    TmtGlyphList* selected = map->GetSelectedGlyphs();
    std::vector<TmmTopic*> topics;
    const auto take = [&](TmtGlyph* g) {
        if (auto* t = dynamic_cast<TmmTopic*>(g); t && t->GetIsVisible() && inView(TopicPixelRect(t, z)))
            topics.push_back(t);
    };
    // Up to this many selected glyphs are tested one by one. A zoom of zero or less also takes
    // that path, since the other one divides by the zoom.
    constexpr qsizetype kWalkSelectionUpTo = 512;
    if (selected->Count() <= kWalkSelectionUpTo || z <= 0) {
        for (TmtGlyph* g : *selected)
            take(g);
    } else {
        // The reverse of InchRectToPixels: pixel 192 at 96 DPI and zoom 2 is 1 inch. The view is
        // widened by two pixels a side (three on the right and bottom, where QRect is inclusive)
        // so that rounding drops no topic at the edge; take() then applies the exact pixel test.
        const auto inches = [z](int aPixels, int aDpi) { return float(aPixels) / (float(aDpi) * z); };
        const TFloatRect viewInches { inches(view.left() - 2, FDpiX), inches(view.top() - 2, FDpiY),
            inches(view.right() + 3, FDpiX), inches(view.bottom() + 3, FDpiY) };
        for (TmtGlyph* g : map->GetGlyphsIntersectingRect(viewInches))
            if (g->GetIsSelected() && selected->Contains(g))
                take(g);
    }
    if (!hasBand && topics.empty())
        return;

    // The flag keeps the zero rectangle out of the union. Joined in, it could stretch the saved
    // area to the page's origin.
    TRect area { 0, 0, 0, 0 };
    bool any = false;
    for (TmmTopic* t : topics) {
        const TRect r = TopicPixelRect(t, z);
        area = any ? UnionTRect(area, r) : r;
        any = true;
    }
    TRect band { 0, 0, 0, 0 };
    if (hasBand) {
        band = InchRectToPixels(map->GetSelectionRect(), z);
        area = any ? UnionTRect(area, band) : band;
    }
    // One patch covers the bounding box of all shown topics and the band, so a single restore
    // erases the whole overlay. The extra pixel is for the frames, which may end one past Right
    // and Bottom.
    area = GrowRightBottom(area);
    if (!SaveBakArea(pb, baSelectionArea, area))
        return;

    const TmtSettingBase& s = GetAppSetting();
    TmmPaintBufferUpdate update(pb);
    TmtGlyph* last = map->GetLastSelectedGlyph();
    const bool taskInfo = map->IsTaskInfoVisible();
    for (TmmTopic* t : topics) {
        TRect r = TopicPixelRect(t, z);
        r.Right += 1;
        // With task info shown the frame ends one pixel above the topic's bottom, otherwise one
        // below: a Bottom of 100 becomes 99 or 101.
        r.Bottom += taskInfo ? -1 : 1;
        DrawFrameLines(pb, ClipTRect(r, pb.PageRect()),
            t == last ? TColor32(s.LastSelectedGlyphFrameColor) : TColor32(s.SelectedGlyphFrameColor));
    }
    // The last selected glyph may be null or something other than a topic; the cast turns both
    // into null. A selected image takes precedence over a hovered one, so the two looks are never
    // drawn together.
    if (auto* lt = dynamic_cast<TmmTopic*>(last); lt && lt->GetIsVisible()) {
        if (lt->HasImage() && lt->GetIsImageSelected())
            DrawTopicImageFrame(lt, pb, z, true, true, true, false);
        else if (lt->HasImage() && map->GetIsMouseOverTopicImage())
            DrawTopicImageFrame(lt, pb, z, false, true, false, true);
        const int count = lt->GetIconCount();
        const int sel = map->GetSelectedIconIdxOfSelectedTopic();
        const int hover = map->GetMouseOverIconIdxOfSelectedTopic();
        // The indices come from the map and may be out of range for this topic, so they are
        // checked against its icon count before a rectangle is asked for. A selected icon that is
        // also hovered gets only the selected look, otherwise two blends would be laid over each
        // other.
        if (sel >= 0 && sel < count)
            DrawTopicSingleIconFrame(lt, sel, pb, z, true, true, true);
        if (hover >= 0 && hover < count && hover != sel)
            DrawTopicSingleIconFrame(lt, hover, pb, z, false, false, true);
    }
    // The band is painted last, so it lies over the topic frames.
    if (hasBand) {
        FillRectTS(pb.Canvas(), band, s.SelectionRectFillColor);
        TColor32 frame = s.SelectionRectFrameColor;
        // A frame in the map's own background colour would not show, so white replaces it.
        if (frame == map->GetBgColor())
            frame = 0xFFFFFFFF;
        FrameRectTS(pb.Canvas(), band, frame);
    }
}

// Saves no patch itself: it is called from the selection drawing, after baSelectionArea has been
// saved. The fill goes first so that the frame and handles are not tinted by it.
void TMMPainter::DrawTopicImageFrame(TmmTopic* aTopic, TmmPaintBuffer& pb, float z, bool IsSelected,
    bool DrawFrame, bool DrawHandles, bool BlendFillRect)
{
    const TmtSettingBase& s = GetAppSetting();
    const TRect r = aTopic->GetImageRect(FDpiX, FDpiY, z);
    if (IsTRectEmpty(r))
        return;
    TmmPaintBufferUpdate update(pb);
    QPainter& c = pb.Canvas();
    const TColor32 frame
        = IsSelected ? TColor32(s.SelectedImageFrameColor) : TColor32(s.MouseOverImageFrameColor);
    if (BlendFillRect)
        FillRectTS(c, r, IsSelected ? s.SelectedImageBlendColor : s.MouseOverImageBlendColor);
    if (DrawFrame)
        FrameRectTS(c, r, frame);
    if (DrawHandles) {
        // Half the size of a handle, from the DPI alone, so handles do not grow with the zoom. At
        // 96 DPI it is 4, which makes squares of 2 * 4 + 1 = 9 pixels; the lower limit of 1 keeps
        // them visible.
        const int h = std::max(1, int(float(FDpiX) * 0.042f));
        const int xs[3] = { r.Left, (r.Left + r.Right) / 2, r.Right - 1 };
        const int ys[3] = { r.Top, (r.Top + r.Bottom) / 2, r.Bottom - 1 };
        // The three columns and three rows give nine points; leaving out the middle one makes
        // eight handles. Their colour is forced opaque, so they stay solid even where the frame
        // colour is translucent.
        for (int xi = 0; xi < 3; ++xi)
            for (int yi = 0; yi < 3; ++yi)
                if (xi != 1 || yi != 1)
                    FillRectTS(
                        c, { xs[xi] - h, ys[yi] - h, xs[xi] + h + 1, ys[yi] + h + 1 }, frame | 0xFF000000u);
    }
}

void TMMPainter::DrawTopicSingleIconFrame(TmmTopic* aTopic, int aIconIdx, TmmPaintBuffer& pb, float z,
    bool IsSelected, bool aDrawFrame, bool aFillRect)
{
    const TRect r = aTopic->GetIconRect(aIconIdx, FDpiX, FDpiY, z);
    if (!IsTRectEmpty(r))
        DrawHighlightRect(pb, r, IsSelected, aDrawFrame, aFillRect);
}

void TMMPainter::DrawTopicMouseOverFrame(TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z)
{
    RestoreBakArea(pb, baMouseOverArea, true);
    TMindMap* map = AsMindMap(aMap);
    TmmTopic* t = map ? map->GetMouseOverTopic() : nullptr;
    if (!t || !t->GetIsVisible() || pb.IsEmpty())
        return;
    // In a full draw this patch is saved after the selection has been painted and so contains the
    // selection frames. That is why the selection drawing must restore it before its own patch.
    const TRect r = GrowRightBottom(TopicPixelRect(t, z));
    if (!SaveBakArea(pb, baMouseOverArea, r))
        return;
    DrawFrameLines(pb, ClipTRect(r, pb.PageRect()), GetAppSetting().MouseOverImageFrameColor);
}

// Shared by the three part highlights: aKind 0 is a topic icon, 1 an indicator icon and 2 the
// count box. Each caller passes its own backing area, so erasing one highlight leaves the others'
// patches alone.
void TMMPainter::DrawHoverPart(TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z, TBakArea aArea, int aKind)
{
    RestoreBakArea(pb, aArea, true);
    TMindMap* map = AsMindMap(aMap);
    TmmTopic* t = map ? map->GetMouseOverTopic() : nullptr;
    if (!t || !t->GetIsVisible() || pb.IsEmpty())
        return;
    // The map reports one hovered area, so at most one kind finds a match. For the others the
    // rectangle stays empty, and the call only erases what that kind showed before.
    const TmmTopicArea a = map->GetMouseOverTopicArea();
    TRect r { 0, 0, 0, 0 };
    if (aKind == 0 && a == tapIcons)
        r = t->GetMouseOverIconRect(FDpiX, FDpiY, z);
    else if (aKind == 1
        && (a == tapNotesIcon || a == tapLinksIcon || a == tapAttachIcon || a == tapNestedMapIcon))
        r = t->GetMouseOverIndicatorIconRect(FDpiX, FDpiY, z);
    else if (aKind == 2 && a == tapCountInfo)
        r = t->GetCountInfoRect(FDpiX, FDpiY, z);
    if (IsTRectEmpty(r) || !SaveBakArea(pb, aArea, r))
        return;
    TmmPaintBufferUpdate update(pb);
    FillRectTS(pb.Canvas(), r, GetAppSetting().MouseOverImageBlendColor);
}

void TMMPainter::DrawIconMouseOverFrame(TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z)
{
    DrawHoverPart(aMap, pb, z, baIconMouseOverArea, 0);
}

void TMMPainter::DrawIndicatorIconMouseOverFrame(TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z)
{
    DrawHoverPart(aMap, pb, z, baIndicatorIconMouseOverArea, 1);
}

void TMMPainter::DrawCountInfoAreaMouseOverState(TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z)
{
    DrawHoverPart(aMap, pb, z, baCountInfoBackupArea, 2);
}

// ---------------------------------------------------------------- drags from outside

void TMMPainter::DrawTopicExternalDragOverFrame(TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z)
{
    RestoreBakArea(pb, baExternalDragOverTopicArea, true);
    TMindMap* map = AsMindMap(aMap);
    TmmTopic* t = map ? map->GetExternalDragOverTopic() : nullptr;
    if (!t || pb.IsEmpty())
        return;
    const TRect r = GrowRightBottom(TopicPixelRect(t, z));
    if (SaveBakArea(pb, baExternalDragOverTopicArea, r))
        DrawFrameLines(pb, ClipTRect(r, pb.PageRect()), DropTargetFrameColor);
}

void TMMPainter::DrawExternalDragOverRect(TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z)
{
    RestoreBakArea(pb, baExternalDragOverPosArea, true);
    TMindMap* map = AsMindMap(aMap);
    if (!map || map->IsExternalDragOverPosEmpty() || pb.IsEmpty())
        return;
    const TFloatPoint p = map->GetExternalDragOverPos();
    const TFloatPoint size = GetAppSetting().VirtualTopicSize;
    // The box is centred on the drag position and sized in inches, so it scales with the zoom.
    // Position (4, 3) with size (2, 1) at 96 DPI and zoom 1 gives {288, 240, 480, 336}.
    const TRect r
        = InchRectToPixels({ p.X - size.X / 2, p.Y - size.Y / 2, p.X + size.X / 2, p.Y + size.Y / 2 }, z);
    if (!SaveBakArea(pb, baExternalDragOverPosArea, GrowRightBottom(r)))
        return;
    TmmPaintBufferUpdate update(pb);
    FillRectTS(pb.Canvas(), r, DropBoxFillColor);
}

// ---------------------------------------------------------------- drag-move

TRect TMMPainter::InsertionMarkRect(TMindMap* aMap, float z) const
{
    // Works out, in inches, the strip beside a sibling where the dragged topic would be inserted,
    // and converts it to pixels at the end. The empty rectangle means there is no mark to draw.
    const TRect none { 0, 0, 0, 0 };
    auto* d = dynamic_cast<TmmTopic*>(aMap->GetLeftBtnDownGlyph());
    // Over another topic there is no insertion between siblings to show, so the mark is left out.
    if (!d || aMap->GetDragOverTopic())
        return none;
    TmmTopic* p = aMap->GetMouseNearPrevSibling();
    const TmmTopicSide newSide = aMap->GetDragOverNewSide();
    // No mark where the drop would change nothing: next to the dragged topic itself, or after the
    // sibling it already follows on the same side.
    if (d == p || (p && d->GetPrevSiblingEx(true) == p && d->GetSide() == newSide))
        return none;
    TmmTopic* parent = d->GetParentTopic();
    if (!parent)
        return none;
    const float spacing = aMap->GetSubTopicStdSiblingSpacing();
    TFloatRect r;
    if (p) {
        const TFloatRect pr = p->GetRectF();
        // Topics on the left run upwards, so the next sibling lies above p and the strip fills the
        // gap between them. If next ends at 4.7 and p starts at 5.0, it spans 4.7 to 5.0; without
        // a next sibling the standard spacing is used. The min keeps the strip from turning upside
        // down when next reaches below p's top.
        if (p->GetSide() == msLeft) {
            TmmTopic* next = p->GetNextSiblingEx(true);
            const float top = next ? next->GetRectF().Bottom : pr.Top - spacing;
            r = { pr.Left, std::min(top, pr.Top), pr.Right, pr.Top };
        } else {
            r = { pr.Left, pr.Bottom, pr.Right, pr.Bottom + spacing };
        }
    } else {
        // With no previous sibling the mark goes before the first child of the new side: below it
        // on the left, where the order runs upwards, and above it otherwise. A side without
        // children gets no mark.
        TmmTopic* f = parent->GetFirstChildOfSide(newSide, true);
        if (!f)
            return none;
        const TFloatRect fr = f->GetRectF();
        r = f->GetSide() == msLeft ? TFloatRect { fr.Left, fr.Bottom, fr.Right, fr.Bottom + spacing }
                                   : TFloatRect { fr.Left, fr.Top - spacing, fr.Right, fr.Top };
    }
    // The extra pixel on each side gives even a strip of zero height two rows, so it does not
    // count as empty.
    return Inflated(InchRectToPixels(r, z), 1, 1);
}

// Previews a move: outlines of the dragged topics at their shifted places, a frame on the drop
// target and the insertion mark. All three share one patch, so every rectangle has to be known
// before the first pixel is painted.
void TMMPainter::DrawDraggingRectAndDragOverFrame(TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z)
{
    RestoreBakArea(pb, baDraggingArea, true);
    TMindMap* map = AsMindMap(aMap);
    if (!map || pb.IsEmpty())
        return;
    // The shifts are in pixels and are added to already zoomed rectangles. When both are zero
    // nothing has moved, and the call only erases the previous preview.
    const int dx = map->GetDragXShift();
    const int dy = map->GetDragYShift();
    if (dx == 0 && dy == 0)
        return;

    // The dragged topics: the selection and its visible descendants.
    TmtGlyphList dragged(map, false);
    // Selected glyphs that are not topics are left out, because the loop below casts with
    // static_cast. That cast also relies on IncludeChild adding nothing but topics.
    for (TmtGlyph* g : *map->GetSelectedGlyphs())
        if (dynamic_cast<TmmTopic*>(g))
            dragged.Add(g);
    TMindMap::IncludeChild(&dragged, false);

    TRect area { 0, 0, 0, 0 };
    bool any = false;
    // Empty rectangles are skipped, so a missing target or mark does not affect the saved area.
    auto add = [&](const TRect& r) {
        if (IsTRectEmpty(r))
            return;
        area = any ? UnionTRect(area, r) : r;
        any = true;
    };
    std::vector<TRect> moved;
    for (TmtGlyph* g : dragged) {
        auto* t = static_cast<TmmTopic*>(g);
        if (!t->GetIsVisible())
            continue;
        moved.push_back(Shifted(TopicPixelRect(t, z), dx, dy));
        add(moved.back());
    }
    TmmTopic* target = map->GetDragOverTopic();
    // A target that is itself selected, or related to the selected glyphs as parent or descendant,
    // gets no frame. The insertion mark stays off as well, since InsertionMarkRect reads the map's
    // drag-over topic and not this variable.
    if (target
        && (map->IsTopicSelected(target) || target->IsParentInSelectedGlyphs()
            || target->IsParentOf(map->GetSelectedGlyphs())))
        target = nullptr;
    const TRect targetRect = target ? GrowRightBottom(TopicPixelRect(target, z)) : TRect { 0, 0, 0, 0 };
    add(targetRect);
    const TRect mark = InsertionMarkRect(map, z);
    add(mark);
    if (!any || !SaveBakArea(pb, baDraggingArea, GrowRightBottom(area)))
        return;

    TmmPaintBufferUpdate update(pb);
    QPainter& c = pb.Canvas();
    if (target)
        DrawFrameLines(pb, ClipTRect(targetRect, pb.PageRect()), DropTargetFrameColor);
    if (!IsTRectEmpty(mark)) {
        // The mark is drawn 4 pixels in from each end of the strip, so a strip of 8 pixels or less
        // shows none.
        const TRect m = ClipTRect({ mark.Left + 4, mark.Top, mark.Right - 4, mark.Bottom }, pb.PageRect());
        if (!IsTRectEmpty(m)) {
            // Draws a lying I-beam: a line two pixels thick with a short bar at each end. For Top
            // 100 and Bottom 120, y is 110, the line takes rows 110 and 111 and the bars run from
            // 108 to 113. In a shallow strip the bars are cut to its height.
            const int y = (m.Top + m.Bottom) / 2;
            HorzLineTS(c, m.Left, y, m.Right - 1, InsertionMarkColor);
            HorzLineTS(c, m.Left, y + 1, m.Right - 1, InsertionMarkColor);
            VertLineTS(c, m.Left, std::max(y - 2, m.Top), std::min(y + 3, m.Bottom - 1), InsertionMarkColor);
            VertLineTS(
                c, m.Right - 1, std::max(y - 2, m.Top), std::min(y + 3, m.Bottom - 1), InsertionMarkColor);
        }
    }
    for (const TRect& r : moved)
        FrameRectTS(c, r, DraggedTopicFrameColor);
}

// ---------------------------------------------------------------- resize previews

void TMMPainter::DrawChangingTopicImgSize(TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z)
{
    RestoreBakArea(pb, baTopicImageArea, true);
    TMindMap* map = AsMindMap(aMap);
    TmmTopic* t = map ? map->LastSelectedTopic() : nullptr;
    if (!t || !t->HasImage() || !t->GetIsImageSelected() || pb.IsEmpty())
        return;
    // The zoom comes first in this call, but last in GetImageRect below. Swapped numbers would
    // still compile through implicit conversion.
    const TRect rr = t->GetTopicImgResizingRect(z, FDpiX, FDpiY);
    if (IsTRectEmpty(rr))
        return;
    const TRect ir = t->GetImageRect(FDpiX, FDpiY, z);
    if (!SaveBakArea(pb, baTopicImageArea, GrowRightBottom(UnionTRect(ir, rr))))
        return;
    const TmmTopicImage* picture = t->GetImage();
    if (!picture || !picture->Bitmap() || picture->Bitmap()->Empty())
        return;
    TmmPaintBufferUpdate update(pb);
    QPainter& c = pb.Canvas();
    c.save();
    // At about 59 percent opacity the map shows through the resized picture. The opacity and the
    // smoothing hint are set between save and restore, so they do not leak into later painting on
    // the shared canvas.
    c.setOpacity(150.0 / 255.0);
    c.setRenderHint(QPainter::SmoothPixmapTransform);
    c.drawImage(TRectToQRect(rr), picture->Bitmap()->Image());
    c.restore();
}

void TMMPainter::DrawChangingCustomTextWidth(TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z)
{
    RestoreBakArea(pb, baTextResizingArea, true);
    TMindMap* map = AsMindMap(aMap);
    TmmTopic* t = map ? map->LastSelectedTopic() : nullptr;
    // A temporary width of -1 means that no text is being resized. The map needs no null test of
    // its own, as t is null whenever the map is.
    if (!t || map->GetTempCustomTextWidth() == -1 || pb.IsEmpty())
        return;
    const TRect tr = t->GetTextRect(FDpiX, FDpiY, z);
    const TRect rr = t->GetTextResizingRect(z, FDpiX, FDpiY);
    // The patch takes in both the current text box and the previewed one, whichever is larger.
    if (!SaveBakArea(pb, baTextResizingArea, GrowRightBottom(UnionTRect(tr, rr))))
        return;
    TmmPaintBufferUpdate update(pb);
    QPainter& c = pb.Canvas();
    // The nearly opaque white fades the text already drawn underneath, so the newly wrapped text
    // can be read over it.
    FillRectTS(c, rr, TextResizeFillColor);
    DrawFrameLines(pb, ClipTRect(rr, pb.PageRect()), GetAppSetting().SelectedGlyphFrameColor);
    QFont font;
    // ZoomedFont fails when the size falls below one point: 10 points at zoom 0.05 truncates to 0.
    // The box and its frame then remain without text.
    if (!ZoomedFont(t->GetFont(), z, font))
        return;
    c.save();
    c.setFont(font);
    c.setPen(WinColorToQColor(t->GetFont()->GetColor()));
    // A topic with a parent has its text on the left, one without is centred. The text wraps at
    // the width of the previewed box, so the line breaks follow the drag.
    const int align
        = Qt::AlignVCenter | Qt::TextWordWrap | (t->HasParent() ? Qt::AlignLeft : Qt::AlignHCenter);
    c.drawText(TRectToQRect(rr), align, t->GetText().join(QLatin1Char('\n')));
    c.restore();
}
