/*
 * Answers questions about a scheduler's active view from its event cells, rows and visible span.
 * The functions keep no state and ask the scheduler afresh on each call; only ScrollToEventStart
 * changes it. A null scheduler or event gives an empty or false result.
 */
#include "panels/tasks/MySchedulerUtils.h"

#include <QWidget>

namespace MySchedulerUtils {

std::vector<TmtEventCell> GetEventCellList(TmtScheduler* aScheduler)
{
    if (!aScheduler)
        return {};
    return aScheduler->EventCells();
}

bool GetEventRect(TmtScheduler* aScheduler, TmtSchedulerEvent* aEvent, QWidget* aWindow, QRect& aRect)
{
    if (!aScheduler || !aEvent)
        return false;
    const QRect r = aScheduler->EventRect(aEvent);
    if (r.isNull())
        return false;
    aRect = r;
    // Both positions are taken in aWindow's top-level window, so aWindow need not be a parent of
    // the surface: a corner at (300, 200) with aWindow at (100, 50) gives (200, 150).
    if (aWindow)
        aRect.moveTopLeft(aScheduler->Surface()->mapTo(aWindow->window(), r.topLeft())
            - aWindow->mapTo(aWindow->window(), QPoint(0, 0)));
    return true;
}

int GetExpandButtonSize(TmtScheduler* aScheduler)
{
    if (!aScheduler || aScheduler->EventCells().empty())
        return 14;
    return aScheduler->ExpandButtonSize();
}

bool ScrollToEventStart(TmtScheduler* aScheduler, TmtSchedulerEvent* aEvent)
{
    if (!aScheduler || !aEvent || !aScheduler->IsGanttOrTimeGrid())
        return false;
    aScheduler->SetVisibleStart(aEvent->Start);
    return true;
}

bool IsEventLongerThanVisibleRange(TmtScheduler* aScheduler, TmtSchedulerEvent* aEvent)
{
    if (!aScheduler || !aEvent || !aScheduler->IsGanttOrTimeGrid())
        return false;
    return aScheduler->VisibleFinish() - aScheduler->VisibleStart() < aEvent->Finish - aEvent->Start;
}

bool IsEventInVisibleRange(TmtScheduler* aScheduler, TmtSchedulerEvent* aEvent)
{
    if (!aScheduler || !aEvent || !aScheduler->IsGanttOrTimeGrid())
        return false;
    const TDateTime start = aScheduler->VisibleStart();
    const TDateTime finish = aScheduler->VisibleFinish();
    // An overlap at one end only does not count: with 10 to 20 shown, 12 to 15 and 8 to 25 pass, 8
    // to 15 fails.
    return (aEvent->Start >= start && aEvent->Finish <= finish)
        || (aEvent->Start < start && aEvent->Finish > finish);
}

TmtSchedulerEvent* GetTopVisibleEvent(TmtScheduler* aScheduler)
{
    if (!aScheduler || !aScheduler->IsGanttOrTimeGrid())
        return nullptr;
    const auto& rows = aScheduler->Rows();
    const int top = aScheduler->TopRow();
    if (top < 0 || top >= int(rows.size()))
        return nullptr;
    return rows[size_t(top)];
}

} // namespace MySchedulerUtils
