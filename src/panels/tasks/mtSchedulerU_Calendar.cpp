// TmtScheduler: the calendar views. The day and week views place timed
// events by the hour in day columns (an event that crosses midnight is drawn
// in each day it touches) and events of a day or longer in the all-day row;
// the weeks view lays a month out in six weeks of day cells; the year view
// gives each month a row with its days lined up by weekday. Events that share
// time share the room in lanes.

#include "panels/tasks/mtSchedulerU.h"

#include "common/MyUtilsLang.h"
#include "kz/KzDateTimeUtilsU.h"

#include <QDate>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// Turns the store's visible events into positioned pieces and paints them for the day, week, weeks
// and year views. The Layout methods append pieces with bounds to FCells, and the matching Paint
// methods draw the background and then those same pieces, so a layout has to run before a paint.
// Both sides, and TimeAtPoint for drags, take their measures from the same geometry helpers, so a
// change of size made in a helper reaches all three. ShownTimes supplies the times, so an event
// being dragged is laid out where the drag puts it. Times are in days, which makes one half-hour
// slot 1/48.
constexpr int kSlotsPerDay = 48;

// An event piece before it gets its lane.
using TPiece = TmtEventCell;

// Leaves Bounds empty; the layout methods fill it on a copy once the lane is known.
TPiece MakePiece(TmtSchedulerEvent* aEvent, TDateTime aStart, TDateTime aFinish)
{
    TPiece piece;
    piece.Event = aEvent;
    piece.Start = aStart;
    piece.Finish = aFinish;
    return piece;
}

// Where the weeks view puts its six weeks of day cells.
struct TWeeksGeometry {
    int Cols;
    int CaptionHeight;
    int RowHeight;
    int ColWidth;
    // The members are initialized in declaration order, and RowHeight needs CaptionHeight just as
    // ColWidth needs Cols, so keep that order. An area 630 pixels high with a 30-pixel caption
    // gives rows of 100. The minimums of 20 and 1 also keep TimeAtPoint from dividing by zero in a
    // tiny window.
    TWeeksGeometry(const QRect& aArea, const QFontMetrics& aFm, bool aHideWeekend)
        : Cols(aHideWeekend ? 5 : 7)
        , CaptionHeight(aFm.height() + 8)
        , RowHeight(std::max(20, (aArea.height() - CaptionHeight) / 6))
        , ColWidth(std::max(1, aArea.width() / Cols))
    {
    }
};

// Where the year view puts its month rows and its 37 day columns (the
// first day of a month sits under its weekday, columns start on Monday).
struct TYearGeometry {
    // Has to stay declared before ColWidth, whose initializer subtracts it from the area's width.
    int LabelWidth = 70;
    int CaptionHeight;
    int RowHeight;
    // Kept fractional so that the rounding loss does not add up over 37 columns; users round each
    // column edge instead.
    double ColWidth;
    // aMonths must not be zero. The 37 columns are the most a month can need: up to 6 empty ones
    // before the first day plus 31 days.
    TYearGeometry(const QRect& aArea, const QFontMetrics& aFm, int aMonths)
        : CaptionHeight(aFm.height() + 6)
        , RowHeight(std::max(16, (aArea.height() - CaptionHeight) / aMonths))
        , ColWidth(std::max(1.0, double(aArea.width() - LabelWidth) / 37.0))
    {
    }
};

// The month of row aRow of a year view starting with aFirstDay's month.
struct TMonthRow {
    TDateTime Start;
    int Days;
    // Runs from 0 for Monday to 6 for Sunday.
    int Offset; // column of the first day
    TMonthRow(TDateTime aFirstDay, int aRow)
    {
        int y = 0, m = 0, d = 0;
        DecodeDate(aFirstDay, y, m, d);
        // Counting months from year 0 lets the row number carry over the year end. November 2024
        // with aRow 3 gives 2024 * 12 + 10 + 3 = 24301, which splits into year 2025 and remainder
        // 1, so February 2025.
        const int months = y * 12 + (m - 1) + aRow;
        Start = EncodeDate(months / 12, months % 12 + 1, 1);
        Days = DaysInAMonth(months / 12, months % 12 + 1);
        // DayOfWeek counts from 1 for Sunday, so Monday (2) becomes 0 and Sunday (1) becomes 6.
        Offset = (DayOfWeek(Start) + 5) % 7;
    }
};

// Gives each piece the first lane free at its start (pieces sorted by start);
// returns the lanes used.
int AssignLanes(std::vector<TPiece>& aPieces, std::vector<int>& aLanes)
{
    // The caller's vector is reordered, and aLanes matches the new order, not the old one. Of
    // pieces with the same start the longer one comes first and so gets the upper or left lane;
    // full ties keep their incoming order, which keeps lanes steady from one layout to the next.
    std::stable_sort(aPieces.begin(), aPieces.end(), [](const TPiece& a, const TPiece& b) {
        return a.Start < b.Start || (a.Start == b.Start && a.Finish > b.Finish);
    });
    // Holds the finish of the last piece put in each lane. Since pieces arrive by start, that one
    // value is enough to tell whether the lane is free.
    std::vector<TDateTime> laneEnds;
    aLanes.assign(aPieces.size(), 0);
    for (size_t i = 0; i < aPieces.size(); ++i) {
        size_t lane = 0;
        // A piece may begin exactly where another ends and share its lane. Pieces 9-11, 9-10 and
        // 10-12 get lanes 0, 1 and 1, and the result is 2.
        while (lane < laneEnds.size() && laneEnds[lane] > aPieces[i].Start)
            ++lane;
        if (lane == laneEnds.size())
            laneEnds.push_back(aPieces[i].Finish);
        else
            laneEnds[lane] = aPieces[i].Finish;
        aLanes[i] = int(lane);
    }
    // Zero for an empty list, so callers that divide by the count or size a row with it raise it
    // to 1 first.
    return int(laneEnds.size());
}

bool IsWeekend(TDateTime aDay)
{
    // 1 is Sunday and 7 is Saturday.
    const int dow = DayOfWeek(aDay);
    return dow == 1 || dow == 7;
}

// An event of a day or longer (or flagged all day) goes to the all-day row.
bool IsLongEvent(TDateTime aStart, TDateTime aFinish, bool aAllDay)
{
    // The length decides, not the dates: 22:00 to 21:00 the next day is 23 hours and stays a timed
    // event, drawn in two columns, while noon to noon is a long one.
    return aAllDay || aFinish - aStart >= 1.0;
}

} // namespace

// ================================================================== day and week views

// The day captions of the day and week views.
static int DayCaptionHeight(const QFontMetrics& aFm) { return aFm.height() + 8; }

// The width of one of aDays day columns beside a time ruler aRulerWidth wide.
static int DayColumnWidth(const QRect& aArea, int aRulerWidth, size_t aDays)
{
    // aDays must not be zero; callers return early when there are no days. The cast keeps the
    // division signed, so an area narrower than the ruler gives a negative width that is raised to
    // 1 and not a huge unsigned number.
    return std::max(1, (aArea.width() - aRulerWidth) / int(aDays));
}

int TmtScheduler::DayHeaderHeight() const
{
    // Depends on FAllDayLanes, which LayoutDay sets, so a height read before that point in a
    // layout may be out of date.
    return DayCaptionHeight(fontMetrics()) + FAllDayLanes * FRowHeight;
}

void TmtScheduler::LayoutDay()
{
    const std::vector<TDateTime> days = VisibleDays();
    if (days.empty())
        return;
    const QRect area = viewport()->rect();
    const int colWidth = DayColumnWidth(area, kRulerWidth, days.size());
    const int captionHeight = DayCaptionHeight(fontMetrics());
    const TDateTime first = days.front();
    // Exclusive end: the midnight after the last column.
    const TDateTime last = days.back() + 1;
    // Finds the first column on or after aDay, or the column count when there is none. For a
    // finish this rounds up to an exclusive end: with columns for days 10 to 16, an event from
    // noon on 11 to noon on 13 runs from column 1 to column 4, so it covers 11, 12 and 13.
    auto colOf = [&](TDateTime aDay) {
        for (size_t i = 0; i < days.size(); ++i)
            if (days[i] >= aDay)
                return int(i);
        return int(days.size());
    };

    // All-day row.
    std::vector<TPiece> longPieces;
    std::vector<std::vector<TPiece>> timed(days.size());
    for (int i = 0; i < FStorage->EventCount(); ++i) {
        TmtSchedulerEvent* e = FStorage->Event(i);
        TDateTime start = 0, finish = 0;
        ShownTimes(e, start, finish);
        if (finish <= first || start >= last || !FStorage->IsEventVisible(e))
            continue;
        if (IsLongEvent(start, finish, e->AllDay)) {
            // Keeps the event's full times, not cut to the visible days. PaintDay applies
            // IsLongEvent to the piece again, and a cut piece could come out shorter than a day
            // and be taken for a timed one.
            longPieces.push_back(MakePiece(e, start, finish));
            continue;
        }
        // One piece per day touched.
        for (size_t d = 0; d < days.size(); ++d) {
            const TDateTime s = std::max(start, days[d]);
            const TDateTime f = std::min(finish, days[d] + 1);
            // The second condition admits an event of no length on the day that holds its moment.
            // Pieces shorter than half an hour are stretched to one slot before lanes are given,
            // so two short events close together get separate lanes and do not cover each other.
            if (f > s || (f == s && start == finish && s >= days[d] && s < days[d] + 1))
                timed[d].push_back(MakePiece(e, s, std::max(f, s + 1.0 / kSlotsPerDay)));
        }
    }
    std::vector<int> lanes;
    // The row keeps one lane even without long events.
    const int allDayLanes = std::max(1, AssignLanes(longPieces, lanes));
    if (allDayLanes != FAllDayLanes) {
        FAllDayLanes = allDayLanes;
        // The all-day row changed height and moved the start of the hours, so the scroll bars are
        // brought up to date before the bar's value is read for the timed pieces.
        UpdateScrollBars();
    }
    for (size_t i = 0; i < longPieces.size(); ++i) {
        const TPiece& pc = longPieces[i];
        const int c1 = colOf(DateOf(pc.Start));
        // At least one column wide, even for an all-day event that finishes where it starts.
        const int c2 = std::max(c1 + 1, colOf(pc.Finish));
        TmtEventCell cell = pc;
        cell.Bounds = QRect(kRulerWidth + c1 * colWidth + 2, captionHeight + lanes[i] * FRowHeight + 2,
            (c2 - c1) * colWidth - 4, FRowHeight - 4);
        FCells.push_back(cell);
    }
    // Timed pieces.
    const int top = DayHeaderHeight() - verticalScrollBar()->value();
    for (size_t d = 0; d < days.size(); ++d) {
        // Lanes are worked out per day, so the two halves of an event that crosses midnight may
        // differ in lane and width. All pieces of a day share the width set by its fullest moment:
        // a 200-pixel column with 3 lanes gives (200 - 8) / 3 = 64 each.
        const int count = std::max(1, AssignLanes(timed[d], lanes));
        const int laneWidth = std::max(4, (colWidth - 8) / count);
        for (size_t i = 0; i < timed[d].size(); ++i) {
            const TPiece& pc = timed[d][i];
            // Days to slots to pixels: with 20-pixel slots, 9:15 is 18.5 slots and lands 370
            // pixels below midnight.
            const int y1 = top + int(std::floor((pc.Start - days[d]) * kSlotsPerDay * FSlotHeight));
            const int y2 = top + int(std::ceil((pc.Finish - days[d]) * kSlotsPerDay * FSlotHeight));
            TmtEventCell cell = pc;
            cell.Bounds = QRect(kRulerWidth + int(d) * colWidth + 2 + lanes[i] * laneWidth, y1 + 1,
                laneWidth - 2, std::max(8, y2 - y1 - 2));
            FCells.push_back(cell);
        }
    }
}

void TmtScheduler::PaintDay(QPainter& p)
{
    const std::vector<TDateTime> days = VisibleDays();
    if (days.empty())
        return;
    const QRect area = viewport()->rect();
    const int colWidth = DayColumnWidth(area, kRulerWidth, days.size());
    const int captionHeight = DayCaptionHeight(fontMetrics());
    const int header = DayHeaderHeight();
    const int top = header - verticalScrollBar()->value();
    const QColor grid(0xDA, 0xDA, 0xDA);
    const QLocale loc;

    // Hours: work time (8:00 to 17:00) white, the rest tinted.
    p.save();
    // The hours scroll, so without the clip their tint and lines would run up into the header.
    p.setClipRect(QRect(0, header, area.width(), area.height() - header));
    for (size_t d = 0; d < days.size(); ++d) {
        const int x = kRulerWidth + int(d) * colWidth;
        // Slots 0 to 15 end at 8:00, and the second block starts at slot 34, which is 17:00, and
        // takes the remaining 14 of 48.
        p.fillRect(QRect(x, top, colWidth, 16 * FSlotHeight), QColor(0xFF, 0xF4, 0xBC));
        p.fillRect(QRect(x, top + 34 * FSlotHeight, colWidth, 14 * FSlotHeight), QColor(0xFF, 0xF4, 0xBC));
    }
    // Runs one past the last slot to close the grid at midnight. Even slots are full hours and get
    // the darker line.
    for (int slot = 0; slot <= kSlotsPerDay; ++slot) {
        const int y = top + slot * FSlotHeight;
        p.setPen(slot % 2 == 0 ? grid : grid.lighter(108));
        p.drawLine(kRulerWidth, y, area.width(), y);
    }
    for (size_t d = 0; d <= days.size(); ++d) {
        const int x = kRulerWidth + int(d) * colWidth;
        p.setPen(grid.darker(115));
        p.drawLine(x, top, x, top + kSlotsPerDay * FSlotHeight);
    }
    // The time ruler.
    p.fillRect(QRect(0, header, kRulerWidth, area.height() - header), palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::ButtonText));
    for (int hour = 0; hour < 24; ++hour) {
        const int y = top + hour * 2 * FSlotHeight;
        p.drawLine(6, y, kRulerWidth - 2, y);
        p.drawText(QRect(0, y, kRulerWidth - 6, 2 * FSlotHeight), Qt::AlignRight | Qt::AlignTop,
            QStringLiteral("%1:00").arg(hour));
    }
    p.restore();
    // Timed events, clipped below the header.
    p.save();
    // Unlike the clip for the grid, this one also leaves out the ruler, which is already painted.
    p.setClipRect(QRect(kRulerWidth, header, area.width() - kRulerWidth, area.height() - header));
    for (const TmtEventCell& c : FCells)
        if (!IsLongEvent(c.Start, c.Finish, c.Event->AllDay))
            DrawCell(p, c);
    p.restore();

    // Day captions and the all-day row.
    p.fillRect(QRect(0, 0, area.width(), header), palette().color(QPalette::Window));
    const QRect allDayRuler(0, captionHeight, kRulerWidth, header - captionHeight);
    // The all-day row's ruler cell: filled with the brush colour, the caption in 9-point type.
    p.fillRect(allDayRuler, palette().color(QPalette::Button));
    QFont small = font();
    small.setPointSize(9);
    p.save();
    p.setFont(small);
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(allDayRuler, Qt::AlignCenter | Qt::TextWordWrap, GetLangStr(QStringLiteral("sAllDayTask")));
    p.restore();
    // The longest caption format that fits every column.
    QString format;
    // Tried from longest to shortest, with one format for all columns so the captions look alike.
    // When even the last does not fit, it stays in use, because format is set before the test.
    for (const char* f : { "dddd d MMMM", "ddd d MMM", "ddd d", "d" }) {
        format = QString::fromLatin1(f);
        bool fits = true;
        for (TDateTime day : days)
            fits = fits
                && fontMetrics().horizontalAdvance(loc.toString(DateTimeToQDate(day), format)) + 6
                    <= colWidth;
        if (fits)
            break;
    }
    for (size_t d = 0; d < days.size(); ++d) {
        const int x = kRulerWidth + int(d) * colWidth;
        const QRect cap(x, 0, colWidth, captionHeight);
        // The exact comparison needs whole day numbers in VisibleDays.
        const bool today = days[d] == Today();
        p.fillRect(cap, today ? QColor(0xFF, 0xE0, 0x9E) : palette().color(QPalette::Button));
        p.setPen(grid.darker(130));
        p.drawRect(cap.adjusted(0, 0, -1, -1));
        p.drawLine(x, captionHeight, x, header);
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(cap, Qt::AlignCenter, loc.toString(DateTimeToQDate(days[d]), format));
    }
    p.setPen(grid.darker(130));
    p.drawLine(0, header - 1, area.width(), header - 1);
    // Drawn last, as the header fill above would otherwise cover them. The tests here and for the
    // timed events are opposites, so each piece is drawn once.
    for (const TmtEventCell& c : FCells)
        if (IsLongEvent(c.Start, c.Finish, c.Event->AllDay))
            DrawCell(p, c);
}

// ================================================================== weeks view

std::vector<TmtEventCell> TmtScheduler::DayPieces(TDateTime aFrom, TDateTime aTo) const
{
    // Each piece covers whole days, which lets the callers find columns by plain subtraction.
    // aFrom and aTo therefore have to be midnights.
    std::vector<TmtEventCell> pieces;
    for (int i = 0; i < FStorage->EventCount(); ++i) {
        TmtSchedulerEvent* e = FStorage->Event(i);
        TDateTime start = 0, finish = 0;
        ShownTimes(e, start, finish);
        if (finish <= aFrom || start >= aTo || !FStorage->IsEventVisible(e))
            continue;
        // An event from 12.75 to 14.25 becomes [12, 15), three days. The tiny amount taken off the
        // finish keeps one at midnight, or a rounding error past it, from claiming the next day,
        // and the lower limit of s + 1 gives an event of no length its day.
        const TDateTime s = std::max(DateOf(start), aFrom);
        // A piece ends with the last day it touches.
        pieces.push_back(MakePiece(e, s, std::min(std::max(std::ceil(finish - 1e-9), s + 1), aTo)));
    }
    return pieces;
}

void TmtScheduler::LayoutWeeks()
{
    const TWeeksGeometry g(viewport()->rect(), fontMetrics(), FHideWeekend);
    const TDateTime first = VisibleStart();
    const int cols = g.Cols;
    const int captionHeight = g.CaptionHeight;
    const int rowHeight = g.RowHeight;
    const int colWidth = g.ColWidth;
    const int dayNumberHeight = fontMetrics().height() + 2;
    const int laneHeight = fontMetrics().height() + 4;
    // The 14 pixels at the foot are kept for the more-events button. With a font 16 high and rows
    // of 100, (100 - 18 - 14) / 20 leaves room for 3 lanes.
    const int fitLanes = std::max(1, (rowHeight - dayNumberHeight - 14) / laneHeight);
    // Column of a day of the week (weekend days fold onto Friday's right edge
    // when hidden).
    auto colOf = [&](TDateTime aDay, TDateTime aWeek) {
        // The result can equal cols, which serves as an exclusive right edge. With the weekend
        // hidden, a piece from Thursday through Sunday runs from column 3 to 7 cut to 5, so it
        // shows on Thursday and Friday. The small addition keeps a rounding error from dropping a
        // day to the column before.
        return std::clamp(int(std::floor(aDay - aWeek + 1e-9)), 0, cols);
    };
    for (int w = 0; w < 6; ++w) {
        const TDateTime weekStart = first + 7 * w;
        const TDateTime weekEnd = weekStart + 7;
        // An event that runs over several weeks gets a piece in each, with lanes chosen anew per
        // week.
        std::vector<TPiece> pieces = DayPieces(weekStart, weekEnd);
        // Saturday and Sunday alone have no column when the weekend is hidden.
        if (FHideWeekend)
            std::erase_if(pieces, [&](const TPiece& pc) { return pc.Start >= weekStart + 5; });
        std::vector<int> lanes;
        // Comes after the weekend-only pieces are removed, so that these take up no lanes and are
        // not counted as hidden.
        AssignLanes(pieces, lanes);
        std::vector<int> hidden(7, 0);
        const int rowTop = captionHeight + w * rowHeight;
        for (size_t i = 0; i < pieces.size(); ++i) {
            const TPiece& pc = pieces[i];
            const int c1 = colOf(pc.Start, weekStart);
            const int c2 = std::max(c1 + 1, colOf(pc.Finish, weekStart));
            // A piece without room is counted on each day it covers, so the button appears in all
            // of those cells and not just the first.
            if (lanes[i] >= fitLanes) {
                for (int c = c1; c < c2 && c < 7; ++c)
                    ++hidden[size_t(c)];
                continue;
            }
            TmtEventCell cell = pc;
            cell.Bounds = QRect(c1 * colWidth + 2, rowTop + dayNumberHeight + lanes[i] * laneHeight,
                (c2 - c1) * colWidth - 4, laneHeight - 2);
            FCells.push_back(cell);
        }
        for (int c = 0; c < cols; ++c)
            if (hidden[size_t(c)] > 0) {
                // Sits in the lower right corner of the cell, inside the strip that fitLanes
                // leaves free.
                const QRect button((c + 1) * colWidth - 16, rowTop + rowHeight - 14, 13, 11);
                TDateTime day = weekStart + c;
                FMoreButtons.emplace_back(button, day);
            }
    }
}

void TmtScheduler::PaintWeeks(QPainter& p)
{
    const TWeeksGeometry g(viewport()->rect(), fontMetrics(), FHideWeekend);
    const TDateTime first = VisibleStart();
    const int cols = g.Cols;
    const int captionHeight = g.CaptionHeight;
    const int rowHeight = g.RowHeight;
    const int colWidth = g.ColWidth;
    const QColor grid(0xC8, 0xC8, 0xC8);
    const QLocale loc;
    int shownMonth = 0, y0 = 0, d0 = 0;
    // The month comes from FFirstDay and not from the first cell, which may still belong to the
    // month before. Days of other months are greyed by this.
    DecodeDate(FFirstDay, y0, shownMonth, d0);

    for (int c = 0; c < cols; ++c) {
        const QRect cap(c * colWidth, 0, colWidth, captionHeight);
        p.fillRect(cap, palette().color(QPalette::Button));
        p.setPen(grid.darker(130));
        p.drawRect(cap.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::ButtonText));
        // QLocale counts days from 1 for Monday, so the captions match the cells as long as
        // VisibleStart is a Monday.
        p.drawText(cap, Qt::AlignCenter, loc.dayName(c + 1, QLocale::LongFormat));
    }
    for (int w = 0; w < 6; ++w)
        for (int c = 0; c < cols; ++c) {
            const TDateTime day = first + 7 * w + c;
            int y = 0, m = 0, d = 0;
            DecodeDate(day, y, m, d);
            const QRect cell(c * colWidth, captionHeight + w * rowHeight, colWidth, rowHeight);
            p.fillRect(cell, m == shownMonth ? palette().color(QPalette::Base) : QColor(0xF2, 0xF2, 0xF2));
            if (day == Today())
                p.fillRect(QRect(cell.left(), cell.top(), cell.width(), fontMetrics().height() + 2),
                    QColor(0xFF, 0xE0, 0x9E));
            p.setPen(grid);
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            p.setPen(palette().color(QPalette::Text));
            // The first of a month also names the month, which marks where the grid passes from
            // one month into the next.
            const QString label
                = d == 1 ? loc.toString(DateTimeToQDate(day), QStringLiteral("d MMM")) : QString::number(d);
            p.drawText(cell.adjusted(2, 1, -4, 0), Qt::AlignRight | Qt::AlignTop, label);
        }
    for (const TmtEventCell& c : FCells)
        DrawCell(p, c);
    // More-events buttons: a small arrow pointing down.
    p.setPen(palette().color(QPalette::WindowText));
    p.setBrush(palette().color(QPalette::Button));
    for (const auto& [rect, day] : FMoreButtons) {
        p.drawRect(rect.adjusted(0, 0, -1, -1));
        const QPoint tri[] = { { rect.left() + 3, rect.top() + 3 }, { rect.right() - 3, rect.top() + 3 },
            { rect.center().x(), rect.bottom() - 3 } };
        // The dark brush is for the arrow alone; restoring brings back the button colour for the
        // next rectangle.
        p.save();
        p.setBrush(palette().color(QPalette::WindowText));
        p.drawPolygon(tri, 3);
        p.restore();
    }
}

// ================================================================== year view

void TmtScheduler::LayoutYear()
{
    const TYearGeometry g(viewport()->rect(), fontMetrics(), FYearMonthCount);
    const int labelWidth = g.LabelWidth;
    const int captionHeight = g.CaptionHeight;
    const int rowHeight = g.RowHeight;
    const double colWidth = g.ColWidth;
    // Lanes shrink below the font's height when rows are low: a 16-pixel row limits them to 12 and
    // holds one, while a 50-pixel row with a font 16 high has lanes of 18 and holds two.
    const int laneHeight = std::clamp(fontMetrics().height() + 2, 6, std::max(6, rowHeight - 4));
    const int fitLanes = std::max(1, (rowHeight - 4) / laneHeight);
    for (int r = 0; r < FYearMonthCount; ++r) {
        const TMonthRow month(FFirstDay, r);
        const TDateTime monthStart = month.Start;
        const int offset = month.Offset;
        // Cut to the month, so an event that crosses a month end is drawn in both rows.
        std::vector<TPiece> pieces = DayPieces(monthStart, monthStart + month.Days);
        std::vector<int> lanes;
        AssignLanes(pieces, lanes);
        const int rowTop = captionHeight + r * rowHeight;
        for (size_t i = 0; i < pieces.size(); ++i) {
            // Pieces beyond the last lane that fits are left out, with no button to tell of them
            // as in the weeks view.
            if (lanes[i] >= fitLanes)
                continue;
            const TPiece& pc = pieces[i];
            const double c1 = offset + (pc.Start - monthStart);
            const double c2 = offset + (pc.Finish - monthStart);
            // Both edges are rounded down from the column's own position, as PaintYear does, so
            // bars meet the day columns. In a month with offset 2, the 3rd to the 5th span columns
            // 4 to 7; at 25.5 pixels each that is x 172 to 248.
            const int x1 = labelWidth + int(std::floor(c1 * colWidth));
            const int x2 = labelWidth + int(std::floor(c2 * colWidth));
            TmtEventCell cell = pc;
            cell.Bounds
                = QRect(x1 + 1, rowTop + 2 + lanes[i] * laneHeight, std::max(1, x2 - x1 - 1), laneHeight - 1);
            FCells.push_back(cell);
        }
    }
}

void TmtScheduler::PaintYear(QPainter& p)
{
    const QRect area = viewport()->rect();
    const TYearGeometry g(area, fontMetrics(), FYearMonthCount);
    const int labelWidth = g.LabelWidth;
    const int captionHeight = g.CaptionHeight;
    const int rowHeight = g.RowHeight;
    const double colWidth = g.ColWidth;
    const QColor grid(0xD0, 0xD0, 0xD0);
    const QLocale loc;
    p.fillRect(QRect(0, 0, area.width(), captionHeight), palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::ButtonText));
    for (int c = 0; c < 37; ++c) {
        const int x = labelWidth + int(c * colWidth);
        p.drawText(QRect(x, 0, int(colWidth) + 1, captionHeight), Qt::AlignCenter,
            loc.dayName(c % 7 + 1, QLocale::ShortFormat).left(2));
    }
    for (int r = 0; r < FYearMonthCount; ++r) {
        const TMonthRow month(FFirstDay, r);
        const TDateTime monthStart = month.Start;
        const int monthDays = month.Days;
        const int offset = month.Offset;
        const int rowTop = captionHeight + r * rowHeight;
        p.fillRect(QRect(0, rowTop, labelWidth, rowHeight), palette().color(QPalette::Button));
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(QRect(4, rowTop, labelWidth - 6, rowHeight), Qt::AlignVCenter | Qt::AlignLeft,
            loc.toString(DateTimeToQDate(monthStart), QStringLiteral("MMM yyyy")));
        for (int c = 0; c < 37; ++c) {
            const int x = labelWidth + int(c * colWidth);
            // Taken from the next column's start and not from x plus a width, so fractional widths
            // leave no gaps between fills.
            const int x2 = labelWidth + int((c + 1) * colWidth);
            // Zero-based day of the month; values below 0 or from monthDays on are the grey cells
            // around the month.
            const int day = c - offset;
            QColor fill(0xEE, 0xEE, 0xEE);
            if (day >= 0 && day < monthDays)
                fill = IsWeekend(monthStart + day) ? QColor(0xF6, 0xF0, 0xDC)
                                                   : palette().color(QPalette::Base);
            // Comes after the weekend colour, so today's colour wins on a Saturday or Sunday.
            if (day >= 0 && day < monthDays && monthStart + day == Today())
                fill = QColor(0xFF, 0xE0, 0x9E);
            p.fillRect(QRect(x, rowTop, x2 - x, rowHeight), fill);
            p.setPen(grid);
            p.drawLine(x, rowTop, x, rowTop + rowHeight);
            // The day's number at the foot of its column, under the events.
            if (day >= 0 && day < monthDays) {
                p.setPen(palette().color(QPalette::PlaceholderText));
                p.drawText(QRect(x, rowTop, x2 - x, rowHeight - 2), Qt::AlignHCenter | Qt::AlignBottom,
                    QString::number(day + 1));
            }
        }
        p.drawLine(0, rowTop, area.width(), rowTop);
    }
    for (const TmtEventCell& c : FCells)
        DrawCell(p, c);
}

// ================================================================== drags

bool TmtScheduler::TimeAtPoint(const QPoint& aPos, TDateTime& aTime) const
{
    // In the calendar views positions beyond the edges are mostly pulled to the nearest row or
    // column, so a drag that leaves the area still gets a time.
    const QRect area = viewport()->rect();
    switch (FViewType) {
    case svtGantt:
    case svtTimeGrid:
        // The height of the point plays no part here; only x carries time.
        aTime = XToTime(aPos.x());
        return true;
    case svtDay:
    case svtWeek: {
        const std::vector<TDateTime> days = VisibleDays();
        if (days.empty())
            return false;
        const int colWidth = DayColumnWidth(area, kRulerWidth, days.size());
        const int col = std::clamp((aPos.x() - kRulerWidth) / colWidth, 0, int(days.size()) - 1);
        const int top = DayHeaderHeight() - verticalScrollBar()->value();
        const double slots = double(aPos.y() - top) / double(FSlotHeight);
        // Not rounded to a slot: 370 pixels below midnight with 20-pixel slots is 18.5 slots, or
        // 9:15. The foot of the column gives 48 slots, which is the next day's midnight.
        aTime = days[size_t(col)] + std::clamp(slots, 0.0, double(kSlotsPerDay)) / kSlotsPerDay;
        return true;
    }
    case svtWeeks: {
        const TWeeksGeometry g(area, fontMetrics(), FHideWeekend);
        const int w = std::clamp((aPos.y() - g.CaptionHeight) / g.RowHeight, 0, 5);
        const int c = std::clamp(aPos.x() / g.ColWidth, 0, g.Cols - 1);
        // Gives midnight of the cell's day, without a time of day. Row 2, column 3 is 17 days
        // after VisibleStart.
        aTime = VisibleStart() + 7 * w + c;
        return true;
    }
    case svtYear: {
        const TYearGeometry g(area, fontMetrics(), FYearMonthCount);
        const int r = std::clamp((aPos.y() - g.CaptionHeight) / g.RowHeight, 0, FYearMonthCount - 1);
        const TMonthRow month(FFirstDay, r);
        // Rounding down, where a plain cast would round toward zero, keeps points just left of the
        // first column out of it. The column is not limited to the month: with offset 2, column 0
        // means two days before the first, in the previous month.
        const int c = int(std::floor(double(aPos.x() - g.LabelWidth) / g.ColWidth));
        aTime = month.Start + (c - month.Offset);
        return true;
    }
    }
    return false;
}

TDateTime TmtScheduler::DragStep() const
{
    switch (FViewType) {
    case svtGantt:
    case svtTimeGrid: {
        const TDateTime start = VisibleStart();
        // Measured from the dates and not from a fixed length, because months, quarters and years
        // differ in days. The step is at least one hour.
        return std::max(1.0 / 24.0, SchedulerUnitTime(FMinorUnit, FStartUnit + 1) - start);
    }
    case svtDay:
    case svtWeek:
        return 1.0 / kSlotsPerDay;
    default:
        return 1.0;
    }
}
