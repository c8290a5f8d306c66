// Which glyphs a drawing of a viewport visits: only those near the viewport,
// parent links whose line crosses it even when both topics lie outside, no
// hidden topics, and the new places of moved topics.

#include "BrcTest.h"

#include "PainterTestSupport.h"
#include "painter/mmPaintContext.h"
#include "painter/mmPaintGlyphQuery.h"
#include "painter/mmPainterU.h"

#include <algorithm>

namespace {

template <typename T> bool Holds(const std::vector<T*>& aList, const T* aItem)
{
    return std::find(aList.begin(), aList.end(), aItem) != aList.end();
}

// Root near the top left, a child beside it, a chain of two topics far to
// the right and below (page of 30 x 30 inches).
struct TQueryFixture {
    TPainterTestMap Map;
    TmmTopic* Root;
    TmmTopic* Near;
    TmmTopic* Far;
    TmmTopic* FarChild;
    TQueryFixture()
    {
        Root = Map.AddRoot(1, 1);
        Near = Map.AddChild(Root, QStringLiteral("Near"), 3, 2);
        Far = Map.AddChild(Root, QStringLiteral("Far"), 20, 20);
        FarChild = Map.AddChild(Far, QStringLiteral("Far child"), 24, 24);
    }
    TmmPaintGlyphs Collect(TmmPaintGlyphQuery& aQuery, const QRect& aPagePixels, float aZoom = 1)
    {
        TmmPaintContext ctx;
        ctx.Map = &Map;
        ctx.Zoom = aZoom;
        TmmPaintGlyphs glyphs;
        aQuery.Collect(ctx, aPagePixels, glyphs);
        return glyphs;
    }
};

} // namespace

class TestPaintGlyphQuery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlyGlyphsNearTheViewport()
    {
        TQueryFixture f;
        TmmPaintGlyphQuery q;
        // 6.25 x 4.2 inches at the top left.
        TmmPaintGlyphs g = f.Collect(q, QRect(0, 0, 600, 400));
        QVERIFY(Holds(g.Topics, f.Root));
        QVERIFY(Holds(g.Topics, f.Near));
        QVERIFY(!Holds(g.Topics, f.Far));
        QVERIFY(!Holds(g.Topics, f.FarChild));
        QVERIFY(Holds(g.ParentLinks, f.Near->GetParentLink()));
        // The link from the root to Far may cross the viewport; the one
        // between the two far topics cannot.
        QVERIFY(Holds(g.ParentLinks, f.Far->GetParentLink()));
        QVERIFY(!Holds(g.ParentLinks, f.FarChild->GetParentLink()));

        // At zoom 0.2 the same pixels hold the whole map, in document order.
        g = f.Collect(q, QRect(0, 0, 600, 600), 0.2f);
        QCOMPARE(g.Topics, (std::vector<TmmTopic*> { f.Root, f.Near, f.Far, f.FarChild }));
        QCOMPARE(g.ParentLinks.size(), size_t(3));
    }

    void hiddenTopicsAreNotVisited()
    {
        TQueryFixture f;
        TmmPaintGlyphQuery q;
        f.Far->SetIsExpanded(false);
        q.MarkDirty();
        const TmmPaintGlyphs g = f.Collect(q, QRect(0, 0, 600, 600), 0.2f);
        QVERIFY(Holds(g.Topics, f.Far));
        QVERIFY(!Holds(g.Topics, f.FarChild));
        QVERIFY(!Holds(g.ParentLinks, f.FarChild->GetParentLink()));
    }

    // A straight link crossing the viewport is drawn although neither of its
    // topics is in view.
    void linkCrossingTheViewportIsDrawn()
    {
        TPainterTestMap map;
        map.SetBgColor(0xFFFFFFFF);
        TmmTopic* root = map.AddRoot(1, 1);
        TmmTopic* child = map.NewTopic(QStringLiteral("Below"), 1, 12);
        TFixedParentLink* link = LinkWithFixedEnds(map, root, child, {}, {});
        // The map may have moved its topics on the page: the line joins
        // their centres, wherever they are.
        link->Source = child->GetCenterPoint();
        link->Target = root->GetCenterPoint();
        QVERIFY(link->Target.Y < 2 && link->Source.Y > 11);
        link->SetmmParentLinkType(mslStraight);
        link->SetColor(0xFF000000);
        link->SetWidth(0.03f);
        TmmPaintBuffer buffer;
        SetPage(buffer, 1200, 1300);
        TMMPainter painter;
        TUpdateStatusTypes status { ustDocModified };
        // Inches 5 to 7 down: between the two topics.
        painter.DrawMindMap(status, &map, buffer, 1, { 0, 480, 1200, 672 }, false, true, false);
        QCOMPARE(buffer.Viewport(), QRect(0, 480, 1200, 192));
        QVERIFY(CoverageAlongRow(buffer, 576, 0, 1199) > 1.0);
    }

    // After a move, the next full redraw finds the topic at its new place
    // (the index follows the move) and not at the old one.
    void movedTopicIsDrawnAtItsNewPlace()
    {
        TPainterTestMap map;
        map.SetBgColor(0xFFFFFFFF);
        TmmTopic* root = map.AddRoot(1, 1);
        TmmTopic* child = map.AddChild(root, QStringLiteral("Near"), 3, 2);
        TmmPaintBuffer buffer;
        SetPage(buffer, 800, 600);
        TMMPainter painter;
        TUpdateStatusTypes status { ustDocModified };
        painter.DrawMindMap(status, &map, buffer, 1, {}, false, true, false);
        // Inside the topic's rectangle, away from its links.
        const QRect oldArea(3 * 96 + 10, 2 * 96 + 10, 76, 18);
        const QRect newArea(5 * 96 + 10, 29, 76, 18);
        QVERIFY(PixelsNotOf(buffer, oldArea, 0xFFFFFFFF) > 0);
        QCOMPARE(PixelsNotOf(buffer, newArea, 0xFFFFFFFF), 0);
        {
            TmtUpdateScope scope(&map);
            child->SetLeft(5);
            child->SetTop(0.2f);
        }
        status = { ustDocModified };
        painter.DrawMindMap(status, &map, buffer, 1, {}, false, true, false);
        QCOMPARE(PixelsNotOf(buffer, oldArea, 0xFFFFFFFF), 0);
        QVERIFY(PixelsNotOf(buffer, newArea, 0xFFFFFFFF) > 0);
    }
};

BRC_TEST_MAIN(TestPaintGlyphQuery)
#include "tst_mmPaintGlyphQuery.moc"
