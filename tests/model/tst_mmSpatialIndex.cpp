// The map's spatial index kept up to date by changes, checked after each
// step of an editing session against the glyphs themselves: every window is
// answered with exactly the visible topics, shapes and relationship lines
// whose indexed rectangle touches it, and the page extents equal a scan of
// the glyphs. Steps: single moves, moves of most of the map, centring,
// removals and re-insertions, deleted glyphs whose slots are reused, folding,
// a topic far from the rest and one too wide for the grid.

#include "BrcTest.h"
#include "mmLayoutOracle.h"
#include "mmMapTestHelpers.h"

#include "model/glyphs/TmmExtraLink.h"
#include "model/glyphs/mtShapeU.h"
#include "model/map/mmSpatialIndex.h"
#include "model/settings/AppSettingU.h"

#include <algorithm>
#include <cmath>
#include <functional>

using mmtest::TMap;

namespace {
// The page extents of the visible topics, shapes and lines, from the glyphs.
TmmGlyphIndex::TBox BoxFromScratch(TMindMap* aMap)
{
    TmmGlyphIndex::TBox box;
    for (TmtGlyph* g : *aMap->GetGlyphList()) {
        const auto* topic = dynamic_cast<TmmTopic*>(g);
        if ((!topic && !dynamic_cast<TmtShape*>(g) && !dynamic_cast<TmmExtraLink*>(g)) || !g->GetIsVisible())
            continue;
        const float l = g->GetLeft(), t = g->GetTop(), w = g->GetWidth(), h = g->GetHeight();
        if (!IsEmptyFloat(l) && !IsEmptyFloat(w)) {
            const float r = l + (topic ? std::max(w, topic->Task().GetTaskInfoWidth()) : w);
            box.MinLeft = box.HasX ? std::min(box.MinLeft, l) : l;
            box.MaxRight = box.HasX ? std::max(box.MaxRight, r) : r;
            box.HasX = true;
        }
        if (!IsEmptyFloat(t) && !IsEmptyFloat(h)) {
            box.MinTop = box.HasY ? std::min(box.MinTop, t) : t;
            box.MaxBottom = box.HasY ? std::max(box.MaxBottom, t + h) : t + h;
            box.HasY = true;
        }
    }
    return box;
}

// Page extents come from sums of relative positions in the index and from
// page positions in the scan: equal up to the float resolution at their size.
bool NearlyEqual(float a, float b)
{
    return std::fabs(a - b) <= 1e-5f * std::max({ 1.0f, std::fabs(a), std::fabs(b) });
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
    // Targets first: a branch moves with its topic.
    std::vector<std::pair<TmmTopic*, TFloatPoint>> targets;
    for (TmmTopic* t : s.All)
        if (s.M.Map->GetGlyphList()->Contains(t))
            targets.push_back({ t, { t->GetLeft() + dx, t->GetTop() + dy } });
    for (const auto& [t, p] : targets)
        TMap::Place(t, p.X, p.Y, t->GetWidth(), t->GetHeight());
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
            std::vector<TmtGlyph*> kept = map->GetGlyphsIntersectingRect(w);
            std::sort(kept.begin(), kept.end());
            QVERIFY2(kept == mmtest::IndexedGlyphsTouching(map, w), name);
        }
        // The page from the kept extents equals the page from the glyphs (the
        // content is larger than A4 in both directions at every step).
        float width = 0, height = 0;
        bool out = false;
        map->CalcNewPageSize(0, width, height, out, true, true);
        const TmmGlyphIndex::TBox box = BoxFromScratch(map);
        QVERIFY(box.HasX && box.HasY);
        const float minX = std::min(0.0f, box.MinLeft), maxX = std::max(0.0f, box.MaxRight);
        const float minY = std::min(0.0f, box.MinTop), maxY = std::max(0.0f, box.MaxBottom);
        QVERIFY2(NearlyEqual(width, maxX - minX) && NearlyEqual(height, maxY - minY), name);
        QVERIFY2(
            out == (minX < 0 || minY < 0 || maxX > map->GetPageWidth() || maxY > map->GetPageHeight()), name);
    }
}

BRC_TEST_MAIN(TestSpatialIndex)
#include "tst_mmSpatialIndex.moc"
