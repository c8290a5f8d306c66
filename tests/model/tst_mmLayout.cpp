// Layout managers: vertical stacking and spreading, horizontal placement,
// overlaps, hidden children, arrangements kept inside a bracket, the side of
// a new child, parent-link end points and the drop position of a dragged topic.

#include "BrcTest.h"
#include "mmMapTestHelpers.h"

#include "model/layout/mmLayoutManagerU.h"
#include "model/map/mtDrawingDocU.h"
#include "model/settings/AppSettingU.h"

#include <cmath>

using mmtest::TMap;

// Slots with a matching _data slot run once for each row of that table. Each slot builds its own
// small map, gives topics chosen sizes, and checks where the layout managers put them. When adding
// a case, prefer distances from a parent or sibling to absolute coordinates, because an
// arrangement may re-centre the whole map on its page.
class TestLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loneChildTakesTopOfBlock_data();
    void loneChildTakesTopOfBlock();
    void sparseChildrenSpreadOverBlock();
    void ordinaryParentDoesNotSpread();
    void hiddenChildrenTakeNoSpace();
    void overlapPushesChildDown_data();
    void overlapPushesChildDown();
    void leftOverlapPushesChildUp();
    void mainTopicParentSpacingShrinksWithDistance();
    void childNeverStartsLeftOfParentCentre();
    void subtreeHeightsStackBranches();
    void arrangementInsideBracketRunsOnceAtEnd();
    void parentWithoutPositionAbandonsSilently();
    void newTopicSide_data();
    void newTopicSide();
    void parentLinkEndPoints();
    void dropOnLeftHalfWithoutLeftChildren();
    void dropSubTopicOnOtherSideRefused();
    void dropBelowSiblingMovesAfterIt();
    void managersAreSingleInstances();
};

// The rows show that a lone child is not centred on its parent but starts at one end of a minimum
// block. On the right it hangs from the top edge, 3.5 / 2 = 1.75 above the centre. On the left it
// stands on the bottom edge, so its top is at 1.75 - 0.5 = 1.25 below the centre.
void TestLayout::loneChildTakesTopOfBlock_data()
{
    QTest::addColumn<bool>("floating");
    QTest::addColumn<int>("side");
    QTest::addColumn<float>("expectedTop");
    // Child top relative to the parent's centre; block 3.5 (root) or 2.5
    // (floating); child 0.5 high.
    QTest::newRow("root right") << false << int(msRight) << -1.75f;
    QTest::newRow("root left ends below centre") << false << int(msLeft) << 1.75f - 0.5f;
    QTest::newRow("floating right") << true << int(msRight) << -1.25f;
}

void TestLayout::loneChildTakesTopOfBlock()
{
    QFETCH(bool, floating);
    QFETCH(int, side);
    QFETCH(float, expectedTop);
    TMap m;
    TmmTopic* parent = floating ? m.Floating(5, 5) : m.Root;
    TmmTopic* child = m.Child(parent, TmmTopicSide(side));
    m.Arrange(parent);
    QCOMPARE(child->GetTop() - parent->GetMidY(), expectedTop);
}

void TestLayout::sparseChildrenSpreadOverBlock()
{
    // Three bands of 0.2 with 0.2 gaps: a block of 1.0, spread to 3.5 with
    // gaps grown by (3.5 - 1.0) / 2 = 1.25.
    TMap m(0.2f);
    TmmTopic* a = m.Child(m.Root, msRight, 0.2f);
    TmmTopic* b = m.Child(m.Root, msRight, 0.2f);
    TmmTopic* c = m.Child(m.Root, msRight, 0.2f);
    m.Arrange(m.Root);
    QCOMPARE(a->GetTop() - m.Root->GetMidY(), -1.75f);
    QCOMPARE(b->GetTop() - a->GetBottom(), 0.2f + 1.25f);
    QCOMPARE(c->GetTop() - b->GetBottom(), 0.2f + 1.25f);
    // Bands and grown gaps must fill the block exactly: 3 * 0.2 + 2 * 1.45 = 3.5, so the last
    // bottom is as far below the centre as the first top is above it.
    QCOMPARE(c->GetBottom() - m.Root->GetMidY(), 1.75f);
}

// Unlike the root and a floating topic, a main topic has no minimum block. Its two children take
// 0.2 + 0.1 + 0.2 = 0.5 and are centred on it, with the plain gap between them.
void TestLayout::ordinaryParentDoesNotSpread()
{
    TMap m(0.2f, 0.1f);
    TmmTopic* main = m.Child(m.Root, msRight);
    // The main topic needs a place first, since its children are then centred on its middle.
    m.Arrange(m.Root);
    TmmTopic* a = m.Child(main, msRight, 0.2f);
    TmmTopic* b = m.Child(main, msRight, 0.2f);
    m.Arrange(main);
    QCOMPARE(b->GetTop() - a->GetBottom(), 0.1f);
    QCOMPARE((a->GetTop() + b->GetBottom()) / 2, main->GetMidY());
}

void TestLayout::hiddenChildrenTakeNoSpace()
{
    TMap m(0.2f, 0.1f);
    TmmTopic* main = m.Child(m.Root, msRight);
    m.Arrange(m.Root);
    TmmTopic* a = m.Child(main, msRight, 0.2f);
    // Stands between the two visible children and is taller than both. If it were counted, C would
    // start 0.1 + 0.7 + 0.1 = 0.9 below A instead of 0.1.
    TmmTopic* hidden = m.Child(main, msRight, 0.7f);
    TmmTopic* c = m.Child(main, msRight, 0.2f);
    hidden->SetVisibleInFilter(false);
    // A marker value far from any place the arrangement would choose, so the last check shows that
    // a hidden topic's position is not written at all.
    hidden->SetTop(42);
    m.Arrange(main);
    QCOMPARE(c->GetTop() - a->GetBottom(), 0.1f);
    QCOMPARE(hidden->GetTop(), 42.0f);
}

void TestLayout::overlapPushesChildDown_data()
{
    QTest::addColumn<float>("grandchildShift");
    QTest::addColumn<float>("ownExtra");
    QTest::addColumn<float>("expectedTop");
    QTest::addColumn<float>("expectedExtra");
    // Main topic centre 5.25; A and B 0.4 high, gap 0.1: A at 4.8, B's band
    // starts at 5.3. A's child G (0.4) is shifted by its own extra spacing.
    QTest::newRow("no overlap") << -0.2f << 0.0f << 5.3f << 0.0f;
    // G covers 5.1 to 5.5 and so reaches 0.2 past B's start at 5.3. B goes down to 5.55, leaving
    // the 0.05 clearance below G, and its own extra spacing stays 0 because the clash comes from
    // A's branch.
    QTest::newRow("overlap 0.2") << 0.3f << 0.0f << 5.3f + 0.2f + 0.05f << 0.0f;
    // B's own -0.5 pulls its band 0.4 into A's: pushed back by 0.4 + 0.05,
    // and its extra spacing raised by the overlap.
    QTest::newRow("negative extra raised") << -0.2f << -0.5f << 4.8f + 0.4f + 0.05f << -0.1f;
}

void TestLayout::overlapPushesChildDown()
{
    QFETCH(float, grandchildShift);
    QFETCH(float, ownExtra);
    QFETCH(float, expectedTop);
    QFETCH(float, expectedExtra);
    TMap m(0.2f, 0.1f, 0.05f);
    TmmTopic* main = m.Child(m.Root, msRight);
    TMap::Place(main, 8, 5, 1, 0.5f);
    TmmTopic* a = m.Child(main, msRight, 0.4f);
    TmmTopic* b = m.Child(main, msRight, 0.4f);
    TmmTopic* g = m.Child(a, msRight, 0.4f);
    g->SetExtraSiblingSpacing(grandchildShift);
    b->SetExtraSiblingSpacing(ownExtra);
    m.Arrange(main);
    // Positions relative to the main topic's centre (the page may re-centre the map).
    const float dy = main->GetMidY() - 5.25f;
    // A stays at 4.8 in every row: neither G's shift nor B's extra spacing changes the height from
    // which the block is centred, 0.4 + 0.1 + 0.4 = 0.9, half of it above 5.25.
    QCOMPARE(a->GetTop() - dy, 4.8f);
    QCOMPARE(g->GetTop() - dy, 4.8f + grandchildShift);
    QCOMPARE(b->GetTop() - dy, expectedTop);
    // An absolute tolerance, because QCOMPARE on floats is relative and would reject the smallest
    // rounding error where 0 is expected.
    QVERIFY(std::fabs(b->GetExtraSiblingSpacing() - expectedExtra) < 1e-5f);
}

void TestLayout::leftOverlapPushesChildUp()
{
    // The mirror image: left children stack upwards from the bottom of the block.
    TMap m(0.2f, 0.1f, 0.05f);
    TmmTopic* main = m.Child(m.Root, msLeft);
    TMap::Place(main, 1, 5, 1, 0.5f);
    TmmTopic* a = m.Child(main, msLeft, 0.4f);
    TmmTopic* b = m.Child(main, msLeft, 0.4f);
    TmmTopic* g = m.Child(a, msLeft, 0.4f);
    g->SetExtraSiblingSpacing(0.3f); // lifts G 0.3 above A's band
    m.Arrange(main);
    QCOMPARE(a->GetBottom(), main->GetMidY() + 0.45f);
    QCOMPARE(g->GetTop(), a->GetTop() - 0.3f);
    // With the main topic's centre at 5.25, A covers 5.3 to 5.7 and G 5.0 to 5.4. B would end at
    // 5.2, which overlaps G by 0.2, so it is lifted to end at 5.2 - 0.2 - 0.05 = 4.95.
    const float naiveBottom = a->GetTop() - 0.1f;
    const float overlap = naiveBottom - g->GetTop();
    QVERIFY(overlap > 0);
    QCOMPARE(b->GetBottom(), naiveBottom - overlap - 0.05f);
}

void TestLayout::mainTopicParentSpacingShrinksWithDistance()
{
    TMap m(0.2f);
    m.Map->SetMainTopicStdParentSpacing(1.5f);
    TmmTopic* a = m.Child(m.Root, msRight, 0.5f);
    TmmTopic* b = m.Child(m.Root, msRight, 0.5f);
    m.Arrange(m.Root);
    const float rootRight = m.Root->GetRight();
    // The two bands and their gap need 1.2 and are spread to 3.5, which puts the middles 1.5 above
    // and below the root's. A third of that distance comes off the spacing: 1.5 - 1.5 / 3 = 1.0.
    for (TmmTopic* t : { a, b }) {
        const float d = std::fabs(t->GetMidY() - m.Root->GetMidY());
        QCOMPARE(t->GetLeft(), rootRight + 1.5f - d / 3);
    }
    // Both 1.5 inch from the centre: both 0.5 inch closer than level with it.
    QCOMPARE(a->GetLeft(), rootRight + 1.0f);
}

void TestLayout::childNeverStartsLeftOfParentCentre()
{
    TMap m(0.2f, 0.1f);
    TmmTopic* main = m.Child(m.Root, msRight);
    TMap::Place(main, 10, 5, 2, 0.5f);
    TmmTopic* a = m.Child(main, msRight, 0.2f);
    // Far more than the normal spacing, so without the limit the child would land left of its
    // parent. The limit holds it 0.1 right of the parent's middle, whatever the extra spacing asks
    // for.
    a->SetExtraParentSpacing(-5);
    m.Arrange(main);
    QCOMPARE(a->GetLeft(), main->GetMidX() + 0.1f);
    TmmTopic* l = m.Child(m.Root, msLeft);
    TMap::Place(l, 1, 5, 2, 0.5f);
    TmmTopic* la = m.Child(l, msLeft, 0.2f, 1.5f);
    la->SetExtraParentSpacing(-5);
    m.Arrange(l);
    // On the left the limit applies to the child's right edge, which stays 0.1 left of the
    // parent's middle. Its width of 1.5 is subtracted as well to get the left edge.
    QCOMPARE(la->GetLeft(), l->GetMidX() - 1.5f - 0.1f);
}

void TestLayout::subtreeHeightsStackBranches()
{
    // Two main topics with 3 and 1 sub-topics: the first band is as tall as
    // its sub-topics with their gaps, and the branches do not overlap.
    TMap m(0.2f, 0.1f);
    TmmTopic* a = m.Child(m.Root, msRight, 0.3f);
    TmmTopic* b = m.Child(m.Root, msRight, 0.3f);
    for (int i = 0; i < 3; ++i)
        m.Child(a, msRight, 0.4f);
    m.Child(b, msRight, 0.4f);
    m.Arrange(m.Root);
    // The sub-topics need 3 * 0.4 + 2 * 0.1 = 1.4, more than A's own 0.3, so they set the height
    // of the band and A is centred on them.
    const float bandA = 3 * 0.4f + 2 * 0.1f;
    TmmTopic* firstA = a->GetFirstChild();
    TmmTopic* lastA = firstA->GetNextSibling()->GetNextSibling();
    QCOMPARE(lastA->GetBottom() - firstA->GetTop(), bandA);
    QCOMPARE(a->GetMidY(), (firstA->GetTop() + lastA->GetBottom()) / 2);
    QVERIFY(b->GetFirstChild()->GetTop() >= lastA->GetBottom());
    QCOMPARE(firstA->GetLeft(), a->GetRight() + m.Map->GetSubTopicStdParentSpacing());
}

void TestLayout::arrangementInsideBracketRunsOnceAtEnd()
{
    TMap m;
    TmmTopic* child = m.Child(m.Root, msRight);
    // A known wrong place: the child can only leave it when an arrangement really runs, which
    // shows whether the calls inside the bracket were held back.
    child->SetTop(0);
    {
        TmtUpdateScope scope(m.Map.get());
        m.Arrange(m.Root);
        QCOMPARE(child->GetTop(), 0.0f); // kept for the end of the bracket
        m.Arrange(m.Root);
    }
    QCOMPARE(child->GetTop() - m.Root->GetMidY(), -1.75f);
    // A query that reads positions runs the kept arrangement first.
    TmtUpdateScope scope(m.Map.get());
    m.Root->SetTop(m.Root->GetTop() + 1);
    m.Arrange(m.Root);
    // The middle of the child, which is 0.5 high, worked out from the root rather than read from
    // the child, so the expected point does not depend on whether the kept arrangement has already
    // run.
    const float y = m.Root->GetMidY() - 1.75f + 0.25f;
    QCOMPARE(m.Map->GetGlyphAtPt(child->GetLeft() + 0.5f, y), static_cast<TmtGlyph*>(child));
}

void TestLayout::parentWithoutPositionAbandonsSilently()
{
    TMap m;
    TmmTopic* main = m.Child(m.Root, msRight);
    TmmTopic* sub = m.Child(main, msRight);
    TMap::Place(main, 8, 5, 1, 0.5f);
    // Taking away one coordinate is enough to make the root count as not placed. Main keeps the
    // place it was given above, so only its parent's missing position can stop the arrangement.
    m.Root->SetLeft(EmptyFloat);
    sub->SetTop(1);
    m.Map->SetEnableAutoArrangeLayout(true);
    m.Arrange(main); // the parent of main was never placed
    QCOMPARE(sub->GetTop(), 1.0f);
    // Giving up early must not leave automatic arrangement switched off, or later edits would no
    // longer be laid out.
    QVERIFY(m.Map->GetEnableAutoArrangeLayout());
}

// A tie, including an empty root, goes to the right; the left is chosen in the row where it has
// fewer children.
void TestLayout::newTopicSide_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("expected");
    QTest::newRow("2 left, 2 right") << 2 << 2 << int(msRight);
    QTest::newRow("1 left, 2 right") << 1 << 2 << int(msLeft);
    QTest::newRow("none") << 0 << 0 << int(msRight);
}

void TestLayout::newTopicSide()
{
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(int, expected);
    TMap m;
    for (int i = 0; i < left; ++i)
        m.Child(m.Root, msLeft);
    for (int i = 0; i < right; ++i)
        m.Child(m.Root, msRight);
    // A hidden child does not count.
    m.Child(m.Root, msRight)->SetVisibleInFilter(false);
    QCOMPARE(int(TmmFullMapLayoutMgr::Instance()->GetNewTopicSide(m.Root)), expected);
    // Below a main topic the full map manager keeps the parent's side, with no balancing. The
    // one-sided managers answer with their own side even when the parent stands on the other one.
    TmmTopic* leftMain = m.Child(m.Root, msLeft);
    QCOMPARE(TmmFullMapLayoutMgr::Instance()->GetNewTopicSide(leftMain), msLeft);
    QCOMPARE(TmmRightMapLayoutMgr::Instance()->GetNewTopicSide(leftMain), msRight);
    QCOMPARE(TmmLeftMapLayoutMgr::Instance()->GetNewTopicSide(m.Root), msLeft);
}

// A parent link has its source end at the child and its target end at the parent. At the root it
// runs to the middle of the frame; at another parent it stops outside the frame, half a folding
// box from the edge.
void TestLayout::parentLinkEndPoints()
{
    TMap m;
    TmmTopic* main = m.Child(m.Root, msRight);
    TmmTopic* sub = m.Child(main, msRight);
    TMap::Place(main, 9, 5, 1, 0.5f);
    TMap::Place(sub, 11, 5, 1, 0.5f);
    const TFloatRect rf = m.Root->GetFrameRectF();
    const TFloatRect mf = main->GetFrameRectF();
    const TFloatRect sf = sub->GetFrameRectF();
    const TFloatPoint toRoot = main->GetParentLink()->GetTargetPoint();
    QCOMPARE(toRoot.X, (rf.Left + rf.Right) / 2);
    QCOMPARE(toRoot.Y, (rf.Top + rf.Bottom) / 2);
    const TFloatPoint atMain = main->GetParentLink()->GetSourcePoint();
    QCOMPARE(atMain.X, mf.Left);
    QCOMPARE(atMain.Y, (mf.Top + mf.Bottom) / 2);
    const float f = GetAppSetting().TopicFoldingRectSize;
    QCOMPARE(sub->GetParentLink()->GetTargetPoint().X, mf.Right + f / 2);
    // An underlined topic is joined at its bottom line instead of half way up. The horizontal end
    // is compared with the frame taken before the change, since it must stay at the same left
    // edge.
    sub->SetFrameType(sftUnderLine);
    TMap::Place(sub, 11, 5, 1, 0.5f);
    QCOMPARE(sub->GetParentLink()->GetSourcePoint().Y, sub->GetFrameRectF().Bottom);
    QCOMPARE(sub->GetParentLink()->GetSourcePoint().X, sf.Left);
}

void TestLayout::dropOnLeftHalfWithoutLeftChildren()
{
    TMap m;
    TmmTopic* a = m.Child(m.Root, msRight);
    TmmTopic* b = m.Child(m.Root, msRight);
    m.Arrange(m.Root);
    m.Map->SelectSingleGlyph(a);
    TmmTopic* prev = nullptr;
    // Starts on the side where the topic already is, so the left side found below must have been
    // written by the call.
    TmmTopicSide side = msRight;
    const bool changed = a->GetParentTopic()->GetChildLayoutMgr()->Should_PrevSibling_or_Side_Change(
        a, m.Root->GetLeft(), m.Root->GetMidY(), prev, side);
    QVERIFY(changed);
    QCOMPARE(side, msLeft);
    QCOMPARE(prev, b); // the last right child that is not selected
}

// A sub-topic follows its main topic's side, so a drop point beyond the main topic's other edge
// gives no new position. Only children of the root change side by being dragged across, as the
// test above does.
void TestLayout::dropSubTopicOnOtherSideRefused()
{
    TMap m;
    TmmTopic* main = m.Child(m.Root, msRight);
    TmmTopic* sub = m.Child(main, msRight);
    m.Arrange(m.Root);
    TmmTopic* prev = nullptr;
    TmmTopicSide side = msRight;
    QVERIFY(!main->GetChildLayoutMgr()->Should_PrevSibling_or_Side_Change(
        sub, main->GetLeft() - 1, main->GetMidY(), prev, side));
}

void TestLayout::dropBelowSiblingMovesAfterIt()
{
    TMap m;
    TmmTopic* a = m.Child(m.Root, msRight);
    TmmTopic* b = m.Child(m.Root, msRight);
    TmmTopic* c = m.Child(m.Root, msRight);
    m.Arrange(m.Root);
    m.Map->SelectSingleGlyph(a);
    TmmTopic* prev = nullptr;
    // Deliberately the wrong side: the right map manager has to overwrite it with its own.
    TmmTopicSide side = msLeft;
    auto* right = TmmRightMapLayoutMgr::Instance();
    QVERIFY(right->Should_PrevSibling_or_Side_Change(a, 20, c->GetBottom() + 1, prev, side));
    QCOMPARE(prev, c);
    QCOMPARE(side, msRight);
    // Dropped above B it stays where it is.
    QVERIFY(!right->Should_PrevSibling_or_Side_Change(a, 20, b->GetTop(), prev, side));
    // The previous sibling is written even when the answer is false: it held C from the call
    // before and is now null, meaning first place. A is the dragged, selected topic and does not
    // count as its own predecessor.
    QCOMPARE(prev, static_cast<TmmTopic*>(nullptr));
}

void TestLayout::managersAreSingleInstances()
{
    QCOMPARE(TmmFullMapLayoutMgr::Instance(), TmmFullMapLayoutMgr::AccessInstance(0));
    QCOMPARE(mmLayoutMgrForChildLayout(mclRightMap), TmmRightMapLayoutMgr::Instance());
    // Not every child layout has a manager, so callers of this lookup must be ready for null. An
    // index out of range given to AccessInstance throws instead.
    QCOMPARE(mmLayoutMgrForChildLayout(mclFullTree), static_cast<TmmLayoutMgr*>(nullptr));
    QVERIFY_THROWS_EXCEPTION(Exception, TmmLeftMapLayoutMgr::AccessInstance(3));
}

BRC_TEST_MAIN(TestLayout)
#include "tst_mmLayout.moc"
