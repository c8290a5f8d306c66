// TMMPainter: one topic, layer by layer — the frame (shape, shadow, fill,
// outline), icons, picture, folding button and task box. The text layers are
// in mmPainterTopicText.cpp.

#include "painter/mmPainterU.h"

#include "common/MyUtils.h"
#include "model/glyphs/TmmParentLink.h"
#include "model/map/mmMindMapBaseU.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicImageU.h"
#include "model/types/mmIconU.h"
#include "painter/mmPaintModelAccess.h"
#include "painter/mmPaintPrimitives.h"

#include <algorithm>

namespace {

constexpr TColor32 FoldingButtonColor = 0xFFC0A8A0;

// A topic counts only if it has a link object and also a parent. DrawTopicShape asks this to
// decide how an underline is stroked.
bool HasTaperedParentLink(const TmmTopic* t)
{
    const TmmParentLink* link = t->GetParentLink();
    if (!link || !t->HasParent())
        return false;
    const TmmParentLinkType type = link->GetmmParentLinkType();
    return type == mslStraightTapered || type == mslCurveTapered;
}

// Builds the fill and stroke outlines of a frame type on aRect (page pixels),
// and the shadow region of the stroke outline.
// aText: the caption's rectangle, which rounded corners keep out of.
void BuildFrameOutlines(
    TmmTopicPaintData& d, TmmShapeFrameType aType, const TRect& r, const TRect& aText, qreal aPenWidth)
{
    // All three paths are emptied first because the cases below set only what their shape needs. A
    // path left empty tells DrawTopicShape to skip that step, so sftNoFrame gets a fill but
    // neither outline nor shadow.
    d.FillPath = QPainterPath();
    d.StrokePath = QPainterPath();
    d.ShadowPath = QPainterPath();
    switch (aType) {
    case sftNoFrame:
        d.FillPath = PolygonPath(RectCorners(r), true);
        break;
    case sftUnderLine:
        d.FillPath = PolygonPath(RectCorners(r), true);
        // The underline is an open path, hence the false here and in ShadowPath. With Left 10,
        // Right 110 and Bottom 40 it runs from (10, 40) to (111, 40), while the fill is still the
        // whole rectangle.
        d.StrokePath
            = PolygonPath(QPolygonF({ QPointF(r.Left, r.Bottom), QPointF(r.Right + 1, r.Bottom) }), false);
        d.ShadowPath = ShadowPath(d.StrokePath, false, aPenWidth);
        break;
    case sftRect:
        d.FillPath = PolygonPath(RectCorners(r), true);
        d.StrokePath = d.FillPath;
        d.ShadowPath = ShadowPath(d.StrokePath, true, aPenWidth);
        break;
    case sftRoundedRect:
        d.FillPath = RoundRectPath(r, 10, &aText);
        d.StrokePath = d.FillPath;
        d.ShadowPath = ShadowPath(d.StrokePath, true, aPenWidth);
        break;
    case sftEllipse:
    case sftRound:
        d.FillPath = EllipsePath(r);
        d.StrokePath = d.FillPath;
        d.ShadowPath = ShadowPath(d.StrokePath, true, aPenWidth);
        break;
    // These types leave all three paths empty, so the frame layer draws nothing for them.
    case sftNoneStandard:
    case sftDiamond:
    case sftOctangle:
    case sftHexagon:
    case sftZigzag:
    case sftWaved:
        break;
    }
}

// A negative d shrinks the rectangle, which DrawTopicIcons relies on below 130 pixels per inch.
// For example, d = -2 turns 10..26 into 12..24.
TRect InflatedBy(const TRect& r, int d) { return { r.Left - d, r.Top - d, r.Right + d, r.Bottom + d }; }

} // namespace

// ---------------------------------------------------------------- entry points

void TMMPainter::DrawTopic(
    TmmTopic* t, TmmPaintBuffer& pb, float z, bool UseWhiteBgColor, TTopicDrawLayers aDrawLayers)
{
    if (!t || pb.IsEmpty())
        return;
    // The update object lives until the end of the function, so it outlasts all drawing done
    // through ctx.
    TmmPaintBufferUpdate update(pb);
    const TmmPaintContext ctx = MakeContext(t->GetMindMap(), pb, z, UseWhiteBgColor);
    DrawTopicIn(ctx, t, aDrawLayers);
}

// Shared body of DrawTopics and DrawTopicsTaskInfo, which differ only in the member function
// passed as aDrawer. It filters the list, sets up one context for the whole pass and hands both to
// aDrawer. A null list or an empty buffer returns before the flush as well.
void TMMPainter::DrawVisibleTopicsOf(const TmtGlyphList* aList, TmmPaintBuffer& pb, float z, bool aFlush,
    bool UseWhiteBgColor, TTopicDrawLayers aDrawLayers, TTopicListDrawer aDrawer)
{
    if (!aList || pb.IsEmpty())
        return;
    TmmTopicVector topics;
    // Glyphs that are not topics are passed over, as are invisible topics. List order is kept, so
    // where topics overlap the later one is painted on top.
    for (TmtGlyph* g : *aList)
        if (auto* t = dynamic_cast<TmmTopic*>(g); t && t->GetIsVisible())
            topics.push_back(t);
    // The context is made from the first topic, so an empty vector must not get in here. The flush
    // below still runs in that case.
    if (!topics.empty()) {
        // The inner block ends the update before pb.Flush is called.
        TmmPaintBufferUpdate update(pb);
        // One context serves the whole pass, so map-wide settings such as the background colour
        // come from the first topic's map. The topics in a list are expected to share that map.
        const TmmPaintContext ctx = MakeContext(topics.front()->GetMindMap(), pb, z, UseWhiteBgColor);
        (this->*aDrawer)(ctx, topics, aDrawLayers);
    }
    if (aFlush) {
        // The flushed area is that of the whole list, not just of the topics drawn. It is measured
        // unzoomed and then scaled to page pixels.
        TRect r = aList->GetRect(FDpiX, FDpiY, false);
        TmtHelperGeo::ZoomRect(r, z);
        pb.Flush(TRectToQRect(r));
    }
}

void TMMPainter::DrawTopics(const TmtGlyphList* aList, TmmPaintBuffer& pb, float z, bool aFlush,
    bool UseWhiteBgColor, TTopicDrawLayers aDrawLayers)
{
    DrawVisibleTopicsOf(aList, pb, z, aFlush, UseWhiteBgColor, aDrawLayers, &TMMPainter::DrawTopicList);
}

void TMMPainter::DrawTopicsTaskInfo(const TmtGlyphList* aList, TmmPaintBuffer& pb, float z, bool aFlush,
    bool UseWhiteBgColor, TTopicDrawLayers aDrawLayers)
{
    DrawVisibleTopicsOf(
        aList, pb, z, aFlush, UseWhiteBgColor, aDrawLayers, &TMMPainter::DrawTopicTaskInfoList);
}

void TMMPainter::DrawTopicList(
    const TmmPaintContext& aCtx, const TmmTopicVector& aTopics, TTopicDrawLayers aLayers)
{
    for (TmmTopic* t : aTopics)
        DrawTopicIn(aCtx, t, aLayers);
}

void TMMPainter::DrawTopicTaskInfoList(
    const TmmPaintContext& aCtx, const TmmTopicVector& aTopics, TTopicDrawLayers aLayers)
{
    if (!aCtx.TaskInfoVisible)
        return;
    for (TmmTopic* t : aTopics)
        DrawTopicTaskInfoIn(aCtx, t, aLayers);
}

// Draws the requested layers from back to front: each later call paints over the earlier ones, so
// the order of these tests is the stacking order. The frame must come first because its fill would
// cover the rest, and the folding button comes last. The task box is not part of this pass; it has
// its own in DrawTopicTaskInfoIn.
void TMMPainter::DrawTopicIn(const TmmPaintContext& aCtx, TmmTopic* t, TTopicDrawLayers aLayers)
{
    // One cache entry per topic is passed to the layers, which keep their outlines, scaled
    // pictures and text layouts in it between paints.
    TmmTopicPaintData& data = FCache.ForTopic(t);
    if (aLayers.Contains(tdlFrame))
        DrawTopicShape(aCtx, t, data);
    if (aLayers.Contains(tdlIcons) && t->HasIcon())
        DrawTopicIcons(aCtx, t, data, false);
    if (aLayers.Contains(tdlIndicatorIcons) && TopicHasIndicatorIcons(t))
        DrawTopicIcons(aCtx, t, data, true);
    if (aLayers.Contains(tdlImage) && aCtx.ImageVisible && t->HasImage())
        DrawTopicImage(aCtx, t, data);
    if (aLayers.Contains(tdlNumbering) && aCtx.NumberingVisible)
        DrawTopicNumbering(aCtx, t, data);
    if (aLayers.Contains(tdlText))
        DrawTopicText(aCtx, t, data);
    if (aLayers.Contains(tdlCountInfo))
        DrawTopicCountInfo(aCtx, t, data);
    if (aLayers.Contains(tdlTags))
        DrawTopicTagsIn(aCtx, t, data);
    if (aLayers.Contains(tdlFoldingBtn) && TopicHasChildVisibleInFilter(t))
        DrawTopicFoldingButton(aCtx, t);
}

void TMMPainter::DrawTopicTaskInfoIn(const TmmPaintContext& aCtx, TmmTopic* t, TTopicDrawLayers aLayers)
{
    // With neither task layer requested, the cache is not touched at all.
    if (!aLayers.Contains(tdlTaskInfoBg) && !aLayers.Contains(tdlTaskInfoString))
        return;
    TmmTopicPaintData& data = FCache.ForTopic(t);
    DrawTopicTaskInfo(aCtx, t, data, aLayers);
}

// ---------------------------------------------------------------- tdlFrame

void TMMPainter::DrawTopicShape(const TmmPaintContext& aCtx, TmmTopic* t, TmmTopicPaintData& aData)
{
    const float z = aCtx.Zoom;
    const TColor32 topicBg = t->GetBgColor();
    // The first match wins: white if the caller forces it, then the topic's own colour, then the
    // map's. A colour of 0 means not set here, and white remains if both are 0.
    TColor32 fill = 0xFFFFFFFF;
    if (aCtx.UseWhiteBgColor)
        fill = 0xFFFFFFFF;
    else if (topicBg != 0)
        fill = topicBg;
    else if (aCtx.MapBgColor != 0)
        fill = aCtx.MapBgColor;

    const float frameWidth = t->GetFrameWidth();
    qreal pen = 1;
    // The width is cut to whole pixels before the zoom is applied, not after. At 96 pixels per
    // inch a width of 0.02 gives 1.92, so 1, and at zoom 2 the pen is 2 rather than 3.
    if (frameWidth != -1 && frameWidth > 0)
        pen = qreal(TmtHelperGeo::Trunc(float(frameWidth * aCtx.DpiX)));
    // Widths of -1 and 0 skip both tests and so keep a one-pixel pen at every zoom.
    if (z != 1.0f && frameWidth != -1 && frameWidth != 0)
        pen *= z;

    // The frame rectangle arrives unzoomed and is scaled here, whereas TopicTextRect takes the
    // zoom itself. Its result must not be scaled again.
    TRect r = t->GetFrameRect(aCtx.DpiX, aCtx.DpiY);
    TmtHelperGeo::ZoomRect(r, z);
    const TRect text = TopicTextRect(t, aCtx.DpiX, aCtx.DpiY, z);
    const TmmShapeFrameType type = t->GetFrameType();
    const auto same = [](const TRect& a, const TRect& b) {
        return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
    };
    // The outlines are rebuilt only when one of these four values has changed. Zoom and resolution
    // need no test of their own, since they act through the rectangles and the pen. Colours are
    // left out because the paths hold geometry only. Anything new that BuildFrameOutlines depends
    // on must be compared and stored here too, or old outlines stay in use.
    if (!same(r, aData.FrameRect) || !same(text, aData.TextRect) || aData.FrameType != int(type)
        || aData.PenWidth != pen) {
        BuildFrameOutlines(aData, type, r, text, pen);
        aData.FrameRect = r;
        aData.TextRect = text;
        aData.FrameType = int(type);
        aData.PenWidth = pen;
    }

    QPainter& c = *aCtx.Canvas;
    // The shadow goes down first so that fill and outline cover it. It depends on the stroke path,
    // so a topic without an outline casts none.
    if (!aData.StrokePath.isEmpty())
        DrawShadow(aCtx, aData.ShadowPath);
    // This tests the topic's own colour, not the chosen fill, so a topic set to clNone32 stays
    // unfilled even when white is forced.
    if (!aData.FillPath.isEmpty() && topicBg != clNone32) {
        const QColor fillColor = Color32ToQColor(fill);
        // A topic filled in the map's background colour stays flat, so it blends into the page
        // instead of showing a gradient.
        if (aCtx.GradientOn && fill != aCtx.MapBgColor)
            FillOutline(c, aData.FillPath,
                QBrush(WhiteGradient(aData.FillPath.boundingRect(), aCtx.GradientAngle, fillColor)));
        else
            FillOutline(c, aData.FillPath, QBrush(fillColor));
    }
    if (aData.StrokePath.isEmpty())
        return;
    const QColor frameColor = Color32ToQColor(t->GetFrameColor());
    if (type == sftUnderLine && HasTaperedParentLink(t)) {
        // Under a tapered link the underline is thickened by half a pixel up
        // and down, so it meets the wide end of the wedge.
        StrokeOutline(c, aData.StrokePath.translated(0, -0.5), pen, frameColor);
        StrokeOutline(c, aData.StrokePath.translated(0, 0.5), pen, frameColor);
    } else if (type != sftNoFrame) {
        StrokeOutline(c, aData.StrokePath, pen, frameColor);
    }
}

// ---------------------------------------------------------------- icons and picture

void TMMPainter::DrawTopicIcons(
    const TmmPaintContext& aCtx, TmmTopic* t, TmmTopicPaintData& aData, bool aIndicator)
{
    const TmmIconList* icons = aIndicator ? t->GetIndicatorIcons() : t->GetIcons();
    if (!icons)
        return;
    const float z = aCtx.Zoom;
    const int s = int(TmtHelperGeo::Trunc(float(aCtx.IconSize * z)));
    // Icon bitmaps are designed for 130 pixels per inch.
    int scaled = s;
    // At 96 pixels per inch an icon of 16 becomes 16 * 96 / 130 = 11.8, rounded to 12.
    if (aCtx.DpiX != 130)
        scaled = int(qRound(double(s) * aCtx.DpiX / 130.0));
    // Half the difference goes on each side, so the icon keeps its centre: 12 against 16 gives -2.
    // Division drops the half of an odd difference, so -3 gives -1.
    const int grow = (scaled - s) / 2;
    std::vector<TmmScaledPicture>& pictures = aIndicator ? aData.IndicatorIcons : aData.Icons;
    // The list only grows. Slot i belongs to icon i, and icons skipped below still use up their
    // index.
    if (pictures.size() < size_t(icons->Count()))
        pictures.resize(size_t(icons->Count()));
    QPainter& c = *aCtx.Canvas;
    for (int i = 0; i < icons->Count(); ++i) {
        const TmmIcon* icon = icons->Items(i);
        if (!icon)
            continue;
        const TRect base = aIndicator ? TopicIndicatorIconRect(t, i, aCtx.DpiX, aCtx.DpiY, z)
                                      : TopicIconRect(t, i, aCtx.DpiX, aCtx.DpiY, z);
        const TRect r = InflatedBy(base, grow);
        // A negative grow can leave nothing of a small rectangle.
        if (IsTRectEmpty(r))
            continue;
        QImage source;
        // A legacy icon brings its own bitmap. Other icons are looked up by group and name, at the
        // pixel size worked out above.
        if (icon->IsLegacyIcon()) {
            if (icon->Bitmap() && !icon->Bitmap()->Empty())
                source = icon->Bitmap()->Image();
        } else {
            source
                = FCache.IconImage(aCtx.IconGroups, int(icon->UserIconGroupType()), icon->IconName(), scaled);
        }
        if (source.isNull())
            continue;
        // The size asked for is that of the rectangle, which may differ from scaled through the
        // halving of grow.
        const QImage& image = pictures[size_t(i)].Get(source, QSize(r.Width(), r.Height()));
        c.drawImage(QPoint(r.Left, r.Top), image);
    }
}

void TMMPainter::DrawTopicImage(const TmmPaintContext& aCtx, TmmTopic* t, TmmTopicPaintData& aData)
{
    const TmmTopicImage* picture = t->GetImage();
    if (!picture || !picture->Bitmap() || picture->Bitmap()->Empty())
        return;
    const TRect r = TopicImageRect(t, aCtx.DpiX, aCtx.DpiY, aCtx.Zoom);
    if (IsTRectEmpty(r))
        return;
    const TmtBitmap32& bmp = *picture->Bitmap();
    const QSize size(r.Width(), r.Height());
    // A copy at the size shown is kept only up to the pixels of a large
    // screen; a picture zoomed beyond is scaled as it is drawn, within the clip.
    constexpr qint64 MaxKeptPixels = 4 << 20;
    // The limit is 4,194,304 pixels: 2560 x 1600 is kept, 3840 x 2160 is not. Widening to 64 bits
    // before multiplying matters, as a picture zoomed to 50000 x 50000 would overflow an int.
    const bool keep = qint64(size.width()) * size.height() <= MaxKeptPixels;
    QPainter& c = *aCtx.Canvas;
    // Mode, opacity and render hint set below would otherwise carry over to the layers drawn next.
    c.save();
    // Source mode replaces the pixels beneath instead of blending with them. Otherwise the
    // bitmap's alpha becomes the opacity, for example 128 / 255, about 0.5.
    if (bmp.DrawMode() == dmOpaque)
        c.setCompositionMode(QPainter::CompositionMode_Source);
    else
        c.setOpacity(bmp.MasterAlpha() / 255.0);
    if (keep)
        c.drawImage(QPoint(r.Left, r.Top), aData.Picture.Get(bmp.Image(), size));
    else {
        // Assigning an empty picture drops the copy kept from a smaller zoom, so its memory is not
        // held while it is of no use.
        aData.Picture = TmmScaledPicture();
        // Here the painter does the scaling, and without this hint Qt would use its fast, blocky
        // method.
        c.setRenderHint(QPainter::SmoothPixmapTransform);
        c.drawImage(QRect(QPoint(r.Left, r.Top), size), bmp.Image());
    }
    c.restore();
}

// ---------------------------------------------------------------- folding button

void TMMPainter::DrawTopicFoldingButton(const TmmPaintContext& aCtx, TmmTopic* t)
{
    TRect r = TopicFoldingRect(t, aCtx.DpiX, aCtx.DpiY);
    TmtHelperGeo::ZoomRect(r, aCtx.Zoom);
    if (IsTRectEmpty(r))
        return;
    QPainter& c = *aCtx.Canvas;
    const QPainterPath ellipse = EllipsePath(r);
    // The white disc hides whatever was drawn beneath the button, so the sign stays readable.
    FillOutline(c, ellipse, QBrush(Qt::white));
    StrokeOutline(c, ellipse, 1, Color32ToQColor(FoldingButtonColor));
    // Half the width also places the minus vertically, which centres it only in a square
    // rectangle. With Left 100 and Right 112, h is 6 and the minus runs from 102 to 109.
    const int h = (r.Right - r.Left) / 2;
    HorzLineTS(c, r.Left + 2, r.Top + h, r.Right - 3, FoldingButtonColor); // minus
    if (!t->GetIsExpanded())
        VertLineTS(c, r.Left + h, r.Top + 2, r.Bottom - 3, FoldingButtonColor); // plus
}

// ---------------------------------------------------------------- task box

void TMMPainter::DrawTopicTaskInfo(
    const TmmPaintContext& aCtx, TmmTopic* t, TmmTopicPaintData& aData, TTopicDrawLayers aLayers)
{
    // Without text there is no box either, even if only the background layer is asked for.
    const QString text = TopicTaskInfoString(t);
    if (text.isEmpty())
        return;
    const float z = aCtx.Zoom;
    const TRect r = TopicTaskInfoRect(t, aCtx.DpiX, aCtx.DpiY, z);
    QPainter& c = *aCtx.Canvas;
    if (aLayers.Contains(tdlTaskInfoBg) && !IsTRectEmpty(r)) {
        c.save();
        c.setCompositionMode(QPainter::CompositionMode_Source);
        // The alpha is forced to full and the pixels are replaced, so nothing below shows through
        // the box.
        c.fillRect(TRectToQRect(r), Color32ToQColor(aCtx.TextMarkersColor | 0xFF000000u));
        c.restore();
        FrameRectTS(c, r, aCtx.TextMarkersFrameColor);
    }
    if (!aLayers.Contains(tdlTaskInfoString))
        return;
    QFont font;
    if (!ZoomedFont(aCtx.TextMarkersFont, z, font))
        return;
    // The offsets follow the zoom but are cut to whole pixels: 1 and 2 at zoom 1, 1 and 3 at 1.5,
    // both 0 at 0.4.
    const auto t1 = int(TmtHelperGeo::Trunc(float(1 * z)));
    const auto t2 = int(TmtHelperGeo::Trunc(float(2 * z)));
    // Both sides move right by t2, so the width is unchanged. The top moves by t1 and the bottom
    // by t2, which lowers the vertically centred text by 1.5 pixels at zoom 1.
    const QRectF textRect(QPointF(r.Left + t2, r.Top + t1), QPointF(r.Right + t2, r.Bottom + t2));
    const TmmTextBlock& block = aData.TaskInfo.Get(text, font, aCtx.TextDevice, false, 0);
    c.setPen(WinColorToQColor(aCtx.TextMarkersFont->GetColor()));
    block.Draw(c, textRect, Qt::AlignVCenter);
}
