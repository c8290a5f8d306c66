// The map's spatial index kept up to date by changes, checked after each
// step of an editing session against the glyphs themselves (no glyph that
// touches a window is missing from its candidates) and, for the page
// extents, against an index built from scratch: single moves (filed one by one), moves of most of the map
// (re-packed at once), removals and re-insertions, deleted glyphs whose slots are reused, folding, a topic
// far from the rest and one too wide for the grid.

#include "BrcTest.h"
#include "mmMapTestHelpers.h"

#include "model/AppSettingU.h"
#include "model/TmmExtraLink.h"
#include "model/mmSpatialIndex.h"
#include "model/mtShapeU.h"

#include <algorithm>
#include <functional>

using mmtest::TMap;

namespace {
// Every topic, shape and relationship line whose rectangle touches aRect.
std::vector<TmtGlyph*> Touching(TMindMap* aMap, const TFloatRect& aRect)
{
    std::vector<TmtGlyph*> result;
    for (TmtGlyph* g : *aMap->GetGlyphList()) {
        if (!dynamic_cast<TmtShape*>(g) && !dynamic_cast<TmmExtraLink*>(g))
            continue;
        const TFloatRect r = g->GetRectF();
        if (r.Right >= aRect.Left && r.Left <= aRect.Right && r.Bottom >= aRect.Top && r.Top <= aRect.Bottom)
            result.push_back(g);
    }
    return result;
}

TmmGlyphIndex::TBox BoxFromScratch(TMindMap* aMap, bool aVisibleOnly)
{
    TmmGlyphIndex fresh(aMap);
    fresh.Sync();
    return fresh.ContentBox(aVisibleOnly);
}

// 6 main topics on each side, 8 children each, 4 grandchildren each: 313 topics.
struct TSession {
    TMap M;
    std::vector<TmmTopic*> Mains;
    std::vector<TmmTopic*> All;

    TSession()
    {
        for (int i = 0; i < 12; ++i) {
            const TmmTopicSide side = i % 2 ? msLeft : msRight;
            const float dir = side == msRight ? 1.0f : -1.0f;
            TmmTopic* main = M.Child(M.Root, side);
            TMap::Place(main, 6 + dir * 4, float(i) * 6, 1.5f, 0.5f);
            Mains.push_back(main);
            All.push_back(main);
            for (int j = 0; j < 8; ++j) {
                TmmTopic* c = M.Child(main, side, 0.3f, 1.2f);
                TMap::Place(c, 6 + dir * 7, float(i) * 6 + float(j) * 0.7f, 1.2f, 0.3f);
                All.push_back(c);
                for (int k = 0; k < 4; ++k) {
                    TmmTopic* g = M.Child(c, side, 0.2f, 0.9f);
                    TMap::Place(
                        g, 6 + dir * 10, float(i) * 6 + float(j) * 0.7f + float(k) * 0.17f, 0.9f, 0.2f);
                    All.push_back(g);
                }
            }
        }
    }
};

void ShiftAll(TSession& s, float dx, float dy)
{
    TmtUpdateScope scope(s.M.Map.get());
    TmmAutoArrangeOff off(s.M.Map.get());
    for (TmmTopic* t : s.All)
        if (s.M.Map->GetGlyphList()->Contains(t))
            TMap::Place(t, t->GetLeft() + dx, t->GetTop() + dy, t->GetWidth(), t->GetHeight());
}
} // namespace

class TestSpatialIndex : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void followsAnEditingSession();
};

void TestSpatialIndex::followsAnEditingSession()
{
    GetAppSetting().ShowSmallFloatingButtons = false;
    TSession s;
    TMindMap* map = s.M.Map.get();
    TmmTopic* removed = nullptr;
    const std::vector<std::pair<const char*, std::function<void()>>> steps {
        { "first use", [] {} },
        { "one leaf moved far", [&] { TMap::Place(s.All[5], 60, -20, 0.9f, 0.2f); } },
        { "a few topics moved one at a time",
            [&] {
                for (int i = 0; i < 20; ++i) {
                    TMap::Place(s.All[size_t(10 + i)], 30 + float(i), 3, 1, 0.3f);
                    map->GetGlyphAtPt(0, 0); // each change is filed before the next
                }
            } },
        { "everything shifted", [&] { ShiftAll(s, 3.25f, -7.5f); } },
        { "centred on the page", [&] { map->CenterMapContent(); } },
        { "branch removed",
            [&] {
                removed = s.Mains[3];
                removed->Remove(true, true, false);
            } },
        { "branch put back", [&] { s.M.Root->InsertSubTopicBefore(removed, nullptr); } },
        { "leaves deleted and new topics made",
            [&] {
                int done = 0;
                for (size_t i = 20; done < 6; ++i) {
                    TmmTopic* t = s.All[i];
                    if (t->GetFirstChild() || !map->GetGlyphList()->Contains(t))
                        continue;
                    t->Remove(true, true, false);
                    delete t;
                    s.All[i] = s.M.Child(s.Mains[0], msRight, 0.3f, 1.0f);
                    TMap::Place(s.All[i], -15, float(done++), 1, 0.3f);
                }
            } },
        { "branch folded", [&] { s.Mains[1]->SetIsExpanded(false); } },
        { "branch unfolded", [&] { s.Mains[1]->SetIsExpanded(true); } },
        { "a topic far away", [&] { TMap::Place(s.All[60], 2.0e7f, 2.0e7f, 8, 8); } },
        { "a topic wider than the grid takes", [&] { TMap::Place(s.All[61], -500, 2, 2000, 1); } },
        { "many single moves pile up",
            [&] {
                for (size_t i = 100; i < 250; ++i) {
                    TmmTopic* t = s.All[i];
                    TMap::Place(t, t->GetLeft() + 0.5f, t->GetTop() + 0.25f, t->GetWidth(), t->GetHeight());
                    map->GetGlyphAtPt(0, 0);
                }
            } },
        { "far topic back", [&] { TMap::Place(s.All[60], 2, 2, 1, 1); } },
    };
    const std::vector<TFloatRect> windows {
        { -1.0e9f, -1.0e9f, 1.0e9f, 1.0e9f },
        { 0, 0, 8, 8 },
        { -20, -10, 0, 40 },
        { 9, 9, 9.5f, 9.5f },
        { 30, -30, 70, 10 },
        { -600, 2, -590, 3 },
        { 1.99e7f, 1.99e7f, 2.01e7f, 2.01e7f },
    };
    for (const auto& [name, step] : steps) {
        step();
        for (const TFloatRect& w : windows) {
            const std::vector<TmtGlyph*> kept = map->GetGlyphsIntersectingRect(w);
            // Candidates may include neighbours in the same cells, never miss one.
            for (TmtGlyph* g : Touching(map, w))
                QVERIFY2(std::find(kept.begin(), kept.end(), g) != kept.end(), name);
        }
        // A small window does not answer with the whole map.
        QVERIFY2(map->GetGlyphsIntersectingRect({ 9, 9, 9.5f, 9.5f }).size() < 40, name);
        // The page from the kept extents equals the page from fresh ones (the
        // content is larger than A4 in both directions at every step).
        float width = 0, height = 0;
        bool out = false;
        map->CalcNewPageSize(0, width, height, out, true, true);
        const TmmGlyphIndex::TBox box = BoxFromScratch(map, true);
        QVERIFY(box.HasX && box.HasY);
        const float minX = std::min(0.0f, box.MinLeft), maxX = std::max(0.0f, box.MaxRight);
        const float minY = std::min(0.0f, box.MinTop), maxY = std::max(0.0f, box.MaxBottom);
        QVERIFY2(width == maxX - minX && height == maxY - minY, name);
        QVERIFY2(
            out == (minX < 0 || minY < 0 || maxX > map->GetPageWidth() || maxY > map->GetPageHeight()), name);
    }
}

BRC_TEST_MAIN(TestSpatialIndex)
#include "tst_mmSpatialIndex.moc"
