#pragma once

// The storage behind every glyph list: an ordered sequence of glyph pointers
// whose membership test is a hash lookup and whose removals stay cheap on large
// lists, so that whole-map operations (select all, unselect all, removing many
// glyphs, touching every glyph in one update) are not quadratic.
//
// Removing from the middle leaves a hole instead of shifting the tail; a
// Fenwick tree over the live slots (built when the first hole appears) turns
// slots into positions and back in O(log n); the holes are squeezed out once
// they outnumber the items. The sequence does not own the glyphs and holds no
// null pointers. Positions are 0-based.

#include <QHash>
#include <QtGlobal>
#include <vector>

class TmtGlyph;

class TmtGlyphSeq {
public:
    qsizetype Count() const { return FCount; }
    bool IsEmpty() const { return FCount == 0; }
    // aIndex must lie in 0..Count-1.
    TmtGlyph* At(qsizetype aIndex) const { return FSlots[size_t(SlotOfIndex(aIndex))]; }
    void Set(qsizetype aIndex, TmtGlyph* aGlyph);
    bool Contains(const TmtGlyph* aGlyph) const { return FFirstSlot.contains(aGlyph); }
    // Position of the first occurrence, -1 when absent.
    qsizetype IndexOf(const TmtGlyph* aGlyph) const;

    qsizetype Append(TmtGlyph* aGlyph);
    // Room for aCount items in all.
    void Reserve(qsizetype aCount)
    {
        FSlots.reserve(size_t(aCount));
        FFirstSlot.reserve(aCount);
    }
    // Appends aGlyph unless the sequence holds it already (one hash look-up
    // either way); true when it was appended.
    bool AppendIfAbsent(TmtGlyph* aGlyph);
    // aIndex in 0..Count; O(n).
    void Insert(qsizetype aIndex, TmtGlyph* aGlyph);
    TmtGlyph* RemoveAt(qsizetype aIndex);
    // Removes the first occurrence; its former position, or -1 when absent.
    qsizetype Remove(const TmtGlyph* aGlyph);
    void Clear();
    void Reverse();
    // Removes every item for which aPred is true in one pass, keeping the order
    // of the rest; returns the removed items in their former order.
    template <class Pred> std::vector<TmtGlyph*> RemoveIf(Pred aPred)
    {
        std::vector<TmtGlyph*> removed;
        std::vector<TmtGlyph*> kept;
        kept.reserve(size_t(FCount));
        for (TmtGlyph* g : FSlots) {
            if (!g)
                continue;
            if (aPred(g))
                removed.push_back(g);
            else
                kept.push_back(g);
        }
        if (!removed.empty())
            Rebuild(std::move(kept));
        return removed;
    }
    std::vector<TmtGlyph*> ToVector() const;

    // Forward iteration over the items in order. The sequence must not change
    // while an iterator is in use (take ToVector() to change it on the way).
    class const_iterator {
    public:
        const_iterator(const std::vector<TmtGlyph*>* aSlots, size_t aPos)
            : FSlotsRef(aSlots)
            , FPos(aPos)
        {
            Skip();
        }
        TmtGlyph* operator*() const { return (*FSlotsRef)[FPos]; }
        const_iterator& operator++()
        {
            ++FPos;
            Skip();
            return *this;
        }
        bool operator==(const const_iterator& o) const { return FPos == o.FPos; }

    private:
        void Skip()
        {
            while (FPos < FSlotsRef->size() && !(*FSlotsRef)[FPos])
                ++FPos;
        }
        const std::vector<TmtGlyph*>* FSlotsRef;
        size_t FPos;
    };
    const_iterator begin() const { return const_iterator(&FSlots, 0); }
    const_iterator end() const { return const_iterator(&FSlots, FSlots.size()); }

private:
    qsizetype SlotOfIndex(qsizetype aIndex) const;
    qsizetype IndexOfSlot(qsizetype aSlot) const;
    // Appends a slot for aGlyph (occurrences not recorded); its slot.
    qsizetype PushSlot(TmtGlyph* aGlyph);
    void AddOccurrence(TmtGlyph* aGlyph, qsizetype aSlot);
    void DropOccurrence(const TmtGlyph* aGlyph, qsizetype aSlot);
    void RemoveSlot(qsizetype aSlot);
    void Rebuild(std::vector<TmtGlyph*> aItems);
    void BuildTree();
    void TreeAdd(qsizetype aSlot, qsizetype aDelta);
    qsizetype TreePrefix(qsizetype aSlot) const; // live items in slots 0..aSlot

    std::vector<TmtGlyph*> FSlots; // nullptr = hole
    std::vector<qsizetype> FTree; // Fenwick tree, 1-based; used only while FHoles > 0
    QHash<const TmtGlyph*, qsizetype> FFirstSlot; // slot of each glyph's first occurrence
    QHash<const TmtGlyph*, qsizetype> FExtraCount; // further occurrences (rare duplicates)
    qsizetype FCount = 0;
    qsizetype FHoles = 0;
};
