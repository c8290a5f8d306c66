// Spatial index of a map's shapes and relationship lines.

#include "model/mmSpatialIndex.h"

#include "model/AppSettingU.h"
#include "model/TmmExtraLink.h"
#include "model/TmmTopic.h"
#include "model/mtDrawingDocU.h"
#include "model/mtShapeU.h"

#include <algorithm>
#include <cmath>

namespace {
// Cell edge, inches: a topic spans one or two cells.
constexpr float kCellSize = 1.0f;
// A glyph over more cells than this is kept in a list checked by every query.
constexpr int64_t kMaxCellsPerGlyph = 1024;

// Clamping keeps the cast to int32_t defined for huge values, and the negated test also sends NaN
// to the lower limit. Floor, not truncation, puts -0.5 in cell -1 instead of cell 0.
int32_t CellOf(float v)
{
    const float c = std::floor(v / kCellSize);
    if (!(c > -1.0e9f))
        return -1000000000;
    if (c > 1.0e9f)
        return 1000000000;
    return int32_t(c);
}

// Written with a negation so that a rectangle with a NaN edge counts as empty, as does one of zero
// width or height.
bool IsEmptyRect(const TFloatRect& r) { return !(r.Right > r.Left && r.Bottom > r.Top); }

} // namespace

TmmGlyphIndex::TmmGlyphIndex(const TmtDrawingDoc* aDoc)
    : FDoc(aDoc)
{
}

void TmmGlyphIndex::MarkDirty(const TmtGlyph* aGlyph)
{
    // Before the first build there is nothing to refresh, as Rebuild reads the whole list. A glyph
    // may be queued twice; the second Upsert just replaces the entry again.
    if (FBuilt && aGlyph)
        FDirty.push_back(aGlyph);
}

void TmmGlyphIndex::Invalidate()
{
    FBuilt = false;
    FEntries.clear();
    FCells.clear();
    FBig.clear();
    FDirty.clear();
    FVisibleBoxValid = false;
}

void TmmGlyphIndex::Sync()
{
    const TmtGlyphList* list = FDoc->GetGlyphList();
    // With many changes a full pass is preferred to single updates: for 400 glyphs the limit is
    // 164, so 165 queued changes cause a rebuild.
    if (!FBuilt || qsizetype(FDirty.size()) > list->Count() / 4 + 64) {
        Rebuild();
        return;
    }
    for (const TmtGlyph* g : FDirty) {
        // A queued pointer may belong to a glyph that has since been freed. Membership is tested
        // first, and Erase uses the pointer only as a key.
        if (list->Contains(g))
            Upsert(const_cast<TmtGlyph*>(g));
        else
            Erase(g);
    }
    FDirty.clear();
    // Every listed glyph has an entry, even one that is not indexed, so the two counts can be
    // compared. Purge handles glyphs that left unreported; if the counts still differ, some joined
    // unreported and only a rebuild finds them.
    if (FEntries.size() != list->Count()) {
        Purge();
        if (FEntries.size() != list->Count())
            Rebuild();
    }
}

void TmmGlyphIndex::Rebuild()
{
    // Invalidate also marks the visible box invalid, so the Upsert calls below leave it alone and
    // ContentBox computes it in one pass when asked.
    Invalidate();
    FBuilt = true;
    const TmtGlyphList* list = FDoc->GetGlyphList();
    FEntries.reserve(list->Count());
    for (TmtGlyph* g : *list)
        Upsert(g);
    FVisibleBoxValid = false;
}

void TmmGlyphIndex::Purge()
{
    const TmtGlyphList* list = FDoc->GetGlyphList();
    // The keys are collected first because Erase changes the hash that the loop is walking.
    std::vector<const TmtGlyph*> gone;
    for (auto it = FEntries.cbegin(); it != FEntries.cend(); ++it)
        if (!list->Contains(it.key()))
            gone.push_back(it.key());
    for (const TmtGlyph* g : gone)
        Erase(g);
}

// Reads the live glyph into a fresh entry and rectangle; the cell range is filled in later by
// AddToCells. Hidden glyphs are described too, with Visible false, so Query can return them.
void TmmGlyphIndex::Describe(const TmtGlyph* aGlyph, TEntry& aEntry, TFloatRect& aRect) const
{
    aEntry = TEntry();
    aRect = TFloatRect();
    const auto* topic = dynamic_cast<const TmmTopic*>(aGlyph);
    const bool counted
        = topic || dynamic_cast<const TmtShape*>(aGlyph) || dynamic_cast<const TmmExtraLink*>(aGlyph);
    if (!counted)
        return;
    aEntry.Indexed = true;
    aEntry.Visible = aGlyph->GetIsVisible();
    const float left = aGlyph->GetLeft();
    const float top = aGlyph->GetTop();
    const float width = aGlyph->GetWidth();
    const float height = aGlyph->GetHeight();
    // The x and y extents are taken separately, so a glyph with only one of them set still counts
    // on that axis.
    if (!IsEmptyFloat(left) && !IsEmptyFloat(width)) {
        aEntry.HasX = true;
        aEntry.L = left;
        aEntry.R = left + (topic ? std::max(width, topic->GetTaskInfoWidth()) : width);
    }
    if (!IsEmptyFloat(top) && !IsEmptyFloat(height)) {
        aEntry.HasY = true;
        aEntry.T = top;
        aEntry.B = top + height;
    }
    aRect = aGlyph->GetRectF();
    if (topic && !IsEmptyRect(aRect)) {
        // Room for the folding button across either edge and the task
        // information hanging below.
        const float b = std::max(GetAppSetting().TopicFoldingRectSize, 0.0f);
        // Left moves first, so the next line adds b back to reach the original left edge. With
        // Left 2, Right 3, b 0.25 and task information 1.5 wide, Left becomes 1.75 and Right
        // max(3, 3.5) + 0.25 = 3.75.
        aRect.Left -= b;
        aRect.Right = std::max(aRect.Right, aRect.Left + b + topic->GetTaskInfoWidth()) + b;
        aRect.Top -= b;
        aRect.Bottom += b + topic->GetTaskInfoHeight() + 0.1f;
    }
}

void TmmGlyphIndex::AddToCells(TmtGlyph* aGlyph, TEntry& aEntry, const TFloatRect& aRect)
{
    // A glyph with an empty rectangle enters no cell and Query does not find it, but its extents
    // still count for the page box.
    if (IsEmptyRect(aRect))
        return;
    aEntry.CX0 = CellOf(aRect.Left);
    aEntry.CY0 = CellOf(aRect.Top);
    aEntry.CX1 = CellOf(aRect.Right);
    aEntry.CY1 = CellOf(aRect.Bottom);
    // The factors are 64-bit because clamped cells can lie two billion apart. A rectangle from 0
    // to 39.5 by 0 to 29.5 covers 40 x 30 = 1200 cells and goes to the big list.
    const int64_t cells = (int64_t(aEntry.CX1) - aEntry.CX0 + 1) * (int64_t(aEntry.CY1) - aEntry.CY0 + 1);
    if (cells > kMaxCellsPerGlyph) {
        aEntry.Big = true;
        FBig.push_back(aGlyph);
        return;
    }
    for (int32_t x = aEntry.CX0; x <= aEntry.CX1; ++x)
        for (int32_t y = aEntry.CY0; y <= aEntry.CY1; ++y)
            FCells[CellKey(x, y)].push_back(aGlyph);
}

// Works from the range stored in the entry, not from the glyph, which may have moved or been freed
// since it was added.
void TmmGlyphIndex::RemoveFromCells(const TmtGlyph* aGlyph, const TEntry& aEntry)
{
    if (aEntry.Big) {
        auto it = std::find(FBig.begin(), FBig.end(), aGlyph);
        // Overwriting with the last element avoids shifting the rest; order is free here because
        // Query sorts its result.
        if (it != FBig.end()) {
            *it = FBig.back();
            FBig.pop_back();
        }
        return;
    }
    for (int32_t x = aEntry.CX0; x <= aEntry.CX1; ++x)
        for (int32_t y = aEntry.CY0; y <= aEntry.CY1; ++y) {
            auto cell = FCells.find(CellKey(x, y));
            if (cell == FCells.end())
                continue;
            std::vector<TmtGlyph*>& v = *cell;
            auto it = std::find(v.begin(), v.end(), aGlyph);
            if (it != v.end()) {
                *it = v.back();
                v.pop_back();
            }
            // Dropping empty cells keeps FCells.size() equal to the number of occupied cells,
            // which Query uses to choose its way of searching.
            if (v.empty())
                FCells.erase(cell);
        }
}

void TmmGlyphIndex::Upsert(TmtGlyph* aGlyph)
{
    TEntry entry;
    TFloatRect rect;
    Describe(aGlyph, entry, rect);
    // The old entry must leave the box and the cells while its stored extents and range are still
    // at hand; the insert at the end overwrites them.
    auto it = FEntries.find(aGlyph);
    if (it != FEntries.end()) {
        TEntry& old = *it;
        if (old.Indexed) {
            LeaveBox(old);
            RemoveFromCells(aGlyph, old);
        }
    }
    if (entry.Indexed) {
        // AddToCells writes the cell range and the Big flag into entry, so it has to run before
        // the entry is stored.
        AddToCells(aGlyph, entry, rect);
        TakeIntoBox(entry);
    }
    FEntries.insert(aGlyph, entry);
}

void TmmGlyphIndex::Erase(const TmtGlyph* aGlyph)
{
    auto it = FEntries.find(aGlyph);
    if (it == FEntries.end())
        return;
    if (it->Indexed) {
        LeaveBox(*it);
        RemoveFromCells(aGlyph, *it);
    }
    FEntries.erase(it);
}

void TmmGlyphIndex::Query(const TFloatRect& aRect, std::vector<TmtGlyph*>& aResult) const
{
    aResult.clear();
    const int32_t x0 = CellOf(aRect.Left);
    const int32_t y0 = CellOf(aRect.Top);
    const int32_t x1 = CellOf(aRect.Right);
    const int32_t y1 = CellOf(aRect.Bottom);
    const int64_t wanted = (int64_t(x1) - x0 + 1) * (int64_t(y1) - y0 + 1);
    // Visits whichever is fewer: a query over 100 x 100 cells on a map with 300 occupied cells
    // walks those 300 instead of making 10000 lookups.
    if (wanted > int64_t(FCells.size())) {
        for (auto it = FCells.cbegin(); it != FCells.cend(); ++it) {
            // The key holds x in its upper and y in its lower 32 bits; going through uint32_t
            // brings negative cells back unchanged.
            const int32_t cx = int32_t(uint32_t(it.key() >> 32));
            const int32_t cy = int32_t(uint32_t(it.key()));
            if (cx < x0 || cx > x1 || cy < y0 || cy > y1)
                continue;
            for (TmtGlyph* g : *it)
                aResult.push_back(g);
        }
    } else {
        for (int32_t x = x0; x <= x1; ++x)
            for (int32_t y = y0; y <= y1; ++y) {
                const auto it = FCells.constFind(CellKey(x, y));
                if (it != FCells.cend())
                    for (TmtGlyph* g : *it)
                        aResult.push_back(g);
            }
    }
    aResult.insert(aResult.end(), FBig.begin(), FBig.end());
    // A glyph spanning several cells was added once for each. Sorting by address puts the copies
    // side by side so that unique can remove them.
    std::sort(aResult.begin(), aResult.end());
    aResult.erase(std::unique(aResult.begin(), aResult.end()), aResult.end());
}

// ---------------------------------------------------------------- page extents

void TmmGlyphIndex::TakeIntoBox(const TEntry& aEntry)
{
    // An invalid box is not extended, since it would then hold only part of the glyphs;
    // RecomputeBox gathers them all later.
    if (!FVisibleBoxValid || !aEntry.Indexed || !aEntry.Visible)
        return;
    TBox& b = FVisibleBox;
    if (aEntry.HasX) {
        // The first extent on an axis replaces the zeros of the empty box, which would otherwise
        // pull the minimum towards 0.
        b.MinLeft = b.HasX ? std::min(b.MinLeft, aEntry.L) : aEntry.L;
        b.MaxRight = b.HasX ? std::max(b.MaxRight, aEntry.R) : aEntry.R;
        b.HasX = true;
    }
    if (aEntry.HasY) {
        b.MinTop = b.HasY ? std::min(b.MinTop, aEntry.T) : aEntry.T;
        b.MaxBottom = b.HasY ? std::max(b.MaxBottom, aEntry.B) : aEntry.B;
        b.HasY = true;
    }
}

void TmmGlyphIndex::LeaveBox(const TEntry& aEntry)
{
    if (!FVisibleBoxValid || !aEntry.Indexed || !aEntry.Visible)
        return;
    const TBox& b = FVisibleBox;
    // Only an entry on the edge can shrink the box. With MinLeft 1 and MaxRight 9, an entry from 2
    // to 5 leaves it as it is, while one starting at 1 forces a recompute.
    const bool onEdgeX = aEntry.HasX && (!(aEntry.L > b.MinLeft) || !(aEntry.R < b.MaxRight));
    const bool onEdgeY = aEntry.HasY && (!(aEntry.T > b.MinTop) || !(aEntry.B < b.MaxBottom));
    if (onEdgeX || onEdgeY)
        FVisibleBoxValid = false;
}

void TmmGlyphIndex::RecomputeBox()
{
    FVisibleBox = TBox();
    // Must be set before the loop, because TakeIntoBox does nothing while the box is invalid.
    FVisibleBoxValid = true;
    for (const TEntry& e : std::as_const(FEntries))
        TakeIntoBox(e);
}

TmmGlyphIndex::TBox TmmGlyphIndex::ContentBox(bool aVisibleOnly)
{
    // Only the visible box is cached; the box over all glyphs is gathered anew on each call. In
    // either result the limits of an axis mean something only when its HasX or HasY is set.
    if (aVisibleOnly) {
        if (!FVisibleBoxValid)
            RecomputeBox();
        return FVisibleBox;
    }
    TBox box;
    for (const TEntry& e : std::as_const(FEntries)) {
        if (!e.Indexed)
            continue;
        if (e.HasX) {
            box.MinLeft = box.HasX ? std::min(box.MinLeft, e.L) : e.L;
            box.MaxRight = box.HasX ? std::max(box.MaxRight, e.R) : e.R;
            box.HasX = true;
        }
        if (e.HasY) {
            box.MinTop = box.HasY ? std::min(box.MinTop, e.T) : e.T;
            box.MaxBottom = box.HasY ? std::max(box.MaxBottom, e.B) : e.B;
            box.HasY = true;
        }
    }
    return box;
}
