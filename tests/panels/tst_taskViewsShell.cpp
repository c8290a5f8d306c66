// The task views in the real main window: the view container creates them
// on demand, a bar moved in the Gantt view is undone with Ctrl+Z like any
// edit, a topic deleted through the command table leaves the chart, and
// without task topics the views show their no-tasks bar.

#include "BrcShellHost.h"

#include "common/mtAppServicesU.h"
#include "kz/KzDateTimeUtilsU.h"
#include "kz/widgets/KzHintModuleU.h"
#include "model/services/mmTopicMapServicesU.h"
#include "panels/tasks/CalendarViewForm.h"
#include "panels/tasks/GanttViewForm.h"

#include <unordered_set>

using namespace ShellTest;

namespace {

std::unordered_set<const TmmTopic*> gTasks;

// Marks the main topics of the active map as tasks on consecutive days from
// 2 March 2026 (two days each), for as long as it lives.
struct TTasks : ImmTopicServices {
    TmtServiceScope<ImmTopicServices> FScope { &TmtAppServices::Topics, this };

    bool IsChineseUI() override { return FScope.Previous() && FScope.Previous()->IsChineseUI(); }
    bool IsTask(const TmmTopic* aTopic) override { return gTasks.count(aTopic) > 0; }
    explicit TTasks(TMindMap* aMap)
    {
        TmtUpdateScope scope(aMap);
        // The project itself is the task over all others.
        TmmTopic* root = aMap->GetRootTopic();
        gTasks.insert(root);
        root->Task().SetTaskStartDate(EncodeDate(2026, 3, 2));
        root->Task().SetTaskDueDate(EncodeDate(2026, 3, 20));
        int i = 0;
        for (TmmTopic* t = aMap->GetRootTopic()->GetFirstChild(); t; t = t->GetNextSibling(), ++i) {
            gTasks.insert(t);
            t->Task().SetTaskStartDate(EncodeDate(2026, 3, 2) + i);
            t->Task().SetTaskDueDate(EncodeDate(2026, 3, 4) + i);
        }
    }
    ~TTasks() override { gTasks.clear(); }
};

QStringList CsvNames(const char* aCsv) { return QString::fromUtf8(aCsv).split(QLatin1Char(',')); }

TmmTopic* ByText(TMindMap* aMap, const QString& aText)
{
    for (TmmTopic* t = aMap->GetRootTopic()->GetFirstChild(); t; t = t->GetNextSibling())
        if (Caption(t) == aText)
            return t;
    return nullptr;
}

} // namespace

class TestTaskViewsShell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The hint of a newly added topic lives in a module freed on quit.
    void cleanupTestCase() { TKzHintModule::FreeInst(); }

    void ganttMoveIsUndoneWithCtrlZ()
    {
        TShellHost h;
        h.Main->resize(1200, 700); // room for the chart beside the sidebars
        TMindMap* map
            = h.NewMapWith(QStringLiteral("Project"), { QStringLiteral("Plan"), QStringLiteral("Build") });
        TTasks tasks(map);
        QVERIFY(h.Cntr()->SwitchToGanttView());
        TShellHost::Idle();
        TfrmGanttView* gantt = h.Cntr()->GetGanttView();
        QVERIFY(gantt && gantt->isVisible());
        QVERIFY(h.Cntr()->IsGanttViewActive());
        QCOMPARE(h.Cntr()->GanttView(), static_cast<IGanttView*>(gantt));
        TmtScheduler* s = gantt->Scheduler();
        s->SetVisibleStart(EncodeDate(2026, 3, 1));
        TShellHost::Idle();
        TmmTopic* build = ByText(map, QStringLiteral("Build"));
        const QRect bar = s->EventRect(gantt->EventOfTopic(build));
        QVERIFY(!bar.isEmpty());
        QTest::mousePress(s->Surface(), Qt::LeftButton, Qt::NoModifier, bar.center());
        QTest::mouseMove(s->Surface(), bar.center() + QPoint(20, 0));
        QTest::mouseMove(s->Surface(), bar.center() + QPoint(40, 0));
        QTest::mouseRelease(s->Surface(), Qt::LeftButton, Qt::NoModifier, bar.center() + QPoint(40, 0));
        TShellHost::Idle();
        QCOMPARE(build->Task().GetTaskStartDate(), EncodeDate(2026, 3, 4));
        QCOMPARE(build->Task().GetTaskDueDate(), EncodeDate(2026, 3, 6));
        QCOMPARE(map->LastSelectedTopic(), build);
        // Ctrl+Z through the main window's shortcuts.
        h.Key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(build->Task().GetTaskStartDate(), EncodeDate(2026, 3, 3));
        QCOMPARE(build->Task().GetTaskDueDate(), EncodeDate(2026, 3, 5));
        QCOMPARE(s->EventRect(gantt->EventOfTopic(build)), bar);
        // The map keeps its last view type: the Gantt view is not one.
        QCOMPARE(map->GetLastViewType(), mvtMindMap);
    }

    void deletingThroughTheCommandTableRemovesTheBar()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Project"),
            { QStringLiteral("Plan"), QStringLiteral("Build"), QStringLiteral("Ship") });
        TTasks tasks(map);
        h.Cntr()->SwitchToGanttView();
        TShellHost::Idle();
        TfrmGanttView* gantt = h.Cntr()->GetGanttView();
        QCOMPARE(int(gantt->Scheduler()->Rows().size()), 4);
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(ByText(map, QStringLiteral("Build")));
        }
        h.Ui.MessageAnswers << mrOk << mrOk;
        h.Act("actEditDeleteSelected")->trigger();
        TShellHost::Idle();
        QVERIFY(!ByText(map, QStringLiteral("Build")));
        QStringList rows;
        for (TmtSchedulerEvent* e : gantt->Scheduler()->Rows())
            rows << e->Caption;
        QCOMPARE(rows, CsvNames("Project,Plan,Ship"));
        // Back to the map and on to the calendar: both views live on.
        QVERIFY(h.Cntr()->SwitchToMindMapView());
        QVERIFY(h.Cntr()->SwitchToCalendarView());
        TShellHost::Idle();
        QVERIFY(h.Cntr()->IsCalendarViewActive());
        QVERIFY(h.Cntr()->IsSchedulerViewActive());
        QVERIFY(h.Cntr()->GetCalendarView()->isVisible());
        QVERIFY(!gantt->isVisible());
    }

    void withoutTasksTheViewsShowTheirBar()
    {
        TShellHost h;
        h.NewMapWith(QStringLiteral("Project"), { QStringLiteral("Plan") });
        h.Cntr()->SwitchToGanttView();
        TShellHost::Idle();
        const QString noTasks
            = QStringLiteral("No task is defined. Please add tasks in the 'Visual Map' view.");
        QCOMPARE(h.Cntr()->GetGanttView()->InfoBarText(), noTasks);
        QVERIFY(h.Cntr()->GetGanttView()->Scheduler()->Rows().empty());
        h.Cntr()->SwitchToCalendarView();
        TShellHost::Idle();
        QCOMPARE(h.Cntr()->GetCalendarView()->InfoBarText(), noTasks);
    }
};

BRC_TEST_MAIN_WIDGETS(TestTaskViewsShell)
#include "tst_taskViewsShell.moc"
