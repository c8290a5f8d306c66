#include "model/map/mmSlotPoolU.h"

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
std::size_t RoundUp(std::size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }
}

TmmSlotPool::TmmSlotPool(std::size_t aSlotSize, std::size_t aSlotsPerBlock, bool aHeapUnderSanitizer)
    : FSlotSize(RoundUp(std::max(aSlotSize, sizeof(TFreeSlot))))
    , FSlotsPerBlock(std::max<std::size_t>(aSlotsPerBlock, 1))
    , FBypass(kSanitized && aHeapUnderSanitizer)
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
    const bool heap = FBypass || RoundUp(aSize) != FSlotSize;
    if (heap) {
#if defined(__cpp_sized_deallocation)
        ::operator delete(aPtr, aSize);
#else
        ::operator delete(aPtr); // compilers without sized deallocation (clang before 17)
#endif
    }
    std::vector<std::unique_ptr<std::byte[]>> dropped;
    {
        std::lock_guard<std::mutex> guard(FLock);
        if (--FLive == 0) {
            // Nothing lives in the blocks any more (the last map using them
            // closed): they go back to the heap.
            FFree = nullptr;
            dropped.swap(FBlocks);
            FUsedInLastBlock = 0;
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
