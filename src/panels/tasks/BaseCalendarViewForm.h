#pragma once

// TfrmBaseCalendarView: the common base of the calendar view and the Gantt
// view. It shows the task topics of a map as events of a scheduler control
// (TmtScheduler) over an event store (TmtSchedulerStorage), keeps events and
// topics in step in both directions, and carries the side panel, the popup
// menus and the information bar that both views share.
//
// Only topics that count as tasks (TmmTopic::IsTask) get events; in this
// program none does, so the store stays empty and the view shows its no-tasks
// bar. Everything below works on task topics when the model supplies them.
//
// Each event carries its topic in the store's custom field "TopicPtr". The
// rebuilding flag (the view fills or refreshes the store: the store's
// notifications are ignored) and the changing-the-map flag (the view changes
// the map: the map's notifications are ignored) keep the two directions from
// feeding each other. A user's move or resize of an event reaches the map as
// one undoable command (TmmTaskScheduleCmd).
//
// The view container creates the view on the first switch to it and owns it.
// The map is not owned. GUI thread only; the deferred steps (after a delete,
// after a drag) run later on the same thread.

#include "model/topic/TmmTopic.h"
#include "panels/tasks/mtSchedulerU.h"
#include "view/base/BaseMMViewForm.h"

#include <unordered_map>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QSplitter;
class QToolButton;
class QVBoxLayout;

class TfrmBaseCalendarView : public TfrmBaseMMView {
    Q_OBJECT
public:
    TfrmBaseCalendarView(QWidget* aParent, TMindMap* aMindMap, IAppMainForm* aAppMainForm);
    ~TfrmBaseCalendarView() override;

    // ---- Components ----
    TmtScheduler* Scheduler() const { return FScheduler; }
    TmtSchedulerStorage* SchedulerStorage() const { return FStorage.get(); }
    QWidget* pnlSidebar() const { return FPnlSidebar; }
    QLabel* pnlSidebarCaption() const { return FSidebarCaption; }
    QWidget* pnlOptions() const { return FPnlOptions; }
    QWidget* pnlControls() const { return FPnlControls; }
    QVBoxLayout* pnlControlsLayout() const { return FControlsLayout; }
    QCheckBox* chkWorkDayOnly() const { return FChkWorkDayOnly; }
    QCheckBox* chkWorkTimeOnly() const { return FChkWorkTimeOnly; }
    QCheckBox* chkGroupBy() const { return FChkGroupBy; }
    QSplitter* splitterLeft() const { return FSplitterLeft; }
    QMenu* pmEvent() const { return FPmEvent; }
    QMenu* pmSchedulingArea() const { return FPmSchedulingArea; }
    QLabel* lblInfoBar() const { return FLblInfoBar; }
    QAction* actDeleteEvent() const { return FActDeleteEvent; }
    // The scheduler's buttons that go to the previous / next task.
    QToolButton* btnPrevTask() const { return FBtnPrev; }
    QToolButton* btnNextTask() const { return FBtnNext; }

    // ---- Virtual slots of the task views ----
    virtual void AfterEventsRebuilt() { }
    virtual void RenumberTaskRows() { }
    virtual void GoToFirstEvent() { }
    // Refills the store from the map (cleared first), in the map's reading
    // order, root and floating topics included, filter and folding aside.
    virtual void RebuildEvents();
    // Run when the container switches to the existing view.
    virtual void RefreshOnActivation();

    // ---- View base ----
    void OnViewActivated() override;
    // The screen rectangle of the first selected event (EmptyRect when none).
    TRect GetSelectedTopicScreenRect() override;
    void EnsureLastSelectedTopicVisible(bool aIgnoreLeftClick) override;
    bool HandleKeyDown(QObject* Sender, uint16_t Key, TShiftState Shift) override;

    // ---- Public operations ----
    // With the changing-the-map flag: optionally rebuilds the store first (not
    // while the Gantt view is active), then gives aTopic's event the new start
    // (finish) and posts it. False when the topic has no event.
    bool ModifyEventStartDate(TmmTopic* aTopic, TDateTime aDate, bool aUpdateSchedulerDataFirst);
    bool ModifyEventDueDate(TmmTopic* aTopic, TDateTime aDate, bool aUpdateSchedulerDataFirst);
    // Refreshes every event from its topic (only the caption, one line, with
    // aUpdatCaptionOnly).
    void UpdateExistingEventsWithRelatedTopics(bool aReAssignResource, bool aUpdatCaptionOnly);
    // Centres the time scale on the first selected event (or now); False
    // without a selected event unless CenterTodayIfNoSelectedEvent, and False
    // outside the Gantt and time-grid views.
    bool Gantt_CenterSelectedEventInCalendar(bool CenterTodayIfNoSelectedEvent);
    TRect GetSelectedEventScreenRect();

    // ---- Events and topics ----
    TmmTopic* TopicOfEvent(const TmtSchedulerEvent* aEvent) const;
    TmtSchedulerEvent* EventOfTopic(const TmmTopic* aTopic) const;
    // The first event whose topic is selected is selected in the scheduler.
    void SelectEventOfSelectedTopic();
    // Shows or hides the information bar and the navigation buttons.
    void UpdateInfoBar();
    // The information bar's text ("" while it is hidden).
    QString InfoBarText() const;
    // Goes to the event's date (by view) and / or selects it alone and
    // scrolls it into view.
    void SelectEventInScheduler(TmtSchedulerEvent* aEvent, bool aGoToDate, bool aMakeVisible);
    void GoToEventDate(TmtSchedulerEvent* aEvent);
    bool IsGanttViewActive() const { return FScheduler->ViewType() == svtGantt; }
    bool IsRebuilding() const { return FRebuilding > 0; }
    bool IsChangingTheMap() const { return FChangingTheMap > 0; }
    // Applies the work-time and work-day settings to the scheduler and the boxes.
    void ApplyWorkTimeSetting();
    void ApplyWorkDaySetting();
    // Sets the scheduler's grouping from "Groupy By Resource".
    void ApplyGrouping();

protected:
    // Whether the store shows aTopic's event (visible in filter and folding;
    // the calendar also leaves out topics with sub-tasks).
    virtual bool IsTopicEventShown(const TmmTopic* aTopic) const;
    // The store's event-deleted notification.
    virtual void StoreEventDeleted(TmtSchedulerEvent* aEvent, bool& aHandled);
    // The scheduler's selection changed.
    virtual void SchedulerSelectionChanged();
    // Fills aEvent from aTopic (creating: with the task index and the topic).
    void FillEventFromTopic(TmtSchedulerEvent* aEvent, TmmTopic* aTopic, bool aCreating, int aTaskIndex);
    // The controller deletes the selected topics without asking again, with
    // the changing-the-map flag; True when it did.
    bool DeleteSelectedTopics();
    // After a delete through the view: roll up, rebuild the events, select the
    // event of the selected topic, renumber the rows (deferred).
    void PostAfterDelete();
    // After a drag: select the dragged event again (deferred).
    void PostReselectDragged();
    // Asks the user whether to delete these events' topics.
    bool ConfirmDeleteEvents(const std::vector<TmtSchedulerEvent*>& aEvents);
    // Shows the command-table action of that name in aMenu (nothing when the
    // command table has none).
    static void AddTableAction(QMenu* aMenu, const QString& aName);
    void ShowInfo(const QString& aText);

    // The flags are counters, so that nested steps keep them raised.
    int FRebuilding = 0;
    int FChangingTheMap = 0;
    bool FInsideFoldButton = false;
    bool FEditAllowed = false;
    bool FSyncingSelection = false;
    // The event being dragged: its identity (0: none) and recurrence index.
    int FDraggedEventId = 0;
    int FDraggedRecurrenceIndex = -1;
    // Gantt panning with the right button.
    bool FRightButtonDown = false;
    QPoint FLastMousePos;

private:
    void BuildForm();
    bool ModifyEventDate(TmmTopic* aTopic, TDateTime aDate, bool aUpdateSchedulerDataFirst, bool aFinish);
    void StoreEventModified(TmtSchedulerEvent* aEvent);
    void AfterDeleteStep();
    bool BeforeEditing(TmtSchedulerEvent* aEvent, bool aInplace, const QPoint& aPos);
    void SchedulerDblClick(const QPoint& aPos);
    void ShowPopup(const QPoint& aGlobalPos, TmtSchedulerEvent* aEvent);

    std::unique_ptr<TmtSchedulerStorage> FStorage;
    int FTopicField = -1;
    std::unordered_map<const TmmTopic*, TmtSchedulerEvent*> FEventOfTopic;
    TmtScheduler* FScheduler = nullptr;
    QWidget* FPnlSidebar = nullptr;
    QLabel* FSidebarCaption = nullptr;
    QWidget* FPnlOptions = nullptr;
    QWidget* FPnlControls = nullptr;
    QVBoxLayout* FControlsLayout = nullptr;
    QCheckBox* FChkWorkDayOnly = nullptr;
    QCheckBox* FChkWorkTimeOnly = nullptr;
    QCheckBox* FChkGroupBy = nullptr;
    QSplitter* FSplitterLeft = nullptr;
    QMenu* FPmEvent = nullptr;
    QMenu* FPmSchedulingArea = nullptr;
    QLabel* FLblInfoBar = nullptr;
    QAction* FActDeleteEvent = nullptr;
    QToolButton* FBtnPrev = nullptr;
    QToolButton* FBtnNext = nullptr;
    int FExpandedSidebarWidth = 0;
    int FSplitterHandleWidth = 0;
};
