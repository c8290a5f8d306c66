// Work on several threads when the system refuses a thread (the process at
// its limit of threads or memory): the work is done whole by the threads
// that did start, an item's failure still comes back to the caller, and a
// map file's entries read the same.

#include "BrcTest.h"

#include "mmZipTestBuilder.h"
#include "storage/mmParallelU.h"
#include "storage/mmZipArchiveU.h"

#include <atomic>
#include <optional>
#include <system_error>
#include <vector>

namespace {

// The system refuses the threads from aFirst on while it lives, as
// std::thread does when no thread can be made.
class TRefuseThreads {
public:
    explicit TRefuseThreads(int aFirst)
    {
        FPrev = SetMmThreadStartHook([aFirst](int aThread) {
            if (aThread >= aFirst)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        });
    }
    ~TRefuseThreads() { SetMmThreadStartHook(std::move(FPrev)); }
    TRefuseThreads(const TRefuseThreads&) = delete;
    TRefuseThreads& operator=(const TRefuseThreads&) = delete;

private:
    TMmThreadStartHook FPrev;
};

} // namespace

class TestMmParallel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void refusedThreads_data()
    {
        QTest::addColumn<int>("refusedFrom"); // the first thread the system refuses
        QTest::addColumn<int>("failingItem"); // -1: none
        QTest::newRow("no thread beside the caller's") << 1 << -1;
        QTest::newRow("the second thread refused") << 2 << -1;
        QTest::newRow("the third thread refused") << 3 << -1;
        QTest::newRow("the second thread refused, an item fails") << 2 << 700;
    }
    // Every item runs exactly once on the threads that started; an item's
    // failure comes back to the caller after all have stopped.
    void refusedThreads()
    {
        QFETCH(int, refusedFrom);
        QFETCH(int, failingItem);
        const TRefuseThreads refuse(refusedFrom);
        constexpr int Items = 1000;
        std::vector<std::atomic<int>> runs(Items);
        QString error;
        try {
            MmParallelFor(
                Items,
                [&](int64_t i) {
                    if (i == failingItem)
                        throw Exception(QStringLiteral("CRC error"));
                    ++runs[size_t(i)];
                },
                4);
        } catch (const Exception& e) {
            error = e.Message();
        }
        if (failingItem >= 0) {
            QCOMPARE(error, QStringLiteral("CRC error"));
            return;
        }
        QCOMPARE(error, QString());
        for (int i = 0; i < Items; ++i)
            QVERIFY2(runs[size_t(i)] == 1,
                qPrintable(QStringLiteral("item %1 ran %2 times").arg(i).arg(runs[size_t(i)])));
    }

    void keptThreads_data()
    {
        QTest::addColumn<int>("refusedFrom"); // 0: none refused
        QTest::newRow("every thread made") << 0;
        QTest::newRow("no thread beside the caller's") << 1;
        QTest::newRow("the third thread refused") << 3;
    }
    // Threads kept from one call to the next run every item of each call
    // exactly once, before the call returns; a call whose item fails gives
    // the failure back, and the next call runs whole.
    void keptThreads()
    {
        QFETCH(int, refusedFrom);
        std::optional<TRefuseThreads> refuse;
        if (refusedFrom > 0)
            refuse.emplace(refusedFrom);
        TMmWorkers workers(4);
        for (int call = 0; call < 60; ++call) {
            const int items = call % 3 == 0 ? 1 : call % 3 == 1 ? 3 : 500;
            const int failing = call == 20 || call == 31 ? items / 2 : -1;
            std::vector<std::atomic<int>> runs(static_cast<size_t>(items));
            QString error;
            try {
                workers.For(items, [&](int64_t i) {
                    if (i == failing)
                        throw Exception(QStringLiteral("disk full"));
                    ++runs[size_t(i)];
                });
            } catch (const Exception& e) {
                error = e.Message();
            }
            if (failing >= 0) {
                QCOMPARE(error, QStringLiteral("disk full"));
                continue;
            }
            QCOMPARE(error, QString());
            for (int i = 0; i < items; ++i)
                QVERIFY2(runs[size_t(i)] == 1,
                    qPrintable(QStringLiteral("call %1: item %2 ran %3 times")
                                   .arg(call)
                                   .arg(i)
                                   .arg(runs[size_t(i)])));
        }
    }

    // A map file's entries, read and checked on several threads, read the
    // same when the system gives the reader one thread only beside its own.
    void mapEntriesReadWithFewerThreads()
    {
        std::vector<TRawZipEntry> entries;
        QList<int64_t> all;
        for (int i = 0; i < 48; ++i) {
            entries.push_back(RawDeflated(QStringLiteral("Docs/%1.xml").arg(i).toUtf8(),
                QStringLiteral("<p>the document of topic %1</p>").arg(i).repeated(50).toUtf8()));
            all.append(i);
        }
        const TRefuseThreads refuse(2);
        TmmZipReader r;
        r.OpenBytes(BuildRawZip(entries), QStringLiteral("refused.vbrk"));
        QCOMPARE(r.Count(), 48);
        r.CheckAll();
        const QList<QByteArray> read = r.ExtractMany(all);
        QCOMPARE(read.size(), 48);
        QCOMPARE(read[0], QByteArray("<p>the document of topic 0</p>").repeated(50));
        QCOMPARE(read[47], QByteArray("<p>the document of topic 47</p>").repeated(50));
        for (int i = 0; i < 48; ++i)
            QCOMPARE(read[i], QStringLiteral("<p>the document of topic %1</p>").arg(i).repeated(50).toUtf8());
    }
};

BRC_TEST_MAIN(TestMmParallel)
#include "tst_mmParallel.moc"
