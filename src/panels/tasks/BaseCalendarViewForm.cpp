/*
 * Shows the tasks of a mind map as events in a scheduler and carries edits back to the map.
 * RebuildEvents fills the store with one event per task topic, each linked to its topic in both
 * directions, and the store's callbacks turn edits and deletions into changes of the map.
 * Selection is copied both ways between map and scheduler. FRebuilding, FChangingTheMap and
 * FSyncingSelection mark which side is being written, so that a change does not echo back to where
 * it came from. The store must be attached to the scheduler, as activation does, before events can
 * be shown.
 */
#include "panels/tasks/BaseCalendarViewForm.h"
#include "kz/widgets/KzUiUtils.h"

#include "common/MyUtils.h"
#include "common/MyUtilsLang.h"
#include "common/mtAppServicesU.h"
#include "controller/mtAppEditsU.h"
#include "controller/mtAppViewsU.h"
#include "controller/mtControllerU.h"
#include "kz/KzDateTimeUtilsU.h"
#include "model/commands/mmTaskCommandsU.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/map/TMindMap.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TaskInfoBO.h"
#include "model/topic/mmTopicListU.h"
#include "model/types/mtCommonTypesU_Tags.h"
#include "panels/tasks/MySchedulerUtils.h"
#include "view/base/mtViewHooksU.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The store's custom field that carries an event's topic.
const QString kTopicField = QStringLiteral("TopicPtr");

// Runs aStep later on the GUI thread, unless aView is gone by then.
template <class F> void PostToSelf(QObject* aView, F aStep)
{
    // The zero delay runs the step once control is back in the event loop, so the caller and the
    // scheduler code that called it finish first.
    QTimer::singleShot(0, aView, [step = std::move(aStep)] {
        try {
            step();
        } catch (...) {
            // Exceptions never cross the event loop.
        }
    });
}

// The first tag of aTopic that starts with "C/" (any case); empty when none.
QString ContextTag(const TmmTopic* aTopic)
{
    const THashedTagList* tags = aTopic->GetTags();
    if (!tags)
        return QString();
    // With the tags "Work", "c/Home" and "C/Office" the result is "c/Home": list order decides,
    // and the tag keeps its prefix and its case.
    for (int i = 0; i < tags->Count(); ++i)
        if ((*tags)[i].startsWith(QStringLiteral("C/"), Qt::CaseInsensitive))
            return (*tags)[i];
    return QString();
}

} // namespace

TfrmBaseCalendarView::TfrmBaseCalendarView(QWidget* aParent, TMindMap* aMindMap, IAppMainForm* aAppMainForm)
    : TfrmBaseMMView(aParent, aMindMap, aAppMainForm)
    , FStorage(std::make_unique<TmtSchedulerStorage>(QStringLiteral("SchedulerStorage")))
{
    setObjectName(QStringLiteral("frmBaseCalendarView"));
    // The returned handle is how TopicOfEvent and FillEventFromTopic reach the topic of an event,
    // so it is needed before any event is made.
    FTopicField = FStorage->DeclareCustomField(kTopicField, QStringLiteral("Integer"));
    // Creates FScheduler and the check boxes, so it has to run before the callbacks below are
    // hooked to them.
    BuildForm();
    // The store keeps the topic-to-event index in step as events go.
    FStorage->AddDeleteListener(this, [this](TmtSchedulerEvent* aEvent) {
        if (TmmTopic* t = TopicOfEvent(aEvent))
            FEventOfTopic.erase(t);
    });
    // Both callbacks also fire for changes the view makes itself; the handlers tell these apart by
    // FRebuilding.
    FStorage->OnEventModified = [this](TmtSchedulerEvent* aEvent) { StoreEventModified(aEvent); };
    FStorage->OnEventDeleted
        = [this](TmtSchedulerEvent* aEvent, bool& aHandled) { StoreEventDeleted(aEvent, aHandled); };
    FStorage->OnFilterEvent = [this](TmtSchedulerEvent* aEvent, bool& aAccept) {
        const TmmTopic* t = TopicOfEvent(aEvent);
        // An event without a topic is rejected, and the test on t also keeps IsTopicEventShown
        // from dereferencing null.
        aAccept = t && IsTopicEventShown(t);
    };
    // The scheduler starts detached; activation attaches the store.
    FScheduler->SetStorage(nullptr);
    FScheduler->OnSelectionChanged = [this] { SchedulerSelectionChanged(); };
    FScheduler->OnBeforeEditing = [this](TmtSchedulerEvent* aEvent, bool aInplace, const QPoint& aPos) {
        return BeforeEditing(aEvent, aInplace, aPos);
    };
    // Ending an edit selects the event again and returns the keyboard focus to the scheduler, so
    // that keys work there at once.
    FScheduler->OnAfterEditing = [this](TmtSchedulerEvent* aEvent) {
        FScheduler->SelectEvent(aEvent);
        FScheduler->setFocus();
    };
    FScheduler->OnBeforeSizing = [this](TmtSchedulerEvent* aEvent) {
        const TmmTopic* t = TopicOfEvent(aEvent);
        // A task with subtasks cannot be resized. StoreEventModified holds to a similar rule and
        // takes dates from leaf tasks only.
        if (t && t->Task().HasSubtask(false, false)) {
            ShowInfo(GetLangStr(QStringLiteral("NotLeafTask")));
            return false;
        }
        return true;
    };
    FScheduler->OnBeforeDrag = [this](TmtSchedulerEvent* aEvent) {
        // The id is kept instead of the pointer, so the later reselection holds no reference to an
        // event that a rebuild may have freed meanwhile.
        FDraggedEventId = aEvent->Id();
        FDraggedRecurrenceIndex = -1;
        return true;
    };
    FScheduler->OnAfterDrag = [this](TmtSchedulerEvent*) { PostReselectDragged(); };
    FScheduler->OnConfirmDelete
        = [this](const std::vector<TmtSchedulerEvent*>& aEvents) { return ConfirmDeleteEvents(aEvents); };
    // A double-click arms FEditAllowed; BeforeEditing uses it up, so an in-place edit needs a
    // fresh double-click each time.
    FScheduler->OnMouseDownFirst = [this](QMouseEvent* aEvent) {
        if (aEvent->type() == QEvent::MouseButtonDblClick)
            FEditAllowed = true;
        return false;
    };
    FScheduler->OnDblClick = [this](const QPoint& aPos) { SchedulerDblClick(aPos); };
    FScheduler->OnPopup
        = [this](const QPoint& aGlobalPos, TmtSchedulerEvent* aEvent) { ShowPopup(aGlobalPos, aEvent); };
    // Zero stands for "no drag waiting to be reselected"; PostReselectDragged tests for it.
    FDraggedEventId = 0;
    FDraggedRecurrenceIndex = -1;
    // The work options are hidden; the views never show them.
    FChkWorkDayOnly->hide();
    FChkWorkTimeOnly->hide();
}

TfrmBaseCalendarView::~TfrmBaseCalendarView()
{
    // FStorage is a member and goes right after this body, while the scheduler is a child widget
    // that the base class deletes later. Detaching it here keeps it from using a destroyed store.
    FScheduler->SetStorage(nullptr);
    // The listener and the callbacks below capture this, so they are cut before the members they
    // use are destroyed.
    FStorage->RemoveListener(this);
    FStorage->OnEventModified = nullptr;
    FStorage->OnEventDeleted = nullptr;
    FStorage->OnFilterEvent = nullptr;
}

// Builds the widget tree: a splitter with the side panel on the left and, on the right, the
// information bar above the scheduler between its two navigation buttons. The menus and the option
// handlers follow once their widgets exist.
void TfrmBaseCalendarView::BuildForm()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FSplitterLeft = new QSplitter(Qt::Horizontal, this);
    FSplitterLeft->setObjectName(QStringLiteral("splitterLeft"));
    // Dragging the handle cannot shrink a pane to nothing; the side panel is folded by its button
    // alone.
    FSplitterLeft->setChildrenCollapsible(false);
    layout->addWidget(FSplitterLeft);

    // The side panel: a header with the caption and a collapse button, the
    // controls container and the options at the bottom.
    FPnlSidebar = new QWidget(FSplitterLeft);
    FPnlSidebar->setObjectName(QStringLiteral("pnlSidebar"));
    auto* side = new QVBoxLayout(FPnlSidebar);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(0);
    auto* header = new QWidget(FPnlSidebar);
    header->setObjectName(QStringLiteral("pnlSidebarHeader"));
    header->setAutoFillBackground(true);
    header->setBackgroundRole(QPalette::Button);
    header->setFixedHeight(ScaleControlSize(32));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(6, 0, 2, 0);
    FSidebarCaption = new QLabel(header);
    FSidebarCaption->setObjectName(QStringLiteral("pnlSidebarCaption"));
    QFont bold = FSidebarCaption->font();
    bold.setBold(true);
    FSidebarCaption->setFont(bold);
    headerLayout->addWidget(FSidebarCaption, 1);
    auto* collapse = new QToolButton(header);
    collapse->setObjectName(QStringLiteral("btnCollapseSidebar"));
    collapse->setArrowType(Qt::LeftArrow);
    collapse->setAutoRaise(true);
    headerLayout->addWidget(collapse);
    side->addWidget(header);
    FPnlControls = new QWidget(FPnlSidebar);
    FPnlControls->setObjectName(QStringLiteral("pnlControls"));
    FControlsLayout = new QVBoxLayout(FPnlControls);
    FControlsLayout->setContentsMargins(0, 0, 0, 0);
    FControlsLayout->setSpacing(0);
    side->addWidget(FPnlControls, 1);
    FPnlControls->hide();
    FPnlOptions = new QWidget(FPnlSidebar);
    FPnlOptions->setObjectName(QStringLiteral("pnlOptions"));
    auto* options = new QVBoxLayout(FPnlOptions);
    options->setContentsMargins(8, 4, 8, 4);
    FChkWorkDayOnly = new QCheckBox(GetLangStr(QStringLiteral("s_Tasks_WorkDaysOnly")), FPnlOptions);
    FChkWorkDayOnly->setObjectName(QStringLiteral("chkWorkDayOnly"));
    FChkWorkTimeOnly = new QCheckBox(GetLangStr(QStringLiteral("s_Tasks_WorkTimeOnly")), FPnlOptions);
    FChkWorkTimeOnly->setObjectName(QStringLiteral("chkWorkTimeOnly"));
    FChkGroupBy = new QCheckBox(GetLangStr(QStringLiteral("s_Tasks_GroupByResource")), FPnlOptions);
    FChkGroupBy->setObjectName(QStringLiteral("chkGroupBy"));
    options->addWidget(FChkWorkDayOnly);
    options->addWidget(FChkWorkTimeOnly);
    options->addWidget(FChkGroupBy);
    side->addWidget(FPnlOptions);
    FPnlOptions->hide();
    FPnlSidebar->resize(ScaleControlSize(338), FPnlSidebar->height());
    // Collapsing the panel leaves a strip with the button that opens it
    // again; the splitter handle goes and comes with the panel.
    connect(collapse, &QToolButton::clicked, this, [this, collapse, side] {
        // The arrow is the state itself: left means the panel is open, right means it is
        // collapsed.
        const bool collapsing = collapse->arrowType() == Qt::LeftArrow;
        collapse->setArrowType(collapsing ? Qt::RightArrow : Qt::LeftArrow);
        FSidebarCaption->setVisible(!collapsing);
        // Item 0 is the header with the button and must stay, so the loop starts at 1.
        for (int i = 1; i < side->count(); ++i)
            if (QWidget* w = side->itemAt(i)->widget()) {
                if (collapsing) {
                    // Remembers which parts were shown, so that expanding does not reveal one that
                    // was hidden before. isHidden is the widget's own flag, whereas isVisible
                    // would also depend on its parents.
                    w->setProperty("brcShownBeforeCollapse", !w->isHidden());
                    w->hide();
                } else if (w->property("brcShownBeforeCollapse").toBool()) {
                    w->show();
                }
            }
        // Qt counts a splitter's handles from 0, but the one at 0 is always hidden; handle 1 is
        // the one between the two panes.
        FSplitterLeft->handle(1)->setEnabled(!collapsing);
        // The width has to be read before the next statement sets it to 0, or expanding would have
        // nothing to restore.
        if (collapsing)
            FSplitterHandleWidth = FSplitterLeft->handleWidth();
        FSplitterLeft->setHandleWidth(collapsing ? 0 : FSplitterHandleWidth);
        if (collapsing) {
            // Saved before the panel is fixed to strip width, for the same reason. The 8 added
            // below equals the header's left and right margins, 6 and 2.
            FExpandedSidebarWidth = FPnlSidebar->width();
            FPnlSidebar->setFixedWidth(collapse->sizeHint().width() + 8);
        } else {
            // setFixedWidth pinned both the minimum and the maximum; both must be lifted before
            // setSizes can widen the panel.
            FPnlSidebar->setMinimumWidth(0);
            FPnlSidebar->setMaximumWidth(QWIDGETSIZE_MAX);
            // The scheduler gets the rest of the width but at least 100. With a saved width of
            // 338, a form 1000 wide gives 662; one 400 wide would leave 62, so 100 is asked for.
            FSplitterLeft->setSizes(
                { FExpandedSidebarWidth, std::max(100, width() - FExpandedSidebarWidth) });
        }
    });

    // The right side: the information bar above the scheduler.
    auto* right = new QWidget(FSplitterLeft);
    right->setObjectName(QStringLiteral("pnlScheduler"));
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    FLblInfoBar = new QLabel(right);
    FLblInfoBar->setObjectName(QStringLiteral("lblInfoBar"));
    FLblInfoBar->setAutoFillBackground(true);
    FLblInfoBar->setStyleSheet(QStringLiteral("QLabel { background: #FFF8C4; padding: 4px; }"));
    FLblInfoBar->hide();
    rightLayout->addWidget(FLblInfoBar);
    auto* schedulerRow = new QHBoxLayout;
    schedulerRow->setSpacing(0);
    FBtnPrev = new QToolButton(right);
    FBtnPrev->setObjectName(QStringLiteral("btnPrevTask"));
    FBtnPrev->setArrowType(Qt::LeftArrow);
    FBtnPrev->setToolTip(GetLangStr(QStringLiteral("sPrevTask")));
    FBtnPrev->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    FBtnNext = new QToolButton(right);
    FBtnNext->setObjectName(QStringLiteral("btnNextTask"));
    FBtnNext->setArrowType(Qt::RightArrow);
    FBtnNext->setToolTip(GetLangStr(QStringLiteral("sNextTask")));
    FBtnNext->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    FScheduler = new TmtScheduler(right);
    schedulerRow->addWidget(FBtnPrev);
    schedulerRow->addWidget(FScheduler, 1);
    schedulerRow->addWidget(FBtnNext);
    rightLayout->addLayout(schedulerRow, 1);
    FSplitterLeft->addWidget(FPnlSidebar);
    FSplitterLeft->addWidget(right);
    // Extra width from enlarging the form goes to the scheduler side, and the side panel keeps its
    // size.
    FSplitterLeft->setStretchFactor(1, 1);
    FSplitterLeft->setSizes({ ScaleControlSize(338), 800 });
    // The navigation buttons go to the previous / next task and select it.
    auto go = [this](int aDelta) {
        // The order of the visible events defines "previous" and "next"; with none visible the
        // buttons do nothing.
        const std::vector<TmtSchedulerEvent*> events = FScheduler->VisibleEvents();
        if (events.empty())
            return;
        const std::vector<TmtSchedulerEvent*> sel = FScheduler->SelectedEvents();
        // With several events selected the first one is the starting point. A selected event that
        // is not among the visible ones counts as no selection.
        auto it = sel.empty() ? events.end() : std::find(events.begin(), events.end(), sel.front());
        // With five events and no selection, next goes to index 0 and previous to index 4. From
        // index 4, next gives 5, which is clamped to 4: the ends do not wrap round.
        int index = it == events.end()
            ? (aDelta > 0 ? 0 : int(events.size()) - 1)
            : std::clamp(int(it - events.begin()) + aDelta, 0, int(events.size()) - 1);
        SelectEventInScheduler(events[size_t(index)], true, true);
    };
    connect(FBtnPrev, &QToolButton::clicked, this, [go] { go(-1); });
    connect(FBtnNext, &QToolButton::clicked, this, [go] { go(1); });

    // Menus and the delete action.
    FActDeleteEvent = new QAction(GetLangStr(QStringLiteral("s_Tasks_Delete")), this);
    FActDeleteEvent->setObjectName(QStringLiteral("actDeleteEvent"));
    connect(FActDeleteEvent, &QAction::triggered, this, [this] { FScheduler->DeleteSelectedEvents(); });
    FPmEvent = new QMenu(this);
    FPmEvent->setObjectName(QStringLiteral("pmEvent"));
    QMenu* priority = FPmEvent->addMenu(GetLangStr(QStringLiteral("s_Tasks_ChangePriority")));
    priority->setObjectName(QStringLiteral("miChangePriority"));
    FPmEvent->addAction(FActDeleteEvent);
    AddTableAction(FPmEvent, QStringLiteral("actTopicTaskInfo"));
    AddTableAction(FPmEvent, QStringLiteral("actTopicNotes"));
    AddTableAction(FPmEvent, QStringLiteral("actEditFilter"));
    FPmEvent->addSeparator();
    AddTableAction(FPmEvent, QStringLiteral("actTopicAttachment"));
    AddTableAction(FPmEvent, QStringLiteral("actTopicShowAttachments"));
    FPmEvent->addSeparator();
    AddTableAction(FPmEvent, QStringLiteral("actTopicHyperlink"));
    AddTableAction(FPmEvent, QStringLiteral("actTopicShowHyperlinks"));
    FPmSchedulingArea = new QMenu(this);
    FPmSchedulingArea->setObjectName(QStringLiteral("pmSchedulingArea"));
    AddTableAction(FPmSchedulingArea, QStringLiteral("actViewToggleFullScreen"));
    AddTableAction(FPmSchedulingArea, QStringLiteral("actEditFilter"));

    // Fires for changes made by the user only, as ApplyWorkTimeSetting and ApplyWorkDaySetting
    // block the box's signals while they set it.
    connect(FChkWorkTimeOnly, &QCheckBox::toggled, this, [this](bool aOn) {
        GetAppSetting().WorkTimeOnly = aOn;
        ApplyWorkTimeSetting();
    });
    connect(FChkWorkDayOnly, &QCheckBox::toggled, this, [this](bool aOn) {
        GetAppSetting().WorkDayOnly = aOn;
        ApplyWorkDaySetting();
    });
    connect(FChkGroupBy, &QCheckBox::toggled, this, [this] { ApplyGrouping(); });
}

// Adds an application-wide action, looked up by its name, to a menu of this view. The entry is
// left out when the view services or the action are missing at build time. QMenu does not take
// ownership of an action added this way.
void TfrmBaseCalendarView::AddTableAction(QMenu* aMenu, const QString& aName)
{
    ImtViewServices* view = AppServices().View;
    if (QAction* a = view ? view->FindAction(aName) : nullptr)
        aMenu->addAction(a);
}

void TfrmBaseCalendarView::ShowInfo(const QString& aText)
{
    // Without an application instance or its GlobalData service the message is dropped silently.
    if (TmtApp* app = TmtApp::AccessInstance(0); app && app->Services().GlobalData)
        app->Services().GlobalData->ShowInfo(aText, QString(), 4);
}

// ------------------------------------------------------------------ events and topics

TmmTopic* TfrmBaseCalendarView::TopicOfEvent(const TmtSchedulerEvent* aEvent) const
{
    if (!aEvent)
        return nullptr;
    // The topic's address is stored in the event as a number, and an unset field yields null.
    // Nothing here tests whether the topic still exists, so events have to go before their topics
    // are used again after a deletion.
    return reinterpret_cast<TmmTopic*>(aEvent->GetCustomFieldValue(FTopicField).value<quintptr>());
}

TmtSchedulerEvent* TfrmBaseCalendarView::EventOfTopic(const TmmTopic* aTopic) const
{
    // The index holds the topics that got an event in the last rebuild; a topic that is no task
    // gives null.
    const auto it = FEventOfTopic.find(aTopic);
    return it == FEventOfTopic.end() ? nullptr : it->second;
}

bool TfrmBaseCalendarView::IsTopicEventShown(const TmmTopic* aTopic) const
{
    return aTopic->GetVisibleInFilter() && aTopic->GetVisibleInFolding();
}

// Copies a topic's data into its event, for new events (aCreating) and for refreshing existing
// ones. A field is written only when its value differs. The caller posts the event afterwards.
void TfrmBaseCalendarView::FillEventFromTopic(
    TmtSchedulerEvent* aEvent, TmmTopic* aTopic, bool aCreating, int aTaskIndex)
{
    // Rows are numbered at creation only, and only in views that have rows; refreshes pass -1 and
    // leave the number alone.
    if (aCreating && aTaskIndex >= 0 && FScheduler->IsGanttOrTimeGrid())
        aEvent->TaskIndex = aTaskIndex;
    const QString caption = aTopic->GetText().join(QStringLiteral("\r\n"));
    if (aEvent->Caption != caption)
        aEvent->Caption = caption;
    if (aEvent->Message != aTopic->GetExtraNotesText())
        aEvent->Message = aTopic->GetExtraNotesText();
    // The event's location is the topic's first "C/" tag, and becomes empty when the topic has
    // none.
    const QString location = ContextTag(aTopic);
    if (aEvent->Location != location)
        aEvent->Location = location;
    if (aEvent->Start != aTopic->Task().GetTaskStartDate())
        aEvent->Start = aTopic->Task().GetTaskStartDate();
    if (aEvent->Finish != aTopic->Task().GetTaskDueDate())
        aEvent->Finish = aTopic->Task().GetTaskDueDate();
    if (aEvent->AllDay != aTopic->Task().GetTaskIsAllDay())
        aEvent->AllDay = aTopic->Task().GetTaskIsAllDay();
    // Links the two sides: the field leads from event to topic, the index from topic to event.
    // Until the field is set, OnFilterEvent finds no topic and rejects the event.
    if (aCreating) {
        aEvent->SetCustomFieldValue(FTopicField, QVariant::fromValue(quintptr(aTopic)));
        FEventOfTopic[aTopic] = aEvent;
    }
}

// Throws all events away and makes them anew from the map's task list, then selects the event of
// the last selected topic. Pointers to events taken before this call are invalid after it.
void TfrmBaseCalendarView::RebuildEvents()
{
    TMindMap* map = CurrMindMap();
    if (!map)
        return;
    TmtSchedulerEvent* selected = nullptr;
    // While this counter is above zero the modified, deleted and selection handlers return at
    // once. Otherwise clearing and posting here would be taken for user edits and written to the
    // map.
    ++FRebuilding;
    {
        FScheduler->BeginUpdate();
        TmtStorageUpdateScope update(FStorage.get());
        FStorage->Clear();
        // The index would otherwise keep pointers to the events just cleared.
        FEventOfTopic.clear();
        const auto tasks = map->GetTasksList();
        const TmtGlyph* lastSelected = map->GetLastSelectedGlyph();
        FEventOfTopic.reserve(size_t(tasks->Count()));
        // Counts tasks, not list positions: for a task, a plain topic and another task, the two
        // events get rows 0 and 1.
        int index = 0;
        for (qsizetype i = 0; i < tasks->Count(); ++i) {
            TmmTopic* topic = tasks->Items(i);
            // The list may hold the descendants of a top-level topic that is
            // no task without testing them: only tasks get events.
            if (!topic->Task().IsTask())
                continue;
            TmtSchedulerEvent* ev = FStorage->CreateEvent();
            FillEventFromTopic(ev, topic, true, index++);
            FStorage->Post(ev);
            if (topic == lastSelected)
                selected = ev;
        }
        // Runs while the updates are still batched and the handlers still muted, after all the
        // events are in the store.
        AfterEventsRebuilt();
        FScheduler->EndUpdate();
    }
    // Lowered before the selection below, which therefore passes through
    // SchedulerSelectionChanged; that one leaves the map alone if the topic is already its single
    // selection.
    --FRebuilding;
    FScheduler->FullRefresh();
    if (selected)
        SelectEventInScheduler(selected, true, true);
}

// Refreshes the events in place instead of recreating them, so pointers to them and the index stay
// valid. Topics that became tasks since the last rebuild get no event here.
void TfrmBaseCalendarView::UpdateExistingEventsWithRelatedTopics(bool, bool aUpdatCaptionOnly)
{
    ++FRebuilding;
    {
        FScheduler->BeginUpdate();
        TmtStorageUpdateScope update(FStorage.get());
        for (int i = 0; i < FStorage->EventCount(); ++i) {
            TmtSchedulerEvent* ev = FStorage->Event(i);
            TmmTopic* topic = TopicOfEvent(ev);
            if (!topic)
                continue;
            if (aUpdatCaptionOnly) {
                // This path flattens the caption to one line with blanks, while FillEventFromTopic
                // keeps the line breaks.
                const QString caption = topic->GetTextNoLineBreak(QStringLiteral(" "), true);
                if (ev->Caption != caption)
                    ev->Caption = caption;
            } else {
                FillEventFromTopic(ev, topic, false, -1);
            }
            FStorage->Post(ev);
        }
        FScheduler->EndUpdate();
    }
    --FRebuilding;
    FScheduler->FullRefresh();
}

// ------------------------------------------------------------------ store to map

void TfrmBaseCalendarView::StoreEventModified(TmtSchedulerEvent* aEvent)
{
    // The post came from a rebuild or a refresh, so the map already holds these values.
    if (FRebuilding)
        return;
    TMindMap* map = CurrMindMap();
    TmmTopic* topic = TopicOfEvent(aEvent);
    if (!map || !topic)
        return;
    TmmTaskSchedule s;
    s.Caption = aEvent->Caption;
    s.Start = aEvent->Start;
    s.Due = aEvent->Finish;
    s.AllDay = aEvent->AllDay;
    // Only a leaf task takes dates from its event; an edit that changes
    // nothing the topic keeps leaves no undo step.
    const TmmTaskSchedule old = TmmTaskScheduleCmd::ScheduleOf(topic);
    // For a task with subtasks this is false whatever the new dates are. If only its dates were
    // changed, the branch below puts the old ones back into the event.
    const bool datesApply = topic->Task().IsLeafSubtask() && (s.Start != old.Start || s.Due != old.Due);
    if (!datesApply && s.Caption == old.Caption && s.AllDay == old.AllDay) {
        // Raised so that the Post below does not enter this method again.
        ++FRebuilding;
        FillEventFromTopic(aEvent, topic, false, -1);
        FStorage->Post(aEvent);
        --FRebuilding;
        return;
    }
    // Keeps SelectEventOfSelectedTopic from moving the scheduler's selection while the command
    // runs. The catch block lowers the counter before passing the exception on, or selection
    // syncing would stay off for good.
    ++FChangingTheMap;
    try {
        TmtUpdateScope scope(map);
        // One undo step: caption, dates and all-day flag together.
        map->ExecuteCommand(std::make_unique<TmmTaskScheduleCmd>(topic, s));
    } catch (...) {
        --FChangingTheMap;
        throw;
    }
    --FChangingTheMap;
    // The rules may have moved the dates further (a due date pulled along):
    // the event shows what the topic now holds.
    ++FRebuilding;
    FillEventFromTopic(aEvent, topic, false, -1);
    FStorage->Post(aEvent);
    --FRebuilding;
}

bool TfrmBaseCalendarView::ConfirmDeleteEvents(const std::vector<TmtSchedulerEvent*>& aEvents)
{
    bool withChildren = false;
    // One event whose topic has a subtask visible in the filter is enough to ask the question that
    // mentions children; events without a topic are passed over.
    for (TmtSchedulerEvent* e : aEvents)
        if (TmmTopic* t = TopicOfEvent(e); t && t->HasSubTaskVisibleInFilter())
            withChildren = true;
    return mtHelper->MsgBoxOKCancel(GetLangStr(
        withChildren ? QStringLiteral("sConfirmDelTaskAndChild") : QStringLiteral("sConfirmDelTask")));
}

// Deletes topics instead of the event. The event passed in is not used: the map's selection
// decides what goes, and SchedulerSelectionChanged has set that from the scheduler's selection.
void TfrmBaseCalendarView::StoreEventDeleted(TmtSchedulerEvent*, bool& aHandled)
{
    // Events removed by a rebuild must not take their topics with them.
    if (FRebuilding)
        return;
    const bool ok = DeleteSelectedTopics();
    if (!ok) {
        // No topic was removed, so the store is told the deletion is dealt with and keeps its
        // event.
        aHandled = true;
        return;
    }
    // The events of the removed topics must not outlive them: the store is
    // rebuilt (the rebuild frees this event too, so the deletion is handled).
    aHandled = true;
    RebuildEvents();
    // Rolling up and renumbering wait until the scheduler has finished its own handling of the
    // deletion.
    PostAfterDelete();
}

// Returns what the edit command reports, and false without an application instance.
// FChangingTheMap is raised meanwhile and lowered on the exception path too.
bool TfrmBaseCalendarView::DeleteSelectedTopics()
{
    TmtApp* app = TmtApp::AccessInstance(0);
    if (!app)
        return false;
    ++FChangingTheMap;
    try {
        const bool ok = app->Edits().DeleteSelectedTopic(false, true);
        --FChangingTheMap;
        return ok;
    } catch (...) {
        --FChangingTheMap;
        throw;
    }
}

void TfrmBaseCalendarView::PostAfterDelete()
{
    PostToSelf(this, [this] { AfterDeleteStep(); });
}

void TfrmBaseCalendarView::AfterDeleteStep()
{
    // The order matters: parent tasks are recalculated from their remaining subtasks first, then
    // the events copy the new values, and only then are selection, row numbers and information bar
    // brought up to date.
    TBOTaskInfo::Instance()->RollUpAllTaskInfoFromSubtasks(CurrMindMap());
    UpdateExistingEventsWithRelatedTopics(false, false);
    SelectEventOfSelectedTopic();
    RenumberTaskRows();
    UpdateInfoBar();
}

// Selects the dragged event again once the drag has been fully handled. It is looked up by id
// among the visible events; if it is no longer there, the selection stays as it is.
void TfrmBaseCalendarView::PostReselectDragged()
{
    PostToSelf(this, [this] {
        // An earlier step has already done the work, for example when two were queued.
        if (FDraggedEventId == 0)
            return;
        for (TmtSchedulerEvent* e : FScheduler->VisibleEvents())
            if (e->Id() == FDraggedEventId) {
                FScheduler->SelectEvent(e);
                break;
            }
        FDraggedEventId = 0;
        FDraggedRecurrenceIndex = -1;
    });
}

// ------------------------------------------------------------------ selection

void TfrmBaseCalendarView::SchedulerSelectionChanged()
{
    // The scheduler's selection is being set from the map or disturbed by a rebuild, so it says
    // nothing about what the user wants.
    if (FRebuilding || FSyncingSelection)
        return;
    TMindMap* map = CurrMindMap();
    if (!map)
        return;
    const std::vector<TmtSchedulerEvent*> sel = FScheduler->SelectedEvents();
    // Stops the map's selection change from coming back through SelectEventOfSelectedTopic.
    ++FChangingTheMap;
    {
        TmtUpdateScope scope(map);
        if (!sel.empty()) {
            TmmTopic* t = TopicOfEvent(sel.front());
            // Only the first selected event counts. If its topic is already the map's single
            // selection, nothing is done, which spares a needless selection change.
            if (t && !(map->IsSingleTopicSelected() && map->LastSelectedTopic() == t))
                map->SelectSingleGlyph(t);
        } else {
            map->ClearSelection();
        }
    }
    --FChangingTheMap;
}

// The opposite direction of SchedulerSelectionChanged: finds the first event in store order whose
// topic is selected in the map and selects it, or clears the scheduler's selection when there is
// none.
void TfrmBaseCalendarView::SelectEventOfSelectedTopic()
{
    TMindMap* map = CurrMindMap();
    if (!map || FRebuilding || FChangingTheMap)
        return;
    TmtSchedulerEvent* found = nullptr;
    for (int i = 0; i < FStorage->EventCount() && !found; ++i) {
        TmtSchedulerEvent* e = FStorage->Event(i);
        if (const TmmTopic* t = TopicOfEvent(e); t && map->IsTopicSelected(t))
            found = e;
    }
    // Without this flag SchedulerSelectionChanged would answer by reducing a selection of several
    // topics to one, or by clearing the map's selection.
    FSyncingSelection = true;
    if (found) {
        SelectEventInScheduler(found, true, true);
        // Selecting may still leave the event outside the visible time range. One longer than the
        // range is scrolled to its start, since centring would push the start out of sight; a
        // shorter one is centred.
        if (FScheduler->IsGanttOrTimeGrid() && !MySchedulerUtils::IsEventInVisibleRange(FScheduler, found)) {
            if (MySchedulerUtils::IsEventLongerThanVisibleRange(FScheduler, found))
                MySchedulerUtils::ScrollToEventStart(FScheduler, found);
            else
                Gantt_CenterSelectedEventInCalendar(false);
        }
    } else {
        FScheduler->ClearSelection();
    }
    FSyncingSelection = false;
}

void TfrmBaseCalendarView::GoToEventDate(TmtSchedulerEvent* aEvent)
{
    if (!aEvent)
        return;
    // Moves the shown period to the event's start in the unit that fits the view. View types not
    // listed stay where they are; for Gantt and time grid SelectEventOfSelectedTopic does the
    // scrolling.
    switch (FScheduler->ViewType()) {
    case svtDay:
        FScheduler->GoToDate(aEvent->Start, gdmDay);
        break;
    case svtWeek:
        FScheduler->GoToDate(aEvent->Start, gdmWeek);
        break;
    case svtWeeks:
        FScheduler->GoToDate(aEvent->Start, gdmMonth);
        break;
    case svtYear:
        FScheduler->SetYearView(aEvent->Start, FScheduler->YearMonthCount());
        break;
    default:
        break;
    }
}

void TfrmBaseCalendarView::SelectEventInScheduler(
    TmtSchedulerEvent* aEvent, bool aGoToDate, bool aMakeVisible)
{
    // Lets callers pass the result of a lookup without testing it.
    if (!aEvent)
        return;
    // The day view keeps its day when the event already shows in it.
    if (aGoToDate
        && !(aEvent->Start < FScheduler->VisibleFinish() && aEvent->Finish > FScheduler->VisibleStart()))
        GoToEventDate(aEvent);
    FScheduler->SelectEvent(aEvent);
    if (aMakeVisible)
        FScheduler->MakeEventVisible(aEvent);
}

// Moves the visible range so that its middle falls on the middle of the first selected event, or
// on the present moment if nothing is selected and the caller allows it. False means nothing was
// moved.
bool TfrmBaseCalendarView::Gantt_CenterSelectedEventInCalendar(bool CenterTodayIfNoSelectedEvent)
{
    const std::vector<TmtSchedulerEvent*> sel = FScheduler->SelectedEvents();
    if (sel.empty() && !CenterTodayIfNoSelectedEvent)
        return false;
    if (!FScheduler->IsGanttOrTimeGrid())
        return false;
    // For an event from 10 to 14 and a visible span of 10, the centre is 12 and the range starts
    // at 7, so it shows 7 to 17.
    const TDateTime centre = sel.empty() ? Now() : (sel.front()->Start + sel.front()->Finish) / 2;
    const TDateTime span = FScheduler->VisibleFinish() - FScheduler->VisibleStart();
    FScheduler->SetVisibleStart(centre - span / 2);
    return true;
}

TRect TfrmBaseCalendarView::GetSelectedEventScreenRect()
{
    const std::vector<TmtSchedulerEvent*> sel = FScheduler->SelectedEvents();
    QRect r;
    // No selection, no rectangle for the event or an empty one all give EmptyRect, so callers need
    // only one test.
    if (sel.empty() || !MySchedulerUtils::GetEventRect(FScheduler, sel.front(), nullptr, r) || r.isEmpty())
        return EmptyRect;
    // The event's rectangle is relative to the drawing surface, so its corner is mapped from
    // there. Right and bottom are then built from width and height, because QRect::right() is one
    // less than left plus width: left 100 and width 50 must give 150, not 149.
    const QPoint tl = FScheduler->Surface()->mapToGlobal(r.topLeft());
    return TRect { tl.x(), tl.y(), tl.x() + r.width(), tl.y() + r.height() };
}

TRect TfrmBaseCalendarView::GetSelectedTopicScreenRect() { return GetSelectedEventScreenRect(); }

// A topic is brought into view here by selecting its event, which also scrolls to it.
void TfrmBaseCalendarView::EnsureLastSelectedTopicVisible(bool) { SelectEventOfSelectedTopic(); }

bool TfrmBaseCalendarView::HandleKeyDown(QObject*, uint16_t, TShiftState)
{
    // While a caption is edited every key belongs to the editor.
    return FScheduler->IsEditing();
}

// ------------------------------------------------------------------ activation

void TfrmBaseCalendarView::OnViewActivated()
{
    TfrmBaseMMView::OnViewActivated();
    RefreshOnActivation();
}

// Brings the view up to date with the map. The store is attached first, because the later steps
// ask the scheduler for its visible events.
void TfrmBaseCalendarView::RefreshOnActivation()
{
    TMindMap* map = CurrMindMap();
    if (!map)
        return;
    FScheduler->SetStorage(FStorage.get());
    // A selected task dependency stands for its source task.
    if (map->GetSelectedTopicCount() == 0)
        if (TmmExtraLink* line = map->GetSelectedExtraLink(); line && line->IsTaskDependency())
            if (TmmTopic* source = line->GetSourceTopic(); source && source->GetIsVisible()) {
                // Done before RebuildEvents, which picks the event to select from the map's last
                // selected glyph.
                TmtUpdateScope scope(map);
                map->SelectSingleGlyph(source);
            }
    RebuildEvents();
    ApplyWorkTimeSetting();
    ApplyWorkDaySetting();
    const bool anyVisible = !FScheduler->VisibleEvents().empty();
    // Topics are selected but no event is visible, so the map's selection is dropped as well, to
    // agree with the empty view.
    if (map->GetSelectedTopicCount() > 0 && !anyVisible) {
        TmtUpdateScope scope(map);
        map->ClearSelection();
    } else if (FScheduler->SelectedEvents().empty()) {
        // With no event selected the root topic's event is taken, provided the root is a task;
        // otherwise the lookup gives null and nothing is selected.
        if (TmtSchedulerEvent* rootEvent = EventOfTopic(map->GetRootTopic()))
            SelectEventInScheduler(rootEvent, true, true);
    }
    UpdateInfoBar();
}

// ------------------------------------------------------------------ information bar and options

QString TfrmBaseCalendarView::InfoBarText() const
{
    // A hidden label keeps its last text, so the flag is tested first. isHidden also answers
    // correctly while the whole view is not on screen.
    return FLblInfoBar->isHidden() ? QString() : FLblInfoBar->text();
}

void TfrmBaseCalendarView::UpdateInfoBar()
{
    TMindMap* map = CurrMindMap();
    // A detached scheduler counts as having no events.
    const int visible = FScheduler->Storage() ? int(FScheduler->VisibleEvents().size()) : 0;
    // A Gantt view needs at least two visible events: with just one, the bar is still shown and
    // the navigation buttons are hidden.
    const bool something = IsGanttViewActive() ? visible > 1 : visible > 0;
    if (something) {
        FLblInfoBar->hide();
        FBtnPrev->show();
        FBtnNext->show();
        return;
    }
    // The message says whether a filter may be the cause or the map has no tasks; without a map it
    // is the latter.
    FLblInfoBar->setText(GetLangStr(
        map && map->IsFiltered() ? QStringLiteral("sNoTasksMeetFilter") : QStringLiteral("sNoTasksDefined")));
    FLblInfoBar->show();
    FBtnPrev->hide();
    FBtnNext->hide();
}

void TfrmBaseCalendarView::ApplyWorkTimeSetting()
{
    // Work time only is off in every view; the box shows the setting.
    const QSignalBlocker block(FChkWorkTimeOnly);
    FChkWorkTimeOnly->setChecked(GetAppSetting().WorkTimeOnly);
}

void TfrmBaseCalendarView::ApplyWorkDaySetting()
{
    // Hiding the weekend is applied in the two week views only. In others the scheduler's flag
    // stays untouched, but the box still shows the setting.
    const bool on = GetAppSetting().WorkDayOnly;
    const TmtSchedulerViewType type = FScheduler->ViewType();
    if (type == svtWeek || type == svtWeeks)
        FScheduler->SetHideWeekend(on);
    // Without the blocker setChecked would emit toggled, whose handler stores the setting and
    // calls this method again.
    const QSignalBlocker block(FChkWorkDayOnly);
    FChkWorkDayOnly->setChecked(on);
}

void TfrmBaseCalendarView::ApplyGrouping()
{
    if (!FChkGroupBy->isChecked()) {
        FScheduler->SetGrouping(sgNone);
    } else {
        // A week is grouped by resource; day, weeks and Gantt by date; any other view has no
        // grouping even when the box is checked.
        switch (FScheduler->ViewType()) {
        case svtWeek:
            FScheduler->SetGrouping(sgResource);
            break;
        case svtDay:
        case svtWeeks:
        case svtGantt:
            FScheduler->SetGrouping(sgDate);
            break;
        default:
            FScheduler->SetGrouping(sgNone);
        }
    }
    // Shown only when the store has more than one resource (the views add none).
    FChkGroupBy->setVisible(false);
    UpdateInfoBar();
}

// ------------------------------------------------------------------ editing

bool TfrmBaseCalendarView::BeforeEditing(TmtSchedulerEvent* aEvent, bool aInplace, const QPoint& aPos)
{
    // In place only right after a double-click, away from the top-left corner.
    const bool allowed = FEditAllowed;
    // Cleared whatever the answer will be, so one double-click cannot allow a second edit later.
    FEditAllowed = false;
    const QRect r = FScheduler->EventRect(aEvent);
    // The corner is 18 pixels square, and being past it on one axis is enough. For an event at
    // (100, 50) the point (110, 60) is in the corner, while (110, 80) is away from it because 80
    // is more than 68. A null point, (0, 0), counts as away.
    const bool awayFromCorner = aPos.isNull() || aPos.x() > r.left() + 18 || aPos.y() > r.top() + 18;
    if (aInplace)
        return allowed && aEvent->IsPosted() && awayFromCorner;
    // An edit that is not in place is the reverse case: it is allowed only from inside the corner.
    return !awayFromCorner;
}

void TfrmBaseCalendarView::SchedulerDblClick(const QPoint& aPos)
{
    // The double-click belonged to a fold button; the flag is used up here and the next one counts
    // again.
    if (FInsideFoldButton) {
        FInsideFoldButton = false;
        return;
    }
    // The sidebar opens only in the Gantt view, with an event selected and a cell under the mouse.
    if (!FScheduler->SelectedEvents().empty() && FScheduler->CellAt(aPos) && IsGanttViewActive())
        if (TmtApp* app = TmtApp::AccessInstance(0))
            app->Views().ShowTaskInfoSidebar(false, true);
}

void TfrmBaseCalendarView::ShowPopup(const QPoint& aGlobalPos, TmtSchedulerEvent* aEvent)
{
    QMenu* menu = aEvent ? FPmEvent : FPmSchedulingArea;
    // A menu can be empty if AddTableAction found none of its actions; then nothing pops up.
    if (!menu->isEmpty()) {
        RunItemsAfterClose(menu);
        // popup returns at once while the menu is still open, which is why the menus are members
        // and not local objects.
        menu->popup(aGlobalPos);
    }
}

// ------------------------------------------------------------------ date changes from elsewhere

bool TfrmBaseCalendarView::ModifyEventDate(
    TmmTopic* aTopic, TDateTime aDate, bool aUpdateSchedulerDataFirst, bool aFinish)
{
    // Keeps the map's selection from being pushed into the scheduler during the rebuild and the
    // post below.
    ++FChangingTheMap;
    // Outside Gantt a caller can have the events made afresh first, so that a topic which has just
    // become a task has an event to change.
    if (aUpdateSchedulerDataFirst && !IsGanttViewActive())
        RebuildEvents();
    // During a rebuild the index may be half filled, so no event is touched and the result is
    // false.
    TmtSchedulerEvent* ev = FRebuilding ? nullptr : EventOfTopic(aTopic);
    if (ev) {
        (aFinish ? ev->Finish : ev->Start) = aDate;
        // The date is set on the event, not on the topic; posting hands it to the store like an
        // edit made in the scheduler.
        FStorage->Post(ev);
    }
    --FChangingTheMap;
    // True means that an event was found and posted, not that the topic accepted the date.
    return ev != nullptr;
}

bool TfrmBaseCalendarView::ModifyEventStartDate(
    TmmTopic* aTopic, TDateTime aDate, bool aUpdateSchedulerDataFirst)
{
    return ModifyEventDate(aTopic, aDate, aUpdateSchedulerDataFirst, false);
}

bool TfrmBaseCalendarView::ModifyEventDueDate(
    TmmTopic* aTopic, TDateTime aDate, bool aUpdateSchedulerDataFirst)
{
    return ModifyEventDate(aTopic, aDate, aUpdateSchedulerDataFirst, true);
}
