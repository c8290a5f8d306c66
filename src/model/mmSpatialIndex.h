#pragma once

// A spatial index of a map's shapes (topics, callout notes, text boxes) and
// relationship lines: a uniform grid of 1-inch cells over their rectangles,
// and the bounding box of their page extents. Hit tests, the painter's "what
// lies in this rectangle" and the page-size check read it instead of walking
// every glyph.
//
// Freshness: the map reports every glyph whose change reached the document
// (MarkDirty, from GlyphChanged and AddGlyph); Sync brings those entries up
// to date. Glyphs that left the glyph list are dropped; when the number of
// glyphs no longer matches what the index knows (a load, glyphs added or
// removed without a change report), it purges or rebuilds itself. Entries are
// keyed by pointer and never dereferenced unless the glyph list still holds
// the glyph, so a freed glyph cannot be touched.
//
// Results are candidates: callers test the glyph itself (visibility, exact
// shape). A topic's indexed rectangle includes its folding button and task
// information.

#include "common/MyUtilsTypes.h"

#include <QHash>
#include <cstdint>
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

    // aGlyph changed (or joined the document): its entry is refreshed at the next Sync.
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
    qsizetype EntryCount() const { return FEntries.size(); }

private:
    struct TEntry {
        bool Indexed = false; // counted kind, in the grid (or in the big list)
        bool Visible = false;
        bool Big = false; // too many cells: kept in FBig
        int32_t CX0 = 0, CY0 = 0, CX1 = -1, CY1 = -1; // cell range; empty when CX1 < CX0
        bool HasX = false;
        bool HasY = false;
        float L = 0, R = 0, T = 0, B = 0;
    };

    void Rebuild();
    void Purge();
    void Upsert(TmtGlyph* aGlyph);
    void Erase(const TmtGlyph* aGlyph);
    void Describe(const TmtGlyph* aGlyph, TEntry& aEntry, TFloatRect& aRect) const;
    void AddToCells(TmtGlyph* aGlyph, TEntry& aEntry, const TFloatRect& aRect);
    void RemoveFromCells(const TmtGlyph* aGlyph, const TEntry& aEntry);
    void TakeIntoBox(const TEntry& aEntry);
    // An entry leaves or changes: the box must be recomputed when it lay on its edge.
    void LeaveBox(const TEntry& aEntry);
    void RecomputeBox();
    static uint64_t CellKey(int32_t x, int32_t y)
    {
        return (uint64_t(uint32_t(x)) << 32) | uint64_t(uint32_t(y));
    }

    const TmtDrawingDoc* FDoc;
    bool FBuilt = false;
    QHash<const TmtGlyph*, TEntry> FEntries; // every glyph known, indexed or not
    QHash<uint64_t, std::vector<TmtGlyph*>> FCells;
    std::vector<TmtGlyph*> FBig;
    std::vector<const TmtGlyph*> FDirty;
    TBox FVisibleBox;
    bool FVisibleBoxValid = false;
};
