// The room left under the process's address-space limit: none asked of an
// unlimited process is refused; under a limit the room is what the limit
// leaves, and asking for more raises std::bad_alloc.

#include "BrcTest.h"
#include "platform/mtMemoryRoomU.h"

#include <QFile>
#include <new>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// What the process has mapped, in bytes.
qint64 MappedBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readLine().split(' ').value(0).toLongLong() * ::sysconf(_SC_PAGESIZE);
}

} // namespace

class TestMemoryRoom : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roomUnderTheLimit()
    {
        rlimit was {};
        QCOMPARE(::getrlimit(RLIMIT_AS, &was), 0);
        if (was.rlim_max != RLIM_INFINITY)
            QSKIP("the address space is limited already");
        // Unlimited: any room asked for is there.
        QVERIFY(MtMemoryRoom() > (qint64(1) << 40));
        MtEnsureMemoryRoom(qint64(1) << 36);

        // A soft limit 300 MiB above what is mapped, given back after.
        const qint64 mapped = MappedBytes();
        QVERIFY(mapped > 0);
        rlimit limited = was;
        limited.rlim_cur = rlim_t(mapped + 300LL * 1024 * 1024);
        QCOMPARE(::setrlimit(RLIMIT_AS, &limited), 0);
        const qint64 room = MtMemoryRoom();
        bool refused = false;
        try {
            MtEnsureMemoryRoom(400LL * 1024 * 1024);
        } catch (const std::bad_alloc&) {
            refused = true;
        }
        MtEnsureMemoryRoom(100LL * 1024 * 1024);
        QCOMPARE(::setrlimit(RLIMIT_AS, &was), 0);
        // What was mapped meanwhile (the test's own bookkeeping) is small.
        QVERIFY2(
            room > 250LL * 1024 * 1024 && room <= 300LL * 1024 * 1024, qPrintable(QString::number(room)));
        QVERIFY(refused);
    }
};

BRC_TEST_MAIN(TestMemoryRoom)
#include "tst_mtMemoryRoom.moc"
