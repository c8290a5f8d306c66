#pragma once

// The line from a topic to its parent. Its source glyph is the topic, its
// target glyph the parent: the tree's parent pointer is this link's target.
// It adds the line style; its end points are computed on demand by the layout
// manager of the topic at each end. The glyph Width holds the drawing width
// given by the style manager for the child's level.

#include "model/topic/TmmTopic.h"

class TmmParentLink : public TmmTopicLink {
public:
    // The glyph link's defaults, ZOrder 2 and the curved style (through the setters).
    explicit TmmParentLink(TmtDrawingDoc* aDoc, bool aNotifyChange = true, bool aGenObjId = true);
    // A topic that still uses the link leaves its parent's chain of children
    // and forgets the link; both end topics forget the link.
    ~TmmParentLink() override;

    // The glyph link's copy, then the style (no report).
    void Assign(const TmtGlyph* Source) override;
    // Asks the child layout manager of the target topic (the parent); (0, 0)
    // without a target or manager. The stored point is not used.
    TFloatPoint GetTargetPoint() const override;
    // Asks the child layout manager of the source topic (the child).
    TFloatPoint GetSourcePoint() const override;
    // The topics at the old ends stop keeping each other as parent and last child.
    void SetSourceGlyph(TmtGlyph* aValue) override;
    void SetTargetGlyph(TmtGlyph* aValue) override;

    TmmMindMapBase* GetMindMap() const;
    TmmTopic* GetSourceTopic() const;
    TmmTopic* GetTargetTopic() const;
    TmmParentLinkType GetmmParentLinkType() const { return FmmParentLinkType; }
    void SetmmParentLinkType(TmmParentLinkType aValue);

private:
    TmmParentLinkType FmmParentLinkType = mslNoneStandard;
};

// End points of a parent link as the layout managers place them, inches.
// Supplied by the layout managers.
TFloatPoint mmLayoutParentLinkSourcePoint(const TmmLayoutMgr* aMgr, const TmmParentLink* aLink);
TFloatPoint mmLayoutParentLinkTargetPoint(const TmmLayoutMgr* aMgr, const TmmParentLink* aLink);
