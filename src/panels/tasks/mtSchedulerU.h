#pragma once

// TmtScheduler: the scheduler control of the task views. It shows the events
// of an event store (TmtSchedulerStorage) in one of six views:
//   - day view: one or more day columns under a time ruler, all-day events in
//     a row of their own above the hours (the day and week calendars);
//   - week view: the same with the days of one week (work days only when the
//     weekend is hidden);
//   - weeks view: a month of weeks, one cell per day, events as bars across
//     the days they cover, a more-events button where a cell overflows;
//   - year view: one row per month (3, 6 or 12 months), days in columns lined
//     up by weekday;
//   - time-grid and Gantt views: one row per event (in task-index order)
//     under a two-line time scale (major and minor unit), the time scale
//     scrolled sideways, the rows up and down one row per line.
//
// Everything is painted by the control at the screen's resolution; an owner
// that paints events itself sets OnCustomDrawEvent. The user selects events
// with the mouse (Ctrl adds) and the arrow keys, moves them by dragging their
// middle (or Ctrl+Left/Right, Ctrl+Up/Down in the calendar views), resizes
// them by dragging an end (or Ctrl+Shift+Left/Right), deletes them with
// Delete (the owner confirms) and edits a caption in place after a
// double-click or with F2. Every such edit reaches the store through
// ApplyUserEdit or DeleteEvent, which ask the owner's handlers.
//
// Times are TDateTime days in local time; an event covers [Start, Finish).
// GUI thread only.

#include "kz/KzTypes.h"
#include "panels/tasks/mtSchedulerStorageU.h"

#include <QAbstractScrollArea>
#include <QRect>
#include <functional>
#include <unordered_set>
#include <vector>

class QLineEdit;

enum TmtSchedulerViewType : int { svtDay, svtWeek, svtWeeks, svtYear, svtTimeGrid, svtGantt };
// Scale units of the time-grid and Gantt views, in this order.
enum TmtScaleUnit : int { suHour, suDay, suWeek, suMonth, suQuarter, suYear };
enum TmtSchedulerGrouping : int { sgNone, sgResource, sgDate };
// How GoToDate lays out the days it goes to.
enum TmtGoToDateMode : int { gdmDay, gdmWeek, gdmWorkWeek, gdmMonth };

// One drawn piece of an event (an event spanning days or weeks may have
// several). Bounds are viewport pixels.
struct TmtEventCell {
    TmtSchedulerEvent* Event = nullptr;
    QRect Bounds;
    // The piece's own day range (calendar views) or the whole event.
    TDateTime Start = 0;
    TDateTime Finish = 0;
    bool Selected = false;
};

class TmtScheduler : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TmtScheduler(QWidget* aParent = nullptr);
    ~TmtScheduler() override;

    // ---- Store ----
    // The store shown (not owned); nullptr detaches (nothing is shown).
    TmtSchedulerStorage* Storage() const { return FStorage; }
    void SetStorage(TmtSchedulerStorage* aStorage);

    // ---- View ----
    TmtSchedulerViewType ViewType() const { return FViewType; }
    void SetViewType(TmtSchedulerViewType aType);
    bool IsGanttOrTimeGrid() const { return FViewType == svtGantt || FViewType == svtTimeGrid; }
    // First day shown by the day, week, weeks and year views.
    TDateTime FirstVisibleDay() const { return FFirstDay; }
    // Day columns of the day view.
    int DayCount() const { return FDayCount; }
    // Goes to aDate: the day view shows that day (keeping its day count), the
    // week modes its (work) week from Monday, the month mode the weeks of its
    // month.
    void GoToDate(TDateTime aDate, TmtGoToDateMode aMode);
    // The day view shows aCount days from aDate.
    void ShowDays(TDateTime aDate, int aCount);
    // Months of the year view (3, 6 or 12) and its first month.
    int YearMonthCount() const { return FYearMonthCount; }
    void SetYearView(TDateTime aFirstMonth, int aMonthCount);
    // Saturday and Sunday are left out of the week and weeks views.
    bool HideWeekend() const { return FHideWeekend; }
    void SetHideWeekend(bool aValue);
    TmtSchedulerGrouping Grouping() const { return FGrouping; }
    void SetGrouping(TmtSchedulerGrouping aValue) { FGrouping = aValue; }
    // The first and last moment the active view shows.
    TDateTime VisibleStart() const;
    TDateTime VisibleFinish() const;

    // ---- Time scale (time-grid and Gantt views) ----
    TmtScaleUnit MajorUnit() const { return FMajorUnit; }
    TmtScaleUnit MinorUnit() const { return FMinorUnit; }
    void SetScaleUnits(TmtScaleUnit aMajor, TmtScaleUnit aMinor);
    int MinorUnitWidth() const { return FMinorUnitWidth; }
    void SetMinorUnitWidth(int aPixels);
    int MajorUnitSeparatorWidth() const { return FMajorUnitSeparatorWidth; }
    void SetMajorUnitSeparatorWidth(int aPixels) { FMajorUnitSeparatorWidth = aPixels; }
    // Moves the time scale so that it starts at aStart.
    void SetVisibleStart(TDateTime aStart);
    // Scrolls the time scale by aSteps minor units (negative: back in time).
    void ScrollTimeScale(int aSteps);
    // Minimum bar height, pixels.
    int EventHeight() const { return FEventHeight; }
    void SetEventHeight(int aPixels);
    // Height of one row of the Gantt view, pixels.
    int RowHeight() const { return FRowHeight; }
    // Side of the square of a summary bar's expand button, pixels.
    int ExpandButtonSize() const { return FExpandButtonSize; }
    // The events shown as rows of the Gantt view, top to bottom.
    const std::vector<TmtSchedulerEvent*>& Rows();
    // The first row shown (the vertical scroll bar's value) and how many fit.
    int TopRow() const;
    void SetTopRow(int aRow);
    int VisibleRowCount() const;
    // Pixel x of a moment on the time scale, viewport coordinates.
    int TimeToX(TDateTime aTime) const;
    TDateTime XToTime(int aX) const;
    // Height of the time scale's two header lines; 0 (the default) fits the font.
    int ScaleHeaderHeight() const;
    void SetScaleHeaderHeight(int aPixels);

    // ---- Events and selection ----
    // The drawn pieces of the events in view (laid out when needed).
    const std::vector<TmtEventCell>& EventCells();
    // The piece under aPos (viewport pixels); nullptr when none.
    const TmtEventCell* CellAt(const QPoint& aPos);
    // The visible events, in the order the view shows them.
    std::vector<TmtSchedulerEvent*> VisibleEvents();
    std::vector<TmtSchedulerEvent*> SelectedEvents() const;
    bool IsSelected(const TmtSchedulerEvent* aEvent) const;
    // Selects aEvent alone (or adds it); tells OnSelectionChanged.
    void SelectEvent(TmtSchedulerEvent* aEvent, bool aAdd = false);
    void ClearSelection();
    // Scrolls aEvent into view.
    void MakeEventVisible(TmtSchedulerEvent* aEvent);
    // The bounds of aEvent's first drawn piece (viewport pixels); empty when
    // it is not in view.
    QRect EventRect(TmtSchedulerEvent* aEvent);

    // ---- Refresh ----
    // Lays out and repaints (after the store or the filter changed).
    void FullRefresh();
    void LayoutChanged();
    void BeginUpdate();
    void EndUpdate();

    // ---- What the owner says ----
    // Draws one event piece; without it the control draws a plain bar.
    std::function<void(QPainter& aPainter, const TmtEventCell& aCell)> OnCustomDrawEvent;
    // Whether aEvent may be resized / moved (True without a handler).
    std::function<bool(TmtSchedulerEvent* aEvent)> OnBeforeSizing;
    std::function<bool(TmtSchedulerEvent* aEvent)> OnBeforeDrag;
    // After a move or resize was posted.
    std::function<void(TmtSchedulerEvent* aEvent)> OnAfterDrag;
    // The selection changed (by the user or the program).
    std::function<void()> OnSelectionChanged;
    // Before the control handles a mouse press: True abandons it.
    std::function<bool(QMouseEvent* aEvent)> OnMouseDownFirst;
    // Before the control handles a mouse move / release: True takes it.
    std::function<bool(QMouseEvent* aEvent)> OnMouseMoveFirst;
    std::function<bool(QMouseEvent* aEvent)> OnMouseUpFirst;
    // A double-click at aPos (after the control's own handling).
    std::function<void(const QPoint& aPos)> OnDblClick;
    // Whether a caption edit of aEvent may start: aInplace (at aPos) or not.
    std::function<bool(TmtSchedulerEvent* aEvent, bool aInplace, const QPoint& aPos)> OnBeforeEditing;
    std::function<void(TmtSchedulerEvent* aEvent)> OnAfterEditing;
    // A context menu at aGlobalPos over aEvent (nullptr: the background).
    std::function<void(const QPoint& aGlobalPos, TmtSchedulerEvent* aEvent)> OnPopup;
    // Whether to delete the selected events; the owner asks the user.
    std::function<bool(const std::vector<TmtSchedulerEvent*>& aEvents)> OnConfirmDelete;
    // The more-events button of the day cell of aDay was clicked.
    std::function<void(TDateTime aDay)> OnMoreEventsButtonClick;
    // The active view changed.
    std::function<void()> OnViewTypeChanged;
    // The first row shown changed (Gantt view).
    std::function<void()> OnTopRowChanged;
    // The mouse wheel over the control: True takes it.
    std::function<bool(QWheelEvent* aEvent)> OnWheel;

    // The more-events buttons of the weeks view: where, and the day of the cell.
    const std::vector<std::pair<QRect, TDateTime>>& MoreEventsButtons()
    {
        EnsureLayout();
        return FMoreButtons;
    }

    // Deletes the selected events through the store after OnConfirmDelete.
    void DeleteSelectedEvents();
    // Starts editing aEvent's caption in place (when OnBeforeEditing allows it).
    bool EditEventCaption(TmtSchedulerEvent* aEvent, const QPoint& aPos, bool aInplace);
    bool IsEditing() const { return FEditor != nullptr; }

    // The scroll area's viewport as the drawing surface (for tests).
    QWidget* Surface() const { return viewport(); }

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    void resizeEvent(QResizeEvent* aEvent) override;
    void mousePressEvent(QMouseEvent* aEvent) override;
    void mouseMoveEvent(QMouseEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* aEvent) override;
    void wheelEvent(QWheelEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;
    void contextMenuEvent(QContextMenuEvent* aEvent) override;
    void scrollContentsBy(int aDx, int aDy) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    enum TDragKind { dkNone, dkPending, dkMove, dkSizeStart, dkSizeFinish };
    void StorageChanged();
    void EventDeleting(TmtSchedulerEvent* aEvent);
    void EnsureLayout();
    void UpdateScrollBars();
    void Relayout();
    // Gantt and time-grid views (mtSchedulerU_Gantt.cpp).
    void BuildRows();
    void LayoutGantt();
    void PaintGantt(QPainter& aPainter);
    void PaintLinks(QPainter& aPainter);
    // Calendar views (mtSchedulerU_Calendar.cpp).
    void LayoutDay();
    void LayoutWeeks();
    void LayoutYear();
    void PaintDay(QPainter& aPainter);
    void PaintWeeks(QPainter& aPainter);
    void PaintYear(QPainter& aPainter);
    // The visible events touching [aFrom, aTo), each cut to the whole days
    // it touches within that span.
    std::vector<TmtEventCell> DayPieces(TDateTime aFrom, TDateTime aTo) const;
    // The moment under aPos for a drag, snapped to the view's step; False
    // outside the time area.
    bool TimeAtPoint(const QPoint& aPos, TDateTime& aTime) const;
    // Day view: where the hours start (below the day captions and the all-day
    // row) and the width of the time ruler.
    int DayHeaderHeight() const;
    static constexpr int kRulerWidth = 56;
    // The view's drag step, days.
    TDateTime DragStep() const;
    void DrawCell(QPainter& aPainter, const TmtEventCell& aCell);
    void SelectionChanged();
    void MoveSelection(int aDelta);
    void KeyEdit(TDateTime aShiftStart, TDateTime aShiftFinish);
    bool PostEdit(TmtSchedulerEvent* aEvent, TDateTime aStart, TDateTime aFinish);
    void FinishEditor(bool aSave);
    // aEvent's times as shown: while it is dragged, where the drag puts it.
    void ShownTimes(const TmtSchedulerEvent* aEvent, TDateTime& aStart, TDateTime& aFinish) const;
    // Day columns of the week and weeks views.
    std::vector<TDateTime> VisibleDays() const;

    TmtSchedulerStorage* FStorage = nullptr;
    TmtSchedulerViewType FViewType = svtGantt;
    TDateTime FFirstDay = 0;
    int FDayCount = 1;
    int FYearMonthCount = 12;
    bool FHideWeekend = false;
    TmtSchedulerGrouping FGrouping = sgNone;
    TmtScaleUnit FMajorUnit = suWeek;
    TmtScaleUnit FMinorUnit = suDay;
    int FMinorUnitWidth = 40;
    int FMajorUnitSeparatorWidth = 2;
    // The time scale's start as a count of minor units (fractional).
    double FStartUnit = 0;
    int FEventHeight = 10;
    int FScaleHeaderHeight = 0;
    int FRowHeight = 22;
    int FExpandButtonSize = 14;
    // Day view: pixels per half hour; lanes of its all-day row.
    int FSlotHeight = 20;
    int FAllDayLanes = 1;

    std::vector<TmtSchedulerEvent*> FRows;
    bool FRowsDirty = true;
    std::vector<TmtEventCell> FCells;
    bool FLayoutDirty = true;
    // Day cells of the weeks view whose events did not all fit.
    std::vector<std::pair<QRect, TDateTime>> FMoreButtons;
    std::unordered_set<const TmtSchedulerEvent*> FSelected;
    // Selection order (the first selected event first).
    std::vector<TmtSchedulerEvent*> FSelectionOrder;
    int FUpdateCount = 0;
    bool FSettingScroll = false;

    // Mouse state.
    TDragKind FDrag = dkNone;
    TmtSchedulerEvent* FDragEvent = nullptr;
    QPoint FPressPos;
    TDateTime FPressTime = 0;
    TDateTime FDragStart = 0;
    TDateTime FDragFinish = 0;

    QLineEdit* FEditor = nullptr;
    TmtSchedulerEvent* FEditEvent = nullptr;
};

// ---- Time-scale arithmetic (exposed for the views and tests) ----
// The moment aTime as a count of aUnit units since the scale's origin
// (weeks start on Monday; months, quarters and years count calendar months).
double SchedulerUnitIndex(TmtScaleUnit aUnit, TDateTime aTime);
// The moment of a unit count (the inverse of SchedulerUnitIndex).
TDateTime SchedulerUnitTime(TmtScaleUnit aUnit, double aIndex);
