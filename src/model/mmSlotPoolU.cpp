/*
 * Hands out fixed-size slots cut from larger blocks and keeps released slots on a linked list for
 * reuse. Allocate takes the head of that list, then the next unused slot of the last block, and
 * adds a block when both run out. Requests of another rounded size go to the global heap. Release
 * must get the size given to Allocate, because the size selects the way back. One mutex guards the
 * list and the blocks.
 */
#include "model/mmSlotPoolU.h"

#include <algorithm>
#include <new>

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
// Rounds up to a multiple of kAlign so that each slot in a block stays aligned; with an alignment
// of 16, 20 becomes 32.
std::size_t RoundUp(std::size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }
}

// A slot is at least as large as TFreeSlot, since a released slot holds the list link in its own
// memory.
TmmSlotPool::TmmSlotPool(std::size_t aSlotSize, std::size_t aSlotsPerBlock, bool aHeapUnderSanitizer)
    : FSlotSize(RoundUp(std::max(aSlotSize, sizeof(TFreeSlot))))
    , FSlotsPerBlock(std::max<std::size_t>(aSlotsPerBlock, 1))
    , FBypass(kSanitized && aHeapUnderSanitizer)
{
}

TmmSlotPool::~TmmSlotPool() = default;

void* TmmSlotPool::Allocate(std::size_t aSize)
{
    if (FBypass || RoundUp(aSize) != FSlotSize)
        return ::operator new(aSize);
    std::lock_guard<std::mutex> guard(FLock);
    if (FFree) {
        TFreeSlot* slot = FFree;
        FFree = slot->Next;
        return slot;
    }
    // Only the last block can have unused slots, so one counter is enough.
    if (FBlocks.empty() || FUsedInLastBlock == FSlotsPerBlock) {
        FBlocks.push_back(std::make_unique_for_overwrite<std::byte[]>(FSlotSize * FSlotsPerBlock));
        FUsedInLastBlock = 0;
    }
    return FBlocks.back().get() + FSlotSize * FUsedInLastBlock++;
}

void TmmSlotPool::Release(void* aPtr, std::size_t aSize) noexcept
{
    if (!aPtr)
        return;
    if (FBypass || RoundUp(aSize) != FSlotSize) {
#if defined(__cpp_sized_deallocation)
        ::operator delete(aPtr, aSize);
#else
        ::operator delete(aPtr); // compilers without sized deallocation (clang before 17)
#endif
        return;
    }
    std::lock_guard<std::mutex> guard(FLock);
    // The link overwrites the start of the released memory, so the object there must already be
    // destroyed.
    auto* slot = static_cast<TFreeSlot*>(aPtr);
    slot->Next = FFree;
    FFree = slot;
}
