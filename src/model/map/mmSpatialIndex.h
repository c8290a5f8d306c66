#pragma once

// A spatial index of a map's topics, other shapes (callout notes, text
// boxes) and relationship lines. Hit tests, the painter's "what lies in this
// rectangle" and the page-size check read it instead of walking every glyph.
//
// Topics: a topic placed relative to its parent is reached through that
// parent. Each topic keeps the boxes of its visible subtree relative to its
// own position (TmmTopic::FBoxes: the indexed rectangles, the plain
// rectangles, the page extents), recomputed when marked stale; a change marks
// the topic and the topics it is anchored to, up to the root. So the grid
// below holds only the roots (the central topic, floating topics, topics
// whose parent has no place) with their subtree boxes, and a query descends
// from a root into the branches whose box meets the query. Moving a branch
// changes one stored position and one box per ancestor, not the index entry
// of every topic that moved.
//
// The grid holds the roots, the other shapes and the relationship lines
// (whose ends follow their topics: they are described again whenever a
// position changed). Freshness: the map reports every glyph whose change
// reached the document (MarkDirty, from GlyphChanged, AddGlyph and the
// topics' root notices); Sync brings those entries up to date. Glyphs that
// left the glyph list are dropped; when the number of glyphs no longer matches
// what the index knows (a load, glyphs added or removed without a change
// report), it purges or rebuilds itself. An entry's glyph is never
// dereferenced unless the glyph list still holds it, so a freed glyph cannot
// be touched.
//
// Layout of the grid: entries live in one array; each glyph remembers its
// slot (checked against the slot's back pointer before it is trusted). The
// grid has two layers: a packed base built in one pass over the entries, and
// an overlay of hashed cells for entries that changed since; a changed
// entry's base copies are ignored. When the overlay grows past a quarter of
// the entries the base is packed again.
//
// Results are exact: the visible topics, the shapes and the relationship
// lines whose indexed rectangle (IndexedRect) touches the query, each once.
// Hidden topics are not indexed. A topic's indexed rectangle includes its
// folding button and task information.

#include "common/MyUtilsTypes.h"

#include <QHash>
#include <cstdint>
#include <typeinfo>
#include <vector>

class TmmMindMapBase;
class TmmParentLink;
class TmmTopic;
class TmtDrawingDoc;
class TmtGlyph;

class TmmGlyphIndex {
public:
    // Extents of the counted glyphs for the page size, inches: x from Left to
    // Left + width (a topic's widest element), y from Top to Top + Height.
    struct TBox {
        bool HasX = false;
        float MinLeft = 0;
        float MaxRight = 0;
        bool HasY = false;
        float MinTop = 0;
        float MaxBottom = 0;
    };

    explicit TmmGlyphIndex(const TmtDrawingDoc* aDoc);

    // The rectangle a glyph is indexed by, inches on the page: a topic's
    // rectangle grown by its folding button and task information, another
    // glyph's rectangle. Zero for a glyph without one.
    static TFloatRect IndexedRect(const TmtGlyph* aGlyph);
    // The page extents of aTopic's visible subtree (left to the widest
    // element, top to bottom), inches on the page; false when nothing of it
    // is visible or placed.
    static bool SubtreePageBox(TmmTopic* aTopic, TFloatRect& aBox);

    // aGlyph changed or joined the document: its entry is refreshed at
    // the next Sync. aGlyph must be alive during this call.
    void MarkDirty(const TmtGlyph* aGlyph);
    // Forget everything; the next use rebuilds.
    void Invalidate();
    void Sync();

    // Glyphs whose indexed rectangle touches aRect (edges included), in no
    // particular order, each once. Call Sync first.
    void Query(const TFloatRect& aRect, std::vector<TmtGlyph*>& aResult) const;
    // The parent links between visible topics whose box (the union of the
    // two topics' rectangles) touches aRect, in no particular order. Call
    // Sync first.
    void QueryParentLinks(const TFloatRect& aRect, std::vector<TmmParentLink*>& aResult) const;
    // The page extents of the counted glyphs, visible ones only or all. Call
    // Sync first.
    TBox ContentBox(bool aVisibleOnly);
    // The union of the rectangles of the visible counted glyphs (zero for
    // none). Call Sync first.
    TFloatRect VisibleRect() const;

    bool IsBuilt() const { return FBuilt; }
    qsizetype EntryCount() const { return FLive; }

private:
    enum : uint8_t { kKindUnknown, kKindNotCounted, kKindTopic, kKindCounted };
    enum : uint8_t { kNowhere, kInBase, kInOverlay, kInBig };

    struct TSlot {
        TmtGlyph* Glyph = nullptr; // nullptr: free slot
        const std::type_info* Type = nullptr; // the class Kind was found for
        uint8_t Kind = kKindUnknown;
        uint8_t Where = kNowhere; // which grid layer holds the entry
        bool Present = false; // described while the glyph list held the glyph
        bool Dirty = false; // queued in FDirty
        bool Visible = false;
        bool HasX = false;
        bool HasY = false;
        bool HasRect = false;
        bool Root = false; // a topic described with its subtree
        int32_t FollowerPos = -1; // in FFollowers: a root or a relationship line
        float L = 0, R = 0, T = 0, B = 0; // page extents
        TFloatRect Rect; // indexed rectangle (a root: of its visible subtree)
        TFloatRect Plain; // rectangle (a root: union over its visible subtree)
        int32_t CX0 = 0, CY0 = 0, CX1 = -1, CY1 = -1; // overlay cells
    };

    // Recomputes aTopic's stale subtree boxes (and the stale ones below it).
    static void EnsureBoxes(TmmTopic* aTopic);
    // Calls aVisit(topic) for every placed topic of aRoot's subtree whose
    // subtree box (with the slack of drawn extras) meets aRect, parents first;
    // the subtrees of the others are skipped.
    template <class TVisit>
    static void WalkMeetingBoxes(TmmTopic* aRoot, const TFloatRect& aRect, TVisit&& aVisit);
    // The visible topics of aRoot's subtree whose indexed rectangle touches aRect.
    static void QueryTree(TmmTopic* aRoot, const TFloatRect& aRect, std::vector<TmtGlyph*>& aResult);
    static void QueryTreeLinks(
        TmmTopic* aRoot, const TFloatRect& aRect, std::vector<TmmParentLink*>& aResult);
    void SetFollower(int32_t aSlot, bool aFollows);

    void FullBuild();
    void PackBase();
    // Empties both grid layers and the big list; the entries stay.
    void ClearGrid();
    void Purge();
    int32_t SlotOf(const TmtGlyph* aGlyph) const;
    int32_t NewSlot(TmtGlyph* aGlyph);
    void Describe(TSlot& aSlot) const;
    // Takes the entry out of the grid and, when it lay on the box's edge, invalidates the box.
    void Detach(int32_t aSlot);
    void Upsert(int32_t aSlot, bool aIntoOverlay);
    void Erase(int32_t aSlot);
    void AddToOverlay(int32_t aSlot);
    void RemoveFromOverlay(int32_t aSlot);
    void TakeIntoBox(const TSlot& aSlot);
    void LeaveBox(const TSlot& aSlot);
    void RecomputeBox();
    static bool Counted(const TSlot& aSlot) { return aSlot.Present && aSlot.Kind >= kKindTopic; }
    static uint64_t CellKey(int32_t x, int32_t y)
    {
        return (uint64_t(uint32_t(x)) << 32) | uint64_t(uint32_t(y));
    }

    const TmtDrawingDoc* FDoc;
    const TmmMindMapBase* FMap; // FDoc as a mind map, or nullptr
    bool FBuilt = false;
    // Roots and relationship lines: described again when the origin (roots)
    // or any position (lines) moved since the last Sync.
    std::vector<int32_t> FFollowers;
    uint64_t FSyncedStamp = 0;
    float FSyncedOriginX = 0;
    float FSyncedOriginY = 0;
    std::vector<TSlot> FSlots;
    std::vector<int32_t> FFree;
    qsizetype FLive = 0; // present slots
    std::vector<int32_t> FDirty;

    // Packed base grid: cells of FBaseCell inches from (FBaseX0, FBaseY0),
    // FBaseW x FBaseH of them; cell c holds FBaseItems[FBaseStart[c] ..
    // FBaseStart[c + 1]).
    float FBaseCell = 1.0f;
    int32_t FBaseX0 = 0, FBaseY0 = 0, FBaseW = 0, FBaseH = 0;
    std::vector<uint32_t> FBaseStart;
    std::vector<int32_t> FBaseItems;

    // Overlay: 1-inch hashed cells of the entries changed since the base was packed.
    QHash<uint64_t, std::vector<int32_t>> FCells;
    qsizetype FOverlayCount = 0;
    std::vector<int32_t> FBig; // entries over too many cells, checked by every query

    TBox FVisibleBox;
    bool FVisibleBoxValid = false;
};
