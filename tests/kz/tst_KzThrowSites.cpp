// An error's report tells where the exception was made: the call stack of
// the throw, the throwing function named first, however far up (or on
// whichever thread, however much later) the report is made; a remark added
// on its way comes with it. An exception made without a throw is reported
// with the stack of the place that reports it.

#include "BrcTest.h"
#include "KzSysTestSupport.h"
#include "kz/KzExceptionReportU.h"
#include "kz/KzThrowSitesU.h"

#include <stdexcept>
#include <thread>

namespace ThrowSitesTest {

// Throws from a function of its own (named in the stack).
[[noreturn]] void ThrowFromTheDepths() { throw std::runtime_error("deep down"); }

// Reports, from a function of its own, an exception made elsewhere.
void ReportFromAfar(const std::exception_ptr& aError) { KzReportException(aError, QStringLiteral("afar")); }

// The exception of a throw on a thread of its own.
std::exception_ptr ThrownOnWorker()
{
    std::exception_ptr error;
    std::thread worker([&error] {
        try {
            ThrowFromTheDepths();
        } catch (...) {
            error = std::current_exception();
        }
    });
    worker.join();
    return error;
}

} // namespace ThrowSitesTest

class TestKzThrowSites : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reportShowsTheThrow_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("first");
        const QString thrower = QStringLiteral("ThrowSitesTest::ThrowFromTheDepths()");
        QTest::newRow("reported in the catch") << QStringLiteral("catch") << thrower;
        QTest::newRow("thrown on a worker, reported later") << QStringLiteral("worker") << thrower;
        QTest::newRow("thrown again on its way") << QStringLiteral("rethrown") << thrower;
        QTest::newRow("made without a throw")
            << QStringLiteral("made") << QStringLiteral("KzReportException(");
    }
    void reportShowsTheThrow()
    {
        using namespace ThrowSitesTest;
        QFETCH(QString, how);
        QFETCH(QString, first);
        TReportSink sink;
        std::exception_ptr error;
        if (how == QLatin1String("catch")) {
            try {
                ThrowFromTheDepths();
            } catch (...) {
                KzAddExceptionRemark(std::current_exception(), QStringLiteral("nothing was taken back"));
                KzReportCurrentException(QStringLiteral("here"));
            }
        } else if (how == QLatin1String("worker")) {
            error = ThrownOnWorker();
            // Other throws come between (fewer than the kept ones).
            for (int i = 0; i < 8; ++i)
                try {
                    throw std::logic_error("meanwhile");
                } catch (const std::logic_error&) {
                }
            ReportFromAfar(error);
        } else if (how == QLatin1String("rethrown")) {
            try {
                try {
                    ThrowFromTheDepths();
                } catch (...) {
                    std::rethrow_exception(std::current_exception());
                }
            } catch (...) {
                ReportFromAfar(std::current_exception());
            }
        } else {
            ReportFromAfar(std::make_exception_ptr(std::overflow_error("deep down")));
        }
        const std::vector<TKzExceptionReport> reports = sink.Reports();
        QCOMPARE(reports.size(), size_t(1));
        QCOMPARE(reports[0].Message, QStringLiteral("deep down"));
        const QString stack = reports[0].CallStack;
        QVERIFY2(stack.section(u'\n', 0, 0).startsWith(first), qPrintable(stack));
        QCOMPARE(stack.section(u'\n', 1, 1).startsWith(QStringLiteral("ThrowSitesTest::ReportFromAfar(")),
            how == QLatin1String("made"));
        QCOMPARE(reports[0].Remarks,
            how == QLatin1String("catch") ? QStringList { QStringLiteral("nothing was taken back") }
                                          : QStringList());
    }
};

BRC_TEST_MAIN(TestKzThrowSites)
#include "tst_KzThrowSites.moc"
