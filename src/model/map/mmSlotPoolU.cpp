/*
 * Hands out equal-sized slots under one mutex. Allocate tries the free list, threaded through the
 * released slots themselves, then the untouched end of the last block, and then adds a block.
 * Release repeats Allocate's size test to tell a slot from a heap object, and both kinds share one
 * live count. When that count reaches zero all blocks are dropped.
 */
#include "model/map/mmSlotPoolU.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <sys/mman.h>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define BRC_POOL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRC_POOL_SANITIZED 1
#endif
#endif
namespace {
#ifdef BRC_POOL_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr std::size_t kAlign = alignof(std::max_align_t);
// Rounds up to a multiple of kAlign: with kAlign 16, 40 bytes become 48.
std::size_t RoundUp(std::size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }
}

TmmSlotPool::TBlock::TBlock(std::size_t aBytes, bool aLarge)
{
    if (aLarge) {
        // Aligned to a huge page: a little more is mapped and the ends cut off.
        constexpr std::size_t huge = std::size_t(2) << 20;
        // The extra 2 MiB guarantees an aligned start. A 4 MiB block mapped at 3 MiB begins at 4
        // MiB and ends at 8 MiB; 1 MiB is cut off either end.
        const std::size_t mapped = aBytes + huge;
        void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            const auto at = reinterpret_cast<std::uintptr_t>(p);
            const std::uintptr_t begin = (at + huge - 1) & ~std::uintptr_t(huge - 1);
            if (begin > at)
                ::munmap(p, begin - at);
            if (const std::uintptr_t end = begin + aBytes; end < at + mapped)
                ::munmap(reinterpret_cast<void*>(end), at + mapped - end);
            FData = reinterpret_cast<std::byte*>(begin);
            FBytes = aBytes;
            FMapped = true;
            ::madvise(FData, FBytes, MADV_HUGEPAGE); // only a hint
            return;
        }
    }
    // Also reached when mapping failed; FMapped stays false, so the destructor uses the matching
    // delete.
    FData = static_cast<std::byte*>(::operator new(aBytes));
    FBytes = aBytes;
}

TmmSlotPool::TBlock::~TBlock()
{
    if (!FData)
        return;
    if (FMapped)
        ::munmap(FData, FBytes);
    else
        ::operator delete(FData);
}

// The emptied source frees nothing, so FBlocks can grow without moving a slot.
TmmSlotPool::TBlock::TBlock(TBlock&& aOther) noexcept
    : FData(std::exchange(aOther.FData, nullptr))
    , FBytes(aOther.FBytes)
    , FMapped(aOther.FMapped)
{
}

TmmSlotPool::TmmSlotPool(
    std::size_t aSlotSize, std::size_t aSlotsPerBlock, bool aHeapUnderSanitizer, std::size_t aSmallBlocks)
    : FSlotSize(RoundUp(std::max(aSlotSize, sizeof(TFreeSlot))))
    , FSlotsPerBlock(std::max<std::size_t>(aSlotsPerBlock, 1))
    , FBypass(kSanitized && aHeapUnderSanitizer)
    , FSmallBlocks(aSmallBlocks)
{
}

TmmSlotPool::~TmmSlotPool() = default;

void* TmmSlotPool::Allocate(std::size_t aSize)
{
    if (FBypass || RoundUp(aSize) != FSlotSize) {
        void* p = ::operator new(aSize);
        std::lock_guard<std::mutex> guard(FLock);
        ++FLive;
        return p;
    }
    std::lock_guard<std::mutex> guard(FLock);
    ++FLive;
    if (FFree) {
        TFreeSlot* slot = FFree;
        FFree = slot->Next;
        return slot;
    }
    if (FBlocks.empty() || FUsedInLastBlock == FSlotsInLastBlock) {
        // The size limit, 64 KiB, leaves at least 64 slots in a large block.
        const bool large = FBlocks.size() >= FSmallBlocks && FSlotSize <= kLargeBlockBytes / 64;
        FBlocks.emplace_back(large ? kLargeBlockBytes : FSlotSize * FSlotsPerBlock, large);
        // A remainder stays unused: 4 MiB holds 87,381 slots of 48 bytes and 16 spare bytes.
        FSlotsInLastBlock = FBlocks.back().Bytes() / FSlotSize;
        FUsedInLastBlock = 0;
    }
    return FBlocks.back().Data() + FSlotSize * FUsedInLastBlock++;
}

void TmmSlotPool::Release(void* aPtr, std::size_t aSize) noexcept
{
    if (!aPtr)
        return;
    const bool heap = FBypass || RoundUp(aSize) != FSlotSize;
    if (heap) {
#if defined(__cpp_sized_deallocation)
        ::operator delete(aPtr, aSize);
#else
        ::operator delete(aPtr); // compilers without sized deallocation (clang before 17)
#endif
    }
    // Declared outside the locked scope, so the blocks are unmapped after the mutex is released.
    std::vector<TBlock> dropped;
    {
        std::lock_guard<std::mutex> guard(FLock);
        if (--FLive == 0) {
            // Nothing lives in the blocks any more (the last map using them
            // closed): they go back to the heap.
            FFree = nullptr;
            dropped.swap(FBlocks);
            FUsedInLastBlock = 0;
            FSlotsInLastBlock = 0;
        } else if (!heap) {
            auto* slot = static_cast<TFreeSlot*>(aPtr);
            slot->Next = FFree;
            FFree = slot;
        }
    }
}

std::size_t TmmSlotPool::LiveCount() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FLive;
}

std::size_t TmmSlotPool::BlockCount() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FBlocks.size();
}
