// Selecting and deleting many topics at once on the real shell, with real
// keys and mouse: Ctrl+A, Shift+End over a long column of sibling topics and
// a rubber band over a grid of floating topics, each on 10,000 topics. The
// map's observers (views, panels, the controller) hear of each such change
// once: one announcement before it and one notification after it, whatever
// the number of topics; the panels show the state of the whole selection.
// Delete after Ctrl+A leaves the central topic and removes the rest; Ctrl+Z
// brings it back. Ctrl+A in the outline selects what Ctrl+A on the canvas
// selects, whatever rows the tree has laid out.

#include "BrcShellHost.h"

#include "common/MyUtilsGeo.h"
#include "controller/mtAppEditsU.h"
#include "model/topic/mmTopicListU.h"
#include "panels/notes/NotesSidebar.h"
#include "view/outline/OutlineViewFormU.h"

#include <QDir>
#include <QMouseEvent>
#include <QTextEdit>

using namespace ShellTest;

namespace {

constexpr int kManyTopics = 10000;

// Counts what a map tells its observers.
class TSelectionCounter : public IMindMapViewObserver {
public:
    int Announcements = 0; // before a selection change
    int Changes = 0; // notifications that carry a selection change
    void OnMindMapViewStateChanged(TUpdateStatusTypes& aStatus, TmtGlyphList*, TmtDrawingDoc*) override
    {
        if (aStatus.Contains(ustBeforeTopicSelectionChanged))
            ++Announcements;
        if (aStatus.Contains(ustTopicSelectionChanged))
            ++Changes;
    }
    void Reset() { Announcements = Changes = 0; }
};

// Registered with a map for the life of the object.
class TCountedMap {
public:
    explicit TCountedMap(TMindMap* aMap)
        : Map(aMap)
    {
        Map->RegisterObserver(&Counter);
        Counter.Reset();
    }
    ~TCountedMap() { Map->UnregisterObserver(&Counter); }
    TMindMap* Map;
    TSelectionCounter Counter;
};

// The central topic "Root" with one main topic "Group" whose aCount
// sub-topics are "T1".."T<aCount>", added as Insert Multiple Subtopics adds
// them (an indented line is a sub-topic of the line above).
TMindMap* MapWithLongBranch(TShellHost& h, int aCount)
{
    TMindMap* map = h.NewMapWith(QStringLiteral("Root"), {});
    QStringList lines { QStringLiteral("Group") };
    for (int i = 1; i <= aCount; ++i)
        lines << QStringLiteral("\tT%1").arg(i);
    // Not the first line as the central topic.
    h.Ui.MessageAnswers << mrNo;
    if (!AppEdits().InsertMultiSubtopicsFromString(lines))
        return nullptr;
    h.Canvas()->setFocus();
    TShellHost::Idle();
    return map;
}

int SelectedTopics(const TMindMap* aMap) { return aMap->GetSelectedTopicCount(); }

// The captions of the selected topics, sorted.
QStringList SelectedCaptions(const TMindMap* aMap)
{
    QStringList captions;
    const std::unique_ptr<TmmTopicList> topics = aMap->GetSelectedTopics();
    for (qsizetype i = 0; i < topics->Count(); ++i)
        captions << Caption(topics->Items(i));
    captions.sort();
    return captions;
}

// The captions of the floating topics.
QStringList Floating(const TMindMap* aMap)
{
    TmmTopicList top(nullptr, false);
    aMap->GetTopLevelTopicList(&top, 0);
    QStringList captions;
    for (TmtGlyph* g : top)
        if (g != aMap->GetRootTopic())
            captions << Caption(static_cast<TmmTopic*>(g));
    return captions;
}

QString NotesHint(TShellHost&)
{
    TfrmNotesSidebar* notes = TfrmNotesSidebar::AccessInstance(0);
    if (!notes || !notes->NotesEditor())
        return QStringLiteral("<no notes panel>");
    auto* editor = dynamic_cast<QTextEdit*>(notes->NotesEditor());
    return editor ? editor->toPlainText().trimmed() : QStringLiteral("<no editor>");
}

const QString kMultiHint
    = QStringLiteral("Not available when multiple topics are selected. Please select a single topic first.");

void MoveHeld(QWidget* aViewport, const QPoint& aPos)
{
    QMouseEvent ev(
        QEvent::MouseMove, aPos, aViewport->mapToGlobal(aPos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(aViewport, &ev);
}

// The viewport pixel of a point of the page (inches) at the view's zoom.
QPoint SelectionViewportPointOf(TShellHost& h, const TFloatPoint& aInches)
{
    const float z = h.View()->ZoomRate();
    return h.View()->sbClient()->PageToViewport(
        QPoint(TmtHelperGeo::CanvasXToScreen(aInches.X, z), TmtHelperGeo::CanvasYToScreen(aInches.Y, z)));
}

} // namespace

class TestWholeMapSelection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void selectAllNotifiesOnce();
    void shiftEndOverManySiblingsNotifiesOnce();
    void rubberBandOverManyTopicsNotifiesOnce();
    void deleteAfterSelectAllKeepsTheCentralTopic();
    void selectAllInTheOutlineSelectsAsOnTheCanvas();
};

void TestWholeMapSelection::selectAllNotifiesOnce()
{
    TShellHost h;
    TMindMap* map = MapWithLongBranch(h, kManyTopics);
    QVERIFY(map);
    QCOMPARE(map->GetRootTopic()->GetFirstChild()->GetChildCount(false), kManyTopics);
    QVERIFY(QTest::qWaitForWindowActive(h.Main));
    TCountedMap counted(map);
    h.Key(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(SelectedTopics(map), kManyTopics + 2); // with Root and Group
    QCOMPARE(counted.Counter.Announcements, 1);
    QCOMPARE(counted.Counter.Changes, 1);
    // The notes panel says why it cannot edit.
    QCOMPARE(NotesHint(h), kMultiHint);
    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
    QDir().mkpath(shots);
    QVERIFY(h.Main->grab().save(shots + QStringLiteral("/whole_map_select_all.png")));
}

void TestWholeMapSelection::shiftEndOverManySiblingsNotifiesOnce()
{
    TShellHost h;
    TMindMap* map = MapWithLongBranch(h, kManyTopics);
    QVERIFY(map);
    TmmTopic* group = map->GetRootTopic()->GetFirstChild();
    TmmTopic* first = group->GetFirstChild();
    QCOMPARE(Caption(first), QStringLiteral("T1"));
    {
        TmtUpdateScope scope(map);
        map->SelectSingleGlyph(first);
    }
    h.Canvas()->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(h.Main));
    TShellHost::Idle();
    TCountedMap counted(map);
    h.Key(Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(SelectedTopics(map), kManyTopics);
    QVERIFY(!group->GetIsSelected());
    QCOMPARE(Caption(group->GetLastChild(false)), QStringLiteral("T%1").arg(kManyTopics));
    QVERIFY(group->GetLastChild(false)->GetIsSelected());
    QCOMPARE(counted.Counter.Announcements, 1);
    QCOMPARE(counted.Counter.Changes, 1);
    QCOMPARE(NotesHint(h), kMultiHint);
}

void TestWholeMapSelection::rubberBandOverManyTopicsNotifiesOnce()
{
    TShellHost h;
    h.Main->resize(1400, 1000);
    TMindMap* map = h.NewMapWith(QStringLiteral("Root"), {});
    QVERIFY(map);
    // A grid of 100 x 100 floating topics right of and below the central
    // topic, added in one go as a person adds them one by one.
    const TFloatRect rootRect = map->GetRootTopic()->GetRectF();
    const float left = rootRect.Right + 5;
    const float top = rootRect.Bottom + 5;
    {
        TmtUpdateScope scope(map);
        for (int row = 0; row < 100; ++row)
            for (int col = 0; col < 100; ++col)
                QVERIFY(AppEdits().InsertNewFloatingTopic(
                    left + float(col) * 0.6f, top + float(row) * 0.4f, QStringLiteral("F")));
    }
    h.View()->SetZoomRate(0.1f);
    {
        TmtUpdateScope scope(map);
        map->ClearSelection();
    }
    h.Canvas()->setFocus();
    TShellHost::Idle();
    QVERIFY(QTest::qWaitForWindowActive(h.Main));
    // The band from empty canvas above the grid's top left to past its
    // bottom right (two inches are 19 pixels at this zoom).
    QWidget* viewport = h.View()->sbClient()->viewport();
    const QPoint from = SelectionViewportPointOf(h, { left - 2, top - 2 });
    const QPoint to = SelectionViewportPointOf(h, { left + 100 * 0.6f + 2, top + 100 * 0.4f + 2 });
    QVERIFY2(viewport->rect().contains(from) && viewport->rect().contains(to), "the grid shows whole");
    TCountedMap counted(map);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    QCOMPARE(SelectedTopics(map), 0);
    counted.Counter.Reset();
    MoveHeld(viewport, to);
    QCOMPARE(SelectedTopics(map), kManyTopics);
    QCOMPARE(counted.Counter.Announcements, 1);
    QCOMPARE(counted.Counter.Changes, 1);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
    TShellHost::Idle();
    QVERIFY(map->IsSelectionRectEmpty());
    QCOMPARE(SelectedTopics(map), kManyTopics);
    QVERIFY(!map->GetRootTopic()->GetIsSelected());
    QCOMPARE(counted.Counter.Changes, 1);
}

void TestWholeMapSelection::deleteAfterSelectAllKeepsTheCentralTopic()
{
    TShellHost h;
    TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A"), QStringLiteral("B") });
    QVERIFY(map);
    {
        TmtUpdateScope scope(map);
        map->SelectSingleGlyph(map->GetRootTopic()->GetLastChild(false));
        AppEdits().InsertSubTopicBaseOnSelected(false, msUnspecified, false);
        TmtApp::Instance().GetLastSelectedTopic()->SetShapeText(QStringLiteral("B1"));
        QVERIFY(AppEdits().InsertNewFloatingTopic(map->GetRootTopic()->GetRectF().Left,
            map->GetRootTopic()->GetRectF().Bottom + 3, QStringLiteral("F")));
    }
    h.Canvas()->setFocus();
    TShellHost::Idle();
    QVERIFY(QTest::qWaitForWindowActive(h.Main));
    const QString before = Tree(map->GetRootTopic());
    QCOMPARE(before, QStringLiteral("Root(A,B(B1))"));
    QCOMPARE(SelectedTopics(map), 1);

    h.Key(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(SelectedTopics(map), 5);
    QVERIFY(h.Act("actEditDeleteSelected")->isEnabled());
    h.Key(Qt::Key_Delete);
    // The central topic stays, alone and selected; the floating topic went too.
    QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Root"));
    QCOMPARE(Floating(map), QStringList());
    QCOMPARE(SelectedTopics(map), 1);
    QVERIFY(map->GetRootTopic()->GetIsSelected());
    QVERIFY(h.Ui.Messages.isEmpty());
    // Alone, the central topic cannot be deleted.
    QVERIFY(!h.Act("actEditDeleteSelected")->isEnabled());

    h.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Tree(map->GetRootTopic()), before);
    QCOMPARE(Floating(map), QStringList { QStringLiteral("F") });
}

void TestWholeMapSelection::selectAllInTheOutlineSelectsAsOnTheCanvas()
{
    TShellHost h;
    TMindMap* map = h.NewMapWith(QStringLiteral("Root"), {});
    QVERIFY(map);
    h.Ui.MessageAnswers << mrNo; // not the first line as the central topic
    QVERIFY(AppEdits().InsertMultiSubtopicsFromString({ QStringLiteral("A"), QStringLiteral("\tA1"),
        QStringLiteral("\tA2"), QStringLiteral("B"), QStringLiteral("\tB1"), QStringLiteral("\tB2"),
        QStringLiteral("\t\tB21"), QStringLiteral("C") }));
    TmmTopic* root = map->GetRootTopic();
    {
        TmtUpdateScope scope(map);
        QVERIFY(AppEdits().InsertNewFloatingTopic(
            root->GetRectF().Left, root->GetRectF().Bottom + 3, QStringLiteral("F")));
        TopicNamed(root, QStringLiteral("B"))->SetIsExpanded(false);
        map->SelectSingleGlyph(TopicNamed(root, QStringLiteral("A1")));
    }
    QCOMPARE(Tree(root), QStringLiteral("Root(A(A1,A2),B(B1,B2(B21)),C)"));
    h.Canvas()->setFocus();
    TShellHost::Idle();
    QVERIFY(QTest::qWaitForWindowActive(h.Main));
    // Shown: the central topic, A with its two, B folded, C and the floating F.
    const QStringList shown { QStringLiteral("A"), QStringLiteral("A1"), QStringLiteral("A2"),
        QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("F"), QStringLiteral("Root") };

    h.Key(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(h.Cntr()->IsOutlineViewActive());
    TfrmOutlineView* outline = h.Cntr()->GetOutlineView();
    QCOMPARE(QApplication::focusWidget(), outline->treeList());
    TCountedMap counted(map);
    h.Key(Qt::Key_A, Qt::ControlModifier);
    QTRY_COMPARE(SelectedCaptions(map), shown);
    // The rows show it: the tree's selection is the map's, and the tree does
    // not hand it back (that would be a second change).
    QCOMPARE(outline->treeList()->selectionModel()->selectedRows().size(), 5); // A, A1, A2, B, C
    QTest::qWait(200);
    QCOMPARE(counted.Counter.Changes, 1);
    QCOMPARE(SelectedCaptions(map), shown);

    // Back on the canvas the selection stays, and it is what Ctrl+A selects there.
    h.Key(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(h.Cntr()->IsMindMapViewActive());
    QCOMPARE(SelectedCaptions(map), shown);
    {
        TmtUpdateScope scope(map);
        map->SelectSingleGlyph(TopicNamed(root, QStringLiteral("C")));
    }
    h.Canvas()->setFocus();
    h.Key(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(SelectedCaptions(map), shown);
}

BRC_TEST_MAIN_WIDGETS(TestWholeMapSelection)
#include "tst_wholeMapSelection.moc"
