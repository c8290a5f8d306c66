#pragma once

// The kinds of change a drawing document reports to its observers, and the set
// of them that collects while an update bracket is open. The ordinals are fixed
// (0..49): observers and the map compare them, and nothing may be inserted.

#include <bit>
#include <cstdint>
#include <initializer_list>

enum TUpdateStatusType : int {
    ustObserverRegistered,
    ustBeforeTopicSelectionChanged,
    ustTopicSelectionChanged,
    ustTopicSelectionChangedAdded,
    ustTopicSelectionChangedRemoved,
    ustMouseOverTopicChanged,
    ustMouseOverTopicImageChanged,
    ustSelectedTopicIconIdxChanged,
    ustMouseOverTopicIconIdxChanged,
    ustTopicIconAdded,
    ustTopicIconChanged,
    ustTopicIconRemoved,
    ustMindMapIconGroupPropsChanged,
    ustDragOverTopicChanged,
    ustMouseOverTopicAreaChanged,
    ustExternalDragOverTopicChanged,
    ustExternalDragOverPosChanged,
    ustTopicSelectionRectChanged,
    ustGlyphVisualPropModified,
    ustGlyphNonVisualPropModified,
    ustDraggingTopic,
    ustPageSizeChanged,
    ustDocModified,
    ustGlyphRemoved,
    ustGlyphInserted,
    ustBecomeActive,
    ustAfterMapOpened,
    ustBeforeClose,
    ustAboutToClose,
    ustAfterClose,
    ustAboutToSave,
    ustAfterSave,
    ustMouseNearTopicChanged,
    ustNeedRecalcPageSize,
    ustMouseNearPrevSiblingChanged,
    ustAddingExtraLinkMouseOverChanged,
    ustAddingExtraLinkSourceTopicChanged,
    ustAddingExtraLinkFloatingPointChanged,
    ustSelectedExtraLinkChanged,
    ustDraggingExtraLinkChanged,
    ustEditTopicImgStatusChanged,
    ustTopicImgResizingRectChanged,
    ustTopicTextResizing,
    ustAfterFilter,
    ustFilterRemoved,
    ustExpandFold,
    ustViewTypeChanged,
    ustResouceReAssigned,
    ustDocContentChanged,
    ustBeforeExport,
};

inline constexpr int UpdateStatusTypeCount = ustBeforeExport + 1;
static_assert(UpdateStatusTypeCount == 50);

// A set of TUpdateStatusType: bit n stands for the kind with ordinal n.
class TUpdateStatusTypes {
public:
    constexpr TUpdateStatusTypes() = default;
    constexpr TUpdateStatusTypes(std::initializer_list<TUpdateStatusType> aKinds)
    {
        for (TUpdateStatusType k : aKinds)
            Include(k);
    }

    constexpr void Include(TUpdateStatusType aKind) { FBits |= Bit(aKind); }
    constexpr void Exclude(TUpdateStatusType aKind) { FBits &= ~Bit(aKind); }
    constexpr bool Contains(TUpdateStatusType aKind) const { return (FBits & Bit(aKind)) != 0; }
    // True when at least one kind of aKinds is in the set.
    constexpr bool ContainsAny(TUpdateStatusTypes aKinds) const { return (FBits & aKinds.FBits) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr void Clear() { FBits = 0; }
    constexpr int Count() const { return std::popcount(FBits); }
    constexpr uint64_t Bits() const { return FBits; }

    constexpr TUpdateStatusTypes& operator+=(TUpdateStatusTypes aOther)
    {
        FBits |= aOther.FBits;
        return *this;
    }
    constexpr TUpdateStatusTypes& operator-=(TUpdateStatusTypes aOther)
    {
        FBits &= ~aOther.FBits;
        return *this;
    }
    friend constexpr TUpdateStatusTypes operator+(TUpdateStatusTypes a, TUpdateStatusTypes b)
    {
        return a += b;
    }
    friend constexpr TUpdateStatusTypes operator-(TUpdateStatusTypes a, TUpdateStatusTypes b)
    {
        return a -= b;
    }
    friend constexpr bool operator==(TUpdateStatusTypes a, TUpdateStatusTypes b) = default;

private:
    static constexpr uint64_t Bit(TUpdateStatusType aKind) { return uint64_t(1) << unsigned(aKind); }
    uint64_t FBits = 0;
};
