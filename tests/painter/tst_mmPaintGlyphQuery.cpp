// Which glyphs a drawing of a viewport visits: only those near the viewport,
// parent links whose line crosses it even when both topics lie outside, no
// hidden topics, and the new places of moved topics; links kept in step with
// the change passes are those that a rebuild finds, and a document without a
// spatial index follows insertions and removals without rebuilding them.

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

// A query fed with every change pass of the map, as a registered painter's.
class TFollowingQuery : public IMindMapViewObserver {
public:
    TmmPaintGlyphQuery Query;
    void OnMindMapViewStateChanged(
        TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc) override
    {
        Query.NoteChanges(aDoc, aStatus, relatedGlyphs);
    }
};

// Root with three main topics of two children each, spread over a page of
// 30 x 30 inches.
struct TTreeFixture {
    TPainterTestMap Map;
    TmmTopic* Root;
    std::vector<TmmTopic*> Main;
    std::vector<TmmTopic*> Leaves;
    TTreeFixture()
    {
        Root = Map.AddRoot(2, 14);
        for (int i = 0; i < 3; ++i) {
            TmmTopic* m = Map.AddChild(Root, QStringLiteral("Main %1").arg(i), 8, 4.0f + 10 * i);
            Main.push_back(m);
            for (int j = 0; j < 2; ++j)
                Leaves.push_back(
                    Map.AddChild(m, QStringLiteral("Leaf %1.%2").arg(i).arg(j), 16, 2.0f + 10 * i + 4 * j));
        }
    }
};

enum class TMapChange { Move, MoveParent, Fold, Unfold, Filter, Reparent, Insert, Remove, OpenBracket };

// A mind-map document that is not a TMindMap: no spatial index.
class TPlainMap : public TmmMindMapBase {
public:
    TmmTopic* GetRootTopic() const override { return nullptr; }
    bool GetEnableAutoArrangeLayout() const override { return false; }
    TmmTopic* GetMouseNearTopic() const override { return nullptr; }
    void SetMouseNearTopic(TmmTopic*) override { }
    void SelectNeighbourTopic(TmmTopic*) override { }
    TmmTopic* GetNearestTopic(TmmTopic*, TmmDirection) const override { return nullptr; }
};

} // namespace

Q_DECLARE_METATYPE(TMapChange)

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

    void followedLinksMatchARebuild_data()
    {
        QTest::addColumn<TMapChange>("change");
        QTest::newRow("leaf moved into another area") << TMapChange::Move;
        QTest::newRow("main topic moved, its children's links follow") << TMapChange::MoveParent;
        QTest::newRow("subtree folded") << TMapChange::Fold;
        QTest::newRow("subtree unfolded") << TMapChange::Unfold;
        QTest::newRow("topic hidden by a filter") << TMapChange::Filter;
        QTest::newRow("leaf given another parent") << TMapChange::Reparent;
        QTest::newRow("topic inserted") << TMapChange::Insert;
        QTest::newRow("subtree removed") << TMapChange::Remove;
        QTest::newRow("moved inside an open update bracket") << TMapChange::OpenBracket;
    }

    // A query that follows the change passes gives, after each change, the
    // links (and their order) that a query rebuilding from the map gives, for
    // the whole map and for windows of it.
    void followedLinksMatchARebuild()
    {
        QFETCH(TMapChange, change);
        TTreeFixture f;
        TFollowingQuery following;
        f.Map.RegisterObserver(&following);
        const QRect whole(0, 0, 600, 600);
        const QList<QRect> windows { QRect(0, 0, 1000, 700), QRect(1200, 0, 900, 1400),
            QRect(400, 1600, 1400, 1200), QRect(1400, 2000, 1000, 800) };
        const auto check = [&](const char* aWhen) {
            TmmPaintContext ctx;
            ctx.Map = &f.Map;
            for (int i = -1; i < windows.size(); ++i) {
                ctx.Zoom = i < 0 ? 0.2f : 1.0f;
                const QRect r = i < 0 ? whole : windows[i];
                TmmPaintGlyphs followed;
                following.Query.Collect(ctx, r, followed, true);
                TmmPaintGlyphQuery fresh;
                TmmPaintGlyphs rebuilt;
                fresh.Collect(ctx, r, rebuilt);
                if (followed.ParentLinks != rebuilt.ParentLinks)
                    qWarning() << aWhen << "window" << i;
                QCOMPARE(followed.ParentLinks, rebuilt.ParentLinks);
            }
        };
        check("before");
        if (QTest::currentTestFailed())
            return;
        TmmTopic* leaf = f.Leaves[1];
        switch (change) {
        case TMapChange::Move: {
            TmtUpdateScope scope(&f.Map);
            leaf->SetLeft(20);
            leaf->SetTop(26);
            break;
        }
        case TMapChange::MoveParent: {
            TmtUpdateScope scope(&f.Map);
            f.Main[0]->SetLeft(12);
            f.Main[0]->SetTop(24);
            break;
        }
        case TMapChange::Fold:
            f.Main[1]->SetIsExpanded(false);
            break;
        case TMapChange::Unfold:
            f.Main[1]->SetIsExpanded(false);
            check("folded");
            f.Main[1]->SetIsExpanded(true);
            break;
        case TMapChange::Filter:
            f.Main[2]->SetVisibleInFilter(false);
            break;
        case TMapChange::Reparent: {
            TmtUpdateScope scope(&f.Map);
            leaf->GetParentLink()->SetTargetGlyph(f.Main[2]);
            break;
        }
        case TMapChange::Insert:
            f.Map.AddChild(f.Main[2], QStringLiteral("New"), 22, 28);
            break;
        case TMapChange::Remove:
            f.Main[0]->Remove(true, true, false);
            break;
        case TMapChange::OpenBracket: {
            TmtUpdateScope scope(&f.Map);
            f.Main[1]->SetLeft(18);
            leaf->SetTop(27);
            check("inside the bracket");
            break;
        }
        }
        check("after");
        if (change == TMapChange::Reparent) {
            // The chain of children still holds the leaf under its first
            // parent: point the link back before the map goes.
            TmtUpdateScope scope(&f.Map);
            leaf->GetParentLink()->SetTargetGlyph(f.Main[0]);
        }
        f.Map.UnregisterObserver(&following);
    }

    // A document without a spatial index: the query keeps the link boxes
    // itself, and a following query takes inserted and removed topics from
    // the change passes instead of rebuilding the boxes.
    void insertionsAndRemovalsAreFollowedWithoutRebuild()
    {
        TPlainMap doc;
        doc.SetPageWidth(30);
        doc.SetPageHeight(30);
        auto place = [](TmmTopic* t, float x, float y) {
            t->SetLeft(x);
            t->SetTop(y);
            t->SetWidth(2);
            t->SetHeight(1);
        };
        TmmTopic* root = new TmmTopic(&doc);
        place(root, 1, 1);
        TmmTopic* a = nullptr;
        {
            TmtUpdateScope scope(&doc);
            a = new TmmTopic(&doc);
            root->InsertSubTopicBefore(a, nullptr);
            place(a, 6, 1);
        }
        TFollowingQuery following;
        doc.RegisterObserver(&following);
        TmmPaintContext ctx;
        ctx.Map = &doc;
        ctx.Zoom = 0.2f;
        const QRect whole(0, 0, 600, 600);
        TmmPaintGlyphs glyphs;
        following.Query.Collect(ctx, whole, glyphs, true);
        QCOMPARE(glyphs.ParentLinks, std::vector<TmmParentLink*> { a->GetParentLink() });
        const size_t rebuilds = following.Query.LinkBoxRebuilds();

        TmmTopic* b = nullptr;
        {
            TmtUpdateScope scope(&doc);
            b = new TmmTopic(&doc);
            root->InsertSubTopicBefore(b, nullptr);
            place(b, 6, 4);
        }
        following.Query.Collect(ctx, whole, glyphs, true);
        QCOMPARE(
            glyphs.ParentLinks, (std::vector<TmmParentLink*> { a->GetParentLink(), b->GetParentLink() }));
        {
            TmtUpdateScope scope(&doc);
            a->TmtGlyph::Remove(true);
            doc.ExtractGlyph(a->GetParentLink());
        }
        following.Query.Collect(ctx, whole, glyphs, true);
        QCOMPARE(glyphs.ParentLinks, std::vector<TmmParentLink*> { b->GetParentLink() });
        QCOMPARE(following.Query.LinkBoxRebuilds(), rebuilds);
        // A rebuild finds the same.
        TmmPaintGlyphQuery fresh;
        TmmPaintGlyphs rebuilt;
        fresh.Collect(ctx, whole, rebuilt);
        QCOMPARE(rebuilt.ParentLinks, glyphs.ParentLinks);
        doc.UnregisterObserver(&following);
    }

    // After a move, the next full redraw finds the topic at its new place
    // (the index follows the move) and not at the old one.
    void movedTopicIsDrawnAtItsNewPlace_data()
    {
        QTest::addColumn<bool>("observing");
        QTest::newRow("painter not registered with the map") << false;
        QTest::newRow("painter registered as the map's observer") << true;
    }
    void movedTopicIsDrawnAtItsNewPlace()
    {
        QFETCH(bool, observing);
        TPainterTestMap map;
        map.SetBgColor(0xFFFFFFFF);
        TmmTopic* root = map.AddRoot(1, 1);
        TmmTopic* child = map.AddChild(root, QStringLiteral("Near"), 3, 2);
        TmmPaintBuffer buffer;
        SetPage(buffer, 800, 600);
        TMMPainter painter;
        if (observing)
            map.RegisterObserver(&painter);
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
        map.UnregisterObserver(&painter);
    }
};

BRC_TEST_MAIN(TestPaintGlyphQuery)
#include "tst_mmPaintGlyphQuery.moc"
