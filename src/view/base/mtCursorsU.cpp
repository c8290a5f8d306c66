/*
 * Builds the program's cursors once and hands out copies by number. The first call to Get with a
 * number of 0 or more, or to Load, fills a static table by drawing each entry on a transparent 32
 * x 32 pixmap or taking a standard shape. Since pixmaps are used, the Qt GUI application must
 * exist before that call.
 */
#include "view/base/mtCursorsU.h"

#include <QPainter>
#include <QPixmap>
#include <array>

namespace {

constexpr int CursorSize = 32;

// The arrow outline every drawn cursor starts from (hot spot at 0, 0).
void DrawArrow(QPainter& p)
{
    const QPointF pts[] = { { 1, 1 }, { 1, 17 }, { 5, 13 }, { 8, 20 }, { 10, 19 }, { 7, 12 }, { 12, 12 } };
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(Qt::black);
    p.drawPolygon(pts, int(std::size(pts)));
}

QPixmap NewPixmap()
{
    QPixmap pm(CursorSize, CursorSize);
    // A new pixmap has undefined content, so without this fill stray pixels could surround the
    // drawing.
    pm.fill(Qt::transparent);
    return pm;
}

QCursor Draw(int aId)
{
    QPixmap pm = NewPixmap();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (aId) {
    case crDragAdd:
        DrawArrow(p);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRect(14, 16, 12, 12);
        p.drawLine(20, 18, 20, 26);
        p.drawLine(16, 22, 24, 22);
        return QCursor(pm, 0, 0);
    case crPan:
        p.end();
        return QCursor(Qt::ClosedHandCursor);
    case crInsertRelation:
        DrawArrow(p);
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree: this starts at 30 degrees and sweeps 120
        // counter-clockwise, over the top.
        p.drawArc(QRectF(12, 12, 16, 14), 30 * 16, 120 * 16);
        p.drawLine(QPointF(26, 16), QPointF(28, 22));
        return QCursor(pm, 0, 0);
    case crDragLinePoint:
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(16, 16), 5, 5);
        p.drawLine(16, 2, 16, 9);
        p.drawLine(16, 23, 16, 30);
        p.drawLine(2, 16, 9, 16);
        p.drawLine(23, 16, 30, 16);
        // The hot spot is the centre of the circle, unlike the arrow cursors, which use the
        // corner.
        return QCursor(pm, 16, 16);
    case crInsertFloatTopic:
        DrawArrow(p);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(0xFF, 0xF2, 0xB0));
        p.drawRoundedRect(QRectF(13, 17, 17, 11), 3, 3);
        return QCursor(pm, 0, 0);
    case crInsertFloatText:
        DrawArrow(p);
        p.setPen(QPen(Qt::black, 1.5));
        p.drawLine(18, 16, 28, 16);
        p.drawLine(23, 16, 23, 29);
        return QCursor(pm, 0, 0);
    default:
        p.end();
        return QCursor(Qt::ArrowCursor);
    }
}

std::array<QCursor, 7>& Table()
{
    // The index is the cursor number, so 7 entries cover 0 to 6; a new number needs a larger
    // array, or Get returns the arrow for it.
    static std::array<QCursor, 7> table;
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        for (int i = 0; i < int(table.size()); ++i)
            table[size_t(i)] = Draw(i);
    }
    return table;
}

} // namespace

QCursor TmtCursors::Get(int aId)
{
    if (aId < 0 || aId >= int(Table().size()))
        return QCursor(Qt::ArrowCursor);
    return Table()[size_t(aId)];
}

void TmtCursors::Load() { Table(); }
