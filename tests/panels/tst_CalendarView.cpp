// The calendar view on real widgets with task topics supplied: the calendar
// types of the side list, the date navigator, events drawn in every day they
// touch, the more-events button, moving an event, the flat fill of a narrow
// event, and the information bar without tasks or with a filter none passes.

#include "TaskViewsFixture.h"

#include "common/MyUtilsText.h"
#include "controller/filter/mtSqlMapFilterU.h"
#include "kz/mtUiServices.h"
#include "model/filter/mmMapFilterU.h"
#include "model/settings/AppSettingU.h"
#include "panels/tasks/CalendarViewForm.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace TaskTest;

namespace {

// Each helper acts on the view's own widgets and then calls Idle, so a test can read the scheduler
// straight after it.
class TCalendarHost : public TTaskViewHost<TfrmCalendarView> {
public:
    // The map arrives with its topics already entered in Tasks(), since BuildTaskMap runs before
    // the base class is built. The seam empties that set only when the host is destroyed, so the
    // tasks are still marked when the view first reads the map.
    explicit TCalendarHost(std::unique_ptr<TMindMap> aMap, QSize aSize = QSize(1100, 640))
        : TTaskViewHost(std::move(aMap), aSize)
    {
    }
    // The enum value doubles as the list index, so the combo box must keep its entries in the
    // order of TCalendarType. Choosing the type that is already current does nothing, as the combo
    // box signals only a changed index.
    void Choose(TfrmCalendarView::TCalendarType aType)
    {
        View->cmbCalendarType()->setCurrentIndex(aType);
        Idle();
    }
    // The navigator picks a day.
    void Navigate(const QDate& aDate)
    {
        View->DateNav()->setSelectedDate(aDate);
        Idle();
    }
    // Collects the pieces drawn for one event, in the scheduler's order; an event that spans days
    // can have several. The result is empty when no cell has the caption, so a caller that uses
    // front() relies on the event being on screen.
    std::vector<TmtEventCell> CellsOf(const QString& aText)
    {
        std::vector<TmtEventCell> cells;
        for (const TmtEventCell& c : S()->EventCells())
            if (c.Event->Caption == aText)
                cells.push_back(c);
        return cells;
    }
};

TDateTime FromQDate(const QDate& aDate) { return QDateToDateTime(aDate); }

} // namespace

// Each test builds its own host. Its destructor empties Tasks() even when a check fails and leaves
// the test early, so no test sees the tasks of the one before.
class TestCalendarView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // WorkDayOnly is an application-wide setting that the "work week" row turns on. Qt Test runs
    // init and cleanup around every data row, also after a failed check, so the value cannot leak
    // into the next row or test.
    void init() { GetAppSetting().WorkDayOnly = false; }
    void cleanup() { GetAppSetting().WorkDayOnly = false; }

    void startsAsMonthWithGrouping()
    {
        TCalendarHost h(BuildTaskMap(3));
        QCOMPARE(h.View->cmbCalendarType()->currentText(), QStringLiteral("Month Calendar"));
        QVERIFY(h.View->chkGroupBy()->isChecked());
        // The month calendar is the scheduler's weeks view, whereas quarter, half-year and year
        // share svtYear and differ in the number of months.
        QCOMPARE(h.S()->ViewType(), svtWeeks);
        QCOMPARE(h.View->cmbCalendarType()->count(), 6);
        QCOMPARE(h.View->cmbCalendarType()->itemText(4), QStringLiteral("Half-Year  Calendar"));
    }

    void calendarTypes_data()
    {
        // The selected task, "Task 1", runs from Monday 2 March 2026 for two days.
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("workDays");
        QTest::addColumn<int>("viewType");
        QTest::addColumn<QDate>("firstDay");
        // A span of 0 means that the length of the range is not checked for that row.
        QTest::addColumn<int>("span"); // days shown from the first day
        QTest::newRow("day") << int(TfrmCalendarView::ctDay) << false << int(svtDay) << QDate(2026, 3, 2)
                             << 1;
        QTest::newRow("week") << int(TfrmCalendarView::ctWeek) << false << int(svtWeek) << QDate(2026, 3, 2)
                              << 7;
        // Hiding the weekend does not shorten the range: the work week still covers 7 days and
        // differs from the plain week only in HideWeekend.
        QTest::newRow("work week") << int(TfrmCalendarView::ctWeek) << true << int(svtWeek)
                                   << QDate(2026, 3, 2) << 7;
        // 1 March 2026 is a Sunday, so the expected first day is the first of the month and not
        // the Monday of a week.
        QTest::newRow("month") << int(TfrmCalendarView::ctMonth) << false << int(svtWeeks)
                               << QDate(2026, 3, 1) << 0;
        // March, April and May.
        QTest::newRow("quarter") << int(TfrmCalendarView::ctQuarter) << false << int(svtYear)
                                 << QDate(2026, 3, 1) << 92;
    }
    void calendarTypes()
    {
        QFETCH(int, type);
        QFETCH(bool, workDays);
        QFETCH(int, viewType);
        QFETCH(QDate, firstDay);
        QFETCH(int, span);
        // Set before the host exists, because nothing later in the test tells the view that the
        // setting changed.
        GetAppSetting().WorkDayOnly = workDays;
        TCalendarHost h(BuildTaskMap(3));
        {
            TmtUpdateScope scope(h.Map());
            h.Map()->SelectSingleGlyph(TopicByText(h.Map(), QStringLiteral("Task 1")));
        }
        // The selection's update scope has closed by now, so the view handles the new selection
        // before a type is chosen; the range is then expected around Task 1 and not around today.
        h.Idle();
        // From another type, so that the list really changes.
        h.Choose(type == TfrmCalendarView::ctYear ? TfrmCalendarView::ctDay : TfrmCalendarView::ctYear);
        h.Choose(TfrmCalendarView::TCalendarType(type));
        QCOMPARE(int(h.S()->ViewType()), viewType);
        QCOMPARE(h.S()->FirstVisibleDay(), FromQDate(firstDay));
        // TDateTime counts in days and the finish is exclusive: for the day view it is the next
        // midnight, which gives a difference of 1.
        if (span > 0)
            QCOMPARE(h.S()->VisibleFinish() - h.S()->FirstVisibleDay(), TDateTime(span));
        QCOMPARE(h.S()->HideWeekend(), workDays);
    }

    void withoutTasksTheTypesStartToday()
    {
        TCalendarHost h(BuildTaskMap(3));
        // The topics stay in the map and merely stop counting as tasks. The map does not notice
        // this, so the view has to be refreshed by hand.
        Tasks().clear();
        h.View->RefreshOnActivation();
        const QDate today = QDate::currentDate();
        h.Choose(TfrmCalendarView::ctWeek);
        // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday gives 1 - 3 = -2 days,
        // which is that week's Monday.
        QCOMPARE(h.S()->FirstVisibleDay(), FromQDate(today.addDays(1 - today.dayOfWeek())));
        h.Choose(TfrmCalendarView::ctQuarter);
        // The integer division finds the first month of the quarter: for August, (8 - 1) / 3 = 2,
        // and 2 * 3 + 1 = 7, so July.
        QCOMPARE(
            h.S()->FirstVisibleDay(), FromQDate(QDate(today.year(), (today.month() - 1) / 3 * 3 + 1, 1)));
        h.Choose(TfrmCalendarView::ctDay);
        QCOMPARE(h.S()->FirstVisibleDay(), FromQDate(today));
    }

    void halfYearAndYear()
    {
        TCalendarHost h(BuildTaskMap(3));
        h.Choose(TfrmCalendarView::ctHalfYear);
        QCOMPARE(h.S()->ViewType(), svtYear);
        QCOMPARE(h.S()->YearMonthCount(), 6);
        h.Choose(TfrmCalendarView::ctYear);
        QCOMPARE(h.S()->YearMonthCount(), 12);
    }

    // A picked date moves the range but keeps the calendar type: the month view goes to the first
    // of the month, the day view to the date itself and the week view to its Monday.
    void dateNavigatorMovesTheRange()
    {
        TCalendarHost h(BuildTaskMap(3));
        h.Navigate(QDate(2026, 7, 15));
        QCOMPARE(h.S()->ViewType(), svtWeeks);
        QCOMPARE(h.S()->FirstVisibleDay(), FromQDate(QDate(2026, 7, 1)));
        h.Choose(TfrmCalendarView::ctDay);
        h.Navigate(QDate(2026, 9, 2));
        QCOMPARE(h.S()->ViewType(), svtDay);
        QCOMPARE(h.S()->FirstVisibleDay(), FromQDate(QDate(2026, 9, 2)));
        h.Choose(TfrmCalendarView::ctWeek);
        h.Navigate(QDate(2026, 9, 10)); // a Thursday
        QCOMPARE(h.S()->FirstVisibleDay(), FromQDate(QDate(2026, 9, 7)));
    }

    void eventOverMidnightDrawsInBothDays()
    {
        auto map = BuildTaskMap(1);
        {
            // The four hours are less than a day, so AddTask leaves the all-day flag off and the
            // event keeps its clock times.
            TmtUpdateScope scope(map.get());
            // Tuesday 3 March 22:00 to Wednesday 4 March 02:00.
            AddTask(*map, map->GetRootTopic(), QStringLiteral("Night shift"), Day(1, 22), Day(2, 2));
        }
        TCalendarHost h(std::move(map));
        h.Choose(TfrmCalendarView::ctWeek);
        h.Navigate(QDate(2026, 3, 3));
        h.S()->SetTopRow(0);
        h.S()->verticalScrollBar()->setValue(h.S()->verticalScrollBar()->maximum());
        h.Idle();
        const std::vector<TmtEventCell> cells = h.CellsOf(QStringLiteral("Night shift"));
        // A wrong count ends the test here, before the cells are indexed below.
        QCOMPARE(cells.size(), size_t(2));
        // Tuesday's column, then Wednesday's, one column width apart.
        QVERIFY(cells[1].Bounds.left() > cells[0].Bounds.left());
        QCOMPARE(cells[0].Start, Day(1, 22));
        // The pieces meet at midnight: Day(2) is both the finish of the first and the start of the
        // second.
        QCOMPARE(cells[0].Finish, Day(2));
        QCOMPARE(cells[1].Start, Day(2));
        QCOMPARE(cells[1].Finish, Day(2, 2));
        // Two hours each: the first piece ends at the bottom of the day, the
        // second starts at its top.
        QVERIFY(cells[0].Bounds.top() > cells[1].Bounds.top());
        QCOMPARE(cells[0].Bounds.height(), cells[1].Bounds.height());
    }

    void moreEventsButtonOpensTheDay()
    {
        // Without main topics, the twelve calls are the only leaf tasks. All fall in one hour of 3
        // March, more than a day cell of this small window can list, so exactly one button is
        // expected.
        auto map = BuildTaskMap(0);
        {
            TmtUpdateScope scope(map.get());
            for (int i = 1; i <= 12; ++i)
                AddTask(*map, map->GetRootTopic(), QStringLiteral("Call %1").arg(i), Day(1, 8), Day(1, 9));
        }
        TCalendarHost h(std::move(map), QSize(900, 500));
        h.Navigate(QDate(2026, 3, 3));
        // Each entry pairs the button's rectangle on the surface with the day it stands for. The
        // reference is not used after the click, which changes the view and with it the buttons.
        const auto& buttons = h.S()->MoreEventsButtons();
        QCOMPARE(buttons.size(), size_t(1));
        QCOMPARE(buttons.front().second, Day(1));
        QTest::mouseClick(h.S()->Surface(), Qt::LeftButton, Qt::NoModifier, buttons.front().first.center());
        h.Idle();
        QCOMPARE(h.View->cmbCalendarType()->currentText(), QStringLiteral("Day Calendar"));
        QCOMPARE(h.S()->ViewType(), svtDay);
        QCOMPARE(h.S()->FirstVisibleDay(), Day(1));
    }

    void draggingAnEventMovesTheTask()
    {
        TCalendarHost h(BuildTaskMap(2));
        h.Navigate(QDate(2026, 3, 2));
        TmmTopic* t = TopicByText(h.Map(), QStringLiteral("Task 1"));
        // Kept as a copy from before the drag, to check at the end that undo puts the event back
        // in exactly the same place.
        const QRect r = h.CellsOf(QStringLiteral("Task 1")).front().Bounds;
        const int column = h.S()->Surface()->width() / 7;
        // One day cell to the right, starting 10 pixels into the event.
        const QPoint from(r.left() + 10, r.center().y());
        QTest::mousePress(h.S()->Surface(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(h.S()->Surface(), from + QPoint(column / 2, 0));
        QTest::mouseMove(h.S()->Surface(), from + QPoint(column, 0));
        QTest::mouseRelease(h.S()->Surface(), Qt::LeftButton, Qt::NoModifier, from + QPoint(column, 0));
        h.Idle();
        // The whole task shifts by one day and keeps its length: Day(0) to Day(2) becomes Day(1)
        // to Day(3).
        QCOMPARE(t->Task().GetTaskStartDate(), Day(1));
        QCOMPARE(t->Task().GetTaskDueDate(), Day(3));
        // One undo step has to take back the entire drag.
        QVERIFY(h.Map()->Undo());
        h.Idle();
        QCOMPARE(t->Task().GetTaskStartDate(), Day(0));
        QCOMPARE(h.CellsOf(QStringLiteral("Task 1")).front().Bounds, r);
    }

    void narrowEventIsAFlatDarkerFill()
    {
        TCalendarHost h(BuildTaskMap(1));
        QImage img(10, 10, QImage::Format_ARGB32);
        img.fill(Qt::white);
        TmtSchedulerEvent ev;
        TmtEventCell cell;
        cell.Event = &ev;
        // Two pixels wide, this covers columns 4 and 5 only; column 6 must stay white, which shows
        // that the fill does not spill over.
        cell.Bounds = QRect(4, 0, 2, 10);
        {
            // The block ends the painter before the pixels are read.
            QPainter p(&img);
            h.View->DrawEvent(p, cell);
        }
        // 70 % of RGB(91, 199, 255), each part truncated.
        QCOMPARE(img.pixelColor(4, 5), QColor(63, 139, 178));
        QCOMPARE(img.pixelColor(5, 5), QColor(63, 139, 178));
        QCOMPARE(img.pixelColor(6, 5), QColor(Qt::white));
    }

    // "Project" and "Task 1" are tasks too, but they have sub-tasks and so give way to them.
    // Sorting makes the check independent of the scheduler's order.
    void onlyLeafTasksShow()
    {
        TCalendarHost h(BuildTaskMap(2, true));
        h.Navigate(QDate(2026, 3, 2));
        QStringList shown;
        for (TmtSchedulerEvent* e : h.S()->VisibleEvents())
            shown << e->Caption;
        shown.sort();
        QCOMPARE(shown, Names("Task 1.1,Task 1.2,Task 2"));
    }

    void informationBar()
    {
        TCalendarHost h(BuildTaskMap(3));
        QCOMPARE(h.View->InfoBarText(), QString());
        // A filter that no task passes.
        auto filter = std::make_unique<TMapFilter>(&TMapFilterSqlImplementor::Instance());
        filter->SetFilterSqlWhereClause(QStringLiteral("Text like 'zzz%'"));
        h.Map()->SetCurrMapFilter(std::move(filter));
        h.Map()->ApplyFilter();
        h.Idle();
        // The tasks still exist here and are only filtered out, which is why this message differs
        // from the one for a map without tasks.
        QVERIFY(h.S()->VisibleEvents().empty());
        QCOMPARE(h.View->InfoBarText(), QStringLiteral("No tasks meet the current filter"));
        // No task at all.
        h.Map()->SetCurrMapFilter(nullptr);
        Tasks().clear();
        h.View->RefreshOnActivation();
        QCOMPARE(h.View->InfoBarText(),
            QStringLiteral("No task is defined. Please add tasks in the 'Visual Map' view."));
        QVERIFY(!h.View->btnPrevTask()->isVisible());
    }

    // The same button closes and reopens the panel, so it must stay clickable while collapsed. The
    // zero handle width leaves no splitter handle to drag in that state.
    void sidePanelCollapsesAndOpens()
    {
        TCalendarHost h(BuildTaskMap(2));
        auto* button = h.View->findChild<QToolButton*>(QStringLiteral("btnCollapseSidebar"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        h.Idle();
        QVERIFY(!h.View->DateNav()->isVisible());
        QCOMPARE(h.View->splitterLeft()->handleWidth(), 0);
        QVERIFY(h.View->pnlSidebar()->width() < 60);
        QTest::mouseClick(button, Qt::LeftButton);
        h.Idle();
        QVERIFY(h.View->DateNav()->isVisible());
        QVERIFY(h.View->cmbCalendarType()->isVisible());
        QVERIFY(h.View->splitterLeft()->handleWidth() > 0);
        QVERIFY(h.View->pnlSidebar()->width() > 150);
    }

    void screenshots()
    {
        TCalendarHost h(BuildTaskMap(10, true));
        h.Navigate(QDate(2026, 3, 2));
        // Clicks an event first, so the month picture is taken after a real click on a task.
        QTest::mouseClick(h.S()->Surface(), Qt::LeftButton, Qt::NoModifier,
            h.CellsOf(QStringLiteral("Task 4")).front().Bounds.center());
        h.Idle();
        // Only the file's existence is checked; the pictures are for viewing and are not compared
        // with anything.
        QVERIFY(QFile::exists(SaveShot(h.Window, QStringLiteral("calendar_month.png"))));
        h.Choose(TfrmCalendarView::ctWeek);
        h.Navigate(QDate(2026, 3, 4));
        QVERIFY(QFile::exists(SaveShot(h.Window, QStringLiteral("calendar_week.png"))));
        h.Choose(TfrmCalendarView::ctQuarter);
        h.Navigate(QDate(2026, 3, 2));
        QVERIFY(QFile::exists(SaveShot(h.Window, QStringLiteral("calendar_quarter.png"))));
    }
};

BRC_TEST_MAIN_WIDGETS(TestCalendarView)
#include "tst_CalendarView.moc"
