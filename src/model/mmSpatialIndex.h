#pragma once

// A spatial index of a map's shapes (topics, callout notes, text boxes) and
// relationship lines: a grid of cells over their rectangles,
// and the bounding box of their page extents. Hit tests, the painter's "what
// lies in this rectangle" and the page-size check read it instead of walking
// every glyph.
//
// Freshness: the map reports every glyph whose change reached the document
// (MarkDirty, from GlyphChanged and AddGlyph); Sync brings
// those entries up to date. Glyphs that left the glyph list are dropped; when
// the number of glyphs no longer matches what the index knows (a load, glyphs
// added or removed without a change report), it purges or rebuilds itself.
// An entry's glyph is never dereferenced unless the glyph list still holds it,
// so a freed glyph cannot be touched.
//
// Layout: entries live in one array; each glyph remembers its slot (checked
// against the slot's back pointer before it is trusted). The grid has two
// layers: a packed base built in one pass over the entries, and an overlay of
// hashed cells for entries that changed since; a changed entry's base copies
// are ignored. When the overlay grows past a quarter of the entries the base
// is packed again — a pass over the entry array that touches no glyph — so a
// change that moves most of the map costs one re-description per moved glyph
// and no per-cell allocation.
//
// Results are candidates: callers test the glyph itself (visibility, exact
// shape). A topic's indexed rectangle includes its folding button and task
// information.

#include "common/MyUtilsTypes.h"

#include <QHash>
#include <cstdint>
#include <typeinfo>
#include <vector>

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

    // aGlyph changed or joined the document: its entry is refreshed at
    // the next Sync. aGlyph must be alive during this call.
    void MarkDirty(const TmtGlyph* aGlyph);
    // Forget everything; the next use rebuilds.
    void Invalidate();
    void Sync();

    // Glyphs whose indexed rectangle touches aRect (edges included), in no
    // particular order, each once. Call Sync first.
    void Query(const TFloatRect& aRect, std::vector<TmtGlyph*>& aResult) const;
    // The page extents of the counted glyphs, visible ones only or all. Call
    // Sync first.
    TBox ContentBox(bool aVisibleOnly);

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
        float L = 0, R = 0, T = 0, B = 0; // page extents
        TFloatRect Rect; // indexed rectangle
        int32_t CX0 = 0, CY0 = 0, CX1 = -1, CY1 = -1; // overlay cells
    };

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
    bool FBuilt = false;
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
