#pragma once

// Layout managers place a topic's children: stacked in one column to the
// right (TmmRightMapLayoutMgr) or left (TmmLeftMapLayoutMgr) of the parent, or
// on both sides (TmmFullMapLayoutMgr), centred on the parent, each child's
// band as tall as its visible subtree. They also choose the side of a new
// child, the end points of parent links and where a dragged topic would land.
// Each manager is one process-wide instance; they keep no per-map state. All
// numbers come from the map's spacing values, the topics' sizes and two
// settings. Coordinates are inches, y growing downwards.
//
// Arranging a topic brings its visible subtree to the places these rules
// give. Topics keep their positions relative to their parents, and each keeps
// the height and extent of its visible subtree, so an arrangement lays out
// again only what changed since the last one: the topics whose children
// changed and their ancestors up to the topic arranged, shifting the
// subtrees below without visiting them. A topic never laid out, or
// invalidated (TmmTopic::InvalidateLayout, used by bulk operations and
// loading), is laid out whole in one pass linear in its visible subtree; both
// give the same places. Only positions and, when an overlap is resolved, a
// negative ExtraSiblingSpacing of the children are written.
//
// Inside an update bracket of the map, arrangements are collected and run
// once when the outermost bracket closes (TMindMap::EndUpdate): a bulk edit
// arranges each branch once, however many topics it touched.

#include "common/MyUtilsTypes.h"
#include "model/types/mmBasicTypes.h"

class TMindMap;
class TmmParentLink;
class TmmTopic;
class TmtGlyphList;

class TmmLayoutMgr {
public:
    virtual ~TmmLayoutMgr();
    TmmLayoutMgr(const TmmLayoutMgr&) = delete;
    TmmLayoutMgr& operator=(const TmmLayoutMgr&) = delete;

    // Places the children of aTopic and, recursively, their subtrees (aSide
    // is not used: every manager knows its sides). Both axes are laid out
    // when either is asked for. Nothing happens without arrangeX and
    // arrangeY, for a topic outside a map, or when aTopic's position or size,
    // or its parent's, was never set (the arrangement is then silently
    // abandoned; the caller's edit goes on). The map's
    // EnableAutoArrangeLayout is off while it runs.
    virtual void ArrangeSubtopicLayout(TmmTopicSide aSide, TmmTopic* aTopic, bool arrangeX, bool arrangeY);
    // The side of a new child of aParentTopic.
    virtual TmmTopicSide GetNewTopicSide(const TmmTopic* aParentTopic) const = 0;
    // For msRight the parent's first left-side child (hidden ones included), so
    // that a new right-side child goes after the last right one; else nullptr.
    virtual TmmTopic* GetNewTopicNextSibling(const TmmTopic* aParentTopic, TmmTopicSide aSide) const;
    // End points of a parent link (source at the child, target at the parent).
    // (0, 0) when an end is missing.
    virtual TFloatPoint GetParentLinkSourcePoint(const TmmParentLink* aParentLink) const;
    virtual TFloatPoint GetParentLinkTargetPoint(const TmmParentLink* aParentLink) const;
    // Where aDraggingTopic, dropped at (X, Y), would go among its parent's
    // children: the new previous sibling (nullptr: first) and side. True when
    // that differs from where it is; False for the central and floating topics
    // and for a sub-topic that would change sides.
    virtual bool Should_PrevSibling_or_Side_Change(
        TmmTopic* aDraggingTopic, float X, float Y, TmmTopic*& aNewPrevSibling, TmmTopicSide& aNewSide) const;

protected:
    TmmLayoutMgr() = default;
    friend class TmmLayoutEngine;
    // Which children this manager stacks: msRight, msLeft or msAllSide (both).
    virtual TmmTopicSide ArrangedSides() const = 0;
};

class TmmRightMapLayoutMgr : public TmmLayoutMgr {
public:
    static TmmRightMapLayoutMgr* Instance();
    static void ReleaseInstance();
    // 0 reads, 1 creates when missing, 2 forgets; other codes raise
    // "Illegal request %d in AccessInstance".
    static TmmRightMapLayoutMgr* AccessInstance(int aRequest);
    ~TmmRightMapLayoutMgr() override;

    // msRight.
    TmmTopicSide GetNewTopicSide(const TmmTopic* aParentTopic) const override;
    bool Should_PrevSibling_or_Side_Change(TmmTopic* aDraggingTopic, float X, float Y,
        TmmTopic*& aNewPrevSibling, TmmTopicSide& aNewSide) const override;

protected:
    TmmTopicSide ArrangedSides() const override { return msRight; }

private:
    TmmRightMapLayoutMgr() = default;
};

class TmmLeftMapLayoutMgr : public TmmLayoutMgr {
public:
    static TmmLeftMapLayoutMgr* Instance();
    static void ReleaseInstance();
    static TmmLeftMapLayoutMgr* AccessInstance(int aRequest);
    ~TmmLeftMapLayoutMgr() override;

    // msLeft.
    TmmTopicSide GetNewTopicSide(const TmmTopic* aParentTopic) const override;
    bool Should_PrevSibling_or_Side_Change(TmmTopic* aDraggingTopic, float X, float Y,
        TmmTopic*& aNewPrevSibling, TmmTopicSide& aNewSide) const override;

protected:
    TmmTopicSide ArrangedSides() const override { return msLeft; }

private:
    TmmLeftMapLayoutMgr() = default;
};

class TmmFullMapLayoutMgr : public TmmLayoutMgr {
public:
    static TmmFullMapLayoutMgr* Instance();
    static void ReleaseInstance();
    static TmmFullMapLayoutMgr* AccessInstance(int aRequest);
    ~TmmFullMapLayoutMgr() override;

    // A branch topic's own side; for the central or a floating topic msRight
    // while it has at least as many visible children on the left as on the
    // right, else msLeft.
    TmmTopicSide GetNewTopicSide(const TmmTopic* aParentTopic) const override;
    // The right manager decides right of the parent's centre, the left one
    // otherwise; a side change makes the parent use the full layout.
    bool Should_PrevSibling_or_Side_Change(TmmTopic* aDraggingTopic, float X, float Y,
        TmmTopic*& aNewPrevSibling, TmmTopicSide& aNewSide) const override;

protected:
    TmmTopicSide ArrangedSides() const override { return msAllSide; }

private:
    TmmFullMapLayoutMgr() = default;
};

// Frees the managers (left, right, full) and the style manager; also run at
// program exit.
void mmReleaseLayoutAndStyleManagers();
