#pragma once

// Building small mind maps for tests of the map, its layout, lists and styles:
// topics of known sizes at known places, children on a chosen side, spacings
// set to round numbers. Automatic arrangement is off in these maps, so moving
// or resizing a topic re-arranges nothing: tests call the arrangement they
// examine themselves.

#include "model/glyphs/TmmParentLink.h"
#include "model/layout/mmLayoutManagerU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"

#include <QString>
#include <memory>

namespace mmtest {

// A new map with the given sibling spacings (inches) and a central topic
// 2 x 1 inch at (5, 5), so its vertical centre is 5.5.
struct TMap {
    std::unique_ptr<TMindMap> Map = std::make_unique<TMindMap>(true, true);
    TmmTopic* Root = nullptr;

    explicit TMap(float aMainSibling = 0.2f, float aSubSibling = 0.1f, float aSubMinSibling = 0.05f)
    {
        Map->SetMainTopicStdSiblingSpacing(aMainSibling);
        Map->SetSubTopicStdSiblingSpacing(aSubSibling);
        Map->SetSubTopicMinSiblingSpacing(aSubMinSibling);
        Map->SetEnableAutoArrangeLayout(false);
        TmtUpdateScope scope(Map.get());
        TmmAutoArrangeOff off(Map.get());
        Root = new TmmTopic(Map.get());
        Root->SetLevel(1);
        Root->SetShapeText(QStringLiteral("Root"));
        Map->SetRootTopic(Root);
        Place(Root, 5, 5, 2, 1);
    }

    static void Place(TmmTopic* t, float aLeft, float aTop, float aWidth, float aHeight)
    {
        t->SetLeft(aLeft);
        t->SetTop(aTop);
        t->SetWidth(aWidth);
        t->SetHeight(aHeight);
    }

    // A child of aParent on aSide, appended after the children of that side,
    // aWidth x aHeight at (0, 0).
    TmmTopic* Child(TmmTopic* aParent, TmmTopicSide aSide, float aHeight = 0.5f, float aWidth = 1,
        const QString& aText = QStringLiteral("Child"))
    {
        TmtUpdateScope scope(Map.get());
        TmmAutoArrangeOff off(Map.get());
        auto* t = new TmmTopic(Map.get());
        t->SetShapeText(aText);
        t->SetSide(aSide);
        aParent->InsertSubTopicBefore(
            t, aSide == msRight ? aParent->GetFirstChildOfSide(msLeft, false) : nullptr);
        Place(t, 0, 0, aWidth, aHeight);
        return t;
    }

    // A floating topic 2 x 1 at (aLeft, aTop).
    TmmTopic* Floating(float aLeft, float aTop)
    {
        TmtUpdateScope scope(Map.get());
        TmmAutoArrangeOff off(Map.get());
        auto* t = new TmmTopic(Map.get());
        t->SetLevel(1);
        Place(t, aLeft, aTop, 2, 1);
        return t;
    }

    // aTopic's manager arranges its children (both axes).
    void Arrange(TmmTopic* aTopic) const
    {
        aTopic->GetChildLayoutMgr()->ArrangeSubtopicLayout(aTopic->GetSide(), aTopic, true, true);
    }
};

} // namespace mmtest
