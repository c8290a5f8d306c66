/*
 * Keeps an ordered glyph sequence, duplicates allowed, in which lookup and removal avoid shifting
 * items. Removing from the middle leaves a null hole, and while holes exist a Fenwick tree of live
 * counts translates between index and slot; without holes the two are equal and the tree is empty.
 * Two maps record each glyph's first slot and its number of further occurrences. Every change to
 * the slots must update the maps and, if present, the tree.
 */
#include "model/glyphs/mtGlyphSeqU.h"

#include "platform/mtExceptions.h"

#include <algorithm>
#include <bit>

namespace {
constexpr const char* kGlyphSeqUnit = "src/model/mtGlyphSeqU";
// Holes are squeezed out once there are more of them than items (and at least
// this many), so each removal pays O(1) amortized for the compaction.
constexpr qsizetype kMinHolesToCompact = 32;

// Lowest set bit, the number of slots a tree node covers: LowBit(6) is 2, so node 6 covers slots 4
// and 5.
inline qsizetype LowBit(qsizetype i) { return i & -i; }
}

void TmtGlyphSeq::Set(qsizetype aIndex, TmtGlyph* aGlyph)
{
    mtAssert(aGlyph != nullptr, kGlyphSeqUnit, __LINE__);
    const qsizetype slot = SlotOfIndex(aIndex);
    TmtGlyph* old = FSlots[size_t(slot)];
    if (old == aGlyph)
        return;
    // One live item replaces another, so the tree's counts stay right and only the maps change.
    DropOccurrence(old, slot);
    FSlots[size_t(slot)] = aGlyph;
    AddOccurrence(aGlyph, slot);
}

qsizetype TmtGlyphSeq::IndexOf(const TmtGlyph* aGlyph) const
{
    const auto it = FFirstSlot.constFind(aGlyph);
    return it == FFirstSlot.cend() ? -1 : IndexOfSlot(it.value());
}

// Leaves the occurrence maps to the caller.
qsizetype TmtGlyphSeq::PushSlot(TmtGlyph* aGlyph)
{
    const qsizetype slot = qsizetype(FSlots.size());
    FSlots.push_back(aGlyph);
    if (FHoles > 0) {
        // Node n (1-based) covers slots n-LowBit(n) .. n-1.
        const qsizetype n = slot + 1;
        // For slot 5, n is 6 and the node gets 1 plus the live count of slot 4, taken as prefix(4)
        // - prefix(3).
        FTree.push_back(1 + TreePrefix(n - 2) - TreePrefix(n - LowBit(n) - 1));
    }
    ++FCount;
    return slot;
}

qsizetype TmtGlyphSeq::Append(TmtGlyph* aGlyph)
{
    mtAssert(aGlyph != nullptr, kGlyphSeqUnit, __LINE__);
    AddOccurrence(aGlyph, PushSlot(aGlyph));
    return FCount - 1;
}

bool TmtGlyphSeq::AppendIfAbsent(TmtGlyph* aGlyph)
{
    mtAssert(aGlyph != nullptr, kGlyphSeqUnit, __LINE__);
    const qsizetype before = FFirstSlot.size();
    // The subscript adds a missing key, so a grown map means the glyph was absent, with a single
    // lookup. The reference stays valid because PushSlot does not touch this map.
    qsizetype& first = FFirstSlot[aGlyph];
    if (FFirstSlot.size() == before)
        return false;
    first = PushSlot(aGlyph);
    return true;
}

void TmtGlyphSeq::Insert(qsizetype aIndex, TmtGlyph* aGlyph)
{
    mtAssert(aGlyph != nullptr, kGlyphSeqUnit, __LINE__);
    if (aIndex >= FCount) {
        Append(aGlyph);
        return;
    }
    // Later items all change slot, so the sequence is rebuilt without holes, at a cost linear in
    // its length.
    std::vector<TmtGlyph*> items = ToVector();
    items.insert(items.begin() + aIndex, aGlyph);
    Rebuild(std::move(items));
}

TmtGlyph* TmtGlyphSeq::RemoveAt(qsizetype aIndex)
{
    const qsizetype slot = SlotOfIndex(aIndex);
    TmtGlyph* g = FSlots[size_t(slot)];
    RemoveSlot(slot);
    return g;
}

qsizetype TmtGlyphSeq::Remove(const TmtGlyph* aGlyph)
{
    const auto it = FFirstSlot.constFind(aGlyph);
    if (it == FFirstSlot.cend())
        return -1;
    const qsizetype slot = it.value();
    // Taken before the removal, which may drop the tree or renumber the slots.
    const qsizetype index = IndexOfSlot(slot);
    RemoveSlot(slot);
    return index;
}

void TmtGlyphSeq::Clear()
{
    FSlots.clear();
    FTree.clear();
    FFirstSlot.clear();
    FExtraCount.clear();
    FCount = 0;
    FHoles = 0;
}

void TmtGlyphSeq::Reverse()
{
    std::vector<TmtGlyph*> items = ToVector();
    std::reverse(items.begin(), items.end());
    Rebuild(std::move(items));
}

std::vector<TmtGlyph*> TmtGlyphSeq::ToVector() const
{
    if (FHoles == 0)
        return FSlots;
    std::vector<TmtGlyph*> items;
    items.reserve(size_t(FCount));
    for (TmtGlyph* g : FSlots)
        if (g)
            items.push_back(g);
    return items;
}

qsizetype TmtGlyphSeq::SlotOfIndex(qsizetype aIndex) const
{
    mtAssert(aIndex >= 0 && aIndex < FCount, kGlyphSeqUnit, __LINE__);
    if (FHoles == 0)
        return aIndex;
    // Largest 1-based node position whose prefix holds fewer than aIndex + 1
    // live items; the slot sought is the next one.
    const qsizetype n = qsizetype(FSlots.size());
    qsizetype pos = 0;
    qsizetype rest = aIndex + 1;
    // With slots A, hole, B, C the nodes hold 1, 1, 1, 3. For index 1, rest is 2: node 4 (3) is
    // too big, node 2 (1) is passed leaving rest 1, node 3 (1) is not below 1, so the result is
    // slot 2, B.
    for (qsizetype step = qsizetype(std::bit_floor(size_t(n))); step > 0; step >>= 1) {
        if (pos + step <= n && FTree[size_t(pos + step)] < rest) {
            pos += step;
            rest -= FTree[size_t(pos)];
        }
    }
    return pos;
}

qsizetype TmtGlyphSeq::IndexOfSlot(qsizetype aSlot) const
{
    // The prefix includes the slot itself, hence the -1; the slot must be live.
    return FHoles == 0 ? aSlot : TreePrefix(aSlot) - 1;
}

void TmtGlyphSeq::AddOccurrence(TmtGlyph* aGlyph, qsizetype aSlot)
{
    auto it = FFirstSlot.find(aGlyph);
    if (it == FFirstSlot.end()) {
        FFirstSlot.insert(aGlyph, aSlot);
        return;
    }
    // Set can put a duplicate ahead of the recorded first slot.
    if (aSlot < it.value())
        it.value() = aSlot;
    ++FExtraCount[aGlyph];
}

void TmtGlyphSeq::DropOccurrence(const TmtGlyph* aGlyph, qsizetype aSlot)
{
    auto first = FFirstSlot.find(aGlyph);
    auto extra = FExtraCount.find(aGlyph);
    if (extra == FExtraCount.end()) {
        FFirstSlot.erase(first);
        return;
    }
    if (first.value() == aSlot) {
        // The extra count guarantees a later occurrence, so this scan ends inside the array.
        qsizetype next = aSlot + 1;
        while (FSlots[size_t(next)] != aGlyph)
            ++next;
        first.value() = next;
    }
    if (--extra.value() == 0)
        FExtraCount.erase(extra);
}

void TmtGlyphSeq::RemoveSlot(qsizetype aSlot)
{
    DropOccurrence(FSlots[size_t(aSlot)], aSlot);
    --FCount;
    if (aSlot == qsizetype(FSlots.size()) - 1) {
        // A Fenwick tree truncated at the end stays valid for the nodes kept.
        FSlots.pop_back();
        if (FHoles > 0) {
            FTree.pop_back();
            // Trailing holes go too, so the last slot is always live: A, hole, B without B shrinks
            // to A alone, and the tree is dropped.
            while (!FSlots.empty() && !FSlots.back()) {
                FSlots.pop_back();
                FTree.pop_back();
                --FHoles;
            }
            if (FHoles == 0)
                FTree.clear();
        }
        return;
    }
    FSlots[size_t(aSlot)] = nullptr;
    // The slot is already null, so a freshly built tree counts it as a hole; only an existing tree
    // needs the -1.
    if (FHoles++ == 0)
        BuildTree();
    else
        TreeAdd(aSlot, -1);
    // 32 holes beside 32 items are kept, beside 31 they are squeezed out.
    if (FHoles >= kMinHolesToCompact && FHoles > FCount)
        Rebuild(ToVector());
}

// Takes items without nulls; slots then equal indexes and no tree is needed.
void TmtGlyphSeq::Rebuild(std::vector<TmtGlyph*> aItems)
{
    FSlots = std::move(aItems);
    FTree.clear();
    FFirstSlot.clear();
    FExtraCount.clear();
    FHoles = 0;
    FCount = qsizetype(FSlots.size());
    FFirstSlot.reserve(FCount);
    for (qsizetype s = 0; s < FCount; ++s)
        AddOccurrence(FSlots[size_t(s)], s);
}

void TmtGlyphSeq::BuildTree()
{
    const qsizetype n = qsizetype(FSlots.size());
    FTree.assign(size_t(n + 1), 0);
    for (qsizetype i = 1; i <= n; ++i) {
        if (FSlots[size_t(i - 1)])
            FTree[size_t(i)] += 1;
        // Ascending order means a node's total is complete before it is passed to its parent, so
        // building is linear.
        const qsizetype parent = i + LowBit(i);
        if (parent <= n)
            FTree[size_t(parent)] += FTree[size_t(i)];
    }
}

void TmtGlyphSeq::TreeAdd(qsizetype aSlot, qsizetype aDelta)
{
    const qsizetype n = qsizetype(FSlots.size());
    // Climbs through the nodes covering the slot: with 4 slots, slot 0 updates nodes 1, 2 and 4.
    for (qsizetype i = aSlot + 1; i <= n; i += LowBit(i))
        FTree[size_t(i)] += aDelta;
}

// Live items in slots 0 to aSlot inclusive; -1 gives 0, which PushSlot relies on.
qsizetype TmtGlyphSeq::TreePrefix(qsizetype aSlot) const
{
    qsizetype sum = 0;
    for (qsizetype i = aSlot + 1; i > 0; i -= LowBit(i))
        sum += FTree[size_t(i)];
    return sum;
}
