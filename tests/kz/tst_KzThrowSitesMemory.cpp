// When memory runs out, throws still pass and reach their catch: the record
// of where a throw was made takes no memory, the first throw of the program
// included, and a remark that cannot be kept is left out without holding up
// the throws that follow, on any thread. The heap running out is played by
// an allocator of this test program that fails while switched on.

#include "BrcTest.h"
#include "kz/KzThrowSitesU.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>

namespace ThrowSitesMemoryTest {

std::atomic<bool> gAllocationsFail { false };

void* Allocate(std::size_t aSize)
{
    if (gAllocationsFail.load(std::memory_order_relaxed))
        throw std::bad_alloc();
    if (void* p = std::malloc(aSize ? aSize : 1))
        return p;
    throw std::bad_alloc();
}

// Every allocation by new fails while this lives.
class TNoMemory {
public:
    TNoMemory() { gAllocationsFail = true; }
    ~TNoMemory() { gAllocationsFail = false; }
    TNoMemory(const TNoMemory&) = delete;
    TNoMemory& operator=(const TNoMemory&) = delete;
};

// An exception that takes no memory of its own.
struct TOutOfRoom {
    int Code = 7;
};

[[noreturn]] void ThrowOutOfRoom() { throw TOutOfRoom {}; }

// Whether a throw on a thread of its own reaches its catch there.
bool ThrowCaughtOnWorker()
{
    bool caught = false;
    std::thread worker([&caught] {
        try {
            ThrowOutOfRoom();
        } catch (const TOutOfRoom& e) {
            caught = e.Code == 7;
        }
    });
    worker.join();
    return caught;
}

} // namespace ThrowSitesMemoryTest

// The replaceable allocation functions (sized and nothrow forms included, so
// that a sanitizer's own never frees what these allocated).
void* operator new(std::size_t aSize) { return ThrowSitesMemoryTest::Allocate(aSize); }
void* operator new[](std::size_t aSize) { return ThrowSitesMemoryTest::Allocate(aSize); }
void* operator new(std::size_t aSize, const std::nothrow_t&) noexcept
{
    try {
        return ThrowSitesMemoryTest::Allocate(aSize);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t aSize, const std::nothrow_t& aTag) noexcept
{
    return operator new(aSize, aTag);
}
void operator delete(void* aPtr) noexcept { std::free(aPtr); }
void operator delete[](void* aPtr) noexcept { std::free(aPtr); }
void operator delete(void* aPtr, std::size_t) noexcept { std::free(aPtr); }
void operator delete[](void* aPtr, std::size_t) noexcept { std::free(aPtr); }
void operator delete(void* aPtr, const std::nothrow_t&) noexcept { std::free(aPtr); }
void operator delete[](void* aPtr, const std::nothrow_t&) noexcept { std::free(aPtr); }

class TestKzThrowSitesMemory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Run first: the first throws of the program, with no memory to be had.
    void throwsWithoutMemoryReachTheirCatch()
    {
        using namespace ThrowSitesMemoryTest;
        std::exception_ptr own;
        bool ownCaught = false;
        bool allocationCaught = false;
        {
            const TNoMemory none;
            try {
                ThrowOutOfRoom();
            } catch (const TOutOfRoom&) {
                ownCaught = true;
                own = std::current_exception();
            }
            try {
                const auto number = std::make_unique<int>(1);
                QFAIL("an allocation succeeded with no memory");
            } catch (const std::bad_alloc&) {
                allocationCaught = true;
            }
        }
        QVERIFY(ownCaught);
        QVERIFY(allocationCaught);
        // Recorded all the same.
        const QString stack = KzThrowSiteCallStack(own);
        QVERIFY2(
            stack.startsWith(QStringLiteral("ThrowSitesMemoryTest::ThrowOutOfRoom()")), qPrintable(stack));
    }

    // A remark made with no memory left: the throws after it, on this thread
    // and another, are caught and recorded, and remarks are kept again once
    // there is memory.
    void aRemarkWithoutMemoryHoldsUpNoThrow()
    {
        using namespace ThrowSitesMemoryTest;
        std::exception_ptr error;
        try {
            ThrowOutOfRoom();
        } catch (...) {
            error = std::current_exception();
            const TNoMemory none;
            KzAddExceptionRemark(error, QStringLiteral("nothing was taken back"));
            try {
                const auto number = std::make_unique<int>(1);
            } catch (const std::bad_alloc&) {
            }
        }
        std::exception_ptr later;
        try {
            ThrowOutOfRoom();
        } catch (...) {
            later = std::current_exception();
        }
        QVERIFY(ThrowCaughtOnWorker());
        QVERIFY(
            KzThrowSiteCallStack(later).startsWith(QStringLiteral("ThrowSitesMemoryTest::ThrowOutOfRoom()")));
        KzAddExceptionRemark(error, QStringLiteral("the list was put back"));
        QCOMPARE(KzExceptionRemarks(error).last(), QStringLiteral("the list was put back"));
    }
};

BRC_TEST_MAIN(TestKzThrowSitesMemory)
#include "tst_KzThrowSitesMemory.moc"
