/*
 * Shows the map's task topics in a calendar whose range runs from a day to a year, picked in a
 * combo box and moved with a date navigator. Both controls, and the scheduler's more-events
 * button, lead to ApplyCalendarType, which reads the type from the combo box and sets the
 * scheduler's view and range. Map changes arrive in OnMindMapViewStateChanged, which refreshes,
 * refills or updates the events by status. FApplying keeps the navigator's handler out while a
 * type is being applied, and the base class's two counters keep the view from reacting to its own
 * changes. DrawEvent paints an event when the scheduler asks for it.
 */
#include "panels/tasks/CalendarViewForm.h"

#include "common/MyUtilsLang.h"
#include "common/MyUtilsText.h"
#include "kz/KzDateTimeUtilsU.h"
#include "model/map/TMindMap.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QSplitter>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace {

// The four event colours of the style repository; the first one backs an
// event too narrow for its frame.
const QColor kEventColors[]
    = { QColor(91, 199, 255), QColor(243, 208, 137), QColor(185, 226, 153), QColor(255, 165, 165) };
// Size of the corner pieces of the nine-part background.
constexpr int kPart = 4;

// The nine-part event background: a rounded, lightly shaded frame in the
// first event colour, kPart pixels of corner on each side of a 16-pixel tile.
QPixmap MakeEventTile()
{
    QPixmap tile(16, 16);
    // A transparent ground lets whatever lies behind the event show through outside the rounded
    // corners.
    tile.fill(Qt::transparent);
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 16);
    g.setColorAt(0, kEventColors[0].lighter(140));
    g.setColorAt(1, kEventColors[0]);
    p.setBrush(g);
    p.setPen(QPen(kEventColors[0].darker(140), 1));
    // The half-pixel offset centres the 1-pixel pen on the tile's outermost pixels. With radius 3
    // the curve ends at 3.5, inside the 4 pixels of kPart, so stretching the edges does not
    // distort it.
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    return tile;
}

// Draws aTile into aRect as nine parts: corners at their own size, edges
// stretched along, the centre stretched both ways, each clipped to aRect.
void DrawNinePart(QPainter& p, const QRect& aRect, const QPixmap& aTile)
{
    const int w = aTile.width();
    const int h = aTile.height();
    const int k = kPart;
    const int cw = w - 2 * k;
    const int ch = h - 2 * k;
    const QRect r = aRect;
    p.save();
    // Intersecting keeps a clip the caller has already set; restore() at the end brings that clip
    // back.
    p.setClipRect(r, Qt::IntersectClip);
    // With the 16-pixel tile, a 20-pixel-wide event gets a middle of 12. At width 5 the difference
    // is -3 and becomes 0, so the left and right corners overlap and the clip cuts off what would
    // stick out.
    const int midW = std::max(0, r.width() - 2 * k);
    const int midH = std::max(0, r.height() - 2 * k);
    // Corners.
    p.drawPixmap(QRect(r.left(), r.top(), k, k), aTile, QRect(0, 0, k, k));
    // QRect::right() is left + width - 1, hence the + 1: for left 10 and width 20 it is 29, and
    // the corner covers pixels 26 to 29.
    p.drawPixmap(QRect(r.right() - k + 1, r.top(), k, k), aTile, QRect(w - k, 0, k, k));
    p.drawPixmap(QRect(r.left(), r.bottom() - k + 1, k, k), aTile, QRect(0, h - k, k, k));
    p.drawPixmap(QRect(r.right() - k + 1, r.bottom() - k + 1, k, k), aTile, QRect(w - k, h - k, k, k));
    // Edges and centre.
    p.drawPixmap(QRect(r.left() + k, r.top(), midW, k), aTile, QRect(k, 0, cw, k));
    p.drawPixmap(QRect(r.left() + k, r.bottom() - k + 1, midW, k), aTile, QRect(k, h - k, cw, k));
    p.drawPixmap(QRect(r.left(), r.top() + k, k, midH), aTile, QRect(0, k, k, ch));
    p.drawPixmap(QRect(r.right() - k + 1, r.top() + k, k, midH), aTile, QRect(w - k, k, k, ch));
    p.drawPixmap(QRect(r.left() + k, r.top() + k, midW, midH), aTile, QRect(k, k, cw, ch));
    p.restore();
}

} // namespace

TfrmCalendarView::TfrmCalendarView(QWidget* aParent, TMindMap* aMindMap, IAppMainForm* aAppMainForm)
    : TfrmBaseCalendarView(aParent, aMindMap, aAppMainForm)
    , FImgParts(MakeEventTile())
{
    setObjectName(QStringLiteral("frmCalendarView"));
    TmtScheduler* s = Scheduler();
    s->SetViewType(svtWeeks);
    s->SetYearView(Today(), 3);
    s->SetViewType(svtWeeks);
    s->OnCustomDrawEvent
        = [this](QPainter& aPainter, const TmtEventCell& aCell) { DrawEvent(aPainter, aCell); };
    s->OnMoreEventsButtonClick = [this](TDateTime aDay) { SchedulerMoreEventsButtonClick(aDay); };
    s->OnViewTypeChanged = [this] { SchedulerViewTypeChanged(); };
    pnlSidebarCaption()->setText(GetLangStr(QStringLiteral("s_Tasks_Calendar")));
    splitterLeft()->setSizes({ ScaleControlSize(237), 800 });

    // The options at the top of the side panel, with the calendar types.
    auto* sideLayout = qobject_cast<QVBoxLayout*>(pnlSidebar()->layout());
    // The panel already sits in this layout, so it is taken out first and put back at index 1,
    // after the layout's first item.
    sideLayout->removeWidget(pnlOptions());
    sideLayout->insertWidget(1, pnlOptions());
    FCmbCalendarType = new QComboBox(pnlOptions());
    FCmbCalendarType->setObjectName(QStringLiteral("cmbCalendarType"));
    // The order must match TCalendarType, because CalendarType() casts the index straight to the
    // enum.
    FCmbCalendarType->addItems({ GetLangStr(QStringLiteral("s_Tasks_DayCalendar")),
        GetLangStr(QStringLiteral("s_Tasks_WeekCalendar")),
        GetLangStr(QStringLiteral("s_Tasks_MonthCalendar")),
        GetLangStr(QStringLiteral("s_Tasks_QuarterCalendar")),
        GetLangStr(QStringLiteral("s_Tasks_HalfYearCalendar")),
        GetLangStr(QStringLiteral("s_Tasks_YearCalendar")) });
    qobject_cast<QVBoxLayout*>(pnlOptions()->layout())->insertWidget(0, FCmbCalendarType);
    pnlOptions()->show();

    // The date navigator, below the options.
    FDateNav = new QCalendarWidget(pnlControls());
    FDateNav->setObjectName(QStringLiteral("DateNav"));
    FDateNav->setGridVisible(false);
    FDateNav->setFirstDayOfWeek(Qt::Monday);
    FDateNav->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Holidays (the weekend) in colour.
    QTextCharFormat weekend;
    weekend.setForeground(QColor(0xC0, 0x30, 0x30));
    FDateNav->setWeekdayTextFormat(Qt::Saturday, weekend);
    FDateNav->setWeekdayTextFormat(Qt::Sunday, weekend);
    pnlControlsLayout()->addWidget(FDateNav);
    pnlControlsLayout()->addStretch(1);
    pnlControls()->show();

    // Connected after the combo box is filled: adding the first item to an empty box changes its
    // current index, which would otherwise run cmbCalendarTypeChange while the form is still being
    // built.
    connect(FCmbCalendarType, &QComboBox::currentIndexChanged, this, [this] { cmbCalendarTypeChange(); });
    connect(FDateNav, &QCalendarWidget::selectionChanged, this, [this] { DateNavSelectionChanged(); });

    {
        // Blocked so that the type is applied once, by the explicit call below, without the extra
        // grouping and go-to-event steps of cmbCalendarTypeChange.
        const QSignalBlocker block(FCmbCalendarType);
        FCmbCalendarType->setCurrentIndex(ctMonth);
    }
    ApplyCalendarType(true);
    chkGroupBy()->setChecked(true);

    if (aMindMap) {
        TmtUpdateScope scope(aMindMap);
        aMindMap->RegisterObserver(this);
    }
    RefreshOnActivation();
}

// The map is not owned and may outlive the view, so the view takes itself off the observer list;
// otherwise the map would go on notifying a destroyed object.
TfrmCalendarView::~TfrmCalendarView()
{
    if (CurrMindMap())
        CurrMindMap()->UnregisterObserver(this);
}

// isVisibleTo(window()) asks whether the view would show if its window did, so a hidden main
// window does not make it inactive, while a container hiding the view does. A view without a
// parent counts as active.
bool TfrmCalendarView::IsActiveView() const { return isVisibleTo(window()) || !parentWidget(); }

bool TfrmCalendarView::IsTopicEventShown(const TmmTopic* aTopic) const
{
    return aTopic->GetVisibleInFilter() && aTopic->GetVisibleInFolding()
        && !aTopic->Task().HasSubtask(false, false);
}

TfrmCalendarView::TCalendarType TfrmCalendarView::CalendarType() const
{
    // With no current item the index is -1, which the clamp turns into 0, the first type.
    return TCalendarType(std::clamp(FCmbCalendarType->currentIndex(), 0, int(ctYear)));
}

TDateTime TfrmCalendarView::FocusDate() const
{
    const std::vector<TmtSchedulerEvent*> sel = Scheduler()->SelectedEvents();
    return sel.empty() ? Today() : sel.front()->Start;
}

// ------------------------------------------------------------------ calendar types

void TfrmCalendarView::ApplyCalendarType(bool aGoToDate)
{
    // With aGoToDate the day, week, month and quarter types pick a new date; without it, the range
    // stays where the caller has put it. Callers that want a certain date with False must
    // therefore move the scheduler first, or, for the month, afterwards.
    TmtScheduler* s = Scheduler();
    FApplying = true;
    s->BeginUpdate();
    switch (CalendarType()) {
    case ctDay:
        // The day type goes to today even when an event is selected; cmbCalendarTypeChange then
        // moves on to the event through GoToFirstEvent.
        if (aGoToDate)
            s->ShowDays(Today(), 1);
        else
            s->ShowDays(s->FirstVisibleDay(), 1);
        s->SetViewType(svtDay);
        break;
    case ctWeek:
        s->SetViewType(svtWeek);
        if (aGoToDate)
            s->GoToDate(FocusDate(), GetAppSetting().WorkDayOnly ? gdmWorkWeek : gdmWeek);
        break;
    case ctMonth:
        s->SetViewType(svtWeeks);
        if (aGoToDate)
            s->GoToDate(FocusDate(), gdmMonth);
        break;
    case ctQuarter: {
        TDateTime first = s->FirstVisibleDay();
        if (aGoToDate) {
            const std::vector<TmtSchedulerEvent*> sel = s->SelectedEvents();
            // Without a selection the quarter starts at its first day, so 15 May gives 1 April.
            // With one, the event's own start is passed on.
            first = sel.empty() ? TmtHelperText::StartOfTheQuarter(Today()) : sel.front()->Start;
        }
        s->SetYearView(first, 3);
        s->SetViewType(svtYear);
        break;
    }
    case ctHalfYear:
        // Half-year and year ignore aGoToDate and start from the first day now visible.
        s->SetYearView(s->FirstVisibleDay(), 6);
        s->SetViewType(svtYear);
        break;
    case ctYear:
        s->SetYearView(s->FirstVisibleDay(), 12);
        s->SetViewType(svtYear);
        break;
    }
    ApplyWorkDaySetting();
    s->EndUpdate();
    s->LayoutChanged();
    FApplying = false;
}

void TfrmCalendarView::cmbCalendarTypeChange()
{
    // GoToFirstEvent comes last because it looks at the events visible in the range and grouping
    // set by the two calls before it.
    ApplyCalendarType(true);
    ApplyGrouping();
    GoToFirstEvent();
}

void TfrmCalendarView::DateNavSelectionChanged()
{
    if (FApplying)
        return;
    // The navigator moves the calendar to its date, then the type is applied.
    TmtScheduler* s = Scheduler();
    const TDateTime day = QDateToDateTime(FDateNav->selectedDate());
    switch (CalendarType()) {
    case ctDay:
        s->ShowDays(day, 1);
        break;
    case ctWeek:
        s->GoToDate(day, GetAppSetting().WorkDayOnly ? gdmWorkWeek : gdmWeek);
        break;
    // Nothing to do yet: the month is moved after ApplyCalendarType has set the weeks view.
    case ctMonth:
        break;
    default:
        // The current month count is kept here, and ApplyCalendarType(false) then starts from the
        // scheduler's first visible day.
        s->SetYearView(day, s->YearMonthCount());
        break;
    }
    ApplyCalendarType(false);
    if (CalendarType() == ctMonth)
        s->GoToDate(day, gdmMonth);
}

void TfrmCalendarView::SchedulerMoreEventsButtonClick(TDateTime aDay)
{
    {
        // Unblocked, the new index would run cmbCalendarTypeChange, which goes to today and then
        // to the first event instead of staying on aDay.
        const QSignalBlocker block(FCmbCalendarType);
        FCmbCalendarType->setCurrentIndex(ctDay);
    }
    // Must precede ApplyCalendarType(false), whose day branch takes its date from
    // FirstVisibleDay().
    Scheduler()->ShowDays(aDay, 1);
    ApplyCalendarType(false);
    ApplyGrouping();
}

void TfrmCalendarView::SchedulerViewTypeChanged()
{
    // Both boxes are hidden whatever the new type; ApplyCalendarType still applies the work-day
    // setting.
    chkWorkDayOnly()->hide();
    chkWorkTimeOnly()->hide();
}

void TfrmCalendarView::GoToFirstEvent()
{
    TmtScheduler* s = Scheduler();
    TmtSchedulerEvent* ev = nullptr;
    const std::vector<TmtSchedulerEvent*> sel = s->SelectedEvents();
    // A selected event wins, then the first visible one, then the first in the store, which may
    // lie outside the range shown. With an empty store the calendar stays where it is.
    if (!sel.empty()) {
        ev = sel.front();
    } else {
        const std::vector<TmtSchedulerEvent*> visible = s->VisibleEvents();
        if (!visible.empty())
            ev = visible.front();
        else if (SchedulerStorage()->EventCount() > 0)
            ev = SchedulerStorage()->Event(0);
    }
    if (!ev)
        return;
    GoToEventDate(ev);
    s->MakeEventVisible(ev);
}

// ------------------------------------------------------------------ notifications

void TfrmCalendarView::OnMindMapViewStateChanged(
    TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc)
{
    TfrmBaseCalendarView::OnMindMapViewStateChanged(aStatus, relatedGlyphs, aDoc);
    if (!IsActiveView()) {
        // Removed topics take their events with them; activation refills.
        if (aStatus.Contains(ustGlyphRemoved) && SchedulerStorage()->EventCount() > 0) {
            // The events hold pointers to their topics, so they must not outlive them. The raised
            // counter marks the clearing as the view's own, so it is not taken for a user's
            // deletion of events.
            ++FRebuilding;
            SchedulerStorage()->Clear();
            --FRebuilding;
        }
        return;
    }
    // A status that arrives during the view's own work is dropped here, its selection part
    // included.
    if (FRebuilding || FChangingTheMap)
        return;
    if (aStatus.ContainsAny({ ustAfterFilter, ustFilterRemoved })) {
        {
            // The store holds events regardless of the filter, so no refill is needed. The inner
            // block closes the update before GoToFirstEvent asks for the visible events.
            TmtStorageUpdateScope update(SchedulerStorage());
            Scheduler()->FullRefresh();
        }
        GoToFirstEvent();
        UpdateInfoBar();
    } else if (aStatus.ContainsAny({ ustGlyphRemoved, ustGlyphInserted })) {
        // A refill reads the topics afresh, so property changes in the same status need no
        // separate update.
        RebuildEvents();
        UpdateInfoBar();
    } else if (aStatus.ContainsAny(
                   { ustGlyphVisualPropModified, ustGlyphNonVisualPropModified, ustExpandFold })) {
        // A change made elsewhere (an undo of a move, a new caption) shows at once.
        UpdateExistingEventsWithRelatedTopics(false, false);
        UpdateInfoBar();
    }
    // Tested apart from the chain above and after it, so that the selection is looked up among the
    // refilled events.
    if (aStatus.Contains(ustTopicSelectionChanged))
        SelectEventOfSelectedTopic();
}

// ------------------------------------------------------------------ drawing

void TfrmCalendarView::DrawEvent(QPainter& p, const TmtEventCell& aCell)
{
    const QRect r = aCell.Bounds;
    if (r.width() > 2) {
        DrawNinePart(p, r, FImgParts);
    } else {
        // 70 % of the first event colour, each component truncated.
        const QColor c = kEventColors[0];
        // Integer division truncates: (91, 199, 255) becomes (63, 139, 178).
        p.fillRect(r, QColor(c.red() * 70 / 100, c.green() * 70 / 100, c.blue() * 70 / 100));
    }
    // No event carries pictures here; the caption starts 2 pixels in.
    p.setPen(palette().color(QPalette::WindowText));
    // simplified() turns line breaks and runs of blanks into single spaces, so a caption of
    // several lines fits on one.
    p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
        aCell.Event->Caption.simplified());
    if (aCell.Selected) {
        p.setPen(QPen(Qt::red, 1));
        p.setBrush(Qt::NoBrush);
        // A 1-pixel outline covers one pixel more than the rectangle's width and height, so both
        // are reduced by 1 to stay inside the cell. Drawn last, it lies over the background and
        // the caption.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}
