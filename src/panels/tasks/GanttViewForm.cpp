/*
 * Sets up the scheduler as a Gantt chart of the map's tasks, draws its bars and keeps it in step
 * with the task tree in the side panel. Events are filled from the map; RenumberTaskRows then
 * gives the showing ones consecutive row numbers, which are also used as row numbers in the tree.
 * Map notifications lead to a renumbering, a full rebuild or an update in place, depending on what
 * changed. FRebuilding and FChangingTheMap mark changes made by this code, so that its own
 * handlers do not take them for the user's. FSyncingScroll does the same for scrolling between the
 * chart and the tree.
 */
#include "panels/tasks/GanttViewForm.h"

#include "common/MyUtilsLang.h"
#include "common/mtAppPathsU.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "panels/tasks/GanttOutlineViewForm.h"
#include "panels/tasks/MySchedulerUtils.h"

#include <QAction>
#include <QActionGroup>
#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace {

// The bar colours: the done part green, the rest salmon, each a vertical gradient.
const QColor kDoneTop(195, 237, 153);
const QColor kDoneBottom(154, 204, 103);
const QColor kRestTop(255, 219, 211);
const QColor kRestBottom(254, 159, 136);

// Raises a counter until the scope ends, so that it is lowered on whichever way the code leaves.
struct TCounterScope {
    int& Flag;
    explicit TCounterScope(int& aFlag)
        : Flag(aFlag)
    {
        ++Flag;
    }
    ~TCounterScope() { --Flag; }
};

} // namespace

TfrmGanttView::TfrmGanttView(QWidget* aParent, TMindMap* aMindMap, IAppMainForm* aAppMainForm)
    : TfrmBaseCalendarView(aParent, aMindMap, aAppMainForm)
{
    setObjectName(QStringLiteral("frmGanttView"));
    TmtScheduler* s = Scheduler();
    s->SetViewType(svtGantt);
    // The larger unit comes first. The smaller one decides which scale action is ticked below.
    s->SetScaleUnits(suWeek, suDay);
    s->SetMinorUnitWidth(40);
    s->SetMajorUnitSeparatorWidth(1);
    s->SetEventHeight(10);
    s->OnCustomDrawEvent
        = [this](QPainter& aPainter, const TmtEventCell& aCell) { DrawBar(aPainter, aCell); };
    s->OnMouseDownFirst = [this](QMouseEvent* aEvent) { return MouseDown(aEvent); };
    s->OnMouseMoveFirst = [this](QMouseEvent* aEvent) { return MouseMove(aEvent); };
    s->OnMouseUpFirst = [this](QMouseEvent* aEvent) { return MouseUp(aEvent); };
    s->OnWheel = [this](QWheelEvent* aEvent) { return Wheel(aEvent); };
    // When the tree has moved the chart, the flag is up and the new top row is not sent back to
    // the tree.
    s->OnTopRowChanged = [this] {
        if (!FSyncingScroll)
            SyncOutlineToChart();
    };
    pnlSidebarCaption()->setText(GetLangStr(QStringLiteral("s_Tasks_TaskStructure")));
    pnlControls()->show();

    // The scale actions, after a separator in the background menu.
    pmSchedulingArea()->addSeparator();
    // An action group is exclusive by default, so ticking one scale clears the others.
    auto* group = new QActionGroup(this);
    const char* const keys[] = { "s_Tasks_HourScale", "s_Tasks_DayScale", "s_Tasks_WeekScale",
        "s_Tasks_MonthScale", "s_Tasks_QuarterScale" };
    // The index is at once the place of the caption, the action's object name and the number of
    // the scale unit, so the order of the captions must follow that of the units.
    for (int i = 0; i < 5; ++i) {
        auto* a = new QAction(GetLangStr(QString::fromLatin1(keys[i])), group);
        a->setObjectName(QStringLiteral("actScale%1").arg(i));
        a->setCheckable(true);
        // Action 2 is hidden but keeps its place; leaving it out would shift the numbers of the
        // actions after it.
        a->setVisible(i != 2);
        connect(a, &QAction::triggered, this, [this, i] { ChangeScaleActionExecute(i); });
        pmSchedulingArea()->addAction(a);
        FScaleActions.append(a);
    }
    // The scale may have changed since the menu was last open, so the ticks are set again just
    // before it shows.
    connect(pmSchedulingArea(), &QMenu::aboutToShow, this, [this] { ChangeScaleActionUpdate(); });
    ChangeScaleActionUpdate();

    // The task tree, in the side panel.
    FOutline = new TfrmGanttOutlineView(pnlControls(), aMindMap, this, aAppMainForm);
    pnlControlsLayout()->addWidget(FOutline);
    FOutline->show();
    // The chart's rows line up with the tree's: its scale is as tall as the
    // side panel's header and the tree's column header together.
    s->SetScaleHeaderHeight(ScaleControlSize(32) + FOutline->Grid()->header()->height());

    if (aMindMap) {
        TmtUpdateScope scope(aMindMap);
        aMindMap->RegisterObserver(this);
    }
    // Comes last because the refresh scrolls the tree to the chart, and for that the tree and the
    // height of the chart's header must be in place.
    RefreshOnActivation();
}

TfrmGanttView::~TfrmGanttView()
{
    // The map must not keep notifying a view that is gone.
    if (CurrMindMap())
        CurrMindMap()->UnregisterObserver(this);
}

// isVisibleTo asks whether the view would show if its window did, so a view in a hidden window
// still counts as active, as does one without a parent.
bool TfrmGanttView::IsActiveView() const { return isVisibleTo(window()) || !parentWidget(); }

bool TfrmGanttView::IsTopicEventShown(const TmmTopic* aTopic) const
{
    // Tasks with sub-tasks are shown too, as summary bars, unlike in the calendar view. Only the
    // filter and a folded ancestor hide a bar.
    return aTopic->GetVisibleInFilter() && aTopic->GetVisibleInFolding();
}

// ------------------------------------------------------------------ rows

void TfrmGanttView::RenumberTaskRows()
{
    TmtSchedulerStorage* store = SchedulerStorage();
    // Renumbering posts events; the store's modified handler is not asked
    // for program changes, so nothing reaches the map.
    ++FRebuilding;
    {
        // The inner block ends the store's update while FRebuilding is still up, so what the store
        // reports at that point is also covered by the flag.
        TmtStorageUpdateScope update(store);
        int index = 0;
        for (int i = 0; i < store->EventCount(); ++i) {
            TmtSchedulerEvent* e = store->Event(i);
            const TmmTopic* t = TopicOfEvent(e);
            if (!t || !IsTopicEventShown(t))
                continue;
            // Hidden events are passed over and keep their old number. With A showing, B folded
            // away and C showing, A gets 0 and C gets 1, which are their rows in the tree as well.
            // This holds as long as the store and the tree list the topics in the same order.
            if (e->TaskIndex != index)
                e->TaskIndex = index;
            ++index;
        }
        store->Changed();
    }
    --FRebuilding;
    Scheduler()->FullRefresh();
}

void TfrmGanttView::RebuildTaskLinks()
{
    TmtSchedulerStorage* store = SchedulerStorage();
    TmtStorageUpdateScope update(store);
    // Links are built from nothing each time; without this a second run would add every link
    // again.
    store->RemoveAllTaskLinks();
    for (int i = 0; i < store->EventCount(); ++i) {
        TmtSchedulerEvent* e = store->Event(i);
        TmmTopic* t = TopicOfEvent(e);
        TmmExtraLinkList* lines = t ? t->GetExtraLinks() : nullptr;
        if (!lines)
            continue;
        for (qsizetype l = 0; l < lines->Count(); ++l) {
            TmmExtraLink* line = lines->Items(l);
            // A line is taken up at its source topic alone, so a dependency gives one link even if
            // the topic at its other end lists the line too.
            if (line->GetSourceTopic() != t || !line->IsTaskDependency())
                continue;
            // A dependency on a topic without an event gives no link. The map's dependency types
            // are numbered one higher than the link kinds here: type 1 becomes 0.
            if (TmtSchedulerEvent* target = EventOfTopic(line->GetTargetTopic()))
                e->TaskLinks.push_back({ target->Id(), int(line->GetTaskDependType()) - 1 });
        }
    }
}

void TfrmGanttView::AfterEventsRebuilt()
{
    // The links need events that exist already, and the tree is scrolled last, from the new row
    // numbers.
    RenumberTaskRows();
    RebuildTaskLinks();
    PostSyncOutline();
}

void TfrmGanttView::RebuildEvents()
{
    // Events first, then the tree's rows. The scroll posted by AfterEventsRebuilt runs after this
    // method has returned, so it finds the new rows.
    TfrmBaseCalendarView::RebuildEvents();
    if (FOutline)
        FOutline->UpdateGridWithCurrMindMap();
}

void TfrmGanttView::GoToFirstEvent()
{
    TmtScheduler* s = Scheduler();
    TMindMap* map = CurrMindMap();
    const TmtSchedulerEvent* rootEvent = map ? EventOfTopic(map->GetRootTopic()) : nullptr;
    std::vector<TmtSchedulerEvent*> candidates = s->SelectedEvents();
    if (candidates.empty())
        candidates = s->VisibleEvents();
    if (candidates.empty())
        return;
    TmtSchedulerEvent* ev = candidates.front();
    // The root topic's bar is passed over when there is another: root and A give A, while the root
    // alone is gone to itself.
    if (ev == rootEvent && candidates.size() > 1)
        ev = candidates[1];
    // Changing the date and scrolling to the bar form one update.
    s->BeginUpdate();
    GoToEventDate(ev);
    s->MakeEventVisible(ev);
    s->EndUpdate();
}

void TfrmGanttView::RefreshOnActivation()
{
    // The store is attached and filled here too: the Gantt view needs it
    // whenever it is active.
    TfrmBaseCalendarView::RefreshOnActivation();
    // The chart is moved to its date and selection first, as the tree then takes over the chart's
    // top row.
    Gantt_CenterSelectedEventInCalendar(true);
    SelectEventOfSelectedTopic();
    SyncOutlineToChart();
    TMindMap* map = CurrMindMap();
    // The hint about missing dependencies does not replace a message that the info bar already
    // shows.
    if (map && InfoBarText().isEmpty() && !map->HasTaskDependency())
        ShowInfo(GetLangStrFmt(QStringLiteral("sProNoTaskDependences"), { TmtAppPaths::AppTitle() }));
}

// ------------------------------------------------------------------ notifications

void TfrmGanttView::OnMindMapViewStateChanged(
    TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc)
{
    TfrmBaseCalendarView::OnMindMapViewStateChanged(aStatus, relatedGlyphs, aDoc);
    if (!IsActiveView()) {
        if (aStatus.Contains(ustViewTypeChanged))
            Scheduler()->SetStorage(nullptr);
        // Removed topics take their events with them, so that nothing names
        // them; the store is filled again on activation.
        if (aStatus.Contains(ustGlyphRemoved) && SchedulerStorage()->EventCount() > 0) {
            // With the flag up, StoreEventDeleted ignores the clearing; otherwise it would take it
            // for the user's deletion and delete topics.
            ++FRebuilding;
            SchedulerStorage()->Clear();
            --FRebuilding;
            // The rows hold topic pointers as well, so they must go together with the events.
            if (FOutline)
                FOutline->Grid()->clear();
        }
        return;
    }
    // The code that raised one of these flags updates the chart and the tree itself.
    if (FRebuilding || FChangingTheMap)
        return;
    const bool filter = aStatus.ContainsAny({ ustAfterFilter, ustFilterRemoved });
    if (filter || aStatus.Contains(ustExpandFold)) {
        // Filtering and folding change which events show, not the events, so new row numbers are
        // enough and the store is not filled again.
        Scheduler()->BeginUpdate();
        RenumberTaskRows();
        Scheduler()->FullRefresh();
        GoToFirstEvent();
        Scheduler()->EndUpdate();
        // A filter changes which rows exist, so the tree is rebuilt; folding changes only whether
        // its rows are open.
        if (filter && FOutline)
            FOutline->UpdateGridWithCurrMindMap();
        if (aStatus.Contains(ustExpandFold) && FOutline)
            FOutline->UpdateGridTreeNodeExpandedStatusWithCurrMindMap();
        UpdateInfoBar();
        PostSyncOutline();
    } else if (aStatus.ContainsAny({ ustGlyphRemoved, ustGlyphInserted })) {
        // Added or removed topics need new events, and RebuildEvents renews the tree's rows with
        // them.
        RebuildEvents();
        UpdateInfoBar();
    } else if (aStatus.ContainsAny({ ustGlyphVisualPropModified, ustGlyphNonVisualPropModified })) {
        UpdateExistingEventsWithRelatedTopics(false, false);
    }
    // Stands apart from the chain above, as a selection change can come together with any of those
    // changes, and it needs the rows and events they leave behind.
    if (aStatus.Contains(ustTopicSelectionChanged)) {
        SelectEventOfSelectedTopic();
        if (FOutline)
            FOutline->UpdateGridSelectionWithCurrMindMap();
    }
}

void TfrmGanttView::SchedulerSelectionChanged()
{
    TfrmBaseCalendarView::SchedulerSelectionChanged();
    // The tree takes its selection from the map and not from the chart, so this follows the base
    // handler.
    if (!FRebuilding && !FSyncingSelection && FOutline)
        FOutline->UpdateGridSelectionWithCurrMindMap();
}

void TfrmGanttView::StoreEventDeleted(TmtSchedulerEvent* aEvent, bool& aHandled)
{
    if (FRebuilding || FChangingTheMap)
        return;
    if (TmmTopic* topic = TopicOfEvent(aEvent)) {
        // The events of the topic's descendants go first.
        TmtSchedulerStorage* store = SchedulerStorage();
        // The events are collected first, because removing them inside the loop would shift the
        // indexes it runs over.
        std::vector<TmtSchedulerEvent*> doomed;
        for (int i = 0; i < store->EventCount(); ++i) {
            TmtSchedulerEvent* e = store->Event(i);
            if (const TmmTopic* t = TopicOfEvent(e); e != aEvent && t && topic->IsAncestorOf(t))
                doomed.push_back(e);
        }
        // Each removal calls this handler again; the flag makes those calls return at once.
        ++FRebuilding;
        for (TmtSchedulerEvent* e : doomed)
            store->RemoveEvent(e);
        --FRebuilding;
        // The map deletes the topic of the deleted bar.
        TMindMap* map = CurrMindMap();
        // The deletion below works on the map's selection, so the topic of the deleted bar must be
        // the sole selected one.
        if (map && !(map->IsSingleTopicSelected() && map->LastSelectedTopic() == topic)) {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(topic);
        }
    }
    const bool ok = DeleteSelectedTopics();
    // Either way the store is filled from the map again: without the removed
    // topics, or with the events of the descendants put back.
    aHandled = true;
    RebuildEvents();
    if (ok)
        PostAfterDelete();
}

// ------------------------------------------------------------------ dates from elsewhere

void TfrmGanttView::UpdateSuccessorTaskDate(TmmTopic* aSuccessorTask, bool aUpdateSchedulerDataFirst)
{
    if (!aSuccessorTask || !aSuccessorTask->Task().IsTask())
        return;
    // The rebuild must come before the look-up, so that the event compared below is one of the new
    // ones.
    if (aUpdateSchedulerDataFirst)
        RebuildEvents();
    TmtSchedulerEvent* ev = EventOfTopic(aSuccessorTask);
    // Without an event, or with the same start on both sides, there is nothing to pass on, and the
    // map gets no needless edit.
    if (!ev || ev->Start == aSuccessorTask->Task().GetTaskStartDate())
        return;
    // The event's dates go to the topic as a user's edit would.
    TmtSchedulerEvent edited;
    edited.Start = ev->Start;
    edited.Finish = ev->Finish;
    edited.AllDay = ev->AllDay;
    edited.Caption = ev->Caption;
    SchedulerStorage()->ApplyUserEdit(ev, edited);
}

void TfrmGanttView::ModifyEventDueDate(TmmTopic* aTopic, bool aRebuild, TDateTime aDate)
{
    // The base method takes the date before the flag, the other way round from this one.
    TfrmBaseCalendarView::ModifyEventDueDate(aTopic, aDate, aRebuild);
}

void TfrmGanttView::ModifyEventStartDate(TmmTopic* aTopic, bool aRebuild, TDateTime aDate)
{
    TfrmBaseCalendarView::ModifyEventStartDate(aTopic, aDate, aRebuild);
}

// ------------------------------------------------------------------ scrolling in step with the tree

TmmTopic* TfrmGanttView::TopFirstVisibleTopic()
{
    return TopicOfEvent(MySchedulerUtils::GetTopVisibleEvent(Scheduler()));
}

void TfrmGanttView::SetTopFirstVisibleTopic(TmmTopic* aTopic)
{
    TmtScheduler* s = Scheduler();
    // Nothing to do while the view is hidden, has no rows or already has the topic on top. When
    // events are grouped, rows no longer match the tree one to one, so the tree does not move the
    // chart.
    if (!aTopic || !isVisible() || s->Rows().empty() || s->Grouping() != sgNone
        || aTopic == TopFirstVisibleTopic())
        return;
    TmtSchedulerEvent* ev = EventOfTopic(aTopic);
    const auto& rows = s->Rows();
    const auto it = std::find(rows.begin(), rows.end(), ev);
    if (it == rows.end())
        return;
    // Keeps OnTopRowChanged from scrolling the tree in answer to its own scroll.
    TCounterScope syncing(FSyncingScroll);
    s->SetTopRow(int(it - rows.begin()));
}

void TfrmGanttView::SyncOutlineToChart()
{
    if (!FOutline)
        return;
    // TaskIndex counts the showing bars from 0, so it serves as the tree's row number;
    // SetFirstVisibleRow ignores it when it is out of range.
    if (TmtSchedulerEvent* top = MySchedulerUtils::GetTopVisibleEvent(Scheduler()))
        FOutline->SetFirstVisibleRow(top->TaskIndex);
}

void TfrmGanttView::PostSyncOutline()
{
    // A zero timer fires once control is back in the event loop, after rebuilds still under way.
    // It is bound to this view, so it does not fire after the view is destroyed.
    QTimer::singleShot(0, this, [this] { SyncOutlineToChart(); });
}

bool TfrmGanttView::Wheel(QWheelEvent* aEvent)
{
    // With Shift held the wheel is left to the scheduler.
    if (aEvent->modifiers() & Qt::ShiftModifier)
        return false;
    TmtScheduler* s = Scheduler();
    // Only the sign counts: a delta of -120 and one of -240 both move the chart down one row.
    // Upwards it stops at row 0.
    const int delta = aEvent->angleDelta().y();
    if (delta < 0)
        s->SetTopRow(s->TopRow() + 1);
    else if (delta > 0 && s->TopRow() > 0)
        s->SetTopRow(s->TopRow() - 1);
    aEvent->accept();
    return true;
}

// ------------------------------------------------------------------ time scale

void TfrmGanttView::ChangeScaleActionExecute(int aNumber)
{
    if (aNumber < 0 || aNumber > 4)
        return;
    // The larger unit is the one that follows in the enumeration: action 4 gives unit 4 below unit
    // 5. A change to the order of the units therefore changes what the actions do.
    Scheduler()->SetScaleUnits(TmtScaleUnit(aNumber + 1), TmtScaleUnit(aNumber));
    // The new scale shows another span of dates, so the selected bar is brought back into the
    // middle.
    Gantt_CenterSelectedEventInCalendar(true);
    ChangeScaleActionUpdate();
}

void TfrmGanttView::ChangeScaleActionUpdate()
{
    for (int i = 0; i < FScaleActions.size(); ++i)
        FScaleActions[i]->setChecked(int(Scheduler()->MinorUnit()) == i);
}

// ------------------------------------------------------------------ mouse

QRect TfrmGanttView::ExpandButtonRect(const TmtEventCell& aCell) const
{
    // Drawing and mouse handling share this square, so the button is clicked where it is seen. For
    // a bar from y 0 to 9 the centre is 4; with a size of 9 the square starts at 4 - 4 + 1 = 1 and
    // ends at 9.
    const int size = Scheduler()->ExpandButtonSize();
    return QRect(aCell.Bounds.left(), aCell.Bounds.center().y() - size / 2 + 1, size, size);
}

bool TfrmGanttView::MouseDown(QMouseEvent* aEvent)
{
    const QPoint pos = aEvent->position().toPoint();
    if (aEvent->button() == Qt::RightButton) {
        // A right press may start a drag or just ask for the menu, so it is noted here and still
        // passed on.
        FRightButtonDown = true;
        FLastMousePos = pos;
        return false;
    }
    if (aEvent->button() != Qt::LeftButton)
        return false;
    // A click on a summary bar's expand button folds its topic, nothing else.
    TMindMap* map = CurrMindMap();
    for (const TmtEventCell& cell : Scheduler()->EventCells()) {
        TmmTopic* t = TopicOfEvent(cell.Event);
        if (!t || !t->HasSubTaskVisibleInFilter() || !ExpandButtonRect(cell).contains(pos))
            continue;
        FInsideFoldButton = true;
        // The second press of a double-click does not fold back.
        if (aEvent->type() == QEvent::MouseButtonDblClick)
            return true;
        // With the flag up, OnMindMapViewStateChanged returns early, so the row numbers and the
        // tree are updated by hand below.
        ++FChangingTheMap;
        if (map) {
            TmtUpdateScope scope(map);
            t->SetIsExpanded(!t->GetIsExpanded());
        }
        --FChangingTheMap;
        Scheduler()->BeginUpdate();
        RenumberTaskRows();
        Scheduler()->EndUpdate();
        Scheduler()->FullRefresh();
        if (FOutline)
            FOutline->UpdateGridTreeNodeExpandedStatusWithCurrMindMap();
        PostSyncOutline();
        return true;
    }
    // Any left press away from the fold buttons takes the mark back.
    FInsideFoldButton = false;
    if (aEvent->type() == QEvent::MouseButtonDblClick)
        FEditAllowed = true;
    return false;
}

bool TfrmGanttView::MouseMove(QMouseEvent* aEvent)
{
    // Dragging needs the right button alone; holding another one with it stops the panning.
    if (!FRightButtonDown || aEvent->buttons() != Qt::RightButton)
        return false;
    TmtScheduler* s = Scheduler();
    const QPoint pos = aEvent->position().toPoint();
    // Hour columns scroll after half a width. At a width of 40 that is 20 pixels, against 40 for
    // the other units.
    const int step = s->MinorUnit() == suHour ? s->MinorUnitWidth() / 2 : s->MinorUnitWidth();
    const int dx = pos.x() - FLastMousePos.x();
    // One move event scrolls one step, however long it is. With a step of 40, a move of 45 pixels
    // to the left goes one unit later, and the next step is measured from the new position.
    if (std::abs(dx) >= step) {
        // Dragging left brings later dates in, like pulling the chart along.
        s->ScrollTimeScale(dx < 0 ? 1 : -1);
        FPanning = true;
        FLastMousePos = pos;
    }
    return true;
}

bool TfrmGanttView::MouseUp(QMouseEvent* aEvent)
{
    if (aEvent->button() != Qt::RightButton)
        return false;
    // Kept before the flags are cleared, because the result depends on it.
    const bool panned = FPanning;
    FRightButtonDown = false;
    FPanning = false;
    PostSyncOutline();
    // After panning no menu opens.
    return panned;
}

// ------------------------------------------------------------------ drawing

void TfrmGanttView::DrawBar(QPainter& p, const TmtEventCell& aCell)
{
    const QRect r = aCell.Bounds;
    TmmTopic* topic = TopicOfEvent(aCell.Event);
    const bool summary = topic && topic->HasSubTaskVisibleInFilter();
    // 30 percent of a 50-pixel bar gives 15 done pixels. The limits keep values below 0 or above
    // 100 percent inside the bar.
    const int done = std::clamp(
        int(std::nearbyint(double(aCell.Event->TaskComplete) * r.width() / 100.0)), 0, r.width());
    if (done > 0) {
        QLinearGradient g(0, r.top(), 0, r.bottom());
        g.setColorAt(0, kDoneTop);
        g.setColorAt(1, kDoneBottom);
        p.fillRect(QRect(r.left(), r.top(), done, r.height()), g);
    }
    // The rest begins where the done part ends, 15 and 35 pixels in that example, so the two
    // neither overlap nor leave a gap.
    if (done < r.width()) {
        QLinearGradient g(0, r.top(), 0, r.bottom());
        g.setColorAt(0, kRestTop);
        g.setColorAt(1, kRestBottom);
        p.fillRect(QRect(r.left() + done, r.top(), r.width() - done, r.height()), g);
    }
    // A summary bar gets a line two pixels thick along its top.
    if (summary) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawLine(r.left(), r.top(), r.right(), r.top());
        p.drawLine(r.left(), r.top() + 1, r.right(), r.top() + 1);
    }
    // The caption of a summary bar starts to the right of its expand button.
    const int indent = 2 + (summary ? Scheduler()->ExpandButtonSize() : 0);
    p.setPen(palette().color(QPalette::WindowText));
    const QString caption = aCell.Event->Caption.simplified();
    // The extra 500 pixels let the caption run past the end of a short bar: one 20 pixels wide
    // still has 518 for its text.
    p.drawText(QRect(r.left() + indent, r.top(), r.width() - indent + 500, r.height()),
        Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, caption);
    // An outline reaches one pixel beyond its rectangle's width and height, so the first frame
    // lies on the bar's edge and the second one pixel outside it, together two pixels thick.
    if (aCell.Selected) {
        p.setPen(palette().color(QPalette::Highlight));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.drawRect(r.adjusted(-1, -1, 0, 0));
    }
    // Drawn last, so that the button lies over the bar's colours and lines.
    if (summary) {
        // The expand button in the topic's state.
        QStyleOption opt;
        opt.rect = ExpandButtonRect(aCell);
        opt.state = QStyle::State_Children | QStyle::State_Enabled;
        if (topic->GetIsExpanded())
            opt.state |= QStyle::State_Open;
        opt.palette = palette();
        // The square is filled first, as the style draws just the branch sign and the bar would
        // show through around it.
        p.fillRect(opt.rect.adjusted(1, 1, -1, -1), palette().color(QPalette::Base));
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(opt.rect.adjusted(1, 1, -2, -2));
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &opt, &p, this);
    }
}
