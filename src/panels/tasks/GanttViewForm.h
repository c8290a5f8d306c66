#pragma once

// TfrmGanttView: the task topics of a map as bars on a time scale, with the
// task tree (TfrmGanttOutlineView) in the side panel. Bars, rows and topics
// are kept in step: selection, expanded state, captions, deletion and
// vertical scrolling (the top row of the chart and of the tree are the same
// task).
//
// A bar shows its done part in green (task completion of the bar's width) and
// the rest in salmon; a summary task (one with sub-tasks visible in the
// filter) has two lines along its top edge and an expand button at its left
// end that folds the topic. The right button drags the time scale sideways
// (panning) one step per minor unit moved.
//
// The controller reaches the view through IGanttView when a task date
// changes elsewhere. Created by the view container on the first switch to the
// Gantt view; GUI thread only.

#include "controller/mtViewIntfU.h"
#include "panels/tasks/BaseCalendarViewForm.h"

class TfrmGanttOutlineView;

class TfrmGanttView : public TfrmBaseCalendarView, public IGanttView {
    Q_OBJECT
public:
    TfrmGanttView(QWidget* aParent, TMindMap* aMindMap, IAppMainForm* aAppMainForm);
    ~TfrmGanttView() override;

    TfrmGanttOutlineView* GanttOutline() const { return FOutline; }
    TMapViewKind GetViewType() const override { return mvkGantt; }

    // ---- Slots of the calendar base ----
    // Renumbers the rows, rebuilds the task links and puts the tree's first
    // row in step.
    void AfterEventsRebuilt() override;
    // The events of topics visible in the filter and the folding get task
    // indexes 0, 1, 2... in store order.
    void RenumberTaskRows() override;
    void GoToFirstEvent() override;
    // The base's rebuild, then the tree's rows.
    void RebuildEvents() override;
    void RefreshOnActivation() override;

    void OnMindMapViewStateChanged(
        TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc) override;

    // ---- IGanttView ----
    // For a task topic: optionally rebuilds the store first; when its event's
    // start differs from the topic's start, the event's dates go to the topic.
    void UpdateSuccessorTaskDate(TmmTopic* aSuccessorTask, bool aUpdateSchedulerDataFirst) override;
    void ModifyEventDueDate(TmmTopic* aTopic, bool aRebuild, TDateTime aDate) override;
    void ModifyEventStartDate(TmmTopic* aTopic, bool aRebuild, TDateTime aDate) override;
    using TfrmBaseCalendarView::ModifyEventDueDate;
    using TfrmBaseCalendarView::ModifyEventStartDate;

    // The topic of the top row in view (nullptr without rows); setting
    // scrolls the chart so that aTopic's row is on top.
    TmmTopic* TopFirstVisibleTopic();
    void SetTopFirstVisibleTopic(TmmTopic* aTopic);

    // ---- Time scale ----
    // The scale actions of the background menu, by number: 0 hour, 1 day,
    // 2 week (hidden), 3 month, 4 quarter.
    QAction* ScaleAction(int aNumber) const { return FScaleActions.value(aNumber); }
    // Major unit := aNumber + 1, minor unit := aNumber; then the selected
    // event (or today) is centred.
    void ChangeScaleActionExecute(int aNumber);
    // The action of aNumber is checked when the scale's minor unit is aNumber.
    void ChangeScaleActionUpdate();

    // Moves the tree's first row to the chart's top row.
    void SyncOutlineToChart();

protected:
    bool IsTopicEventShown(const TmmTopic* aTopic) const override;
    void StoreEventDeleted(TmtSchedulerEvent* aEvent, bool& aHandled) override;
    void SchedulerSelectionChanged() override;

private:
    void DrawBar(QPainter& aPainter, const TmtEventCell& aCell);
    void RebuildTaskLinks();
    bool MouseDown(QMouseEvent* aEvent);
    bool MouseMove(QMouseEvent* aEvent);
    bool MouseUp(QMouseEvent* aEvent);
    bool Wheel(QWheelEvent* aEvent);
    // The expand button of a summary bar.
    QRect ExpandButtonRect(const TmtEventCell& aCell) const;
    bool IsActiveView() const;
    void PostSyncOutline();

    TfrmGanttOutlineView* FOutline = nullptr;
    QList<QAction*> FScaleActions;
    bool FPanning = false;
    int FSyncingScroll = 0;
};
