// TMMPainter: the text layers of a topic — numbering, text, count text and
// tags. Text is drawn with the layout the text routines measure with (see
// TmmTextBlock), in the layer's font scaled by the zoom.

#include "painter/mmPainterU.h"

#include "common/MyUtils.h"
#include "model/topic/TmmTopic.h"
#include "model/types/mtCommonTypesU_Tags.h"
#include "painter/mmPaintModelAccess.h"
#include "painter/mmPaintPrimitives.h"
#include "painter/mmSkinColors.h"

#include <QPaintDevice>
#include <QPainter>
#include <cmath>

namespace {

constexpr TColor32 TagBackgroundColor = 0xFFD2D2D2;
constexpr TColor CountInfoColor = 0x808080; // grey (a Windows colour)
// Gap between two tags: two typographic points.
constexpr float TagSpacingInches = 2.0f / 72.0f;

// The flags the topic text is drawn with (the count text shares them):
// vertically centred, wrapped only at a custom text width, centred
// horizontally only for topics without a parent (the root and floating ones).
int TopicTextAlign(const TmmTopic* t) { return Qt::AlignVCenter | (t->HasParent() ? 0 : Qt::AlignHCenter); }

QRectF ToRectF(const TRect& r) { return QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)); }

// The part of aRect's text that the painter can put on its device: from
// aRect's top-left corner to the right and bottom of the device (and of its
// clip), in the painter's coordinates; at least a pixel. aTop: the first row
// of it the device shows.
QSizeF VisibleFrom(const QPainter& aPainter, const QRectF& aRect, qreal& aTop)
{
    aTop = 0;
    const QPaintDevice* device = aPainter.device();
    if (!device)
        return QSizeF();
    QRectF seen
        = aPainter.combinedTransform().inverted().mapRect(QRectF(0, 0, device->width(), device->height()));
    if (aPainter.hasClipping())
        seen &= aPainter.clipBoundingRect();
    aTop = qMax<qreal>(0, std::floor(seen.top() - aRect.top()));
    return QSizeF(qMax<qreal>(1, seen.right() - aRect.left()), qMax<qreal>(1, seen.bottom() - aRect.top()));
}

} // namespace

int TMMPainter::TopicTextRightRoom(float z)
{
    if (z == 1.0f)
        return 5;
    return int(TmtHelperGeo::Trunc(z > 0 ? float(12 * z) : float(8 * z)));
}

const TmmTextBlock* TMMPainter::TopicTextBlock(
    const TmmPaintContext& aCtx, TmmTopic* t, TmmTopicPaintData& aData, QRectF& aRect)
{
    if (!t->HasText())
        return nullptr;
    QFont font;
    if (!ZoomedFont(t->GetFont(), aCtx.Zoom, font))
        return nullptr;
    if (TopicIsTaskCompleted(t))
        font.setStrikeOut(true);
    const float z = aCtx.Zoom;
    TRect r = TopicTextRect(t, aCtx.DpiX, aCtx.DpiY, z);
    r.Right += TopicTextRightRoom(z);
    r.Bottom += int(TmtHelperGeo::Trunc(float(2 * z)));
    aRect = ToRectF(r);
    // A caption of pages is laid out only as far as the device shows it,
    // centred in the rectangle as it is drawn.
    qreal top = 0;
    const QSizeF visible = aCtx.Canvas ? VisibleFrom(*aCtx.Canvas, aRect, top) : QSizeF();
    return &aData.Text.Get(t->GetText().join(u'\n'), font, aCtx.TextDevice, t->IsCustomTextWidth(),
        aRect.width(), visible, top, aRect.height());
}

void TMMPainter::DrawTopicNumbering(const TmmPaintContext& aCtx, TmmTopic* t, TmmTopicPaintData& aData)
{
    const QString& number = t->Numbering().GetNumberingString();
    if (number.isEmpty())
        return;
    QFont font;
    if (!ZoomedFont(t->GetFont(), aCtx.Zoom, font))
        return;
    const float z = aCtx.Zoom;
    const float left = TopicNumberingStringLeft(t);
    const float top = TopicNumberingStringTop(t);
    const int x = int(TmtHelperGeo::Trunc(z != 1.0f ? float(aCtx.DpiX * left * z) : float(aCtx.DpiX * left)));
    qreal y = int(TmtHelperGeo::Trunc(z != 1.0f ? float(top * aCtx.DpiY * z) : float(top * aCtx.DpiY)));
    // The number is part of the caption's first line: in the same font it
    // starts where that line starts, so both share one baseline (centring the
    // number on the topic on its own put it off the line and, with a taller
    // caption, out of the frame).
    QRectF textRect;
    if (const TmmTextBlock* text = TopicTextBlock(aCtx, t, aData, textRect))
        y = textRect.y() + text->TopOffset(textRect, Qt::AlignVCenter);
    const TmmTextBlock& block = aData.Numbering.Get(number, font, aCtx.TextDevice, false, 0);
    QPainter& c = *aCtx.Canvas;
    c.setPen(WinColorToQColor(t->GetFont()->GetColor()));
    block.Draw(c, QRectF(x, y, 0, 0), 0);
}

void TMMPainter::DrawTopicText(const TmmPaintContext& aCtx, TmmTopic* t, TmmTopicPaintData& aData)
{
    QRectF rect;
    const TmmTextBlock* block = TopicTextBlock(aCtx, t, aData, rect);
    if (!block)
        return;
    QPainter& c = *aCtx.Canvas;
    c.setPen(WinColorToQColor(t->GetFont()->GetColor()));
    block->Draw(c, rect, TopicTextAlign(t));
}

void TMMPainter::DrawTopicCountInfo(const TmmPaintContext& aCtx, TmmTopic* t, TmmTopicPaintData& aData)
{
    if (!TopicHasDocContentCountInfo(t))
        return;
    QFont font;
    if (!ZoomedFont(aCtx.TagsFont, aCtx.Zoom, font))
        return;
    const float z = aCtx.Zoom;
    const bool short_ = PaintIsChineseUI() ? TopicTargetCharCountIsSetButNotAchieved(t)
                                           : TopicTargetWordCountIsSetButNotAchieved(t);
    const TColor color = short_ ? Skin().GetFontColorForErrorMessage() : CountInfoColor;
    TRect r = TopicCountInfoRect(t, aCtx.DpiX, aCtx.DpiY, z);
    r.Right += z == 1.0f ? 2 : int(TmtHelperGeo::Trunc(float(4 * z)));
    r.Bottom += int(TmtHelperGeo::Trunc(float(2 * z)));
    const QRectF rect = ToRectF(r);
    const TmmTextBlock& block = aData.Count.Get(
        TopicCountInfoStringForDrawing(t), font, aCtx.TextDevice, t->IsCustomTextWidth(), rect.width());
    QPainter& c = *aCtx.Canvas;
    c.setPen(WinColorToQColor(color));
    block.Draw(c, rect, TopicTextAlign(t));
}

void TMMPainter::DrawTopicTags(TTopicDrawLayers aDrawLayers, TmmTopic* t, TmmPaintBuffer& pb, float aZoomRate)
{
    if (!t || pb.IsEmpty() || !aDrawLayers.Contains(tdlTags))
        return;
    TmmPaintBufferUpdate update(pb);
    const TmmPaintContext ctx = MakeContext(t->GetMindMap(), pb, aZoomRate, false);
    DrawTopicTagsIn(ctx, t, FCache.ForTopic(t));
}

void TMMPainter::DrawTopicTagsIn(const TmmPaintContext& aCtx, TmmTopic* t, TmmTopicPaintData& aData)
{
    const THashedTagList* tags = t->GetTags();
    if (!tags || !TopicHasAnyTextTags(t))
        return;
    QFont font;
    if (!ZoomedFont(aCtx.TagsFont, aCtx.Zoom, font))
        return;
    const float z = aCtx.Zoom;
    int x = TmtHelperGeo::CanvasXToScreen(TopicTagsLeftF(t), z, aCtx.DpiX);
    const int y = TmtHelperGeo::CanvasYToScreen(TopicTagsTopF(t), z, aCtx.DpiY);
    const int height = TmtHelperGeo::CanvasYToScreen(aCtx.TagHeight, z, aCtx.DpiY);
    const int spacing = TmtHelperGeo::CanvasXToScreen(TagSpacingInches, z, aCtx.DpiX);
    const TTagSizeList& sizes = t->GetTagSizeList();
    const int n = std::min(tags->Count(), int(sizes.size()));
    for (int i = 0; i < n; ++i) {
        const int width = TmtHelperGeo::CanvasXToScreen(sizes[size_t(i)].cx, z, aCtx.DpiX);
        const TRect r { x, y, x + width, y + height };
        DrawTagBackground(aCtx, t, r);
        DrawTopicTag(aCtx, t, aData, i, r);
        x += width + spacing;
    }
}

void TMMPainter::DrawTopicTag(
    const TmmPaintContext& aCtx, TmmTopic* t, TmmTopicPaintData& aData, int aIdx, const TRect& aRect)
{
    QFont font;
    if (!ZoomedFont(aCtx.TagsFont, aCtx.Zoom, font))
        return;
    const TmmTextBlock& block
        = aData.Tag(size_t(aIdx)).Get(t->GetTags()->Get(aIdx), font, aCtx.TextDevice, false, 0);
    QPainter& c = *aCtx.Canvas;
    c.setPen(WinColorToQColor(aCtx.TagsFont->GetColor()));
    block.Draw(c, ToRectF(aRect), Qt::AlignHCenter);
}

void TMMPainter::DrawTagBackground(const TmmPaintContext& aCtx, TmmTopic* t, const TRect& aRect)
{
    QPainter& c = *aCtx.Canvas;
    const TmmShapeFrameType type = t->GetFrameType();
    // On a framed, filled topic the grey tag gets a white rim so that it stands
    // out from the fill.
    const bool rim = (type == sftNoneStandard || type >= sftRect) && t->GetBgColor() != clNone32;
    const TRect grey
        = rim ? TRect { aRect.Left + 1, aRect.Top + 1, aRect.Right - 1, aRect.Bottom - 1 } : aRect;
    FillOutline(c, RoundRectPath(grey, 6), QBrush(Color32ToQColor(TagBackgroundColor)));
    if (rim)
        StrokeOutline(c, RoundRectPath(aRect, 6), 1, Qt::white);
}
