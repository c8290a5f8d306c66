#pragma once

// Small routines over a scheduler's active view that the task views share.
// "Gantt or time grid" means the routine only answers in those two views
// (False or nothing in the others).

#include "panels/tasks/mtSchedulerU.h"

#include <QRect>
#include <vector>

class QWidget;

namespace MySchedulerUtils {

// The drawn event pieces of the active view.
std::vector<TmtEventCell> GetEventCellList(TmtScheduler* aScheduler);
// The bounds of aEvent's first piece, mapped from the scheduler's drawing
// surface to aWindow when one is given; False when the event is not drawn.
bool GetEventRect(TmtScheduler* aScheduler, TmtSchedulerEvent* aEvent, QWidget* aWindow, QRect& aRect);
// The expand-button size of the event pieces; 14 when the view has none.
int GetExpandButtonSize(TmtScheduler* aScheduler);
// Gantt or time grid: the time scale starts at the event's start.
bool ScrollToEventStart(TmtScheduler* aScheduler, TmtSchedulerEvent* aEvent);
// Gantt or time grid: the shown span is shorter than the event.
bool IsEventLongerThanVisibleRange(TmtScheduler* aScheduler, TmtSchedulerEvent* aEvent);
// Gantt or time grid: the event lies inside the shown span, or starts before
// it and ends after it.
bool IsEventInVisibleRange(TmtScheduler* aScheduler, TmtSchedulerEvent* aEvent);
// Gantt or time grid: the event of the topmost row in view. Every event has
// its row whether or not its bar lies in the shown span, so this is the event
// of the first row shown; nullptr without rows.
TmtSchedulerEvent* GetTopVisibleEvent(TmtScheduler* aScheduler);

} // namespace MySchedulerUtils
