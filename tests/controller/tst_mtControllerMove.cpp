// Moving topics through the controller: drops onto a new parent, re-ordering
// among siblings, vertical alignment, resetting the manual offsets and
// reversing the order of children; each one undo step.

#include "BrcTest.h"
#include "controller/mtAppEditsU.h"
#include "controller/mtControllerU.h"
#include "model/commands/mmTopicCommandsU.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicListU.h"
#include "mtControllerFakes.h"
#include "mtControllerOpsTest.h"

using namespace opstest;

namespace {

// root: A (right) > A1 > A11; B (right).
struct TTree {
    // These are plain pointers that the struct never deletes. Each test keeps the shell that made
    // the map alive beside the tree for as long as it reads them.
    TMindMap* Map = nullptr;
    TmmTopic* Root = nullptr;
    TmmTopic* A = nullptr;
    TmmTopic* A1 = nullptr;
    TmmTopic* A11 = nullptr;
    TmmTopic* B = nullptr;
};

// Parents are added before their children, and A before B, so the root lists its children as A, B.
// Tests that compare the root's children rely on that order.
TTree MakeTree(TFakeShell& aShell)
{
    TTree t;
    t.Map = aShell.NewMap();
    t.Root = t.Map->GetRootTopic();
    t.A = AddChild(t.Map, t.Root, msRight, QStringLiteral("A"));
    t.A1 = AddChild(t.Map, t.A, msRight, QStringLiteral("A1"));
    t.A11 = AddChild(t.Map, t.A1, msRight, QStringLiteral("A11"));
    t.B = AddChild(t.Map, t.Root, msRight, QStringLiteral("B"));
    return t;
}

// The insertion is given no map, so aMap must be the one the controller is working on. The new
// topic is then picked up as the last selected one, which is why it has to be read before anything
// else changes the selection.
TmmTopic* Floating(TMindMap* aMap, float X, float Y, const QString& aCaption)
{
    AppEdits().InsertNewFloatingTopic(X, Y, aCaption);
    return aMap->LastSelectedTopic();
}

} // namespace

class TestControllerMove : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every test function and again for every data row, so each case
    // starts with the model hooks installed.
    void init() { TmtApp::InstallModelHooks(); }

    // ---- drops ----

    // A topic cannot go under itself, its own parent again or its descendant.
    void dropThatMovesNothing_data()
    {
        QTest::addColumn<int>("target"); // 0 itself, 1 its parent, 2 its grandchild
        QTest::newRow("itself") << 0;
        QTest::newRow("own parent") << 1;
        QTest::newRow("descendant") << 2;
    }
    void dropThatMovesNothing()
    {
        QFETCH(int, target);
        TFakeShell shell;
        TTree t = MakeTree(shell);
        Select(t.Map, { t.A });
        const qsizetype undo = UndoCount(t.Map);
        // 0 picks A, 1 picks the root, and any other number falls through to A11, so a new kind of
        // target needs its own branch here as well as a data row.
        TmmTopic* dest = target == 0 ? t.A : target == 1 ? t.Root : t.A11;
        AppEdits().HandleDragMoveTopic(t.Map, dest, 0);
        // A refused drop must not leave an empty step behind, or the user's next undo would seem
        // to do nothing.
        QCOMPARE(UndoCount(t.Map), undo);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments. The one-element list below has no comma and does without them.
        QCOMPARE(Children(t.Root), (std::vector<TmmTopic*> { t.A, t.B }));
        QCOMPARE(Children(t.A), std::vector<TmmTopic*> { t.A1 });
        QVERIFY(t.Map->IsTopicSelected(t.A));
    }

    // Onto the central topic a dropped topic takes the side with fewer children.
    void dropOntoCentralTopicSide_data()
    {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("side");
        // With 1 on the left and 3 on the right the left wins. A tie such as 2 and 2 goes to the
        // right, and an empty left side counts as 0, so it beats 2.
        QTest::newRow("1 left, 3 right") << 1 << 3 << int(msLeft);
        QTest::newRow("2 left, 2 right") << 2 << 2 << int(msRight);
        QTest::newRow("no child on the left") << 0 << 2 << int(msLeft);
    }
    void dropOntoCentralTopicSide()
    {
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(int, side);
        TFakeShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* root = map->GetRootTopic();
        std::vector<TmmTopic*> rights;
        for (int i = 0; i < right; ++i)
            rights.push_back(AddChild(map, root, msRight, QStringLiteral("R%1").arg(i)));
        for (int i = 0; i < left; ++i)
            AddChild(map, root, msLeft, QStringLiteral("L%1").arg(i));
        // X hangs below R0 and so does not count among the root's own children when the side is
        // chosen. Because rights[0] is read here, every data row needs at least one topic on the
        // right.
        TmmTopic* x = AddChild(map, rights[0], msRight, QStringLiteral("X"));
        Select(map, { x });
        AppEdits().HandleDragMoveTopic(map, root, 0);
        QCOMPARE(x->GetParentTopic(), root);
        QCOMPARE(int(x->GetSide()), side);
        // Directly under the root is level 2. X sat one level deeper before, below R0, so this
        // shows that the level is brought up to date by the move.
        QCOMPARE(x->GetLevel(), 2);
        QVERIFY(map->IsTopicSelected(x));
        // X must be counted once and nobody else may get lost: for the first row that is 1 + 3 + 1
        // = 5 children over both sides.
        QCOMPARE(root->GetChildCount(msLeft, false) + root->GetChildCount(msRight, false), left + right + 1);
    }

    // The branch keeps its order on screen: its children are reversed when it
    // changes sides, and come back in their old order with the undo.
    void sideChangeReversesChildrenUndoRestores()
    {
        TFakeShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* root = map->GetRootTopic();
        TmmTopic* r0 = AddChild(map, root, msRight, QStringLiteral("R0"));
        AddChild(map, root, msRight, QStringLiteral("R1"));
        AddChild(map, root, msRight, QStringLiteral("R2"));
        // Three topics on the right against one on the left make the drop choose the left, which
        // is what forces X to change sides.
        AddChild(map, root, msLeft, QStringLiteral("L0"));
        TmmTopic* x = AddChild(map, r0, msRight, QStringLiteral("X"));
        for (const char* c : { "x1", "x2", "x3" })
            AddChild(map, x, msRight, QString::fromLatin1(c));
        // Fetched before the move, because afterwards index 0 holds x3 and x1 has gone to the end.
        TmmTopic* x1 = Children(x)[0];
        AddChild(map, x1, msRight, QStringLiteral("x1a"));
        AddChild(map, x1, msRight, QStringLiteral("x1b"));
        Select(map, { x });
        const qsizetype undo = UndoCount(map);
        AppEdits().HandleDragMoveTopic(map, root, 0);
        QCOMPARE(x->GetSide(), msLeft);
        QCOMPARE(ChildTexts(x),
            (QStringList { QStringLiteral("x3"), QStringLiteral("x2"), QStringLiteral("x1") }));
        // The reversal goes down the whole branch, not just to the direct children of X.
        QCOMPARE(ChildTexts(x1), (QStringList { QStringLiteral("x1b"), QStringLiteral("x1a") }));
        // Index 2 is x1 after the reversal. Its side must follow that of its parent.
        QCOMPARE(Children(x)[2]->GetSide(), msLeft);
        // The move and the reversals at both levels share one step, so the single undo below has
        // to bring back parent, side and both orders together.
        QCOMPARE(UndoCount(map), undo + 1);
        QVERIFY(TmtApp::Instance().Undo());
        QCOMPARE(x->GetParentTopic(), r0);
        QCOMPARE(x->GetSide(), msRight);
        QCOMPARE(ChildTexts(x),
            (QStringList { QStringLiteral("x1"), QStringLiteral("x2"), QStringLiteral("x3") }));
        QCOMPARE(ChildTexts(x1), (QStringList { QStringLiteral("x1a"), QStringLiteral("x1b") }));
    }

    void siblingsDroppedKeepOrderOneUndo()
    {
        TFakeShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* root = map->GetRootTopic();
        TmmTopic* p = AddChild(map, root, msRight, QStringLiteral("P"));
        AddChild(map, p, msRight, QStringLiteral("p1"));
        TmmTopic* s = AddChild(map, root, msRight, QStringLiteral("S"));
        TmmTopic* a = AddChild(map, s, msRight, QStringLiteral("a"));
        TmmTopic* b = AddChild(map, s, msRight, QStringLiteral("b"));
        AddChild(map, s, msRight, QStringLiteral("c"));
        Select(map, { b, a }); // selection order differs from the tree order
        const qsizetype undo = UndoCount(map);
        AppEdits().HandleDragMoveTopic(map, p, 0);
        // Both topics go behind the child that P already had, and in tree order a, b, although b
        // was selected first.
        QCOMPARE(
            ChildTexts(p), (QStringList { QStringLiteral("p1"), QStringLiteral("a"), QStringLiteral("b") }));
        QCOMPARE(ChildTexts(s), QStringList { QStringLiteral("c") });
        QVERIFY(map->IsTopicSelected(a) && map->IsTopicSelected(b));
        QCOMPARE(UndoCount(map), undo + 1);
        QVERIFY(TmtApp::Instance().Undo());
        QCOMPARE(ChildTexts(p), QStringList { QStringLiteral("p1") });
        // Undo must return a and b to their old places in front of c. Simply appending them to S
        // would give c, a, b.
        QCOMPARE(
            ChildTexts(s), (QStringList { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }));
    }

    // ---- re-ordering among siblings (the move tool's second road) ----

    void reorderAmongSiblings()
    {
        TFakeShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* s = AddChild(map, map->GetRootTopic(), msRight, QStringLiteral("S"));
        AddChild(map, s, msRight, QStringLiteral("a"));
        AddChild(map, s, msRight, QStringLiteral("b"));
        TmmTopic* c = AddChild(map, s, msRight, QStringLiteral("c"));
        TmmTopic* other = AddChild(map, map->GetRootTopic(), msRight, QStringLiteral("O"));
        // A manual offset is set beforehand so that the test can see the re-ordering clear it and
        // the undo bring it back.
        c->SetExtraSiblingSpacing(0.5f);
        TmmTopicList list(map, false);
        list.Add(c);
        list.Add(other); // another parent: dropped from the list
        auto group = std::make_unique<TmmMoveCommandGroup>(map);
        // Cleaning comes before the move: it strips the list down to children of S, so that the
        // next call works on siblings only. Here two entries become one.
        QVERIFY(AppEdits().CleanAndSortTopicListForChangePrevSibling(map, s, &list, msRight, true));
        QCOMPARE(list.Count(), 1);
        // A null previous sibling means the first place, so c goes in front of a. The command is
        // collected in the group instead of becoming an undo step by itself.
        QVERIFY(AppEdits().ChangeTopicsPrevSibling(map, &list, nullptr, msRight, group.get()));
        QCOMPARE(
            ChildTexts(s), (QStringList { QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b") }));
        QCOMPARE(c->GetExtraSiblingSpacing(), 0.f);
        QCOMPARE(group->Count(), 1);
        // The move has already taken effect, as the checks above show, so the group is put
        // straight on the list of executed commands, where Undo finds it. It is moved away here,
        // so its count had to be read earlier.
        map->GetExecutedCommands()->Push(std::move(group));
        QVERIFY(TmtApp::Instance().Undo());
        QCOMPARE(
            ChildTexts(s), (QStringList { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }));
        QCOMPARE(c->GetExtraSiblingSpacing(), 0.5f);
    }

    // ---- alignment ----

    void alignSubtopicsToLastSelected()
    {
        TFakeShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* s = AddChild(map, map->GetRootTopic(), msRight, QStringLiteral("S"));
        TmmTopic* a = AddChild(map, s, msRight, QStringLiteral("a"));
        TmmTopic* b = AddChild(map, s, msRight, QStringLiteral("b"));
        TmmTopic* c = AddChild(map, s, msRight, QStringLiteral("c"));
        TmmTopic* o = AddChild(map, map->GetRootTopic(), msRight, QStringLiteral("O"));
        // Three different offsets make it visible whose value wins. The offset between siblings on
        // b is there to prove that alignment leaves that one alone.
        a->SetExtraParentSpacing(0.1f);
        b->SetExtraParentSpacing(0.2f);
        c->SetExtraParentSpacing(0.3f);
        b->SetExtraSiblingSpacing(0.25f);
        // The order matters: c comes last and is the reference, so a goes from 0.1 to 0.3 and b
        // from 0.2 to 0.3. O has another parent and is dropped from the selection by the
        // alignment.
        Select(map, { o, a, b, c });
        QVERIFY(AppEdits().CanAlignSelectedSubtopicsVertically());
        QVERIFY(!AppEdits().CanAlignSelectedFloatingTopicsVertically());
        const qsizetype undo = UndoCount(map);
        QVERIFY(AppEdits().AlignTopicsVertically());
        QCOMPARE(a->GetExtraParentSpacing(), 0.3f);
        QCOMPARE(b->GetExtraParentSpacing(), 0.3f);
        QCOMPARE(b->GetExtraSiblingSpacing(), 0.25f);
        QVERIFY(!map->IsTopicSelected(o));
        QCOMPARE(UndoCount(map), undo + 1);
        QVERIFY(TmtApp::Instance().Undo());
        QCOMPARE(a->GetExtraParentSpacing(), 0.1f);
        QCOMPARE(b->GetExtraParentSpacing(), 0.2f);
    }

    void alignFloatingTopicsToLastSelected()
    {
        TFakeShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* f1 = Floating(map, 1, 1, QStringLiteral("f1"));
        TmmTopic* f2 = Floating(map, 2, 3, QStringLiteral("f2"));
        TmmTopic* f3 = Floating(map, 4, 5, QStringLiteral("f3"));
        const float top1 = f1->GetTop();
        // f3 is last and gives the left edge, so f1 moves from 1 and f2 from 2 to where f3 stands.
        // The central topic is put in the middle to show that it is passed over.
        Select(map, { f1, map->GetRootTopic(), f2, f3 });
        QVERIFY(AppEdits().AlignTopicsVertically());
        QCOMPARE(f1->GetLeft(), f3->GetLeft());
        QCOMPARE(f2->GetLeft(), f3->GetLeft());
        QCOMPARE(f1->GetTop(), top1);
        // The reference and the central topic leave the selection, so only the topics that were
        // moved stay selected.
        QVERIFY(!map->IsTopicSelected(f3));
        QVERIFY(!map->IsTopicSelected(map->GetRootTopic()));
        QVERIFY(map->IsTopicSelected(f1) && map->IsTopicSelected(f2));
        QVERIFY(TmtApp::Instance().Undo());
        QCOMPARE(f1->GetLeft(), 1.f);
    }

    void alignNeedsTwoTopics()
    {
        TFakeShell shell;
        TMindMap* map = shell.NewMap();
        // One selected topic has no other to be aligned with, so the call reports false.
        Select(map, { map->GetRootTopic() });
        QVERIFY(!AppEdits().AlignTopicsVertically());
    }

    // ---- offsets and order ----

    void resetAllPositionsOneUndo()
    {
        TFakeShell shell;
        TTree t = MakeTree(shell);
        TmmTopic* f = Floating(t.Map, 3, 3, QStringLiteral("F"));
        // A has only a parent offset, A11 only a sibling offset and B has both, one of them
        // negative. The reset must therefore look at each offset by itself and at every depth.
        t.A->SetExtraParentSpacing(0.4f);
        t.A11->SetExtraSiblingSpacing(0.2f);
        t.B->SetExtraParentSpacing(-0.1f);
        t.B->SetExtraSiblingSpacing(0.3f);
        const float fLeft = f->GetLeft();
        const qsizetype undo = UndoCount(t.Map);
        QVERIFY(AppEdits().ResetAllTopicPositions());
        for (TmmTopic* x : { t.A, t.A11, t.B }) {
            // QCOMPARE allows a tolerance relative to the size of the numbers, so against 0.f
            // nothing but an exact zero passes.
            QCOMPARE(x->GetExtraParentSpacing(), 0.f);
            QCOMPARE(x->GetExtraSiblingSpacing(), 0.f);
        }
        // A floating topic's place is its real position and not an offset, so the reset must not
        // touch it.
        QCOMPARE(f->GetLeft(), fLeft);
        QCOMPARE(UndoCount(t.Map), undo + 1);
        QVERIFY(TmtApp::Instance().Undo());
        QCOMPARE(t.A->GetExtraParentSpacing(), 0.4f);
        QCOMPARE(t.A11->GetExtraSiblingSpacing(), 0.2f);
        QCOMPARE(t.B->GetExtraParentSpacing(), -0.1f);
        QCOMPARE(t.B->GetExtraSiblingSpacing(), 0.3f);
        // Nothing to reset: nothing happens.
        QVERIFY(TmtApp::Instance().Redo());
        // The redo has set all offsets back to zero, so this second call finds no work and says so
        // by returning false.
        QVERIFY(!AppEdits().ResetAllTopicPositions());
    }

    void reverseChildOrderSkipsCentralTopic()
    {
        TFakeShell shell;
        TMindMap* map = shell.NewMap();
        TmmTopic* root = map->GetRootTopic();
        TmmTopic* s = AddChild(map, root, msRight, QStringLiteral("S"));
        AddChild(map, root, msRight, QStringLiteral("T"));
        for (const char* c : { "a", "b", "c" })
            AddChild(map, s, msRight, QString::fromLatin1(c));
        // The root is selected along with S and has two children of its own, so a reversal that
        // wrongly included it would show up as T, S.
        Select(map, { root, s });
        QVERIFY(AppEdits().ReverseChildOrder());
        QCOMPARE(
            ChildTexts(s), (QStringList { QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a") }));
        QCOMPARE(ChildTexts(root), (QStringList { QStringLiteral("S"), QStringLiteral("T") }));
        QVERIFY(TmtApp::Instance().Undo());
        QCOMPARE(
            ChildTexts(s), (QStringList { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }));
        // With the mind map view no longer the active one, the operation refuses and returns
        // false.
        shell.Main.Cntr(shell.Main.Active)->MindMapViewActive = false;
        QVERIFY(!AppEdits().ReverseChildOrder());
    }
};

// The moc include that follows is needed because a Q_OBJECT class defined in a source file has no
// header from which its meta-object code could be built.
BRC_TEST_MAIN(TestControllerMove)
#include "tst_mtControllerMove.moc"
