// Topic folding and visibility, and what a topic does for the layout:
// relationship lines that follow moves and size changes, spacing and extents.

#include "BrcTest.h"
#include "mmTestTopicMap.h"

#include "model/glyphs/TmmExtraLink.h"
#include "platform/mtExceptions.h"

namespace {
// A relationship line from aSource to aTarget with its ends and control points set.
TmmExtraLink* FoldingLine(TTopicTestMap& map, TmmTopic* aSource, TmmTopic* aTarget, TFloatPoint aSourceCtrl,
    TFloatPoint aTargetCtrl)
{
    // The line points to its two topics and is also registered with each of them, so that it can
    // be reached from either end.
    auto* link = new TmmExtraLink(&map);
    link->SetSourceGlyph(aSource);
    link->SetTargetGlyph(aTarget);
    aSource->AddExtraLink(link);
    aTarget->AddExtraLink(link);
    // The ends are computed from the topics' present frames, so the topics have to be placed
    // before this is called. They run from the source's right side to the target's left side,
    // wherever the topics lie. Control points are absolute map positions, not offsets.
    link->SetSourcePoint(aSource->GetRightMidPoint());
    link->SetTargetPoint(aTarget->GetLeftMidPoint());
    link->SetSourceCtrlPoint(aSourceCtrl);
    link->SetTargetCtrlPoint(aTargetCtrl);
    return link;
}

// Sums such as 0.3f + 0.05f + 0.3f are not exact in float, so values are compared with a small
// absolute tolerance.
bool Near(float a, float b) { return qAbs(a - b) < 1e-5f; }
} // namespace

// The tests share no state: each one builds its own small map, so they can run alone or in any
// order.
class TestTopicFolding : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void collapsingUnselectsAndHides()
    {
        TTopicTestMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* a = map.AddChild(root, QStringLiteral("A"));
        TmmTopic* b = map.AddChild(a, QStringLiteral("B"));
        map.SelectSingleGlyph(b);
        // The map remembers the topic near the mouse. Folding A has to clear that as well as the
        // selection, or the map would go on referring to a hidden topic.
        map.SetMouseNearTopic(b);
        QVERIFY(b->GetIsSelected());
        a->SetIsExpanded(false);
        QVERIFY(!b->GetIsSelected());
        QVERIFY(!b->GetIsVisible());
        QVERIFY(!b->GetVisibleInFolding());
        QCOMPARE(map.GetMouseNearTopic(), nullptr);
        a->SetIsExpanded(true);
        QVERIFY(b->GetIsVisible());
        // Unfolding brings back visibility but not the selection that was lost on folding.
        QVERIFY(!b->GetIsSelected());
    }

    void expandingKeepsCollapsedBranchesFolded()
    {
        TTopicTestMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* a = map.AddChild(root, QStringLiteral("A"));
        TmmTopic* b = map.AddChild(a, QStringLiteral("B"));
        TmmTopic* c = map.AddChild(b, QStringLiteral("C"));
        TmmTopic* d = map.AddChild(c, QStringLiteral("D"));
        // The order matters: A is folded first, so B is already hidden when its own state changes.
        a->SetIsExpanded(false);
        b->SetIsExpanded(false);
        // B is hidden by A: expanding or folding it changes no visibility below.
        QVERIFY(!c->GetVisibleInFolding());
        a->SetIsExpanded(true);
        // Unfolding A shows its child B but stops there, because B is still folded. C and D appear
        // only once B is unfolded too.
        QVERIFY(b->GetIsVisible());
        QVERIFY(!c->GetIsVisible());
        QVERIFY(!d->GetIsVisible());
        b->SetIsExpanded(true);
        QVERIFY(c->GetIsVisible() && d->GetIsVisible());
    }

    void expandingAHiddenTopicShowsNothingUntilItsAncestorUnfolds()
    {
        TTopicTestMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* a = map.AddChild(root, QStringLiteral("A"));
        TmmTopic* b = map.AddChild(a, QStringLiteral("B"));
        TmmTopic* c = map.AddChild(b, QStringLiteral("C"));
        b->SetIsExpanded(false);
        a->SetIsExpanded(false);
        // Changes B's own state while A still hides it. C stays hidden for now, but the state is
        // remembered, so unfolding A alone is enough to show C.
        b->SetIsExpanded(true);
        QVERIFY(!c->GetVisibleInFolding());
        a->SetIsExpanded(true);
        QVERIFY(c->GetIsVisible());
    }

    void filterAndFoldingAreSeparate()
    {
        TTopicTestMap map;
        TmmTopic* t = map.NewTopic(QStringLiteral("t"));
        t->SetVisibleInFilter(false);
        QVERIFY(!t->GetIsVisible());
        // Visibility is kept as two separate flags, and the argument selects which of them must
        // hold. Filtered out but not folded away, the topic passes for voInFolding and fails for
        // both together. With 0 no condition is left, so the answer is true.
        QVERIFY(t->GetVisibility(voInFolding));
        QVERIFY(!t->GetVisibility(voInFilter | voInFolding));
        QVERIFY(t->GetVisibility(0));
        // Overall visibility follows from the two flags, so setting it directly is an error that
        // throws.
        QVERIFY_THROWS_EXCEPTION(EAssertionFailed, t->SetIsVisible(true));
    }

    void relationshipLinesFollowVisibility()
    {
        TTopicTestMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* a = map.AddChild(root, QStringLiteral("A"));
        TmmTopic* b = map.AddChild(root, QStringLiteral("B"));
        TmmTopic* c = map.AddChild(root, QStringLiteral("C"));
        TmmExtraLink* ab = FoldingLine(map, a, b, { 3, -2 }, { 3, -3 });
        TmmExtraLink* ac = FoldingLine(map, a, c, { 3, -2 }, { 3, -3 });
        c->SetVisibleInFilter(false);
        QVERIFY(!ac->GetIsVisible());
        a->SetVisibleInFilter(false);
        QVERIFY(!ab->GetIsVisible());
        // A line shows only while both its topics do. Showing A again brings back the line to B,
        // but the one to C stays hidden because C is still filtered out.
        a->SetVisibleInFilter(true);
        QVERIFY(ab->GetIsVisible());
        QVERIFY(!ac->GetIsVisible());
    }

    void expandChildByLevels()
    {
        TTopicTestMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* m1 = map.AddChild(root, QStringLiteral("m1"));
        TmmTopic* m2 = map.AddChild(root, QStringLiteral("m2"));
        TmmTopic* s = map.AddChild(m1, QStringLiteral("s"));
        map.AddChild(s, QStringLiteral("g"));
        // The argument is the number of levels to unfold. 1 opens the root but folds m1 and m2, so
        // s is hidden; -1 opens every level down to the topic below s; 0 folds the root itself.
        root->ExpandChild(1);
        QVERIFY(root->GetIsExpanded());
        QVERIFY(!m1->GetIsExpanded() && !m2->GetIsExpanded());
        QVERIFY(m1->GetIsVisible() && !s->GetIsVisible());
        root->ExpandChild(-1);
        QVERIFY(m1->GetIsExpanded() && s->GetIsExpanded());
        QVERIFY(s->GetFirstChild()->GetIsVisible());
        root->ExpandChild(0);
        QVERIFY(!root->GetIsExpanded() && !m1->GetIsVisible());
    }

    void parentsOfATopicUnfold()
    {
        TTopicTestMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* a = map.AddChild(root, QStringLiteral("A"));
        TmmTopic* b = map.AddChild(a, QStringLiteral("B"));
        TmmTopic* c = map.AddChild(b, QStringLiteral("C"));
        b->SetIsExpanded(false);
        a->SetIsExpanded(false);
        // C is hidden by two folded ancestors, so unfolding just its parent B would not be enough.
        c->EnsureAllParentIsExpanded();
        QVERIFY(a->GetIsExpanded() && b->GetIsExpanded());
        QVERIFY(c->GetIsVisible());
    }

    void heightIncludingChildren()
    {
        TTopicTestMap map;
        map.SubSibling = 0.05f;
        TmmTopic* root = map.AddRoot();
        TmmTopic* m = map.AddChild(root, QStringLiteral("m"));
        TmmTopic* c1 = map.AddChild(m, QStringLiteral("c1"));
        TmmTopic* c2 = map.AddChild(m, QStringLiteral("c2"));
        TmmTopic* hidden = map.AddChild(m, QStringLiteral("hidden"));
        hidden->SetVisibleInFilter(false);
        c1->SetHeight(0.3f);
        c2->SetHeight(0.3f);
        m->SetHeight(0.2f);
        // The result is the larger of the topic's own height and that of its visible children with
        // the spacing between them: 0.3 + 0.05 + 0.3 = 0.65, against 0.2. With a height of 0.9,
        // further down, the topic itself wins.
        QVERIFY(Near(m->GetHeightIncludeChild(false, false, false, false), 0.65f));
        m->SetHeight(0.9f);
        QVERIFY(Near(m->GetHeightIncludeChild(false, false, false, false), 0.9f));
        m->SetHeight(0.2f);
        hidden->SetHeight(0.4f);
        // The third argument counts hidden children as well, which adds another gap and 0.4, for
        // 1.1 in all.
        QVERIFY(
            Near(m->GetHeightIncludeChild(false, false, true, false), 0.3f + 0.05f + 0.3f + 0.05f + 0.4f));
        // The second argument adds the extra sibling spacing: 0.65 + 0.1 = 0.75. The hidden child
        // is left out again.
        c1->SetExtraSiblingSpacing(0.1f);
        QVERIFY(Near(m->GetHeightIncludeChild(false, true, false, false), 0.75f));
        // A hidden topic takes up no room, although its own height is 0.4, unless hidden ones are
        // asked for.
        QCOMPARE(hidden->GetHeightIncludeChild(false, false, false, false), 0.0f);
    }

    void arrangingAnUnplacedTopicDoesNothing()
    {
        TTopicTestMap map;
        map.AutoArrange = true;
        // Created directly, not through the map's helpers, so the topic has no place in the tree.
        // Arranging it has to return and leave the map's AutoArrange switched on.
        auto* t = new TmmTopic(&map);
        t->ArrangeSubtopicLayout(msAllSide, true, true, true);
        QVERIFY(map.AutoArrange);
    }

    void movingDragsTheLineEndAtThisTopic()
    {
        TTopicTestMap map;
        TmmTopic* a = map.NewTopic(QStringLiteral("A"), 0, 0);
        TmmTopic* b = map.NewTopic(QStringLiteral("B"), 4, 0);
        TmmExtraLink* link = FoldingLine(map, a, b, { 2, -1 }, { 3, -1 });
        const TFloatPoint src = link->GetSourcePoint();
        const TFloatPoint dst = link->GetTargetPoint();
        // Moves A by 1, so the source end and its control point follow, the latter from 2 to 3.
        // The target's control point was at 3 from the start and must not move.
        a->SetLeft(1);
        QVERIFY(Near(link->GetSourcePoint().X, src.X + 1));
        QVERIFY(Near(link->GetSourceCtrlPoint().X, 3));
        QVERIFY(Near(link->GetTargetPoint().X, dst.X));
        QVERIFY(Near(link->GetTargetCtrlPoint().X, 3));
        b->SetTop(0.5f);
        QVERIFY(Near(link->GetTargetPoint().Y, dst.Y + 0.5f));
        // B went down by 0.5, which takes its control point from -1 to -0.5, while the one at A
        // keeps its -1.
        QVERIFY(Near(link->GetTargetCtrlPoint().Y, -0.5f));
        QVERIFY(Near(link->GetSourceCtrlPoint().Y, -1));
    }

    void growingMovesControlPointsBesideOrBelow()
    {
        TTopicTestMap map;
        TmmTopic* a = map.NewTopic(QStringLiteral("A"), 0, 0);
        TmmTopic* b = map.NewTopic(QStringLiteral("B"), 4, 0);
        TmmTopic* c = map.NewTopic(QStringLiteral("C"), 0, -4);
        TmmExtraLink* right = FoldingLine(map, a, b, { 2, 0.25f }, { 3, 0.25f });
        TmmExtraLink* above = FoldingLine(map, a, c, { 0.5f, -1 }, { 0.5f, -2 });
        a->SetHeight(0.7f);
        // The height grows from 0.5 to 0.7 at the bottom edge, so the control point beside the
        // topic goes down by the same 0.2, from 0.25 to 0.45. The one above the topic, at -1, is
        // not affected.
        QVERIFY(Near(right->GetSourceCtrlPoint().Y, 0.45f));
        QVERIFY(Near(above->GetSourceCtrlPoint().Y, -1));
        // The ends follow their control points onto the new frame.
        QVERIFY(Near(right->GetSourcePoint().X, a->GetLeft() + a->GetWidth() - 0.032f));
        // Widening moves points right of the topic, not those on its left.
        TmmTopic* d = map.NewTopic(QStringLiteral("D"), -4, 0);
        TmmExtraLink* left = FoldingLine(map, a, d, { -1, 0.25f }, { -2, 0.25f });
        a->SetWidth(1.5f);
        // The left edge stays in place and the width grows by 0.5, so the point on the right goes
        // from 2 to 2.5.
        QVERIFY(Near(right->GetSourceCtrlPoint().X, 2.5f));
        QVERIFY(Near(left->GetSourceCtrlPoint().X, -1));
    }

    void spacingAndExtents()
    {
        TTopicTestMap map;
        TmmTopic* root = map.AddRoot();
        TmmTopic* m = map.AddChild(root, QStringLiteral("m"), msRight);
        TmmTopic* s = map.AddChild(m, QStringLiteral("s"), msRight);
        // Spacing depends on depth: children of the root use the main values, deeper topics the
        // sub values.
        QCOMPARE(m->GetStdSiblingSpacing(), map.MainSibling);
        QCOMPARE(s->GetStdSiblingSpacing(), map.SubSibling);
        // Places the main topic well below the root. At this distance its standard parent spacing
        // comes out 1.0 smaller than MainParent.
        m->SetTop(root->GetTop() + 3);
        QVERIFY(Near(m->GetStdParentSpacing(), map.MainParent - 1.0f));
        QCOMPARE(s->GetStdParentSpacing(), map.SubParent);
        // The minimum is negative: half the root's width may be taken back from the gap.
        QCOMPARE(m->GetMinParentSpacing(), -root->GetWidth() / 2);
        s->SetTop(20);
        // The lowest bottom covers the branch, not just the topic: s starts at 20 and is 0.5 high.
        // Once m is folded, only m's own bottom counts, unless true is passed to include folded
        // children.
        QCOMPARE(m->GetLowestBottom(false), 20.5f);
        m->SetIsExpanded(false);
        QCOMPARE(m->GetLowestBottom(false), m->GetTop() + m->GetHeight());
        QCOMPARE(m->GetLowestBottom(true), 20.5f);
        m->SetExtraParentSpacing(0.2f);
        // The topic is on the right, so its parent lies to the left and the extra parent spacing
        // widens the rectangle on that side.
        QVERIFY(Near(m->GetRect(true, false).Left, m->GetLeft() - 0.2f));
    }
};

BRC_TEST_MAIN(TestTopicFolding)
#include "tst_TmmTopicFolding.moc"
