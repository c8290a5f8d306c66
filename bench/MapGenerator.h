#pragma once

// Generated mind maps for benchmarks: a central topic and a balanced tree of
// styled, measured topics over a given number of levels, main topics split
// between the right and the left side, laid out once. Every benchmark that
// needs a large map (layout, painter, storage, commands) builds it here, so
// their figures are comparable.
//
//   auto map = brc::bench::GenerateBalancedMap(100000);       // 5 levels
//   auto map = brc::bench::GenerateBalancedMap(10000, 4);     // 4 levels
//
// The map comes back with automatic arrangement on, nothing selected, the
// page grown to the content, and no pending notification.

#include "model/glyphs/TmmParentLink.h"
#include "model/layout/mmLayoutManagerU.h"
#include "model/layout/mmStyleManagerU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"

#include <QString>
#include <algorithm>
#include <memory>
#include <vector>

namespace brc::bench {

// The number of children per topic that makes a tree of aLevels levels
// (the central topic is level 1) hold at least aTopicCount topics.
inline int BranchingFor(int aTopicCount, int aLevels)
{
    for (int b = 1;; ++b) {
        long long total = 1;
        long long level = 1;
        for (int l = 2; l <= aLevels; ++l) {
            level *= b;
            total += level;
        }
        if (total >= aTopicCount || b > aTopicCount)
            return b;
    }
}

// A new sub-topic of aParent on aSide, styled and measured as the insert
// command makes it, appended after aParent's children of that side.
inline TmmTopic* AddStyledChild(TMindMap& aMap, TmmTopic* aParent, TmmTopicSide aSide, const QString& aText)
{
    auto* t = new TmmTopic(&aMap);
    t->SetLevel(aParent->GetLevel() + 1);
    auto* link = new TmmParentLink(&aMap);
    t->SetParentLink(link);
    link->SetSourceGlyph(t);
    link->SetTargetGlyph(aParent);
    link->SetmmParentLinkType(aParent->GetChildLinkType());
    t->SetShapeText(aText);
    aMap.GetStyleMgr()->InitPropertiesForNewTopic(&aMap, t, aParent->GetTopicTypeOfNextLevel(), false, false);
    t->CalcSize(true, true);
    t->SetSide(aSide);
    aParent->InsertSubTopicBefore(
        t, aSide == msRight ? aParent->GetFirstChildOfSide(msLeft, false) : nullptr);
    return t;
}

// Lays out every branch of the central topic whole (the full arrangement:
// nothing is taken from earlier ones), both sides.
inline void ArrangeWholeMap(TMindMap& aMap)
{
    if (TmmTopic* root = aMap.GetRootTopic())
        if (TmmLayoutMgr* mgr = root->GetChildLayoutMgr()) {
            root->InvalidateLayout();
            mgr->ArrangeSubtopicLayout(msAllSide, root, true, true);
        }
}

// A topic in the middle of the map at aLevel: the middle one of that level's
// topics in glyph-list order (the central topic when there is none).
inline TmmTopic* MiddleTopicAtLevel(TMindMap& aMap, int aLevel)
{
    std::vector<TmmTopic*> atLevel;
    for (TmtGlyph* g : *aMap.GetGlyphList())
        if (auto* t = dynamic_cast<TmmTopic*>(g); t && t->GetLevel() == aLevel)
            atLevel.push_back(t);
    return atLevel.empty() ? aMap.GetRootTopic() : atLevel[atLevel.size() / 2];
}

// A map of aTopicCount topics (the central topic included) over aLevels
// levels; each level's topics are spread evenly over the topics above.
inline std::unique_ptr<TMindMap> GenerateBalancedMap(int aTopicCount, int aLevels = 5)
{
    auto map = std::make_unique<TMindMap>(true, true);
    {
        TmtUpdateScope scope(map.get());
        TmmAutoArrangeOff off(map.get());
        TmmTopic* root = map->AddRootTopic();
        const int b = BranchingFor(aTopicCount, aLevels);
        int made = 1;
        std::vector<TmmTopic*> parents { root };
        for (int level = 2; level <= aLevels && made < aTopicCount; ++level) {
            const long long want
                = std::min<long long>((long long)parents.size() * b, (long long)aTopicCount - made);
            std::vector<TmmTopic*> next;
            next.reserve(size_t(want));
            for (long long i = 0; i < want; ++i) {
                TmmTopic* parent = parents[size_t(i % (long long)parents.size())];
                // Main topics: the first half on the right, the rest on the left.
                const TmmTopicSide side
                    = parent == root ? (i < want / 2 ? msRight : msLeft) : parent->GetSide();
                next.push_back(AddStyledChild(*map, parent, side, QStringLiteral("Topic %1").arg(made)));
                ++made;
            }
            parents = std::move(next);
        }
        map->ClearSelection();
    }
    ArrangeWholeMap(*map);
    map->CenterMapContent();
    {
        TmtUpdateScope scope(map.get());
        map->AutoResizePageLaterWhenYouCan();
    }
    return map;
}

} // namespace brc::bench
