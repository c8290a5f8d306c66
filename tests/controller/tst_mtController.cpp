// The controller object, its command and undo road, the busy state, the
// default font, and inserting and deleting topics, against fakes of the
// views, the shell and the panels.

#include "BrcMapBuilder.h"
#include "BrcTest.h"
#include "controller/mtAppDocsU.h"
#include "controller/mtAppEditsU.h"
#include "controller/mtAppFormatU.h"
#include "controller/mtControllerU.h"
#include "kz/mtUiServices.h"
#include "model/commands/mmTopicCommandsU.h"
#include "model/commands/mtShapeCommands.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmHyperlinkU.h"
#include "mtControllerFakes.h"
#include "platform/mtExceptions.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

// Counts its instances, to see that a command handed over was released.
class TCountedCmd : public TmtCommand {
public:
    // Shared by all instances, so the test sets it to 0 before it hands a command over and reads
    // it afterwards, when the command itself can no longer be asked.
    static inline int Alive = 0;
    TCountedCmd() { ++Alive; }
    ~TCountedCmd() override { --Alive; }
};

using BrcTest::AddChild;

// Takes a snapshot of the direct children in sibling order. The vector does not own the topics and
// does not follow later changes, so the tests call it again after each step they check.
std::vector<TmmTopic*> ChildList(const TmmTopic* aParent)
{
    std::vector<TmmTopic*> r;
    for (TmmTopic* c = aParent->GetFirstChild(); c; c = c->GetNextSibling())
        r.push_back(c);
    return r;
}

// Stands for the notification passes of the whole shell by reading the notes sidebar alone. The
// tests use it as a difference, taking the number before an action and expecting one more after
// it, because setting up a map already causes passes.
int TotalPasses(const TFakeShell& aShell) { return aShell.Sidebars.Bars[skNotes].Passes; }

// Most insert and delete calls work on the selection, and an insertion moves the selection to the
// new topic. Tests that act on a topic again therefore select it again through this helper first.
void SelectOnly(TMindMap* aMap, TmtGlyph* aGlyph)
{
    TmtUpdateScope scope(aMap);
    aMap->SelectSingleGlyph(aGlyph);
}

} // namespace

class TestController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row. The hint counter is an application-wide
    // setting, so without the reset the insertions of one test would use up the hints that another
    // one counts.
    void init()
    {
        TmtApp::InstallModelHooks();
        GetAppSetting().NewTopicHintForNewUserShownCount = 0;
    }

    // ---- the object ----

    void singleton()
    {
        // Instance() makes the controller on its first call and gives the same address after that.
        // Request 0 of AccessInstance only reports the current controller, as the test after this
        // one shows by getting null from it.
        TmtApp* a = &TmtApp::Instance();
        QCOMPARE(&TmtApp::Instance(), a);
        QCOMPARE(TmtApp::AccessInstance(0), a);
        try {
            // The constructor is reachable but must throw. If it doesn't, QFAIL records the
            // failure and returns from the test.
            TmtApp direct;
            QFAIL("the public constructor must raise");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), QStringLiteral("Access class TmtApp through Instance only"));
        }
        try {
            TmtApp::AccessInstance(7);
            QFAIL("an illegal request must raise");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), QStringLiteral("Illegal request 7 in AccessInstance"));
        }
        QCOMPARE(AppFormat().ArrowStyles()[1].EndCap, 20);
        QCOMPARE(AppFormat().ArrowStyles()[2].StartCap, 20);
    }

    // A concern belongs to the controller that made it: the free accessor
    // reaches the current controller's, and nothing of it outlives that
    // controller.
    void concernsBelongToTheirController()
    {
        QCOMPARE(&AppDocs(), &TmtApp::Instance().Docs());
        // The flag is set to a value that a new controller doesn't have, so that it can be told
        // below whether the state survived the release.
        AppDocs().SetSavingVbrkFile(true);
        TmtApp::ReleaseInstance();
        // Has to come before the next line: AppDocs() makes a new controller when there is none,
        // and from then on request 0 is no longer null, which the last line checks.
        QVERIFY(!TmtApp::AccessInstance(0));
        QVERIFY(!AppDocs().GetSavingVbrkFile());
        QVERIFY(TmtApp::AccessInstance(0));
    }

    // ---- commands and undo ----

    void executeWithoutMapReleasesCommand()
    {
        TFakeShell shell;
        TCountedCmd::Alive = 0;
        // No map was made in this shell, so the command can't run. The call took over the only
        // pointer to it, and Alive back at 0 shows that the refused command was destroyed and not
        // kept.
        QVERIFY(!TmtApp::Instance().ExecuteCommand(std::make_unique<TCountedCmd>()));
        QCOMPARE(TCountedCmd::Alive, 0);
    }

    // A group without commands changes nothing, so it must be refused like a failed command: no
    // pass to the sidebars, and no undo entry that the user would step through without effect.
    void emptyGroupNotifiesNobody()
    {
        TFakeShell shell;
        TMindMap* map = shell.NewMap();
        const int passes = TotalPasses(shell);
        const qsizetype undo = map->GetExecutedCommands()->Count();
        QVERIFY(!TmtApp::Instance().ExecuteCommand(std::make_unique<TmtCommandGroup>()));
        QCOMPARE(TotalPasses(shell), passes);
        QCOMPARE(map->GetExecutedCommands()->Count(), undo);
    }

    // Undo has two possible receivers. While a caption is edited and the editor has something to
    // undo, the editor gets the call and the model's undo list stays as it is; otherwise the model
    // undoes.
    void undoInCaptionEditorLeavesModel()
    {
        TFakeShell shell;
        TMindMap* map = shell.NewMap();
        // Puts one command on the undo list, so that an undo that wrongly reached the model would
        // show up as a lower count.
        QVERIFY(AppEdits().InsertSubTopicBaseOnSelected(false, msUnspecified, false));
        const qsizetype undo = map->GetExecutedCommands()->Count();
        shell.View().Editing = true;
        shell.View().EditorCanUndo = true;
        QVERIFY(TmtApp::Instance().Undo());
        QCOMPARE(shell.View().EditorUndoCalls, 1);
        QCOMPARE(map->GetExecutedCommands()->Count(), undo);
        // An editor with nothing to undo leaves the undo to the model.
        shell.View().EditorCanUndo = false;
        QVERIFY(TmtApp::Instance().Undo());
        QCOMPARE(shell.View().EditorUndoCalls, 1);
        // The editor is still open here, but its call count stayed at 1 and the list went down by
        // one, so this undo went to the model. Redo then brings the count back.
        QCOMPARE(map->GetExecutedCommands()->Count(), undo - 1);
        QVERIFY(TmtApp::Instance().Redo());
        QCOMPARE(map->GetExecutedCommands()->Count(), undo);
    }

    // ---- busy state and default font ----

    void busyStateOnceAndIndicator()
    {
        TFakeShell shell;
        TmtApp& app = TmtApp::Instance();
        // Busy is a state and not a counter: two calls with true are ended by a single call with
        // false. Qt stacks override cursors, so setting one for each call would leave a wait
        // cursor behind.
        app.SetBusy(true);
        app.SetBusy(true);
        // overrideCursor() is null when none is set. The arrow stands in for that case, so the
        // check fails with a comparison instead of following a null pointer.
        QCOMPARE(
            QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::ArrowCursor,
            Qt::WaitCursor);
        app.SetBusy(false);
        QVERIFY(!QGuiApplication::overrideCursor());
        // The indicator hears of changes only, so the second call with true must not appear in the
        // list.
        QCOMPARE(shell.Main.BusyIndicator, (std::vector<bool> { true, false }));
    }

    void defaultFont_data()
    {
        QTest::addColumn<int>("lcid");
        QTest::addColumn<bool>("traditional");
        QTest::newRow("traditional Chinese") << 1028 << true;
        QTest::newRow("Hong Kong") << 3076 << true;
        QTest::newRow("simplified Chinese") << 2052 << false;
        QTest::newRow("English") << 1033 << false;
    }
    void defaultFont()
    {
        QFETCH(int, lcid);
        QFETCH(bool, traditional);
        // DefaultFontName is a global that other code reads too; its value is kept here and put
        // back after the comparison.
        const QString saved = DefaultFontName;
        TmtApp::DeterminDefaultFont(lcid);
        const bool installed = QFontDatabase::hasFamily(QStringLiteral("新細明體"));
        // The expected name depends on the machine. Where the Chinese font is not installed, the
        // traditional rows expect Verdana as well, so the test can run on systems without that
        // font.
        QCOMPARE(DefaultFontName,
            traditional && installed ? QStringLiteral("新細明體") : QStringLiteral("Verdana"));
        DefaultFontName = saved;
    }

    // ---- sidebars ----

    void sidebarsObserveNewMapsOnce()
    {
        // The map is made after the shell, and the sidebars must be registered on it without any
        // call from the test.
        TFakeShell shell;
        TMindMap* map = shell.NewMap();
        for (const TFakeSidebar& bar : shell.Sidebars.Bars) {
            QVERIFY(map->IsObserverRegistered(&bar));
            // One pass for the seven registrations, then the announcement of the open map.
            QVERIFY(!bar.Calls.empty());
            // The first recorded call must carry the registration, which shows that a sidebar
            // hears of being registered before it hears anything else of the map.
            QVERIFY(bar.Calls.front().Contains(ustObserverRegistered));
        }
        // Compares two sidebars of the set: neither may get more calls than the other, as would
        // happen if one were registered twice.
        QCOMPARE(shell.Sidebars.Bars[skIconGroups].Calls.size(),
            shell.Sidebars.Bars[skProjectFolder].Calls.size());
    }

    // ---- inserting ----

    void insertSubTopicSide_data()
    {
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("left");
        QTest::addColumn<bool>("goesRight");
        // A tie goes to the right, and so does the first topic under an empty root. With 2 right
        // and 1 left the left side has fewer, so the new topic goes there.
        QTest::newRow("2 right, 2 left: right") << 2 << 2 << true;
        QTest::newRow("2 right, 1 left: left") << 2 << 1 << false;
        QTest::newRow("empty root: right") << 0 << 0 << true;
    }
    void insertSubTopicSide()
    {
        QFETCH(int, right);
        QFETCH(int, left);
        QFETCH(bool, goesRight);
        TFakeShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* root = map->GetRootTopic();
        // The right children are added before the left ones, so the children of the root read R0,
        // R1, L0, L1 in the first row. The index checks below rely on this order.
        for (int i = 0; i < right; ++i)
            AddChild(map, root, msRight, QStringLiteral("R%1").arg(i));
        for (int i = 0; i < left; ++i)
            AddChild(map, root, msLeft, QStringLiteral("L%1").arg(i));
        SelectOnly(map, root);
        const qsizetype undo = map->GetExecutedCommands()->Count();
        const int passes = TotalPasses(shell);

        QVERIFY(AppEdits().InsertSubTopicBaseOnSelected(false, msUnspecified, false));

        // An inserted topic becomes the selected one, which is how these tests get hold of it.
        // Comparing with the root rules out that the selection just stayed where it was.
        TmmTopic* added = map->LastSelectedTopic();
        QVERIFY(added && added != root);
        QCOMPARE(added->GetSide(), goesRight ? msRight : msLeft);
        const std::vector<TmmTopic*> kids = ChildList(root);
        if (goesRight) {
            // With 2 right and 2 left the new topic must be at index 2, between R1 and L0, and not
            // at the end of the list. Under an empty root the index is 0.
            QCOMPARE(kids[size_t(right)], added); // last of the right-side run
        } else {
            QCOMPARE(kids.back(), added); // appended after every child
        }
        // However many changes an insertion needs inside, it must be one undo entry and one
        // notification pass.
        QCOMPARE(map->GetExecutedCommands()->Count(), undo + 1);
        QCOMPARE(TotalPasses(shell), passes + 1);
        QVERIFY(TmtApp::Instance().Undo());
        QCOMPARE(int(ChildList(root).size()), right + left);
    }

    // On the left side a new sub-topic goes in front of its siblings, so a, b becomes new, a, b.
    // On the right side it is appended after c.
    void insertUnderLeftTopicBecomesFirstChild()
    {
        TFakeShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* root = map->GetRootTopic();
        TmmTopic* leftMain = AddChild(map, root, msLeft, QStringLiteral("L"));
        AddChild(map, leftMain, msLeft, QStringLiteral("a"));
        AddChild(map, leftMain, msLeft, QStringLiteral("b"));
        TmmTopic* rightMain = AddChild(map, root, msRight, QStringLiteral("R"));
        AddChild(map, rightMain, msRight, QStringLiteral("c"));

        SelectOnly(map, leftMain);
        QVERIFY(AppEdits().InsertSubTopicBaseOnSelected(false, msUnspecified, false));
        QCOMPARE(leftMain->GetFirstChild(), map->LastSelectedTopic());
        // The side was passed as unspecified, so the new topic must have taken it from its parent.
        QCOMPARE(map->LastSelectedTopic()->GetSide(), msLeft);

        SelectOnly(map, rightMain);
        QVERIFY(AppEdits().InsertSubTopicBaseOnSelected(false, msUnspecified, false));
        QCOMPARE(ChildList(rightMain).back(), map->LastSelectedTopic());
    }

    // Six insertions must give four hints. The count of shown hints is kept in the application
    // settings, rises to 4 and stays there for the last two insertions.
    void hintOnFirstFourInsertionsOnly()
    {
        TFakeShell shell;
        TMindMap* map = shell.NewMap();
        for (int i = 0; i < 6; ++i) {
            // Each insertion selects the topic it made, so without this the next one would go
            // under that topic and build a chain instead of siblings.
            SelectOnly(map, map->GetRootTopic());
            QVERIFY(AppEdits().InsertSubTopicBaseOnSelected(false, msUnspecified, false));
        }
        QCOMPARE(shell.View().Hints, QStringList(4, QStringLiteral("Type your text")));
        QCOMPARE(shell.View().HintDurations.front(), 1000);
        QCOMPARE(GetAppSetting().NewTopicHintForNewUserShownCount, 4);
    }

    void siblingsAndParent()
    {
        TFakeShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* root = map->GetRootTopic();
        // On a new map with no added topics there is nothing that could get a sibling, so the call
        // must refuse.
        QVERIFY(!AppEdits().InsertNextSiblingTopicBaseOnSelected(msRight, false));
        TmmTopic* a = AddChild(map, root, msRight, QStringLiteral("A"));
        SelectOnly(map, a);
        QVERIFY(AppEdits().InsertNextSiblingTopicBaseOnSelected(msRight, false));
        QCOMPARE(a->GetNextSibling(), map->LastSelectedTopic());
        SelectOnly(map, a);
        QVERIFY(AppEdits().InsertPrevSiblingTopicBaseOnSelected(msRight));
        QCOMPARE(map->LastSelectedTopic()->GetNextSibling(), a);
        SelectOnly(map, a);
        QVERIFY(AppEdits().InsertParentTopic());
        // The new topic is put between the two, so the root is now the grandparent of A.
        QCOMPARE(a->GetParentTopic()->GetParentTopic(), root);
    }

    void floatingTopics()
    {
        TFakeShell shell;
        TMindMap* map = shell.NewMap();
        // An empty caption asks for the default one, "Floating Topic". The point 1, 2 is the top
        // left corner in this call.
        QVERIFY(AppEdits().InsertNewFloatingTopic(1, 2, QString()));
        TmmTopic* f = map->LastSelectedTopic();
        QVERIFY(f->IsFloating());
        QCOMPARE(f->GetText().join(QString()), QStringLiteral("Floating Topic"));
        QCOMPARE(f->GetLeft(), 1.0f);
        QCOMPARE(f->GetTop(), 2.0f);

        // y is passed by reference and works both ways: it brings in the position 4 and comes back
        // as the height of the new topic.
        float y = 4;
        auto cmd = AppEdits().GetInsertNewFloatingTopicCmd(
            3, y, true, QStringLiteral("C"), nullptr, nullptr, nullptr);
        QVERIFY(cmd);
        // The command holds the topic until it runs. The pointer is taken now because cmd is empty
        // after the move below.
        auto* topic = static_cast<TmmTopicCmd*>(cmd.get())->GetTopic();
        QCOMPARE(y, topic->GetHeight());
        // Here the given point is the centre of the topic and not its corner. The checks use the
        // plain numbers 3 and 4, since y has been overwritten by then.
        QCOMPARE(topic->GetLeft() + topic->GetWidth() / 2, 3.0f);
        QCOMPARE(topic->GetTop() + topic->GetHeight() / 2, 4.0f);
        QVERIFY(!map->Contains(topic)); // nothing in the map until it runs
        QVERIFY(TmtApp::Instance().ExecuteCommand(std::move(cmd)));
        QVERIFY(map->Contains(topic));

        QVERIFY(AppEdits().InsertNewFloatingText(0, 0));
        QCOMPARE(map->LastSelectedTopic()->GetText().join(QString()), QStringLiteral("Floating Text"));
        // Floating text is a floating topic too, told apart by its own default caption and by
        // having no frame.
        QCOMPARE(map->LastSelectedTopic()->GetFrameType(), sftNoFrame);
    }

    void floatingListStacks()
    {
        TFakeShell shell;
        TMindMap* map = shell.NewMap();
        QVERIFY(AppEdits().InsertFloatingTopicList(1, 1,
            { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }, {}, tpNone, false, false));
        std::vector<TmmTopic*> floats;
        // The glyph list may hold more than topics, so the cast and IsFloating() pick out the
        // three new ones. They are expected in the order of the given list.
        for (qsizetype i = 0; i < map->GetGlyphList()->Count(); ++i)
            if (auto* t = dynamic_cast<TmmTopic*>(map->GetGlyphList()->Items(i)); t && t->IsFloating())
                floats.push_back(t);
        QCOMPARE(floats.size(), size_t(3));
        const float s = map->GetSubTopicStdSiblingSpacing();
        // Each topic starts below the one before it with one sibling space s between them: the
        // tops are 1, then 1 + h0 + s, then 1 + h0 + h1 + 2s. The heights are asked from the
        // topics because they depend on the font.
        QCOMPARE(floats[1]->GetTop(), 1 + floats[0]->GetHeight() + s);
        QCOMPARE(floats[2]->GetTop(), 1 + floats[0]->GetHeight() + floats[1]->GetHeight() + 2 * s);
        // The three topics are a single undo entry. The new map has no entries of its own, so the
        // count is exactly 1.
        QCOMPARE(map->GetExecutedCommands()->Count(), 1);
    }

    void multiLineUnderRootOneUndo()
    {
        TFakeShell shell;
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        TMindMap* map = shell.NewMap();
        TmmTopic* root = map->GetRootTopic();
        const QString oldCaption = root->GetText().join(QString());
        ui.MessageAnswers << mrYes; // the first line becomes the central topic
        // Leading spaces set the level and are not part of the caption. After "Plan" has gone to
        // the root, A and D are its children, and B and C are children of A.
        QVERIFY(AppEdits().InsertMultiSubtopicsFromString({ QStringLiteral("Plan"), QStringLiteral("A"),
            QStringLiteral("  B"), QStringLiteral("  C"), QStringLiteral("D") }));
        QCOMPARE(root->GetText().join(QString()), QStringLiteral("Plan"));
        QCOMPARE(ChildList(root).size(), size_t(2));
        QCOMPARE(ChildList(root)[0]->GetText().join(QString()), QStringLiteral("A"));
        QCOMPARE(ChildList(ChildList(root)[0]).size(), size_t(2));
        QCOMPARE(ChildList(ChildList(root)[0])[0]->GetText().join(QString()), QStringLiteral("B"));
        QCOMPARE(map->GetExecutedCommands()->Count(), 1);
        // One undo must take back both the new caption of the root and the whole tree below it.
        QVERIFY(TmtApp::Instance().Undo());
        QCOMPARE(root->GetText().join(QString()), oldCaption);
        QVERIFY(ChildList(root).empty());
    }

    void textFileLineLimit_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("asks");
        // The two rows are the two sides of the limit: 100 lines go in without a question, and 101
        // lines bring one up.
        QTest::newRow("100 lines") << 100 << false;
        QTest::newRow("101 lines") << 101 << true;
    }
    void textFileLineLimit()
    {
        QFETCH(int, lines);
        QFETCH(bool, asks);
        TFakeShell shell;
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        TMindMap* map = shell.NewMap();
        TmmTopic* main = AddChild(map, map->GetRootTopic(), msRight, QStringLiteral("M"));
        SelectOnly(map, main);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("lines.txt"));
        {
            // The block closes the file, and so writes out its buffer, before the import opens it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            for (int i = 0; i < lines; ++i)
                f.write(QByteArray("line ") + QByteArray::number(i) + '\n');
        }
        // The answers are queued before the call, first the file and then the reply to the
        // question. With 100 lines no question is asked, and the reply stays unused.
        ui.FileAnswers << file;
        ui.MessageAnswers << mrNo;
        const bool inserted = AppEdits().InsertMultiSubtopicsFromFile();
        QCOMPARE(ui.Messages.size(), asks ? 1 : 0);
        QCOMPARE(inserted, !asks); // the question was answered No
        // Every line ends with a line break, including the last one. Exactly as many children as
        // lines shows that the end of the file does not add an empty topic.
        QCOMPARE(int(ChildList(main).size()), asks ? 0 : lines);
    }

    // Lines dropped on a topic become its sub-topics, each with its link.
    void droppedListBecomesSubTopics()
    {
        TFakeShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* target = AddChild(map, map->GetRootTopic(), msRight, QStringLiteral("T"));
        // The target is the topic under an outside drag and not the selection. None is set yet, so
        // the same kind of list must be refused.
        QVERIFY(!AppEdits().InsertSubTopicList({ QStringLiteral("a") }, {}, tpLink, false, false));
        map->SetExternalDragOverTopic(target);
        QVERIFY(AppEdits().InsertSubTopicList({ QStringLiteral("site"), QStringLiteral("mail") },
            { QStringLiteral("https://example.org"), QStringLiteral("mailto:a@example.org") }, tpLink, false,
            false));
        const std::vector<TmmTopic*> kids = ChildList(target);
        QCOMPARE(kids.size(), size_t(2));
        QCOMPARE(kids[0]->GetText().join(QString()), QStringLiteral("site")); // in the dropped order
        TmmTopic* mail = kids[1];
        QCOMPARE(mail->GetText().join(QString()), QStringLiteral("mail"));
        // Makes sure that there is a link before the next line follows the pointer.
        QVERIFY(mail->FindDefaultLink(true));
        QCOMPARE(mail->FindDefaultLink(true)->Url(), QStringLiteral("mailto:a@example.org"));
        // Two topics give two undo entries here, unlike the floating list and the inbox notes,
        // which are undone as one step.
        QCOMPARE(map->GetExecutedCommands()->Count(), 2);
    }

    void deleteDispatch()
    {
        TFakeShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* a = AddChild(map, map->GetRootTopic(), msRight, QStringLiteral("A"));
        TmmTopic* b = AddChild(map, map->GetRootTopic(), msRight, QStringLiteral("B"));
        // No topic has been set as near the mouse yet, so there is nothing to delete and the call
        // must return false.
        QVERIFY(!AppEdits().DeleteMouseNearTopic());
        map->SetMouseNearTopic(map->GetRootTopic());
        QVERIFY(!AppEdits().DeleteMouseNearTopic()); // never the central topic
        map->SetMouseNearTopic(a);
        QVERIFY(AppEdits().DeleteMouseNearTopic());
        QVERIFY(!map->Contains(a));
        // The second way to delete goes by the selection, and needs B to be selected first.
        SelectOnly(map, b);
        QVERIFY(AppEdits().DeleteSelected());
        QVERIFY(!map->Contains(b));
    }

    void inboxNotesAsSubTopics()
    {
        TFakeShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* root = map->GetRootTopic();
        // The notes go under the topic given in the call, so nothing is selected here beforehand.
        // Both together must be one undo entry.
        QVERIFY(AppEdits().InsertMultiSubtopicsByInboxNoteList(
            { QStringLiteral("n1"), QStringLiteral("n2") }, root, nullptr));
        QCOMPARE(ChildList(root).size(), size_t(2));
        QCOMPARE(map->GetExecutedCommands()->Count(), 1);
    }

    // ---- deleting ----

    void centralTopicIsNotDeleted()
    {
        TFakeShell shell;
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        TMindMap* map = shell.NewMap();
        AddChild(map, map->GetRootTopic(), msRight, QStringLiteral("A"));
        SelectOnly(map, map->GetRootTopic());
        const qsizetype glyphs = map->GetGlyphList()->Count();
        QVERIFY(!AppEdits().DeleteSelectedTopic(true, true));
        // Exactly one message is expected, the refusal. A confirmation shown before it would make
        // the count 2.
        QCOMPARE(ui.Messages.size(), 1);
        QCOMPARE(ui.Messages.first().Text, QStringLiteral("You cannot delete a central topic!"));
        QCOMPARE(map->GetGlyphList()->Count(), glyphs);
    }

    // The selection holds A and also A1, which lies inside A's branch. Removing A already takes A1
    // along, so A1 must not be removed a second time or come back twice on undo.
    void topicAndDescendantRemovedOnce()
    {
        TFakeShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* root = map->GetRootTopic();
        TmmTopic* a = AddChild(map, root, msRight, QStringLiteral("A"));
        TmmTopic* a1 = AddChild(map, a, msRight, QStringLiteral("A1"));
        AddChild(map, a1, msRight, QStringLiteral("A11"));
        TmmTopic* b = AddChild(map, root, msRight, QStringLiteral("B"));
        {
            // Selects both topics within one update scope, the descendant first, so that the
            // deletion can't rely on meeting the parent before the child.
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(a1);
            map->SelectOneMoreGlyph(a);
        }
        const int passes = TotalPasses(shell);
        QVERIFY(AppEdits().DeleteSelectedTopic(false, true));
        // One pass for the whole deletion, although two topics were selected and three were
        // removed.
        QCOMPARE(TotalPasses(shell), passes + 1);
        QCOMPARE(ChildList(root), (std::vector<TmmTopic*> { b }));
        // The task figures are rolled up once for the deletion and not once for each removed
        // topic.
        QCOMPARE(shell.TaskInfo.RollUps, 1);
        QVERIFY(TmtApp::Instance().Undo());
        // Undo must restore the order among the siblings, with A in front of B again, and the two
        // levels below A.
        QCOMPARE(ChildList(root), (std::vector<TmmTopic*> { a, b }));
        QCOMPARE(ChildList(a), (std::vector<TmmTopic*> { a1 }));
        QCOMPARE(ChildList(a1).size(), size_t(1));
        QVERIFY(!TmtApp::Instance().Redo()); // a removal cannot be redone
    }

    void deleteConfirmCancelKeepsTopics()
    {
        TFakeShell shell;
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        TMindMap* map = shell.NewMap();
        TmmTopic* a = AddChild(map, map->GetRootTopic(), msRight, QStringLiteral("A"));
        SelectOnly(map, a);
        ui.MessageAnswers << mrCancel;
        // With true as the first argument the user is asked before anything is removed. Cancel
        // must give false and leave the topic in the map.
        QVERIFY(!AppEdits().DeleteSelectedTopic(true, false));
        QVERIFY(map->Contains(a));
    }

    // A branch of 2,000 topics goes and comes back as one step each.
    void largeBranchDeleteIsOneStep()
    {
        TFakeShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* a = AddChild(map, map->GetRootTopic(), msRight, QStringLiteral("A"));
        TmmTopic* parent = a;
        {
            // One scope surrounds all 2,000 insertions, and it ends before the passes are counted,
            // so building the branch has no part in the numbers compared below.
            TmtUpdateScope scope(map);
            for (int i = 0; i < 2000; ++i) {
                // Mixes width and depth. Every third topic goes directly under A, the others under
                // the current parent, which changes at every fifth topic. So 0 goes under A, 5
                // under 0 and 10 under 5, while 15 goes under A again and starts a new chain.
                TmmTopic* t = AddChild(map, (i % 3 == 0) ? a : parent, msRight, QString::number(i));
                if (i % 5 == 0)
                    parent = t;
            }
        }
        const qsizetype glyphs = map->GetGlyphList()->Count();
        SelectOnly(map, a);
        const int passes = TotalPasses(shell);
        QVERIFY(AppEdits().DeleteSelectedTopic(false, false));
        // The number of passes must not grow with the number of topics: one for the deletion, and
        // one more for the undo below.
        QCOMPARE(TotalPasses(shell), passes + 1);
        QVERIFY(!map->Contains(a));
        QVERIFY(TmtApp::Instance().Undo());
        QCOMPARE(TotalPasses(shell), passes + 2);
        // The count was taken with the branch in place, so equality means that undo brought back
        // every glyph and added none.
        QCOMPARE(map->GetGlyphList()->Count(), glyphs);
    }
};

// The class is declared in a .cpp file, so the code that moc generates for its Q_OBJECT has to be
// included here, after the class.
BRC_TEST_MAIN(TestController)
#include "tst_mtController.moc"
