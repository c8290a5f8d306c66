// A map saved with its file work beside the calling thread (SetWaitBeside):
// the caller handles its events meanwhile, the file holds the map as it was
// when the save began, and a failure part-way leaves the old file as it was.

#include "BrcTest.h"
#include "mmMapFileCompare.h"

#include "kz/KzLangUtilsDkLangProviderU.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmAttachmentU.h"
#include "platform/mtExceptions.h"
#include "storage/mmParallelU.h"
#include "storage/mmXmlStorerU.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <future>

namespace {

QByteArray FileBytes(const QString& aFile)
{
    QFile f(aFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A root "Plan" with the topics "Budget" and "Staff"; "Budget" holds aDocument
// as its document and a note, "Staff" an attachment "list.txt".
std::unique_ptr<TMindMap> PlanMap(const QByteArray& aDocument)
{
    auto map = std::make_unique<TMindMap>(true, true);
    TmtUpdateScope scope(map.get());
    TmmTopic* root = map->AddRootTopic();
    root->SetShapeText(QStringLiteral("Plan"));
    auto* budget = new TmmTopic(map.get());
    root->InsertSubTopicBefore(budget, nullptr);
    budget->SetShapeText(QStringLiteral("Budget"));
    budget->Document().EnsureDocContentObjectIsCreated();
    *budget->Document().GetDocContent() = aDocument;
    budget->AddExtraNotes("{\\rtf1 spend less}", QStringLiteral("spend less"));
    auto* staff = new TmmTopic(map.get());
    root->InsertSubTopicBefore(staff, nullptr);
    staff->SetShapeText(QStringLiteral("Staff"));
    auto* att = new TmmAttachment();
    att->LoadFromBytes("Ann, Bob");
    att->SetFileName(QStringLiteral("list.txt"));
    staff->Attachments().AddAttachment(att);
    return map;
}

TmmTopic* Child(TMindMap* aMap, int aIndex)
{
    TmmTopic* t = aMap->GetRootTopic()->GetFirstChild();
    for (int i = 0; i < aIndex && t; ++i)
        t = t->GetNextSibling();
    return t;
}

QByteArray DocumentOf(TmmTopic* aTopic)
{
    const QByteArray* doc = aTopic ? aTopic->Document().GetDocContent() : nullptr;
    return doc ? *doc : QByteArray("<none>");
}

// Waits as the program's save does: the calling thread handles its events
// until the file work has ended. Notes on which thread the file work ran and
// how often the caller went round.
struct TAnsweringWait {
    int Rounds = 0;
    std::function<void()> First; // run once, on the calling thread, while the file work runs
    void operator()(const std::function<bool()>& aDone)
    {
        if (First)
            std::exchange(First, nullptr)();
        while (!aDone()) {
            ++Rounds;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
};

// A root "Plan" and aTopics topics "T0", "T1"... placed ten under each
// topic before them (breadth first): the last ones are leaves.
std::unique_ptr<TMindMap> TreeMap(int aTopics)
{
    auto map = std::make_unique<TMindMap>(true, true);
    TmtUpdateScope scope(map.get());
    TmmTopic* root = map->AddRootTopic();
    root->SetShapeText(QStringLiteral("Plan"));
    std::vector<TmmTopic*> all { root };
    for (int i = 0; i < aTopics; ++i) {
        auto* t = new TmmTopic(map.get());
        all[size_t(i / 10)]->InsertSubTopicBefore(t, nullptr);
        t->SetShapeText(QStringLiteral("T%1").arg(i));
        all.push_back(t);
    }
    return map;
}

TmmTopic* Named(TMindMap* aMap, const QString& aCaption)
{
    for (TmtGlyph* g : *aMap->GetGlyphList())
        if (auto* t = dynamic_cast<TmmTopic*>(g); t && t->GetText().join(u' ') == aCaption)
            return t;
    return nullptr;
}

struct THookReset {
    ~THookReset() { MmSetSaveWorkerHook({}); }
};

} // namespace

class TestXmlStorerBeside : public QObject {
    Q_OBJECT

    TmtScriptedUiService FUi;
    std::unique_ptr<TmtUiServiceGuard> FGuard;

private Q_SLOTS:
    void initTestCase()
    {
        InstallDkLangStrLookup();
        FGuard = std::make_unique<TmtUiServiceGuard>(&FUi);
    }

    // The whole map is in the file: reopened, its topics, document, note and
    // attachment are the ones put in, the small one and one of several
    // megabytes (packed in pieces on several threads).
    void savedBesideHoldsTheWholeMap_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("small") << QByteArray("<rvxml><p><t>Rent 1200</t></p></rvxml>");
        QTest::newRow("6 MB") << QByteArray("<p><t>Rent 1200 and heating 300</t></p>").repeated(160000);
    }
    void savedBesideHoldsTheWholeMap()
    {
        QFETCH(QByteArray, document);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("plan.vbrk"));
        std::unique_ptr<TMindMap> map = PlanMap(document);
        THookReset reset;
        QThread* workThread = nullptr;
        // A timer of the caller's comes while the file is written.
        bool timerCame = false;
        std::promise<void> timerGone;
        MmSetSaveWorkerHook([&, gone = timerGone.get_future().share()] {
            workThread = QThread::currentThread();
            gone.wait_for(std::chrono::minutes(2));
        });
        QTimer::singleShot(0, [&] {
            timerCame = true;
            timerGone.set_value();
        });
        TAnsweringWait wait;
        TmmXmlStorer storer;
        storer.SetWaitBeside(std::ref(wait));
        QVERIFY(storer.SaveToFile(map.get(), file, 5));
        QVERIFY(timerCame);
        QVERIFY(workThread && workThread != QThread::currentThread());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"plan.vbrk"_qs });

        std::unique_ptr<TMindMap> back = TmmXmlStorer().LoadFromFile(file, QString());
        QVERIFY(back);
        QCOMPARE(back->GetRootTopic()->GetText().join(u' '), QStringLiteral("Plan"));
        QCOMPARE(Child(back.get(), 0)->GetText().join(u' '), QStringLiteral("Budget"));
        QCOMPARE(Child(back.get(), 1)->GetText().join(u' '), QStringLiteral("Staff"));
        QCOMPARE(DocumentOf(Child(back.get(), 0)), document);
        QVERIFY(Child(back.get(), 0)->GetExtraNotes());
        QCOMPARE(*Child(back.get(), 0)->GetExtraNotes(), QByteArray("{\\rtf1 spend less}"));
        TmmAttachList* atts = Child(back.get(), 1)->Attachments().GetAttachList();
        QVERIFY(atts && atts->Count() == 1);
        QCOMPARE(atts->Items(0)->FileName(), QStringLiteral("list.txt"));
        QCOMPARE(atts->Items(0)->DataStream(), QByteArray("Ann, Bob"));
        QCOMPARE(DocumentOf(Child(back.get(), 1)), QByteArray("<none>"));
    }

    // The map changes while the window has its turn between two steps of
    // the taking (a topic renamed that was taken already, a leaf freed or a
    // topic added that was not, also while the tree is still being checked,
    // or a change at every turn): the file holds
    // one state of the map, the one a save in one go of the map as it ends
    // up writes, and it reads back.
    void changeBetweenStepsIsInTheFile_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("turn");
        QTest::newRow("a topic renamed") << QStringLiteral("rename") << 3;
        QTest::newRow("a leaf freed") << QStringLiteral("free") << 3;
        QTest::newRow("a topic added") << QStringLiteral("add") << 3;
        QTest::newRow("a change at every turn") << QStringLiteral("every") << 0;
        // The first turns come while the tree is checked, before any topic is written.
        QTest::newRow("a leaf freed at the first turn") << QStringLiteral("free") << 1;
        QTest::newRow("a leaf freed at the second turn") << QStringLiteral("free") << 2;
        QTest::newRow("a topic added at the second turn") << QStringLiteral("add") << 2;
    }
    void changeBetweenStepsIsInTheFile()
    {
        QFETCH(QString, change);
        QFETCH(int, turn);
        QTemporaryDir dir;
        std::unique_ptr<TMindMap> map = TreeMap(400);
        TMindMap* m = map.get();
        MmOverrideSaveRangeGlyphs(5);
        const auto restore = qScopeGuard([] { MmOverrideSaveRangeGlyphs(0); });
        int answers = 0;
        TmmXmlStorer storer;
        storer.SetAnswerBetween([&] {
            ++answers;
            if (answers != turn && change != QLatin1String("every"))
                return;
            TmtUpdateScope scope(m);
            if (change == QLatin1String("rename")) {
                Named(m, QStringLiteral("T1"))->SetShapeText(QStringLiteral("Renamed"));
            } else if (change == QLatin1String("free")) {
                TmmTopic* leaf = Named(m, QStringLiteral("T399"));
                leaf->Remove(true, true, false);
                delete leaf;
            } else if (change == QLatin1String("add")) {
                auto* t = new TmmTopic(m);
                Named(m, QStringLiteral("T398"))->InsertSubTopicBefore(t, nullptr);
                t->SetShapeText(QStringLiteral("Added"));
            } else {
                TmmTopic* t = Named(m, QStringLiteral("T1"));
                if (!t)
                    t = Named(m, QStringLiteral("Renamed %1").arg(answers - 1));
                t->SetShapeText(QStringLiteral("Renamed %1").arg(answers));
            }
        });
        const QString file = dir.filePath(QStringLiteral("plan.vbrk"));
        QVERIFY(storer.SaveToFile(m, file, 5));
        QVERIFY(answers >= std::max(turn, 3));

        const QString expected = dir.filePath(QStringLiteral("expected.vbrk"));
        QVERIFY(TmmXmlStorer().SaveToFile(m, expected, 5));
        CompareMapFiles(expected, file);
        std::unique_ptr<TMindMap> back = TmmXmlStorer().LoadFromFile(file, QString());
        QVERIFY(back);
        if (change == QLatin1String("rename"))
            QVERIFY(Named(back.get(), QStringLiteral("Renamed")) && !Named(back.get(), QStringLiteral("T1")));
        else if (change == QLatin1String("free"))
            QVERIFY(!Named(back.get(), QStringLiteral("T399")) && Named(back.get(), QStringLiteral("T398")));
        else if (change == QLatin1String("add"))
            QCOMPARE(Named(back.get(), QStringLiteral("Added"))->GetParentTopic()->GetText().join(u' '),
                QStringLiteral("T398"));
        else
            QVERIFY(Named(back.get(), QStringLiteral("Renamed %1").arg(answers)));
    }

    // The map changed while the file is written (a document replaced, a
    // topic renamed): the file holds the map as the save found it, whole;
    // the map keeps the change.
    void changeDuringTheSaveIsNotInTheFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("plan.vbrk"));
        std::unique_ptr<TMindMap> map = PlanMap("<rvxml><p><t>Rent 1200</t></p></rvxml>");
        THookReset reset;
        std::promise<void> changed;
        MmSetSaveWorkerHook(
            [ready = changed.get_future().share()] { ready.wait_for(std::chrono::minutes(2)); });
        TAnsweringWait wait;
        wait.First = [&] {
            TmmTopic* budget = Child(map.get(), 0);
            *budget->Document().GetDocContent() = "<rvxml><p><t>Rent 0</t></p></rvxml>";
            budget->SetShapeText(QStringLiteral("Costs"));
            changed.set_value();
        };
        TmmXmlStorer storer;
        storer.SetWaitBeside(std::ref(wait));
        QVERIFY(storer.SaveToFile(map.get(), file, 5));

        std::unique_ptr<TMindMap> back = TmmXmlStorer().LoadFromFile(file, QString());
        QVERIFY(back);
        QCOMPARE(Child(back.get(), 0)->GetText().join(u' '), QStringLiteral("Budget"));
        QCOMPARE(DocumentOf(Child(back.get(), 0)), QByteArray("<rvxml><p><t>Rent 1200</t></p></rvxml>"));
        QCOMPARE(Child(map.get(), 0)->GetText().join(u' '), QStringLiteral("Costs"));
        QCOMPARE(DocumentOf(Child(map.get(), 0)), QByteArray("<rvxml><p><t>Rent 0</t></p></rvxml>"));
    }

    // A failure in the file work (before the file is made, in its check,
    // right before it replaces the old one) is reported to the caller with
    // what failed; the old file stays byte for byte and nothing is left
    // beside it.
    void failureBesideKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("where");
        QTest::addColumn<QString>("message");
        QTest::newRow("at the start") << 0 << QStringLiteral("no room");
        QTest::newRow("the copy does not read back")
            << 1
            << QStringLiteral(
                   "Failed saving the map file %1: the written copy does not read back (unreadable)");
        QTest::newRow("right before the rename") << 2 << QStringLiteral("disk gone");
    }
    void failureBesideKeepsTheOldFile()
    {
        QFETCH(int, where);
        QFETCH(QString, message);
        struct TFailingStorer : TmmXmlStorer {
            int Where = 0;
            void VerifyTempFile(const QString& aTemp, const QString& aPassword) override
            {
                if (Where == 1)
                    throw Exception(QStringLiteral("unreadable"));
                TmmXmlStorer::VerifyTempFile(aTemp, aPassword);
            }
            void BeforeReplace(const QString&, const QString&) override
            {
                if (Where == 2)
                    throw Exception(QStringLiteral("disk gone"));
            }
        };
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("plan.vbrk"));
        std::unique_ptr<TMindMap> map = PlanMap("<rvxml><p><t>Rent 1200</t></p></rvxml>");
        QVERIFY(TmmXmlStorer().SaveToFile(map.get(), file, 5));
        const QByteArray before = FileBytes(file);
        *Child(map.get(), 0)->Document().GetDocContent()
            = QByteArray("<p><t>Rent 0</t></p>").repeated(300000);

        THookReset reset;
        if (where == 0)
            MmSetSaveWorkerHook([] { throw Exception(QStringLiteral("no room")); });
        TAnsweringWait wait;
        TFailingStorer storer;
        storer.Where = where;
        storer.SetWaitBeside(std::ref(wait));
        QString got;
        try {
            storer.SaveToFile(map.get(), file, 5);
        } catch (const Exception& e) {
            got = e.Message();
        }
        QCOMPARE(got, message.contains(u'%') ? message.arg(file) : message);
        QCOMPARE(FileBytes(file), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"plan.vbrk"_qs });
    }
};

BRC_TEST_MAIN(TestXmlStorerBeside)
#include "tst_mmXmlStorerBeside.moc"
