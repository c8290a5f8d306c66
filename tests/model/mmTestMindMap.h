#pragma once

// A minimal mind map for tests of topics and links: a root topic, the
// auto-arrange switch, the mouse-near topic, and a record of the neighbour
// selections and nearest-topic questions the topics ask for.

#include "model/map/mmMindMapBaseU.h"
#include "model/topic/TmmTopic.h"

#include <vector>

class TTestMindMap : public TmmMindMapBase {
public:
    TTestMindMap()
        : TmmMindMapBase(true)
    {
    }

    TmmTopic* Root = nullptr;
    bool AutoArrange = false;
    TmmTopic* MouseNear = nullptr;
    std::vector<TmmTopic*> NeighbourRequests;

    TmmTopic* GetRootTopic() const override { return Root; }
    bool GetEnableAutoArrangeLayout() const override { return AutoArrange; }
    TmmTopic* GetMouseNearTopic() const override { return MouseNear; }
    void SetMouseNearTopic(TmmTopic* aValue) override { MouseNear = aValue; }
    void SelectNeighbourTopic(TmmTopic* aTopic) override { NeighbourRequests.push_back(aTopic); }
    TmmTopic* GetNearestTopic(TmmTopic*, TmmDirection) const override { return nullptr; }

    // A topic named aText (its text), at (aLeft, aTop), 1 x 0.5 inch.
    TmmTopic* NewTopic(const QString& aText, float aLeft = 0, float aTop = 0)
    {
        TmtUpdateScope scope(this);
        auto* t = new TmmTopic(this);
        t->SetShapeText(aText);
        t->SetLeft(aLeft);
        t->SetTop(aTop);
        t->SetWidth(1);
        t->SetHeight(0.5f);
        return t;
    }
    TmmTopic* AddRoot(const QString& aText = QStringLiteral("Root"))
    {
        Root = NewTopic(aText, 5, 5);
        Root->SetLevel(1);
        return Root;
    }
    // A child appended under aParent on aSide.
    TmmTopic* AddChild(TmmTopic* aParent, const QString& aText, TmmTopicSide aSide = msRight)
    {
        TmmTopic* t = NewTopic(aText);
        t->SetSide(aSide);
        aParent->InsertSubTopicBefore(t, nullptr);
        return t;
    }
};

// The texts of aParent's children in chain order with their Idx: "A0 B1 C2".
inline QString ChainText(const TmmTopic* aParent)
{
    QStringList parts;
    for (TmmTopic* c = aParent->GetFirstChild(); c; c = c->GetNextSibling())
        parts << c->GetText().join(QString()) + QString::number(c->GetIdx());
    return parts.join(u' ');
}
