// The Gantt view with its task tree, on real widgets with task topics
// supplied: bars and rows in step with the map (moving, resizing, selecting,
// deleting, folding, renaming, scrolling), the drawing of a bar's done part,
// panning with the right button, and the information bar without tasks.

#include "TaskViewsFixture.h"

#include "controller/mtAppEditsU.h"
#include "kz/mtUiServices.h"
#include "panels/tasks/GanttOutlineViewForm.h"
#include "panels/tasks/GanttViewForm.h"
#include "panels/tasks/MySchedulerUtils.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace TaskTest;

namespace {

// The real Gantt view over a map of task topics, in a window of its own, the
// map registered with the controller as the active map.
class TGanttHost : public TTaskViewHost<TfrmGanttView> {
public:
    // Window size and row count are parameters because some tests need more rows than fit. With
    // aSubTasks, Task 1 gets the children Task 1.1 and Task 1.2 and so becomes a summary task.
    TGanttHost(int aCount, bool aSubTasks = false, QSize aSize = QSize(1000, 420))
        : TTaskViewHost(BuildTaskMap(aCount, aSubTasks), aSize)
    {
        // The chart starts on 1 March 2026, a day before the first task.
        S()->SetVisibleStart(Day(-1));
        Idle();
    }

    QWidget* Surface() const { return S()->Surface(); }
    TfrmGanttOutlineView* Outline() const { return View->GanttOutline(); }
    TmmTopic* Topic(const QString& aText) const { return TopicByText(Map(), aText); }
    // Goes from the topic's text to its event and then to the event's rectangle, in the
    // coordinates of Surface(). It is looked up afresh on every call, so a rectangle kept from
    // before a drag is the old position, to be compared with a new call.
    QRect Bar(const QString& aText) const { return S()->EventRect(View->EventOfTopic(Topic(aText))); }
    // A left-button drag on the chart from aFrom by aDx pixels.
    void Drag(QPoint aFrom, int aDx, Qt::MouseButton aButton = Qt::LeftButton)
    {
        QTest::mousePress(Surface(), aButton, Qt::NoModifier, aFrom);
        const int steps = 4;
        // Multiplying before dividing makes the last step land on exactly aDx: 40 pixels give
        // moves to 10, 20, 30 and 40. The release then happens where the last move ended.
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(Surface(), aFrom + QPoint(aDx * i / steps, 0));
        QTest::mouseRelease(Surface(), aButton, Qt::NoModifier, aFrom + QPoint(aDx, 0));
        Idle();
    }
    QStringList RowCaptions() const
    {
        QStringList list;
        // The rows come as one flat list from top to bottom, the project first; children of a
        // folded topic are not in it.
        for (TmtSchedulerEvent* e : S()->Rows())
            list << e->Caption;
        return list;
    }
};

} // namespace

// Each test builds its own host and drives one of the three sides (map, chart or task tree), then
// checks the others. Dates are counted from Day(0), 2 March 2026: Task 1 runs from Day(0) to
// Day(2) and Task 2 from Day(1) to Day(3). At 40 pixels a day from 1 March their bars start at x =
// 40 and x = 80, each 80 pixels wide.
class TestGanttView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The tests reckon in plain pixels, 40 to a day, so the resolution is fixed once before the
    // first host is built.
    void initTestCase() { BrcTest::SetDpi(96); }

    void barsFollowTheMap()
    {
        TGanttHost h(3);
        QCOMPARE(h.RowCaptions(), Names("Project,Task 1,Task 2,Task 3"));
        // 40 pixels a day from 1 March: task 1 covers 2 and 3 March.
        QCOMPARE(h.Bar(QStringLiteral("Task 1")).left(), 40);
        QCOMPARE(h.Bar(QStringLiteral("Task 1")).width(), 80);
        QCOMPARE(h.View->InfoBarText(), QString());
        // The tree nests what the chart lists flat: the project is the single top-level item and
        // the three tasks are its children, against four rows in the chart.
        QCOMPARE(h.Outline()->Grid()->topLevelItemCount(), 1);
        QCOMPARE(h.Outline()->Grid()->topLevelItem(0)->childCount(), 3);
    }

    void movingABarByADayIsOneUndoStep()
    {
        TGanttHost h(3);
        TmmTopic* t = h.Topic(QStringLiteral("Task 2"));
        const QRect bar = h.Bar(QStringLiteral("Task 2"));
        // Taken before the drag, so the check below counts just what the drag adds: start and due
        // date both change, yet as a single command.
        const qsizetype undoBefore = h.Map()->GetExecutedCommands()->Count();
        h.Drag(bar.center(), 40);
        // 3 March -> 4 March, due 5 March -> 6 March.
        QCOMPARE(t->Task().GetTaskStartDate(), Day(2));
        QCOMPARE(t->Task().GetTaskDueDate(), Day(4));
        QCOMPARE(h.Map()->GetExecutedCommands()->Count(), undoBefore + 1);
        QCOMPARE(h.Bar(QStringLiteral("Task 2")).left(), bar.left() + 40);
        QVERIFY(h.Map()->Undo());
        h.Idle();
        QCOMPARE(t->Task().GetTaskStartDate(), Day(1));
        QCOMPARE(t->Task().GetTaskDueDate(), Day(3));
        // One undo has to bring back both dates and, through them, the whole rectangle of the bar,
        // not just its left edge.
        QCOMPARE(h.Bar(QStringLiteral("Task 2")), bar);
    }

    void movingPastTheDueDateKeepsTheEventsFinish()
    {
        TGanttHost h(1);
        TmmTopic* t = h.Topic(QStringLiteral("Task 1"));
        // Three days later: the start passes the old due date; the due date
        // ends as the event's finish, not start + 1 day.
        h.Drag(h.Bar(QStringLiteral("Task 1")).center(), 120);
        // The length of two days survives: Day(0) to Day(2) becomes Day(3) to Day(5). A due date
        // set to start + 1 day would show up here as Day(4).
        QCOMPARE(t->Task().GetTaskStartDate(), Day(3));
        QCOMPARE(t->Task().GetTaskDueDate(), Day(5));
    }

    void resizingChangesTheDuration_data()
    {
        QTest::addColumn<bool>("rightEnd");
        QTest::addColumn<int>("dx");
        QTest::addColumn<TDateTime>("start");
        QTest::addColumn<TDateTime>("due");
        // Task 1 starts out as Day(0) to Day(2). Dragging the right end by 80 pixels adds two days
        // to the due date, giving Day(4) and a bar of 160 pixels; dragging the left end changes
        // the start and leaves the due date alone.
        QTest::newRow("right end two days on") << true << 80 << Day(0) << Day(4);
        QTest::newRow("right end one day back") << true << -40 << Day(0) << Day(1);
        QTest::newRow("left end one day back") << false << -40 << Day(-1) << Day(2);
    }
    void resizingChangesTheDuration()
    {
        QFETCH(bool, rightEnd);
        QFETCH(int, dx);
        QFETCH(TDateTime, start);
        QFETCH(TDateTime, due);
        TGanttHost h(2);
        TmmTopic* t = h.Topic(QStringLiteral("Task 1"));
        const QRect bar = h.Bar(QStringLiteral("Task 1"));
        // The press must land on an end of the bar, since one at the centre moves it instead. For
        // Task 1, with left 40 and width 80, QRect::right() is 119, so the grips are at x = 118
        // and x = 41.
        const QPoint grip(rightEnd ? bar.right() - 1 : bar.left() + 1, bar.center().y());
        h.Drag(grip, dx);
        QCOMPARE(t->Task().GetTaskStartDate(), start);
        QCOMPARE(t->Task().GetTaskDueDate(), due);
        // The difference of two dates is a fraction in days, so it is rounded rather than cut off:
        // a result just under 160 must still count as 160.
        QCOMPARE(h.Bar(QStringLiteral("Task 1")).width(), int(std::lround((due - start) * 40)));
    }

    void summaryTaskCannotBeResized()
    {
        TGanttHost h(2, true);
        TmmTopic* t = h.Topic(QStringLiteral("Task 1"));
        const QRect bar = h.Bar(QStringLiteral("Task 1"));
        h.Drag(QPoint(bar.right() - 1, bar.center().y()), 80);
        // An unchanged due date also shows that the drag was not taken as a move, which would have
        // shifted it by two days.
        QCOMPARE(t->Task().GetTaskDueDate(), Day(2));
        // Nor by keys.
        h.S()->SelectEvent(h.View->EventOfTopic(t));
        QTest::keyClick(h.S(), Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(t->Task().GetTaskDueDate(), Day(2));
    }

    void keysMoveAndResizeTheSelectedBar()
    {
        TGanttHost h(2);
        TmmTopic* t = h.Topic(QStringLiteral("Task 2"));
        // The keys act on the selected bar, so it is clicked first. Ctrl+Right shifts both dates
        // by a day, Ctrl+Shift+Right only the due date: Day(1) to Day(3) becomes Day(2) to Day(4),
        // then Day(2) to Day(5).
        QTest::mouseClick(
            h.Surface(), Qt::LeftButton, Qt::NoModifier, h.Bar(QStringLiteral("Task 2")).center());
        QTest::keyClick(h.S(), Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(t->Task().GetTaskStartDate(), Day(2));
        QCOMPARE(t->Task().GetTaskDueDate(), Day(4));
        QTest::keyClick(h.S(), Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(t->Task().GetTaskStartDate(), Day(2));
        QCOMPARE(t->Task().GetTaskDueDate(), Day(5));
        // Without modifiers the arrow changes the selection instead of the dates, and the map's
        // selection follows to the row above.
        QTest::keyClick(h.S(), Qt::Key_Up);
        QCOMPARE(h.Map()->LastSelectedTopic(), h.Topic(QStringLiteral("Task 1")));
    }

    void selectingABarSelectsTopicAndRow()
    {
        TGanttHost h(4);
        QTest::mouseClick(
            h.Surface(), Qt::LeftButton, Qt::NoModifier, h.Bar(QStringLiteral("Task 3")).center());
        h.Idle();
        QCOMPARE(h.Map()->LastSelectedTopic(), h.Topic(QStringLiteral("Task 3")));
        QCOMPARE(h.Map()->GetSelectedTopicCount(), 1);
        const QList<QTreeWidgetItem*> rows = h.Outline()->Grid()->selectedItems();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.front()->text(1), QStringLiteral("Task 3"));
        // And back: selecting in the map selects the bar and the row.
        {
            // The braces end the update scope before Idle runs, so the chart and the tree are
            // looked at after the map's change is complete.
            TmtUpdateScope scope(h.Map());
            h.Map()->SelectSingleGlyph(h.Topic(QStringLiteral("Task 1")));
        }
        h.Idle();
        QCOMPARE(h.S()->SelectedEvents().size(), size_t(1));
        QCOMPARE(h.S()->SelectedEvents().front()->Caption, QStringLiteral("Task 1"));
        QCOMPARE(h.Outline()->Grid()->selectedItems().front()->text(1), QStringLiteral("Task 1"));
        // Selecting a row selects the topic.
        h.Outline()->Grid()->setCurrentItem(h.Outline()->Grid()->topLevelItem(0)->child(3));
        h.Idle();
        QCOMPARE(h.Map()->LastSelectedTopic(), h.Topic(QStringLiteral("Task 4")));
    }

    void deletingATaskInTheMapRemovesItsBar()
    {
        TGanttHost h(3);
        {
            // The delete command takes no topic but works on the map's selection, so Task 2 is
            // selected first.
            TmtUpdateScope scope(h.Map());
            h.Map()->SelectSingleGlyph(h.Topic(QStringLiteral("Task 2")));
        }
        QVERIFY(AppEdits().DeleteSelectedTopic(false, true));
        h.Idle();
        QCOMPARE(h.RowCaptions(), Names("Project,Task 1,Task 3"));
        QCOMPARE(h.Outline()->Grid()->topLevelItem(0)->childCount(), 2);
        h.Surface()->grab(); // paints without touching the removed topic
    }

    void deleteKeyOnABarDeletesItsTopic()
    {
        TGanttHost h(3);
        QTest::mouseClick(
            h.Surface(), Qt::LeftButton, Qt::NoModifier, h.Bar(QStringLiteral("Task 1")).center());
        // The answer has to be queued before the key is sent, because the question is asked while
        // the key is being handled.
        h.Ui.MessageAnswers << mrOk;
        QTest::keyClick(h.S(), Qt::Key_Delete);
        h.Idle();
        QCOMPARE(h.Ui.Messages.size(), 1);
        QCOMPARE(h.Ui.Messages.front().Text, QStringLiteral("Confirm to delete this task?"));
        QVERIFY(!h.Topic(QStringLiteral("Task 1")));
        QCOMPARE(h.RowCaptions(), Names("Project,Task 2,Task 3"));
        // Undo in the map brings the topic and its bar back.
        QVERIFY(h.Map()->Undo());
        h.Idle();
        QCOMPARE(h.RowCaptions().size(), 4);
    }

    void deletingASummaryBarAsksAboutSubtasks()
    {
        TGanttHost h(2, true);
        QTest::mouseClick(
            h.Surface(), Qt::LeftButton, Qt::NoModifier, h.Bar(QStringLiteral("Task 1")).center());
        h.Ui.MessageAnswers << mrCancel;
        QTest::keyClick(h.S(), Qt::Key_Delete);
        QCOMPARE(h.Ui.Messages.front().Text,
            QStringLiteral("Confirm to delete the selected task and its subtask?"));
        // After Cancel nothing may be gone: the five rows are the project, Task 1 with its two
        // subtasks, and Task 2.
        QVERIFY(h.Topic(QStringLiteral("Task 1")));
        QCOMPARE(h.RowCaptions().size(), 5);
    }

    void expandingARowExpandsTheTopic()
    {
        TGanttHost h(2, true);
        TmmTopic* t = h.Topic(QStringLiteral("Task 1"));
        QTreeWidgetItem* row = h.Outline()->RowOfTopic(t);
        QVERIFY(row && row->isExpanded());
        QCOMPARE(h.RowCaptions(), Names("Project,Task 1,Task 1.1,Task 1.2,Task 2"));
        h.Outline()->Grid()->collapseItem(row);
        h.Idle();
        QVERIFY(!t->GetIsExpanded());
        QCOMPARE(h.RowCaptions(), Names("Project,Task 1,Task 2"));
        // The same item is used again after the fold, so folding must keep the tree's items;
        // rebuilding them would leave this pointer dangling.
        h.Outline()->Grid()->expandItem(row);
        h.Idle();
        QVERIFY(t->GetIsExpanded());
        QCOMPARE(h.RowCaptions().size(), 5);
    }

    void foldButtonFoldsWithoutSelecting()
    {
        TGanttHost h(2, true);
        TmmTopic* t = h.Topic(QStringLiteral("Task 1"));
        const QRect bar = h.Bar(QStringLiteral("Task 1"));
        const int size = h.S()->ExpandButtonSize();
        // The fold button sits at the left end of the bar, so half its size in from the edge hits
        // its middle. A click at the bar's centre would select the task, which the checks below
        // rule out.
        QTest::mouseClick(
            h.Surface(), Qt::LeftButton, Qt::NoModifier, QPoint(bar.left() + size / 2, bar.center().y()));
        h.Idle();
        QVERIFY(!t->GetIsExpanded());
        QVERIFY(!h.S()->IsSelected(h.View->EventOfTopic(t)));
        QVERIFY(h.Map()->LastSelectedTopic() != t);
        QVERIFY(!h.Outline()->RowOfTopic(t)->isExpanded());
        QCOMPARE(h.RowCaptions(), Names("Project,Task 1,Task 2"));
    }

    void renamingInTheOutlineRenamesTopicAndBar()
    {
        TGanttHost h(2);
        QTreeWidget* grid = h.Outline()->Grid();
        // The editor is found through the application's focus widget, so the tree needs the focus
        // before F2 opens it. If no line edit has the focus, the cast gives null and the test
        // stops there.
        grid->setFocus();
        grid->setCurrentItem(grid->topLevelItem(0)->child(1));
        h.Idle();
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Write report"));
        QTest::keyClick(editor, Qt::Key_Return);
        h.Idle();
        QVERIFY(h.Topic(QStringLiteral("Write report")));
        QCOMPARE(h.RowCaptions(), Names("Project,Task 1,Write report"));
    }

    void verticalScrollingStaysInStep()
    {
        TGanttHost h(40, false, QSize(1000, 360));
        // Scrolling means something only if the rows do not all fit; there are 41 of them, the
        // project and 40 tasks.
        QVERIFY(h.S()->VisibleRowCount() < 40);
        h.S()->SetTopRow(5);
        h.Idle();
        QCOMPARE(h.Outline()->FirstVisibleRow(), 5);
        // The tree scrolled moves the chart.
        h.Outline()->Grid()->verticalScrollBar()->setValue(12);
        h.Idle();
        QCOMPARE(h.S()->TopRow(), 12);
        // Row 0 is the project, row 12 task 12.
        QCOMPARE(h.View->TopFirstVisibleTopic(), h.Topic(QStringLiteral("Task 12")));
        // Back up too.
        h.Outline()->Grid()->verticalScrollBar()->setValue(3);
        h.Idle();
        QCOMPARE(h.S()->TopRow(), 3);
        // The wheel moves one row, the tree follows.
        const QPoint at(200, 200);
        // An angle delta of -120 is one notch of the wheel towards the user, which takes the top
        // row from 3 to 4.
        QWheelEvent wheel(at, h.Surface()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(h.Surface(), &wheel);
        h.Idle();
        QCOMPARE(h.S()->TopRow(), 4);
        QCOMPARE(h.Outline()->FirstVisibleRow(), 4);
    }

    void doneForty()
    {
        // A bar 100 pixels wide (two and a half days at 40 pixels a day), 40 % done.
        TGanttHost h(1);
        TmmTopic* t = h.Topic(QStringLiteral("Task 1"));
        {
            TmtUpdateScope scope(h.Map());
            t->Task().SetTaskDueDate(Day(0) + 2.5);
            // The caption is taken off the bar so that its letters cannot fall on the pixels read
            // below. From here on the topic is found by this new text, as in the call of Bar
            // further down.
            t->SetShapeText(QString());
        }
        h.View->RebuildEvents();
        // Set on the event after the rebuild, so that the value lands on the event that is then
        // painted.
        h.View->EventOfTopic(t)->TaskComplete = 40;
        h.S()->ClearSelection();
        h.S()->FullRefresh();
        const QRect bar = h.Bar(QString());
        QCOMPARE(bar.width(), 100);
        const QImage img = h.Surface()->grab().toImage();
        const int y = bar.center().y();
        auto green = [&](int x) {
            const QColor c = img.pixelColor(x, y);
            return c.green() > c.red();
        };
        QVERIFY(green(bar.left()));
        // 40 % of 100 pixels is 40 columns, offsets 0 to 39. Offset 39 is therefore the last one
        // done, 40 the first one not done, and 99 the end of the bar.
        QVERIFY(green(bar.left() + 39));
        QVERIFY(!green(bar.left() + 40));
        QVERIFY(!green(bar.left() + 99));
    }

    void rightDragPansByWholeDays()
    {
        TGanttHost h(2);
        const TDateTime start = h.S()->VisibleStart();
        const QPoint from(400, 300);
        QTest::mousePress(h.Surface(), Qt::RightButton, Qt::NoModifier, from);
        QTest::mouseMove(h.Surface(), from - QPoint(30, 0));
        // 30 pixels are less than a day, so the chart stays put. The next move is only 10 pixels
        // further, but the distance counts from the press: 40 pixels to the left show one day
        // later.
        QCOMPARE(h.S()->VisibleStart(), start);
        QTest::mouseMove(h.Surface(), from - QPoint(40, 0));
        QCOMPARE(h.S()->VisibleStart(), start + 1);
        QTest::mouseRelease(h.Surface(), Qt::RightButton, Qt::NoModifier, from - QPoint(40, 0));
        h.Idle();
        // The release that ends a pan must not open the menu that a plain right click opens.
        QVERIFY(!h.View->pmSchedulingArea()->isVisible());
        // A plain right click opens the background menu.
        QTest::mouseClick(h.Surface(), Qt::RightButton, Qt::NoModifier, QPoint(400, 380));
        h.Idle();
        QVERIFY(h.View->pmSchedulingArea()->isVisible());
        h.View->pmSchedulingArea()->close();
    }

    void scaleActions_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        // The units are passed as plain numbers, with the minor unit the finer of the two. There
        // is no row for action 2, which has to stay hidden whichever scale is chosen.
        QTest::newRow("hour") << 0 << int(suDay) << int(suHour);
        QTest::newRow("day") << 1 << int(suWeek) << int(suDay);
        QTest::newRow("month") << 3 << int(suQuarter) << int(suMonth);
        QTest::newRow("quarter") << 4 << int(suYear) << int(suQuarter);
    }
    void scaleActions()
    {
        QFETCH(int, number);
        QFETCH(int, major);
        QFETCH(int, minor);
        TGanttHost h(2);
        h.View->ScaleAction(number)->trigger();
        QCOMPARE(int(h.S()->MajorUnit()), major);
        QCOMPARE(int(h.S()->MinorUnit()), minor);
        QVERIFY(h.View->ScaleAction(number)->isChecked());
        QVERIFY(!h.View->ScaleAction(2)->isVisible());
    }

    void noTasksShowsTheBar()
    {
        TGanttHost h(3);
        // Only the task list is emptied; the map keeps its topics. The view has to notice this on
        // activation and drop the project's row as well.
        Tasks().clear();
        h.View->RefreshOnActivation();
        QCOMPARE(h.View->InfoBarText(),
            QStringLiteral("No task is defined. Please add tasks in the 'Visual Map' view."));
        QVERIFY(h.S()->Rows().empty());
        QVERIFY(!h.View->btnNextTask()->isVisible());
    }

    void screenshotWithTenTasks()
    {
        TGanttHost h(10, true, QSize(1100, 420));
        TmmTopic* t = h.Topic(QStringLiteral("Task 4"));
        // The shares done are set on the events themselves, just for the picture, which is then
        // checked only for having been written.
        h.View->EventOfTopic(t)->TaskComplete = 60;
        h.View->EventOfTopic(h.Topic(QStringLiteral("Task 1.1")))->TaskComplete = 100;
        QTest::mouseClick(
            h.Surface(), Qt::LeftButton, Qt::NoModifier, h.Bar(QStringLiteral("Task 4")).center());
        h.Idle();
        const QString path = SaveShot(h.Window, QStringLiteral("gantt_view.png"));
        QVERIFY(QFile::exists(path));
    }
};

BRC_TEST_MAIN_WIDGETS(TestGanttView)
#include "tst_GanttView.moc"
