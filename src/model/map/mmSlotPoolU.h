// A pool of equal-sized memory slots for the objects a map holds by the
// hundred thousand (topics). Slots come from large blocks and go back to a
// free list, so creating and freeing a 10,000-topic branch costs a list push
// per topic instead of a trip through a fragmented general heap.
//
// Blocks are kept for reuse while any slot is in use; when the last slot goes
// back (the last map using the pool closed) every block is given back to the
// system. Once a pool holds many slots (a map of thousands of topics) its
// further blocks are large ones mapped on their own and backed by huge pages
// where the system offers them: a map of 100,000 topics then costs a few
// dozen page faults instead of tens of thousands (each of which the
// processor pays for at first touch). Under AddressSanitizer the pool hands every request to the general
// heap, so use-after-free of a topic is still found by the sanitizer builds;
// the count of live objects is kept either way.

#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

class TmmSlotPool {
public:
    // aHeapUnderSanitizer false keeps the slots even under AddressSanitizer
    // (the pool's own tests).
    // aSlotsPerBlock: the slots of each of the first blocks; the blocks after
    // aSmallBlocks of them are large (kLargeBlockBytes).
    explicit TmmSlotPool(std::size_t aSlotSize, std::size_t aSlotsPerBlock = 512,
        bool aHeapUnderSanitizer = true, std::size_t aSmallBlocks = 8);
    ~TmmSlotPool();
    TmmSlotPool(const TmmSlotPool&) = delete;
    TmmSlotPool& operator=(const TmmSlotPool&) = delete;

    // aSize other than the slot size (a derived class) goes to the general
    // heap; Release must then be given the same size.
    void* Allocate(std::size_t aSize);
    void Release(void* aPtr, std::size_t aSize) noexcept;

    std::size_t SlotSize() const { return FSlotSize; }
    // Objects allocated through the pool and not released yet (those of other
    // sizes, handed to the general heap, included).
    std::size_t LiveCount() const;
    // Blocks the pool holds now.
    std::size_t BlockCount() const;

    // The size of a large block (a whole number of huge pages).
    static constexpr std::size_t kLargeBlockBytes = std::size_t(4) << 20;

private:
    struct TFreeSlot {
        TFreeSlot* Next;
    };
    // A block of slots: from the heap (small) or mapped on its own (large).
    class TBlock {
    public:
        TBlock(std::size_t aBytes, bool aLarge);
        ~TBlock();
        TBlock(TBlock&& aOther) noexcept;
        TBlock(const TBlock&) = delete;
        TBlock& operator=(const TBlock&) = delete;
        TBlock& operator=(TBlock&&) = delete;
        std::byte* Data() const { return FData; }
        std::size_t Bytes() const { return FBytes; }

    private:
        std::byte* FData = nullptr;
        std::size_t FBytes = 0;
        bool FMapped = false;
    };
    const std::size_t FSlotSize;
    const std::size_t FSlotsPerBlock;
    const bool FBypass;
    const std::size_t FSmallBlocks;
    mutable std::mutex FLock;
    std::vector<TBlock> FBlocks;
    TFreeSlot* FFree = nullptr;
    std::size_t FUsedInLastBlock = 0;
    std::size_t FSlotsInLastBlock = 0;
    std::size_t FLive = 0;
};

// Topics alive now, in every map, clipboard copy and undo step of the program.
std::size_t MmLiveTopicCount();
