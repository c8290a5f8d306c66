#pragma once

// What topics, parent links and relationship lines need of the mind-map
// document. The mind map (TMindMap) derives from this class and answers these
// operations; a topic or link finds its map by casting its document to it, so
// a topic in a plain drawing document has no map.
//
// Positions: a topic placed below a placed parent keeps its position relative
// to that parent; the others (the central topic, floating topics, topics whose
// parent has no position) keep map coordinates, and their page position is
// those plus the map origin. So moving a branch moves one stored value, and
// centring the content moves the origin, not every topic. Topics cache their
// page position under the position stamp, which changes with every stored
// position and with the origin.

#include "model/map/mtDrawingDocU.h"
#include "model/services/mmTopicMapServicesU.h"
#include "model/types/mmBasicTypes.h"

#include <cstdint>

class TmmTopic;

class TmmMindMapBase : public TmtDrawingDoc, public ImmTopicMapServices {
public:
    using TmtDrawingDoc::TmtDrawingDoc;

    // The central topic; nullptr while the map has none.
    virtual TmmTopic* GetRootTopic() const = 0;
    // When on, a topic that moves, grows or leaves the tree re-arranges its branch.
    virtual bool GetEnableAutoArrangeLayout() const = 0;
    // The topic near the mouse (its small floating buttons are shown); nullptr for none.
    virtual TmmTopic* GetMouseNearTopic() const = 0;
    virtual void SetMouseNearTopic(TmmTopic* aValue) = 0;
    // Selects a substitute for aTopic, which is about to leave the selection.
    virtual void SelectNeighbourTopic(TmmTopic* aTopic) = 0;
    // The nearest visible topic from aSrcTopic in aDirection; nullptr for none.
    virtual TmmTopic* GetNearestTopic(TmmTopic* aSrcTopic, TmmDirection aDirection) const = 0;

    // ---- Positions ----
    // The map origin, inches: added to the map coordinates of the topics that
    // are not placed relative to a parent.
    float GetOriginX() const { return FOriginX; }
    float GetOriginY() const { return FOriginY; }
    // Moves every topic by (dx, dy) at once; reports nothing (the caller does).
    void MoveOrigin(float dx, float dy)
    {
        FOriginX += dx;
        FOriginY += dy;
        PositionsChanged();
    }
    uint64_t GetPositionStamp() const { return FPositionStamp; }
    // A stored topic position, an anchor or the origin changed: cached page
    // positions are stale.
    void PositionsChanged() { ++FPositionStamp; }
    // A topic that is not placed relative to a parent (a root of the spatial
    // index) changed: its place, its subtree's extent, or whether it is such
    // a topic at all. The map's spatial index refreshes its entry.
    virtual void TopicIndexRootChanged(TmmTopic* /*aTopic*/) { }

private:
    float FOriginX = 0;
    float FOriginY = 0;
    // Starts above 0: a topic's cache stamp 0 means "never computed".
    uint64_t FPositionStamp = 1;
};
