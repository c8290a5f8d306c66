// TmtScheduler: the store, the view switches, the selection, mouse and
// keyboard editing and the caption editor. The layouts and the painting of
// the views are in mtSchedulerU_Gantt.cpp and mtSchedulerU_Calendar.cpp.

#include "panels/tasks/mtSchedulerU.h"

#include "kz/KzDateTimeUtilsU.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Pixels from an event's end that grab the end for resizing.
constexpr int kSizeGrip = 4;
// TDateTime counts in days, so one minute is 1/1440 of a day.
constexpr double kMinutesPerDay = 24.0 * 60.0;

// Rounds to whole minutes, so that repeated moves do not drift.
TDateTime RoundToMinute(TDateTime aTime) { return std::round(aTime * kMinutesPerDay) / kMinutesPerDay; }

} // namespace

// ================================================================== time-scale arithmetic

double SchedulerUnitIndex(TmtScaleUnit aUnit, TDateTime aTime)
{
    // The result is a fractional count of units: the whole part names the unit and the fraction is
    // the position inside it. SchedulerUnitTime is the inverse, and the two must change together,
    // because TimeToX and XToTime rely on the round trip.
    switch (aUnit) {
    case suHour:
        return aTime * 24.0;
    case suDay:
        return aTime;
    case suWeek:
        // Day 2 (1900-01-01) is a Monday.
        return (aTime - 2.0) / 7.0;
    // Months differ in length, so month, quarter and year all go through a running month number of
    // year * 12 + (month - 1). The fraction is the elapsed share of that particular month.
    default: {
        int y = 0, m = 0, d = 0;
        DecodeDate(aTime, y, m, d);
        if (y == 0)
            return 0;
        // 16 April 2024 at 0:00 gives 2024 * 12 + 3 + 15/30 = 24291.5.
        const double month
            = double(y) * 12.0 + double(m - 1) + (aTime - EncodeDate(y, m, 1)) / double(DaysInAMonth(y, m));
        // Quarters and years are the month number divided by 3 or 12, so their fractions follow
        // months rather than days.
        return aUnit == suMonth ? month : aUnit == suQuarter ? month / 3.0 : month / 12.0;
    }
    }
}

// Turns a fractional unit index back into a time, as the inverse of SchedulerUnitIndex.
TDateTime SchedulerUnitTime(TmtScaleUnit aUnit, double aIndex)
{
    switch (aUnit) {
    case suHour:
        return aIndex / 24.0;
    case suDay:
        return aIndex;
    case suWeek:
        return aIndex * 7.0 + 2.0;
    default: {
        const double month = aUnit == suMonth ? aIndex : aUnit == suQuarter ? aIndex * 3.0 : aIndex * 12.0;
        const double whole = std::floor(month);
        // The year is held to 1..9999, the range the date can be encoded in. The month below is
        // counted from this held year, so an index outside the range shows up as a month outside
        // 1..12.
        const int y = std::clamp(int(whole / 12.0), 1, 9999);
        const int m = int(whole - double(y) * 12.0) + 1;
        // Index 5, for example, gives year 1 and month 5 - 12 + 1 = -6, and the result is 1
        // January of year 1.
        if (m < 1 || m > 12)
            return EncodeDate(y, 1, 1);
        // The fraction is scaled by the length of the month it falls in: 24291.5 becomes 1 April
        // 2024 plus 0.5 * 30 days, which is 16 April.
        return EncodeDate(y, m, 1) + (month - whole) * double(DaysInAMonth(y, m));
    }
    }
}

// ================================================================== TmtScheduler

TmtScheduler::TmtScheduler(QWidget* aParent)
    : QAbstractScrollArea(aParent)
{
    setObjectName(QStringLiteral("Scheduler"));
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, move events arrive only while a button is held, and the resize cursor
    // could not follow the pointer.
    viewport()->setMouseTracking(true);
    // paintEvent fills the whole viewport itself.
    viewport()->setAutoFillBackground(false);
    FFirstDay = Today();
    // The time scale opens three minor units before today.
    FStartUnit = SchedulerUnitIndex(FMinorUnit, Today()) - 3;
    // Event cells are kept in viewport coordinates, so a change of the scroll position makes them
    // stale. OnTopRowChanged is held back while UpdateScrollBars is adjusting the bar.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        FLayoutDirty = true;
        viewport()->update();
        if (IsGanttOrTimeGrid() && OnTopRowChanged && !FSettingScroll)
            OnTopRowChanged();
    });
    // The bar holds whole units while FStartUnit may hold a fraction. Without the FSettingScroll
    // guard, UpdateScrollBars would cut a start of 100.6 down to 100 on each refresh.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int aValue) {
        if (FSettingScroll || !IsGanttOrTimeGrid())
            return;
        FStartUnit = aValue;
        FLayoutDirty = true;
        viewport()->update();
    });
}

// The storage is not deleted here; the view only unregisters. The callbacks given to it in
// SetStorage capture this, so they must not outlive the view.
TmtScheduler::~TmtScheduler()
{
    if (FStorage)
        FStorage->RemoveListener(this);
}

void TmtScheduler::SetStorage(TmtSchedulerStorage* aStorage)
{
    if (aStorage == FStorage)
        return;
    if (FStorage)
        FStorage->RemoveListener(this);
    FStorage = aStorage;
    // The selection, the drag and the editor hold plain pointers to events of the previous
    // storage, so they are dropped before the new storage is used.
    FSelected.clear();
    FSelectionOrder.clear();
    FDrag = dkNone;
    FDragEvent = nullptr;
    // The typed text is discarded, because its event belongs to the previous storage while
    // FStorage already points to the new one.
    if (FEditor)
        FinishEditor(false);
    if (FStorage) {
        FStorage->AddListener(this, [this] { StorageChanged(); });
        FStorage->AddDeleteListener(this, [this](TmtSchedulerEvent* aEvent) { EventDeleting(aEvent); });
    }
    StorageChanged();
}

// Inside BeginUpdate and EndUpdate only the dirty flags are set; the outermost EndUpdate then
// refreshes the scroll bars and repaints once.
void TmtScheduler::StorageChanged()
{
    FRowsDirty = true;
    FLayoutDirty = true;
    if (FUpdateCount == 0) {
        UpdateScrollBars();
        viewport()->update();
    }
}

// Called by the storage about an event that is going away. The selection, the drag and the editor
// must let go of the pointer here, and the dirty flags have the cells and rows rebuilt before
// their next use.
void TmtScheduler::EventDeleting(TmtSchedulerEvent* aEvent)
{
    // FSelected answers lookups and FSelectionOrder keeps the order of selecting; both must hold
    // the same events.
    if (FSelected.erase(aEvent))
        std::erase(FSelectionOrder, aEvent);
    if (FDragEvent == aEvent) {
        FDragEvent = nullptr;
        FDrag = dkNone;
    }
    if (FEditEvent == aEvent)
        FinishEditor(false);
    FRowsDirty = true;
    FLayoutDirty = true;
}

// ------------------------------------------------------------------ view

void TmtScheduler::SetViewType(TmtSchedulerViewType aType)
{
    if (aType == FViewType)
        return;
    FViewType = aType;
    Relayout();
    if (OnViewTypeChanged)
        OnViewTypeChanged();
}

// Moves FFirstDay, which the calendar views start from. The Gantt and time-grid views start from
// FStartUnit and are moved by SetVisibleStart instead.
void TmtScheduler::GoToDate(TDateTime aDate, TmtGoToDateMode aMode)
{
    const TDateTime day = DateOf(aDate);
    switch (aMode) {
    case gdmDay:
        FFirstDay = day;
        break;
    case gdmWeek:
    case gdmWorkWeek: {
        // DayOfWeek: 1 Sunday ... 7 Saturday; weeks start on Monday.
        const int dow = DayOfWeek(day);
        // The term (dow + 5) % 7 is the number of days since Monday: Monday (2) gives 0, Saturday
        // (7) gives 5 and Sunday (1) gives 6.
        FFirstDay = day - ((dow + 5) % 7);
        FDayCount = aMode == gdmWorkWeek ? 5 : 7;
        break;
    }
    case gdmMonth: {
        int y = 0, m = 0, d = 0;
        DecodeDate(day, y, m, d);
        FFirstDay = EncodeDate(y, m, 1);
        break;
    }
    }
    Relayout();
}

void TmtScheduler::ShowDays(TDateTime aDate, int aCount)
{
    FFirstDay = DateOf(aDate);
    // At least one day is shown, also for a count of zero or less.
    FDayCount = std::max(1, aCount);
    Relayout();
}

void TmtScheduler::SetYearView(TDateTime aFirstMonth, int aMonthCount)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(aFirstMonth, y, m, d);
    // The year view starts on the first of a month, whichever day was passed, and shows 1 to 12
    // months.
    FFirstDay = EncodeDate(y, m, 1);
    FYearMonthCount = std::clamp(aMonthCount, 1, 12);
    Relayout();
}

void TmtScheduler::SetHideWeekend(bool aValue)
{
    if (aValue == FHideWeekend)
        return;
    FHideWeekend = aValue;
    Relayout();
}

std::vector<TDateTime> TmtScheduler::VisibleDays() const
{
    std::vector<TDateTime> days;
    // The week view covers seven days whatever FDayCount says. Weekends are left out in that view
    // alone, so the result can have five entries there.
    const int count = FViewType == svtWeek ? 7 : FDayCount;
    for (int i = 0; i < count; ++i) {
        const TDateTime day = FFirstDay + i;
        const int dow = DayOfWeek(day);
        if (FViewType == svtWeek && FHideWeekend && (dow == 1 || dow == 7))
            continue;
        days.push_back(day);
    }
    return days;
}

TDateTime TmtScheduler::VisibleStart() const
{
    switch (FViewType) {
    case svtGantt:
    case svtTimeGrid:
        return SchedulerUnitTime(FMinorUnit, FStartUnit);
    case svtWeeks: {
        // The weeks view starts on the Monday of the week of its first day.
        const int dow = DayOfWeek(FFirstDay);
        return FFirstDay - ((dow + 5) % 7);
    }
    default:
        return FFirstDay;
    }
}

// The end is exclusive: it is the first moment after the shown span.
TDateTime TmtScheduler::VisibleFinish() const
{
    switch (FViewType) {
    case svtGantt:
    case svtTimeGrid: {
        const int width = std::max(1, viewport()->width());
        // A viewport of 800 pixels with 40-pixel units ends 20 units after FStartUnit.
        return SchedulerUnitTime(FMinorUnit, FStartUnit + double(width) / double(FMinorUnitWidth));
    }
    case svtDay:
        return FFirstDay + FDayCount;
    case svtWeek:
        return FFirstDay + 7;
    case svtWeeks:
        // Six weeks of seven days.
        return VisibleStart() + 42;
    case svtYear: {
        int y = 0, m = 0, d = 0;
        DecodeDate(FFirstDay, y, m, d);
        // Counting in months carries over the year end: November 2024 with three months gives 2024
        // * 12 + 10 + 3 = 24301, which is year 2025, remainder 1, so the view ends at 1 February
        // 2025.
        const int months = y * 12 + (m - 1) + FYearMonthCount;
        return EncodeDate(months / 12, months % 12 + 1, 1);
    }
    }
    return FFirstDay;
}

// ------------------------------------------------------------------ time scale

void TmtScheduler::SetScaleUnits(TmtScaleUnit aMajor, TmtScaleUnit aMinor)
{
    // Must be read before FMinorUnit changes, because FStartUnit is an index in the old unit and
    // would mean a different time in the new one.
    const TDateTime start = VisibleStart();
    FMajorUnit = aMajor;
    FMinorUnit = aMinor;
    // In the calendar views VisibleStart comes from FFirstDay and not from the time scale, so the
    // scale starts at today there.
    FStartUnit = SchedulerUnitIndex(FMinorUnit, IsGanttOrTimeGrid() ? start : Today());
    Relayout();
}

void TmtScheduler::SetMinorUnitWidth(int aPixels)
{
    // The lower limit also keeps the width from being zero; XToTime, VisibleFinish and
    // UpdateScrollBars divide by it.
    FMinorUnitWidth = std::max(4, aPixels);
    Relayout();
}

void TmtScheduler::SetVisibleStart(TDateTime aStart)
{
    FStartUnit = SchedulerUnitIndex(FMinorUnit, aStart);
    Relayout();
}

// Moves by whole minor units, so a step is an hour, a day or a month depending on the scale. A
// negative count goes back in time.
void TmtScheduler::ScrollTimeScale(int aSteps)
{
    FStartUnit += aSteps;
    Relayout();
}

void TmtScheduler::SetEventHeight(int aPixels)
{
    FEventHeight = std::max(4, aPixels);
    Relayout();
}

int TmtScheduler::TimeToX(TDateTime aTime) const
{
    // A time 3.5 units after FStartUnit with 40-pixel units lies at x = 140.
    const double x = (SchedulerUnitIndex(FMinorUnit, aTime) - FStartUnit) * double(FMinorUnitWidth);
    // The clamp comes before the conversion, since a double outside the range of int has no
    // defined result. Rounding down puts a time just left of the edge at -1 and not at 0.
    return int(std::floor(std::clamp(x, -1.0e7, 1.0e7)));
}

TDateTime TmtScheduler::XToTime(int aX) const
{
    return SchedulerUnitTime(FMinorUnit, FStartUnit + double(aX) / double(FMinorUnitWidth));
}

int TmtScheduler::ScaleHeaderHeight() const
{
    // Zero or a negative height means automatic: two rows of the font height plus 6 pixels each,
    // so 40 pixels for a 14-pixel font.
    return FScaleHeaderHeight > 0 ? FScaleHeaderHeight : 2 * (fontMetrics().height() + 6);
}

void TmtScheduler::SetScaleHeaderHeight(int aPixels)
{
    FScaleHeaderHeight = aPixels;
    Relayout();
}

// The rows are built on first use after a change. The reference is to the live list, which a later
// rebuild changes; copy it where handlers may run in between.
const std::vector<TmtSchedulerEvent*>& TmtScheduler::Rows()
{
    if (FRowsDirty)
        BuildRows();
    return FRows;
}

// The value counts rows only in the Gantt and time-grid views; in the day and week views the same
// bar counts pixels.
int TmtScheduler::TopRow() const { return verticalScrollBar()->value(); }

// The scroll bar limits the value to its range, so a row past the end gives the last possible
// position.
void TmtScheduler::SetTopRow(int aRow) { verticalScrollBar()->setValue(aRow); }

int TmtScheduler::VisibleRowCount() const
{
    // At least one row is reported even when the header fills the viewport, so paging and
    // MakeEventVisible keep a usable step.
    return std::max(1, (viewport()->height() - ScaleHeaderHeight()) / FRowHeight);
}

// ------------------------------------------------------------------ layout

void TmtScheduler::Relayout()
{
    // Marks only the cells as stale. Changes to the set or order of rows need FullRefresh, which
    // marks the rows too.
    FLayoutDirty = true;
    if (FUpdateCount == 0) {
        UpdateScrollBars();
        viewport()->update();
    }
}

void TmtScheduler::FullRefresh()
{
    FRowsDirty = true;
    Relayout();
}

void TmtScheduler::LayoutChanged() { Relayout(); }

// Calls may be nested; only the outermost EndUpdate refreshes. Until then the setters still take
// effect and leave their dirty flags behind.
void TmtScheduler::BeginUpdate() { ++FUpdateCount; }

void TmtScheduler::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored, so the count cannot go below zero.
    if (FUpdateCount > 0 && --FUpdateCount == 0) {
        UpdateScrollBars();
        viewport()->update();
    }
}

// Brings the rows and cells up to date on demand. Painting and hit testing call it first, so
// several changes in a row cost one layout.
void TmtScheduler::EnsureLayout()
{
    if (FRowsDirty)
        BuildRows();
    if (!FLayoutDirty)
        return;
    FLayoutDirty = false;
    FCells.clear();
    FMoreButtons.clear();
    // Without a storage the lists stay empty and only the view's background and frame remain to be
    // painted.
    if (!FStorage)
        return;
    switch (FViewType) {
    case svtGantt:
    case svtTimeGrid:
        LayoutGantt();
        break;
    case svtDay:
    case svtWeek:
        LayoutDay();
        break;
    case svtWeeks:
        LayoutWeeks();
        break;
    case svtYear:
        LayoutYear();
        break;
    }
    // New cells take their selected state from FSelected here; SelectionChanged updates it in
    // place when no new layout is needed.
    for (TmtEventCell& c : FCells)
        c.Selected = FSelected.count(c.Event) > 0;
}

void TmtScheduler::UpdateScrollBars()
{
    // Setting a range or a value emits valueChanged at once. The flag lets the handlers from the
    // constructor tell these changes from the user's scrolling.
    FSettingScroll = true;
    if (IsGanttOrTimeGrid()) {
        if (FRowsDirty)
            BuildRows();
        const int rows = int(FRows.size());
        const int fit = VisibleRowCount();
        // The last position shows the last row at the bottom: 30 rows with 12 fitting give 0..18.
        verticalScrollBar()->setRange(0, std::max(0, rows - fit));
        verticalScrollBar()->setPageStep(fit);
        verticalScrollBar()->setSingleStep(1);
        // The sideways range covers the events and the shown part, with room
        // on both sides.
        double lo = FStartUnit;
        double hi = FStartUnit;
        for (TmtSchedulerEvent* e : FRows) {
            lo = std::min(lo, SchedulerUnitIndex(FMinorUnit, e->Start));
            hi = std::max(hi, SchedulerUnitIndex(FMinorUnit, e->Finish));
        }
        const int page = std::max(1, viewport()->width() / FMinorUnitWidth);
        // With events from 95.5 to 130.2 and 20 units in view, the range is 75..151.
        horizontalScrollBar()->setRange(int(std::floor(lo)) - page, int(std::ceil(hi)) + page);
        horizontalScrollBar()->setPageStep(page);
        horizontalScrollBar()->setSingleStep(1);
        horizontalScrollBar()->setValue(int(std::floor(FStartUnit)));
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    } else if (FViewType == svtDay || FViewType == svtWeek) {
        const int header = DayHeaderHeight();
        // A day is 48 slots of half an hour.
        const int total = 48 * FSlotHeight;
        const int visible = std::max(1, viewport()->height() - header);
        // Read before setRange overwrites it. A maximum of 0 means the bar had no hours to scroll
        // so far.
        const bool entering = verticalScrollBar()->maximum() == 0;
        // With 20-pixel slots the day is 960 pixels high; if 560 are visible, the range is 0..400.
        // The range must be set before the value, or the value would be cut to the old maximum.
        verticalScrollBar()->setRange(0, std::max(0, total - visible));
        // The hours open at the start of work time (8:00).
        if (entering)
            verticalScrollBar()->setValue(16 * FSlotHeight);
        verticalScrollBar()->setPageStep(visible);
        verticalScrollBar()->setSingleStep(FSlotHeight);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    } else {
        verticalScrollBar()->setRange(0, 0);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    FSettingScroll = false;
}

const std::vector<TmtEventCell>& TmtScheduler::EventCells()
{
    EnsureLayout();
    return FCells;
}

// The pointer refers into FCells and ends with the next layout. Callers that run handlers must
// copy what they need first. The position is in viewport coordinates.
const TmtEventCell* TmtScheduler::CellAt(const QPoint& aPos)
{
    EnsureLayout();
    // The last drawn piece is on top.
    for (auto it = FCells.rbegin(); it != FCells.rend(); ++it)
        if (it->Bounds.contains(aPos))
            return &*it;
    return nullptr;
}

std::vector<TmtSchedulerEvent*> TmtScheduler::VisibleEvents()
{
    std::vector<TmtSchedulerEvent*> result;
    if (!FStorage)
        return result;
    // All rows count here, including those scrolled out of view, so the keyboard can move on to
    // them.
    if (IsGanttOrTimeGrid())
        return Rows();
    EnsureLayout();
    // An event can have several cells, so it is listed once, at the place of its first cell.
    std::unordered_set<const TmtSchedulerEvent*> seen;
    for (const TmtEventCell& c : FCells)
        if (seen.insert(c.Event).second)
            result.push_back(c.Event);
    return result;
}

// Gives the first cell of the event, or an empty rectangle if it has none in the current layout.
QRect TmtScheduler::EventRect(TmtSchedulerEvent* aEvent)
{
    EnsureLayout();
    for (const TmtEventCell& c : FCells)
        if (c.Event == aEvent)
            return c.Bounds;
    return QRect();
}

// ------------------------------------------------------------------ selection

std::vector<TmtSchedulerEvent*> TmtScheduler::SelectedEvents() const { return FSelectionOrder; }

bool TmtScheduler::IsSelected(const TmtSchedulerEvent* aEvent) const { return FSelected.count(aEvent) > 0; }

void TmtScheduler::SelectEvent(TmtSchedulerEvent* aEvent, bool aAdd)
{
    if (!aEvent)
        return;
    if (!aAdd) {
        // Selecting the only selected event again is no change, so OnSelectionChanged is not
        // called.
        if (FSelectionOrder.size() == 1 && FSelectionOrder.front() == aEvent)
            return;
        FSelected.clear();
        FSelectionOrder.clear();
    } else if (FSelected.count(aEvent)) {
        return;
    }
    FSelected.insert(aEvent);
    FSelectionOrder.push_back(aEvent);
    SelectionChanged();
}

void TmtScheduler::ClearSelection()
{
    if (FSelected.empty())
        return;
    FSelected.clear();
    FSelectionOrder.clear();
    SelectionChanged();
}

void TmtScheduler::SelectionChanged()
{
    // The selection does not affect the geometry, so the flags are updated without a new layout.
    for (TmtEventCell& c : FCells)
        c.Selected = FSelected.count(c.Event) > 0;
    viewport()->update();
    if (OnSelectionChanged)
        OnSelectionChanged();
}

void TmtScheduler::MakeEventVisible(TmtSchedulerEvent* aEvent)
{
    if (!aEvent)
        return;
    if (IsGanttOrTimeGrid()) {
        const auto& rows = Rows();
        const auto it = std::find(rows.begin(), rows.end(), aEvent);
        if (it != rows.end()) {
            const int row = int(it - rows.begin());
            // The range must match the current rows first, since the scroll bar would cut a new
            // position to an old range.
            UpdateScrollBars();
            if (row < TopRow())
                SetTopRow(row);
            else if (row >= TopRow() + VisibleRowCount())
                SetTopRow(row - VisibleRowCount() + 1);
        }
        // An event wholly outside the shown span is brought in with its start a quarter of the
        // span from the left edge. One that shows even in part leaves the scale where it is.
        const TDateTime start = VisibleStart();
        const TDateTime finish = VisibleFinish();
        if (aEvent->Finish <= start || aEvent->Start >= finish)
            SetVisibleStart(aEvent->Start - (finish - start) / 4);
    } else if (FViewType == svtDay || FViewType == svtWeek) {
        const TDateTime time = aEvent->Start - DateOf(aEvent->Start);
        if (!aEvent->AllDay) {
            // 9:30 is slot 19, so y is 380 with 20-pixel slots.
            const int y = int(time * 48.0) * FSlotHeight;
            const int v = verticalScrollBar()->value();
            // UpdateScrollBars stores the visible height of the hours as the page step.
            const int visible = verticalScrollBar()->pageStep();
            if (y < v || y > v + visible - FSlotHeight)
                verticalScrollBar()->setValue(y - FSlotHeight);
        }
    }
    Relayout();
}

void TmtScheduler::MoveSelection(int aDelta)
{
    // A copy, because the selection handlers called below may cause the rows to be rebuilt.
    const std::vector<TmtSchedulerEvent*> events = VisibleEvents();
    if (events.empty())
        return;
    int index = -1;
    if (!FSelectionOrder.empty()) {
        const auto it = std::find(events.begin(), events.end(), FSelectionOrder.back());
        if (it != events.end())
            index = int(it - events.begin());
    }
    // Moves from the event selected last and stops at both ends. If that event is not listed,
    // moving forward starts at the first event and moving back at the last.
    index = index < 0 ? (aDelta > 0 ? 0 : int(events.size()) - 1)
                      : std::clamp(index + aDelta, 0, int(events.size()) - 1);
    SelectEvent(events[size_t(index)]);
    MakeEventVisible(events[size_t(index)]);
}

// ------------------------------------------------------------------ painting

void TmtScheduler::paintEvent(QPaintEvent*)
{
    EnsureLayout();
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    switch (FViewType) {
    case svtGantt:
    case svtTimeGrid:
        PaintGantt(p);
        break;
    case svtDay:
    case svtWeek:
        PaintDay(p);
        break;
    case svtWeeks:
        PaintWeeks(p);
        break;
    case svtYear:
        PaintYear(p);
        break;
    }
}

void TmtScheduler::DrawCell(QPainter& aPainter, const TmtEventCell& aCell)
{
    aPainter.save();
    // A handler replaces the default drawing completely, including the frame of a selected event.
    // Saving and restoring the painter keeps its pen and clipping from reaching the next cell.
    if (OnCustomDrawEvent) {
        OnCustomDrawEvent(aPainter, aCell);
    } else {
        aPainter.fillRect(aCell.Bounds, QColor(0x5B, 0xC7, 0xFF));
        aPainter.setPen(palette().color(QPalette::WindowText));
        aPainter.drawText(
            aCell.Bounds.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::TextSingleLine, aCell.Event->Caption);
        if (aCell.Selected) {
            aPainter.setPen(QPen(palette().color(QPalette::Highlight), 2));
            aPainter.drawRect(aCell.Bounds.adjusted(1, 1, -1, -1));
        }
    }
    aPainter.restore();
}

void TmtScheduler::resizeEvent(QResizeEvent* aEvent)
{
    QAbstractScrollArea::resizeEvent(aEvent);
    // The page sizes and ranges depend on the size of the viewport.
    UpdateScrollBars();
    FLayoutDirty = true;
}

void TmtScheduler::scrollContentsBy(int, int)
{
    FLayoutDirty = true;
    viewport()->update();
}

// ------------------------------------------------------------------ mouse

void TmtScheduler::mousePressEvent(QMouseEvent* aEvent)
{
    // Saved before anything else: the edit may change the storage, and the hit test below must see
    // the resulting layout.
    if (FEditor)
        FinishEditor(true);
    if (OnMouseDownFirst && OnMouseDownFirst(aEvent))
        return;
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = aEvent->position().toPoint();
    // The more-events buttons of the weeks view.
    if (aEvent->button() == Qt::LeftButton)
        for (const auto& [rect, day] : FMoreButtons)
            if (rect.contains(pos)) {
                if (OnMoreEventsButtonClick)
                    OnMoreEventsButtonClick(day);
                return;
            }
    const TmtEventCell* cell = CellAt(pos);
    if (!cell) {
        if (aEvent->button() == Qt::LeftButton && !(aEvent->modifiers() & Qt::ControlModifier))
            ClearSelection();
        return;
    }
    // Copied out of the cell, because SelectEvent runs handlers that may lay out anew and
    // invalidate the pointer.
    TmtSchedulerEvent* ev = cell->Event;
    const QRect bounds = cell->Bounds;
    // Ctrl adds to the selection. A plain left press leaves just this event selected, while a
    // right press on a selected event keeps the whole selection for the menu.
    if (aEvent->modifiers() & Qt::ControlModifier)
        SelectEvent(ev, true);
    else if (!IsSelected(ev) || aEvent->button() == Qt::LeftButton)
        SelectEvent(ev);
    if (aEvent->button() != Qt::LeftButton)
        return;
    // Which part was grabbed: an end (resizing) or the middle (moving).
    const bool vertical = FViewType == svtDay || FViewType == svtWeek;
    // A press in the middle stays pending until the pointer has moved far enough, so that a plain
    // click moves nothing.
    FDrag = dkPending;
    FDragEvent = ev;
    FPressPos = pos;
    FDragStart = ev->Start;
    FDragFinish = ev->Finish;
    // Where the point has no time, the event's start serves as the reference for the drag
    // distance.
    if (!TimeAtPoint(pos, FPressTime))
        FPressTime = ev->Start;
    if (vertical && !ev->AllDay && bounds.height() > 3 * kSizeGrip) {
        if (pos.y() >= bounds.bottom() - kSizeGrip)
            FDrag = dkSizeFinish;
        else if (pos.y() <= bounds.top() + kSizeGrip)
            FDrag = dkSizeStart;
    } else if (bounds.width() > 3 * kSizeGrip) {
        // A cell from x = 10 with a width of 100 has its right edge at 109, so 105 and above grabs
        // the finish and 14 and below the start.
        if (pos.x() >= bounds.right() - kSizeGrip)
            FDrag = dkSizeFinish;
        else if (pos.x() <= bounds.left() + kSizeGrip)
            FDrag = dkSizeStart;
    }
}

void TmtScheduler::mouseMoveEvent(QMouseEvent* aEvent)
{
    if (OnMouseMoveFirst && OnMouseMoveFirst(aEvent))
        return;
    const QPoint pos = aEvent->position().toPoint();
    if (FDrag == dkNone || !FDragEvent || !(aEvent->buttons() & Qt::LeftButton)) {
        // The cursor shows what a press would grab.
        const TmtEventCell* cell = CellAt(pos);
        Qt::CursorShape shape = Qt::ArrowCursor;
        if (cell) {
            const bool vertical = (FViewType == svtDay || FViewType == svtWeek) && !cell->Event->AllDay;
            const QRect& b = cell->Bounds;
            if (vertical && (pos.y() >= b.bottom() - kSizeGrip || pos.y() <= b.top() + kSizeGrip))
                shape = Qt::SizeVerCursor;
            else if (!vertical && b.width() > 3 * kSizeGrip
                && (pos.x() >= b.right() - kSizeGrip || pos.x() <= b.left() + kSizeGrip))
                shape = Qt::SizeHorCursor;
        }
        viewport()->setCursor(shape);
        return;
    }
    if (FDrag == dkPending) {
        if ((pos - FPressPos).manhattanLength() < QApplication::startDragDistance())
            return;
        // Asked once per drag, at the moment the pointer leaves the threshold. A refusal lets the
        // rest of the movement pass without effect.
        if (OnBeforeDrag && !OnBeforeDrag(FDragEvent)) {
            FDrag = dkNone;
            return;
        }
        FDrag = dkMove;
    } else if ((FDrag == dkSizeStart || FDrag == dkSizeFinish)
        && (pos - FPressPos).manhattanLength() < QApplication::startDragDistance()) {
        return;
    }
    TDateTime t = 0;
    // Over a point without a time the drag keeps the last times it had.
    if (!TimeAtPoint(pos, t))
        return;
    const TDateTime step = DragStep();
    // The distance is rounded to steps, not the resulting time, so an event keeps its offset. With
    // a 30-minute step, 50 minutes of movement become 60, and an event at 9:10 goes to 10:10.
    const TDateTime delta = std::round((t - FPressTime) / step) * step;
    switch (FDrag) {
    case dkMove:
        // Computed from the stored times and the whole distance since the press, so the steps of a
        // drag do not add up.
        FDragStart = RoundToMinute(FDragEvent->Start + delta);
        FDragFinish = RoundToMinute(FDragEvent->Finish + delta);
        break;
    case dkSizeStart:
        // The start stops one step before the finish, so resizing cannot empty or reverse the
        // event; dkSizeFinish keeps the same limit from the other side.
        FDragStart = std::min(RoundToMinute(FDragEvent->Start + delta), FDragEvent->Finish - step);
        break;
    case dkSizeFinish:
        FDragFinish = std::max(RoundToMinute(FDragEvent->Finish + delta), FDragEvent->Start + step);
        break;
    default:
        break;
    }
    FLayoutDirty = true;
    viewport()->update();
}

// During a drag the new times exist only in FDragStart and FDragFinish. The event itself stays
// unchanged until the button is released, which is why Esc only has to drop the drag.
void TmtScheduler::ShownTimes(const TmtSchedulerEvent* aEvent, TDateTime& aStart, TDateTime& aFinish) const
{
    if (aEvent == FDragEvent && (FDrag == dkMove || FDrag == dkSizeStart || FDrag == dkSizeFinish)) {
        aStart = FDragStart;
        aFinish = FDragFinish;
    } else {
        aStart = aEvent->Start;
        aFinish = aEvent->Finish;
    }
}

void TmtScheduler::mouseReleaseEvent(QMouseEvent* aEvent)
{
    if (OnMouseUpFirst && OnMouseUpFirst(aEvent))
        return;
    if (aEvent->button() == Qt::RightButton) {
        // The menus open on release, so that a right-drag can pan first.
        if (OnPopup) {
            const TmtEventCell* cell = CellAt(aEvent->position().toPoint());
            OnPopup(aEvent->globalPosition().toPoint(), cell ? cell->Event : nullptr);
        }
        return;
    }
    if (aEvent->button() != Qt::LeftButton)
        return;
    const TDragKind kind = FDrag;
    TmtSchedulerEvent* ev = FDragEvent;
    // The drag ends before any handler or storage call, so that ShownTimes gives the stored times
    // again and a change of the storage meets no drag in progress.
    FDrag = dkNone;
    FDragEvent = nullptr;
    if (!ev || kind == dkNone || kind == dkPending)
        return;
    // A drag that came back to its starting point posts no edit.
    if (FDragStart == ev->Start && FDragFinish == ev->Finish) {
        viewport()->update();
        return;
    }
    // Resizing is put to its handler on release, whereas moving is put to OnBeforeDrag when the
    // drag begins.
    if ((kind == dkSizeStart || kind == dkSizeFinish) && OnBeforeSizing && !OnBeforeSizing(ev)) {
        viewport()->update();
        return;
    }
    PostEdit(ev, FDragStart, FDragFinish);
}

// Shared by the mouse and the keyboard, so OnAfterDrag follows moves and resizes of both kinds.
// True means the edit was handed to the storage, not that the storage accepted it.
bool TmtScheduler::PostEdit(TmtSchedulerEvent* aEvent, TDateTime aStart, TDateTime aFinish)
{
    if (!FStorage || !aEvent)
        return false;
    // The id is taken beforehand because aEvent may no longer exist after ApplyUserEdit.
    const int id = aEvent->Id();
    // The wanted state travels in a separate event, and the stored one is left for the storage to
    // change.
    TmtSchedulerEvent edited;
    edited.Start = aStart;
    edited.Finish = aFinish;
    edited.AllDay = aEvent->AllDay;
    edited.Caption = aEvent->Caption;
    FStorage->ApplyUserEdit(aEvent, edited);
    FLayoutDirty = true;
    viewport()->update();
    // The handlers may have rebuilt the store.
    if (TmtSchedulerEvent* still = FStorage->FindEvent(id); still && OnAfterDrag)
        OnAfterDrag(still);
    return true;
}

void TmtScheduler::mouseDoubleClickEvent(QMouseEvent* aEvent)
{
    if (OnMouseDownFirst && OnMouseDownFirst(aEvent))
        return;
    const QPoint pos = aEvent->position().toPoint();
    if (aEvent->button() == Qt::LeftButton)
        if (const TmtEventCell* cell = CellAt(pos))
            EditEventCaption(cell->Event, pos, true);
    // Called for a double click on an event as well as on empty space, after the caption editor
    // has been opened.
    if (OnDblClick)
        OnDblClick(pos);
}

void TmtScheduler::wheelEvent(QWheelEvent* aEvent)
{
    if (OnWheel && OnWheel(aEvent))
        return;
    // Shift turns the wheel to the time scale, one minor unit per wheel event; turning it up goes
    // back in time.
    if (IsGanttOrTimeGrid() && (aEvent->modifiers() & Qt::ShiftModifier)) {
        ScrollTimeScale(aEvent->angleDelta().y() > 0 ? -1 : 1);
        aEvent->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(aEvent);
}

void TmtScheduler::contextMenuEvent(QContextMenuEvent* aEvent)
{
    // Mouse menus open on release (mouseReleaseEvent); this is the keyboard's.
    if (!OnPopup || aEvent->reason() != QContextMenuEvent::Keyboard)
        return;
    const TmtEventCell* cell = CellAt(aEvent->pos());
    OnPopup(aEvent->globalPos(), cell ? cell->Event : nullptr);
}

// ------------------------------------------------------------------ keyboard

void TmtScheduler::keyPressEvent(QKeyEvent* aEvent)
{
    if (FDrag != dkNone && aEvent->key() == Qt::Key_Escape) {
        // Esc drops the drag.
        FDrag = dkNone;
        FDragEvent = nullptr;
        FLayoutDirty = true;
        viewport()->update();
        return;
    }
    const bool ctrl = aEvent->modifiers() & Qt::ControlModifier;
    const bool shift = aEvent->modifiers() & Qt::ShiftModifier;
    const bool ganttLike = IsGanttOrTimeGrid();
    // The length of one minor unit measured at the left edge, in days. With months and a start at
    // 1 February 2024 it is 29 days. The calendar views use one day.
    const TDateTime step = ganttLike ? SchedulerUnitTime(FMinorUnit, FStartUnit + 1) - VisibleStart() : 1.0;
    switch (aEvent->key()) {
    case Qt::Key_Delete:
        DeleteSelectedEvents();
        return;
    case Qt::Key_F2:
        if (!FSelectionOrder.empty())
            EditEventCaption(FSelectionOrder.front(), QPoint(), true);
        return;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Ctrl+Shift moves the finish, Ctrl moves the whole event, and without Ctrl the arrow
        // scrolls the time scale or, in the calendar views, moves the selection.
        const int sign = aEvent->key() == Qt::Key_Left ? -1 : 1;
        if (ctrl && shift)
            KeyEdit(0, sign * step);
        else if (ctrl)
            KeyEdit(sign * step, sign * step);
        else if (ganttLike)
            ScrollTimeScale(sign);
        else
            MoveSelection(sign);
        return;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int sign = aEvent->key() == Qt::Key_Up ? -1 : 1;
        // A week up or down applies to the calendar views; in the Gantt and time-grid views the
        // rows are events, so the arrows move the selection even with Ctrl.
        if (ctrl && !ganttLike)
            KeyEdit(sign * 7.0, sign * 7.0);
        else
            MoveSelection(sign);
        return;
    }
    default:
        QAbstractScrollArea::keyPressEvent(aEvent);
    }
}

void TmtScheduler::KeyEdit(TDateTime aShiftStart, TDateTime aShiftFinish)
{
    if (FSelectionOrder.empty())
        return;
    // Only the event selected first is edited, also when several are selected.
    TmtSchedulerEvent* ev = FSelectionOrder.front();
    // A start shift of exactly zero marks a resize. The comparison is exact because keyPressEvent
    // passes a literal 0 for it.
    const bool sizing = aShiftStart == 0;
    if (sizing) {
        if (OnBeforeSizing && !OnBeforeSizing(ev))
            return;
        // Shortening that would leave no duration is ignored.
        if (ev->Finish + aShiftFinish <= ev->Start)
            return;
    } else if (OnBeforeDrag && !OnBeforeDrag(ev)) {
        return;
    }
    PostEdit(ev, RoundToMinute(ev->Start + aShiftStart), RoundToMinute(ev->Finish + aShiftFinish));
}

void TmtScheduler::DeleteSelectedEvents()
{
    if (!FStorage || FSelectionOrder.empty())
        return;
    // A copy, since EventDeleting takes events out of FSelectionOrder while the loop below runs.
    const std::vector<TmtSchedulerEvent*> events = FSelectionOrder;
    if (OnConfirmDelete && !OnConfirmDelete(events))
        return;
    // Ids outlast the pointers: deleting one event may remove others or rebuild the storage, so
    // each event is looked up again and skipped if it is gone.
    std::vector<int> ids;
    for (TmtSchedulerEvent* e : events)
        ids.push_back(e->Id());
    for (int id : ids)
        if (TmtSchedulerEvent* e = FStorage->FindEvent(id))
            FStorage->DeleteEvent(e);
}

// ------------------------------------------------------------------ caption editor

bool TmtScheduler::EditEventCaption(TmtSchedulerEvent* aEvent, const QPoint& aPos, bool aInplace)
{
    if (!aEvent || !FStorage)
        return false;
    // The handler can refuse the edit. The position and the in-place flag are only passed on to it
    // and do not affect the editor below.
    if (OnBeforeEditing && !OnBeforeEditing(aEvent, aInplace, aPos))
        return false;
    QRect r = EventRect(aEvent);
    // An event without a cell in the current layout has no place for the editor.
    if (r.isEmpty())
        return false;
    if (FEditor)
        FinishEditor(true);
    FEditEvent = aEvent;
    FEditor = new QLineEdit(viewport());
    FEditor->setObjectName(QStringLiteral("SchedulerCaptionEditor"));
    FEditor->setText(aEvent->Caption);
    FEditor->selectAll();
    // The editor covers the event's first cell but is never lower than a line edit needs or
    // narrower than 160 pixels, so short events can still be edited.
    r.setHeight(std::max(r.height(), FEditor->sizeHint().height()));
    r.setWidth(std::max(r.width(), 160));
    FEditor->setGeometry(r);
    FEditor->show();
    FEditor->setFocus();
    connect(FEditor, &QLineEdit::returnPressed, this, [this] { FinishEditor(true); });
    // The filter catches Esc and the loss of focus, which returnPressed does not cover.
    FEditor->installEventFilter(this);
    return true;
}

bool TmtScheduler::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (FEditor && aWatched == FEditor) {
        if (aEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(aEvent)->key() == Qt::Key_Escape) {
            // Esc drops the edit.
            FinishEditor(false);
            setFocus();
            // The key is consumed, so it does not also reach the line edit.
            return true;
        }
        // Leaving the editor in another way, for example by clicking elsewhere, saves the text.
        if (aEvent->type() == QEvent::FocusOut)
            FinishEditor(true);
    }
    return QAbstractScrollArea::eventFilter(aWatched, aEvent);
}

void TmtScheduler::FinishEditor(bool aSave)
{
    if (!FEditor)
        return;
    QLineEdit* editor = FEditor;
    TmtSchedulerEvent* ev = FEditEvent;
    // Cleared before the editor is hidden. Hiding it takes the focus away, and the FocusOut would
    // otherwise come back here through eventFilter, saving text that Esc meant to drop.
    FEditor = nullptr;
    FEditEvent = nullptr;
    const QString text = editor->text();
    editor->hide();
    // Deleted later and not at once, because this can run inside the editor's own signal or event.
    editor->deleteLater();
    // An unchanged caption makes no edit, so OnAfterEditing is not called for it.
    if (!aSave || !ev || !FStorage || text == ev->Caption)
        return;
    // As in PostEdit, the event is found again by its id, since it may be replaced or gone after
    // the edit.
    const int id = ev->Id();
    TmtSchedulerEvent edited;
    edited.Start = ev->Start;
    edited.Finish = ev->Finish;
    edited.AllDay = ev->AllDay;
    edited.Caption = text;
    FStorage->ApplyUserEdit(ev, edited);
    if (TmtSchedulerEvent* still = FStorage->FindEvent(id); still && OnAfterEditing)
        OnAfterEditing(still);
}
