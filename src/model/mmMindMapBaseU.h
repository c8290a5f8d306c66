#pragma once

// What topics, parent links and relationship lines need of the mind-map
// document. The mind map (TMindMap) derives from this class and answers these
// operations; a topic or link finds its map by casting its document to it, so
// a topic in a plain drawing document has no map.

#include "model/mmBasicTypes.h"
#include "model/mmTopicMapServicesU.h"
#include "model/mtDrawingDocU.h"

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
};
