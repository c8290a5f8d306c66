#pragma once

// Task topics for the widget tests of the task views. No topic counts as a
// task in the program; these tests mark topics as tasks through the model's
// one task test (ImmTopicServices::IsTask) for as long as a TTaskSeam lives.
//
// BuildTaskMap makes a central topic "Project", a task over all others (2
// March 2026 to the day after the last task ends), and aCount main topics
// "Task 1".. on the right, each a task: task i (from 1) starts on 2 March 2026
// + (i - 1) days at 00:00 and lasts two days (all day). With aSubTasks, task 1
// gets two sub-tasks "Task 1.1" and "Task 1.2" (one day each, on 2 and 3 March).

#include "../view/ViewTestHost.h"

#include "common/mtAppServicesU.h"
#include "kz/KzDateTimeUtilsU.h"
#include "kz/mtUiServices.h"
#include "model/services/mmTopicMapServicesU.h"
#include "panels/tasks/BaseCalendarViewForm.h"

#include <QDir>
#include <QImage>
#include <QVBoxLayout>
#include <unordered_set>

namespace TaskTest {

// "a,b,c" as a list.
inline QStringList Names(const char* aCsv) { return QString::fromUtf8(aCsv).split(QLatin1Char(',')); }

inline std::unordered_set<const TmmTopic*>& Tasks()
{
    static std::unordered_set<const TmmTopic*> tasks;
    return tasks;
}

// The topics of Tasks() are tasks; the language is the registered service's.
struct TTaskSeam : ImmTopicServices {
    TmtServiceScope<ImmTopicServices> FScope { &TmtAppServices::Topics, this };

    ~TTaskSeam() override { Tasks().clear(); }
    bool IsChineseUI() override { return FScope.Previous() && FScope.Previous()->IsChineseUI(); }
    bool IsTask(const TmmTopic* aTopic) override { return Tasks().count(aTopic) > 0; }
};

// 2 March 2026 (a Monday) plus aDays, at aHour.
inline TDateTime Day(int aDays, int aHour = 0) { return EncodeDateTime(2026, 3, 2, aHour, 0, 0, 0) + aDays; }

inline TmmTopic* AddTask(
    TMindMap& aMap, TmmTopic* aParent, const QString& aText, TDateTime aStart, TDateTime aDue)
{
    TmmTopic* t = ViewTest::AddChild(aMap, aParent, msRight, aText);
    t->Task().SetTaskStartDate(aStart);
    t->Task().SetTaskDueDate(aDue);
    t->Task().SetTaskIsAllDay(aDue - aStart >= 1);
    Tasks().insert(t);
    return t;
}

inline std::unique_ptr<TMindMap> BuildTaskMap(int aCount, bool aSubTasks = false)
{
    auto map = std::make_unique<TMindMap>(true, true);
    {
        TmtUpdateScope scope(map.get());
        TmmAutoArrangeOff off(map.get());
        TmmTopic* root = map->AddRootTopic();
        root->SetShapeText(QStringLiteral("Project"));
        root->Task().SetTaskStartDate(Day(0));
        root->Task().SetTaskDueDate(Day(aCount + 1));
        Tasks().insert(root);
        for (int i = 1; i <= aCount; ++i) {
            TmmTopic* t = AddTask(*map, root, QStringLiteral("Task %1").arg(i), Day(i - 1), Day(i + 1));
            if (aSubTasks && i == 1) {
                AddTask(*map, t, QStringLiteral("Task 1.1"), Day(0), Day(1));
                AddTask(*map, t, QStringLiteral("Task 1.2"), Day(1), Day(2));
            }
        }
        map->ClearSelection();
    }
    ViewTest::ArrangeAll(*map);
    return map;
}

// The topic whose text is aText.
inline TmmTopic* TopicByText(TMindMap* aMap, const QString& aText)
{
    for (TmtGlyph* g : *aMap->GetGlyphList())
        if (auto* t = dynamic_cast<TmmTopic*>(g); t && t->GetText().join(QLatin1Char(' ')) == aText)
            return t;
    return nullptr;
}

// Saves aWidget's picture into the test's build folder; returns the path.
inline QString SaveShot(QWidget* aWidget, const QString& aName)
{
    const QString dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(aName);
    aWidget->grab().save(path);
    return path;
}

// A task view of TView over aMap in a window of its own, the map registered
// with the controller as the active map, message boxes answered from Ui.
template <class TView> class TTaskViewHost {
public:
    TTaskSeam Seam;
    TmtScriptedUiService Ui;
    TmtUiServiceGuard Guard { &Ui };
    std::unique_ptr<MapViewHost::TMainForm> Main;
    QWidget* Window = nullptr;
    TView* View = nullptr;

    TTaskViewHost(std::unique_ptr<TMindMap> aMap, QSize aSize)
    {
        Main = std::make_unique<MapViewHost::TMainForm>(std::move(aMap));
        Main->Register();
        Window = new QWidget;
        Window->resize(aSize);
        auto* layout = new QVBoxLayout(Window);
        layout->setContentsMargins(0, 0, 0, 0);
        View = new TView(Window, Map(), Main.get());
        layout->addWidget(View);
        Window->show();
        (void)QTest::qWaitForWindowExposed(Window);
        Idle();
    }
    ~TTaskViewHost()
    {
        delete Window; // the view unregisters from the map
        Main.reset();
    }
    TTaskViewHost(const TTaskViewHost&) = delete;
    TTaskViewHost& operator=(const TTaskViewHost&) = delete;

    TMindMap* Map() const { return Main->Map.get(); }
    TmtScheduler* S() const { return View->Scheduler(); }
    static void Idle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
};

} // namespace TaskTest
