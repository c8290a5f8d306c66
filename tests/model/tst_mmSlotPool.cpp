// The slot pool that topics are allocated from.

#include "BrcTest.h"

#include "mmTestMindMap.h"
#include "model/map/TMindMap.h"
#include "model/map/mmSlotPoolU.h"
#include "model/topic/TmmTopic.h"

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

class TestSlotPool : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void slotsAreDistinctAlignedAndReused()
    {
        TmmSlotPool pool(40, 4, false); // four slots a block: the fifth opens a block
        std::set<void*> seen;
        void* slots[9];
        for (void*& p : slots) {
            p = pool.Allocate(40);
            QVERIFY(p);
            QCOMPARE(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), std::uintptr_t(0));
            std::memset(p, 0xAB, 40); // a whole slot is writable
            QVERIFY(seen.insert(p).second);
        }
        // The last slot given back is the next one handed out.
        pool.Release(slots[3], 40);
        pool.Release(slots[7], 40);
        QCOMPARE(pool.Allocate(40), slots[7]);
        QCOMPARE(pool.Allocate(40), slots[3]);
        for (void* p : slots)
            pool.Release(p, 40);
    }

    void otherSizesUseTheHeap()
    {
        TmmSlotPool pool(40, 4, false);
        void* keep = pool.Allocate(40); // keeps the block in use
        void* big = pool.Allocate(400); // a derived class, say
        std::memset(big, 0, 400);
        void* slot = pool.Allocate(40);
        pool.Release(big, 400);
        pool.Release(slot, 40);
        QCOMPARE(pool.Allocate(40), slot); // the heap block did not enter the free list
        pool.Release(slot, 40);
        pool.Release(nullptr, 40); // nothing to give back
        pool.Release(keep, 40);
    }

    // The blocks stay while any slot is used and go back to the heap with the
    // last one.
    void blocksGoBackWithTheLastSlot()
    {
        TmmSlotPool pool(40, 4, false);
        std::vector<void*> slots;
        for (int i = 0; i < 9; ++i)
            slots.push_back(pool.Allocate(40));
        void* big = pool.Allocate(400);
        QCOMPARE(pool.BlockCount(), std::size_t(3));
        QCOMPARE(pool.LiveCount(), std::size_t(10));
        for (int i = 0; i < 8; ++i)
            pool.Release(slots[size_t(i)], 40);
        pool.Release(big, 400);
        QCOMPARE(pool.BlockCount(), std::size_t(3)); // one slot still in use
        QCOMPARE(pool.LiveCount(), std::size_t(1));
        pool.Release(slots[8], 40);
        QCOMPARE(pool.BlockCount(), std::size_t(0));
        QCOMPARE(pool.LiveCount(), std::size_t(0));
        void* again = pool.Allocate(40); // a new block
        std::memset(again, 0, 40);
        QCOMPARE(pool.BlockCount(), std::size_t(1));
        pool.Release(again, 40);
    }

    // After its first small blocks a pool takes large ones, which hold many
    // slots each and go back with the last slot like the others.
    void largeBlocksAfterTheSmallOnes()
    {
        constexpr std::size_t slot = 1024;
        TmmSlotPool pool(slot, 4, false, 2);
        const std::size_t perLarge = TmmSlotPool::kLargeBlockBytes / slot;
        std::vector<void*> slots;
        for (std::size_t i = 0; i < 8 + perLarge + 1; ++i) {
            slots.push_back(pool.Allocate(slot));
            std::memset(slots.back(), int(i & 0xFF), slot); // every byte of each slot is its own
        }
        QCOMPARE(pool.BlockCount(), std::size_t(4)); // 2 small (8 slots), 1 large full, 1 large begun
        for (std::size_t i = 0; i < slots.size(); ++i)
            QCOMPARE(static_cast<unsigned char*>(slots[i])[slot - 1], static_cast<unsigned char>(i & 0xFF));
        for (void* p : slots)
            pool.Release(p, slot);
        QCOMPARE(pool.BlockCount(), std::size_t(0));
        QCOMPARE(pool.LiveCount(), std::size_t(0));
    }

    // A closed map leaves no topic alive (a sanitizer build, whose pool hands
    // every topic to the heap, counts them as well).
    void aFreedMapLeavesNoTopic()
    {
        const std::size_t before = MmLiveTopicCount();
        {
            TTestMindMap map;
            TmmTopic* root = map.AddRoot();
            for (int i = 0; i < 1500; ++i)
                map.AddChild(i < 100 ? root : root->GetFirstChild(), QString::number(i));
            QCOMPARE(MmLiveTopicCount(), before + 1501);
        }
        QCOMPARE(MmLiveTopicCount(), before);
    }

    void topicsOfAMapComeAndGo()
    {
        // Thousands of topics made and freed twice over: every one is whole.
        TMindMap map;
        for (int round = 0; round < 2; ++round) {
            std::vector<TmmTopic*> topics;
            for (int i = 0; i < 2000; ++i) {
                auto* t = new TmmTopic(&map);
                t->SetShapeText(QString::number(i));
                topics.push_back(t);
            }
            for (int i = 0; i < 2000; ++i)
                QCOMPARE(topics[size_t(i)]->GetText().value(0), QString::number(i));
            for (TmmTopic* t : topics)
                delete t;
        }
    }
};

BRC_TEST_MAIN(TestSlotPool)
#include "tst_mmSlotPool.moc"
