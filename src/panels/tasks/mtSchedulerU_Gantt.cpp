// TmtScheduler: the time-grid and Gantt views. One row per visible event in
// task-index order, the bars placed on a time scale of minor units
// (MinorUnitWidth pixels each) under two header lines (major and minor unit).
// Only the rows in view are laid out and painted, so a scroll step costs the
// same for ten events as for ten thousand.

#include "panels/tasks/mtSchedulerU.h"

#include "kz/KzDateTimeUtilsU.h"

#include <QDate>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

// Gives the text of one header cell. The major form carries the wider context (date or year) that
// the short minor form leaves out; a unit outside the cases gives an empty string.
QString UnitLabel(TmtScaleUnit aUnit, TDateTime aTime, bool aMajor)
{
    const QDate d = DateTimeToQDate(aTime);
    const QLocale loc;
    switch (aUnit) {
    case suHour: {
        int h = 0, mi = 0, s = 0, ms = 0;
        // One second is added before decoding, so that a unit start stored a hair below the hour,
        // such as 13:59:59.999, reads as 14 and not 13.
        DecodeTime(aTime + 1.0 / (24.0 * 3600.0), h, mi, s, ms);
        return aMajor ? loc.toString(d, QStringLiteral("ddd d MMM")) + QStringLiteral(" %1:00").arg(h)
                      : QString::number(h);
    }
    case suDay:
        return aMajor ? loc.toString(d, QStringLiteral("ddd d MMM yyyy")) : QString::number(d.day());
    case suWeek:
        return aMajor ? loc.toString(d, QStringLiteral("d MMM yyyy"))
                      : loc.toString(d, QStringLiteral("d MMM"));
    case suMonth:
        return aMajor ? loc.toString(d, QStringLiteral("MMMM yyyy")) : loc.toString(d, QStringLiteral("MMM"));
    case suQuarter:
        // Integer division groups the months by three: August gives (8 - 1) / 3 + 1 = 3.
        return aMajor ? QStringLiteral("Q%1 %2").arg((d.month() - 1) / 3 + 1).arg(d.year())
                      : QStringLiteral("Q%1").arg((d.month() - 1) / 3 + 1);
    case suYear:
        return QString::number(d.year());
    }
    return QString();
}

} // namespace

// Rebuilds FRows from the storage's visible events. The entries are plain pointers to those
// events, so the list has to be rebuilt before use once an event is gone. Without a storage the
// list ends up empty.
void TmtScheduler::BuildRows()
{
    FRowsDirty = false;
    FRows.clear();
    if (!FStorage)
        return;
    FRows.reserve(size_t(FStorage->EventCount()));
    for (int i = 0; i < FStorage->EventCount(); ++i) {
        TmtSchedulerEvent* e = FStorage->Event(i);
        if (FStorage->IsEventVisible(e))
            FRows.push_back(e);
    }
    // Task-index order; events without an index keep store order after them.
    std::stable_sort(FRows.begin(), FRows.end(), [](const TmtSchedulerEvent* a, const TmtSchedulerEvent* b) {
        // A negative index counts as the largest int: indexes 2, -1, 0 come out as 0, 2, -1. Equal
        // indexes keep store order because the sort is stable.
        const int ia = a->TaskIndex < 0 ? std::numeric_limits<int>::max() : a->TaskIndex;
        const int ib = b->TaskIndex < 0 ? std::numeric_limits<int>::max() : b->TaskIndex;
        return ia < ib;
    });
}

// Appends a cell to FCells for each row in view whose bar or caption can reach the viewport. It
// relies on FRows being built and does not empty FCells, so cells of an earlier layout would
// otherwise be painted again.
void TmtScheduler::LayoutGantt()
{
    const int header = ScaleHeaderHeight();
    const int top = TopRow();
    // One row more than VisibleRowCount is laid out, cut off at the end of the list: with top 10,
    // 20 visible rows and 25 events, rows 10 to 24 are done.
    const int last = std::min(int(FRows.size()), top + VisibleRowCount() + 1);
    const int barHeight = std::max(FEventHeight, FRowHeight - 8);
    const int width = viewport()->width();
    for (int r = top; r < last; ++r) {
        TmtSchedulerEvent* e = FRows[size_t(r)];
        TDateTime start = 0, finish = 0;
        ShownTimes(e, start, finish);
        const int x1 = TimeToX(start);
        // At least two pixels wide, so that an event without duration still shows.
        const int x2 = std::max(TimeToX(finish), x1 + 2);
        // The caption may run 500 pixels past the bar, so such bars count.
        if (x2 + 500 < 0 || x1 > width)
            continue;
        const int rowTop = header + (r - top) * FRowHeight;
        TmtEventCell cell;
        cell.Event = e;
        cell.Bounds = QRect(x1, rowTop + (FRowHeight - barHeight) / 2, x2 - x1, barHeight);
        cell.Start = start;
        cell.Finish = finish;
        FCells.push_back(cell);
    }
}

// Paints back to front: shading and grid, separators, today's line, links, bars, then the header.
// The bars come from FCells, so the layout must match the current scroll position.
void TmtScheduler::PaintGantt(QPainter& p)
{
    const int header = ScaleHeaderHeight();
    const int lineHeight = header / 2;
    const QRect area = viewport()->rect();
    const QColor gridColor(0xE4, 0xE4, 0xE4);
    const QColor majorColor(0xA0, 0xA0, 0xA0);
    const QColor headerColor = palette().color(QPalette::Button);
    const double unitsShown = double(area.width()) / double(FMinorUnitWidth);
    const TDateTime visStart = VisibleStart();
    const TDateTime visFinish = XToTime(area.width());

    // Minor units: weekends shaded on day and hour scales, a grid line each.
    const double firstUnit = std::floor(FStartUnit);
    // Starting at the whole unit at or before the left edge draws a partly scrolled unit too. With
    // FStartUnit 10.4 and 25 units shown, u runs from 10 to 36.
    for (double u = firstUnit; u <= FStartUnit + unitsShown + 1; u += 1) {
        const TDateTime t = SchedulerUnitTime(FMinorUnit, u);
        const int x = TimeToX(t);
        // The right edge is the next unit's start, so neighbouring shaded days meet without a gap
        // from rounding.
        const int x2 = TimeToX(SchedulerUnitTime(FMinorUnit, u + 1));
        if (FMinorUnit == suDay || FMinorUnit == suHour) {
            const int dow = DayOfWeek(t);
            if (dow == 1 || dow == 7)
                p.fillRect(QRect(x, header, x2 - x, area.height() - header), QColor(0xF3, 0xF3, 0xF3));
        }
        p.setPen(gridColor);
        p.drawLine(x, header, x, area.height());
    }
    // Rows.
    p.setPen(gridColor);
    for (int y = header + FRowHeight; y < area.height(); y += FRowHeight)
        p.drawLine(0, y, area.width(), y);
    // Major units: separators across the rows.
    std::vector<std::pair<int, TDateTime>> majors;
    // The first major unit usually begins left of the view, and its x is then negative. The loop
    // ends past the visible finish, and the size check bounds it in any case.
    for (double mu = std::floor(SchedulerUnitIndex(FMajorUnit, visStart));; mu += 1) {
        const TDateTime t = SchedulerUnitTime(FMajorUnit, mu);
        if (t > visFinish || majors.size() > 2000)
            break;
        majors.emplace_back(TimeToX(t), t);
    }
    for (const auto& [x, t] : majors)
        p.fillRect(
            QRect(x, header, std::max(1, FMajorUnitSeparatorWidth), area.height() - header), majorColor);
    // Today.
    const int todayX = TimeToX(Now());
    if (todayX >= 0 && todayX < area.width()) {
        p.setPen(QPen(QColor(0xE0, 0x40, 0x40), 1, Qt::DashLine));
        p.drawLine(todayX, header, todayX, area.height());
    }

    // Links go under the bars and are not clipped; what runs into the header band is covered when
    // that is filled below.
    PaintLinks(p);
    p.setClipRect(QRect(0, header, area.width(), area.height() - header));
    for (const TmtEventCell& c : FCells)
        DrawCell(p, c);
    // The clip leaves out the header, so it must be off before the header is drawn.
    p.setClipping(false);

    // The two header lines, drawn last so that nothing runs over them.
    p.fillRect(QRect(0, 0, area.width(), header), headerColor);
    p.setPen(majorColor);
    p.drawLine(0, lineHeight, area.width(), lineHeight);
    p.drawLine(0, header - 1, area.width(), header - 1);
    p.setPen(palette().color(QPalette::ButtonText));
    for (size_t i = 0; i < majors.size(); ++i) {
        const int x = majors[i].first;
        const int next = i + 1 < majors.size() ? majors[i + 1].first : area.width();
        p.drawLine(x, 0, x, lineHeight);
        // The label starts no further left than the viewport edge, so a major unit scrolled partly
        // out keeps its name in view: from x -40 to 200 it gets left 3 and width 194.
        const QRect label(std::max(x, 0) + 3, 0, std::max(0, next - std::max(x, 0) - 6), lineHeight);
        p.drawText(label, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
            UnitLabel(FMajorUnit, majors[i].second, true));
    }
    for (double u = firstUnit; u <= FStartUnit + unitsShown + 1; u += 1) {
        const TDateTime t = SchedulerUnitTime(FMinorUnit, u);
        const int x = TimeToX(t);
        const int x2 = TimeToX(SchedulerUnitTime(FMinorUnit, u + 1));
        p.setPen(majorColor);
        p.drawLine(x, lineHeight, x, header);
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(QRect(x, lineHeight, x2 - x, lineHeight), Qt::AlignCenter | Qt::TextSingleLine,
            UnitLabel(FMinorUnit, t, false));
    }
}

// Draws the links that start at events with a cell in FCells; the target itself may be out of
// view.
void TmtScheduler::PaintLinks(QPainter& p)
{
    // Row of each event in view, and where each event's bar lies.
    bool any = false;
    for (const TmtEventCell& c : FCells)
        if (!c.Event->TaskLinks.empty()) {
            any = true;
            break;
        }
    if (!any)
        return;
    std::unordered_map<int, int> rowOf;
    // All rows are mapped, not just those laid out, so that a link can run off towards a target
    // above or below the view.
    for (size_t r = 0; r < FRows.size(); ++r)
        rowOf.emplace(FRows[r]->Id(), int(r));
    const int header = ScaleHeaderHeight();
    const int top = TopRow();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(0x40, 0x60, 0xA0), 1));
    p.setBrush(QColor(0x40, 0x60, 0xA0));
    for (const TmtEventCell& c : FCells) {
        for (const TmtTaskLink& l : c.Event->TaskLinks) {
            // A target that is not among the rows, such as a hidden event, gets no link.
            const auto it = rowOf.find(l.TargetId);
            if (it == rowOf.end())
                continue;
            TmtSchedulerEvent* target = FRows[size_t(it->second)];
            // From the source's finish (or start) to the target's start (or finish).
            const bool fromFinish = l.Relation == 0 || l.Relation == 2;
            // Relation 0 runs finish to start, 1 start to start, 2 finish to finish, and any other
            // value start to finish.
            const bool toStart = l.Relation == 0 || l.Relation == 1;
            // QRect::right() is the last pixel inside: a bar at 100 with width 50 has right() 149,
            // and the link leaves at 150.
            const int x1 = fromFinish ? c.Bounds.right() + 1 : c.Bounds.left();
            const int y1 = c.Bounds.center().y();
            const int x2 = TimeToX(toStart ? target->Start : target->Finish);
            // Worked out from the row number, as the target may have no cell: with header 40, row
            // height 30 and top 10, row 12 gives 40 + 60 + 15 = 115.
            const int y2 = header + (it->second - top) * FRowHeight + FRowHeight / 2;
            const int bend = fromFinish ? x1 + 6 : x1 - 6;
            const int dir = toStart ? 1 : -1;
            // Out of the bar, along the bend to the target's row, then across to the arrow's base.
            // For a start at x2 = 200 the line stops at 195 and the arrow points right; for a
            // finish it stops at 205 and the arrow points left.
            const QPoint pts[] = { { x1, y1 }, { bend, y1 }, { bend, y2 }, { x2 - dir * 5, y2 } };
            p.drawPolyline(pts, 4);
            const QPoint arrow[] = { { x2, y2 }, { x2 - dir * 5, y2 - 3 }, { x2 - dir * 5, y2 + 3 } };
            p.drawPolygon(arrow, 3);
        }
    }
    p.restore();
}
