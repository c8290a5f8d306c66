// TMMPainter: relationship lines (straight lines and Bezier curves with their
// caps, dash style and caption) and their overlays: the handles of the
// selected line and the line being added. Lines are drawn after all topics,
// so they lie above them. A caption runs either horizontally at the middle of
// the line or glyph by glyph along the curve.

#include "painter/mmPainterU.h"

#include "common/MyUtils.h"
#include "common/MyUtilsGeo.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/map/TMindMap.h"
#include "model/map/mmMapCompanionsU.h"
#include "model/map/mmMindMapBaseU.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"
#include "painter/mmPaintPrimitives.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

// Stands in when a link's own line width is zero or negative, in the finished line and in the drag
// preview alike; both then scale it by the zoom.
constexpr qreal DefaultLinkWidth = 2.5;
constexpr TColor32 HandleLineColor = 0xFF000000;
constexpr TColor32 HandleMarkerColor = 0xFFFF0000;
constexpr TColor32 AddingLinkFrameColor = 0xFFF9B979;
// The top byte is the alpha: 0x78 is 120 of 255, so the picture shows through the line being added
// or dragged.
constexpr TColor32 AddingLinkLineColor = 0x780000FF;

// An aAlpha of -1 keeps the alpha the colour already has; any other value replaces it, clamped to
// 0..255. So 0xFF112233 with 128 gives 0x80112233, and 300 counts as 255.
TColor32 WithAlpha(TColor32 aColor, int aAlpha)
{
    if (aAlpha == -1)
        return aColor;
    return (aColor & 0x00FFFFFFu) | (TColor32(std::clamp(aAlpha, 0, 255)) << 24);
}

// A style not listed here is drawn solid.
Qt::PenStyle PenStyleOf(TDashStyle aStyle)
{
    switch (aStyle) {
    case DashStyleDash:
        return Qt::DashLine;
    case DashStyleDot:
        return Qt::DotLine;
    case DashStyleDashDot:
        return Qt::DashDotLine;
    case DashStyleDashDotDot:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}

// The cap at aTip of a line arriving from aFrom: an open arrow (arms from the
// tip to (-3, +-2) pen widths), a round anchor (a dot of two pen widths) or nothing.
void DrawCap(
    QPainter& c, TLineCap aCap, const QPointF& aTip, const QPointF& aFrom, qreal aWidth, const QColor& aColor)
{
    // Only the length is taken from this line. When both points coincide there is no direction to
    // turn the cap to, and the divisions below would be by zero, so no cap is drawn.
    const QLineF dir(aTip, aFrom);
    if (dir.length() <= 0)
        return;
    // The unit vector from the tip back along the line; turned by a quarter it becomes (-uy, ux),
    // which spreads the arrow's arms.
    const qreal ux = (aFrom.x() - aTip.x()) / dir.length();
    const qreal uy = (aFrom.y() - aTip.y()) / dir.length();
    if (aCap == LineCapArrowAnchor) {
        QPen pen(aColor, aWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        c.setPen(pen);
        c.setBrush(Qt::NoBrush);
        // With the tip at (0,0), aFrom at (10,0) and a width of 2, back is (6,0) and side is
        // (0,4), so the arrow runs from (6,4) through the tip to (6,-4).
        const QPointF back(aTip.x() + ux * 3 * aWidth, aTip.y() + uy * 3 * aWidth);
        const QPointF side(-uy * 2 * aWidth, ux * 2 * aWidth);
        QPainterPath arrow;
        arrow.moveTo(back + side);
        arrow.lineTo(aTip);
        arrow.lineTo(back - side);
        c.drawPath(arrow);
    } else if (aCap == LineCapRoundAnchor) {
        c.setPen(Qt::NoPen);
        c.setBrush(aColor);
        c.drawEllipse(aTip, aWidth, aWidth);
    }
}

} // namespace

// ---------------------------------------------------------------- text along a curve

QPointF TMMPainter::PathMidPoint(const QPainterPath& aPath)
{
    // Goes through percentAtLength because on a Bezier curve the percentage follows the curve's
    // parameter, not its length; 0.5 would miss the middle when the control points are uneven.
    return aPath.pointAtPercent(aPath.percentAtLength(aPath.length() / 2));
}

// Walks along aPath and sets each character upright on the curve at its own middle. The painter's
// font must be set before the call, since all widths come from it. aAlignment 1 pushes the text to
// the end of the path, 2 centres it, and other values start it at the beginning.
void TMMPainter::RenderTextAlongPath(QPainter& c, const QString& aText, const QColor& aColor, bool aReverse,
    int aAlignment, const QPainterPath& aPath)
{
    const QFontMetricsF fm(c.font());
    QString text = aText;
    // The walk below places characters in string order from the path's start, so text to be read
    // from the other end has to be turned round first.
    if (aReverse)
        std::reverse(text.begin(), text.end());
    const int length = int(aPath.length());
    const qreal textWidth = fm.horizontalAdvance(text);
    const qreal space = fm.horizontalAdvance(QLatin1Char(' '));
    int pad = 0;
    // Alignment is done with whole leading blanks, so it is exact only to the width of one blank.
    // On a path of 200 with a text of 80 and a blank of 4, alignment 1 gives 30 blanks and
    // alignment 2 gives 15.
    if (space > 0 && aAlignment == 1)
        pad = int((length - int(textWidth)) / space);
    else if (space > 0 && aAlignment == 2)
        pad = int(((length - int(textWidth)) / 2) / space);
    // A caption longer than its curve starts at the curve's start, unpadded.
    if (pad > 0)
        text = QString(pad, QLatin1Char(' ')) + text;
    c.save();
    c.setPen(aColor);
    qreal at = 0;
    for (QChar ch : text) {
        const qreal w = fm.horizontalAdvance(ch);
        const qreal mid = at + w / 2;
        // A character whose middle would lie beyond the end of the curve has no point to stand on;
        // it and the rest of the text are left out.
        if (mid > aPath.length())
            break;
        // Blanks, the padding included, draw nothing but still move the position on.
        if (!ch.isSpace()) {
            const qreal t = aPath.percentAtLength(mid);
            const QPointF p = aPath.pointAtPercent(t);
            c.save();
            c.translate(p);
            // Path angles count counter-clockwise while the painter rotates clockwise, hence the
            // minus sign.
            c.rotate(-aPath.angleAtPercent(t));
            // The origin is now the point on the curve. Half the width to the left centres the
            // character there, and lifting the baseline by the descent and one more pixel keeps
            // the text above the middle of the line.
            c.drawText(QPointF(-w / 2, -fm.descent() - 1), QString(ch));
            c.restore();
        }
        at += w;
    }
    c.restore();
}

// ---------------------------------------------------------------- lines

void TMMPainter::DrawExtraLinks(const TmmPaintContext& aCtx, const TmmExtraLinkVector& aList)
{
    // Null when the map is of another class; task dependencies are then drawn without asking for
    // their visibility.
    auto* map = dynamic_cast<TMindMap*>(aCtx.Map);
    if (!aCtx.Canvas)
        return;
    // On the screen's back buffer points stay inside the page; other devices
    // draw the page as it is.
    const QSize page = aCtx.Buffer ? aCtx.Buffer->PageRect().size() : QSize();
    for (TmmExtraLink* link : aList) {
        if (link->IsTaskDependency() && map && !map->IsTaskRelationVisible())
            continue;
        // An alpha of -1 leaves each line the alpha of its own colour.
        DrawExtraLink(*aCtx.Canvas, link, aCtx.Zoom, -1, page);
    }
}

// Converts a point in inches to pixels at zoom z. The point is fitted to the page only when
// aPageSize is valid and not empty, so a default QSize turns that off. The overlays pass the
// buffer's page size, as DrawExtraLinks does, so that the handles meet the ends of the drawn line.
QPoint TMMPainter::LinkPixelPoint(const TFloatPoint& p, const QSize& aPageSize, float z) const
{
    const TPoint t = InchPointToPixels(p, z);
    int x = t.X;
    int y = t.Y;
    if (aPageSize.isValid() && !aPageSize.isEmpty())
        TmtHelperGeo::EnsurePtInsideBmp(aPageSize, x, y);
    return { x, y };
}

// Draws one line in three steps: the stroke with its caps, the caption's path stored in the link,
// and the caption itself. All points are in zoomed pixels, and painter changes are undone by the
// save and restore pairs. Link types other than straight and Bezier draw nothing.
void TMMPainter::DrawExtraLink(QPainter& c, TmmExtraLink* aLink, float z, int Alpha, const QSize& aPageSize)
{
    if (!aLink || !aLink->CanShow())
        return;
    if (aLink->GetLinkType() != eltStraight && aLink->GetLinkType() != eltBezier)
        return;
    const bool bezier = aLink->GetLinkType() == eltBezier;
    const QPointF s = LinkPixelPoint(aLink->GetSourcePoint(), aPageSize, z);
    const QPointF t = LinkPixelPoint(aLink->GetTargetPoint(), aPageSize, z);
    // For a straight line the control points stay on the ends, so the four points stored below are
    // defined for both types.
    QPointF sc = s, tc = t;
    QPainterPath path(s);
    if (bezier) {
        sc = LinkPixelPoint(aLink->GetSourceCtrlPoint(), aPageSize, z);
        tc = LinkPixelPoint(aLink->GetTargetCtrlPoint(), aPageSize, z);
        path.cubicTo(sc, tc, t);
    } else {
        path.lineTo(t);
    }
    qreal width = aLink->GetLineWidth() > 0 ? aLink->GetLineWidth() : DefaultLinkWidth;
    if (z != 1.0f)
        width *= z;
    const QColor color = Color32ToQColor(WithAlpha(aLink->GetColor(), Alpha));

    // The caption path runs from the end with the smaller x.
    const bool reversed = s.x() > t.x() || (!bezier && s.x() == t.x());
    QPainterPath captionPath = path;
    // Going the other way along the same curve means swapping the control points as well as the
    // ends. Without this a caption on a line drawn from right to left would stand upside down.
    if (reversed) {
        captionPath = QPainterPath(t);
        if (bezier)
            captionPath.cubicTo(tc, sc, s);
        else
            captionPath.lineTo(s);
    }
    // A reference into the link, so drawing updates the link itself, even when it has no caption.
    // The coordinates carry 16 fractional bits: pixel 10 is stored as 655360. A straight line from
    // s to t is stored as s, s, t, t.
    TArrayOfFixedPoint& fixed = aLink->CaptionDrawingPath();
    const QPointF pts[4] = { reversed ? t : s, reversed ? tc : sc, reversed ? sc : tc, reversed ? s : t };
    fixed.resize(4);
    for (int i = 0; i < 4; ++i)
        fixed[size_t(i)] = { TFixed(pts[i].x() * 65536), TFixed(pts[i].y() * 65536) };

    c.save();
    c.setRenderHint(QPainter::Antialiasing);
    // Flat caps end the stroke at the end points; any arrow or dot is added by DrawCap.
    QPen pen(color, width, PenStyleOf(aLink->GetDashStyle()), Qt::FlatCap, Qt::RoundJoin);
    c.setPen(pen);
    c.setBrush(Qt::NoBrush);
    c.drawPath(path);
    // A Bezier curve leaves its end towards the nearest control point, so that point gives the cap
    // its direction; a straight line uses its other end.
    DrawCap(c, aLink->GetStartCap(), s, bezier ? sc : t, width, color);
    DrawCap(c, aLink->GetEndCap(), t, bezier ? tc : s, width, color);
    c.restore();

    const QString caption = aLink->GetCaption();
    if (caption.isEmpty() || !aLink->GetFont())
        return;
    // A straight line has its caption horizontal whatever the setting says; the setting only
    // decides for Bezier curves.
    if (!bezier || GetAppSetting().HorzRelationCaption) {
        // Horizontal, centred on the middle of the line, in the unzoomed font.
        const QPointF mid = PathMidPoint(path);
        c.save();
        c.setFont(aLink->GetFont()->ToQFont());
        const QFontMetrics fm(c.font());
        const QRect tr = fm.boundingRect(caption);
        const QRect box(
            int(mid.x()) - tr.width() / 2, int(mid.y()) - tr.height() / 2, tr.width(), tr.height());
        c.setPen(WinColorToQColor(aLink->GetFont()->GetColor()));
        c.drawText(box, Qt::AlignCenter | Qt::TextExpandTabs, caption);
        c.restore();
        return;
    }
    QFont font;
    if (!ZoomedFont(aLink->GetFont(), z, font))
        return;
    c.save();
    c.setRenderHint(QPainter::Antialiasing);
    c.setFont(font);
    QColor fc = WinColorToQColor(aLink->GetFont()->GetColor());
    // The caption fades with the line when an alpha is given; with -1 the font colour is used as
    // it is.
    if (Alpha != -1)
        fc.setAlpha(std::clamp(Alpha, 0, 255));
    // 2 centres the caption on captionPath, which runs from the smaller x so that the text reads
    // from left to right.
    RenderTextAlongPath(c, caption, fc, mtHelper->IsOSArabicLang(), 2, captionPath);
    c.restore();
}

// ---------------------------------------------------------------- overlays of lines

void TMMPainter::DrawExtraLinkSelectedStatus(TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z)
{
    // Comes before the early returns, so the area kept for the last handles is put back even when
    // no line is selected now.
    RestoreBakArea(pb, baSelectedExtraLinkStatusArea, true);
    auto* map = dynamic_cast<TMindMap*>(aMap);
    TmmExtraLink* link = map ? map->GetSelectedExtraLink() : nullptr;
    if (!link || !link->GetIsSelected() || !link->CanShow() || pb.IsEmpty())
        return;
    const bool bezier = link->HasControlPoints();
    const QPoint s = LinkPixelPoint(link->GetSourcePoint(), pb.PageRect().size(), z);
    const QPoint t = LinkPixelPoint(link->GetTargetPoint(), pb.PageRect().size(), z);
    // Without control points these repeat the ends and leave the bounds below unchanged.
    const QPoint sc = bezier ? LinkPixelPoint(link->GetSourceCtrlPoint(), pb.PageRect().size(), z) : s;
    const QPoint tc = bezier ? LinkPixelPoint(link->GetTargetCtrlPoint(), pb.PageRect().size(), z) : t;
    // About twice the marker radius r used below: at 96 dpi the margin is 9 pixels and r is just
    // under 5, so markers centred on the outermost points stay inside the saved area.
    const int margin = int(float(FDpiX) * 0.10416f);
    const int left = std::min({ s.x(), t.x(), sc.x(), tc.x() }) - margin;
    const int top = std::min({ s.y(), t.y(), sc.y(), tc.y() }) - margin;
    const int right = std::max({ s.x(), t.x(), sc.x(), tc.x() }) + margin;
    const int bottom = std::max({ s.y(), t.y(), sc.y(), tc.y() }) + margin;
    // The picture has to be saved before anything is drawn over it; if that fails, no handles are
    // drawn.
    if (!SaveBakArea(pb, baSelectedExtraLinkStatusArea, { left, top, right, bottom }))
        return;
    TmmPaintBufferUpdate update(pb);
    QPainter& c = pb.Canvas();
    c.save();
    c.setRenderHint(QPainter::Antialiasing);
    if (bezier) {
        c.setPen(QPen(Color32ToQColor(HandleLineColor), 1));
        c.drawLine(s, sc);
        c.drawLine(t, tc);
    }
    const qreal r = qreal(FDpiX) * 0.05208;
    c.setPen(Qt::NoPen);
    c.setBrush(Color32ToQColor(HandleMarkerColor));
    // Round markers stand on the ends of the line, square ones on its control points.
    c.drawEllipse(QPointF(s), r, r);
    c.drawEllipse(QPointF(t), r, r);
    if (bezier) {
        c.drawRect(QRectF(sc.x() - r, sc.y() - r, 2 * r, 2 * r));
        c.drawRect(QRectF(tc.x() - r, tc.y() - r, 2 * r, 2 * r));
    }
    c.restore();
}

void TMMPainter::Draw_DraggingExtraLinkTempStatus(TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z)
{
    RestoreBakArea(pb, baDraggingExtraLinkCtrlPointsStatusArea, true);
    // The line as the drag would leave it, with its control points, over the
    // picture (the line itself changes on the release).
    auto* map = dynamic_cast<TMindMap*>(aMap);
    TmmExtraLink* link = map ? map->DraggingCtrlPointExtraLink() : nullptr;
    if (!link || !link->GetSourceTopic() || !link->GetTargetTopic() || pb.IsEmpty())
        return;
    const QSize page = pb.PageRect().size();
    const QPoint s = LinkPixelPoint(link->GetSourcePoint(), page, z);
    const QPoint t = LinkPixelPoint(link->GetTargetPoint(), page, z);
    const QPoint sc = LinkPixelPoint(link->GetSourceCtrlPoint(), page, z);
    const QPoint tc = LinkPixelPoint(link->GetTargetCtrlPoint(), page, z);
    // At least one pixel, so the preview stays visible at small zooms.
    const qreal width
        = std::max<qreal>(1.0, (link->GetLineWidth() > 0 ? link->GetLineWidth() : DefaultLinkWidth) * z);
    // Wider than for the selected line because the stroke itself is drawn too. At 96 dpi and a
    // width of 2.5 it is 9 + 2 + 2 = 13 pixels.
    const int margin = int(float(FDpiX) * 0.10416f) + int(width) + 2;
    // A Bezier curve never leaves the hull of its four points, so their bounds with the margin
    // hold the curve, the handle lines and the markers.
    const TRect area { std::min({ s.x(), t.x(), sc.x(), tc.x() }) - margin,
        std::min({ s.y(), t.y(), sc.y(), tc.y() }) - margin,
        std::max({ s.x(), t.x(), sc.x(), tc.x() }) + margin,
        std::max({ s.y(), t.y(), sc.y(), tc.y() }) + margin };
    if (!SaveBakArea(pb, baDraggingExtraLinkCtrlPointsStatusArea, area))
        return;
    TmmPaintBufferUpdate update(pb);
    QPainter& c = pb.Canvas();
    c.save();
    c.setRenderHint(QPainter::Antialiasing);
    QPainterPath path(s);
    path.cubicTo(sc, tc, t);
    c.setBrush(Qt::NoBrush);
    c.setPen(QPen(Color32ToQColor(AddingLinkLineColor), width, Qt::DashLine, Qt::FlatCap));
    c.drawPath(path);
    c.setPen(QPen(Color32ToQColor(HandleLineColor), 1));
    c.drawLine(s, sc);
    c.drawLine(t, tc);
    const qreal r = qreal(FDpiX) * 0.05208;
    c.setPen(Qt::NoPen);
    c.setBrush(Color32ToQColor(HandleMarkerColor));
    c.drawRect(QRectF(sc.x() - r, sc.y() - r, 2 * r, 2 * r));
    c.drawRect(QRectF(tc.x() - r, tc.y() - r, 2 * r, 2 * r));
    c.restore();
}

void TMMPainter::Draw_AddingExtraLinkTempStatus(TmmMindMapBase* aMap, TmmPaintBuffer& pb, float z)
{
    RestoreBakArea(pb, baAddingExtraLinkBackupArea, true);
    auto* map = dynamic_cast<TMindMap*>(aMap);
    if (!map || pb.IsEmpty())
        return;
    TmmTopic* hover = map->GetAddingExtraLink_MouseOverTopic();
    TmmTopic* source = map->GetAddingExtraLink_SourceTopic();
    const TFloatPoint end = map->GetAddingExtraLink_FloatingEndPoint();
    // EmptyFloatPoint marks an end point that is not set; both coordinates must match it.
    const bool hasEnd = !(end.X == EmptyFloatPoint.X && end.Y == EmptyFloatPoint.Y);
    if (!hover && !source && !hasEnd)
        return;
    TRect area { 0, 0, 0, 0 };
    bool any = false;
    // The first rectangle replaces area instead of being joined to it; otherwise the initial zeros
    // would stretch the area to the page's corner.
    auto add = [&](const TRect& r) {
        area = any ? UnionTRect(area, r) : r;
        any = true;
    };
    if (hover)
        add(TopicPixelRect(hover, z));
    if (source)
        add(TopicPixelRect(source, z));
    QPointF from, to;
    const bool line = source && hasEnd;
    if (line) {
        const TPoint a = InchPointToPixels(source->GetCenterPoint(), z);
        const TPoint b = InchPointToPixels(end, z);
        from = QPointF(a.X, a.Y);
        to = QPointF(b.X, b.Y);
        // The added pixel keeps a level or upright line from giving an empty rectangle: from
        // (10,20) to (50,20) it is 10, 20, 51, 21.
        add({ std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X) + 1, std::max(a.Y, b.Y) + 1 });
    }
    // An end point without a source topic adds no rectangle, so nothing is saved or drawn. The 8
    // pixels on each side leave room for the frames' extra pixel and the width of the dotted line.
    if (!any
        || !SaveBakArea(pb, baAddingExtraLinkBackupArea,
            { area.Left - 8, area.Top - 8, area.Right + 8, area.Bottom + 8 }))
        return;
    TmmPaintBufferUpdate update(pb);
    // Either topic may be null here. Frames are clipped to the page, as a topic can reach beyond
    // it.
    for (TmmTopic* t : { hover, source })
        if (t)
            DrawFrameLines(pb,
                ClipTRect({ TopicPixelRect(t, z).Left, TopicPixelRect(t, z).Top,
                              TopicPixelRect(t, z).Right + 1, TopicPixelRect(t, z).Bottom + 1 },
                    pb.PageRect()),
                AddingLinkFrameColor);
    if (line) {
        QPainter& c = pb.Canvas();
        c.save();
        c.setRenderHint(QPainter::Antialiasing);
        // The width is fixed, so the line being added looks equally thick at every zoom.
        c.setPen(QPen(Color32ToQColor(AddingLinkLineColor), 2.5, Qt::DotLine, Qt::FlatCap));
        c.drawLine(from, to);
        c.restore();
    }
}
