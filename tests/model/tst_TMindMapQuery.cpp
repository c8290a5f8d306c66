// Queries of the mind map: hit tests (relationship lines before topics, the
// folding button, hidden glyphs), the rubber band, the nearest topic, lists
// and the spatial index kept up to date with moves and removals.

#include "BrcTest.h"
#include "mmMapTestHelpers.h"

#include "model/glyphs/TmmExtraLink.h"
#include "model/settings/AppSettingU.h"

using mmtest::TMap;

namespace {
// Builds a straight line whose ends are set to the centres of the two topics, not to computed
// default points, so the tests know exactly which coordinates it passes through.
TmmExtraLink* QueryLine(TMindMap* aMap, TmmTopic* aFrom, TmmTopic* aTo)
{
    TmtUpdateScope scope(aMap);
    auto* line = new TmmExtraLink(aMap);
    line->SetSourceGlyph(aFrom);
    line->SetTargetGlyph(aTo);
    aFrom->AddExtraLink(line);
    aTo->AddExtraLink(line);
    line->SetLinkType(eltStraight);
    line->SetSourcePoint(aFrom->GetCenterPoint());
    line->SetTargetPoint(aTo->GetCenterPoint());
    return line;
}
}

class TestMindMapQuery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void relationshipLineHitBeforeTopic();
    void hiddenGlyphsAreNotHit();
    void hiddenTopicsStayOutOfTheSelection_data();
    void hiddenTopicsStayOutOfTheSelection();
    void foldingButtonIsPartOfTopic();
    void hitTestFollowsMovesAndRemovals();
    void rubberBandSelectsTopicsOnly();
    void nearestTopic_data();
    void nearestTopic();
    void topLevelAndLevelLists();
    void pointNearTopic();
};

// The line runs from (2, 1.5) to (2, 5.5), and the topic under it covers x 0.5 to 2.5 and y 3 to
// 4. The point (2, 3.5) lies on both, and the line must win.
void TestMindMapQuery::relationshipLineHitBeforeTopic()
{
    TMap m;
    TmmTopic* a = m.Floating(1, 1);
    TmmTopic* b = m.Floating(1, 5);
    TmmTopic* under = m.Floating(0.5f, 3);
    TmmExtraLink* line = QueryLine(m.Map.get(), a, b); // a vertical line at x = 2 through `under`
    QCOMPARE(m.Map->GetGlyphAtPt(2, 3.5f), static_cast<TmtGlyph*>(line));
    // Hiding the task relations takes the lines out of hit testing, so the topic beneath is found.
    // Task info is listed too because the call replaces the whole set, which holds it by default.
    m.Map->SetHiddenTopicProps(TmmTopicProps { tpTaskInfo, tpTaskRelation });
    QCOMPARE(m.Map->GetGlyphAtPt(2, 3.5f), static_cast<TmtGlyph*>(under));
    QVERIFY(m.Map->GetExtraLinkAtPt({ 2, 3.5f }) == nullptr);
}

void TestMindMapQuery::hiddenGlyphsAreNotHit()
{
    TMap m;
    TmmTopic* a = m.Child(m.Root, msRight);
    TMap::Place(a, 10, 5, 1, 0.5f);
    QCOMPARE(m.Map->GetGlyphAtPt(10.5f, 5.25f), static_cast<TmtGlyph*>(a));
    a->SetVisibleInFolding(false);
    QVERIFY(m.Map->GetGlyphAtPt(10.5f, 5.25f) == nullptr);
    // Far from every glyph the answer is null, just as over a hidden one.
    QVERIFY(m.Map->GetGlyphAtPt(-50, -50) == nullptr);
}

// The topics a caller hands over to be selected (the outline's rows, the
// topics a drag moved) may include some the map hides: those stay out.
void TestMindMapQuery::hiddenTopicsStayOutOfTheSelection_data()
{
    // Both ways of selecting a list have to filter it, so the same test body runs once for each.
    QTest::addColumn<bool>("update"); // UpdateTopicSelection, else SelectGlyphs
    QTest::newRow("update the selection") << true;
    QTest::newRow("select the list") << false;
}

void TestMindMapQuery::hiddenTopicsStayOutOfTheSelection()
{
    QFETCH(bool, update);
    TMap m;
    TmmTopic* shown = m.Child(m.Root, msRight, 0.5f, 1, QStringLiteral("Shown"));
    TmmTopic* folder = m.Child(m.Root, msRight, 0.5f, 1, QStringLiteral("Folder"));
    TmmTopic* folded = m.Child(folder, msRight, 0.5f, 1, QStringLiteral("Folded"));
    TmmTopic* filtered = m.Child(m.Root, msLeft, 0.5f, 1, QStringLiteral("Filtered"));
    {
        TmtUpdateScope scope(m.Map.get());
        // Collapsing the parent hides the child by folding, while the other topic is hidden by the
        // filter: the two reasons for being hidden are both covered.
        folder->SetIsExpanded(false);
        filtered->SetVisibleInFilter(false);
    }
    QVERIFY(!folded->GetIsVisible() && !filtered->GetIsVisible());
    TmtGlyphList chosen(m.Map.get(), false);
    // The shown topic stands between the two hidden ones, so neither the first nor the last entry
    // may simply be taken as the last selected topic.
    for (TmmTopic* t : { folded, shown, filtered })
        chosen.Add(t);
    {
        TmtUpdateScope scope(m.Map.get());
        if (update)
            m.Map->UpdateTopicSelection(&chosen);
        else
            m.Map->SelectGlyphs(&chosen);
    }
    QCOMPARE(m.Map->GetSelectedGlyphs()->Count(), 1);
    QVERIFY(shown->GetIsSelected());
    QVERIFY(!folded->GetIsSelected() && !filtered->GetIsSelected());
    QCOMPARE(m.Map->LastSelectedTopic(), shown);
}

void TestMindMapQuery::foldingButtonIsPartOfTopic()
{
    TMap m;
    TmmTopic* a = m.Child(m.Root, msRight);
    TMap::Place(a, 10, 5, 1, 0.5f);
    m.Child(a, msRight);
    const TFloatRect fold = a->GetFoldingRectF();
    QVERIFY(fold.Right > a->GetRight()); // straddles the right edge
    // The point lies halfway between the topic's right edge and that of the button, so it is
    // outside the topic's own rectangle and can be hit only through the button.
    const float x = (a->GetRight() + fold.Right) / 2;
    const float y = (fold.Top + fold.Bottom) / 2;
    QCOMPARE(m.Map->GetGlyphAtPt(x, y), static_cast<TmtGlyph*>(a));
    QCOMPARE(m.Map->IsPointInAnyTopicFoldingRect(x, y), a);
    // The middle of the topic is a hit on the topic but not on its folding button, so this query
    // returns null there.
    QVERIFY(m.Map->IsPointInAnyTopicFoldingRect(a->GetMidX(), a->GetMidY()) == nullptr);
}

void TestMindMapQuery::hitTestFollowsMovesAndRemovals()
{
    TMap m;
    // The page stays as it is: a topic put back off the page would have the
    // page grow around the content and move it.
    m.Map->SetEnableCheckNeedRecalcPageSize(false);
    TmmTopic* a = m.Child(m.Root, msRight);
    TMap::Place(a, 10, 5, 1, 0.5f);
    QCOMPARE(m.Map->GetGlyphAtPt(10.5f, 5.25f), static_cast<TmtGlyph*>(a)); // builds the index
    // The index exists by now, so it must follow the move unasked: the old place turns empty and
    // the new one answers.
    TMap::Place(a, 30, 30, 1, 0.5f);
    QVERIFY(m.Map->GetGlyphAtPt(10.5f, 5.25f) == nullptr);
    QCOMPARE(m.Map->GetGlyphAtPt(30.5f, 30.25f), static_cast<TmtGlyph*>(a));
    a->Remove(true, true, false);
    QVERIFY(m.Map->GetGlyphAtPt(30.5f, 30.25f) == nullptr);
    // With a null sibling there is no topic to go before. The topic keeps its position from before
    // the removal and must be found there again.
    m.Root->InsertSubTopicBefore(a, nullptr);
    QCOMPARE(m.Map->GetGlyphAtPt(30.5f, 30.25f), static_cast<TmtGlyph*>(a));
    // Glyphs added without any change report (as a loader does) are found too.
    TmmTopic* loaded = nullptr;
    {
        m.Map->SetStatus(dsLoading);
        loaded = new TmmTopic(m.Map.get());
        TMap::Place(loaded, 40, 40, 1, 1);
        // The status goes back before the query, so the lookup has to notice the new glyph
        // although its arrival was not reported.
        m.Map->SetStatus(dsUnmodified);
    }
    QCOMPARE(m.Map->GetGlyphAtPt(40.5f, 40.5f), static_cast<TmtGlyph*>(loaded));
    // Destroying the glyph directly, without Remove, must also take it out of the index; a
    // leftover entry would point to freed memory.
    delete loaded;
    QVERIFY(m.Map->GetGlyphAtPt(40.5f, 40.5f) == nullptr);
}

void TestMindMapQuery::rubberBandSelectsTopicsOnly()
{
    TMap m;
    TmmTopic* a = m.Floating(1, 1);
    TmmTopic* b = m.Floating(1, 5);
    TmmExtraLink* line = QueryLine(m.Map.get(), a, b);
    m.Map->ClearSelection();
    // The band covers x 1.9 to 2.1 between the topics, which end at y 2 and begin at y 5, so it
    // touches nothing but the line at x = 2.
    const TFloatRect overLine { 1.9f, 2.5f, 2.1f, 4.5f };
    m.Map->SetSelectionRect(overLine);
    QCOMPARE(m.Map->GetSelectedGlyphs()->Count(), 0);
    // The line is picked up only by this separate call; setting the rectangle alone selects
    // topics.
    QVERIFY(m.Map->SelectExtraLinkBySelectionRect());
    QCOMPARE(m.Map->GetSelectedExtraLink(), line);
    m.Map->ClearSelection();
    // This rectangle holds the first topic, from (1, 1) to (3, 2); the second starts at y 5 and
    // stays out.
    m.Map->SelectGlyphsInRect({ 0, 0, 4, 2 });
    QCOMPARE(m.Map->GetSelectedTopicCount(), 1);
    QVERIFY(a->GetIsSelected());
}

void TestMindMapQuery::nearestTopic_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("expected"); // index into {none, right1, right2, up}
    QTest::newRow("right: equal distances go to the later one") << int(dirRight) << 2;
    QTest::newRow("up") << int(dirUp) << 3;
    QTest::newRow("left: nothing") << int(dirLeft) << 0;
}

// Both topics on the right have centres 4 in. across and 3 in. up or down from the source, a
// distance of 5 each, and the later one wins. The upper topic is only 2 in. away but does not lie
// to the right.
void TestMindMapQuery::nearestTopic()
{
    QFETCH(int, direction);
    QFETCH(int, expected);
    TMap m;
    TmtUpdateScope scope(m.Map.get());
    TmmTopic* src = m.Floating(0, 10); // 2 x 1: centre (1, 10.5)
    TmmTopic* r1 = m.Floating(4, 7);
    TmmTopic* r2 = m.Floating(4, 13); // same distance as r1
    TmmTopic* up = m.Floating(0, 8);
    // The page is not grown and the content not re-centred at the end of the
    // bracket: the distances stay as placed.
    m.Map->GetChangedTypes().Exclude(ustNeedRecalcPageSize);
    // The central topic is detached and hidden so that it cannot turn up as a nearer candidate
    // than the placed ones.
    m.Map->SetRootTopic(nullptr);
    m.Root->SetVisibleInFolding(false);
    const std::vector<TmmTopic*> candidates { nullptr, r1, r2, up };
    QCOMPARE(m.Map->GetNearestTopic(src, TmmDirection(direction)), candidates[size_t(expected)]);
}

void TestMindMapQuery::topLevelAndLevelLists()
{
    TMap m;
    TmmTopic* a = m.Child(m.Root, msRight);
    m.Child(a, msRight);
    TmmTopic* f = m.Floating(1, 1);
    TmmTopic* hiddenF = m.Floating(1, 3);
    hiddenF->SetVisibleInFilter(false);
    TmmTopicList top(m.Map.get(), false);
    m.Map->GetTopLevelTopicList(&top, voInFilter | voInFolding);
    // The child topic is not top-level, and the second floating topic is filtered out, which
    // leaves the root and one floating topic.
    QCOMPARE(top.ToVector(), (std::vector<TmtGlyph*> { m.Root, f }));
    TmmTopicList level2(m.Map.get(), false);
    // The central topic is level 1, so level 2 holds its direct children and not the topic below
    // a.
    m.Map->GetListbyLevel(&level2, 2);
    QCOMPARE(level2.ToVector(), (std::vector<TmtGlyph*> { a }));
    // One link joins a to the root and one joins its child to a; the floating topics have no
    // parent and add none.
    QCOMPARE(m.Map->GetVisibleParentLinkList()->Count(), 2);
    QVERIFY(m.Map->HasInvisibleTopic());
}

void TestMindMapQuery::pointNearTopic()
{
    TMap m;
    TmmTopic* a = m.Child(m.Root, msRight);
    TMap::Place(a, 10, 5, 1, 0.5f);
    // The reach is measured in floating button widths, turned from pixels into inches. The topic's
    // right edge is at 11: one width beyond it still counts as near, five widths do not.
    const float near = float(GetAppSetting().SmallFloatingButtonsSize()) / float(m.Map->GetDpiX());
    QCOMPARE(m.Map->IsPointNearAnyTopic(11 + near, 5.25f), a);
    QVERIFY(m.Map->IsPointNearAnyTopic(11 + 5 * near, 5.25f) == nullptr);
}

BRC_TEST_MAIN(TestMindMapQuery)
#include "tst_TMindMapQuery.moc"
