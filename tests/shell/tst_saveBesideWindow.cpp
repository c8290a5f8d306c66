// Saving a map in the running program: the window goes on answering while
// the file's content is taken from the map (in steps), and while the file is
// packed, written, checked and put in place. The file holds the map as the save found
// it; a change that comes meanwhile lands after the save and keeps the map
// modified; a failure part-way is reported and leaves the old file as it was.

#include "BrcShellHost.h"

#include "controller/mtAppDocsU.h"
#include "model/commands/mtCommandU.h"
#include "storage/mmParallelU.h"
#include "storage/mmXmlStorerU.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <future>

using namespace ShellTest;

namespace {

QByteArray FileBytes(const QString& aFile)
{
    QFile f(aFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The topic tree and the document of "Budget" as the file holds them.
QString SavedTree(const QString& aFile)
{
    std::unique_ptr<TMindMap> back = TmmXmlStorer().LoadFromFile(aFile, QString());
    return back ? Tree(back->GetRootTopic()) : QStringLiteral("<unreadable>");
}

QByteArray SavedBudgetDocument(const QString& aFile)
{
    std::unique_ptr<TMindMap> back = TmmXmlStorer().LoadFromFile(aFile, QString());
    TmmTopic* budget = back ? TopicNamed(back->GetRootTopic(), QStringLiteral("Budget")) : nullptr;
    const QByteArray* doc = budget ? budget->Document().GetDocContent() : nullptr;
    return doc ? *doc : QByteArray("<none>");
}

struct THookReset {
    ~THookReset() { MmSetSaveWorkerHook({}); }
};

} // namespace

class TestSaveBesideWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A timer of the window runs while the file is written, and a topic
    // inserted by Insert then is not in the file: the map stays modified
    // and Ctrl+Z takes the topic back. A save with nothing coming meanwhile
    // leaves the map unmodified.
    void windowAnswersAndAChangeMeanwhileLandsAfter()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Plan.vbrk"));
        TShellHost h;
        TMindMap* map
            = h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("Budget"), QStringLiteral("Staff") });
        TmmTopic* budget = TopicNamed(map->GetRootTopic(), QStringLiteral("Budget"));
        {
            TmtUpdateScope scope(map);
            budget->Document().EnsureDocContentObjectIsCreated();
            *budget->Document().GetDocContent() = QByteArray("<p><t>Rent 1200</t></p>").repeated(400000);
        }
        QVERIFY(AppDocs().SaveToFile(map, file, false));
        QVERIFY(!map->GetIsDirty());
        QCOMPARE(SavedTree(file), QStringLiteral("Plan(Budget,Staff)"));

        map->SelectSingleGlyph(TopicNamed(map->GetRootTopic(), QStringLiteral("Staff")));
        TShellHost::Idle();
        THookReset reset;
        std::promise<void> inserted;
        std::atomic<bool> fileWork { false };
        MmSetSaveWorkerHook([&fileWork, ready = inserted.get_future().share()] {
            fileWork = true;
            ready.wait_for(std::chrono::minutes(2));
        });
        bool saving = true;
        bool insertedWhileSaving = false;
        // A timer of the window's, once the file work has begun.
        QTimer timer;
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!fileWork)
                return;
            timer.stop();
            insertedWhileSaving = saving;
            h.Key(Qt::Key_Insert);
            h.Key(Qt::Key_Escape);
            inserted.set_value();
        });
        timer.start();
        QVERIFY(AppDocs().SaveToFile(map, file, false));
        saving = false;
        QVERIFY(insertedWhileSaving);
        TShellHost::Idle();

        QCOMPARE(SavedTree(file), QStringLiteral("Plan(Budget,Staff)"));
        QCOMPARE(SavedBudgetDocument(file), QByteArray("<p><t>Rent 1200</t></p>").repeated(400000));
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Plan(Budget,Staff(Subtopic))"));
        QVERIFY(map->GetIsDirty());
        h.Key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Plan(Budget,Staff)"));
    }

    // Ctrl+S on a map of many topics: a timer of the window keeps coming
    // while the map's content is taken, before the file work starts, at
    // least once for every step's worth of topics and links. A topic that
    // its first tick inserts by keys (while the content is taken) is in the
    // file, as is the one inserted before, and the map is saved.
    void windowAnswersWhileTheMapIsTaken()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Plan.vbrk"));
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("Budget") });
        TmmTopic* budget = TopicNamed(map->GetRootTopic(), QStringLiteral("Budget"));
        constexpr int Topics = 600;
        {
            TmtUpdateScope scope(map);
            for (int i = 0; i < Topics; ++i) {
                auto* t = new TmmTopic(map);
                budget->InsertSubTopicBefore(t, nullptr);
                t->SetShapeText(QStringLiteral("Item %1").arg(i));
            }
        }
        QVERIFY(AppDocs().SaveToFile(map, file, false));
        map->SelectSingleGlyph(map->GetRootTopic());
        TShellHost::Idle();
        h.Canvas()->setFocus();
        h.Key(Qt::Key_Insert);
        h.Key(Qt::Key_Escape);
        QVERIFY(map->GetIsDirty());
        QCOMPARE(QApplication::focusWidget(), h.Canvas());

        constexpr int PerThread = 8;
        MmOverrideSaveRangeGlyphs(PerThread);
        const auto restore = qScopeGuard([] { MmOverrideSaveRangeGlyphs(0); });
        THookReset reset;
        std::atomic<int> ticks { 0 };
        std::atomic<int> ticksAtFileWork { -1 };
        QTimer timer;
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (++ticks == 1 && ticksAtFileWork < 0) {
                h.Key(Qt::Key_Insert);
                h.Key(Qt::Key_Escape);
            }
        });
        MmSetSaveWorkerHook([&] { ticksAtFileWork = ticks.load(); });
        timer.start();
        h.Key(Qt::Key_S, Qt::ControlModifier);
        timer.stop();

        QVERIFY(!map->GetIsDirty());
        QCOMPARE(QApplication::focusWidget(), h.Canvas());
        const int glyphs = 2 * (Topics + 3); // the topics and their parent links
        QVERIFY2(ticksAtFileWork >= glyphs / (PerThread * MmWorkerThreads()),
            qPrintable(QStringLiteral("%1 ticks").arg(ticksAtFileWork.load())));
        std::unique_ptr<TMindMap> back = TmmXmlStorer().LoadFromFile(file, QString());
        QVERIFY(back);
        QCOMPARE(Tree(back->GetRootTopic()), Tree(map->GetRootTopic()));
        // Beside "Budget" the topic inserted before, and below it the one of the first tick.
        QCOMPARE(back->GetRootTopic()->GetChildCount(false), 2);
        TmmTopic* inserted = TopicNamed(back->GetRootTopic(), QStringLiteral("Subtopic"));
        QVERIFY(inserted && inserted->GetParentTopic() != back->GetRootTopic());
        QCOMPARE(TopicNamed(back->GetRootTopic(), QStringLiteral("Budget"))->GetChildCount(false), Topics);
    }

    // The file work fails part-way: the person is told why, the old file is
    // unchanged and the map stays modified.
    void failurePartWayKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Plan.vbrk"));
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("Budget") });
        QVERIFY(AppDocs().SaveToFile(map, file, false));
        const QByteArray before = FileBytes(file);
        {
            TmtUpdateScope scope(map);
            map->GetRootTopic()->SetShapeText(QStringLiteral("New plan"));
        }
        QVERIFY(map->GetIsDirty());

        THookReset reset;
        MmSetSaveWorkerHook([] { throw Exception(QStringLiteral("the disk went away")); });
        h.Ui.Messages.clear();
        QVERIFY(!AppDocs().SaveToFile(map, file, false));
        QCOMPARE(h.Ui.Messages.size(), 1);
        QVERIFY2(h.Ui.Messages[0].Text.endsWith(QStringLiteral("\n\nthe disk went away")),
            qPrintable(h.Ui.Messages[0].Text));
        QCOMPARE(FileBytes(file), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"Plan.vbrk"_qs });
        QVERIFY(map->GetIsDirty());
        QCOMPARE(SavedTree(file), QStringLiteral("Plan(Budget)"));
    }
};

BRC_TEST_MAIN_WIDGETS(TestSaveBesideWindow)
#include "tst_saveBesideWindow.moc"
